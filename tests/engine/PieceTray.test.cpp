// The tray of pieces put aside, its stored form, and the filter of loose pieces.
#include "PuzzleTestKit.hpp"
#include "engine/PuzzlePieceGroup.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

std::vector<int> Ids(const PieceTray& t) {
    return t.ids();
}

class PieceTrayTest : public PuzzleTest {
  protected:
    PrefStore& prefs() { return world().prefs(); }
    bool Shown(PuzzleController& p, int id) { return T(p, id).sceneObject().activeSelf(); }
    float Alpha(PuzzleController& p, int id) {
        return Must(dynamic_cast<SpriteDrawable*>(p.pieces[static_cast<size_t>(id)].renderer.get())).color.a;
    }
    // A 3 x 3 puzzle with every piece loose, far apart in a row below the picture.
    PuzzleController& LoosePuzzle() {
        PuzzleController& p = MakePuzzle(3, 3);
        for (int id = 0; id < 9; ++id) Loosen(p, id, {static_cast<float>(id) * 3.f, -20.f, 0.f});
        return p;
    }
};

}  // namespace

TEST(PieceTrayModel, AddsRemovesAndKeepsOrder) {
    PieceTray t;
    EXPECT_TRUE(t.Add(4));
    EXPECT_TRUE(t.Add(7));
    EXPECT_TRUE(t.Add(2, 0));   // at the front
    EXPECT_TRUE(t.Add(9, 2));   // between
    EXPECT_TRUE(t.Add(5, 99));  // past the end: at the end
    EXPECT_FALSE(t.Add(7));     // once only
    EXPECT_EQ(Ids(t), (std::vector<int>{2, 4, 9, 7, 5}));
    EXPECT_EQ(t.IndexOf(9), 2);
    EXPECT_EQ(t.Remove(9), (std::vector<int>{9}));
    EXPECT_TRUE(t.Remove(9).empty());
    EXPECT_EQ(t.IndexOf(9), -1);
    EXPECT_EQ(Ids(t), (std::vector<int>{2, 4, 7, 5}));
}

TEST(PieceTrayModel, ScrollStaysWithinWhatIsShown) {
    struct Case {
        float start, by;
        size_t shown;
        float visible, expected;
    };
    const Case cases[] = {
        {0.f, 3.f, 10, 4.f, 3.f},   // within
        {0.f, 30.f, 10, 4.f, 6.f},  // the last slot shows at the end
        {5.f, -9.f, 10, 4.f, 0.f},  // not before the first
        {2.f, 1.f, 3, 8.f, 0.f},    // all shown: no scrolling
        {6.f, 0.f, 5, 3.f, 2.f},    // fewer shown than before (a filter): pulled back
        {1.f, NAN, 10, 4.f, 1.f},   // nonsense moves nothing
    };
    for (const Case& c : cases) {
        PieceTray t;
        t.scroll = c.start;
        t.ScrollBy(c.by, c.shown, c.visible);
        EXPECT_FLOAT_EQ(t.scroll, c.expected) << c.start << " by " << c.by;
    }
}

TEST(PieceTrayModel, StoredTextRoundTripsAndRejectsOtherText) {
    PieceTray t;
    t.Add(3);
    t.Add(0);
    t.Add(12);
    t.hidden = true;
    t.scroll = 1.5f;
    const std::string text = t.ToText();
    EXPECT_EQ(text, "1;1;150;3,0,12");
    const std::optional<PieceTray> back = PieceTray::FromText(text, 20);
    ASSERT_TRUE(back);
    EXPECT_EQ(Ids(*back), (std::vector<int>{3, 0, 12}));
    EXPECT_TRUE(back->hidden);
    EXPECT_FLOAT_EQ(back->scroll, 1.5f);

    // Ids the table does not have, and repeats, are dropped; an empty list is a tray.
    EXPECT_EQ(Ids(*PieceTray::FromText("1;0;0;3,20,3,-1,19", 20)), (std::vector<int>{3, 19}));
    EXPECT_TRUE(PieceTray::FromText("1;0;0;", 20)->empty());
    for (const char* bad : {"", "garbage", "3;0;0;1", "1;2;0;1", "1;0;x;1", "1;0;0;1,,2", "1;0;0;1.5",
                            "1;0;0", "1;0;0;1+2", "2;0;0;1+", "2;0;0;+1", "2;0;0;1++2"})
        EXPECT_FALSE(PieceTray::FromText(bad, 20)) << bad;
}

TEST(PieceTrayModel, AGroupTakesOneSlotAndIsStoredAsTheNewerForm) {
    PieceTray t;
    ASSERT_TRUE(t.Add(3));
    ASSERT_TRUE(t.Add({5, 6, 9}, 0));
    EXPECT_FALSE(t.Add({7, 3}));  // 3 lies in the tray already: nothing of it goes in
    EXPECT_FALSE(t.Add({8, 8}));
    EXPECT_FALSE(t.Add(std::vector<int>{}));
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(t.IndexOf(6), 0);
    EXPECT_EQ(t.ids(), (std::vector<int>{5, 6, 9, 3}));
    EXPECT_EQ(t.ToText(), "2;0;0;5+6+9,3");

    const std::optional<PieceTray> back = PieceTray::FromText(t.ToText(), 20);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->slots(), t.slots());
    // Taking one member out takes its slot.
    EXPECT_EQ(t.Remove(9), (std::vector<int>{5, 6, 9}));
    EXPECT_EQ(t.ToText(), "1;0;0;3");  // singles only: the form older builds read

    // Ids the table lacks and repeats leave their slot; a slot with none left goes.
    const std::optional<PieceTray> odd = PieceTray::FromText("2;0;0;1+40+2,2+3,40,4", 20);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->slots(), (std::vector<std::vector<int>>{{1, 2}, {3}, {4}}));
}

TEST_F(PieceTrayTest, OnlyLoosePiecesGoInAndTheyLeaveTheTable) {
    PuzzleController& p = MakePuzzle(3, 3);
    Loosen(p, 0, {10, 10, 0});
    Loosen(p, 1, {11, 10, 0});  // beside 0 as in the picture: they join when 1 is dropped
    Loosen(p, 4, {20, 10, 0});
    Loosen(p, 5, {30, 10, 0});
    p.TryToClampAllGroups();
    ASSERT_NE(Holder(p, 0).GetComponent<PuzzlePieceGroup>(), nullptr);

    EXPECT_FALSE(p.PutInTray(8));   // home
    EXPECT_FALSE(p.PutInTray(99));  // no such piece
    EXPECT_TRUE(p.PutInTray(4));
    EXPECT_FALSE(p.PutInTray(4));
    EXPECT_TRUE(p.PutInTray(5, 0));
    EXPECT_EQ(Ids(p.tray()), (std::vector<int>{5, 4}));

    // Off the table: hidden, never pointed at, outside the table's bounds, still loose.
    EXPECT_FALSE(Shown(p, 4));
    EXPECT_EQ(p.GetPointedPieceId(Centre(p, 4), true), -1);
    EXPECT_LT(p.TableBounds().max().x, 25.f);
    EXPECT_FALSE(p.IsAssembled());
    const Vec3 before = T(p, 4).position();
    p.TidyTable();
    StepSeconds(1.f);
    EXPECT_TRUE(Near(T(p, 4).position(), before));
}

TEST_F(PieceTrayTest, ATrayPieceJoinsNothingDroppedOnItsOldPlace) {
    PuzzleController& p = LoosePuzzle();
    ASSERT_TRUE(p.PutInTray(1));
    // Piece 0 laid exactly where it fits against the hidden piece 1, and the groups rebuilt.
    Loosen(p, 0, T(p, 1).position() - Vec3(1, 0, 0));
    p.TryToClampAllGroups();
    EXPECT_EQ(Holder(p, 0).GetComponent<PuzzlePieceGroup>(), nullptr);
    EXPECT_EQ(Holder(p, 1).GetComponent<PuzzlePieceGroup>(), nullptr);
}

TEST_F(PieceTrayTest, TakenOutItLiesUnderThePointerAndIsTheOnePicked) {
    PuzzleController& p = LoosePuzzle();
    ASSERT_TRUE(p.PutInTray(2));
    const Vec3 onPiece3 = Centre(p, 3);
    EXPECT_FALSE(p.TakeFromTray(3, onPiece3));  // not in the tray
    ASSERT_TRUE(p.TakeFromTray(2, onPiece3));
    EXPECT_TRUE(p.tray().empty());
    EXPECT_TRUE(Shown(p, 2));
    EXPECT_TRUE(Near(Centre(p, 2), {onPiece3.x, onPiece3.y, Centre(p, 2).z}));
    EXPECT_EQ(p.GetPointedPieceId(onPiece3, true), 2);
}

TEST_F(PieceTrayTest, APieceSentHomeFromTheTrayLeavesIt) {
    PuzzleController& p = LoosePuzzle();
    ASSERT_TRUE(p.PutInTray(3));
    ASSERT_TRUE(p.PutInTray(6));
    EXPECT_EQ(p.ReturnPiece(3, 0.f), 3);  // a hint may pick a tray piece
    EXPECT_EQ(Ids(p.tray()), (std::vector<int>{6}));
    EXPECT_TRUE(Shown(p, 3));
    // Hiding and showing the pieces (the win, a new game) keeps the tray's piece hidden.
    p.SetPiecesActive(false);
    p.SetPiecesActive(true);
    EXPECT_TRUE(Shown(p, 0));
    EXPECT_FALSE(Shown(p, 6));
}

TEST_F(PieceTrayTest, UndoThatSendsATrayPieceHomeTakesItOut) {
    PuzzleController& p = MakePuzzle(2, 2);
    const TableSnapshot allHome = p.TakeSnapshot();
    for (int id = 0; id < 4; ++id) Loosen(p, id, {static_cast<float>(id) * 3.f, -20.f, 0.f});
    ASSERT_TRUE(p.PutInTray(1));
    ASSERT_TRUE(p.RestoreSnapshot(allHome));
    EXPECT_TRUE(p.tray().empty());
    EXPECT_TRUE(Shown(p, 1));
}

TEST_F(PieceTrayTest, SavedWithTheGameAndLoadedBack) {
    {
        PuzzleController& p = LoosePuzzle();
        ASSERT_TRUE(p.PutInTray(7));
        ASSERT_TRUE(p.PutInTray(2));
        p.trayView().hidden = true;
        p.ReturnPiece(8, 0.f);
        p.SaveProgress("Puzzle_Test");
        EXPECT_EQ(prefs().GetString("Puzzle_Test_Tray"), "1;1;0;7,2");
        world().Destroy(&p.sceneObject());
        StepSeconds(0.1f);
    }
    PuzzleController& q = MakePuzzle(3, 3);
    q.LoadProgress("Puzzle_Test");
    EXPECT_EQ(Ids(q.tray()), (std::vector<int>{7, 2}));
    EXPECT_TRUE(q.tray().hidden);
    EXPECT_FALSE(Shown(q, 7));
    EXPECT_TRUE(Shown(q, 0));
    // The groups rebuilt after a load leave the tray alone.
    StepSeconds(0.1f);
    EXPECT_EQ(Ids(q.tray()), (std::vector<int>{7, 2}));

    // A restart forgets it.
    q.ResetProgress("Puzzle_Test");
    EXPECT_FALSE(prefs().HasKey("Puzzle_Test_Tray"));
    EXPECT_TRUE(q.tray().empty());
    EXPECT_TRUE(Shown(q, 7));
}

TEST_F(PieceTrayTest, AGameStoredWithoutATrayLoadsWithAnEmptyOne) {
    // As an older build stores it: home list and positions, no tray entry.
    prefs().SetString("Puzzle_Test", "0|1|2|3|");
    prefs().SetString("Puzzle_Test_Positions", "4/10/10/0/0|5/20/10/0/0|");
    PuzzleController& p = MakePuzzle(3, 2);
    p.LoadProgress("Puzzle_Test");
    EXPECT_TRUE(p.tray().empty());
    EXPECT_FALSE(p.tray().hidden);
    EXPECT_TRUE(Shown(p, 4));
    EXPECT_EQ(p.GetMovedPieces().size(), 2u);
    // Saving it again writes no tray entry while the tray is empty.
    p.SaveProgress("Puzzle_Test");
    EXPECT_FALSE(prefs().HasKey("Puzzle_Test_Tray"));
}

TEST_F(PieceTrayTest, AStoredTrayNamesOnlyLoosePiecesAndUnreadableTextIsDropped) {
    prefs().SetString("Puzzle_Test", "0|1|2|3|");
    prefs().SetString("Puzzle_Test_Positions", "4/10/10/0/0|5/20/10/0/0|");
    prefs().SetString("Puzzle_Test_Tray", "1;0;0;0,5,77");  // 0 is home, 77 no piece
    PuzzleController& p = MakePuzzle(3, 2);
    p.LoadProgress("Puzzle_Test");
    EXPECT_EQ(Ids(p.tray()), (std::vector<int>{5}));
    EXPECT_TRUE(Shown(p, 0));

    prefs().SetString("Puzzle_Test_Tray", "not a tray");
    p.LoadProgress("Puzzle_Test");
    EXPECT_TRUE(p.tray().empty());
    EXPECT_TRUE(Shown(p, 5));
    EXPECT_TRUE(hw.LogContains("The stored tray of <i>Puzzle_Test_Tray</i> is unreadable and is left empty"));
}

TEST_F(PieceTrayTest, TheFilterDimsLooseSinglesThatDoNotPassAndPicksTheTraysPieces) {
    PuzzleController& p = LoosePuzzle();
    // The border of a 3 x 3 puzzle is every piece but the middle one; colours by hand.
    for (int id = 0; id < 9; ++id) {
        p.pieces[static_cast<size_t>(id)].edge = id != 4;
        p.pieces[static_cast<size_t>(id)].mainColour = id % 2 ? ColourFamily::Blue : ColourFamily::Green;
    }
    ASSERT_TRUE(p.PutInTray(4));
    ASSERT_TRUE(p.PutInTray(1));
    ASSERT_TRUE(p.PutInTray(2));
    // Joined pieces are the player's work: a group is never dimmed.
    Loosen(p, 7, T(p, 6).position() + Vec3(1, 0, 0));
    p.TryToClampAllGroups();
    ASSERT_NE(Holder(p, 7).GetComponent<PuzzlePieceGroup>(), nullptr);

    p.SetFilter({.edgesOnly = true});
    EXPECT_EQ(p.TrayShown(), (std::vector<int>{1, 2}));
    p.SetFilter({.colour = ColourFamily::Blue});
    EXPECT_EQ(p.TrayShown(), (std::vector<int>{1}));
    EXPECT_FLOAT_EQ(Alpha(p, 3), 1.f);
    EXPECT_FLOAT_EQ(Alpha(p, 5), 1.f);
    EXPECT_FLOAT_EQ(Alpha(p, 0), p.dimmedAlpha);
    EXPECT_FLOAT_EQ(Alpha(p, 8), p.dimmedAlpha);
    EXPECT_FLOAT_EQ(Alpha(p, 6), 1.f);  // green, but in a group
    p.SetFilter({.edgesOnly = true, .colour = ColourFamily::Green});
    EXPECT_EQ(p.TrayShown(), (std::vector<int>{2}));
    EXPECT_FLOAT_EQ(Alpha(p, 0), 1.f);
    EXPECT_FLOAT_EQ(Alpha(p, 3), p.dimmedAlpha);

    // A dimmed piece sent home takes its full look back within the frame.
    p.ReturnPiece(3, 0.f);
    StepSeconds(0.02f);
    EXPECT_FLOAT_EQ(Alpha(p, 3), 1.f);

    p.SetFilter({});
    EXPECT_EQ(p.TrayShown(), (std::vector<int>{4, 1, 2}));
    for (int id = 0; id < 9; ++id) EXPECT_FLOAT_EQ(Alpha(p, id), 1.f) << id;
}

// ---- groups in the tray -----------------------------------------------------------------------

class TrayGroupTest : public PieceTrayTest {
  protected:
    // A 3 x 3 puzzle, all loose and apart, with 0, 1 and 3 joined into a hook (1 right of 0, 3
    // below it) that lies left of the others.
    PuzzleController& HookPuzzle() {
        PuzzleController& p = LoosePuzzle();
        Loosen(p, 0, {-20, 10, 0});
        Loosen(p, 1, {-19, 10, 0});
        Loosen(p, 3, {-20, 9, 0});
        p.TryToClampAllGroups();
        return p;
    }
    // Piece 1's image lies off its origin by more than the join distance, as a knob puts it: a
    // join places the origins, so the images of a joined pair no longer fit the join's own test.
    PuzzleController& Knobby() {
        PuzzleController& p = MakePuzzle(3, 3, false);
        Must(p.transform().GetChild(1)->sceneObject().GetComponent<SpriteDrawable>()).sprite =
            Sprite::Create(pixels, {0, 0, 100, 100}, {-0.6f, 1.f}, 100.f);
        p.Prepare();
        return p;
    }
    // Knobby, all loose and apart, with 0, 1 and 3 joined into a hook.
    PuzzleController& KnobbyHook() {
        PuzzleController& p = Knobby();
        for (int id = 0; id < 9; ++id) Loosen(p, id, {static_cast<float>(id) * 3.f, -20.f, 0.f});
        Loosen(p, 0, {-20, 10, 0});
        Loosen(p, 1, {-19.65f, 10, 0});  // its image just right of 0's
        p.TryToClampAllGroups();
        Loosen(p, 3, T(p, 0).position() - Vec3(0, 0.95f, 0));
        p.TryToClampAllGroups();
        return p;
    }
    PuzzlePieceGroup* Group(PuzzleController& p, int id) {
        return Holder(p, id).GetComponent<PuzzlePieceGroup>();
    }
    std::vector<int> Members(PuzzleController& p, int id) {
        std::vector<int> ids;
        if (PuzzlePieceGroup* g = Group(p, id))
            for (const PuzzlePiece* m : g->puzzlePieces) ids.push_back(p.GetPieceId(m));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(TrayGroupTest, AGroupGoesInWholeAndComesOutWholeUnderThePointer) {
    PuzzleController& p = HookPuzzle();
    ASSERT_EQ(Members(p, 0), (std::vector<int>{0, 1, 3}));
    const Vec3 offset01 = T(p, 1).position() - T(p, 0).position();
    ASSERT_TRUE(p.PutInTray(4));
    ASSERT_TRUE(p.PutInTray(1, 0));  // a member stands for its group
    EXPECT_EQ(p.tray().size(), 2u);
    EXPECT_EQ(p.tray().IndexOf(3), 0);
    for (int id : {0, 1, 3}) EXPECT_TRUE(p.InTray(id)) << id;
    EXPECT_FALSE(Holder(p, 0).activeInHierarchy());
    EXPECT_EQ(p.GetPointedPieceId(Centre(p, 0), true), -1);
    EXPECT_EQ(p.TrayShown(), (std::vector<int>{p.tray().slots()[0].front(), 4}));
    EXPECT_EQ(p.TraySlotOf(3).size(), 3u);

    // Nothing on the table joins a group in the tray, nor does tidying move it.
    Loosen(p, 2, T(p, 1).position() + Vec3(1, 0, 0));
    p.TryToClampAllGroups();
    EXPECT_EQ(Group(p, 2), nullptr);
    EXPECT_EQ(Members(p, 0), (std::vector<int>{0, 1, 3}));

    // Out: the group's origin under the pointer (a member lies there), whole, and it is what a
    // press there picks.
    const Vec3 to{5, -30, 0};
    ASSERT_TRUE(p.TakeFromTray(3, to));
    EXPECT_EQ(p.tray().size(), 1u);
    EXPECT_TRUE(Holder(p, 0).activeInHierarchy());
    EXPECT_EQ(Members(p, 0), (std::vector<int>{0, 1, 3}));
    EXPECT_TRUE(Near(T(p, 1).position() - T(p, 0).position(), offset01));
    const Vec3 origin = Holder(p, 0).transform().position();
    EXPECT_NEAR(origin.x, to.x, 1e-4f);
    EXPECT_NEAR(origin.y, to.y, 1e-4f);
    const int picked = p.GetPointedPieceId(to, true);
    EXPECT_TRUE(picked == 0 || picked == 1 || picked == 3) << picked;
}

TEST_F(TrayGroupTest, AGroupWithNoMemberAtItsOriginComesOutWithAMemberUnderThePointer) {
    // 0, 1, 2 along the top row and 5, 8 down the right: an L whose origin lies between them.
    PuzzleController& p = LoosePuzzle();
    const int ids[] = {0, 1, 2, 5, 8};
    for (int id : ids)
        Loosen(p, id, Vec3(-30.f, 10.f, 0.f) + p.pieces[static_cast<size_t>(id)].startPosition);
    p.TryToClampAllGroups();
    ASSERT_EQ(Members(p, 0), (std::vector<int>{0, 1, 2, 5, 8}));
    ASSERT_TRUE(p.PutInTray(8));
    const Vec3 to{0, -40, 0};
    ASSERT_TRUE(p.TakeFromTray(0, to));
    const int picked = p.GetPointedPieceId(to, true);
    ASSERT_GE(picked, 0);
    EXPECT_NE(Group(p, picked), nullptr);
    EXPECT_EQ(Members(p, picked), (std::vector<int>{0, 1, 2, 5, 8}));
}

TEST_F(TrayGroupTest, AHeldGroupStaysInTheHand) {
    PuzzleController& p = HookPuzzle();
    p.ProcessPuzzle(Centre(p, 3), true, 0.f);
    ASSERT_NE(p.GetCurrentPiece(), nullptr);
    EXPECT_FALSE(p.PutInTray(0));
    EXPECT_TRUE(p.tray().empty());
}

TEST_F(TrayGroupTest, AGroupIsSavedAndComesBackWholeAfterARestart) {
    {
        PuzzleController& p = KnobbyHook();
        ASSERT_EQ(Members(p, 0), (std::vector<int>{0, 1, 3}));
        ASSERT_TRUE(p.PutInTray(7));
        ASSERT_TRUE(p.PutInTray(0));
        p.SaveProgress("Puzzle_Test");
        const std::string stored = prefs().GetString("Puzzle_Test_Tray");
        EXPECT_EQ(stored.rfind("2;0;0;7,", 0), 0u) << stored;
        world().Destroy(&p.sceneObject());
        StepSeconds(0.1f);
    }
    PuzzleController& q = Knobby();
    q.LoadProgress("Puzzle_Test");
    StepSeconds(0.1f);  // the table's groups are joined again after a load
    ASSERT_EQ(q.tray().size(), 2u);
    EXPECT_EQ(q.tray().slots()[0], (std::vector<int>{7}));
    EXPECT_EQ(Members(q, 0), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(q.TraySlotOf(1).size(), 3u);
    EXPECT_FALSE(Holder(q, 0).activeInHierarchy());
    EXPECT_EQ(q.GetUngroupedPieces().size(), 6u);  // 2, 4, 5, 6, 8 and 7 in the tray
}

TEST_F(TrayGroupTest, AGroupOnTheTableComesBackWholeAfterARestartThoughAKnobMovesAnImage) {
    {
        PuzzleController& p = KnobbyHook();
        ASSERT_EQ(Members(p, 0), (std::vector<int>{0, 1, 3}));
        p.SaveProgress("Puzzle_Test");
        world().Destroy(&p.sceneObject());
        StepSeconds(0.1f);
    }
    PuzzleController& q = Knobby();
    q.LoadProgress("Puzzle_Test");
    StepSeconds(0.1f);
    EXPECT_EQ(Members(q, 0), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Group(q, 2), nullptr);  // the others lie apart
    EXPECT_EQ(q.GetUngroupedPieces().size(), 6u);
    // Picked by one member, the group moves as one.
    const Vec3 offset = T(q, 1).position() - T(q, 3).position();
    q.ProcessPuzzle(Centre(q, 3), true, 0.f);
    q.ProcessPuzzle(Centre(q, 3) + Vec3(5, -5, 0), true, 0.f);
    q.ProcessPuzzle(Centre(q, 3), false, 0.f);
    EXPECT_TRUE(Near(T(q, 1).position() - T(q, 3).position(), offset));
}

TEST_F(TrayGroupTest, AStoredGroupWhosePiecesDoNotFitComesBackAsPiecesInTheTray) {
    // 0 and 1 stored far apart: no group of them is made up, and neither is lost.
    prefs().SetString("Puzzle_Test", "2|3|");
    prefs().SetString("Puzzle_Test_Positions", "0/10/10/0/0|1/20/10/0/0|");
    prefs().SetString("Puzzle_Test_Tray", "2;0;0;0+1");
    PuzzleController& p = MakePuzzle(2, 2);
    p.LoadProgress("Puzzle_Test");
    EXPECT_EQ(p.tray().slots(), (std::vector<std::vector<int>>{{0}, {1}}));
    EXPECT_EQ(Group(p, 0), nullptr);
}

TEST_F(TrayGroupTest, UndoPutsAGroupBackInTheTrayAndTakesItOutAgain) {
    PuzzleController& p = HookPuzzle();
    const TableSnapshot onTable = p.TakeSnapshot();
    ASSERT_TRUE(p.PutInTray(0));
    const TableSnapshot inTray = p.TakeSnapshot();
    EXPECT_FALSE(SameTable(onTable, inTray));

    ASSERT_TRUE(p.RestoreSnapshot(onTable));
    StepSeconds(0.02f);
    EXPECT_TRUE(p.tray().empty());
    EXPECT_EQ(Members(p, 0), (std::vector<int>{0, 1, 3}));
    EXPECT_TRUE(Holder(p, 0).activeInHierarchy());
    EXPECT_TRUE(SameTable(p.TakeSnapshot(), onTable));

    ASSERT_TRUE(p.RestoreSnapshot(inTray));
    StepSeconds(0.02f);
    EXPECT_EQ(p.tray().size(), 1u);
    EXPECT_EQ(Members(p, 3), (std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(Holder(p, 3).activeInHierarchy());
    EXPECT_TRUE(SameTable(p.TakeSnapshot(), inTray));
}

TEST_F(TrayGroupTest, AllPiecesSentHomeEmptyTheTrayOfItsGroup) {
    PuzzleController& p = HookPuzzle();
    ASSERT_TRUE(p.PutInTray(0));
    p.ReturnAll(0.f);
    StepSeconds(0.02f);
    EXPECT_TRUE(p.tray().empty());
    EXPECT_TRUE(p.IsAssembled());
    for (int id : {0, 1, 3}) EXPECT_TRUE(T(p, id).sceneObject().activeInHierarchy()) << id;
}

// ---- the filter kept with the game --------------------------------------------------------------

TEST(PieceFilterText, RoundTripsAndRejectsOtherText) {
    for (const PieceFilter f :
         {PieceFilter{}, PieceFilter{.edgesOnly = true}, PieceFilter{.colour = ColourFamily::Black},
          PieceFilter{.edgesOnly = true, .colour = ColourFamily::Red}})
        EXPECT_EQ(PieceFilter::FromText(f.ToText()), f) << f.ToText();
    EXPECT_EQ((PieceFilter{.edgesOnly = true, .colour = ColourFamily::Blue}.ToText()), "1;1;5");
    for (const char* bad : {"", "1;1", "1;1;5;", "2;0;5", "1;2;5", "1;0;12", "1;0;-2", "1;0;x", "1;;5"})
        EXPECT_FALSE(PieceFilter::FromText(bad)) << bad;
}

TEST_F(PieceTrayTest, TheFilterIsSavedWithTheGameAndARestartForgetsIt) {
    {
        PuzzleController& p = LoosePuzzle();
        for (PuzzlePiece& piece : p.pieces) piece.mainColour = ColourFamily::Blue;
        p.pieces[0].mainColour = ColourFamily::Green;
        p.SetFilter({.colour = ColourFamily::Green});
        p.SaveProgress("Puzzle_Test");
        EXPECT_EQ(prefs().GetString("Puzzle_Test_Filter"), "1;0;3");
        world().Destroy(&p.sceneObject());
        StepSeconds(0.1f);
    }
    PuzzleController& q = MakePuzzle(3, 3);
    for (PuzzlePiece& piece : q.pieces) piece.mainColour = ColourFamily::Blue;
    q.pieces[0].mainColour = ColourFamily::Green;
    q.LoadProgress("Puzzle_Test");
    EXPECT_EQ(q.filter(), (PieceFilter{.colour = ColourFamily::Green}));
    EXPECT_FLOAT_EQ(Alpha(q, 1), q.dimmedAlpha);  // the look follows at once
    EXPECT_FLOAT_EQ(Alpha(q, 0), 1.f);

    // No filter writes none; unreadable text shows all pieces and says so.
    q.SetFilter({});
    q.SaveProgress("Puzzle_Test");
    EXPECT_FALSE(prefs().HasKey("Puzzle_Test_Filter"));
    prefs().SetString("Puzzle_Test_Filter", "1;0;99");
    q.SetFilter({.edgesOnly = true});
    q.LoadProgress("Puzzle_Test");
    EXPECT_EQ(q.filter(), PieceFilter{});
    EXPECT_TRUE(
        hw.LogContains("The stored filter of <i>Puzzle_Test_Filter</i> is unreadable: all pieces show"));

    q.SetFilter({.edgesOnly = true});
    q.SaveProgress("Puzzle_Test");
    q.ResetProgress("Puzzle_Test");
    EXPECT_FALSE(prefs().HasKey("Puzzle_Test_Filter"));
    EXPECT_EQ(q.filter(), PieceFilter{});
}
