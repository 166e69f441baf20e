// Laying pieces out around the picture with none covering another: the grid layout on its own,
// the scatter that uses it, and tidying the table with groups kept whole.
#include "engine/TableLayout.hpp"

#include "PuzzleTestKit.hpp"
#include "platform/Random.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

// An axis-aligned rectangle on the table. Overlap expects min to hold the smaller x and y, as
// Around and Flat both supply for sizes that are not negative.
struct Rect2 {
    Vec2 min, max;
};

// Overlapping with some area (touching edges do not count).
bool Overlap(const Rect2& a, const Rect2& b, float eps = 1e-4f) {
    // Two spans overlap when each starts before the other ends, and here both axes must do so.
    // Taking eps off each end forgives rounding at a shared edge: with x spans 0..1 and 1..2 the
    // second test reads 1 < 0.9999, which is false, so the two only touch.
    return a.min.x < b.max.x - eps && b.min.x < a.max.x - eps && a.min.y < b.max.y - eps &&
           b.min.y < a.max.y - eps;
}

Rect2 Around(Vec2 centre, Vec2 size) {
    return {centre - size * 0.5f, centre + size * 0.5f};
}
// Drops z, so pieces lying at different depths still count as covering each other.
Rect2 Flat(const Box3& b) {
    return {{b.min().x, b.min().y}, {b.max().x, b.max().y}};
}

// The first pair of rectangles that overlap, as "i/j", or "" when none does.
std::string FirstOverlap(const std::vector<Rect2>& r) {
    // Compares each pair once. The largest case has 1201 units, so about 720,000 pairs, which is
    // still quick enough for a test.
    for (size_t i = 0; i < r.size(); ++i)
        for (size_t j = i + 1; j < r.size(); ++j)
            if (Overlap(r[i], r[j])) return std::to_string(i) + "/" + std::to_string(j);
    return "";
}

}  // namespace

TEST(TableLayout, NoUnitCoversAnotherOrThePictureAndThePreferredSidesFillFirst) {
    struct Case {
        const char* what;
        int singles;
        Vec2 group;  // one larger unit besides the singles, (0, 0) for none
        bool sides, above;
        bool allOnPreferredSides;  // there is room enough beside the picture
    };
    // The singles are 1 x 1 in cells of 1.1 x 1.1, around a picture of 8 x 6. The last two cases
    // hold so many units that some must leave the preferred sides.
    const Case cases[] = {
        {"a few, beside", 6, {0, 0}, true, false, true},
        {"a few, above and below", 6, {0, 0}, false, true, true},
        {"with a group", 10, {2.5f, 1.2f}, true, false, true},
        {"more than the sides hold: the table grows around the picture", 600, {0, 0}, true, false, false},
        {"a thousand and a big group", 1200, {6.f, 4.f}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableLayoutRequest request;
        request.pictureMin = {0.f, -6.f};
        request.pictureMax = {8.f, 0.f};
        request.cell = {1.1f, 1.1f};
        request.margin = 0.1f;
        request.preferSides = c.sides;
        request.preferAbove = c.above;
        request.units.assign(static_cast<size_t>(c.singles), Vec2(1.f, 1.f));
        if (c.group.x > 0.f) request.units.push_back(c.group);
        // A fixed seed makes a failing layout come out the same on the next run.
        Random random;
        random.InitState(7);
        const std::vector<Vec2> centres = LayOutTable(request, &random);
        // Fatal on purpose: the loops below use a centre's index to look up the size of its unit.
        ASSERT_EQ(centres.size(), request.units.size());

        std::vector<Rect2> placed;
        // The picture grown by the margin, here x -0.1..8.1 and y -6.1..0.1, so a unit that keeps
        // off the picture but enters the margin fails too.
        const Rect2 picture{request.pictureMin - Vec2(request.margin),
                            request.pictureMax + Vec2(request.margin)};
        for (size_t u = 0; u < centres.size(); ++u) {
            placed.push_back(Around(centres[u], request.units[u]));
            EXPECT_FALSE(Overlap(placed.back(), picture)) << "unit " << u << " lies on the picture";
        }
        EXPECT_EQ(FirstOverlap(placed), "");

        int offSide = 0;
        for (const Rect2& r : placed) {
            // A rectangle off a corner of the picture is both beside it and above or below it, so
            // it counts as well placed whichever sides are preferred.
            const bool beside = r.max.x <= picture.min.x + 1e-4f || r.min.x >= picture.max.x - 1e-4f;
            const bool aboveOrBelow = r.max.y <= picture.min.y + 1e-4f || r.min.y >= picture.max.y - 1e-4f;
            if (c.sides && !beside) ++offSide;
            if (c.above && !aboveOrBelow) ++offSide;
        }
        if (c.allOnPreferredSides) {
            EXPECT_EQ(offSide, 0);
        } else {
            // At least one unit off the preferred sides proves that this case really reached the
            // overflow it is meant to cover.
            EXPECT_GT(offSide, 0) << "the layout should have grown around the picture";
        }
    }
}

// The play screen's labels lie over the top of the table: straight above the picture is the last
// place of its ring, taken only once the ring's other cells (sides, below, corners) are, so the
// table grows no larger for it.
TEST(TableLayout, StraightAboveThePictureIsTakenOnlyWhenTheRestOfItsRingIsFull) {
    struct Case {
        int units, above;
    };
    // A 4 x 3 cell picture: its first ring holds 3 + 3 beside, 4 below, 4 corners and 4 above.
    for (const Case c : {Case{6, 0}, Case{14, 0}, Case{15, 1}, Case{18, 4}}) {
        SCOPED_TRACE(c.units);
        TableLayoutRequest request;
        request.pictureMax = {4.f, 3.f};
        request.cell = {1.1f, 1.1f};
        request.margin = 0.1f;
        request.preferSides = request.preferAbove = true;
        request.units.assign(static_cast<size_t>(c.units), Vec2(1.f, 1.f));
        Random random;
        random.InitState(5);
        int above = 0;
        for (const Vec2& centre : LayOutTable(request, &random)) {
            if (centre.x > 0.f && centre.x < 4.f && centre.y > 3.f) ++above;
            // All in the first ring.
            EXPECT_GT(centre.x, -0.1f - 1.1f);
            EXPECT_LT(centre.x, 4.1f + 1.1f);
            EXPECT_GT(centre.y, -0.1f - 1.1f);
            EXPECT_LT(centre.y, 3.1f + 1.1f);
        }
        EXPECT_EQ(above, c.above);
    }
}

TEST(TableLayout, ARoomKeepsBlocksInsideItAndOutOfKeptOutRectanglesAndLeavesTheRestUnplaced) {
    // A 4 x 3 picture; the room its first ring of cells, less a widget over the top left corner (4
    // cells) and a piece that stays on its right side (1).
    struct Case {
        const char* what;
        int units;
        bool nearest;  // placed by nearness to a point far to the lower right
        int placed;
    };
    const Case cases[] = {
        {"room for all", 6, false, 6},
        {"more than the room holds: its 18 cells less 5 kept out", 20, false, 13},
        {"each nearest its point", 3, true, 3},
    };
    const RectF widget{-1.2f, 2.f, 2.f, 2.5f};
    const RectF stays{4.2f, 1.f, 1.f, 1.f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableLayoutRequest request;
        request.pictureMax = {4.f, 3.f};
        request.cell = {1.1f, 1.1f};
        request.margin = 0.1f;
        request.units.assign(static_cast<size_t>(c.units), Vec2(1.f, 1.f));
        request.room = {-1.2f, -1.2f, 6.6f, 5.5f};
        request.keepOut = {widget, stays};
        if (c.nearest) request.nearTo.assign(request.units.size(), Vec2(9.f, -9.f));
        std::vector<char> placed;
        const std::vector<Vec2> centres = LayOutTable(request, nullptr, &placed);
        std::vector<Rect2> blocks;
        for (size_t u = 0; u < centres.size(); ++u) {
            if (!placed[u]) continue;
            const Rect2 b = Around(centres[u], request.cell);
            blocks.push_back(b);
            EXPECT_GE(b.min.x, -1.2f - 1e-3f);
            EXPECT_GE(b.min.y, -1.2f - 1e-3f);
            EXPECT_LE(b.max.x, 5.4f + 1e-3f);
            EXPECT_LE(b.max.y, 4.3f + 1e-3f);
            for (const RectF& r : {widget, stays})
                EXPECT_FALSE(Overlap(b, {{r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}})) << "unit " << u;
            // Nearest the lower right: the corner cell first, then its neighbours.
            if (c.nearest) {
                EXPECT_LT(glm::length(centres[u] - Vec2(4.85f, -0.65f)), 1.2f) << "unit " << u;
            }
        }
        EXPECT_EQ(FirstOverlap(blocks), "");
        EXPECT_EQ(static_cast<int>(blocks.size()), c.placed);
    }
}

TEST(TableLayout, TheSameSeedLaysTheSameTable) {
    TableLayoutRequest request;
    request.pictureMax = {4.f, 3.f};
    request.units.assign(20, Vec2(0.9f, 0.9f));
    Random a, b;
    a.InitState(3);
    b.InitState(3);
    // Two generators are used because a layout draws from the one it is given; a shared one would
    // start the second layout from another state. The centres are compared exactly, without a
    // tolerance.
    EXPECT_EQ(LayOutTable(request, &a), LayOutTable(request, &b));
}

using TableOfPieces = PuzzleTest;

TEST_F(TableOfPieces, AScatterWithoutOverlapLeavesEveryPieceInSight) {
    for (bool turns : {false, true}) {
        SCOPED_TRACE(turns ? "pieces turn" : "pieces do not turn");
        PuzzleController& p = MakePuzzle(6, 4);
        p.scatterWithoutOverlap = true;
        p.randomizeRotation = turns;
        p.scatterSeed = 11;
        p.DecomposePuzzle();
        // The boxes are read only after two seconds of frames, when the pieces should be at rest.
        hw.StepSeconds(2.f);
        std::vector<Rect2> boxes;
        for (const PuzzlePiece& piece : p.pieces) {
            boxes.push_back(Flat(piece.Bounds()));
            EXPECT_FALSE(Overlap(boxes.back(), Flat(p.puzzleBounds))) << "a piece lies on the picture";
        }
        EXPECT_EQ(FirstOverlap(boxes), "");
        // 6 x 4 = 24, so no piece was left at home by the scatter.
        EXPECT_EQ(p.GetMovedPieces().size(), 24u);
        // The camera's reach covers every piece.
        const Box3 table = p.TableBounds();
        for (const PuzzlePiece& piece : p.pieces) {
            EXPECT_LE(table.min().x, piece.Bounds().min().x + 1e-4f);
            EXPECT_GE(table.max().x, piece.Bounds().max().x - 1e-4f);
        }
        // The next round builds its own puzzle in the same world, so this one is switched off
        // first.
        p.sceneObject().SetActive(false);
    }
}

TEST_F(TableOfPieces, TidyingLaysLoosePiecesAndGroupsOutAgainWithGroupsWholeAndHomePiecesStill) {
    PuzzleController& p = MakePuzzle(4, 3);
    // Everything in one heap at (-5, 2), pieces 0 and 1 side by side, as in the picture.
    for (int id = 0; id < 12; ++id) Loosen(p, id, {-5.f, 2.f, -0.01f * static_cast<float>(id + 1)});
    // One unit to the right of piece 0, the same distance as between their cells in the picture,
    // so the two fit when they are merged.
    Loosen(p, 1, {-4.f, 2.f, -0.02f});
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p.pieces[0], p.pieces[1], p));
    // Taken before tidying, so that the check below can tell the same group object from a new one
    // with the same pieces.
    PuzzlePieceGroup& group = Must(Holder(p, 0).GetComponent<PuzzlePieceGroup>());
    p.ReturnPiece(11, 0.f);  // one piece home
    const Vec3 home = T(p, 11).position();
    // Measured after the merge, so it is the offset that tidying has to keep.
    const Vec3 pairOffset = T(p, 1).position() - T(p, 0).position();

    p.TidyTable();
    hw.StepSeconds(2.f);

    EXPECT_TRUE(Near(T(p, 1).position() - T(p, 0).position(), pairOffset)) << "the group stays whole";
    EXPECT_EQ(&Holder(p, 0), &group.sceneObject());
    EXPECT_TRUE(Near(T(p, 11).position(), home)) << "a home piece stays";
    Box3 pair = p.pieces[0].Bounds();
    pair.Encapsulate(p.pieces[1].Bounds());
    // The pair counts as one unit with one box, followed by the nine loose pieces 2 to 10. Piece
    // 11 is left out because it lies home on the picture, where the last check would reject it.
    std::vector<Rect2> units{Flat(pair)};
    for (int id = 2; id < 11; ++id) units.push_back(Flat(p.pieces[static_cast<size_t>(id)].Bounds()));
    EXPECT_EQ(FirstOverlap(units), "");
    for (const Rect2& r : units) EXPECT_FALSE(Overlap(r, Flat(p.puzzleBounds)));
}
