// The piece table and its queries; moving and returning single pieces.
#include "PuzzleTestKit.hpp"

using namespace tessaro;
using namespace tessaro::test;

using PuzzleModel = PuzzleTest;

// Exercises a PuzzleController on small grids built by MakePuzzle: pieces are pulled off home with
// Loosen, a controller call is made, and transforms, materials, piece lists and the count of
// running routines are read back. Ids run row by row, with x growing by column and y falling by
// row. A move with time 0 settles inside the call, while a glide runs as a routine that goes
// forward only as hw steps frames. Loose pieces sit in a list that also decides whether the puzzle
// counts as assembled.
TEST_F(PuzzleModel, PrepareBuildsTheTableFromTheChildrenAfterTheBackground) {
    PuzzleController& p = MakePuzzle(3, 2, true, /*withBackground=*/true);
    ASSERT_EQ(p.pieces.size(), 6u);
    // The background is child 0, so the table starts at child 1 and the background gets no id.
    EXPECT_EQ(&Must(p.pieces[0].transform.get()).sceneObject(), &p.transform().GetChild(1)->sceneObject());
    // With three columns, id 4 is row 1, column 1 (1 * 3 + 1), which puts its home at (1, -1).
    EXPECT_EQ(Must(p.pieces[4].transform.get()).sceneObject().name(), "piece_1_1");
    EXPECT_TRUE(Near(p.pieces[4].startPosition, {1, -1, 0}));
    EXPECT_TRUE(Near(p.pieces[4].size, {1, 1, SpriteDrawable::kDepth}));
    EXPECT_TRUE(p.IsAssembled());
    EXPECT_EQ(p.sceneObject().tag(), "Puzzle_Main");
    // The picture's box, and the scatter gaps of half a piece.
    EXPECT_TRUE(Near(p.puzzleBounds.min(), {0, -2, -0.1f}));
    // A piece's position is its upper left corner: the last piece starts at (2, -1) and reaches to
    // (3, -2), so the box spans x 0 to 3 and y -2 to 0.
    EXPECT_TRUE(Near(p.puzzleBounds.max(), {3, 0, 0.1f}));
    EXPECT_TRUE(Near(p.horizontalAreaOffset, {0.5f, 0, 1}));
    EXPECT_TRUE(Near(p.verticalAreaOffset, {0, 0.5f, 1}));
}

TEST_F(PuzzleModel, PrepareTakesTheFirstPiecesLookWhenNoneIsSetAndTurnsGroupsOffUnderInvertedRules) {
    PuzzleController& p = MakePuzzle(2, 2, false, true);
    // Both settings must be changed before Prepare, because that is where the missing look is
    // filled in and the groups are switched off.
    p.pieceMaterial_assembled.reset();
    p.invertedRules = true;
    p.Prepare();
    EXPECT_EQ(p.pieceMaterial_assembled, normalLook);
    EXPECT_FALSE(p.enablePiecesGroups);
}

TEST_F(PuzzleModel, PrepareOfAnEmptyRootWarnsAndLeavesBoundsAndTag) {
    SceneObject& root = world().CreateObject("Empty");
    PuzzleController& p = root.AddComponent<PuzzleController>();
    p.Prepare();
    EXPECT_TRUE(hw.LogContains(LogLevel::Warning, "In some reason the amount of pieces is 0!"));
    EXPECT_EQ(root.tag(), "Untagged");
    EXPECT_TRUE(Near(p.puzzleBounds.size(), Vec3(0.f)));
    // Without pieces there is no size to derive a gap from, so the offset keeps a full unit
    // instead of half a piece.
    EXPECT_TRUE(Near(p.horizontalAreaOffset, {1, 0, 1}));
}

TEST_F(PuzzleModel, PointedPieceAmongLoosePiecesIsTheOneListedLast) {
    PuzzleController& p = MakePuzzle(3, 2);
    Loosen(p, 4, {10, 10, 0});
    Loosen(p, 1, {10.5f, 10, 0});  // overlaps piece 4, listed later, lower id
    // The point lies in both boxes, x 10 to 11 for piece 4 and 10.5 to 11.5 for piece 1, so list
    // order decides, not id. Its z of 5 is far outside either piece and must not matter.
    EXPECT_EQ(p.GetPointedPieceId({10.7f, 9.5f, 5}, true), 1);
    EXPECT_EQ(p.GetPointedPieceId({10.2f, 9.5f, 0}, true), 4);
    // Home pieces are found only when all pieces are searched.
    EXPECT_EQ(p.GetPointedPieceId({2.5f, -1.5f, 0}, true), -1);
    // Column 2, row 1 of three columns is id 5.
    EXPECT_EQ(p.GetPointedPieceId({2.5f, -1.5f, 0}, false), 5);
    EXPECT_EQ(p.GetPointedPieceId({-20, 0, 0}, false), -1);
}

TEST_F(PuzzleModel, InPlaceTestIsStrictOnDistanceAndRotation) {
    struct Case {
        const char* what;
        Vec3 offset;
        float turn;  // degrees about z
        bool fullyIn3D, randomizeRotation, expected;
    };
    // The distance limit is 0.5 and excludes the limit itself. In the 3D row neither axis alone
    // reaches it, but together they give sqrt(0.09 + 0.2025), about 0.54. The turn rows show that
    // rotation counts only with randomizeRotation on, and that its sign makes no difference.
    const Case cases[] = {
        {"just inside", {0.49f, 0, 0}, 0, false, false, true},
        {"exactly at the distance", {0.5f, 0, 0}, 0, false, false, false},
        {"depth ignored in 2D", {0, 0, 3}, 0, false, false, true},
        {"depth counts in 3D", {0, 0.3f, 0.45f}, 0, true, false, false},
        {"turn ignored without rotation", {0, 0, 0}, 90, false, false, true},
        {"turn of 20 degrees passes", {0, 0, 0}, 20, false, true, true},
        {"turn of 21 degrees fails", {0, 0, 0}, 21, false, true, false},
        {"turn of -20 degrees passes", {0, 0, 0}, -20, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleController& p = MakePuzzle(2, 2);
        p.transform().SetPosition({5, 5, 0});  // home is carried through the root
        p.fullyIn3D = c.fullyIn3D;
        p.randomizeRotation = c.randomizeRotation;
        // Piece 3 has its home at (1, -1) in the root, so with the root at (5, 5) the world home
        // is (6, 4).
        T(p, 3).SetPosition(Vec3(6, 4, 0) + c.offset);
        T(p, 3).SetLocalRotation(AngleAxis(c.turn, {0, 0, 1}));
        EXPECT_EQ(p.IsPieceInPlace(3, p.allowedDistance, p.allowedRotation), c.expected);
        // The overload taking a record must agree with the one taking an id.
        EXPECT_EQ(p.IsPieceInPlace(p.pieces[3], p.allowedDistance, p.allowedRotation), c.expected);
    }
}

TEST_F(PuzzleModel, MovePieceAtOnceHomeGivesTheHomeLookAndLeavesTheLists) {
    PuzzleController& p = MakePuzzle(2, 2);
    Loosen(p, 2, {-4, 0, 0});
    EXPECT_EQ(p.GetMovedPieces(), std::vector<int>{2});
    EXPECT_FALSE(p.IsAssembled());
    EXPECT_EQ(Must(p.pieces[2].renderer.get()).sharedMaterial(), normalLook);

    // Reaching home swaps the look and takes the id off the loose list. It was the only loose
    // piece, so the puzzle is assembled again.
    p.MovePiece(2, p.pieces[2].startPosition, true, 0.f);
    EXPECT_TRUE(Near(T(p, 2).localPosition(), {0, -1, 0}));
    EXPECT_EQ(Must(p.pieces[2].renderer.get()).sharedMaterial(), homeLook);
    EXPECT_TRUE(p.GetMovedPieces().empty());
    EXPECT_TRUE(p.IsAssembled());
}

TEST_F(PuzzleModel, GlideHomeCountsAsHomeAtOnceAndArrivesExactly) {
    PuzzleController& p = MakePuzzle(2, 2);
    // MovePiece makes the first step of a glide itself, so a frame is run beforehand to give that
    // step a frame time.
    hw.Step();
    Loosen(p, 1, {-4, 3, 0});
    p.MovePiece(1, p.pieces[1].startPosition, true, 0.5f);
    EXPECT_TRUE(p.IsAssembled());               // off the list before it arrives
    EXPECT_GT(T(p, 1).localPosition().y, 2.f);  // first step made, far from home
    EXPECT_EQ(p.runningRoutineCount(), 1);
    ASSERT_TRUE(hw.StepUntil([&] { return p.runningRoutineCount() == 0; }, 300));
    // Compared exactly rather than with Near: the glide has to end on the target itself, not
    // merely close to it.
    EXPECT_EQ(T(p, 1).localPosition(), p.pieces[1].startPosition);
    EXPECT_TRUE(Equal(p.pieces[1].targetPosition, p.pieces[1].startPosition));
}

TEST_F(PuzzleModel, GlideTimeFollowsTheDefaultAndNearTargetsEndInTheFirstStep) {
    // A negative time means movementTime: a slower smoothing time takes more frames.
    auto framesToArrive = [&](float controllerTime, float time) {
        PuzzleController& p = MakePuzzle(1, 1);
        p.movementTime = controllerTime;
        hw.Step();
        Loosen(p, 0, {-6, 0, 0});
        p.MovePiece(0, {6, 0, 0}, false, time);
        int frames = 0;
        // The frame cap keeps a glide that never ends from hanging the test.
        while (p.runningRoutineCount() > 0 && frames < 1000) {
            hw.Step();
            ++frames;
        }
        p.sceneObject().SetActive(false);
        return frames;
    };
    // The left side falls back on movementTime 0.3; the right side passes 0.3 against a default of
    // 0. Equal counts show that both routes give the same smoothing time.
    EXPECT_EQ(framesToArrive(0.3f, -1.f), framesToArrive(0.f, 0.3f));
    EXPECT_GT(framesToArrive(0.6f, -1.f), framesToArrive(0.6f, 0.1f));

    PuzzleController& p = MakePuzzle(1, 1);
    hw.Step();
    Loosen(p, 0, {3, 3, 0});
    // The target is only about 0.07 away, so the step made inside the call finishes the glide and
    // leaves no routine behind.
    p.MovePiece(0, {3.05f, 3.05f, 0}, false);
    EXPECT_EQ(p.runningRoutineCount(), 0);
    EXPECT_TRUE(Near(T(p, 0).position(), {3.05f, 3.05f, 0}, 1e-6f));
}

TEST_F(PuzzleModel, GlideStepsAreTheDampedSpringThatNeverPassesItsTarget) {
    PuzzleController& p = MakePuzzle(1, 1);
    hw.Step();
    Loosen(p, 0, {0, 0, 0});
    // Smoothing time 0.05 s at 60 frames a second: omega 40, the spring's factor 1 / 1.9496.
    p.MovePiece(0, {10, 0, 0}, false, 0.05f);
    // First value: x = 40 / 60 = 0.6667, and 10 - 10 * (1 + 0.6667) / 1.9496 = 1.4514. Later
    // values also depend on the speed carried over from the step before.
    const float expected[] = {1.451368f, 3.861355f, 5.951773f};
    for (float x : expected) {
        // Read before stepping, since the first value is already reached inside MovePiece.
        EXPECT_NEAR(T(p, 0).position().x, x, 1e-4f);
        hw.Step();
    }
    // Retargeted just ahead while it moves fast, the piece stops there instead of running past.
    const float ahead = T(p, 0).position().x + 0.5f;
    // The last frame covered about 1.5 units, from 5.95 to 7.46, and only 0.5 is left. The carried
    // speed would take the spring past the target, so the step has to be cut off there.
    p.MovePiece(0, {ahead, 0, 0}, false, 0.05f);
    float furthest = 0.f;
    for (int i = 0; i < 30; ++i) {
        furthest = std::max(furthest, T(p, 0).position().x);
        hw.Step();
    }
    EXPECT_LE(furthest, ahead + 1e-5f);
    EXPECT_NEAR(T(p, 0).position().x, ahead, 1e-6f);
}

TEST_F(PuzzleModel, PrepareStopsTheGlidesOfTheOldTable) {
    PuzzleController& p = MakePuzzle(2, 2);
    hw.Step();
    p.MovePiece(3, {8, 8, 0}, false, 1.f);
    hw.Step();
    ASSERT_GT(p.runningRoutineCount(), 0);
    // Prepare takes home positions from where the pieces stand, so piece 3 must be put back first
    // or its stray position would become its home.
    T(p, 3).SetLocalPosition({1, -1, 0});  // back home, for a new table
    p.Prepare();
    EXPECT_EQ(p.runningRoutineCount(), 0);
    // A glide that survived Prepare would use this second to drag the piece towards (8, 8).
    hw.StepSeconds(1.f);
    EXPECT_TRUE(Near(T(p, 3).localPosition(), {1, -1, 0}));
}

TEST_F(PuzzleModel, ANewerGlideRetargetsARunningOne) {
    PuzzleController& p = MakePuzzle(1, 1);
    hw.Step();
    Loosen(p, 0, {-5, 0, 0});
    p.MovePiece(0, {5, 0, 0}, false, 0.3f);
    // The first glide is still running here. If it kept its own target, the piece would be pulled
    // two ways and could not settle at (-5, 8).
    p.MovePiece(0, {-5, 8, 0}, false, 0.3f);
    ASSERT_TRUE(hw.StepUntil([&] { return p.runningRoutineCount() == 0; }, 600));
    EXPECT_TRUE(Near(T(p, 0).position(), {-5, 8, 0}));
}

TEST_F(PuzzleModel, MovePieceOutsideTheTableOnlyLogs) {
    PuzzleController& p = MakePuzzle(2, 1);
    // Two pieces have ids 0 and 1, so these are the nearest invalid ids on either side.
    for (int id : {-1, 2}) p.MovePiece(id, {1, 1, 1}, false, 0.f);
    EXPECT_TRUE(hw.LogContains(
        LogLevel::Info,
        "<color=red>WARNING</color>: No suitable piece for returning (all in place or grouped)"));
    EXPECT_TRUE(p.IsAssembled());
}

TEST_F(PuzzleModel, ReturnPieceRestoresRotationAndPicksOnlyUngroupedPiecesAtRandom) {
    PuzzleController& p = MakePuzzle(3, 1);
    p.randomizeRotation = true;
    Loosen(p, 0, {-5, 0, 0});
    T(p, 0).SetLocalRotation(AngleAxis(45, {0, 0, 1}));
    p.ReturnPiece(0, 0.f);
    EXPECT_TRUE(Equal(T(p, 0).localRotation(), p.pieces[0].startRotation));
    EXPECT_TRUE(Near(T(p, 0).localPosition(), {0, 0, 0}));

    // Beyond the table, or a hint with no ungrouped candidate: nothing happens.
    Loosen(p, 1, {-5, 0, 0});
    Loosen(p, 2, {-7, 0, 0});
    p.ReturnPiece(3);
    p.ReturnPiece(-1);  // both loose pieces are loose, but none is listed as ungrouped yet
    EXPECT_EQ(p.GetMovedPieces().size(), 2u);
    p.CreateUngroupedPiecesList();
    // The choice is random, so the checks look at how many pieces remain and that both lists
    // agree, not at which piece went home.
    p.ReturnPiece(-1, 0.f);
    EXPECT_EQ(p.GetMovedPieces().size(), 1u);
    EXPECT_EQ(p.GetUngroupedPieces(), p.GetMovedPieces());
    // With groups off the loose list is the candidate list.
    p.enablePiecesGroups = false;
    p.ReturnPiece(-1, 0.f);
    EXPECT_TRUE(p.IsAssembled());
}

TEST_F(PuzzleModel, SetPiecesActiveActsOnlyOnAChange) {
    PuzzleController& p = MakePuzzle(2, 1);
    p.SetPiecesActive(false);
    EXPECT_FALSE(T(p, 0).sceneObject().activeSelf());
    EXPECT_FALSE(T(p, 1).sceneObject().activeSelf());
    // Puts the two pieces in different states, which shows that the next call judges by piece 0
    // alone.
    T(p, 1).sceneObject().SetActive(true);
    p.SetPiecesActive(false);  // piece 0 already off: nothing happens
    EXPECT_TRUE(T(p, 1).sceneObject().activeSelf());
    p.SetPiecesActive(true);
    EXPECT_TRUE(T(p, 0).sceneObject().activeSelf());
}

TEST_F(PuzzleModel, CurrentPieceAndPieceIdsOfForeignRecords) {
    PuzzleController& p = MakePuzzle(2, 1);
    EXPECT_EQ(p.GetCurrentPiece(), nullptr);
    PuzzlePiece foreign;
    EXPECT_EQ(p.GetPieceId(&foreign), -1);
    EXPECT_EQ(p.GetPieceId(nullptr), -1);
    // The id is the record's place in the table; -1 marks no match because 0 is a valid id.
    EXPECT_EQ(p.GetPieceId(&p.pieces[1]), 1);
}

TEST_F(PuzzleModel, AssembleHidesTheShadowChild) {
    PuzzleController& p = MakePuzzle(1, 1);
    // The child is added after the table was built, so Assemble has to find it at the time of the
    // call.
    SceneObject& shadow = world().CreateObject("piece_0_0_Shadow", &T(p, 0));
    p.pieces[0].Assemble();
    EXPECT_FALSE(shadow.activeSelf());
}

TEST_F(PuzzleModel, CopiedPuzzlePointsAtItsOwnPieces) {
    PuzzleController& p = MakePuzzle(2, 1);
    Loosen(p, 0, {-3, 0, 0});
    Loosen(p, 1, {-2.1f, 0.1f, 0});
    // Piece 0 belongs one unit left of piece 1, at (-3.1, 0.1), so it is only 0.1 off on each axis
    // and close enough to join.
    p.TryToClampAllGroups();  // the two join, piece 0 moving onto piece 1
    SceneObject& copyRoot = world().Instantiate(p.sceneObject());
    PuzzleController& copy = Must(copyRoot.GetComponent<PuzzleController>());
    ASSERT_EQ(copy.pieces.size(), 2u);
    for (int id : {0, 1}) {
        EXPECT_TRUE(T(copy, id).IsChildOf(copyRoot.transform()));
        EXPECT_EQ(&Must(copy.pieces[static_cast<size_t>(id)].renderer.get()).sceneObject(),
                  &T(copy, id).sceneObject());
    }
    auto* group = Holder(copy, 0).GetComponent<PuzzlePieceGroup>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->puzzlePieces.size(), 2u);
    // The group holds pointers into the table. Pointers copied unchanged would still lead to the
    // original's records, so addresses are compared, not contents.
    EXPECT_EQ(group->puzzlePieces[0], &copy.pieces[0]);
    EXPECT_EQ(group->puzzlePieces[1], &copy.pieces[1]);

    // Playing the copy leaves the original alone.
    copy.ReturnAll(0.f);
    EXPECT_TRUE(copy.IsAssembled());
    EXPECT_FALSE(p.IsAssembled());
    // The tolerance covers the shift of 0.1 on each axis that joining gave piece 0 before the copy
    // was made.
    EXPECT_TRUE(Near(T(p, 0).position(), {-3, 0, 0}, 0.2f));
}
