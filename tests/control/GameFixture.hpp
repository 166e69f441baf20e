#pragma once
// Builders for game-control tests: small puzzles of plain 1 × 1 squares, a game controller set up
// as a scene would (fields first, then enabled), a recording audio device, and a player's gestures
// on world points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "HeadlessWorld.hpp"
#include "ads/AdsManager.hpp"
#include "ads/AdsSetup.hpp"
#include "control/CameraController.hpp"
#include "control/GameController.hpp"
#include "control/PuzzleHandler.hpp"
#include "engine/PuzzleController.hpp"
#include "platform/Drawable.hpp"
#include "platform/World.hpp"
#include "platform/ads/TestAdSdk.hpp"
#include "platform/audio/RecordingAudioDevice.hpp"

namespace tessaro::test {

// A texture of one colour.
inline std::shared_ptr<Texture> PlainTexture(int w, int h, Color32 c = {255, 255, 255, 255}) {
    auto t = Texture::Create(w, h);
    for (Color32& p : t->mutableData()) p = c;
    t->Apply();
    return t;
}

struct PuzzleSpec {
    std::string name = "Puzzle_Test";
    int cols = 2;
    int rows = 2;
    Vec3 origin{-1.f, 1.f, 0.f};  // the top-left corner of the picture
    bool background = false;      // a "Puzzle_Background" first child covering the picture
    bool active = true;
};

// A puzzle root with cols × rows unit squares laid out row by row from the top-left corner, all at
// home, prepared. With a background, the root's first child is its picture.
inline PuzzleController& MakePuzzle(World& world, const PuzzleSpec& spec = {}) {
    SceneObject& root = world.CreateObject(spec.name);
    root.SetActive(false);
    root.transform().SetPosition(spec.origin);
    auto pieceTexture = PlainTexture(100, 100);
    if (spec.background) {
        SceneObject& bg = world.CreateObject(spec.name + "_background", &root.transform());
        bg.SetTag("Puzzle_Background");
        auto& sprite = bg.AddComponent<SpriteDrawable>();
        const float w = 100.f * static_cast<float>(spec.cols), h = 100.f * static_cast<float>(spec.rows);
        sprite.sprite =
            Sprite::Create(PlainTexture(100 * spec.cols, 100 * spec.rows), {0.f, 0.f, w, h}, {0.f, 1.f});
        bg.transform().SetLocalPosition({0.f, 0.f, 0.2f});
    }
    for (int r = 0; r < spec.rows; ++r) {
        for (int c = 0; c < spec.cols; ++c) {
            SceneObject& piece =
                world.CreateObject("piece_" + std::to_string(r) + "x" + std::to_string(c), &root.transform());
            auto& sprite = piece.AddComponent<SpriteDrawable>();
            sprite.sprite = Sprite::Create(pieceTexture, {0.f, 0.f, 100.f, 100.f}, {0.5f, 0.5f});
            piece.transform().SetLocalPosition(
                {static_cast<float>(c) + 0.5f, -static_cast<float>(r) - 0.5f, 0.f});
        }
    }
    auto& puzzle = root.AddComponent<PuzzleController>();
    root.SetActive(true);
    puzzle.Prepare();
    root.SetActive(spec.active);
    return puzzle;
}

// The target of a Ref that the test expects to be alive.
template <class T>
T& Live(const Ref<T>& ref) {
    T* target = ref.get();
    if (!target) {
        ADD_FAILURE() << "a Ref the test relies on is empty";
        std::abort();
    }
    return *target;
}

// Names the cases of a parameterised test after their `name` field.
struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& param) const {
        return param.param.name;
    }
};

inline std::shared_ptr<const AudioClip> Clip(const char* name) {
    return AudioClip::Tone(name, 440.f, 0.25f);
}

// The clips and panels of a gameplay scene.
struct GameScene {
    GameController* gc = nullptr;
    CameraController* cameraController = nullptr;
    SceneObject* winUI = nullptr;
    SceneObject* loseUI = nullptr;
    SceneObject* pauseUI = nullptr;
};

class GameTest : public ::testing::Test {
  protected:
    HeadlessWorld hw{{.screenWidth = 800, .screenHeight = 600}};
    World& world = hw.world();
    RecordingAudioDevice& audio = world.AddService(std::make_unique<RecordingAudioDevice>());
    Camera& camera = hw.MakeCamera(5.f);
    CameraController& cameraController = AddCameraController();

    CameraController& AddCameraController() {
        auto& cc = camera.sceneObject().AddComponent<CameraController>();
        cc.doubleClickZooming = false;  // quick successive drops are no double clicks here
        return cc;
    }

    // A game controller on an inactive object: `configure` sets its fields, then it is enabled.
    GameController& MakeGame(const std::function<void(GameController&)>& configure = {}) {
        SceneObject& o = world.CreateObject("GameController");
        o.SetActive(false);
        GameController& gc = o.AddComponent<GameController>();
        gc.gameCamera = &camera;
        gc.musicMain = Clip("main");
        gc.musicWin = Clip("win");
        gc.musicLose = Clip("lose");
        gc.soundGrab = Clip("grab");
        gc.soundDrop = Clip("drop");
        gc.soundAssemble = Clip("assemble");
        gc.winUI = &Panel("Win");
        gc.loseUI = &Panel("Lose");
        gc.pauseUI = &Panel("Pause");
        if (configure) configure(gc);
        o.SetActive(true);
        return gc;
    }

    SceneObject& Panel(const std::string& name) { return world.CreateObject(name); }

    // The advertising SDK double and the ads manager, started.
    TestAdSdk& Ads() {
        TestAdSdk& sdk = world.AddService(std::make_unique<TestAdSdk>(world));
        EnsureAdsManager(world);
        hw.Step();
        return sdk;
    }

    // Lets the scatter glides end.
    void Settle() { hw.Step(20); }

    Vec2 Screen(Vec3 worldPoint) const { return hw.ToScreen(worldPoint); }
    static Vec3 CentreOf(const PuzzlePiece& piece) { return piece.Bounds().center; }

    // Press on a world point, move to another over `frames` frames, release there.
    void Drag(Vec3 from, Vec3 to, int frames = 6) { hw.MouseDrag(Screen(from), Screen(to), frames); }

    // Drags every loose piece home, one by one, the way a player would.
    void SolveByHand(PuzzleController& puzzle) {
        for (int guard = 0; guard < 100 && !puzzle.GetMovedPieces().empty(); ++guard) {
            const int id = puzzle.GetMovedPieces().back();
            const Vec3 from = CentreOf(puzzle.pieces[static_cast<size_t>(id)]);
            const int picked = puzzle.GetPointedPieceId(from, true);
            const PuzzlePiece& piece = puzzle.pieces[static_cast<size_t>(picked)];
            const Vec3 home = puzzle.RootTransform().TransformPoint(piece.startPosition);
            Drag(from, home);
            Settle();
        }
    }
};

}  // namespace tessaro::test
