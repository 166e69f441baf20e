/*
 * Checks how an AnimationPlayer poses a window and its title from a clip, and how a single track
 * is evaluated between and beyond its keys. The fixture steps a quarter of a second per frame, so
 * each expected pose can be worked out from the clip's keys.
 */
#include "platform/ui/Animation.hpp"

#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "platform/ui/Image.hpp"
#include "ui/UiBuilders.hpp"

namespace tessaro {
namespace {

using test::HeadlessWorld;

// A window that grows from nothing to full size over one second while its title slides in.
std::shared_ptr<AnimationClip> PopIn() {
    // The empty path moves the player's own object, and "title" the child of that name.
    AnimationTrack scale{"", AnimatedProperty::LocalScale, {{0.f, 0.f}, {1.f, 1.f}}};
    AnimationTrack slide{"title", AnimatedProperty::AnchoredPositionX, {{0.f, -100.f}, {0.5f, 0.f}}};
    return AnimationClip::Create("PopIn", 1.f, {scale, slide});
}

class AnimationTest : public ::testing::Test {
  protected:
    HeadlessWorld hw{{.frameStep = 0.25f}};
    SceneObject& window = hw.world().CreateObject("window");
    SceneObject& title = test::MakeElement(hw.world(), "title", window.transform(), {0.f, 0.f}, {10.f, 10.f});
    std::shared_ptr<AnimationClip> clip = PopIn();
    float scale() const { return window.transform().localScale().x; }
    float titleX() const { return test::Get<RectTransform>(title).anchoredPosition.x; }
};

TEST_F(AnimationTest, PlaysOnEnableWithGameTimeAndHoldsTheLastPose) {
    auto& player = window.AddComponent<AnimationPlayer>();
    player.Play(clip);
    EXPECT_FLOAT_EQ(scale(), 0.f);
    hw.Step();
    EXPECT_FLOAT_EQ(scale(), 0.25f);
    // The slide lasts only 0.5 s, so at 0.25 s it is halfway from -100 to 0.
    EXPECT_FLOAT_EQ(titleX(), -50.f);
    hw.world().time.SetTimeScale(0.f);  // paused: the pose stands still
    hw.Step(3);
    EXPECT_FLOAT_EQ(scale(), 0.25f);
    hw.world().time.SetTimeScale(1.f);
    // Four frames take the time from 0.25 to 1.25 s, past the clip's end.
    hw.Step(4);
    EXPECT_FLOAT_EQ(scale(), 1.f);
    EXPECT_FALSE(player.isPlaying());

    // Shown again, the window replays its clip from the start.
    window.SetActive(false);
    window.SetActive(true);
    // No Step has run since SetActive, so enabling itself applies the first pose.
    EXPECT_FLOAT_EQ(scale(), 0.f);
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(AnimationTest, SettingAStateTimeShowsThatPoseAtOnce) {
    auto& player = window.AddComponent<AnimationPlayer>();
    player.clip = clip;
    player.SetStateTime(clip, 1.f);
    EXPECT_FLOAT_EQ(scale(), 1.f);
    EXPECT_FLOAT_EQ(titleX(), 0.f);
    // Another clip's state keeps its own time and does not touch the pose.
    auto other = AnimationClip::Create("Other", 2.f, {{"", AnimatedProperty::LocalScale, {{0.f, 5.f}}}});
    player.SetStateTime(other, 0.5f);
    // Had the other clip been applied, the scale would be 5.
    EXPECT_FLOAT_EQ(scale(), 1.f);
    EXPECT_FLOAT_EQ(player.StateTime(other), 0.5f);
    EXPECT_FLOAT_EQ(player.StateTime(clip), 1.f);
}

TEST(AnimationTrack, InterpolatesLinearlyAndHoldsBeyondItsKeys) {
    // Two keys at time 2 make a jump: the value climbs to 1 there, then holds the last key's 3.
    AnimationTrack t{"", AnimatedProperty::Alpha, {{1.f, 0.f}, {2.f, 1.f}, {2.f, 3.f}}};
    EXPECT_FLOAT_EQ(t.Evaluate(0.f), 0.f);
    EXPECT_FLOAT_EQ(t.Evaluate(1.5f), 0.5f);
    EXPECT_FLOAT_EQ(t.Evaluate(9.f), 3.f);
    EXPECT_FLOAT_EQ(AnimationTrack{}.Evaluate(1.f), 0.f);
}

}  // namespace
}  // namespace tessaro
