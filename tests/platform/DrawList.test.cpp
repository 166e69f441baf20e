#include "platform/DrawList.hpp"

#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "platform/Camera.hpp"
#include "platform/Drawable.hpp"
#include "platform/World.hpp"

using namespace tessaro;

namespace {
// Texture, place and colour stay the same from call to call, so batches made with it differ only
// by the clip in force.
void Draw(DrawList& list) {
    list.AddRect(nullptr, {0.f, 0.f, 10.f, 10.f}, ColorRGBA::White());
}
}  // namespace

TEST(DrawList, NestedClipsKeepOnlyWhatLiesWithinBoth) {
    DrawList list;
    list.PushClip({0.f, 0.f, 100.f, 50.f});
    Draw(list);
    // This clip spans x 80 to 130 and y 20 to 70. The outer one ends at 100 and 50, which leaves a
    // width of 20 and a height of 30.
    list.PushClip({80.f, 20.f, 50.f, 50.f});  // reaches past the outer clip on two sides
    Draw(list);
    list.PushClip({200.f, 0.f, 10.f, 10.f});  // wholly outside: nothing may show
    Draw(list);
    list.PopClip();
    Draw(list);
    list.PopClip();
    list.PopClip();
    Draw(list);

    const auto& b = list.batches();
    // Five draws give five batches: the fourth has the second's clip again but does not go back to
    // join it.
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0].clipRect, (RectF{0.f, 0.f, 100.f, 50.f}));
    EXPECT_EQ(b[1].clipRect, (RectF{80.f, 20.f, 20.f, 30.f}));
    // An empty intersection has to remain an active clip. Were it treated as no clip, the draw
    // would show everywhere.
    EXPECT_TRUE(b[2].clip);
    EXPECT_EQ(b[2].clipRect.width * b[2].clipRect.height, 0.f);
    EXPECT_EQ(b[3].clipRect, (RectF{80.f, 20.f, 20.f, 30.f})) << "popping gives back the intersection";
    EXPECT_FALSE(b[4].clip);
}

namespace {

// A sheet of 8 × 8 cells of 16 pixels; sprite i is cell i, drawn at 1 pixel per unit.
struct Sheet {
    std::shared_ptr<Texture> texture = Texture::Create(128, 128);
    // Each call refers to the same texture object, which is what lets different cells share a
    // batch. Integer division gives the row: cell 10 is column 2, row 1, so its rectangle starts
    // at (32, 16).
    std::shared_ptr<Sprite> Cell(int i) const {
        return Sprite::Create(texture,
                              {static_cast<float>(i % 8 * 16), static_cast<float>(i / 8 * 16), 16.f, 16.f},
                              {0.5f, 0.5f}, 1.f);
    }
};

// The reference returned is to the component inside the world, so a test can still move or
// recolour the sprite. It is valid only while that object lives.
SpriteDrawable& AddSprite(World& world, std::shared_ptr<Sprite> sprite, Vec3 position, int sortingOrder = 0) {
    SceneObject& o = world.CreateObject("sprite");
    o.transform().SetPosition(position);
    auto& d = o.AddComponent<SpriteDrawable>();
    d.sprite = std::move(sprite);
    d.sortingOrder = sortingOrder;
    return d;
}

}  // namespace

TEST(DrawList, SpritesOfOneSheetGoOutAsOneIndexedBatchInDepthOrder) {
    test::HeadlessWorld hw;
    World& world = hw.world();
    hw.MakeCamera(300.f);
    Sheet sheet;
    // Forty pieces with their shadows (drawn first, from the same sheet), at depths like a scatter's.
    std::vector<SpriteDrawable*> pieces;
    for (int i = 0; i < 40; ++i) {
        const Vec3 at{static_cast<float>(i * 5), 0.f, -0.001f * static_cast<float>(i)};
        // The shadow has its piece's depth, and the last shadow is nearer than piece 0. The lower
        // sorting order must therefore count before depth for all the shadows to come first.
        AddSprite(world, sheet.Cell(63), at + Vec3(4.f, -4.f, 0.f), -1);
        pieces.push_back(&AddSprite(world, sheet.Cell(i), at));
    }
    // One lifted toward the viewer, as a held piece is: drawn last, over the others.
    SpriteDrawable& held = *pieces[7];
    // Smaller z is nearer: piece 7 goes from -0.007 to -1.007, well in front of piece 39 at
    // -0.039.
    held.transform().SetPosition(held.transform().position() - Vec3(0.f, 0.f, 1.f));

    DrawList list;
    world.Render(list);
    ASSERT_EQ(list.batches().size(), 1u);
    const DrawBatch& b = list.batches()[0];
    EXPECT_EQ(b.texture, sheet.texture);
    ASSERT_EQ(b.vertices.size(), 80u * 4u) << "a quad's corners are shared by its two triangles";
    ASSERT_EQ(b.indices.size(), 80u * 6u);
    // Two triangles share corners 0 and 2. Each quad adds four to these numbers, so quad 2 uses 8,
    // 9, 10, 8, 10, 11.
    constexpr int kQuadOrder[6] = {0, 1, 2, 0, 2, 3};
    for (size_t q = 0; q < 80; ++q)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(b.indices[q * 6 + static_cast<size_t>(k)], static_cast<int>(q * 4) + kQuadOrder[k]);

    // The shadows first, then the pieces from the farthest (piece 0) to the nearest.
    auto uvOfQuad = [&](size_t q) { return b.vertices[q * 4].uv; };
    // Both are fractions of the sheet's width: a cell is 0.125 and half a texel about 0.0039. A
    // quad's first corner is moved in by that half texel wherever another cell adjoins.
    const float cell = 16.f / 128.f, half = 0.5f / 128.f;
    EXPECT_FLOAT_EQ(uvOfQuad(0).x, 7.f * cell + half);  // cell 63 = (7, 7)
    EXPECT_FLOAT_EQ(uvOfQuad(40).x, 0.f) << "piece 0 sits at the sheet's left edge: no inset there";
    // With piece 7 moved to the end, piece 39 is the last of those left in place, at quad 78.
    EXPECT_FLOAT_EQ(uvOfQuad(78).x, (39 % 8) * cell + half);
    EXPECT_FLOAT_EQ(uvOfQuad(79).x, 7.f * cell + half) << "the held piece is drawn last";
    // Pieces 7 and 39 are both in column 7, so x cannot tell them apart. Only piece 7 is in row 0,
    // where y is 0 and needs no inset.
    EXPECT_FLOAT_EQ(uvOfQuad(79).y, 0.f);

    // Another texture, and a clip, each start a batch of their own; going back to the sheet
    // starts another.
    DrawList mixed;
    world.Render(mixed);
    mixed.AddRect(Texture::Create(2, 2), {0.f, 0.f, 4.f, 4.f}, ColorRGBA::White());
    mixed.PushClip({0.f, 0.f, 50.f, 50.f});
    mixed.AddRect(sheet.texture, {0.f, 0.f, 4.f, 4.f}, ColorRGBA::White());
    mixed.PopClip();
    // It has the first batch's texture and no clip, but the two draws in between cover the same
    // corner of the screen, so it cannot join that batch.
    mixed.AddRect(sheet.texture, {0.f, 0.f, 4.f, 4.f}, ColorRGBA::White());
    EXPECT_EQ(mixed.batches().size(), 4u);
}

TEST(DrawList, ASpriteOfASheetSamplesOnlyWithinItsRectangle) {
    test::HeadlessWorld hw;
    World& world = hw.world();
    Camera& cam = hw.MakeCamera(300.f);
    auto texture = Texture::Create(64, 32);
    // Inside the texture on every side, at the left edge, and the whole texture.
    struct Case {
        RectF rect;
        RectF uv;      // expected, in texels
        RectF pixels;  // expected size on screen, in world units (1 a texel)
    };
    // Only sides with more texture beyond them move in by half a texel. The first rectangle's 16
    // to 32 becomes 16.5 to 31.5, 15 wide; the second keeps its left side at 0 and its top at 32,
    // so it loses half a texel each way.
    const Case cases[] = {
        {{16.f, 8.f, 16.f, 16.f}, {16.5f, 8.5f, 15.f, 15.f}, {16.5f, 8.5f, 15.f, 15.f}},
        {{0.f, 8.f, 16.f, 24.f}, {0.f, 8.5f, 15.5f, 23.5f}, {0.f, 8.5f, 15.5f, 23.5f}},
        {{0.f, 0.f, 64.f, 32.f}, {0.f, 0.f, 64.f, 32.f}, {0.f, 0.f, 64.f, 32.f}},
    };
    for (const Case& c : cases) {
        // With the pivot at the lower-left corner and one texel a unit, the full rectangle would
        // start exactly at the world origin; any offset measured below is the inset.
        SpriteDrawable& d =
            AddSprite(world, Sprite::Create(texture, c.rect, {0.f, 0.f}, 1.f), {0.f, 0.f, 0.f});
        DrawList list;
        d.Draw(list, cam);
        ASSERT_EQ(list.batches().size(), 1u);
        const auto& v = list.batches()[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        // Corners 0 and 2 are the lower-left and the upper-right. Multiplying by the texture's 64
        // x 32 turns their coordinates back into texels.
        EXPECT_FLOAT_EQ(v[0].uv.x * 64.f, c.uv.xMin()) << c.rect.x;
        EXPECT_FLOAT_EQ(v[0].uv.y * 32.f, c.uv.yMin()) << c.rect.x;
        EXPECT_FLOAT_EQ(v[2].uv.x * 64.f, c.uv.xMax()) << c.rect.x;
        EXPECT_FLOAT_EQ(v[2].uv.y * 32.f, c.uv.yMax()) << c.rect.x;
        // The geometry moves with the coordinates: one texel stays one unit wide.
        const Vec3 origin = cam.WorldToScreenPoint({0.f, 0.f, 0.f});
        // Dividing by the screen width of one world unit makes the sizes below independent of the
        // camera's zoom.
        const float perUnit = cam.WorldToScreenPoint({1.f, 0.f, 0.f}).x - origin.x;
        EXPECT_NEAR((v[2].position.x - v[0].position.x) / perUnit, c.pixels.width, 1e-2f) << c.rect.x;
        // Half a unit for the first rectangle (16.5 - 16), and zero for the two that start at the
        // texture's left edge.
        EXPECT_NEAR((v[0].position.x - origin.x) / perUnit, c.pixels.x - c.rect.x, 1e-2f) << c.rect.x;
        EXPECT_NEAR((v[2].position.y - v[0].position.y) / perUnit, c.pixels.height, 1e-2f) << c.rect.x;
        // This ends the life of d as well; the next case makes a sprite of its own.
        world.DestroyImmediate(&d.sceneObject());
    }
    // A texture drawn texel for texel (point filtering) has nothing to blend in.
    texture->filterMode = FilterMode::Point;
    SpriteDrawable& d =
        AddSprite(world, Sprite::Create(texture, cases[0].rect, {0.f, 0.f}, 1.f), {0.f, 0.f, 0.f});
    DrawList list;
    d.Draw(list, cam);
    // The same rectangle started at 16.5 under blending; now it keeps its exact edge at 16.
    EXPECT_FLOAT_EQ(list.batches()[0].vertices[0].uv.x * 64.f, 16.f);
}

TEST(DrawList, ASpriteDrawnSmallReadsTheLevelOfItsSize) {
    test::HeadlessWorld hw;
    World& world = hw.world();
    Camera& cam = hw.MakeCamera(300.f);
    auto texture = Texture::Create(256, 128);
    texture->BuildLevels(2);
    const Vec3 origin = cam.WorldToScreenPoint({0.f, 0.f, 0.f});
    // A sprite with this many texels a unit shows one texel per screen pixel; a multiple of it
    // packs that many texels into a pixel.
    const float pixelsPerUnit = cam.WorldToScreenPoint({1.f, 0.f, 0.f}).x - origin.x;
    const RectF rect{64.f, 32.f, 64.f, 64.f};
    // Pixels per unit of the sprite for 1, 2.5 and 8 texels a screen pixel.
    const std::pair<float, int> cases[] = {
        {pixelsPerUnit, 0}, {pixelsPerUnit * 2.5f, 1}, {pixelsPerUnit * 8.f, 2}};
    // A texel of level n spans 2^n texels of the full texture. At 2.5 texels a pixel the choice
    // lies between spans of 2 and 4, and the finer level 1 is taken.
    for (auto [ppu, level] : cases) {
        SpriteDrawable& d = AddSprite(world, Sprite::Create(texture, rect, {0.f, 0.f}, ppu), {0.f, 0.f, 0.f});
        DrawList list;
        d.Draw(list, cam);
        ASSERT_EQ(list.batches().size(), 1u);
        const DrawBatch& b = list.batches()[0];
        // Compared by address: the batch must point at the level itself, not at the full texture.
        EXPECT_EQ(b.texture.get(), &texture->Level(level)) << level;
        // The same coordinates, pulled in by half a texel of the level read.
        const float in = 0.5f * static_cast<float>(1 << level);
        // Coordinates are fractions of the texture, so they are scaled by the full 256 x 128
        // whatever the level. At level 2 the inset is 2, moving the left side from 64 to 66 and
        // the top from 96 to 94.
        EXPECT_FLOAT_EQ(b.vertices[0].uv.x * 256.f, rect.x + in) << level;
        EXPECT_FLOAT_EQ(b.vertices[2].uv.y * 128.f, rect.yMax() - in) << level;
        world.DestroyImmediate(&d.sceneObject());
    }
}

TEST(DrawList, AFrameIsTheSameAsTheLastOnlyWhenNothingInItChanged) {
    test::HeadlessWorld hw;
    World& world = hw.world();
    hw.MakeCamera(300.f);
    Sheet sheet;
    SpriteDrawable& a = AddSprite(world, sheet.Cell(1), {0.f, 0.f, 0.f});
    AddSprite(world, sheet.Cell(2), {20.f, 0.f, 0.f});
    DrawList shown, next;
    // The lists are reused, so each is emptied first; otherwise a new frame would be added to the
    // old one.
    auto render = [&](DrawList& list) {
        list.Clear();
        world.Render(list);
    };
    render(shown);
    render(next);
    EXPECT_TRUE(next.SameAs(shown));

    a.transform().SetPosition({0.5f, 0.f, 0.f});
    render(next);
    EXPECT_FALSE(next.SameAs(shown)) << "moved";
    // The shown list is brought up to date after each change, so that the next comparison can fail
    // only through its own change.
    render(shown);
    a.color = ColorRGBA(1.f, 1.f, 1.f, 0.5f);
    render(next);
    EXPECT_FALSE(next.SameAs(shown)) << "faded";
    render(shown);
    // No vertex moves here, so the comparison must also notice that the texture was applied again.
    sheet.texture->Apply();
    render(next);
    EXPECT_FALSE(next.SameAs(shown)) << "the sheet's pixels changed";
    render(shown);
    render(next);
    next.AddLine({0.f, 0.f}, {5.f, 5.f}, ColorRGBA::Red());
    EXPECT_FALSE(next.SameAs(shown)) << "a debug line";
}

TEST(DrawList, ADrawJoinsAnEarlierBatchOfItsSheetOnlyOverPixelsNothingLaterCovers) {
    // Equal in size and told apart only as objects, so batches have to go by the texture's
    // identity.
    auto a = Texture::Create(4, 4), b = Texture::Create(4, 4), c = Texture::Create(4, 4);
    auto rect = [](float x) { return RectF{x, 0.f, 10.f, 10.f}; };
    struct Draw {
        std::shared_ptr<Texture> texture;
        float x;
    };
    struct Case {
        const char* what;
        std::vector<Draw> draws;
        std::vector<std::vector<float>> batches;  // the x of each batch's draws, in order
    };
    // Rectangles are 10 wide in one row, so x alone decides what touches. In the second case the
    // draw at 25 overlaps the one spanning 20 to 30 and may not slip beneath it. In the last, 10.5
    // to 20.5 and 21 are half a pixel apart, which still counts as touching.
    const Case cases[] = {
        {"two sheets interleaved, apart: one batch each",
         {{a, 0.f}, {b, 20.f}, {a, 40.f}, {b, 60.f}, {a, 80.f}},
         {{0.f, 40.f, 80.f}, {20.f, 60.f}}},
        {"a draw over a later batch's draw keeps its place",
         {{a, 0.f}, {b, 20.f}, {a, 25.f}},
         {{0.f}, {20.f}, {25.f}}},
        {"a draw may pass several batches it does not touch",
         {{a, 0.f}, {b, 20.f}, {c, 40.f}, {a, 60.f}, {b, 80.f}},
         {{0.f, 60.f}, {20.f, 80.f}, {40.f}}},
        {"but not one it touches on the way",
         {{a, 0.f}, {b, 20.f}, {c, 60.f}, {a, 65.f}},
         {{0.f}, {20.f}, {60.f}, {65.f}}},
        {"a draw less than a pixel from a later one stays after it",
         {{a, 0.f}, {b, 10.5f}, {a, 21.f}},
         {{0.f}, {10.5f}, {21.f}}},
    };
    for (const Case& k : cases) {
        DrawList list;
        for (const Draw& d : k.draws) list.AddRect(d.texture, rect(d.x), ColorRGBA::White());
        ASSERT_EQ(list.batches().size(), k.batches.size()) << k.what;
        for (size_t i = 0; i < k.batches.size(); ++i) {
            const DrawBatch& batch = list.batches()[i];
            ASSERT_EQ(batch.vertices.size(), k.batches[i].size() * 4) << k.what << ", batch " << i;
            // Draws that join a batch keep the order of their calls, and a quad's first vertex has
            // its rectangle's own x.
            for (size_t q = 0; q < k.batches[i].size(); ++q)
                EXPECT_EQ(batch.vertices[q * 4].position.x, k.batches[i][q]) << k.what << ", batch " << i;
        }
    }

    // Nothing of the UI moves before the debug lines, which lie over the world.
    DrawList list;
    list.AddRect(a, rect(0.f), ColorRGBA::White());
    list.AddRect(b, rect(20.f), ColorRGBA::White());
    list.MarkLinesHere();
    // It touches nothing, so without the mark it would have joined the first batch.
    list.AddRect(a, rect(40.f), ColorRGBA::White());
    EXPECT_EQ(list.batches().size(), 3u);
    // Nor does a draw join a batch under another clip.
    list.PushClip({0.f, 0.f, 200.f, 200.f});
    list.AddRect(b, rect(80.f), ColorRGBA::White());
    list.PopClip();
    list.AddRect(b, rect(100.f), ColorRGBA::White());
    // The last draw could match only the second batch in texture and clip, and that one lies
    // before the mark; so it starts the fifth.
    EXPECT_EQ(list.batches().size(), 5u);
}

// A batch of many draws answers "does this touch you" from a grid of screen cells over its boxes:
// the answer must be the one a test of every box gives, near cell edges, far out, with a box too
// wide to file, and after the list is cleared for the next frame.
TEST(DrawList, ADrawPassesABatchOfManyDrawsOnlyWhereItTouchesNone) {
    auto a = Texture::Create(4, 4), b = Texture::Create(4, 4);
    // Sheet b: 20 × 12 squares of 10 pixels, 30 apart, from (-300, -200), and one wide strip.
    std::vector<RectF> boxes;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            boxes.push_back(
                {-300.f + 30.f * static_cast<float>(x), -200.f + 30.f * static_cast<float>(y), 10.f, 10.f});
    boxes.push_back({-300.f, 400.f, 2000.f, 5.f});
    auto build = [&](DrawList& list, float shift) {
        list.AddRect(a, {-1000.f, -1000.f, 10.f, 10.f}, ColorRGBA::White());
        for (const RectF& r : boxes)
            list.AddRect(b, {r.x + shift, r.y, r.width, r.height}, ColorRGBA::White());
    };
    struct Probe {
        const char* what;
        RectF box;
        bool joins;  // moves before sheet b's batch into sheet a's
    };
    const Probe probes[] = {
        {"in a gap", {-288.f, -188.f, 6.f, 6.f}, true},
        {"half a pixel from a square, across a cell edge", {-289.5f, -198.f, 5.f, 5.f}, false},
        {"over a square far from the first", {268.f, 130.f, 4.f, 4.f}, false},
        {"on the wide strip", {900.f, 402.f, 4.f, 4.f}, false},
        {"far beyond everything", {5000.f, 5000.f, 4.f, 4.f}, true},
        {"large, over many cells", {-400.f, -400.f, 900.f, 900.f}, false},
    };
    for (const Probe& p : probes) {
        DrawList list;
        build(list, 0.f);
        list.AddRect(a, p.box, ColorRGBA::White());
        EXPECT_EQ(list.batches().size(), p.joins ? 2u : 3u) << p.what;
    }
    // The next frame's boxes lie elsewhere: the last frame's leave nothing behind (the batch of
    // many draws comes first here, so that the next frame's second batch reuses its memory).
    DrawList list;
    for (const RectF& r : boxes) list.AddRect(b, r, ColorRGBA::White());
    list.AddRect(a, {-288.f, -188.f, 6.f, 6.f}, ColorRGBA::White());  // asks: the grid is filed
    list.Clear();
    build(list, 15.f);
    list.AddRect(a, {-300.f, -200.f, 10.f, 10.f}, ColorRGBA::White());
    EXPECT_EQ(list.batches().size(), 2u);
    list.AddRect(a, {-285.f, -200.f, 10.f, 10.f}, ColorRGBA::White());
    EXPECT_EQ(list.batches().size(), 3u);
}

// A soft shadow drawn at a texel a pixel or more is read texel by texel, in a batch of its own
// beside the filtered draws of the same texture; drawn larger it is filtered like any sprite.
TEST(DrawList, ASpriteWithoutFineDetailIsPointSampledOnlyWhenDrawnReduced) {
    test::HeadlessWorld hw;
    World& world = hw.world();
    Camera& cam = hw.MakeCamera(300.f);  // one world unit a pixel
    auto texture = Texture::Create(64, 64);
    struct Case {
        const char* what;
        float pixelsPerUnit;  // texels a pixel
        bool plain;           // without the setting
        bool pointSampled;
    };
    const Case cases[] = {
        {"a little more than a texel a pixel", 1.25f, false, true},
        {"three texels a pixel", 3.f, false, true},
        {"a texel over two pixels", 0.5f, false, false},
        {"a plain sprite, reduced", 3.f, true, false},
    };
    for (const Case& c : cases) {
        SpriteDrawable& d =
            AddSprite(world, Sprite::Create(texture, {0.f, 0.f, 64.f, 64.f}, {0.f, 0.f}, c.pixelsPerUnit),
                      {0.f, 0.f, 0.f});
        d.pointSampledWhenReduced = !c.plain;
        DrawList list;
        d.Draw(list, cam);
        ASSERT_EQ(list.batches().size(), 1u) << c.what;
        EXPECT_EQ(list.batches()[0].pointSampled, c.pointSampled) << c.what;
        // The same texture filtered, beside it: another batch.
        list.AddRect(texture, {200.f, 0.f, 10.f, 10.f}, ColorRGBA::White());
        EXPECT_EQ(list.batches().size(), c.pointSampled ? 2u : 1u) << c.what;
        d.sceneObject().SetActive(false);
    }
}
