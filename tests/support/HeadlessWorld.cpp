/*
 * Runs a World one fixed-length frame at a time on scripted input. The constructor sets the screen
 * size, log and random seed before any frame runs. The pointer, touch and key calls only hand
 * events to the world's input; a following Step runs the frame that sees them. The waiting and
 * dragging helpers all go through Step, so game time advances by whole frames.
 */
#include "HeadlessWorld.hpp"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

namespace tessaro::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp writes the final name over the X's in place, so it needs this writable string.
    std::string tmpl = (fs::temp_directory_path() / "tessaro-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

WorldOptions HeadlessWorld::MakeOptions(const TempDir& dir, const HeadlessOptions& o) {
    WorldOptions w;
    w.applicationId = "tessaro-test";
    w.dataFolder = dir.path();
    w.preferencesInMemory = o.preferencesInMemory;
    return w;
}

// dir_ is declared before world_, so the folder exists when the world is built on it and is
// removed only after the world is destroyed.
HeadlessWorld::HeadlessWorld(HeadlessOptions options)
    : world_(MakeOptions(dir_, options)), step_(options.frameStep) {
    world_.screen.width = options.screenWidth;
    world_.screen.height = options.screenHeight;
    const char* echo = std::getenv("TESSARO_TEST_LOG");
    world_.log.SetConsoleEnabled(options.echoLog || (echo && *echo == '1'));
    world_.log.SetCapturing(true);
    world_.random.FixClockSeed(options.clockSeed);
    // Tests must never start a browser.
    world_.app.SetUrlLauncher([](const std::string&) { return true; });
}

HeadlessWorld::~HeadlessWorld() = default;

void HeadlessWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        world_.Frame(step_);
        // Comes after the frame, so that input fed between two Steps still belongs to the frame
        // about to run.
        world_.input.BeginFrame();
    }
}

void HeadlessWorld::StepSeconds(float seconds) {
    // The small subtraction keeps float rounding from adding a frame: a quotient of 30.00001 gives
    // 30, not 31.
    int frames = static_cast<int>(std::ceil(seconds / step_ - 1e-4f));
    Step(frames < 1 ? 1 : frames);
}

bool HeadlessWorld::StepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        Step();
    }
    // Checked once more, since the last frame may have met the condition.
    return condition();
}

bool HeadlessWorld::StepUntilWithin(const std::function<bool()>& condition, double realSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(realSeconds));
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

void HeadlessWorld::MouseDown(Vec2 p, int button) {
    world_.input.MouseButton(button, true, p);
}
void HeadlessWorld::MouseMove(Vec2 p) {
    world_.input.MouseMoved(p);
}
void HeadlessWorld::MouseUp(Vec2 p, int button) {
    world_.input.MouseButton(button, false, p);
}
void HeadlessWorld::TouchDown(long long f, Vec2 p) {
    world_.input.FingerDown(f, p);
}
void HeadlessWorld::TouchMove(long long f, Vec2 p) {
    world_.input.FingerMoved(f, p);
}
void HeadlessWorld::TouchUp(long long f, Vec2 p) {
    world_.input.FingerUp(f, p);
}

void HeadlessWorld::KeyTap(Key key, KeyMods mods) {
    world_.input.KeyPressed(key, mods);
    world_.input.KeyReleased(key, mods);
}

void HeadlessWorld::MouseDrag(Vec2 from, Vec2 to, int frames) {
    MouseDown(from);
    Step();
    for (int i = 1; i <= frames; ++i) {
        // With 10 frames t runs from 0.1 to exactly 1, so the last move lands on `to`; with 0
        // there is no move before the release.
        float t = static_cast<float>(i) / static_cast<float>(frames);
        MouseMove(from + (to - from) * t);
        Step();
    }
    MouseUp(to);
    Step();
}

Vec2 HeadlessWorld::ToScreen(Vec3 w) const {
    Camera* cam = Camera::Main();
    if (!cam) return {w.x, w.y};
    Vec3 s = cam->WorldToScreenPoint(w);
    return {s.x, s.y};
}

Camera& HeadlessWorld::MakeCamera(float orthographicSize) {
    SceneObject& o = world_.CreateObject("Main Camera");
    o.SetTag("MainCamera");
    o.transform().SetPosition({0.f, 0.f, -10.f});
    Camera& cam = o.AddComponent<Camera>();
    cam.orthographicSize = orthographicSize;
    return cam;
}

}  // namespace tessaro::test
