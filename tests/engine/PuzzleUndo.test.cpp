// Snapshots of the table: restoring one puts back the placements, the groups and the pieces home.
#include "PuzzleTestKit.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {
class PuzzleUndo : public PuzzleTest {
  protected:
    static bool Grouped(PuzzleController& p, int id) {
        return Holder(p, id).GetComponent<PuzzlePieceGroup>() != nullptr;
    }
};
}  // namespace

TEST_F(PuzzleUndo, ARestoreTakesBackADropAJoinAndAPieceSentHome) {
    PuzzleController& p = MakePuzzle(3, 1);
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {4, -2, 0});
    Loosen(p, 2, {8, 8, 0});
    const TableSnapshot start = p.TakeSnapshot();

    // A drop elsewhere, a join, and a piece home.
    Loosen(p, 1, {-4, 3, 0});
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p.pieces[1], p.pieces[0], p));
    hw.Step(1);
    const TableSnapshot joined = p.TakeSnapshot();
    ASSERT_EQ(joined.groups.size(), 1u);
    p.ReturnPiece(2, 0.f);
    ASSERT_EQ(p.GetMovedPieces().size(), 2u);

    // Back to the join: piece 2 leaves home for its old place; the group is whole.
    ASSERT_TRUE(p.RestoreSnapshot(joined));
    hw.Step(1);
    EXPECT_EQ(p.GetMovedPieces().size(), 3u);
    EXPECT_NEAR(T(p, 2).position().x, 8.f, 1e-4f);
    EXPECT_TRUE(Grouped(p, 0) && Grouped(p, 1));
    EXPECT_EQ(&Holder(p, 0), &Holder(p, 1));

    // Back to the start: the group splits again and each piece lies where it lay.
    ASSERT_TRUE(p.RestoreSnapshot(start));
    hw.Step(1);
    EXPECT_FALSE(Grouped(p, 0));
    EXPECT_FALSE(Grouped(p, 1));
    EXPECT_EQ(p.GetUngroupedPieces().size(), 3u);
    for (auto [id, at] :
         {std::pair{0, Vec3(-5, 3, 0)}, std::pair{1, Vec3(4, -2, 0)}, std::pair{2, Vec3(8, 8, 0)}}) {
        EXPECT_NEAR(T(p, id).position().x, at.x, 1e-4f) << id;
        EXPECT_NEAR(T(p, id).position().y, at.y, 1e-4f) << id;
    }
    EXPECT_TRUE(world().FindObjectsOfType<PuzzlePieceGroup>().empty()) << "the old group object is gone";

    // A snapshot of another table is refused.
    PuzzleController& other = MakePuzzle(2, 1, true, false, "Other");
    EXPECT_FALSE(other.RestoreSnapshot(start));
}
