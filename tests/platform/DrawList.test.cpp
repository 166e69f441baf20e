#include "platform/DrawList.hpp"

#include <gtest/gtest.h>

using namespace tessaro;

namespace {
void Draw(DrawList& list) {
    list.AddRect(nullptr, {0.f, 0.f, 10.f, 10.f}, ColorRGBA::White());
}
}  // namespace

TEST(DrawList, NestedClipsKeepOnlyWhatLiesWithinBoth) {
    DrawList list;
    list.PushClip({0.f, 0.f, 100.f, 50.f});
    Draw(list);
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
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0].clipRect, (RectF{0.f, 0.f, 100.f, 50.f}));
    EXPECT_EQ(b[1].clipRect, (RectF{80.f, 20.f, 20.f, 30.f}));
    EXPECT_TRUE(b[2].clip);
    EXPECT_EQ(b[2].clipRect.width * b[2].clipRect.height, 0.f);
    EXPECT_EQ(b[3].clipRect, (RectF{80.f, 20.f, 20.f, 30.f})) << "popping gives back the intersection";
    EXPECT_FALSE(b[4].clip);
}
