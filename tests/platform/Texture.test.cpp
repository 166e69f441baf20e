#include "platform/Texture.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/LargeBuffer.hpp"

using namespace tessaro;

namespace {
// 2 × 2: red, green on the bottom row; blue, white on the top row.
Texture Quad() {
    Texture t(2, 2);
    t.SetPixel(0, 0, {1, 0, 0, 1});
    t.SetPixel(1, 0, {0, 1, 0, 1});
    t.SetPixel(0, 1, {0, 0, 1, 1});
    t.SetPixel(1, 1, {1, 1, 1, 1});
    return t;
}
}  // namespace

TEST(Texture, BilinearSampleAtTexelCentresGivesThePixel) {
    Texture t = Quad();
    EXPECT_EQ(t.GetPixelBilinear(0.25f, 0.25f), ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(t.GetPixelBilinear(0.75f, 0.75f), ColorRGBA(1, 1, 1, 1));
    // Half way between the two bottom texels.
    EXPECT_EQ(t.GetPixelBilinear(0.5f, 0.25f), ColorRGBA(0.5f, 0.5f, 0, 1));
}

TEST(Texture, BilinearEdgesFollowTheWrapMode) {
    struct Case {
        WrapMode mode;
        float u, v;
        ColorRGBA expected;
    };
    const Case cases[] = {
        // At u = 0 the sample lies half a texel left of texel 0.
        {WrapMode::Clamp, 0.f, 0.25f, {1, 0, 0, 1}},         // clamped: texel 0 only
        {WrapMode::Repeat, 0.f, 0.25f, {0.5f, 0.5f, 0, 1}},  // wraps to texel 1: half red, half green
        {WrapMode::Clamp, 1.f, 0.75f, {1, 1, 1, 1}},
        {WrapMode::Repeat, 1.f, 0.75f, {0.5f, 0.5f, 1, 1}},  // white and blue
        {WrapMode::Repeat, 1.25f, 0.25f, {1, 0, 0, 1}},      // a whole turn further
    };
    for (const Case& c : cases) {
        Texture t = Quad();
        t.wrapMode = c.mode;
        ColorRGBA got = t.GetPixelBilinear(c.u, c.v);
        EXPECT_EQ(got, c.expected) << "mode " << static_cast<int>(c.mode) << " at " << c.u << "," << c.v
                                   << " got " << got.r << " " << got.g << " " << got.b << " " << got.a;
    }
}

TEST(Texture, BlocksReadRowsFromTheBottomAndRefuseOutsideRects) {
    Texture t = Quad();
    auto top = t.GetPixels(0, 1, 2, 1);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0], ColorRGBA(0, 0, 1, 1));
    EXPECT_TRUE(t.GetPixels(1, 1, 2, 1).empty());
    EXPECT_TRUE(t.GetPixels(-1, 0, 1, 1).empty());
    std::uint64_t v = t.version();
    t.Apply();
    EXPECT_GT(t.version(), v);
}

TEST(Texture, LevelsHalveTheSidesWhileTheyCanAndWeighColoursByAlpha) {
    Texture t(8, 12);
    t.SetPixel32(0, 0, {255, 0, 0, 255});  // one opaque red among three transparent greens
    t.SetPixel32(1, 0, {0, 255, 0, 0});
    t.SetPixel32(0, 1, {0, 255, 0, 0});
    t.SetPixel32(1, 1, {0, 255, 0, 0});
    t.SetPixel32(2, 0, {0, 0, 200, 0});  // all four transparent: their plain mean
    t.SetPixel32(3, 0, {0, 0, 100, 0});
    t.wrapMode = WrapMode::Clamp;
    t.releasePixelsAfterUpload = true;
    t.BuildLevels(4);
    ASSERT_EQ(t.levels.size(), 2u) << "8 x 12, 4 x 6, 2 x 3: 3 rows do not halve";
    EXPECT_EQ(t.levels[1]->width(), 2);
    EXPECT_EQ(t.levels[1]->height(), 3);
    EXPECT_EQ(t.levels[0]->wrapMode, WrapMode::Clamp);
    EXPECT_TRUE(t.levels[1]->releasePixelsAfterUpload);
    const Color32 red = t.levels[0]->GetPixel32(0, 0);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.a, 64);
    const Color32 clear = t.levels[0]->GetPixel32(1, 0);
    EXPECT_EQ(clear.b, 75);
    EXPECT_EQ(clear.a, 0);

    // The level a sprite reads: two texels a pixel or more take the next one, as far as they go.
    const std::pair<float, int> picks[] = {{0.5f, 0}, {1.9f, 0}, {2.f, 1}, {3.9f, 1}, {4.f, 2}, {50.f, 2}};
    for (auto [texelsPerPixel, level] : picks) EXPECT_EQ(t.LevelFor(texelsPerPixel), level) << texelsPerPixel;
}

TEST(Colour, EqualityUsesTheSquaredThreshold) {
    EXPECT_EQ(ColorRGBA(0.5f, 0.5f, 0.5f, 1.f), ColorRGBA(0.500009f, 0.5f, 0.5f, 1.f));
    EXPECT_NE(ColorRGBA(0.5f, 0.5f, 0.5f, 1.f), ColorRGBA(0.50002f, 0.5f, 0.5f, 1.f));
    EXPECT_EQ(ColorRGBA(1.2f, -1.f, 0.5f, 1.f).ToColor32(), (Color32{255, 0, 128, 255}));
}

TEST(Box3, TouchingBoxesIntersectAndGrowEnclosesBoth) {
    Box3 a({0, 0, 0}, {2, 2, 2});
    Box3 b({2, 0, 0}, {2, 2, 2});  // faces touch at x = 1
    Box3 c({2.01f, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(a.Intersects(b));
    EXPECT_FALSE(a.Intersects(c));
    a.Encapsulate(c);
    EXPECT_TRUE(Equal(a.min(), Vec3(-1, -1, -1)));
    EXPECT_TRUE(Equal(a.max(), Vec3(3.01f, 1, 1)));
}

TEST(Quat, EulerDegreesAreWithinZeroTo360) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {{{0, 0, 90}, {0, 0, 90}},
                          {{0, 0, -90}, {0, 0, 270}},
                          {{0, 0, 370}, {0, 0, 10}},
                          {{30, 0, 0}, {30, 0, 0}},
                          {{10, 20, 30}, {10, 20, 30}}};
    for (const Case& c : cases) {
        Vec3 e = EulerDegrees(QuatFromEuler(c.in));
        EXPECT_NEAR(e.x, c.out.x, 1e-3f);
        EXPECT_NEAR(e.y, c.out.y, 1e-3f);
        EXPECT_NEAR(e.z, c.out.z, 1e-3f);
    }
}

TEST(LargeBuffer, OnlyWholePagesInsideTheSpanGoBackAndReadAsZero) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> buffer(10 * page, 0xAB);
    // A span that starts and ends inside pages: only the whole pages between go.
    const auto base = reinterpret_cast<std::uintptr_t>(buffer.data());
    const size_t lead = (page - base % page) % page;  // bytes before the first page boundary
    const size_t from = lead + page / 2, bytes = 4 * page;
    GiveBackPages(buffer.data() + from, bytes);
    const size_t first = lead + page, last = lead + 4 * page;  // the three whole pages inside
    std::vector<unsigned char> resident(3);
    ASSERT_EQ(mincore(buffer.data() + first, last - first, resident.data()), 0);
    for (unsigned char r : resident) EXPECT_EQ(r & 1, 0) << "a page given back is not resident";
    for (size_t i = 0; i < buffer.size(); ++i) {
        const bool gone = i >= first && i < last;
        if (buffer[i] != (gone ? 0 : 0xAB)) {
            ADD_FAILURE() << "byte " << i << " of the buffer reads " << int{buffer[i]};
            break;
        }
    }
    // Less than a page, or nothing: nothing goes.
    GiveBackPages(buffer.data() + lead + 5 * page + 1, page - 1);
    GiveBackPages(buffer.data(), 0);
    EXPECT_EQ(buffer[lead + 5 * page + 1], 0xAB);
}

TEST(LargeBuffer, FreeHeapGoesBackOnceTheProcessHasGrownByTheSlack) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the sanitizer's allocator, or not glibc's";
#else
    auto resident = [] { return FreeHeapGiver::ResidentBytes(); };
    FreeHeapGiver giver(size_t{4} << 20);
    giver.Check();  // whatever the test program freed before
    // 32 MB in blocks below the size glibc maps on their own, touched; every other one freed, so
    // that the free memory lies between blocks in use and trimming the heap's top cannot return it.
    std::vector<std::unique_ptr<char[]> > blocks;
    for (int i = 0; i < 512; ++i) {
        blocks.emplace_back(new char[64 * 1024]);
        std::memset(blocks.back().get(), 1, 64 * 1024);
    }
    for (size_t i = 0; i < blocks.size(); i += 2) blocks[i].reset();
    const size_t before = resident();
    EXPECT_TRUE(giver.Check());
    EXPECT_GT(before, resident() + (size_t{12} << 20)) << "16 MB were freed";
    EXPECT_FALSE(giver.Check()) << "nothing freed since";
    // The same memory taken again, touched and freed again: the heap's free total is as before,
    // but the process has grown by it.
    for (size_t i = 0; i < blocks.size(); i += 2) {
        blocks[i].reset(new char[64 * 1024]);
        std::memset(blocks[i].get(), 2, 64 * 1024);
    }
    for (size_t i = 0; i < blocks.size(); i += 2) blocks[i].reset();
    const size_t again = resident();
    EXPECT_TRUE(giver.Check());
    EXPECT_GT(again, resident() + (size_t{12} << 20));
#endif
}
