// The play screen's interface (panels, icons, labels, small fills) comes from one atlas page, so a
// frame of it is one draw call however many elements it holds.
#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "platform/DrawList.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Label.hpp"
#include "scenes/Icons.hpp"
#include "ui/UiBuilders.hpp"

namespace tessaro {
namespace {

using scenes::Icon;
using test::MakeCanvas;
using test::MakeElement;

class UiBatching : public ::testing::Test {
  protected:
    test::HeadlessWorld hw{{.screenWidth = 1280, .screenHeight = 720}};
    Canvas& canvas = MakeCanvas(hw.world(), {1280.f, 720.f});

    Image& AddImage(Vec2 at, Vec2 size, std::shared_ptr<Sprite> sprite, ColorRGBA colour) {
        Image& image = MakeElement(hw.world(), "image", canvas.transform(), at, size).AddComponent<Image>();
        image.sprite = std::move(sprite);
        image.color = colour;
        return image;
    }
    Label& AddLabel(Vec2 at, Vec2 size, std::string text, int fontSize) {
        Label& label = MakeElement(hw.world(), "label", canvas.transform(), at, size).AddComponent<Label>();
        label.text = std::move(text);
        label.fontSize = fontSize;
        label.alignment = TextAnchor::MiddleCenter;
        return label;
    }
    // A round button with an icon on it, as the play screen's.
    void AddButton(Vec2 at, Icon icon) {
        AddImage(at, {80.f, 80.f}, scenes::RoundedSprite(88, 88, 40), {0.2f, 0.5f, 0.7f, 1.f});
        AddImage(at, {55.f, 55.f}, scenes::IconSprite(icon), ColorRGBA::White());
    }
    DrawList Draw() {
        DrawList list;
        canvas.DrawScreen(list);
        return list;
    }
};

TEST_F(UiBatching, APlayScreensInterfaceIsOneDrawCall) {
    AddButton({-580.f, 300.f}, Icon::Pause);
    AddButton({-485.f, 300.f}, Icon::Picture);
    AddButton({-580.f, 200.f}, Icon::Tidy);
    AddButton({440.f, 300.f}, Icon::Hint);
    AddButton({440.f, 200.f}, Icon::Picture);
    AddLabel({0.f, 310.f}, {300.f, 50.f}, "0:07", 40);
    AddLabel({0.f, 260.f}, {400.f, 30.f}, "12 / 1225 \xC2\xB7 1 %", 24);
    // The tray's chips: small discs and plain squares, with a text under a panel drawn after it.
    for (int i = 0; i < 10; ++i) {
        const float y = 250.f - 52.f * static_cast<float>(i);
        AddImage({520.f, y}, {40.f, 40.f}, scenes::DiscSprite(64),
                 {0.3f, 0.1f * static_cast<float>(i), 0.4f, 1.f});
        AddImage({560.f, y}, {18.f, 18.f}, nullptr, {0.9f, 0.9f, 0.9f, 1.f});
    }
    AddLabel({600.f, 0.f}, {80.f, 200.f}, "Drop pieces here to keep them aside", 20);
    AddImage({600.f, -80.f}, {80.f, 60.f}, scenes::RoundedSprite(170, 76, 20), {0.1f, 0.1f, 0.1f, 0.8f});
    AddLabel({600.f, -80.f}, {80.f, 60.f}, "Undo", 20);

    DrawList list = Draw();
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].texture, TextureAtlas::Ui().pages()[0]);
    EXPECT_GT(list.batches()[0].triangleCount(), 100u);
}

TEST_F(UiBatching, ABackdropAndADialogsPanelAreDrawnApartAndCostTheCallsTheySplit) {
    // A pop-up over the screen: a dimmed backdrop (filled without a texture), then its panel (too
    // large for the atlas), text and buttons.
    AddButton({-580.f, 300.f}, Icon::Pause);
    AddLabel({0.f, 310.f}, {300.f, 50.f}, "0:07", 40);
    AddImage({0.f, 0.f}, {1280.f, 720.f}, nullptr, {0.f, 0.f, 0.f, 0.6f});
    AddImage({0.f, 0.f}, {600.f, 230.f}, scenes::RoundedSprite(600, 230, 24), ColorRGBA::White());
    AddLabel({0.f, 40.f}, {500.f, 60.f}, "Well done!", 40);
    AddButton({0.f, -60.f}, Icon::Restart);

    DrawList list = Draw();
    ASSERT_EQ(list.batches().size(), 4u);
    EXPECT_EQ(list.batches()[0].texture, TextureAtlas::Ui().pages()[0]);
    EXPECT_EQ(list.batches()[1].texture, nullptr);
    EXPECT_EQ(list.batches()[2].texture, scenes::RoundedSprite(600, 230, 24)->texture);
    EXPECT_EQ(list.batches()[3].texture, TextureAtlas::Ui().pages()[0]);
}

}  // namespace
}  // namespace tessaro
