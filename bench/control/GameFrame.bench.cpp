// Whole frames of the gameplay scene with a 35 x 35 puzzle of plain rectangles (1,225 pieces),
// every piece loose, each alone on a grid: the game controller (pointer, drag decision, twist,
// ProcessPuzzle, reaction, countdown) and the camera controller (pan, pinch, double click) with
// the rest of the frame loop. Scenarios: nothing touched, panning the table, dragging a piece,
// a pick and a drop, a pinch.
#include <benchmark/benchmark.h>

#include <memory>

#include "HeadlessWorld.hpp"
#include "control/CameraController.hpp"
#include "control/GameController.hpp"
#include "engine/PuzzleController.hpp"
#include "platform/Drawable.hpp"
#include "platform/audio/RecordingAudioDevice.hpp"

using namespace tessaro;

namespace {

constexpr int kSide = 35;
constexpr int kPieces = kSide * kSide;
constexpr float kStep = 1.f / 60.f;

struct Game {
    test::HeadlessWorld hw{[] {
        test::HeadlessOptions o;
        o.preferencesInMemory = true;
        return o;
    }()};
    World& world = hw.world();
    PuzzleController* puzzle = nullptr;
    GameController* gc = nullptr;
    CameraController* cc = nullptr;
    Camera* camera = nullptr;

    Game() {
        world.log.SetCapturing(false);
        world.AddService(std::make_unique<RecordingAudioDevice>());
        SceneObject& root = world.CreateObject("Puzzle_Bench");
        auto texture = Texture::Create(100, 100);
        auto material = Material::Create("piece");
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) {
                SceneObject& piece = world.CreateObject("piece", &root.transform());
                piece.transform().SetLocalPosition(
                    {static_cast<float>(c) + 0.5f, -static_cast<float>(r) - 0.5f, 0.f});
                SpriteDrawable& d = piece.AddComponent<SpriteDrawable>();
                d.sprite = Sprite::Create(texture, {0, 0, 100, 100}, {0.5f, 0.5f});
                d.SetSharedMaterial(material);
            }
        puzzle = &root.AddComponent<PuzzleController>();
        puzzle->Prepare();

        // The table: pieces two units apart below the picture, all in view.
        camera = &hw.MakeCamera(40.f);
        camera->transform().SetPosition({34.f, -94.f, -10.f});
        cc = &camera->sceneObject().AddComponent<CameraController>();
        cc->doubleClickZooming = false;

        SceneObject& o = world.CreateObject("GameController");
        o.SetActive(false);
        gc = &o.AddComponent<GameController>();
        gc->puzzle = puzzle;
        gc->gameCamera = camera;
        gc->timer = 600.f;
        gc->soundGrab = AudioClip::Tone("grab", 440.f, 0.1f);
        gc->soundDrop = AudioClip::Tone("drop", 330.f, 0.1f);
        gc->musicMain = AudioClip::Tone("main", 220.f, 1.f);
        o.SetActive(true);
        Frames(30);  // the scatter glides end
        for (int id = 0; id < kPieces; ++id) puzzle->MovePiece(id, ApartSpot(id), false, 0.f);
        Frames(2);
    }

    static Vec3 ApartSpot(int id) {
        return {static_cast<float>(id % kSide) * 2.f, -60.f - static_cast<float>(id / kSide) * 2.f, 0.f};
    }
    Vec2 Screen(Vec3 w) const { return Vec2(camera->WorldToScreenPoint(w)); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Frame(kStep);
            world.input.BeginFrame();
        }
    }
};

void BM_IdleFrame(benchmark::State& state) {
    Game g;
    for (auto _ : state) g.Frames(1);
}

void BM_PanFrame(benchmark::State& state) {
    Game g;
    const Vec2 empty = g.Screen({35.f, -95.f, 0.f});  // between pieces
    g.world.input.MouseButton(0, true, empty);
    g.Frames(1);
    float dx = 3.f;
    for (auto _ : state) {
        dx = -dx;
        g.world.input.MouseMoved(empty + Vec2(dx, dx));
        g.Frames(1);
    }
    if (!g.cc->IsCameraMoved()) state.SkipWithError("the table did not pan");
}

void BM_DragFrame(benchmark::State& state) {
    Game g;
    const Vec2 at = g.Screen(g.puzzle->pieces[612].Bounds().center);
    g.world.input.MouseButton(0, true, at);
    g.Frames(1);
    if (!g.puzzle->GetCurrentPiece()) state.SkipWithError("no piece was picked");
    float dx = 4.f;
    for (auto _ : state) {
        dx = -dx;
        g.world.input.MouseMoved(at + Vec2(dx, 0.f));
        g.Frames(1);
    }
}

// Two frames: a press that picks the piece on top, and its release where it touches nothing.
void BM_PickAndDrop(benchmark::State& state) {
    Game g;
    const Vec2 at = g.Screen(g.puzzle->pieces[612].Bounds().center);
    for (auto _ : state) {
        g.world.input.MouseButton(0, true, at);
        g.Frames(1);
        g.world.input.MouseButton(0, false, at);
        g.Frames(1);
    }
    if (g.puzzle->GetMovedPieces().size() != static_cast<size_t>(kPieces))
        state.SkipWithError("a piece went home");
    state.SetLabel("two frames per iteration");
}

void BM_PinchFrame(benchmark::State& state) {
    Game g;
    g.world.input.FingerDown(1, {300.f, 300.f});
    g.world.input.FingerDown(2, {500.f, 300.f});
    g.Frames(1);
    float dx = 2.f;
    Vec2 second{500.f, 300.f};
    for (auto _ : state) {
        dx = -dx;
        second.x += dx;
        g.world.input.FingerMoved(2, second);
        g.Frames(1);
    }
}

}  // namespace

BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickAndDrop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PinchFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
