// The text field of the create-your-own screen: long paths are taken whole, and text beyond the
// field's room is never cut silently.
#include "scenes/TextField.hpp"

#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/UiKit.hpp"

using namespace tessaro;
using scenes::TextField;

namespace {

std::string LongPath(size_t length) {
    std::string path = "/home/me/Pictures/";
    while (path.size() + 4 < length) path += "a/";
    path.resize(length - 4, 'b');
    return path + ".jpg";
}

}  // namespace

TEST(TextField, TakesLongPathsWholeAndSaysWhenTextIsCut) {
    test::HeadlessWorld hw;
    SceneObject& canvas = scenes::ui::MakeCanvas(hw.world(), "Canvas");
    SceneObject& object = scenes::ui::MakeElement(canvas.transform(), "Field", {});
    auto& field = object.AddComponent<TextField>();
    Label& notice = scenes::ui::MakeLabel(canvas.transform(), "Notice", "", {});
    field.notice = &notice;
    hw.Step();
    field.OnPointerClick(PointerEventData{});

    // Longer than the 2,048 bytes the field used to hold, typed in two goes.
    const std::string path = LongPath(3000);
    hw.input().TextTyped(path.substr(0, 1000));
    hw.Step();
    hw.input().TextTyped(path.substr(1000));
    hw.Step();
    EXPECT_TRUE(field.text == path) << field.text.size() << " bytes";
    EXPECT_FALSE(field.wasCut());
    EXPECT_EQ(notice.text, "");

    // Two-byte characters past the room: the start is kept in whole characters, and it is said.
    std::string accents;
    for (size_t i = 0; i < field.maxLength; ++i) accents += "\xC3\xA9";
    field.SetText("x");
    hw.input().TextTyped(accents);
    hw.Step();
    EXPECT_EQ(field.text.size(), field.maxLength - 1);
    EXPECT_EQ(field.text.substr(field.text.size() - 2), "\xC3\xA9");
    EXPECT_TRUE(field.wasCut());
    EXPECT_EQ(notice.text, "That text is longer than 32,768 characters: only its start was kept.");
    hw.KeyTap(Key::Backspace);
    hw.Step();
    EXPECT_EQ(field.text.size(), field.maxLength - 3);
    EXPECT_TRUE(field.wasCut()) << "what is left is still not the whole text";

    // A dropped file's path is the field's whole text, cut or not.
    hw.input().FileDropped(path);
    hw.Step();
    EXPECT_TRUE(field.text == path) << field.text.size() << " bytes";
    EXPECT_FALSE(field.wasCut());
    hw.input().FileDropped(std::string(field.maxLength + 1, 'p'));
    hw.Step();
    EXPECT_TRUE(field.wasCut());
}

TEST(TextField, TheCreateScreenDoesNotCutAPictureFromACutPath) {
    test::HeadlessWorld hw{test::HeadlessOptions{1280, 720}};
    hw.world().app.SetAssetsFolder(TESSARO_BUILD_ASSETS_DIR);
    scenes::GameAssets::Of(hw.world()).SetCatalogueFile(TESSARO_SOURCE_CATALOGUE);
    scenes::RegisterScenes(hw.world());
    hw.world().scenes().LoadSceneNow(scenes::kCreateScene);
    hw.Step(5);
    auto* field = hw.world().FindObjectOfType<TextField>();
    ASSERT_NE(field, nullptr);
    Label* status = field->notice.get();
    ASSERT_NE(status, nullptr);
    field->OnPointerClick(PointerEventData{});
    hw.input().TextTyped(std::string(field->maxLength + 10, 'a'));
    hw.Step();
    hw.KeyTap(Key::Return);
    hw.Step(3);
    EXPECT_EQ(status->text, field->CutMessage());
}
