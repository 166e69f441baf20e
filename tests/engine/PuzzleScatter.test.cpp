// Scattering into the areas beside the picture, the inverted start, and sending pieces home.
#include "PuzzleTestKit.hpp"

using namespace tessaro;
using namespace tessaro::test;

using PuzzleScatter = PuzzleTest;

TEST_F(PuzzleScatter, EachAreaReceivesThePiecesBesideThePicture) {
    struct Case {
        const char* what;
        bool left, right, top, bottom;
    };
    const Case cases[] = {
        {"left", true, false, false, false},
        {"right", false, true, false, false},
        {"top", false, false, true, false},
        {"bottom", false, false, false, true},
        {"defaults: left and right", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleController& p = MakePuzzle(3, 2);
        p.decomposeToLeft = c.left;
        p.decomposeToRight = c.right;
        p.decomposeToTop = c.top;
        p.decomposeToBottom = c.bottom;
        p.DecomposePuzzle();
        hw.StepSeconds(1.f);
        const Box3 picture = p.puzzleBounds;
        // With several areas on, a piece may land in any of them, so one match is enough. Depth
        // falls by 0.001 with each id, from -0.001 for piece 0 to -0.006 for piece 5, which keeps
        // overlapping pieces at different depths.
        for (int id = 0; id < 6; ++id) {
            const Box3 b = p.pieces[static_cast<size_t>(id)].Bounds();
            const bool left = b.max().x <= picture.min().x;
            const bool right = b.min().x >= picture.max().x;
            const bool above = b.min().y >= picture.max().y;
            const bool below = b.max().y <= picture.min().y;
            EXPECT_TRUE((c.left && left) || (c.right && right) || (c.top && above) || (c.bottom && below))
                << "piece " << id << " at " << b.center.x << ", " << b.center.y;
            // Without fullyIn3D, higher ids lie nearer the viewer.
            EXPECT_NEAR(T(p, id).position().z, -0.001f * static_cast<float>(id + 1), 1e-6f);
        }
        EXPECT_EQ(p.GetMovedPieces(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(p.GetUngroupedPieces(), p.GetMovedPieces());
        p.sceneObject().SetActive(false);
    }
}

TEST_F(PuzzleScatter, FullyIn3DDrawsDepthsFromTheAreasRange) {
    PuzzleController& p = MakePuzzle(3, 2);
    p.fullyIn3D = true;
    p.DecomposePuzzle();
    hw.StepSeconds(1.f);
    // Side areas: depth range 5 around the picture's depth 0, shifted by 1.
    for (int id = 0; id < 6; ++id) {
        // The band is centred on 0 + 1 and reaches 5 / 2 both ways: 1 - 2.5 = -1.5 and 1 + 2.5 =
        // 3.5.
        EXPECT_GE(T(p, id).position().z, -1.5f - 1e-4f);
        EXPECT_LE(T(p, id).position().z, 3.5f + 1e-4f);
    }
}

TEST_F(PuzzleScatter, WithNoAreaNothingMovesButTheUngroupedListIsBuilt) {
    PuzzleController& p = MakePuzzle(2, 2);
    p.decomposeToLeft = p.decomposeToRight = false;
    Loosen(p, 2, {-3, 0, 0});
    ASSERT_TRUE(p.GetUngroupedPieces().empty());
    p.DecomposePuzzle(true);
    EXPECT_EQ(p.GetMovedPieces(), std::vector<int>{2});
    EXPECT_EQ(p.GetUngroupedPieces(), std::vector<int>{2});
    EXPECT_TRUE(Near(T(p, 0).localPosition(), {0, 0, 0}));
}

TEST_F(PuzzleScatter, AnUnfinishedPuzzleScattersOnlyWhenAllowed) {
    PuzzleController& p = MakePuzzle(2, 2);
    Loosen(p, 3, {-3, 0, 0});
    p.DecomposePuzzle();
    EXPECT_EQ(p.GetMovedPieces(), std::vector<int>{3});
    EXPECT_TRUE(Near(T(p, 0).localPosition(), {0, 0, 0}));
    p.DecomposePuzzle(true);
    // Piece 3 was loose already and keeps its place at the head of the list; the others are added
    // behind it by id, and 3 is not listed again.
    EXPECT_EQ(p.GetMovedPieces(), (std::vector<int>{3, 0, 1, 2}));
    // A filter naming no piece scatters nothing.
    hw.StepSeconds(1.f);
    // Both ids lie outside the valid 0 to 3. A filter that matches nothing differs from no filter,
    // which scatters everything.
    const std::vector<int> none{7, -1};
    // The glides of the scatter above have ended by now; one still running would carry piece 0
    // away from the spot set here.
    Loosen(p, 0, {-9, 9, 0});
    p.DecomposePuzzle(true, &none);
    hw.StepSeconds(1.f);
    EXPECT_TRUE(Near(T(p, 0).position(), {-9, 9, 0}));
}

TEST_F(PuzzleScatter, RotationOnlyScatterListsPiecesWithoutMovingThem) {
    PuzzleController& p = MakePuzzle(2, 2);
    // Random rotation is off, so turning is all a scatter could do and even that does not happen:
    // the pieces join the moved list while they lie in their places.
    p.changeOnlyRotation = true;
    p.DecomposePuzzle();
    EXPECT_EQ(p.GetMovedPieces(), (std::vector<int>{0, 1, 2, 3}));
    for (int id = 0; id < 4; ++id) {
        EXPECT_TRUE(Near(T(p, id).localPosition(), p.pieces[static_cast<size_t>(id)].startPosition));
        EXPECT_TRUE(Equal(T(p, id).localRotation(), Quat(1, 0, 0, 0)));
    }
    // A press and release sends a piece home at once. It lies against its loose neighbours and
    // joins them on the release, yet it goes to its own place, out of the group.
    hw.Step();
    p.ProcessPuzzle({0.5f, -0.5f, 0}, true, 0.f);
    EXPECT_EQ(p.ProcessPuzzle({0.5f, -0.5f, 0}, false, 0.f), PuzzleState::ReturnPiece);
    hw.StepSeconds(0.5f);
    EXPECT_EQ(T(p, 0).parent(), &p.transform());
    EXPECT_TRUE(Near(T(p, 0).localPosition(), {0, 0, 0}));
    EXPECT_EQ(p.GetMovedPieces(), (std::vector<int>{1, 2, 3}));

    // Turned at random when rotation is on; a second shuffle lists nobody twice.
    p.randomizeRotation = true;
    p.enablePiecesGroups = false;
    p.ShufflePuzzle();
    p.ShufflePuzzle();
    EXPECT_EQ(p.GetMovedPieces(), (std::vector<int>{1, 2, 3}));
    // A single random turn may come out close to zero, so the sum over three pieces is tested, not
    // each one.
    float turned = 0.f;
    for (int id = 1; id < 4; ++id) turned += AngleBetween(T(p, id).rotation(), Quat(1, 0, 0, 0));
    EXPECT_GT(turned, 0.f);
}

TEST_F(PuzzleScatter, RandomTurnsStayWithinTheRotationSpeed) {
    PuzzleController& p = MakePuzzle(3, 3);
    p.randomizeRotation = true;
    p.DecomposePuzzle();
    hw.StepSeconds(1.f);
    for (int id = 0; id < 9; ++id)
        EXPECT_LE(AngleBetween(T(p, id).rotation(), Quat(1, 0, 0, 0)), 100.f + 1e-3f);
}

TEST_F(PuzzleScatter, ShuffleLeavesHomeAndGroupedPiecesAlone) {
    PuzzleController& p = MakePuzzle(3, 1);
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {-4, 3, 0});
    Loosen(p, 2, {-8, -3, 0});
    // Pieces 0 and 1 are one unit apart, just as in the picture, and join; piece 2 is too far off
    // and remains the only one to shuffle.
    p.TryToClampAllGroups();
    ASSERT_EQ(p.GetUngroupedPieces(), std::vector<int>{2});
    const Vec3 grouped = T(p, 0).position();
    p.ShufflePuzzle();
    hw.StepSeconds(1.f);
    EXPECT_TRUE(Near(T(p, 0).position(), grouped));
    EXPECT_FALSE(Near(T(p, 2).position(), {-8, -3, 0}, 1e-3f));
}

TEST_F(PuzzleScatter, NonrandomStartListsEveryPieceOnlyFromAFinishedPuzzle) {
    PuzzleController& p = MakePuzzle(2, 2);
    Loosen(p, 1, {-3, 0, 0});
    // One loose piece is enough to refuse the start: the rules stay as they were and the moved
    // list is not touched.
    p.NonrandomPuzzle();
    EXPECT_FALSE(p.invertedRules);
    EXPECT_EQ(p.GetMovedPieces(), std::vector<int>{1});

    PuzzleController& q = MakePuzzle(2, 2, true, false, "Other");
    q.NonrandomPuzzle();
    EXPECT_TRUE(q.invertedRules);
    EXPECT_EQ(q.GetMovedPieces(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(q.GetUngroupedPieces(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(Near(T(q, 3).localPosition(), {1, -1, 0}));
}

TEST_F(PuzzleScatter, ReturnAllFinishesAtOnceAndTakesGroupedPiecesHomeToo) {
    PuzzleController& p = MakePuzzle(3, 1);
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {-4, 3, 0});
    Loosen(p, 2, {-8, -3, 0});
    p.TryToClampAllGroups();
    SceneObject& group = Holder(p, 0);
    ASSERT_NE(group.GetComponent<PuzzlePieceGroup>(), nullptr);
    p.ReturnAll();
    // The puzzle counts as assembled at once, before the glides end, and only the wait below
    // brings the pieces to their places.
    EXPECT_TRUE(p.IsAssembled());
    EXPECT_TRUE(group.destroyRequested());
    hw.StepSeconds(1.f);
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(T(p, id).parent(), &p.transform());
        EXPECT_TRUE(Near(T(p, id).localPosition(), p.pieces[static_cast<size_t>(id)].startPosition));
    }
}

TEST_F(PuzzleScatter, ReturnCurrentPieceSendsTheHeldPieceHomeWhileHeld) {
    PuzzleController& p = MakePuzzle(2, 1);
    p.randomizeRotation = true;
    p.ReturnCurrentPiece();  // nothing held: only the warning
    EXPECT_TRUE(hw.LogContains("No suitable piece for returning"));
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {-8, 3, 0});
    T(p, 0).SetLocalRotation(AngleAxis(30, {0, 0, 1}));
    hw.Step();
    p.ProcessPuzzle(Centre(p, 0), true, 0.f);
    p.ReturnCurrentPiece(0.f);
    // Sent home, the piece is no longer in the moved list, yet it stays the current one, because
    // the press that holds it has not been released.
    EXPECT_EQ(p.GetCurrentPiece(), &p.pieces[0]);
    EXPECT_EQ(p.GetMovedPieces(), std::vector<int>{1});
    EXPECT_TRUE(Equal(T(p, 0).localRotation(), Quat(1, 0, 0, 0)));
}

TEST_F(PuzzleScatter, ReturnCurrentPieceOfAHeldGroupSendsTheGroupHomeAndLetsGo) {
    PuzzleController& p = MakePuzzle(3, 1);
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {-4, 3, 0});
    Loosen(p, 2, {-9, 3, 0});
    p.TryToClampAllGroups();
    SceneObject& group = Holder(p, 0);
    hw.Step();
    p.ProcessPuzzle(Centre(p, 1), true, 0.f);
    p.ReturnCurrentPiece(0.f);
    // Unlike a single piece, a group is given up at once: it is being destroyed and must not stay
    // current. A new press then takes piece 2 with no release in between.
    EXPECT_EQ(p.GetCurrentPiece(), nullptr);
    EXPECT_EQ(p.GetMovedPieces(), std::vector<int>{2});
    EXPECT_TRUE(group.destroyRequested());
    for (int id : {0, 1}) {
        EXPECT_EQ(T(p, id).parent(), &p.transform());
        EXPECT_TRUE(Near(T(p, id).localPosition(), p.pieces[static_cast<size_t>(id)].startPosition));
    }
    EXPECT_EQ(p.ProcessPuzzle(Centre(p, 2), true, 0.f), PuzzleState::DragPiece);
}

TEST_F(PuzzleScatter, TheSeedGivesTheLayoutAndWithoutOneTheClocksSeedDoes) {
    auto layout = [&](std::optional<int> seed, const char* name) {
        PuzzleController& p = MakePuzzle(3, 2, true, false, name);
        p.randomizeRotation = true;
        p.scatterSeed = seed;
        p.DecomposePuzzle();
        hw.StepSeconds(1.f);
        // Adding the turned unit vector puts place and turn into one value: a piece at (2, 3, 0)
        // turned by 90 degrees gives (2, 4, 0). A difference in either makes the layouts unequal.
        std::vector<Vec3> at;
        for (int id = 0; id < 6; ++id)
            at.push_back(T(p, id).position() + T(p, id).rotation() * Vec3(1, 0, 0));
        p.sceneObject().SetActive(false);
        return at;
    };
    const std::vector<Vec3> five = layout(5, "A");
    EXPECT_EQ(layout(5, "B"), five);
    EXPECT_NE(layout(6, "C"), five);
    // With the clock's seed pinned to 5, a puzzle without a seed of its own must match the one
    // seeded with 5.
    world().random.FixClockSeed(5);
    EXPECT_EQ(layout(std::nullopt, "D"), five);
    world().random.FixClockSeed(std::nullopt);
    for (int i = 0; i < 20; ++i) {
        const int s = world().random.ClockSeed();
        EXPECT_GE(s, 0);
        EXPECT_LT(s, 1000);
    }
}

TEST_F(PuzzleScatter, EachAreaSpansItsBandBesideThePictureAndNoMore) {
    // Origins of the pieces (their images reach 1 unit right and down from them). The offsets are
    // set by hand so that every one of their parts shows.
    struct Range {
        float lo, hi;
    };
    struct Case {
        const char* what;
        int direction;  // 0 left, 1 right, 2 top, 3 bottom
    };
    const Case cases[] = {{"left", 0}, {"right", 1}, {"top", 2}, {"bottom", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleController& p = MakePuzzle(6, 5, false);
        p.autoHorizontalAreaOffset = p.autoVerticalAreaOffset = false;
        p.horizontalAreasSize = {3, 6, 5};
        p.horizontalAreaOffset = {0.7f, 0.4f, 1};
        p.verticalAreasSize = {8, 2.5f, 5};
        p.verticalAreaOffset = {0.3f, 0.6f, 1};
        p.Prepare();
        p.decomposeToLeft = c.direction == 0;
        p.decomposeToRight = c.direction == 1;
        p.decomposeToTop = c.direction == 2;
        p.decomposeToBottom = c.direction == 3;

        // The picture spans x 0..6 and y -5..0, its centre (3, -2.5).
        Range x{}, y{};
        switch (c.direction) {
            // The band is x -3.7 to -0.7, but a piece reaches 1 to the right of its origin, so the
            // origin stops at -1.7. Along y the limits are half a piece higher than the band's
            // -5.1 to 0.9, because the middle of the piece, not its origin, has to stay inside.
            case 0:
                x = {0 - 0.7f - 3, 0 - 0.7f - 1}, y = {-2.5f + 0.4f - 3 + 0.5f, -2.5f + 0.4f + 3 + 0.5f};
                break;
            // On this side the origin starts at the band's near edge, 6.7, and may go to 9.2:
            // there the piece's middle reaches the far edge at 9.7.
            case 1:
                x = {6 + 0.7f, 6 + 0.7f + 3 - 0.5f}, y = {-2.5f + 0.4f - 3 + 0.5f, -2.5f + 0.4f + 3 + 0.5f};
                break;
            // Here whole pieces fit in both directions: the origin is the top-left corner, so x
            // ends 1 before the right edge at 6.3 and y starts 1 above the lower edge at 1.6.
            case 2:
                x = {3 + 0.3f - 4, 3 + 0.3f + 4 - 1}, y = {0 + 0.6f + 1, 0 + 0.6f + 2.5f};
                break;
            default:
                x = {3 + 0.3f - 4, 3 + 0.3f + 4 - 1}, y = {-5 - 0.6f - 2.5f + 1, -5 - 0.6f};
                break;
        }
        Range seenX{1e9f, -1e9f}, seenY{1e9f, -1e9f};
        for (int seed = 1; seed <= 4; ++seed) {
            // Fixed seeds make the draws the same on every run, so the check for coming near the
            // ends cannot fail by chance. The true is needed from the second round on, when the
            // pieces are loose already.
            p.scatterSeed = seed;
            p.DecomposePuzzle(true);
            hw.StepSeconds(1.f);
            for (int id = 0; id < 30; ++id) {
                const Vec3 at = T(p, id).position();
                EXPECT_GE(at.x, x.lo - 1e-4f) << "piece " << id;
                EXPECT_LE(at.x, x.hi + 1e-4f) << "piece " << id;
                EXPECT_GE(at.y, y.lo - 1e-4f) << "piece " << id;
                EXPECT_LE(at.y, y.hi + 1e-4f) << "piece " << id;
                seenX = {std::min(seenX.lo, at.x), std::max(seenX.hi, at.x)};
                seenY = {std::min(seenY.lo, at.y), std::max(seenY.hi, at.y)};
            }
        }
        // 120 draws come close to both ends of each range.
        EXPECT_LT(seenX.lo, x.lo + 0.1f * (x.hi - x.lo));
        // For the left area the x range is 2 wide, so some piece has to lie below -3.5 and another
        // above -1.9. A band narrower than it should be passes the limits above and fails here.
        EXPECT_GT(seenX.hi, x.hi - 0.1f * (x.hi - x.lo));
        EXPECT_LT(seenY.lo, y.lo + 0.1f * (y.hi - y.lo));
        EXPECT_GT(seenY.hi, y.hi - 0.1f * (y.hi - y.lo));
        p.sceneObject().SetActive(false);
    }
}
