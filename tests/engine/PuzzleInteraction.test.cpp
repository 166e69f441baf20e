// The interaction state machine: pick, follow, turn, tilt, release, join, send home.
#include <algorithm>
#include <cmath>
#include <functional>

#include "PuzzleTestKit.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

class PuzzleInteraction : public PuzzleTest {
  protected:
    // A press and a release at the same point, with a frame step between them.
    PuzzleState PressAndRelease(PuzzleController& p, Vec3 at) {
        hw.Step();
        p.ProcessPuzzle(at, true, 0.f);
        hw.Step();
        return p.ProcessPuzzle(at, false, 0.f);
    }
    PuzzlePieceGroup* GroupOf(PuzzleController& p, int id) {
        return Holder(p, id).GetComponent<PuzzlePieceGroup>();
    }
};

}  // namespace

TEST_F(PuzzleInteraction, AssembledPuzzleAnswersAtOnceAndKeepsItsState) {
    PuzzleController& p = MakePuzzle(2, 2);
    p.state = PuzzleState::DropPiece;
    EXPECT_EQ(p.ProcessPuzzle({0.5f, -0.5f, 0}, true, 1.f), PuzzleState::PuzzleAssembled);
    EXPECT_EQ(p.state, PuzzleState::DropPiece);
    EXPECT_EQ(p.GetCurrentPiece(), nullptr);
}

TEST_F(PuzzleInteraction, ReleaseNearHomeSendsThePieceHomeAndAtTheDistanceDropsIt) {
    struct Case {
        float offsetX;
        PuzzleState expected;
    };
    for (const Case& c : {Case{0.25f, PuzzleState::ReturnPiece}, Case{0.5f, PuzzleState::DropPiece}}) {
        SCOPED_TRACE(c.offsetX);
        PuzzleController& p = MakePuzzle(2, 2);
        Loosen(p, 0, {c.offsetX, 0, 0});
        Loosen(p, 3, {-6, 0, 0});  // keeps the puzzle unfinished
        EXPECT_EQ(PressAndRelease(p, Centre(p, 0)), c.expected);
        EXPECT_EQ(p.GetCurrentPiece(), nullptr);
        const bool home = c.expected == PuzzleState::ReturnPiece;
        EXPECT_EQ(p.GetMovedPieces().size(), home ? 1u : 2u);
        // Lowered again after the lift.
        EXPECT_NEAR(T(p, 0).position().z, 0.f, 1e-5f);
        p.sceneObject().SetActive(false);
    }
}

TEST_F(PuzzleInteraction, PickLiftsTheTopmostLoosePieceAndKeepsItsCentreUnderThePointer) {
    PuzzleController& p = MakePuzzle(3, 2);
    p.dragTiltSpeed = 0.f;
    Loosen(p, 4, {-5, 2, 0});
    Loosen(p, 1, {-4.6f, 2, 0});
    hw.Step();
    EXPECT_EQ(p.ProcessPuzzle({-4.2f, 1.5f, 0}, true, 0.f), PuzzleState::DragPiece);
    EXPECT_EQ(p.GetCurrentPiece(), &p.pieces[1]);
    EXPECT_TRUE(Near(T(p, 1).position(), {-4.7f, 2.f, -2.f}));
    hw.Step();
    EXPECT_EQ(p.ProcessPuzzle({0, 0, 0}, true, 0.f), PuzzleState::None);
    EXPECT_TRUE(Near(Centre(p, 1), {0, 0, -2.f}));
    // A press on empty space or on a home piece holds nothing.
    p.ProcessPuzzle({0, 0, 0}, false, 0.f);
    EXPECT_EQ(p.ProcessPuzzle({2.5f, -1.5f, 0}, true, 0.f), PuzzleState::None);
    EXPECT_EQ(p.GetCurrentPiece(), nullptr);
}

TEST_F(PuzzleInteraction, TouchShowsTheHeldPieceAboveTheFinger) {
    PuzzleController& p = MakePuzzle(2, 1);
    p.dragTiltSpeed = 0.f;
    Loosen(p, 1, {-5, 0, 0});
    hw.TouchDown(1, {100, 100});
    hw.Step();
    ASSERT_EQ(world().input.touchCount(), 1);
    p.ProcessPuzzle({-4.5f, -0.5f, 0}, true, 0.f);
    p.ProcessPuzzle({-2, 1, 0}, true, 0.f);
    EXPECT_TRUE(Near(Centre(p, 1), {-2, 1.5f, -2}));
}

TEST_F(PuzzleInteraction, TurningFollowsRotationSpeedOnlyWithRandomizeRotation) {
    for (bool randomize : {true, false}) {
        SCOPED_TRACE(randomize);
        PuzzleController& p = MakePuzzle(2, 1);
        p.changeOnlyRotation = true;
        p.dragTiltSpeed = 0.f;
        p.DecomposePuzzle();  // a rotation-only scatter without turns: all loose, nothing moved
        p.randomizeRotation = randomize;
        const Vec3 home = T(p, 1).position();
        PuzzleState last = PuzzleState::None;
        for (int frame = 0; frame < 60; ++frame) {  // one second at 60 frames per second
            hw.Step();
            last = p.ProcessPuzzle({1.5f, -0.5f, 0}, true, 0.f);
        }
        const float angle = T(p, 1).eulerAngles().z;
        if (randomize) {
            EXPECT_EQ(last, PuzzleState::RotatePiece);
            EXPECT_NEAR(angle, 100.f, 0.05f);
        } else {
            EXPECT_EQ(last, PuzzleState::None);
            EXPECT_NEAR(std::fmod(angle, 360.f), 0.f, 1e-3f);
        }
        if (!randomize) {
            EXPECT_TRUE(Near(T(p, 1).position(), home));  // never dragged
        }
        EXPECT_EQ(p.ProcessPuzzle({1.5f, -0.5f, 0}, false, 0.f),
                  randomize ? PuzzleState::DropPiece : PuzzleState::ReturnPiece);
        p.sceneObject().SetActive(false);
    }
}

TEST_F(PuzzleInteraction, TwistTurnsAGroupAboutTheHeldPiecesCentre) {
    PuzzleController& p = MakePuzzle(2, 1);
    p.randomizeRotation = true;
    p.dragTiltSpeed = 0.f;
    Loosen(p, 0, {-5, 0, 0});
    Loosen(p, 1, {-4, 0, 0});
    p.TryToClampAllGroups();
    ASSERT_NE(GroupOf(p, 0), nullptr);
    hw.Step();
    const Vec3 pointer = Centre(p, 1);
    p.ProcessPuzzle(pointer, true, 0.f);
    const Vec3 pivot = Centre(p, 1);
    // 54 units at 100 degrees per second for a frame of 1/60 s: a quarter turn, counter-clockwise.
    hw.Step();
    EXPECT_EQ(p.ProcessPuzzle(pointer, true, 54.f), PuzzleState::RotatePiece);
    EXPECT_NEAR(T(p, 0).eulerAngles().z, 90.f, 0.01f);
    EXPECT_TRUE(Near(Centre(p, 1), pivot, 1e-4f));
    EXPECT_TRUE(Near(Centre(p, 0), pivot + Vec3(0, -1, 0), 1e-4f));
}

TEST_F(PuzzleInteraction, ReleasedGroupIsUntiltedAndGoesHomeMemberByMember) {
    PuzzleController& p = MakePuzzle(3, 1);
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {-4, 3, 0});
    Loosen(p, 2, {-9, 3, 0});
    p.TryToClampAllGroups();
    SceneObject* group = &Holder(p, 0);
    ASSERT_NE(group->GetComponent<PuzzlePieceGroup>(), nullptr);

    // Dragged with tilt, far from home: dropped, flat again.
    hw.Step();
    p.ProcessPuzzle(Centre(p, 0), true, 0.f);
    for (int i = 0; i < 5; ++i) {
        hw.Step();
        p.ProcessPuzzle({-3.f + static_cast<float>(i), 5, 0}, true, 0.f);
    }
    EXPECT_GT(
        std::fabs(group->transform().localRotation().x) + std::fabs(group->transform().localRotation().y),
        0.f);
    EXPECT_EQ(p.ProcessPuzzle({1, 5, 0}, false, 0.f), PuzzleState::DropPiece);
    EXPECT_EQ(group->transform().localRotation().x, 0.f);
    EXPECT_EQ(group->transform().localRotation().y, 0.f);

    // Picked by its second member and dropped with the first in place: all members go home.
    hw.Step();
    p.ProcessPuzzle(Centre(p, 1), true, 0.f);
    hw.Step();
    // The group's origin lies between its members' centres: (1, -0.5) with piece 0 at home.
    p.ProcessPuzzle({1.2f, -0.5f, 0}, true, 0.f);
    EXPECT_EQ(p.ProcessPuzzle({1.2f, -0.5f, 0}, false, 0.f), PuzzleState::ReturnPiece);
    EXPECT_EQ(p.GetMovedPieces(), std::vector<int>{2});
    EXPECT_EQ(T(p, 0).parent(), &p.transform());
    EXPECT_EQ(T(p, 1).parent(), &p.transform());
    EXPECT_TRUE(group->destroyRequested());
    hw.StepSeconds(1.f);
    EXPECT_TRUE(Near(T(p, 0).localPosition(), {0, 0, 0}));
    EXPECT_TRUE(Near(T(p, 1).localPosition(), {1, 0, 0}));
}

// Degrees between the held object's depth axis and the view's: how far it leans.
float TiltDegrees(const Transform& t) {
    const Vec3 axis = t.localRotation() * Vec3(0.f, 0.f, 1.f);
    return std::acos(std::clamp(axis.z, -1.f, 1.f)) * kRad2Deg;
}

TEST_F(PuzzleInteraction, APickFarFromTheLastDropStartsFlat) {
    PuzzleController& p = MakePuzzle(2, 1);
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {17, 3, 0});
    // A drag that ends at the far left of the table...
    hw.Step();
    p.ProcessPuzzle(Centre(p, 0), true, 0.f);
    for (int i = 1; i <= 10; ++i) {
        hw.Step();
        p.ProcessPuzzle({-4.5f - 0.1f * static_cast<float>(i), 2.5f, 0}, true, 0.f);
    }
    p.ProcessPuzzle({-5.5f, 2.5f, 0}, false, 0.f);
    // ...then a pick some 22 units away, held still.
    hw.Step();
    const Vec3 at = Centre(p, 1);
    p.ProcessPuzzle(at, true, 0.f);
    EXPECT_LT(TiltDegrees(T(p, 1)), 0.01f) << "on the pick";
    for (int i = 0; i < 30; ++i) {
        hw.Step();
        p.ProcessPuzzle(at, true, 0.f);
        ASSERT_LT(TiltDegrees(T(p, 1)), 0.01f) << "frame " << i;
    }
}

TEST_F(PuzzleInteraction, TheDragTiltFollowsTheMotionWithinASmallAngleAtAnyFrameRate) {
    struct Case {
        float framesPerSecond;
        float speed;  // piece heights per second
        float expectedDegrees;
    };
    // A steady drag at 4 heights a second leans 8 degrees (2 per height per second); a fling is
    // held at the cap of 12.
    for (const Case& c :
         {Case{30, 4, 8}, Case{60, 4, 8}, Case{144, 4, 8}, Case{60, 40, 12}, Case{144, 40, 12}}) {
        SCOPED_TRACE(testing::Message() << c.framesPerSecond << " fps, " << c.speed << " heights/s");
        PuzzleController& p = MakePuzzle(2, 1);
        Loosen(p, 1, {-5, 0, 0});
        const float dt = 1.f / c.framesPerSecond;
        auto frame = [&] {
            world().Frame(dt);
            world().input.BeginFrame();
        };
        frame();
        Vec3 pointer = Centre(p, 1);
        p.ProcessPuzzle(pointer, true, 0.f);
        float most = 0.f;
        for (float t = 0.f; t < 0.5f; t += dt) {
            frame();
            pointer.x += c.speed * dt;
            p.ProcessPuzzle(pointer, true, 0.f);
            most = std::max(most, TiltDegrees(T(p, 1)));
        }
        EXPECT_NEAR(TiltDegrees(T(p, 1)), c.expectedDegrees, 0.3f);
        EXPECT_LE(most, c.expectedDegrees + 0.01f);
        EXPECT_LT(T(p, 1).localRotation().y, 0.f) << "moving right leans about y the other way";
        EXPECT_NEAR(T(p, 1).localRotation().x, 0.f, 1e-4f);
        // Held still, it settles flat again.
        for (float t = 0.f; t < 0.5f; t += dt) {
            frame();
            p.ProcessPuzzle(pointer, true, 0.f);
        }
        EXPECT_LT(TiltDegrees(T(p, 1)), 0.1f);
        p.ProcessPuzzle(pointer, false, 0.f);
        p.sceneObject().SetActive(false);
    }
}

TEST_F(PuzzleInteraction, ReleaseOverTwoMembersOfOneGroupJoinsOnce) {
    PuzzleController& p = MakePuzzle(2, 2);
    p.dragTiltSpeed = 0.f;
    // Pieces 0, 1 and 2 lie joined at an offset; piece 3 is dropped against 1 and 2 at once.
    for (int id : {0, 1, 2}) Loosen(p, id, p.pieces[static_cast<size_t>(id)].startPosition + Vec3(-6, 0, 0));
    Loosen(p, 3, {4, 4, 0});
    p.TryToClampAllGroups();
    PuzzlePieceGroup* group = GroupOf(p, 0);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->puzzlePieces.size(), 3u);
    hw.Step();
    p.ProcessPuzzle(Centre(p, 3), true, 0.f);
    const Vec3 near3 = Centre(p, 0) + Vec3(0.95f, -0.95f, 0);  // over 0, 1 and 2
    hw.Step();
    p.ProcessPuzzle(near3, true, 0.f);
    EXPECT_EQ(p.ProcessPuzzle(near3, false, 0.f), PuzzleState::DropPiece);
    EXPECT_EQ(GroupOf(p, 3), group);
    EXPECT_EQ(group->puzzlePieces.size(), 4u);
    EXPECT_TRUE(Near(T(p, 3).position() - T(p, 0).position(), {1, -1, 0}, 1e-4f));
    EXPECT_TRUE(p.GetUngroupedPieces().empty());
}

TEST_F(PuzzleInteraction, InvertedRulesCompleteEveryDroppedPieceWhereItLies) {
    PuzzleController& p = MakePuzzle(2, 1);
    p.enablePiecesGroups = false;
    p.NonrandomPuzzle();
    ASSERT_TRUE(p.invertedRules);
    EXPECT_EQ(PressAndRelease(p, {0.5f, -0.5f, 0}), PuzzleState::ReturnPiece);
    EXPECT_EQ(p.GetMovedPieces(), std::vector<int>{1});
    EXPECT_EQ(PressAndRelease(p, {0.5f, -0.5f, 0}), PuzzleState::None);  // no longer pickable
    EXPECT_EQ(PressAndRelease(p, {1.5f, -0.5f, 0}), PuzzleState::ReturnPiece);
    EXPECT_EQ(p.ProcessPuzzle({0, 0, 0}, false, 0.f), PuzzleState::PuzzleAssembled);
}

TEST_F(PuzzleInteraction, HeldGroupDestroyedElsewhereIsLetGo) {
    PuzzleController& p = MakePuzzle(3, 1);
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {-4, 3, 0});
    Loosen(p, 2, {-9, 3, 0});
    p.TryToClampAllGroups();
    hw.Step();
    p.ProcessPuzzle(Centre(p, 0), true, 0.f);
    ASSERT_NE(p.GetCurrentPiece(), nullptr);
    world().DestroyImmediate(&Holder(p, 0));
    EXPECT_EQ(p.ProcessPuzzle({0, 0, 0}, true, 0.f), PuzzleState::None);
    EXPECT_EQ(p.GetCurrentPiece(), nullptr);
    EXPECT_EQ(p.ProcessPuzzle(Centre(p, 2), true, 0.f), PuzzleState::DragPiece);
}

// Plays as a player does: the mouse through the camera, frame by frame.
class PuzzlePlay : public PuzzleTest {
  protected:
    void SetUp() override {
        Camera& camera = hw.MakeCamera(8.f);
        camera.transform().SetPosition({1.5f, -1.5f, -10.f});
    }
    PointerDriver& Drive(PuzzleController& p) {
        PointerDriver& d = world().CreateObject("driver").AddComponent<PointerDriver>();
        d.puzzle = &p;
        return d;
    }
    // Presses on `from`, drags to `to` over a few frames and releases there.
    void Drag(Vec3 from, Vec3 to) { hw.MouseDrag(hw.ToScreen(from), hw.ToScreen(to), 8); }
    // A point of the piece's image where no piece lies over it. Pieces that cover it all are
    // carried away below the picture first, as a player would.
    Vec3 VisiblePoint(PuzzleController& p, int id) {
        for (int parked = 0; parked < 9; ++parked) {
            const Box3 b = p.pieces[static_cast<size_t>(id)].Bounds();
            for (float fy : {0.5f, 0.2f, 0.8f})
                for (float fx : {0.5f, 0.2f, 0.8f}) {
                    const Vec3 at{b.min().x + fx * b.size().x, b.min().y + fy * b.size().y, 0};
                    if (p.GetPointedPieceId(at, true) == id) return at;
                }
            const int cover = p.GetPointedPieceId(b.center, true);
            Drag(b.center, {-4.f + 1.5f * static_cast<float>(parked), -7.f, 0});
            EXPECT_NE(p.GetPieceId(&p.pieces[static_cast<size_t>(cover)]), id);
        }
        ADD_FAILURE() << "piece " << id << " stays covered";
        return {};
    }
};

TEST_F(PuzzlePlay, ScatteredPuzzleDraggedHomePieceByPieceIsAssembled) {
    PuzzleController& p = MakePuzzle(3, 3);
    PointerDriver& driver = Drive(p);
    p.DecomposePuzzle();
    hw.StepSeconds(1.f);
    ASSERT_EQ(p.GetMovedPieces().size(), 9u);

    for (int round = 0; round < 9 && !p.IsAssembled(); ++round) {
        // Press on the image of the piece listed last (the one drawn on top), then carry the one
        // that came up to its place.
        const int top = p.GetMovedPieces().back();
        const Vec3 from = Centre(p, top);
        hw.MouseDown(hw.ToScreen(from));
        hw.Step();
        PuzzlePiece* held = p.GetCurrentPiece();
        ASSERT_NE(held, nullptr);
        const int id = p.GetPieceId(held);
        const Vec3 home = held->startPosition + Vec3(0.5f, -0.5f, 0);  // the centre of its cell
        for (int i = 1; i <= 8; ++i) {
            hw.MouseMove(hw.ToScreen(from + (home - from) * (static_cast<float>(i) / 8.f)));
            hw.Step();
        }
        hw.MouseUp(hw.ToScreen(home));
        hw.Step();
        EXPECT_EQ(driver.states.back(), PuzzleState::ReturnPiece) << "piece " << id;
        hw.StepSeconds(0.5f);
        EXPECT_TRUE(Near(T(p, id).localPosition(), held->startPosition, 1e-5f));
    }
    hw.Step();
    EXPECT_EQ(driver.states.back(), PuzzleState::PuzzleAssembled);
    for (const PuzzlePiece& piece : p.pieces)
        EXPECT_EQ(Must(piece.renderer.get()).sharedMaterial(), homeLook);
}

TEST_F(PuzzlePlay, NeighboursDroppedTogetherJoinAndGoHomeTogether) {
    PuzzleController& p = MakePuzzle(3, 3);
    PointerDriver& driver = Drive(p);
    p.DecomposePuzzle();
    hw.StepSeconds(1.f);

    // Above the picture nothing lies: carry piece 0 there, then piece 1 against its right side.
    Drag(VisiblePoint(p, 0), {0.5f, 3.5f, 0});
    ASSERT_EQ(driver.states.back(), PuzzleState::DropPiece);
    Drag(VisiblePoint(p, 1), {1.4f, 3.4f, 0});  // overlapping, a little off the exact placement
    EXPECT_EQ(driver.states.back(), PuzzleState::DropPiece);
    PuzzlePieceGroup* group = Holder(p, 0).GetComponent<PuzzlePieceGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(T(p, 1).parent(), T(p, 0).parent());
    EXPECT_TRUE(Near(T(p, 1).position() - T(p, 0).position(), {1, 0, 0}, 1e-4f));

    // Picked up by piece 0 the pair moves as one, and dropped at piece 0's place both go home.
    // The pair is held by the group's origin; it lies here when piece 0 (origin 0, 0) is home.
    const Vec3 offset = group->transform().position() - T(p, 0).position();
    const Vec3 target{offset.x, offset.y, 0};
    const Vec3 start0 = Centre(p, 0);
    hw.MouseDown(hw.ToScreen(start0));
    hw.Step();
    const Vec3 before0 = T(p, 0).position(), before1 = T(p, 1).position();
    hw.MouseMove(hw.ToScreen({0.2f, 1.5f, 0}));
    hw.Step();
    // Both moved by the same step (up to the small tilt that follows the motion).
    const Vec3 moved0 = T(p, 0).position() - before0, moved1 = T(p, 1).position() - before1;
    EXPECT_GT(glm::length(moved0), 1.f);
    EXPECT_TRUE(Near(moved1, moved0, 0.1f));
    hw.MouseMove(hw.ToScreen(target));
    hw.Step();
    hw.MouseUp(hw.ToScreen(target));
    hw.Step();
    EXPECT_EQ(driver.states.back(), PuzzleState::ReturnPiece);
    hw.StepSeconds(0.5f);
    EXPECT_TRUE(Near(T(p, 0).localPosition(), {0, 0, 0}, 1e-5f));
    EXPECT_TRUE(Near(T(p, 1).localPosition(), {1, 0, 0}, 1e-5f));
    EXPECT_EQ(T(p, 0).parent(), &p.transform());
    EXPECT_EQ(p.GetMovedPieces().size(), 7u);
}

TEST_F(PuzzleInteraction, InvertedRulesNeverGroupWhicheverComesFirstTheFlagOrPrepare) {
    struct Case {
        const char* what;
        bool flagBeforePrepare, flagAfterPrepare;
    };
    // The pieces of the inverted game lie at home against their neighbours, so every release
    // overlaps fitting pieces.
    const Case cases[] = {
        {"the flag before Prepare", true, false},
        {"only NonrandomPuzzle sets it, after Prepare", false, false},
        {"the flag set after Prepare, then NonrandomPuzzle", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleController& p = MakePuzzle(3, 3, false);
        p.invertedRules = c.flagBeforePrepare;
        p.Prepare();
        p.invertedRules = p.invertedRules || c.flagAfterPrepare;
        p.NonrandomPuzzle();
        ASSERT_EQ(p.GetMovedPieces().size(), 9u);
        // A restored inverted game regroups nothing either.
        p.TryToClampAllGroups();
        EXPECT_EQ(T(p, 4).parent(), &p.transform());

        EXPECT_EQ(PressAndRelease(p, Centre(p, 4)), PuzzleState::ReturnPiece);
        EXPECT_EQ(p.GetMovedPieces().size(), 8u) << "one click, one piece";
        EXPECT_EQ(PressAndRelease(p, Centre(p, 1)), PuzzleState::ReturnPiece);
        EXPECT_EQ(p.GetMovedPieces().size(), 7u);
        for (int id = 0; id < 9; ++id) EXPECT_EQ(T(p, id).parent(), &p.transform()) << "piece " << id;
        p.sceneObject().SetActive(false);
    }
}

TEST_F(PuzzleInteraction, APickEndsTheScatterGlideAndThePieceStaysWhereItIsDropped) {
    struct Case {
        const char* what;
        std::function<void(PuzzleController&)> scatter;
    };
    const Case cases[] = {
        {"the first scatter", [](PuzzleController& p) { p.DecomposePuzzle(); }},
        {"scattered again after a reset",
         [](PuzzleController& p) {
             p.DecomposePuzzle();
             p.ResetProgress("Puzzle_Test");
             p.DecomposePuzzle();
         }},
        {"a shuffle of scattered pieces",
         [this](PuzzleController& p) {
             p.movementTime = 0.02f;
             p.DecomposePuzzle();
             hw.StepSeconds(1.f);
             p.movementTime = 2.f;
             p.scatterSeed = 7;  // a new layout
             p.ShufflePuzzle();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleController& p = MakePuzzle(2, 1);
        p.dragTiltSpeed = 0.f;
        p.movementTime = 2.f;  // slow glides, still under way at the pick
        hw.Step();
        c.scatter(p);
        hw.Step();
        ASSERT_GT(p.runningRoutineCount(), 0);
        const int id = p.GetMovedPieces().back();
        Vec3 pointer = Centre(p, id);
        ASSERT_EQ(p.ProcessPuzzle(pointer, true, 0.f), PuzzleState::DragPiece);
        for (int i = 0; i < 6; ++i) {
            hw.Step();
            EXPECT_TRUE(Near(Vec3(Vec2(Centre(p, id)), 0), Vec3(Vec2(pointer), 0))) << "frame " << i;
            pointer += Vec3(0.f, -1.f, 0.f);
            p.ProcessPuzzle(pointer, true, 0.f);
        }
        p.ProcessPuzzle(pointer, false, 0.f);
        const Vec3 dropped = T(p, id).position();
        hw.StepSeconds(3.f);
        EXPECT_TRUE(Near(T(p, id).position(), dropped));
        p.sceneObject().SetActive(false);
    }
}

TEST_F(PuzzleInteraction, APieceJoinedWhileItsGlideRunsStaysInItsGroup) {
    PuzzleController& p = MakePuzzle(2, 1);
    hw.Step();
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {-2, 3, 0});
    p.MovePiece(1, {6, 3, 0}, false, 2.f);  // piece 1 sets off on a long glide
    hw.Step();
    // Piece 0 is dropped against piece 1 where it is now, overlapping it a little, and joins it.
    const Vec3 spot = T(p, 1).position() + Vec3(-0.9f, 0, 0);
    p.ProcessPuzzle(Centre(p, 0), true, 0.f);
    hw.Step();
    p.ProcessPuzzle(spot + Vec3(0.5f, -0.5f, 0), false, 0.f);
    ASSERT_EQ(T(p, 0).parent(), T(p, 1).parent());
    ASSERT_NE(T(p, 1).parent(), &p.transform());
    const Vec3 joined = T(p, 1).position();
    hw.StepSeconds(3.f);
    EXPECT_TRUE(Near(T(p, 1).position(), joined));
    EXPECT_TRUE(Near(T(p, 1).position() - T(p, 0).position(), {1, 0, 0}));
}

TEST_F(PuzzleInteraction, APieceThatGoesHomeOutOfAGroupOfTwoLeavesItsPartnerLooseAndOffered) {
    struct Case {
        const char* what;
        bool byRelease;  // else the grouped piece is sent home directly
    };
    for (const Case& c :
         {Case{"dropped in place onto a loose neighbour", true}, Case{"a grouped piece sent home", false}}) {
        SCOPED_TRACE(c.what);
        PuzzleController& p = MakePuzzle(2, 1);
        hw.Step();
        Loosen(p, 0, {-5, 3, 0});
        Loosen(p, 1, {1.3f, 0, 0});  // near its place, not in it
        p.CreateUngroupedPiecesList();
        if (c.byRelease) {
            // Released a little off its place, piece 0 joins piece 1, snapping 0.3 right of home,
            // which is still in place: it goes home out of the fresh group.
            p.ProcessPuzzle(Centre(p, 0), true, 0.f);
            hw.Step();
            EXPECT_EQ(p.ProcessPuzzle({0.85f, -0.5f, 0}, false, 0.f), PuzzleState::ReturnPiece);
        } else {
            Loosen(p, 0, {0.3f, 0, 0});
            ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p.pieces[0], p.pieces[1], p));
            p.UpdateUngroupedPiecesList();
            ASSERT_TRUE(p.GetUngroupedPieces().empty());
            EXPECT_EQ(p.ReturnPiece(0, 0.f), 0);
        }
        EXPECT_EQ(p.GetMovedPieces(), std::vector<int>{1});
        EXPECT_EQ(T(p, 1).parent(), &p.transform()) << "no group of one";
        EXPECT_TRUE(Near(T(p, 1).position(), {1.3f, 0, -0.0001f}, 1e-3f));
        EXPECT_EQ(p.GetUngroupedPieces(), std::vector<int>{1});
        EXPECT_EQ(p.ReturnPiece(-1, 0.f), 1) << "a hint can take it";
        EXPECT_TRUE(p.IsAssembled());
        p.sceneObject().SetActive(false);
    }
}

TEST_F(PuzzleInteraction, AHintNeverTakesTheHeldPieceNorAGroupedOne) {
    PuzzleController& p = MakePuzzle(3, 1);
    hw.Step();
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {-4, 3, 0});
    Loosen(p, 2, {-9, 3, 0});
    p.TryToClampAllGroups();
    ASSERT_EQ(p.GetUngroupedPieces(), std::vector<int>{2});
    p.ProcessPuzzle(Centre(p, 2), true, 0.f);
    EXPECT_EQ(p.ReturnPiece(-1, 0.f), -1);
    EXPECT_EQ(p.GetMovedPieces().size(), 3u);
    p.ProcessPuzzle(Centre(p, 2), false, 0.f);
    EXPECT_EQ(p.ReturnPiece(-1, 0.f), 2);
    EXPECT_EQ(p.ReturnPiece(-1, 0.f), -1) << "the rest lie in a group";
}

TEST_F(PuzzleInteraction, AHeldGroupLeftWithOnePieceHandsThatPieceToTheHand) {
    PuzzleController& p = MakePuzzle(3, 1);
    p.dragTiltSpeed = 0.f;
    hw.Step();
    Loosen(p, 0, {-5, 3, -0.5f});
    Loosen(p, 1, {-4, 3, -0.5f});
    Loosen(p, 2, {-9, 3, 0});
    p.TryToClampAllGroups();
    ASSERT_NE(Holder(p, 0).GetComponent<PuzzlePieceGroup>(), nullptr);
    const float restingZ = T(p, 0).position().z;
    p.ProcessPuzzle(Centre(p, 0), true, 0.f);
    p.ReturnPiece(1, 0.f);
    EXPECT_EQ(p.GetCurrentPiece(), &p.pieces[0]);
    EXPECT_EQ(T(p, 0).parent(), &p.transform());
    EXPECT_EQ(p.ProcessPuzzle({-7, 0, 0}, false, 0.f), PuzzleState::DropPiece);
    EXPECT_NEAR(T(p, 0).position().z, restingZ, 1e-4f) << "lowered again";
    EXPECT_EQ(p.GetUngroupedPieces(), (std::vector<int>{2, 0}));
}
