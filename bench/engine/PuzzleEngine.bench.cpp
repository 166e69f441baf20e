// The puzzle engine on a 35 x 35 puzzle of plain rectangles (1,225 pieces), every piece loose.
// Scenarios: one drag frame, the release that joins a piece to a group of 600, rebuilding the
// groups after a restore, saving and loading the progress, tidying the table, opening a tray that
// holds every piece, and switching the filter of the loose pieces.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "HeadlessWorld.hpp"
#include "engine/PuzzleController.hpp"
#include "platform/Drawable.hpp"
#include "platform/SceneObject.hpp"

using namespace tessaro;

namespace {

constexpr int kSide = 35;
constexpr int kPieces = kSide * kSide;
// Loose pieces lying in their joined places sit this far right of the picture.
const Vec3 kJoinedShift{50.f, 0.f, 0.f};

struct Bench {
    test::HeadlessWorld hw{[] {
        test::HeadlessOptions o;
        o.preferencesInMemory = true;
        return o;
    }()};
    PuzzleController* puzzle = nullptr;

    Bench() {
        hw.world().log.SetCapturing(false);
        World& world = hw.world();
        SceneObject& root = world.CreateObject("Puzzle_Bench");
        auto texture = Texture::Create(100, 100);
        auto material = Material::Create("piece");
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) {
                SceneObject& piece = world.CreateObject("piece", &root.transform());
                piece.transform().SetLocalPosition({static_cast<float>(c), -static_cast<float>(r), 0.f});
                SpriteDrawable& d = piece.AddComponent<SpriteDrawable>();
                d.sprite = Sprite::Create(texture, {0, 0, 100, 100}, {0.f, 1.f});
                d.SetSharedMaterial(material);
            }
        puzzle = &root.AddComponent<PuzzleController>();
        puzzle->Prepare();
        // Border pieces and a spread of main colours, as a cut gives them.
        for (int id = 0; id < kPieces; ++id) {
            const int r = id / kSide, c = id % kSide;
            piece(id).edge = r == 0 || c == 0 || r == kSide - 1 || c == kSide - 1;
            piece(id).mainColour = static_cast<ColourFamily>(id % kColourFamilyCount);
        }
        hw.Step();
    }

    PuzzlePiece& piece(int id) { return puzzle->pieces[static_cast<size_t>(id)]; }
    // Each piece alone on a grid of spacing 2 below the picture: loose, touching nothing.
    Vec3 ApartSpot(int id) const {
        return {static_cast<float>(id % kSide) * 2.f, -60.f - static_cast<float>(id / kSide) * 2.f, 0.f};
    }
    void LoosenAllJoined() {
        for (int id = 0; id < kPieces; ++id)
            puzzle->MovePiece(id, piece(id).startPosition + kJoinedShift, false, 0.f);
    }
    void LoosenAllApart() {
        for (int id = 0; id < kPieces; ++id) puzzle->MovePiece(id, ApartSpot(id), false, 0.f);
    }
    // Back to a freshly prepared puzzle: every piece home, no groups.
    void Reset() {
        puzzle->ResetProgress("Puzzle_Bench");
        Transform& root = puzzle->transform();
        for (int i = root.childCount() - 1; i >= 0; --i) {
            SceneObject& child = root.GetChild(i)->sceneObject();
            if (child.GetComponent<PuzzlePieceGroup>()) hw.world().DestroyImmediate(&child);
        }
        hw.Step();
    }
};

void BM_DragFrame(benchmark::State& state) {
    Bench b;
    b.LoosenAllApart();
    const Vec3 start = b.piece(600).Bounds().center;
    b.hw.Step();
    b.puzzle->ProcessPuzzle(start, true, 0.f);
    float t = 0.f;
    for (auto _ : state) {
        t += 0.01f;
        const Vec3 pointer = start + Vec3(std::sin(t) * 3.f, std::cos(t) * 2.f, 0.f);
        benchmark::DoNotOptimize(b.puzzle->ProcessPuzzle(pointer, true, 0.f));
    }
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);

void BM_ReleaseJoiningAGroupOf600(benchmark::State& state) {
    Bench b;
    // Pieces 0..599 lie joined (rows 0 to 16 and the start of row 17) and form one group; the rest
    // lie apart. Piece 600 is carried next to its neighbours 599 and 565 and released there.
    for (int id = 0; id < kPieces; ++id)
        b.puzzle->MovePiece(id, id < 600 ? b.piece(id).startPosition + kJoinedShift : b.ApartSpot(id), false,
                            0.f);
    b.puzzle->TryToClampAllGroups();
    b.hw.Step();
    Transform* first = b.piece(0).transform.get();
    Transform* heldTransform = b.piece(600).transform.get();
    Transform* neighbour = b.piece(599).transform.get();
    Transform* groupTransform = first ? first->parent() : nullptr;
    PuzzlePieceGroup* group =
        groupTransform ? groupTransform->sceneObject().GetComponent<PuzzlePieceGroup>() : nullptr;
    if (!group || group->puzzlePieces.size() != 600 || !heldTransform || !neighbour) {
        state.SkipWithError(
            ("the group of 600 did not form: " + std::to_string(group ? group->puzzlePieces.size() : 0))
                .c_str());
        return;
    }
    PuzzlePiece& held = b.piece(600);
    Transform& root = b.puzzle->transform();
    for (auto _ : state) {
        state.PauseTiming();
        // Pick it up and carry it to its place beside the group, a little off.
        b.puzzle->ProcessPuzzle(held.Bounds().center, true, 0.f);
        // The pointer holds the image's centre, half a piece right of and below the origin; the
        // piece is dropped a little off its place, overlapping its neighbours.
        const Vec3 joined = neighbour->position() + Vec3(0.95f + 0.5f, 0.05f - 0.5f, 0.f);
        b.puzzle->ProcessPuzzle(joined, true, 0.f);
        state.ResumeTiming();

        const PuzzleState result = b.puzzle->ProcessPuzzle(joined, false, 0.f);

        state.PauseTiming();
        if (result != PuzzleState::DropPiece || heldTransform->parent() != groupTransform) {
            state.SkipWithError("the piece did not join");
            break;
        }
        // Take it out again for the next round.
        heldTransform->SetParent(&root, true);
        std::erase(group->puzzlePieces, &held);
        b.puzzle->MovePiece(600, b.ApartSpot(600), false, 0.f);
        b.puzzle->CreateUngroupedPiecesList();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReleaseJoiningAGroupOf600)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_TryToClampAllGroupsAfterRestore(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        state.PauseTiming();
        b.Reset();
        b.LoosenAllJoined();
        state.ResumeTiming();
        b.puzzle->TryToClampAllGroups();
    }
    Transform* first = b.piece(0).transform.get();
    PuzzlePieceGroup* group =
        first ? first->parent()->sceneObject().GetComponent<PuzzlePieceGroup>() : nullptr;
    if (!group || group->puzzlePieces.size() != static_cast<size_t>(kPieces))
        state.SkipWithError("the pieces did not form one group");
}
BENCHMARK(BM_TryToClampAllGroupsAfterRestore)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SaveProgress(benchmark::State& state) {
    Bench b;
    b.LoosenAllApart();
    for (auto _ : state) b.puzzle->SaveProgress("Puzzle_Bench");
}
BENCHMARK(BM_SaveProgress)->Unit(benchmark::kMillisecond);

void BM_LoadProgress(benchmark::State& state) {
    Bench b;
    b.LoosenAllApart();
    b.puzzle->SaveProgress("Puzzle_Bench");
    for (auto _ : state) {
        state.PauseTiming();
        b.puzzle->ReturnAll(0.f);
        b.puzzle->CancelInvoke();
        state.ResumeTiming();
        b.puzzle->LoadProgress("Puzzle_Bench");
    }
    if (b.puzzle->GetMovedPieces().size() != static_cast<size_t>(kPieces))
        state.SkipWithError("not restored");
}
BENCHMARK(BM_LoadProgress)->Unit(benchmark::kMillisecond);

void BM_TidyTable(benchmark::State& state) {
    Bench b;
    b.LoosenAllApart();
    for (auto _ : state) {
        b.puzzle->TidyTable();
        state.PauseTiming();
        b.puzzle->StopAllRoutines();  // the glides there are not the tidying's work
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TidyTable)->Unit(benchmark::kMillisecond);

// Opening the tray with every piece in it under the border filter: what the tray shows, kept
// within its scroll.
void BM_OpenTrayOfEveryPiece(benchmark::State& state) {
    Bench b;
    b.LoosenAllApart();
    for (int id = 0; id < kPieces; ++id) b.puzzle->PutInTray(id);
    if (b.puzzle->tray().size() != static_cast<size_t>(kPieces)) {
        state.SkipWithError("the tray did not take every piece");
        return;
    }
    b.puzzle->SetFilter({.edgesOnly = true});
    for (auto _ : state) {
        PieceTray& tray = b.puzzle->trayView();
        tray.hidden = false;
        const std::vector<int> shown = b.puzzle->TrayShown();
        tray.Clamp(shown.size(), 12.f);
        benchmark::DoNotOptimize(shown.data());
        tray.hidden = true;
    }
}
BENCHMARK(BM_OpenTrayOfEveryPiece)->Unit(benchmark::kMicrosecond);

// Switching between the border filter and a colour with every piece loose on the table: each
// switch dims and undims pieces.
void BM_SwitchFilter(benchmark::State& state) {
    Bench b;
    b.LoosenAllApart();
    bool edges = false;
    for (auto _ : state) {
        edges = !edges;
        b.puzzle->SetFilter(edges ? PieceFilter{.edgesOnly = true}
                                  : PieceFilter{.colour = ColourFamily::Blue});
    }
}
BENCHMARK(BM_SwitchFilter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
