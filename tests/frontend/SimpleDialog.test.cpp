/*
 * Checks how SimpleDialog walks through its messages and what it switches on the way: window,
 * portrait, text, background panel, next button and time scale. The fixture builds the scene but
 * leaves the message list empty; a test fills it with Add, then steps a frame in which the dialog
 * opens. Clicks, delays or direct calls move it on until it has ended and hidden its window. Line
 * breaking is tested apart, without a world.
 */
#include "frontend/SimpleDialog.hpp"

#include <gtest/gtest.h>

#include "frontend/FrontendFixture.hpp"

namespace tessaro {
namespace {

using Message = SimpleDialog::DialogMessage;

TEST(SimpleDialogText, BreaksLinesByCharacterCount) {
    struct Case {
        const char* text;
        int limit;
        const char* expected;
    };
    // A limit of zero or less turns the wrapping off, but the break tag is still replaced.
    // Replacement comes before counting: with limit 3, "ab" and the newline already make three
    // characters, so a second break follows, then "cde", a break and "f".
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxy", 10, "abcdefghij\nklmnopqrst\nuvwxy"},  // 25 characters
        {"abcdefghijklmnopqrst", 10, "abcdefghij\nklmnopqrst"},              // 20: no break at the end
        {"hello<br>world", 0, "hello\nworld"},
        {"ab<br>cdef", 3, "ab\n\ncde\nf"},  // the break from "<br>" counts as a character
        {"one two", -5, "one two"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9\n\xC3\xA9"},  // characters, not bytes
        {"", 4, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SimpleDialog::PrepareText(c.text, c.limit), c.expected) << c.text;
}

// A window with a portrait and a text, three characters' portraits, frames of 0.1 s.
class SimpleDialogTest : public test::FrontendFixture {
  protected:
    SimpleDialogTest() : FrontendFixture({.frameStep = 0.1f}) {
        canvas = &test::MakeCanvas(world(), {800.f, 600.f});
        window = &test::MakeElement(world(), "Window", canvas->transform(), {0.f, -200.f}, {700.f, 150.f});
        window->AddComponent<Image>();
        // Window and panel start hidden, so finding them active later proves that the dialog
        // showed them.
        window->SetActive(false);
        portrait = &test::MakeElement(world(), "Portrait", window->transform(), {-300.f, 0.f}, {100.f, 100.f})
                        .AddComponent<Image>();
        text = &test::MakeElement(world(), "Text", window->transform(), {50.f, 0.f}, {550.f, 120.f})
                    .AddComponent<Label>();
        background = &world().CreateObject("Background", &canvas->transform());
        background->SetActive(false);
        dialog = &world().CreateObject("Dialog").AddComponent<SimpleDialog>();
        dialog->messageWindow = window;
        dialog->messageCharacter = portrait;
        dialog->messageText = text;
        dialog->backgroundPanel = background;
        for (int i = 0; i < 3; ++i)
            dialog->characters.push_back(Sprite::Create(Texture::Create(8, 8), {0, 0, 8, 8}, {0.5f, 0.5f}));
    }
    // The reference points into the dialog's message list; use it before the next Add, which may
    // move the elements.
    Message& Add(const std::string& t, float delay, int character = 0, bool inverted = false) {
        dialog->messages.push_back({t, delay, character, inverted, {}});
        return dialog->messages.back();
    }
    // The default point lies outside the window (y 25 to 175) and outside the button of the
    // next-button test (y 470 to 530). Press and release both come before the one step, so a whole
    // click falls into a single frame.
    void Click(Vec2 at = {700.f, 550.f}) {
        hw.MouseDown(at);
        hw.MouseUp(at);
        hw.Step();
    }

    Canvas* canvas = nullptr;
    SceneObject* window = nullptr;
    Image* portrait = nullptr;
    Label* text = nullptr;
    SceneObject* background = nullptr;
    SimpleDialog* dialog = nullptr;
};

TEST_F(SimpleDialogTest, AdvancesByClickByDelayAndNextFrameForZero) {
    Add("wait for a click", -1.f, 1);
    Add("two seconds", 2.f, 7);  // no such portrait: the last one stays
    Add("at once", 0.f, 2);
    Add("last", -1.f, 0);
    hw.Step();
    EXPECT_EQ(dialog->currentMessage, 0);
    EXPECT_TRUE(window->activeSelf());
    EXPECT_TRUE(background->activeSelf());
    EXPECT_EQ(portrait->sprite, dialog->characters[1]);
    hw.StepSeconds(5.f);
    EXPECT_EQ(dialog->currentMessage, 0);  // -1 never advances by itself

    Click();
    EXPECT_EQ(text->text, "two seconds");
    EXPECT_EQ(portrait->sprite, dialog->characters[1]);
    const float shownAt = world().time.time();
    while (dialog->currentMessage == 1) hw.Step();
    EXPECT_GE(world().time.time() - shownAt, 2.f);
    // At most 2.15 s: the delay can only end on a frame, and the half frame more leaves room for
    // rounding.
    EXPECT_LE(world().time.time() - shownAt, 2.f + 1.5f * hw.frameStep());
    EXPECT_EQ(dialog->currentMessage, 2);
    hw.Step();  // zero delay: the next frame
    EXPECT_EQ(text->text, "last");
    Click();
    EXPECT_TRUE(dialog->ended());
    EXPECT_FALSE(window->activeSelf());
    EXPECT_FALSE(background->activeSelf());
}

TEST_F(SimpleDialogTest, WithANextButtonOnlyTheButtonAdvances) {
    SceneObject& next =
        test::MakeElement(world(), "Next", canvas->transform(), {300.f, 200.f}, {100.f, 60.f});
    next.AddComponent<Image>();
    Button& button = next.AddComponent<Button>();
    button.onClick.AddListener(*dialog, &SimpleDialog::NextMessage);
    next.SetActive(false);
    dialog->nextButton = &button;
    Add("first", -1.f);
    Add("second", -1.f);
    hw.Step();
    EXPECT_TRUE(next.activeSelf());
    Click({100.f, 100.f});  // elsewhere
    EXPECT_EQ(dialog->currentMessage, 0);
    // The test itself connected the button to NextMessage. Moving on by exactly one message shows
    // that the dialog does not count the same click a second time.
    Click({700.f, 500.f});  // the button
    EXPECT_EQ(dialog->currentMessage, 1);
    Click({700.f, 500.f});
    EXPECT_TRUE(dialog->ended());
    EXPECT_FALSE(next.activeSelf());
}

TEST_F(SimpleDialogTest, PausingIgnoresDelaysAndPassesOverZeroDelays) {
    dialog->pauseGame = true;
    // Scale 0 at the start and 1 at the end, so the scale tells which pose the window is in.
    auto clip =
        AnimationClip::Create("Open", 1.f, {{"", AnimatedProperty::LocalScale, {{0.f, 0.f}, {1.f, 1.f}}}});
    window->AddComponent<AnimationPlayer>().clip = clip;
    int passedOverRan = 0;
    Add("paused", 1.f);
    Add("skipped", 0.f).startAction.AddListener([&] { ++passedOverRan; });
    Add("after", -1.f);
    hw.Step();
    EXPECT_FLOAT_EQ(world().time.timeScale(), 0.f);
    EXPECT_EQ(dialog->defaultAnimation, clip);  // taken from the window's player
    // Game time stands still: the window shows its animation's end pose at once.
    EXPECT_FLOAT_EQ(window->transform().localScale().x, 1.f);
    hw.StepSeconds(3.f);
    EXPECT_EQ(dialog->currentMessage, 0);
    // One click goes from 0 to 2: while paused, a message with zero delay is passed within the
    // same step, yet its start action still runs.
    Click();
    EXPECT_EQ(passedOverRan, 1);
    EXPECT_EQ(text->text, "after");
    EXPECT_EQ(dialog->currentMessage, 2);
    Click();
    EXPECT_TRUE(dialog->ended());
    EXPECT_FLOAT_EQ(world().time.timeScale(), 1.f);
}

TEST_F(SimpleDialogTest, InvertedMessagesSwitchTheWindowsClip) {
    // The clips are empty because only which one the player holds matters here.
    auto normal = AnimationClip::Create("Normal", 1.f, {});
    auto inverted = AnimationClip::Create("Inverted", 1.f, {});
    AnimationPlayer& player = window->AddComponent<AnimationPlayer>();
    dialog->defaultAnimation = normal;
    dialog->invertedAnimation = inverted;
    Add("a", -1.f);
    Add("b", -1.f, 0, true);
    Add("c", -1.f);
    hw.Step();
    EXPECT_EQ(player.clip, normal);
    Click();
    EXPECT_EQ(player.clip, inverted);
    EXPECT_TRUE(player.isPlaying());  // shown again: the clip replays
    Click();
    EXPECT_EQ(player.clip, normal);
}

TEST_F(SimpleDialogTest, GoToMessageAndSkipDialog) {
    Add("zero", -1.f);
    Add("one", -1.f);
    Add("two", -1.f);
    hw.Step();
    dialog->GoToMessage(2);
    EXPECT_EQ(text->text, "two");
    dialog->SkipDialog();  // this dialog did not pause, yet the time scale is set to 1
    EXPECT_TRUE(dialog->ended());
    EXPECT_FALSE(background->activeSelf());

    // From the ended state back into the sequence: the window shows, the panel stays hidden.
    world().time.SetTimeScale(0.5f);
    // 0.5 is neither paused nor normal speed, so it shows that going to an existing message leaves
    // the time scale alone.
    dialog->GoToMessage(1);
    EXPECT_EQ(text->text, "one");
    EXPECT_TRUE(window->activeSelf());
    EXPECT_FALSE(background->activeSelf());
    EXPECT_FLOAT_EQ(world().time.timeScale(), 0.5f);
    // The messages have ids 0 to 2; an id equal to their count ends the dialog.
    dialog->GoToMessage(3);
    EXPECT_TRUE(dialog->ended());
    EXPECT_FLOAT_EQ(world().time.timeScale(), 1.f);

    // A negative id is a wiring error in the scene: it stops the program, in every build.
    EXPECT_DEATH(dialog->GoToMessage(-1), "SimpleDialog: there is no message -1");
}

TEST_F(SimpleDialogTest, AnEmptyDialogEndsAtOnceAndUnpauses) {
    // The test does not set pauseGame, so the return to 1 comes from ending alone, whoever stopped
    // the time.
    world().time.SetTimeScale(0.f);
    hw.Step();
    EXPECT_TRUE(dialog->ended());
    EXPECT_EQ(dialog->currentMessage, 0);
    EXPECT_FALSE(window->activeSelf());
    EXPECT_FLOAT_EQ(world().time.timeScale(), 1.f);
}

TEST_F(SimpleDialogTest, AStartActionThatMovesTheDialogIsNotOverridden) {
    dialog->pauseGame = true;
    // The action calls GoToMessage(2) while message 0 is still being opened. Under pause, the zero
    // delay of message 0 would then carry the dialog on to the message after it; the jump has to
    // win, or "passed" would be showing.
    Add("jumps", 0.f).startAction.AddListener(*dialog, &SimpleDialog::GoToMessage, 2);
    Add("passed", -1.f);
    Add("landed", -1.f);
    hw.Step();
    EXPECT_EQ(dialog->currentMessage, 2);
    EXPECT_EQ(text->text, "landed");
}

}  // namespace
}  // namespace tessaro
