// Joining pieces and groups, and rebuilding groups after a restore.
#include "PuzzleTestKit.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {
// Lays loose pieces at chosen spots, joins them, and checks where they end up, whose children they
// are and in what order the group lists them. The tests go from the fit test of two pieces,
// through merges of singles and groups, to the rebuild of groups from lying pieces. Two of them
// call the merge directly and read the ungrouped list or the group straight afterwards, so the
// list has to be created before a merge and updated after it to be current.
class PuzzleGroups : public PuzzleTest {
  protected:
    // Null when the piece's holder carries no group component.
    PuzzlePieceGroup* GroupOf(PuzzleController& p, int id) {
        return Holder(p, id).GetComponent<PuzzlePieceGroup>();
    }
    // Checks the group invariants: under the root, members flat at the member depth.
    void ExpectGroupShape(PuzzleController& p, PuzzlePieceGroup& g) {
        EXPECT_EQ(g.transform().parent(), &p.transform());
        EXPECT_EQ(g.sceneObject().name(), "_PieceGroup");
        for (PuzzlePiece* m : g.puzzlePieces) {
            EXPECT_EQ(Must(m->transform.get()).parent(), &g.transform());
            // The tolerance is a thousandth of the depth itself, so a member left at depth 0
            // fails.
            EXPECT_NEAR(Must(m->transform.get()).localPosition().z, -0.0001f, 1e-7f);
            EXPECT_TRUE(Equal(Must(m->transform.get()).localRotation(), Quat(1, 0, 0, 0)));
        }
    }
};
}  // namespace

TEST_F(PuzzleGroups, FitTestOfTwoPieces) {
    struct Case {
        const char* what;
        int a, b;     // piece a is placed relative to piece b's spot at (-5, 3)
        Vec3 offset;  // a's origin from b's
        float turn;   // a's turn about z, degrees
        bool fits;
    };
    // A 2 x 2 puzzle: 0 1 / 2 3.
    const Case cases[] = {
        {"row neighbour, exact", 0, 1, {-1, 0, 0}, 0, true},
        {"row neighbour, a little off", 1, 0, {1.2f, 0.3f, 0}, 0, true},
        {"column neighbour", 2, 0, {0, -1, 0}, 0, true},
        {"too far off", 0, 1, {-1.4f, 0.4f, 0}, 0, false},
        {"diagonal neighbours never", 3, 0, {1, -1, 0}, 0, false},
        {"turned within the tolerance", 1, 0, {1, 0, 0}, 9, true},
        {"turned beyond the tolerance", 1, 0, {1, 0, 0}, 11, false},
        {"turned the other way beyond", 1, 0, {1, 0, 0}, -11, false},
    };
    // The cases bracket the tolerances: a miss of 0.2 and 0.3 on the two axes still fits, 0.4 on
    // both does not, and a turn of 9 degrees passes where 11 fails in either direction. The
    // diagonal pair lies at its exact offset, so it is refused for not being neighbours rather
    // than for distance.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleController& p = MakePuzzle(2, 2);
        Loosen(p, c.b, {-5, 3, 0});
        Loosen(p, c.a, Vec3(-5, 3, 0) + c.offset);
        // A turn about the piece's own origin leaves its position alone, so offset and turn are
        // tested separately.
        T(p, c.a).SetLocalRotation(AngleAxis(c.turn, {0, 0, 1}));
        const Vec3 before = T(p, c.a).position();
        const Quat turnBefore = T(p, c.a).rotation();
        // The first piece is the one that moves; the second is the fixed reference.
        EXPECT_EQ(PuzzlePieceGroup::TryClampPieces(p.pieces[static_cast<size_t>(c.a)],
                                                   p.pieces[static_cast<size_t>(c.b)], p),
                  c.fits);
        if (c.fits) {
            // Snapped onto the exact placement and orientation of the other piece.
            const Vec3 d = p.pieces[static_cast<size_t>(c.a)].startPosition -
                           p.pieces[static_cast<size_t>(c.b)].startPosition;
            EXPECT_TRUE(Near(T(p, c.a).position(), Vec3(-5, 3, 0) + d, 1e-4f));
            EXPECT_TRUE(Equal(T(p, c.a).rotation(), T(p, c.b).rotation()));
        } else {
            // Zero tolerance: a refused fit must not nudge the piece at all.
            EXPECT_TRUE(Near(T(p, c.a).position(), before, 0.f));
            EXPECT_TRUE(Equal(T(p, c.a).rotation(), turnBefore));
        }
        EXPECT_TRUE(Near(T(p, c.b).position(), {-5, 3, 0}, 0.f));
        // The fixture's world is shared by the cases, so each puzzle is switched off before the
        // next one is built.
        p.sceneObject().SetActive(false);
    }
}

TEST_F(PuzzleGroups, TurnedNeighboursFitAlongTheirTurnedOffset) {
    PuzzleController& p = MakePuzzle(2, 1);
    Loosen(p, 0, {-5, 3, 0});
    T(p, 0).SetLocalRotation(AngleAxis(90, {0, 0, 1}));
    // Turned a quarter, piece 1 lies above piece 0 instead of to its right.
    Loosen(p, 1, {-5.1f, 4.1f, 0});
    T(p, 1).SetLocalRotation(AngleAxis(93, {0, 0, 1}));
    // The picture offset (1, 0) is turned by piece 0's 90 degrees into (0, 1), which puts the
    // target at (-5, 4). Piece 1 misses that by 0.1 on each axis and by 3 degrees. With the offset
    // left unturned the target would be (-4, 3), too far away to fit.
    ASSERT_TRUE(PuzzlePieceGroup::TryClampPieces(p.pieces[1], p.pieces[0], p));
    EXPECT_TRUE(Near(T(p, 1).position(), {-5, 4, 0}, 1e-4f));
}

TEST_F(PuzzleGroups, TwoSinglePiecesFormAGroup) {
    PuzzleController& p = MakePuzzle(3, 1);
    Loosen(p, 0, {-5, 3, -0.001f});
    Loosen(p, 1, {-3.8f, 3.1f, -0.002f});
    Loosen(p, 2, {-9, 3, 0});
    p.CreateUngroupedPiecesList();
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p.pieces[1], p.pieces[0], p));
    p.UpdateUngroupedPiecesList();
    PuzzlePieceGroup* g = GroupOf(p, 0);
    ASSERT_NE(g, nullptr);
    // Members are listed in argument order, the moved piece first.
    EXPECT_EQ(g->puzzlePieces, (std::vector<PuzzlePiece*>{&p.pieces[1], &p.pieces[0]}));
    ExpectGroupShape(p, *g);
    // The first piece moved onto the second; the origin is the mean of the image centres.
    EXPECT_TRUE(Near(T(p, 1).position() - T(p, 0).position(), {1, 0, 0}, 1e-4f));
    // Piece 1 snaps to (-4, 3) beside piece 0 at (-5, 3). The image centres lie half a cell right
    // and down, at (-4.5, 2.5) and (-3.5, 2.5), and their mean is (-4, 2.5). Depth is left out
    // because the pieces started at different depths.
    EXPECT_TRUE(Near(Vec3(Vec2(g->transform().position()), 0), {-4, 2.5f, 0}, 1e-4f));
    EXPECT_EQ(p.GetUngroupedPieces(), std::vector<int>{2});
    // Pieces already in one group do not merge again.
    EXPECT_FALSE(PuzzlePieceGroup::MergeGroupsOrPieces(p.pieces[0], p.pieces[1], p));
}

TEST_F(PuzzleGroups, ASinglePieceAlwaysMovesOntoTheGroup) {
    for (bool groupFirst : {false, true}) {
        SCOPED_TRACE(groupFirst);
        PuzzleController& p = MakePuzzle(3, 1);
        Loosen(p, 0, {-5, 3, 0});
        Loosen(p, 1, {-4, 3, 0});
        ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p.pieces[0], p.pieces[1], p));
        PuzzlePieceGroup* g = GroupOf(p, 0);
        const Vec3 groupAt = g->transform().position();
        Loosen(p, 2, {-2.8f, 3.2f, 0});
        // Naming the group's member first must not make the group move: unlike in the plain fit
        // test, the single piece gives way in both orders.
        const bool merged = groupFirst ? PuzzlePieceGroup::MergeGroupsOrPieces(p.pieces[1], p.pieces[2], p)
                                       : PuzzlePieceGroup::MergeGroupsOrPieces(p.pieces[2], p.pieces[1], p);
        ASSERT_TRUE(merged);
        EXPECT_EQ(GroupOf(p, 2), g);
        EXPECT_EQ(g->puzzlePieces.back(), &p.pieces[2]);
        EXPECT_TRUE(Near(T(p, 2).position() - T(p, 1).position(), {1, 0, 0}, 1e-4f));
        EXPECT_TRUE(Near(T(p, 0).position(), Vec3(-5, 3, 0) + Vec3(0, 0, -0.0001f), 1e-4f));
        // Re-centred over three members.
        EXPECT_TRUE(Near(g->transform().position(), groupAt + Vec3(0.5f, 0, 0), 1e-4f));
        ExpectGroupShape(p, *g);
        p.sceneObject().SetActive(false);
    }
}

TEST_F(PuzzleGroups, TheFirstGroupAbsorbsTheSecond) {
    PuzzleController& p = MakePuzzle(4, 1);
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {-4, 3, 0});
    Loosen(p, 2, {-1.9f, 5.1f, 0});
    Loosen(p, 3, {-0.9f, 5.1f, 0});
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p.pieces[0], p.pieces[1], p));
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p.pieces[2], p.pieces[3], p));
    PuzzlePieceGroup* held = GroupOf(p, 2);
    PuzzlePieceGroup* resting = GroupOf(p, 0);
    // Bring the held pair next to the resting one, nearly in place, and join.
    held->transform().SetPosition(held->transform().position() + Vec3(-1.0f, -2.0f, 0));
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p.pieces[2], p.pieces[0], p));
    // The absorbed members follow the surviving group's own, in the order they had.
    EXPECT_EQ(held->puzzlePieces,
              (std::vector<PuzzlePiece*>{&p.pieces[2], &p.pieces[3], &p.pieces[0], &p.pieces[1]}));
    // Checked before the step, since the pointer may no longer be valid once the requested
    // destruction has run.
    EXPECT_TRUE(resting->sceneObject().destroyRequested());
    EXPECT_TRUE(Near(T(p, 0).position(), Vec3(-5, 3, 0), 1e-3f));  // the resting side stays
    EXPECT_TRUE(Near(T(p, 2).position() - T(p, 1).position(), {1, 0, 0}, 1e-4f));
    ExpectGroupShape(p, *held);
    hw.Step();
    // The absorbed piece must hang under the surviving group by now, not go away with its old
    // parent.
    EXPECT_EQ(T(p, 0).parent(), &held->transform());
}

TEST_F(PuzzleGroups, RestoredPiecesLyingTogetherRegroupOnlyWithGroupsOn) {
    for (bool groups : {true, false}) {
        SCOPED_TRACE(groups);
        PuzzleController& p = MakePuzzle(3, 2);
        // Set after the puzzle is built, so the rebuild has to honour the flag as it stands when
        // called.
        p.enablePiecesGroups = groups;
        // All six lie in their joined places, shifted left; piece 5 lies apart.
        for (int id = 0; id < 5; ++id)
            Loosen(p, id, p.pieces[static_cast<size_t>(id)].startPosition + Vec3(-8, 0, 0));
        // Its joined place would be (-6, -1), so it is far out of reach and stays single.
        Loosen(p, 5, {-5, 6, 0});
        p.TryToClampAllGroups();
        if (groups) {
            PuzzlePieceGroup* g = GroupOf(p, 0);
            ASSERT_NE(g, nullptr);
            // One group of five, not several pairs: the joins have to chain through shared
            // neighbours.
            EXPECT_EQ(g->puzzlePieces.size(), 5u);
            ExpectGroupShape(p, *g);
            for (int id = 1; id < 5; ++id) {
                const Vec3 d = p.pieces[static_cast<size_t>(id)].startPosition - p.pieces[0].startPosition;
                EXPECT_TRUE(Near(T(p, id).position() - T(p, 0).position(), d, 1e-4f));
            }
            EXPECT_EQ(p.GetUngroupedPieces(), std::vector<int>{5});
        } else {
            EXPECT_EQ(T(p, 0).parent(), &p.transform());
            // With groups off the list stays empty although all six pieces are loose.
            EXPECT_TRUE(p.GetUngroupedPieces().empty());
        }
        p.sceneObject().SetActive(false);
    }
}
