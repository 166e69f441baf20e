// The gameplay scene played with the keys alone, and the keys of undo: headless, with the game's
// real assets and a small catalogue of its own.
#include "scenes/KeyboardPlay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "HeadlessWorld.hpp"
#include "control/CameraController.hpp"
#include "control/GameController.hpp"
#include "engine/PuzzleController.hpp"
#include "engine/PuzzlePieceGroup.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/PlayComponents.hpp"
#include "scenes/TrayView.hpp"

using namespace tessaro;
using scenes::KeyboardPlay;

namespace {

class KeysTest : public ::testing::Test {
  protected:
    // A catalogue of one 3 × 3 puzzle, turning or not.
    void Open(bool rotation = false) {
        const std::string catalogue = hw.dataFolder() + "/keys.json";
        std::ofstream(catalogue)
            << R"({"puzzles": [{"name": "keys", "title": "Keys", "picture": "pictures/meadow.jpg",
            "cols": 3, "rows": 3, "seed": 4, "rotation": )"
            << (rotation ? "true" : "false") << "}]}";
        World& w = hw.world();
        w.app.SetAssetsFolder(TESSARO_BUILD_ASSETS_DIR);
        scenes::GameAssets::Of(w).SetCatalogueFile(catalogue);
        scenes::RegisterScenes(w);
        w.scenes().LoadSceneNow(scenes::kGameplayScene);
        hw.Step(30);  // the scatter's glides end
        game = w.FindObjectOfType<GameController>();
        keys = w.FindObjectOfType<KeyboardPlay>();
        undo = w.FindObjectOfType<scenes::UndoControl>();
        ASSERT_TRUE(game && game->puzzle && keys && undo);
        p = game->puzzle.get();
    }

    void Tap(Key k, KeyMods mods = KeyMods::None) {
        hw.KeyTap(k, mods);
        hw.Step();
    }
    bool Loose(int id) const {
        const auto& m = p->GetMovedPieces();
        return std::find(m.begin(), m.end(), id) != m.end();
    }
    Vec3 Home(int id) const {
        return p->RootTransform().TransformPoint(p->pieces[static_cast<size_t>(id)].startPosition);
    }
    bool RingShown() const { return keys->ring() && keys->ring()->enabled(); }
    Vec3 At(int id) const { return p->pieces[static_cast<size_t>(id)].transform->position(); }
    float Step(bool fast) const { return keys->StepLength(*p, fast); }
    // Arrow taps that move a piece in hand by `by` (world units), as near as the steps go.
    void MoveBy(Vec2 by) {
        for (int axis = 0; axis < 2; ++axis) {
            const float d = by[axis];
            const Key k = axis == 0 ? (d > 0.f ? Key::Right : Key::Left) : (d > 0.f ? Key::Up : Key::Down);
            const int whole = static_cast<int>(std::abs(d) / Step(true));
            const int rest = static_cast<int>(
                std::lround((std::abs(d) - static_cast<float>(whole) * Step(true)) / Step(false)));
            for (int i = 0; i < whole; ++i) Tap(k, KeyMods::Shift);
            for (int i = 0; i < rest; ++i) Tap(k);
        }
    }
    // Shows the cursor and brings it onto `id` (or its group) with Tab.
    void CursorTo(int id) {
        if (!keys->cursorShown()) Tap(Key::Tab);
        const PuzzlePieceGroup* group = GroupOf(id);
        for (int i = 0; i < 40; ++i) {
            const int c = keys->cursorPiece();
            if (c == id || (group && GroupOf(c) == group)) return;
            Tap(Key::Tab);
        }
        FAIL() << "Tab never reached piece " << id;
    }
    const PuzzlePieceGroup* GroupOf(int id) const {
        if (id < 0) return nullptr;
        const Transform* parent = p->pieces[static_cast<size_t>(id)].transform->parent();
        return parent ? parent->sceneObject().GetComponent<PuzzlePieceGroup>() : nullptr;
    }
    // Picks up `id` with the keys, carries it by `by` from where it lies, drops it.
    void Carry(int id, Vec2 by) {
        CursorTo(id);
        Tap(Key::Space);
        hw.Step();
        ASSERT_TRUE(keys->holding());
        MoveBy(by);
        Tap(Key::Return);
        hw.Step(20);
    }

    test::HeadlessWorld hw{test::HeadlessOptions{1280, 720}};
    GameController* game = nullptr;
    KeyboardPlay* keys = nullptr;
    scenes::UndoControl* undo = nullptr;
    PuzzleController* p = nullptr;
};

TEST_F(KeysTest, TheKeysAloneSolveThePuzzleThroughThePuzzlesOwnDrops) {
    Open();
    EXPECT_FALSE(keys->cursorShown()) << "no cursor before a key";
    EXPECT_FALSE(RingShown());
    Tap(Key::Tab);
    ASSERT_TRUE(keys->cursorShown());
    EXPECT_TRUE(RingShown()) << "the cursor is drawn";

    // Piece after piece: Tab to it, Space, arrows toward home, Enter. Each drop is the puzzle's own
    // release: near home the piece glides home.
    while (!p->GetMovedPieces().empty() && !HasFailure()) {
        const int id = p->GetMovedPieces().front();
        const Vec3 from = At(id);
        Carry(id, Vec2(Home(id) - from));
        EXPECT_FALSE(Loose(id)) << "piece " << id << " did not go home";
    }
    ASSERT_TRUE(hw.StepUntil([&] { return game->gameFinished(); }, 60));
    EXPECT_TRUE(p->IsAssembled());
    EXPECT_FALSE(RingShown()) << "no cursor after the win";
}

TEST_F(KeysTest, TabGoesRoundInReadingOrderArrowsGoThatWayAndAPointerHidesTheCursor) {
    Open();
    // A piece put aside in the tray is off the table: the cursor never goes there.
    const int trayed = p->GetMovedPieces().back();
    ASSERT_TRUE(p->PutInTray(trayed));
    Tap(Key::Tab);
    const int first = keys->cursorPiece();
    std::vector<int> seen{first};
    const size_t n = p->GetMovedPieces().size() - 1;
    for (size_t i = 1; i < n; ++i) {
        Tap(Key::Tab);
        seen.push_back(keys->cursorPiece());
    }
    std::vector<int> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "a piece came twice";
    EXPECT_EQ(std::find(seen.begin(), seen.end(), trayed), seen.end()) << "the cursor went into the tray";
    Tap(Key::Tab);
    EXPECT_EQ(keys->cursorPiece(), first) << "Tab goes round";
    Tap(Key::Tab, KeyMods::Shift);
    EXPECT_EQ(keys->cursorPiece(), seen.back()) << "Shift+Tab goes back";

    // From the leftmost piece, Right goes to one further right, Left comes back.
    int leftmost = first;
    for (int id : seen)
        if (p->pieces[static_cast<size_t>(id)].Bounds().center.x <
            p->pieces[static_cast<size_t>(leftmost)].Bounds().center.x)
            leftmost = id;
    CursorTo(leftmost);
    Tap(Key::Right);
    const int right = keys->cursorPiece();
    EXPECT_GT(p->pieces[static_cast<size_t>(right)].Bounds().center.x,
              p->pieces[static_cast<size_t>(leftmost)].Bounds().center.x);
    Tap(Key::Left);
    EXPECT_EQ(keys->cursorPiece(), leftmost);
    Tap(Key::Left);
    EXPECT_EQ(keys->cursorPiece(), leftmost) << "nothing further left: the cursor stays";

    // Ctrl+arrows pan the view and leave the cursor.
    const Vec3 camera = game->gameCamera->transform().position();
    hw.input().KeyPressed(Key::Up, KeyMods::Ctrl);
    hw.StepSeconds(0.3f);
    hw.input().KeyReleased(Key::Up, KeyMods::Ctrl);
    hw.Step();
    EXPECT_GT(game->gameCamera->transform().position().y, camera.y);
    EXPECT_EQ(keys->cursorPiece(), leftmost);

    // Zoomed in, the view follows the cursor from piece to piece.
    Tap(Key::Plus);
    Tap(Key::Plus);
    hw.Step(30);
    ASSERT_TRUE(game->gameCamera);
    const Camera& cam = *game->gameCamera.get();
    const auto* trayView = hw.world().FindObjectOfType<scenes::TrayView>();
    ASSERT_NE(trayView, nullptr);
    const scenes::TrayView& tray = *trayView;
    ASSERT_GT(tray.ReservedPixels().x, 0.f) << "a wide screen's tray stands at the right";
    keys->viewMarginPixels = 2.f;  // far less than the strip is wide
    for (size_t i = 0; i < n; ++i) {
        Tap(Key::Tab);
        hw.Step(30);
        // On the screen, and clear of the tray's strip at the right.
        const Box3 b = p->pieces[static_cast<size_t>(keys->cursorPiece())].Bounds();
        const Vec3 lo = cam.WorldToScreenPoint(b.min()), hi = cam.WorldToScreenPoint(b.max());
        EXPECT_GE(lo.x, 1.f) << "the cursor left the view";
        EXPECT_LT(hi.x, 1280.f - tray.ReservedPixels().x) << "the cursor is behind the tray";
        EXPECT_GE(lo.y, tray.ReservedPixels().y + 1.f) << "the cursor left the view";
        EXPECT_LE(hi.y, 719.f) << "the cursor left the view";
    }

    hw.MouseDown({5.f, 360.f});
    hw.Step();
    hw.MouseUp({5.f, 360.f});
    hw.Step();
    EXPECT_FALSE(keys->cursorShown()) << "a pointer on the table hides the cursor";
    EXPECT_FALSE(RingShown());

    // A panel over the table that takes the keys (a text field's): Tab is not the cursor's.
    SceneObject& cover = hw.world().CreateObject("Cover");
    keys->coveredBy = &cover;
    Tap(Key::Tab);
    EXPECT_FALSE(keys->cursorShown());
    cover.SetActive(false);
    Tap(Key::Tab);
    EXPECT_TRUE(keys->cursorShown());
}

TEST_F(KeysTest, APieceDroppedAgainstItsNeighbourJoinsAndTheGroupIsCarriedWhole) {
    Open();
    // Two neighbours of the first row: piece 1 is laid against piece 0 away from home.
    const Vec3 offset = Home(1) - Home(0);
    Carry(1, Vec2(At(0) + offset - At(1)));
    ASSERT_TRUE(Loose(0) && Loose(1));
    const PuzzlePieceGroup* group = GroupOf(0);
    ASSERT_NE(group, nullptr) << "no join";
    EXPECT_EQ(GroupOf(1), group);

    // The cursor goes to the group as one, and the keys carry it home whole.
    CursorTo(0);
    Tap(Key::Space);
    hw.Step();
    ASSERT_TRUE(keys->holding());
    const Vec3 picked = At(0);
    MoveBy(Vec2(Home(0) - picked));
    Tap(Key::Space);
    hw.Step(20);
    EXPECT_FALSE(Loose(0));
    EXPECT_FALSE(Loose(1));
}

TEST_F(KeysTest, AnArrowHeldDownGoesOnByItselfAndPlusZoomsWithAPieceInHand) {
    Open();
    const int id = p->GetMovedPieces().front();
    CursorTo(id);
    Tap(Key::Space);
    hw.Step();
    ASSERT_TRUE(keys->holding());
    const Vec3 from = At(id);
    hw.input().KeyPressed(Key::Left);
    hw.StepSeconds(1.f);
    hw.input().KeyReleased(Key::Left);
    hw.Step(2);
    // One step at the press, then from 0.35 s on twelve a second.
    const float steps = (from.x - At(id).x) / Step(false);
    EXPECT_NEAR(steps, 1.f + (1.f - keys->repeatDelay) * keys->repeatRate, 1.5f);
    EXPECT_NEAR(At(id).y, from.y, 1e-3f);

    // The camera's own keys rest while a piece is in hand; the cursor's zoom goes on.
    const float size = game->gameCamera->orthographicSize;
    Tap(Key::Plus);
    EXPECT_LT(game->gameCamera->orthographicSize, size * 0.9f);
    Tap(Key::Minus);
    EXPECT_NEAR(game->gameCamera->orthographicSize, size, 1e-3f);
}

TEST_F(KeysTest, CtrlZTakesTheLastDropBackAndTidyingIsOneMove) {
    Open();
    const int id = p->GetMovedPieces().front();
    const Vec3 start = At(id);
    Carry(id, Vec2(Home(id) - start));
    ASSERT_FALSE(Loose(id));
    EXPECT_EQ(undo->movesKept(), 1u);

    Tap(Key('z'), KeyMods::Shift | KeyMods::Ctrl);  // redo elsewhere: no undo here
    EXPECT_FALSE(Loose(id));
    Tap(Key('z'), KeyMods::Ctrl);
    hw.Step();
    ASSERT_TRUE(Loose(id)) << "Ctrl+Z did not take the piece back";
    EXPECT_LT(glm::length(At(id) - start), 1e-3f) << "it came back elsewhere";
    EXPECT_EQ(undo->movesKept(), 0u);

    // A drop away from home, then a tidying: one undo takes the tidying back alone.
    Carry(id, {Step(true), 0.f});
    const Vec3 dropped = At(id);
    ASSERT_GT(glm::length(dropped - start), 0.5f * Step(true));
    undo->Tidy();
    hw.Step(20);
    ASSERT_EQ(undo->movesKept(), 2u);
    Tap(Key('z'));
    hw.Step();
    EXPECT_LT(glm::length(At(id) - dropped), 1e-3f) << "the undo of a tidying went past it";
    Tap(Key('z'));
    hw.Step();
    EXPECT_LT(glm::length(At(id) - start), 1e-3f);

    // A new scatter (from the pause panel) starts the history afresh, though as many pieces are
    // loose as before.
    Carry(id, {Step(true), 0.f});
    ASSERT_EQ(undo->movesKept(), 1u);
    game->ResetPuzzle();
    hw.Step(2);
    EXPECT_EQ(undo->movesKept(), 0u);
}

TEST_F(KeysTest, APieceTurnedIntoPlaceInHandGoesHomeOnlyWhenDropped) {
    Open(true);
    auto* turner = hw.world().FindObjectOfType<scenes::PieceTurner>();
    ASSERT_NE(turner, nullptr);
    // A hidden cursor chooses nothing for the rotate buttons (they turn what the pointer held);
    // a shown one does.
    EXPECT_EQ(turner->lastPiece(), -1);
    const int id = p->GetMovedPieces().front();
    CursorTo(id);
    EXPECT_EQ(turner->lastPiece(), id);
    Tap(Key::Space);
    hw.Step();
    ASSERT_TRUE(keys->holding());
    // E turns the piece in hand (clockwise, 15° a press) until it stands upright, then the keys
    // carry it home.
    const auto upright = [&] { return p->IsPieceInPlace(id, 1e6f, p->allowedRotation); };
    for (int i = 0; i < 24 && !upright(); ++i) Tap(Key('e'));
    ASSERT_TRUE(upright());
    hw.Step();  // the piece follows the key pointer again
    MoveBy(Vec2(Home(id) - At(id)));
    ASSERT_TRUE(p->IsPieceInPlace(id, p->allowedDistance, p->allowedRotation));
    // A little turn of the piece in hand, lying in its place: it stays in hand.
    turner->Turn(2.f);
    EXPECT_TRUE(Loose(id)) << "sent home while still in hand";
    ASSERT_EQ(p->GetCurrentPiece(), &p->pieces[static_cast<size_t>(id)]);
    hw.Step();
    ASSERT_TRUE(p->IsPieceInPlace(id, p->allowedDistance, p->allowedRotation));
    EXPECT_EQ(undo->movesKept(), 0u) << "a turn in hand is part of the move, not one of its own";
    Tap(Key::Space);
    hw.Step(20);
    EXPECT_FALSE(Loose(id));
    EXPECT_EQ(undo->movesKept(), 1u);
}

}  // namespace

TEST_F(KeysTest, APieceCarriedOverTheTraysStripAndDroppedGoesIntoTheTray) {
    Open();
    const scenes::TrayView* tray = hw.world().FindObjectOfType<scenes::TrayView>();
    ASSERT_TRUE(tray);
    const Camera& cam = *game->gameCamera;
    // The piece of the right-hand heap nearest the strip, carried right until it is over it.
    int id = -1;
    for (int m : p->GetMovedPieces())
        if (id < 0 || At(m).x > At(id).x) id = m;
    CursorTo(id);
    Tap(Key::Space);
    hw.Step();
    ASSERT_TRUE(keys->holding());
    const auto over = [&] {
        return tray->stripRect().Contains(
            Vec2(cam.WorldToScreenPoint(p->pieces[static_cast<size_t>(id)].Bounds().center)));
    };
    for (int i = 0; i < 80 && !over(); ++i) Tap(Key::Right, KeyMods::Shift);
    ASSERT_TRUE(over()) << "the keys cannot bring a piece over the strip";
    Tap(Key::Return);
    hw.Step(3);
    EXPECT_TRUE(p->InTray(id));
    EXPECT_FALSE(keys->holding());
    // Taken back like any other move.
    Tap(Key('z'), KeyMods::Ctrl);
    hw.Step(3);
    EXPECT_FALSE(p->InTray(id));
}
