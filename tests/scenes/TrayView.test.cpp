// The tray on the play screen, headless in the real gameplay scene: where it lies on wide and tall
// screens, the size of its pieces, scrolling, lifting a piece out with the same drag, dropping one
// in, and its handle.
#include "scenes/TrayView.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "HeadlessWorld.hpp"
#include "control/GameController.hpp"
#include "engine/PuzzleController.hpp"
#include "engine/PuzzlePieceGroup.hpp"
#include "platform/Camera.hpp"
#include "platform/SceneObject.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/TextLayout.hpp"
#include "platform/ui/UiSystem.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/PlayComponents.hpp"

using namespace tessaro;

namespace {

struct TrayWorld {
    test::HeadlessWorld hw;
    World& world = hw.world();
    GameController* game = nullptr;
    PuzzleController* puzzle = nullptr;
    scenes::TrayView* tray = nullptr;

    explicit TrayWorld(int width = 1280, int height = 720, float dpi = 96.f, bool autoplay = false)
        : hw(test::HeadlessOptions{width, height}) {
        world.screen.dpi = dpi;
        scenes::GameAssets::Of(world).autoplay = autoplay;
        world.app.SetAssetsFolder(TESSARO_BUILD_ASSETS_DIR);
        scenes::GameAssets::Of(world).SetCatalogueFile(TESSARO_SOURCE_CATALOGUE);
        scenes::RegisterScenes(world);
        world.prefs().SetInt("SelectedLevel", 1);  // harbour, 4 x 3
        world.scenes().LoadSceneNow(scenes::kGameplayScene);
        hw.Step(40);  // the scatter's glides end
        game = world.FindObjectOfType<GameController>();
        puzzle = game ? game->puzzle.get() : nullptr;
        tray = world.FindObjectOfType<scenes::TrayView>();
    }
    bool Ready() const { return game && puzzle && tray && puzzle->pieces.size() == 12; }
    Vec2 Screen(int id) { return hw.ToScreen(puzzle->pieces[static_cast<size_t>(id)].Bounds().center); }
    // Every loose single into the tray, in id order.
    void FillTray() {
        for (int id : std::vector<int>(puzzle->GetMovedPieces())) puzzle->PutInTray(id);
        hw.Step();
    }
    template <class X>
    static X& Must(X* x) {
        if (!x) throw std::logic_error("missing");
        return *x;
    }
    bool Shown(int id) {
        return puzzle->pieces[static_cast<size_t>(id)].transform->sceneObject().activeSelf();
    }
};

}  // namespace

TEST(TrayView, LiesAlongTheRightOfAWideScreenAndTheBottomOfATallOneWithPiecesAFingerWide) {
    struct Case {
        int width, height;
        float dpi;
    };
    for (const Case c :
         {Case{1280, 720, 96.f}, Case{720, 1280, 96.f}, Case{1080, 2340, 480.f}, Case{800, 600, 96.f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.dpi));
        TrayWorld w(c.width, c.height, c.dpi);
        ASSERT_TRUE(w.Ready());
        const RectF strip = w.tray->stripRect(), slots = w.tray->slotsRect();
        const float W = static_cast<float>(c.width), H = static_cast<float>(c.height);
        if (c.width > c.height) {
            EXPECT_NEAR(strip.xMax(), W, 1.f);
            EXPECT_NEAR(strip.height, H, 1.f);
            EXPECT_LT(strip.width, W * 0.2f);
        } else {
            EXPECT_NEAR(strip.y, 0.f, 1.f);
            EXPECT_NEAR(strip.width, W, 1.f);
            EXPECT_LT(strip.height, H * 0.2f);
        }
        // A slot holds a piece of at least 44 points (a point being a 160th of an inch).
        const float points = w.tray->slotPixels() * scenes::TrayView::kPieceBox / scenes::TrayView::kSlot;
        EXPECT_GE(points, 44.f * std::max(1.f, c.dpi / 160.f) - 0.5f);
        EXPECT_GE(c.width > c.height ? slots.width : slots.height, w.tray->slotPixels() - 1.f);
        // The table's view keeps clear of it: every loose piece lies off the strip. And no piece
        // on the table at the fitted view shows larger than the tray draws the largest one.
        const float drawn = w.tray->slotPixels() * scenes::TrayView::kPieceBox / scenes::TrayView::kSlot;
        for (int id : w.puzzle->GetMovedPieces()) {
            EXPECT_FALSE(strip.Contains(w.Screen(id))) << id;
            const Box3 b = w.puzzle->pieces[static_cast<size_t>(id)].Bounds();
            const Vec2 size = w.hw.ToScreen(b.max()) - w.hw.ToScreen(b.min());
            EXPECT_LE(std::max(size.x, size.y), drawn + 1.f) << id;
        }
    }
}

TEST(TrayView, ASwipeAlongItOrTheWheelScrollsIt) {
    TrayWorld w(720, 1280);
    ASSERT_TRUE(w.Ready());
    w.FillTray();
    ASSERT_EQ(w.puzzle->tray().size(), 12u);
    const RectF slots = w.tray->slotsRect();
    const float y = slots.center().y;
    // Leftwards along a bottom strip: later slots come into view.
    w.hw.MouseDrag({slots.xMax() - 60.f, y}, {slots.xMax() - 60.f - 2.f * w.tray->slotPixels(), y}, 12);
    w.hw.Step();
    EXPECT_NEAR(w.puzzle->tray().scroll, 2.f, 0.25f);
    EXPECT_EQ(w.puzzle->tray().size(), 12u);  // nothing lifted out
    EXPECT_EQ(w.puzzle->GetCurrentPiece(), nullptr);
    // The wheel, a slot a notch, and never past the ends.
    w.hw.input().MouseWheel({0.f, -1.f});
    w.hw.MouseMove(slots.center());
    w.hw.Step();
    EXPECT_NEAR(w.puzzle->tray().scroll, 3.f, 0.25f);
    for (int i = 0; i < 30; ++i) {
        w.hw.input().MouseWheel({0.f, -1.f});
        w.hw.Step();
    }
    const float last = 12.f - slots.width / w.tray->slotPixels();
    EXPECT_NEAR(w.puzzle->tray().scroll, last, 0.01f);
}

TEST(TrayView, APieceDraggedOutGoesOnTheTableAndTheSameDragCarriesIt) {
    TrayWorld w;
    ASSERT_TRUE(w.Ready());
    w.FillTray();
    const int first = w.puzzle->tray().ids().front();
    const RectF slot = w.tray->SlotRectOf(first);
    ASSERT_GT(slot.width, 0.f);
    // Out of the right-hand strip towards the table, and on across it without letting go.
    const Vec2 from = slot.center();
    w.hw.MouseDown(from);
    w.hw.Step();
    for (int i = 1; i <= 20; ++i) {
        w.hw.MouseMove(from + Vec2(-15.f * static_cast<float>(i), -4.f * static_cast<float>(i)));
        w.hw.Step();
    }
    EXPECT_FALSE(w.puzzle->InTray(first));
    EXPECT_TRUE(w.Shown(first));
    ASSERT_NE(w.puzzle->GetCurrentPiece(), nullptr) << "the game does not hold the piece";
    EXPECT_EQ(w.puzzle->GetPieceId(w.puzzle->GetCurrentPiece()), first);
    const Vec2 end = from + Vec2(-300.f, -80.f);
    w.hw.MouseUp(end);
    w.hw.Step(2);
    EXPECT_EQ(w.puzzle->GetCurrentPiece(), nullptr);
    EXPECT_LT(glm::length(w.Screen(first) - end), 40.f) << "the piece is not where the drag ended";
}

TEST(TrayView, ALoosePieceOrGroupDroppedOnItGoesInWhereItIsDropped) {
    TrayWorld w;
    ASSERT_TRUE(w.Ready());
    const std::vector<int> loose = w.puzzle->GetMovedPieces();
    ASSERT_GE(loose.size(), 4u);
    w.puzzle->PutInTray(loose[0]);
    w.puzzle->PutInTray(loose[1]);
    w.hw.Step();
    // Dropped on the first slot: it goes in before the piece there.
    const Vec2 onFirst = w.tray->SlotRectOf(loose[0]).center() + Vec2(0.f, 20.f);
    w.hw.MouseDrag(w.Screen(loose[2]), onFirst, 15);
    w.hw.Step();
    EXPECT_EQ(w.puzzle->tray().ids(), (std::vector<int>{loose[2], loose[0], loose[1]}));
    EXPECT_FALSE(w.Shown(loose[2]));

    // Two neighbours joined into a group, dragged onto the strip: the group goes in whole.
    PuzzleController& p = *w.puzzle;
    const int a = 0, b = 1;  // the top row's first two pieces
    const Vec3 spot = TrayWorld::Must(Camera::Main()).ScreenToWorldPoint({300.f, 360.f, 0.f});
    for (int id : {a, b}) p.TakeFromTray(id, spot);
    p.MovePiece(a, {spot.x, spot.y, 0.f}, false, 0.f);
    p.MovePiece(b, Vec3(spot.x, spot.y, 0.f) + (p.pieces[b].startPosition - p.pieces[a].startPosition), false,
                0.f);
    p.TryToClampAllGroups();
    ASSERT_NE(p.pieces[a].transform->parent()->sceneObject().GetComponent<PuzzlePieceGroup>(), nullptr);
    w.hw.Step();
    w.hw.MouseDrag(w.Screen(a), w.tray->slotsRect().center(), 15);
    w.hw.Step();
    EXPECT_TRUE(p.InTray(a));
    EXPECT_TRUE(p.InTray(b));
    EXPECT_EQ(p.TraySlotOf(a).size(), 2u);
    EXPECT_FALSE(p.pieces[a].transform->sceneObject().activeInHierarchy());
}

TEST(TrayView, TheHandleHidesAndShowsItAndAHiddenTrayLeavesTheTableFree) {
    TrayWorld w;
    ASSERT_TRUE(w.Ready());
    w.FillTray();
    // The table's view follows the strip while the player has not moved it (centred on the screen
    // beside it), and stays where the player zoomed it.
    Camera& cam = TrayWorld::Must(Camera::Main());
    const float fittedX = cam.transform().position().x, fitted = cam.orthographicSize;
    w.tray->ToggleHidden();
    w.hw.Step(2);
    EXPECT_LT(cam.transform().position().x, fittedX - 0.01f) << "the view did not take the strip's room";
    w.tray->ToggleHidden();
    w.hw.Step(2);
    EXPECT_NEAR(cam.transform().position().x, fittedX, 1e-3f);
    cam.orthographicSize = fitted * 0.6f;  // zoomed in
    w.tray->ToggleHidden();
    w.hw.Step(2);
    EXPECT_NEAR(cam.orthographicSize, fitted * 0.6f, 1e-3f);
    w.tray->ToggleHidden();
    cam.orthographicSize = fitted;
    w.hw.Step(2);

    const RectF before = w.tray->stripRect();
    const Vec2 handle = w.tray->handleRect().center();
    w.hw.MouseDown(handle);
    w.hw.Step();
    w.hw.MouseUp(handle);
    w.hw.Step(2);
    EXPECT_TRUE(w.puzzle->tray().hidden);
    EXPECT_LT(w.tray->stripRect().width, before.width * 0.5f);
    // A press where the strip was is no longer the tray's: the pieces stay in it.
    const Vec2 where{before.xMax() - 20.f, before.center().y};
    w.hw.MouseDrag(where, where + Vec2(-200.f, 0.f), 10);
    w.hw.Step();
    EXPECT_EQ(w.puzzle->tray().size(), 12u);
    // Shown again by the handle where it is now.
    const Vec2 again = w.tray->handleRect().center();
    w.hw.MouseDown(again);
    w.hw.Step();
    w.hw.MouseUp(again);
    w.hw.Step(2);
    EXPECT_FALSE(w.puzzle->tray().hidden);
    EXPECT_NEAR(w.tray->stripRect().width, before.width, 1.f);
    // Paused, the strip takes no press.
    w.game->Pause();
    w.hw.Step();
    EXPECT_FALSE(w.tray->ClaimPress({w.tray->slotsRect().center(), false}));
}

TEST(TrayView, TheChipsFilterTheTrayByBorderAndByColour) {
    TrayWorld w;
    ASSERT_TRUE(w.Ready());
    w.FillTray();
    const auto& chips = w.tray->chips();
    ASSERT_GE(chips.size(), 3u);
    EXPECT_EQ(chips[0].kind, scenes::TrayView::Chip::Kind::All);
    EXPECT_EQ(chips[1].kind, scenes::TrayView::Chip::Kind::Edges);
    w.tray->TapChip(1);
    w.hw.Step();
    // A 4 x 3 puzzle has two pieces off its border: pieces 5 and 6.
    const std::vector<int> shown = w.puzzle->TrayShown();
    EXPECT_EQ(shown.size(), 10u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 5) + std::count(shown.begin(), shown.end(), 6), 0);
    EXPECT_EQ(w.tray->SlotRectOf(5).width, 0.f);
    // A colour: only its pieces.
    w.tray->TapChip(2);
    for (int id : w.puzzle->TrayShown()) {
        EXPECT_EQ(w.puzzle->pieces[static_cast<size_t>(id)].mainColour, chips[2].colour);
        EXPECT_TRUE(w.puzzle->pieces[static_cast<size_t>(id)].edge);
    }
    w.tray->TapChip(0);
    EXPECT_EQ(w.puzzle->TrayShown().size(), 12u);

    // A chip for every colour family is more than the lane holds: the ones without room are
    // neither drawn nor tapped, and a tap past the strip's end changes nothing.
    for (int id = 0; id < 12; ++id)
        w.puzzle->pieces[static_cast<size_t>(id)].mainColour = static_cast<ColourFamily>(id);
    w.tray->RefreshChips();
    w.hw.Step();
    ASSERT_EQ(w.tray->chips().size(), 14u);
    size_t room = 0;
    while (room < w.tray->chips().size() && w.tray->ChipShown(room)) ++room;
    EXPECT_GE(room, 8u);
    EXPECT_LT(room, 14u);
    for (size_t i = room; i < w.tray->chips().size(); ++i) EXPECT_FALSE(w.tray->ChipShown(i)) << i;
    const RectF strip = w.tray->stripRect(), last = w.tray->ChipRect(room - 1);
    EXPECT_GE(last.y, strip.y - 0.5f);
    EXPECT_LE(last.yMax(), strip.yMax() + 0.5f);
}

TEST(TrayView, TheAutoplayerSolvesAPuzzleWhosePiecesLieInTheTray) {
    TrayWorld w(1280, 720, 96.f, true);
    ASSERT_TRUE(w.Ready());
    for (int id : std::vector<int>(w.puzzle->GetMovedPieces())) w.puzzle->PutInTray(id);
    ASSERT_FALSE(w.puzzle->tray().empty());
    EXPECT_TRUE(w.hw.StepUntil([&] { return w.game->gameFinished(); }, 3000));
    EXPECT_TRUE(w.puzzle->IsAssembled());
    EXPECT_TRUE(w.puzzle->tray().empty());
}

TEST(TrayView, APiecePutInTheTrayIsNotTurnedByTheButtonsOrKeys) {
    TrayWorld w;
    ASSERT_TRUE(w.Ready());
    PuzzleController& p = *w.puzzle;
    p.randomizeRotation = true;
    auto& turner = TrayWorld::Must(w.world.FindObjectOfType<scenes::PieceTurner>());
    const int id = p.GetMovedPieces().front();
    const Transform& t = *p.pieces[static_cast<size_t>(id)].transform;
    // Held and dropped on the strip: the last piece held, now in the tray.
    w.hw.MouseDrag(w.Screen(id), w.tray->slotsRect().center(), 15);
    w.hw.Step();
    ASSERT_TRUE(p.InTray(id));
    ASSERT_EQ(turner.lastPiece(), id);
    const Quat before = t.rotation();
    turner.TurnLeft();
    w.hw.KeyTap(Key('q'));  // the same way as the button: the two would add up
    w.hw.Step();
    EXPECT_GT(std::abs(glm::dot(t.rotation(), before)), 1.f - 1e-6f) << "a piece in the tray turned";
    // Taken out again, it turns.
    p.TakeFromTray(id, TrayWorld::Must(Camera::Main()).ScreenToWorldPoint({300.f, 360.f, 0.f}));
    turner.TurnLeft();
    EXPECT_LT(std::abs(glm::dot(t.rotation(), before)), 1.f - 1e-4f);
}

TEST(TrayView, AHintTakesATablePieceFirstAndOneFromTheTrayLeavesFromWhereTheTrayShowsIt) {
    TrayWorld w;
    ASSERT_TRUE(w.Ready());
    PuzzleController& p = *w.puzzle;
    const std::vector<int> loose = p.GetMovedPieces();
    ASSERT_GE(loose.size(), 3u);
    std::vector<Vec2> lay(p.pieces.size());
    for (int id : loose) lay[static_cast<size_t>(id)] = w.Screen(id);
    for (size_t i = 0; i + 1 < loose.size(); ++i) p.PutInTray(loose[i]);
    w.hw.Step();
    EXPECT_EQ(p.ReturnPiece(-1, -1.f), loose.back());
    EXPECT_EQ(p.tray().size(), loose.size() - 1);
    w.hw.Step(40);

    // Only the tray's pieces are left: the one taken starts its glide from its slot (the nearest
    // end of the band when scrolled away), not from where it lay before it went in.
    const RectF band = w.tray->slotsRect();
    std::vector<Vec2> from(p.pieces.size());
    for (int id : p.tray().ids()) {
        const Vec2 c = w.tray->SlotRectOf(id).center();
        from[static_cast<size_t>(id)] = {std::clamp(c.x, band.x, band.xMax()),
                                         std::clamp(c.y, band.y, band.yMax())};
    }
    for (int round = 0; round < 2; ++round) {
        const int id = p.ReturnPiece(-1, -1.f);
        ASSERT_GE(id, 0);
        EXPECT_FALSE(p.InTray(id));
        EXPECT_TRUE(w.Shown(id));
        // Within the slot (a piece's centre is not its image's), well away from its old place.
        const Vec2 start = from[static_cast<size_t>(id)];
        ASSERT_GT(glm::length(lay[static_cast<size_t>(id)] - start), w.tray->slotPixels()) << id;
        EXPECT_LT(glm::length(w.Screen(id) - start), w.tray->slotPixels() * 0.3f) << id;
        w.hw.Step(40);
        EXPECT_TRUE(p.IsPieceInPlace(id, p.allowedDistance, p.allowedRotation)) << id;
        // Hidden, the tray shows its pieces at its handle.
        w.tray->ToggleHidden();
        w.hw.Step();
        const Vec2 handle = w.tray->handleRect().center();
        std::fill(from.begin(), from.end(), handle);
    }
}

TEST(TrayView, UndoTakesBackADropIntoTheTrayAndADragOutOfIt) {
    TrayWorld w;
    ASSERT_TRUE(w.Ready());
    PuzzleController& p = *w.puzzle;
    const std::vector<int> loose = p.GetMovedPieces();
    ASSERT_GE(loose.size(), 3u);
    p.PutInTray(loose[0]);
    p.PutInTray(loose[1]);
    w.hw.Step();
    // Into the tray, before the first piece there; an undo takes it out to where it was lifted.
    const int dropped = loose[2];
    const Vec2 lifted = w.Screen(dropped);
    w.hw.MouseDrag(lifted, w.tray->SlotRectOf(loose[0]).center() + Vec2(0.f, 20.f), 15);
    w.hw.Step();
    ASSERT_EQ(p.tray().ids(), (std::vector<int>{dropped, loose[0], loose[1]}));
    w.hw.KeyTap(Key('z'));
    w.hw.Step();
    EXPECT_EQ(p.tray().ids(), (std::vector<int>{loose[0], loose[1]}));
    EXPECT_TRUE(w.Shown(dropped));
    EXPECT_LT(glm::length(w.Screen(dropped) - lifted), 1.f);

    // Out of its slot onto the table; an undo puts it back in that slot, off the table.
    const int out = loose[1];
    w.hw.Step();  // the strip shows the tray as the undo left it
    const Vec2 from = w.tray->SlotRectOf(out).center();
    w.hw.MouseDown(from);
    w.hw.Step();
    for (int i = 1; i <= 20; ++i) {
        w.hw.MouseMove(from + Vec2(-20.f * static_cast<float>(i), -3.f * static_cast<float>(i)));
        w.hw.Step();
    }
    w.hw.MouseUp(from + Vec2(-400.f, -60.f));
    w.hw.Step(2);
    ASSERT_EQ(p.tray().ids(), (std::vector<int>{loose[0]}));
    ASSERT_TRUE(w.Shown(out));
    w.hw.KeyTap(Key('z'));
    w.hw.Step();
    EXPECT_EQ(p.tray().ids(), (std::vector<int>{loose[0], out}));
    EXPECT_FALSE(w.Shown(out));
    // Both moves taken back: nothing is left to undo.
    EXPECT_EQ(TrayWorld::Must(w.world.FindObjectOfType<scenes::UndoControl>()).movesKept(), 0u);
}

TEST(TrayView, TheCaptionSaysWhatTheFilterShowsAndWhatAChipUnderTheMouseWould) {
    TrayWorld w;
    ASSERT_TRUE(w.Ready());
    const Label& caption = TrayWorld::Must(w.tray->caption.get());
    const auto& chips = w.tray->chips();
    ASSERT_GE(chips.size(), 3u);
    ASSERT_EQ(chips[2].kind, scenes::TrayView::Chip::Kind::Colour);
    const std::string colour(ColourFamilyName(chips[2].colour));
    w.hw.MouseMove({10.f, 10.f});
    w.hw.Step();
    EXPECT_EQ(caption.text, "Showing all pieces");
    EXPECT_TRUE(caption.sceneObject().activeInHierarchy());
    // Within the strip, clear of the chips.
    const RectF strip = w.tray->stripRect(), at = TrayWorld::Must(caption.rectTransform()).screenRect();
    EXPECT_TRUE(strip.Contains(at.center()));
    for (size_t i = 0; i < chips.size() && w.tray->ChipShown(i); ++i)
        EXPECT_FALSE(w.tray->ChipRect(i).Contains(at.center())) << i;

    w.tray->TapChip(1);
    w.tray->TapChip(2);
    w.hw.Step();
    EXPECT_EQ(caption.text, "Showing " + colour + " border pieces");
    w.hw.MouseMove(w.tray->ChipRect(0).center());
    w.hw.Step();
    EXPECT_EQ(caption.text, "Show all pieces");
    w.hw.MouseMove(w.tray->ChipRect(2).center());  // the chosen colour: a click lets go of it
    w.hw.Step();
    EXPECT_EQ(caption.text, "Show border pieces");
    // Hidden with the tray.
    w.tray->ToggleHidden();
    w.hw.Step();
    EXPECT_FALSE(caption.sceneObject().activeInHierarchy());
}

// The empty tray's hint reads at a glance on both screens: in full along the bottom of a tall
// screen, and in the narrow strip down a wide one a shorter wording, each in two lines at most.
TEST(TrayView, TheEmptyTraysHintFitsItsStripInTwoLines) {
    struct Case {
        int width, height;
        const char* text;
    };
    for (const Case c : {Case{720, 1280, "Drop pieces here to keep them aside"},
                         Case{1280, 720, scenes::TrayView::kShortEmptyText}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TrayWorld w(c.width, c.height);
        ASSERT_TRUE(w.Ready());
        Label& hint = TrayWorld::Must(w.tray->emptyText.get());
        w.hw.Step();
        EXPECT_TRUE(hint.sceneObject().activeInHierarchy());
        EXPECT_EQ(hint.text, c.text);
        // Laid out as the label lays it out, in its rectangle on the screen.
        Canvas& canvas = TrayWorld::Must(w.world.FindObjectOfType<Canvas>());
        const RectF rect = canvas.ScreenRectOf(hint.sceneObject());
        const int pixels =
            static_cast<int>(std::lround(static_cast<float>(hint.fontSize) * canvas.ScaleFactor()));
        const TextLayoutResult lines = LayoutText(UiSystem::Of(w.world).fonts(), hint.text,
                                                  {pixels, hint.bold}, {rect.width, 0.f, true, false});
        EXPECT_LE(lines.lines.size(), 2u);
        EXPECT_LE(lines.height(), rect.height);
    }
}
