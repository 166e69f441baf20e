// Shadows under joined pieces: a piece whose eight neighbours in the picture lie in its group has
// its shadow wholly under them, and the table draws it no more.
#include <set>
#include <utility>

#include "PuzzleTestKit.hpp"
#include "engine/PuzzlePieceGroup.hpp"
#include "platform/DrawList.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

constexpr int kSide = 5;

class PuzzleShadows : public PuzzleTest {
  protected:
    std::shared_ptr<Texture> shadowPixels = Texture::Create(64, 64);

    // A 5 x 5 puzzle whose pieces carry a shadow as the generator lays one: the first child, a
    // little down-right, its image reaching `reach` world units past the cell on every side.
    PuzzleController& MakeShadowedPuzzle(float reach = 0.2f) {
        PuzzleController& p = MakePuzzle(kSide, kSide);
        const float side = 100.f * (1.f + 2.f * reach);
        for (PuzzlePiece& piece : p.pieces) {
            Transform& t = Must(piece.transform.get());
            SceneObject& shadow = world().CreateObject(t.sceneObject().name() + "_Shadow", &t);
            shadow.transform().SetLocalPosition({0.1f, -0.1f, 1.f});
            auto& d = shadow.AddComponent<SpriteDrawable>();
            d.sprite = Sprite::Create(shadowPixels, {0, 0, side, side},
                                      {100.f * reach / side, 1.f - 100.f * reach / side}, 100.f);
            d.sortingOrder = -1;
        }
        if (!Camera::Main()) hw.MakeCamera(60.f);
        return p;
    }

    static int Id(int row, int col) { return row * kSide + col; }

    // Loosens the pieces as they lie at home, shifted together, and joins them into one group: each
    // onto a neighbour joined before it.
    static void Join(PuzzleController& p, const std::vector<std::pair<int, int>>& cells) {
        std::set<std::pair<int, int>> joined;
        for (auto [r, c] : cells) {
            const int id = Id(r, c);
            Loosen(p, id, p.pieces[static_cast<size_t>(id)].startPosition + Vec3(20.f, 3.f, 0.f));
            for (auto n :
                 {std::pair{r, c - 1}, std::pair{r - 1, c}, std::pair{r, c + 1}, std::pair{r + 1, c}})
                if (joined.count(n)) {
                    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(
                        p.pieces[static_cast<size_t>(id)],
                        p.pieces[static_cast<size_t>(Id(n.first, n.second))], p))
                        << r << ", " << c;
                    break;
                }
            joined.insert({r, c});
        }
    }

    static std::vector<std::pair<int, int>> Block(int r0, int c0, int r1, int c1) {
        std::vector<std::pair<int, int>> cells;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) cells.push_back({r, c});
        return cells;
    }

    // The pieces whose shadows the table draws now (a frame run first).
    std::set<int> DrawnShadows(PuzzleController& p) {
        hw.Step(1);
        DrawList list;
        world().Render(list);
        int quads = 0;
        for (const DrawBatch& b : list.batches())
            if (b.texture.get() == shadowPixels.get()) quads += static_cast<int>(b.triangleCount() / 2);
        std::set<int> drawn;
        for (size_t i = 0; i < p.pieces.size(); ++i) {
            const auto* s =
                T(p, static_cast<int>(i)).GetChild(0)->sceneObject().GetComponent<SpriteDrawable>();
            if (s && s->isActiveAndEnabled() && !s->covered) drawn.insert(static_cast<int>(i));
        }
        EXPECT_EQ(quads, static_cast<int>(drawn.size())) << "the flag decides what is drawn";
        return drawn;
    }

    static std::set<int> AllBut(std::set<int> hidden) {
        std::set<int> all;
        for (int i = 0; i < kSide * kSide; ++i)
            if (!hidden.count(i)) all.insert(i);
        return all;
    }
};

}  // namespace

TEST_F(PuzzleShadows, OnlyAPieceWithAllEightNeighboursInItsGroupHidesItsShadow) {
    auto without = [](std::vector<std::pair<int, int>> cells, std::pair<int, int> gone) {
        std::erase(cells, gone);
        return cells;
    };
    const struct Case {
        const char* name;
        std::vector<std::vector<std::pair<int, int>>> groups;
        std::set<int> hidden;
    } cases[] = {
        {"a 3 x 3 group hides its centre's only", {Block(1, 1, 3, 3)}, {Id(2, 2)}},
        {"one diagonal neighbour loose", {without(Block(1, 1, 3, 3), {3, 3})}, {}},
        {"one side neighbour in another group", {without(Block(1, 1, 3, 3), {2, 3}), Block(2, 3, 2, 4)}, {}},
        {"a corner 3 x 3 hides its centre's only", {Block(0, 0, 2, 2)}, {Id(1, 1)}},
        {"the whole picture: its edge keeps its shadows",
         {Block(0, 0, 4, 4)},
         {Id(1, 1), Id(1, 2), Id(1, 3), Id(2, 1), Id(2, 2), Id(2, 3), Id(3, 1), Id(3, 2), Id(3, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PuzzleController& p = MakeShadowedPuzzle();
        EXPECT_EQ(DrawnShadows(p), AllBut({}));
        for (const auto& g : c.groups) Join(p, g);
        EXPECT_EQ(DrawnShadows(p), AllBut(c.hidden));
        world().Destroy(&p.sceneObject());
        hw.Step(1);
    }
}

TEST_F(PuzzleShadows, TheShadowComesBackWhenTheGroupGoes) {
    PuzzleController& p = MakeShadowedPuzzle();
    for (int i = 0; i < kSide * kSide; ++i) Loosen(p, i, {30.f + 2.f * static_cast<float>(i), 0.f, 0.f});
    const TableSnapshot apart = p.TakeSnapshot();
    Join(p, Block(1, 1, 3, 3));
    ASSERT_EQ(DrawnShadows(p), AllBut({Id(2, 2)}));
    const TableSnapshot joined = p.TakeSnapshot();

    // Undone and redone.
    ASSERT_TRUE(p.RestoreSnapshot(apart));
    EXPECT_EQ(DrawnShadows(p), AllBut({}));
    ASSERT_TRUE(p.RestoreSnapshot(joined));
    EXPECT_EQ(DrawnShadows(p), AllBut({Id(2, 2)}));
    // A neighbour sent home leaves the group: the centre's shadow shows, the one at home has none.
    p.ReturnPiece(Id(2, 1), 0.f);
    hw.Step(2);
    EXPECT_EQ(DrawnShadows(p), AllBut({Id(2, 1)}));
}

TEST_F(PuzzleShadows, AShadowReachingPastItsNeighboursStaysDrawn) {
    // Offset 0.1 down-right, reaching 0.95 past the cell: its far edge lies beyond the next cells.
    PuzzleController& p = MakeShadowedPuzzle(0.95f);
    Join(p, Block(0, 0, 4, 4));
    EXPECT_EQ(DrawnShadows(p), AllBut({}));
}
