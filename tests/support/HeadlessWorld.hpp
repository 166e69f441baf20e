#pragma once
// The headless world for tests: the engine without SDL, a fixed frame step, scripted pointer,
// touch and key input, captured log lines and a real SQLite preference store in a temporary folder
// that is removed afterwards.
#include <string>

#include "platform/Camera.hpp"
#include "platform/World.hpp"

namespace tessaro::test {

// A fresh temporary folder, removed with everything in it when this goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

struct HeadlessOptions {
    int screenWidth = 800;
    int screenHeight = 600;
    float frameStep = 1.f / 60.f;
    bool echoLog = false;  // also print log lines (TESSARO_TEST_LOG=1 switches it on too)
    bool preferencesInMemory = false;
    // What the game would take from the clock for a fresh random layout (the scatter, a cut
    // without a seed of its own): fixed, so that every run of a test draws the same.
    int clockSeed = 1;
};

class HeadlessWorld {
  public:
    explicit HeadlessWorld(HeadlessOptions options = {});
    ~HeadlessWorld();

    World& world() { return world_; }
    Input& input() { return world_.input; }
    const std::string& dataFolder() const { return dir_.path(); }
    float frameStep() const { return step_; }

    // Runs frames. Input fed before a Step belongs to that Step's frame.
    void Step(int frames = 1);
    void StepSeconds(float seconds);  // real seconds, in whole frames
    // Steps until the condition holds or `maxFrames` have run; returns whether it held.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = 600);
    // Steps with a little real time between frames (for downloads and other work outside the
    // frame loop) until the condition holds or `realSeconds` have passed; returns whether it held.
    bool StepUntilWithin(const std::function<bool()>& condition, double realSeconds = 10.0);

    // Pointer in screen pixels (bottom-left origin).
    void MouseDown(Vec2 screen, int button = 0);
    void MouseMove(Vec2 screen);
    void MouseUp(Vec2 screen, int button = 0);
    void TouchDown(long long finger, Vec2 screen);
    void TouchMove(long long finger, Vec2 screen);
    void TouchUp(long long finger, Vec2 screen);
    // Pressed and released within one frame, with the modifiers `mods` held.
    void KeyTap(Key key, KeyMods mods = KeyMods::None);
    // Press at `from`, move to `to` over `frames` frames, release there (one frame each step).
    void MouseDrag(Vec2 from, Vec2 to, int frames = 10);

    // Screen point of a world point through the main camera.
    Vec2 ToScreen(Vec3 world) const;
    // A main camera at (0, 0, -10) with the given orthographic size.
    Camera& MakeCamera(float orthographicSize = 5.f);

    bool LogContains(std::string_view text) const { return world_.log.Contains(text); }
    bool LogContains(LogLevel level, std::string_view text) const { return world_.log.Contains(level, text); }
    const std::vector<LogEntry>& logEntries() const { return world_.log.captured(); }

  private:
    static WorldOptions MakeOptions(const TempDir& dir, const HeadlessOptions& o);
    TempDir dir_;
    World world_;
    float step_;
};

}  // namespace tessaro::test
