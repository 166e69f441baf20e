/*
 * Checks how the atlas packs pictures into shared square pages, reading the results back from the
 * page textures. Each picture is generated so that a pixel's colour gives its own position and a
 * tag for its entry, which makes a shifted, flipped or overwritten copy show up as a wrong colour.
 * The tests cover placement and borders, the opening of further pages, refused input, the region
 * reported as changed, and the white area used for plain colours.
 */
#include "platform/TextureAtlas.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessaro {
namespace {

// A picture whose every pixel says where it is (x in red, y in green, `tag` in blue).
std::vector<Color32> Numbered(int w, int h, std::uint8_t tag) {
    std::vector<Color32> p;
    // Rows are the outer loop, so pixel (x, y) lands at index y * w + x. Coordinates are cut to a
    // byte and would repeat past 255.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), tag, 255});
    return p;
}

bool Overlap(const AtlasRegion& a, const AtlasRegion& b) {
    // With their borders: no entry may sample another's pixels.
    const int k = TextureAtlas::kBorder;
    // Strict comparisons let bordered blocks touch: with a border of 1, a 10 wide entry at x = 1
    // and another at x = 13 give 12 < 12, so they do not overlap.
    return a.page == b.page && a.x - k < b.x + b.width + k && b.x - k < a.x + a.width + k &&
           a.y - k < b.y + b.height + k && b.y - k < a.y + a.height + k;
}

TEST(TextureAtlas, PacksEntriesApartWithTheirPixelsAndEdgeRepeatingBorders) {
    TextureAtlas atlas(128);
    const int sizes[][2] = {{10, 12}, {30, 5}, {7, 7}, {40, 20}, {3, 30}, {12, 10}, {60, 9}, {1, 1}};
    std::vector<AtlasRegion> placed;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const int w = sizes[i][0], h = sizes[i][1];
        auto r = atlas.Add(w, h, Numbered(w, h, static_cast<std::uint8_t>(i)));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->width, w);
        EXPECT_EQ(r->height, h);
        placed.push_back(*r);
    }
    // With borders the eight entries cover 2416 of the page's 16384 pixels, so a second page would
    // mean badly wasted space.
    ASSERT_EQ(atlas.pages().size(), 1u);
    const Texture& page = *atlas.pages()[0];
    for (size_t i = 0; i < placed.size(); ++i) {
        const AtlasRegion& r = placed[i];
        SCOPED_TRACE(i);
        for (size_t j = i + 1; j < placed.size(); ++j) EXPECT_FALSE(Overlap(r, placed[j])) << j;
        const auto tag = static_cast<std::uint8_t>(i);
        EXPECT_EQ(page.GetPixel32(r.x, r.y), (Color32{0, 0, tag, 255}));
        // For the 1 x 1 entry both are 0, so every corner and border check expects the same pixel.
        const auto right = static_cast<std::uint8_t>(r.width - 1),
                   top = static_cast<std::uint8_t>(r.height - 1);
        EXPECT_EQ(page.GetPixel32(r.x + r.width - 1, r.y + r.height - 1), (Color32{right, top, tag, 255}));
        // The border repeats the edge, as clamping a texture of its own would.
        EXPECT_EQ(page.GetPixel32(r.x - 1, r.y - 1), (Color32{0, 0, tag, 255}));
        EXPECT_EQ(page.GetPixel32(r.x + r.width, r.y + r.height - 1), (Color32{right, top, tag, 255}));
        EXPECT_EQ(page.GetPixel32(r.x + r.width - 1, r.y + r.height), (Color32{right, top, tag, 255}));
        EXPECT_EQ(page.GetPixel32(r.x + r.width, r.y + r.height), (Color32{right, top, tag, 255}));
        const RectF uv = r.uvRect();
        // Scaling by the page side turns the uv back into pixels, showing that it spans the
        // picture without its border.
        EXPECT_FLOAT_EQ(uv.x * 128.f, static_cast<float>(r.x));
        EXPECT_FLOAT_EQ(uv.height * 128.f, static_cast<float>(r.height));
    }
}

TEST(TextureAtlas, AFullPageGivesWayToANewOneAndWhatCannotFitAPageIsRefused) {
    TextureAtlas atlas(64);
    // 30 x 30 with borders is 32 x 32: four fill a page exactly.
    std::vector<AtlasRegion> placed;
    for (int i = 0; i < 5; ++i) {
        auto r = atlas.Add(30, 30, Numbered(30, 30, static_cast<std::uint8_t>(i)));
        ASSERT_TRUE(r);
        placed.push_back(*r);
    }
    ASSERT_EQ(atlas.pages().size(), 2u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(placed[static_cast<size_t>(i)].page, atlas.pages()[0]);
    EXPECT_EQ(placed[4].page, atlas.pages()[1]);
    // The first page's pictures stay as they were.
    EXPECT_EQ(atlas.pages()[0]->GetPixel32(placed[0].x + 3, placed[0].y + 4), (Color32{3, 4, 0, 255}));

    // A small entry still finds room on a page with space left.
    auto small = atlas.Add(4, 4, Numbered(4, 4, 9));
    ASSERT_TRUE(small);
    // Four 32 x 32 blocks leave nothing free on the first page, so only the second can take this
    // one.
    EXPECT_EQ(small->page, atlas.pages()[1]);

    EXPECT_TRUE(atlas.Add(62, 62, Numbered(62, 62, 1))) << "a page less its border fits";
    // 63 + 2 border pixels make 65, one more than the page side.
    EXPECT_FALSE(atlas.Add(63, 10, Numbered(63, 10, 1)));
    EXPECT_FALSE(atlas.Add(0, 10, {}));
    EXPECT_FALSE(atlas.Add(10, 10, Numbered(3, 3, 1))) << "fewer pixels than the size says";
    // The 62 x 62 entry needed an empty page and opened the third; the refused ones added none.
    EXPECT_EQ(atlas.pages().size(), 3u);
}

TEST(TextureAtlas, AnEntryMarksOnlyItsBlockChanged) {
    TextureAtlas atlas(64);
    auto first = atlas.Add(10, 10, Numbered(10, 10, 1));
    ASSERT_TRUE(first);
    const Texture& page = *first->page;
    page.RegionUploaded();  // as a renderer does once it holds the page
    // Taken before the second entry, so the version and region checks below measure that entry
    // alone.
    const std::uint64_t base = page.version();
    auto second = atlas.Add(20, 6, Numbered(20, 6, 2));
    ASSERT_TRUE(second);
    EXPECT_GT(page.version(), base);
    EXPECT_EQ(page.regionBase(), base);
    const auto changed = page.ChangedRegion();
    // The block includes the border: it starts one pixel before the entry and measures 20 + 2 by 6
    // + 2.
    EXPECT_EQ(changed, (std::array<int, 4>{second->x - 1, second->y - 1, 22, 8}));
}

TEST(TextureAtlas, PlainColoursSampleOpaqueWhite) {
    TextureAtlas atlas(64);
    atlas.Add(20, 20, Numbered(20, 20, 1));
    const RectF uv = atlas.WhiteUv();
    const Texture& page = *atlas.White().page;
    // Bilinear sampling blends neighbouring pixels, so the corners would pick up other colours if
    // the uv reached too near the edge of the white area.
    for (Vec2 at : {Vec2(uv.xMin(), uv.yMin()), Vec2(uv.xMax(), uv.yMax()), uv.center()})
        EXPECT_EQ(page.GetPixelBilinear(at.x, at.y).ToColor32(), (Color32{255, 255, 255, 255}));
}

}  // namespace
}  // namespace tessaro
