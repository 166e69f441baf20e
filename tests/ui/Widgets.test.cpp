/*
 * Drives buttons, canvas groups, toggles and sliders with simulated mouse input and checks their
 * state, looks and events. The fixture's canvas matches the 800 x 600 screen, so an element at
 * position (0, 0) is centred on pixel (400, 300), where most clicks land. Input takes effect when
 * the world is stepped, so the tests step before reading results; calls such as Press() and
 * SetValue() are checked without a step.
 */
#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Toggle.hpp"
#include "ui/UiBuilders.hpp"

namespace tessaro {
namespace {

using test::HeadlessWorld;
using test::MakeCanvas;
using test::MakeElement;

class WidgetTest : public ::testing::Test {
  protected:
    HeadlessWorld hw{{.screenWidth = 800, .screenHeight = 600}};
    Canvas& canvas = MakeCanvas(hw.world(), {800.f, 600.f});

    SceneObject& Element(const char* name, Vec2 pos, Vec2 size) {
        SceneObject& o = MakeElement(hw.world(), name, canvas.transform(), pos, size);
        // The image gives the pointer something to hit, and it carries the tint and sprite that a
        // button changes.
        o.AddComponent<Image>();
        return o;
    }
    // Press and release fall into the same step. Tests that look at the state in between send the
    // two events separately.
    void Click(Vec2 p) {
        hw.MouseDown(p);
        hw.MouseUp(p);
        hw.Step();
    }
};

TEST_F(WidgetTest, ButtonShowsHoverPressedAndDisabledLooks) {
    SceneObject& o = Element("button", {0.f, 0.f}, {200.f, 100.f});
    Image& image = *o.GetComponent<Image>();
    auto normal = Sprite::Create(Texture::Create(4, 4), {0, 0, 4, 4}, {0.5f, 0.5f});
    auto pressed = Sprite::Create(Texture::Create(4, 4), {0, 0, 4, 4}, {0.5f, 0.5f});
    image.sprite = normal;
    Button& button = o.AddComponent<Button>();
    button.spriteState.pressedSprite = pressed;
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    // Applies the resting look before the mouse has been moved, as the baseline for the later
    // tints.
    hw.Step();
    EXPECT_EQ(image.stateTint, button.colors.normalColor);

    hw.MouseMove({400.f, 300.f});
    hw.Step();
    EXPECT_EQ(button.currentSelectionState(), SelectionState::Highlighted);
    EXPECT_EQ(image.stateTint, button.colors.highlightedColor);

    hw.MouseDown({400.f, 300.f});
    hw.Step();
    EXPECT_EQ(button.currentSelectionState(), SelectionState::Pressed);
    EXPECT_EQ(image.stateTint, button.colors.pressedColor);
    // A press changes both the tint and the sprite here, because a pressed sprite was set.
    EXPECT_EQ(image.sprite, pressed);

    hw.MouseUp({400.f, 300.f});
    hw.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image.sprite, normal);  // the swap is undone

    button.interactable = false;
    // The disabled tint is read after a step, since interactable is a plain field.
    hw.Step();
    EXPECT_EQ(image.stateTint, button.colors.disabledColor);
    Click({400.f, 300.f});
    EXPECT_EQ(clicks, 1);
    // Calling Press() from code obeys interactable as well, so a disabled button cannot be
    // triggered that way.
    button.Press();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, CanvasGroupMakesItsWidgetsInert) {
    SceneObject& panel = MakeElement(hw.world(), "panel", canvas.transform(), {0.f, 0.f}, {400.f, 400.f});
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    SceneObject& o = MakeElement(hw.world(), "button", panel.transform(), {0.f, 0.f}, {100.f, 100.f});
    o.AddComponent<Image>();
    int clicks = 0;
    o.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    // The group's flag reaches the button below it, although the button's own interactable is
    // never touched.
    group.interactable = false;
    Click({400.f, 300.f});
    EXPECT_EQ(clicks, 0);
    group.interactable = true;
    group.blocksRaycasts = false;  // the pointer passes through the whole group
    Click({400.f, 300.f});
    // The count is still 0: neither an inert group nor one that lets the pointer through delivers
    // the click. Only the last click, with both flags on, counts.
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(hw.input().IsPointerOverUI());
    group.blocksRaycasts = true;
    Click({400.f, 300.f});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, ToggleFlipsOnClickAndNotifiesChangesOnly) {
    SceneObject& o = Element("toggle", {0.f, 0.f}, {100.f, 100.f});
    SceneObject& check = MakeElement(hw.world(), "check", o.transform(), {0.f, 0.f}, {50.f, 50.f});
    Image& mark = check.AddComponent<Image>();
    Toggle& toggle = o.AddComponent<Toggle>();
    toggle.graphic = &mark;
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

    EXPECT_TRUE(toggle.isOn());
    // The check mark covers the centre of the toggle, so this click lands on the child and must
    // still flip its parent.
    Click({400.f, 300.f});
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(mark.enabled());
    toggle.SetIsOn(false);  // no change, no event
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(mark.enabled());
    Click({400.f, 300.f});
    // Only the two clicks notify, and each turns the toggle off. The repeated SetIsOn(false) and
    // the silent switch back on add no entry.
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

TEST_F(WidgetTest, SliderFollowsPressAndDragAndClampsItsValue) {
    SceneObject& o = Element("slider", {0.f, 0.f}, {400.f, 40.f});  // x from 200 to 600
    SceneObject& fill = MakeElement(hw.world(), "fill", o.transform(), {0.f, 0.f}, {0.f, 0.f});
    // The fill has no image. It starts at the slider's full width, and the slider then narrows it
    // through its right anchor.
    test::Get<RectTransform>(fill).Stretch();
    Slider& slider = o.AddComponent<Slider>();
    slider.fillRect = fill.GetComponent<RectTransform>();
    slider.minValue = 0.f;
    slider.maxValue = 10.f;
    std::vector<float> seen;
    slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    // The value changes on the press itself, before any release: (500 - 200) / 400 = 0.75 of the
    // way from 0 to 10 is 7.5.
    hw.MouseDown({500.f, 300.f});
    hw.Step();
    EXPECT_FLOAT_EQ(slider.value(), 7.5f);
    EXPECT_FLOAT_EQ(test::Get<RectTransform>(fill).anchorMax.x, 0.75f);
    // x = 100 lies outside the slider, yet the drag begun on it goes on, and the value stops at
    // the minimum.
    hw.MouseMove({100.f, 300.f});  // beyond the left end
    hw.Step();
    EXPECT_FLOAT_EQ(slider.value(), 0.f);
    hw.MouseUp({100.f, 300.f});
    hw.Step();

    slider.wholeNumbers = true;
    // Whole numbers round 3.4 to 3, and the huge value that follows is held at the maximum of 10.
    slider.SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider.value(), 3.f);
    slider.SetValue(1e9f);
    EXPECT_FLOAT_EQ(slider.value(), 10.f);
    slider.SetValueWithoutNotify(5.f);
    // Listeners get the value after rounding and clamping. The release adds no entry, and neither
    // does the silent change to 5.
    EXPECT_EQ(seen, (std::vector<float>{7.5f, 0.f, 3.f, 10.f}));
}

}  // namespace
}  // namespace tessaro
