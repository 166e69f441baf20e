/*
 * Checks the pop-up dialog: what each form of SetPopUpDetails shows and where it puts it, and what
 * pressing its buttons does. MakePopUp builds the template in code, and the tests that press a
 * button step the world one frame first, because the dialog wires its buttons before its first
 * frame. Click then sends the mouse to the middle of a widget. The name given to a pop-up also
 * selects the action of its Yes button, so the names in these tests matter. The fixture's launcher
 * collects addresses in `opened` instead of opening them.
 */
#include "frontend/DialogBox.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend/FrontendFixture.hpp"
#include "frontend/StoreLinks.hpp"

namespace tessaro {
namespace {

using test::Get;
using test::MakeElement;

// The pop-up template: a picture on the left, texts beside it, two buttons with labels below.
struct PopUp {
    // These pointers own nothing; the objects belong to the world. Once a press or a timer has
    // closed the pop-up they must not be followed, which is why the tests then look for it by
    // name.
    SceneObject* root = nullptr;
    DialogBox* box = nullptr;
    Label* heading = nullptr;
    Label* instruction = nullptr;
    Image* picture = nullptr;
    Button* yes = nullptr;
    Button* no = nullptr;
    Label* bottom = nullptr;
};

// The text starts as "template " plus the name, so a label that the dialog failed to fill cannot
// pass for one that it filled.
Label& AddLabel(World& w, const char* name, Transform& parent, Vec2 at, Vec2 size) {
    Label& l = MakeElement(w, name, parent, at, size).AddComponent<Label>();
    l.text = std::string("template ") + name;
    return l;
}

// The label is the button's first and only child, which ButtonLabel relies on.
Button& AddButton(World& w, const char* name, Transform& parent, Vec2 at) {
    SceneObject& o = MakeElement(w, name, parent, at, {160.f, 60.f});
    o.AddComponent<Image>();
    Button& b = o.AddComponent<Button>();
    AddLabel(w, "Text", o.transform(), {0.f, 0.f}, {160.f, 60.f});
    return b;
}

// `parent` may be null, for a pop-up that somebody else will place on the canvas. The positions
// are those of the layout with a picture: texts at x 120, Yes at -60 and No at 200. Without a
// picture the dialog has to move them.
PopUp MakePopUp(World& w, Transform* parent, bool complete = true) {
    SceneObject& root = w.CreateObject("DialogBox", parent);
    RectTransform& rt = root.AddComponent<RectTransform>();
    rt.sizeDelta = {600.f, 400.f};
    root.AddComponent<Image>();
    PopUp p;
    p.root = &root;
    p.box = &root.AddComponent<DialogBox>();
    p.heading = &AddLabel(w, "Heading", root.transform(), {120.f, 150.f}, {300.f, 50.f});
    p.instruction = &AddLabel(w, "Instruction", root.transform(), {120.f, 40.f}, {300.f, 150.f});
    p.picture =
        &MakeElement(w, "Picture", root.transform(), {-180.f, 40.f}, {150.f, 150.f}).AddComponent<Image>();
    p.yes = &AddButton(w, "Yes", root.transform(), {-60.f, -140.f});
    p.no = &AddButton(w, "No", root.transform(), {200.f, -140.f});
    p.bottom = &AddLabel(w, "BottomLine", root.transform(), {0.f, -190.f}, {500.f, 20.f});
    DialogBox& box = *p.box;
    box.headingText = p.heading;
    box.instructionText = p.instruction;
    box.displayImage = p.picture;
    // When incomplete, the button objects still exist and only the dialog's references to them
    // stay null.
    if (complete) {
        box.positiveButton = p.yes;
        box.negativeButton = p.no;
    }
    box.bottomLineText = p.bottom;
    return p;
}

class DialogBoxTest : public test::FrontendFixture {
  protected:
    DialogBoxTest() {
        canvas = &test::MakeCanvas(world(), {800.f, 600.f});
        world().app.SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Presses and releases at the same point, then runs a frame in which the interface handles it.
    // The widget must have a place on the screen, and it may be destroyed by that frame, so
    // callers should not touch it afterwards.
    void Click(const SceneObject& widget) {
        Vec2 at = Get<RectTransform>(widget).screenRect().center();
        hw.MouseDown(at);
        hw.MouseUp(at);
        hw.Step();
    }

    Canvas* canvas = nullptr;
    std::vector<std::string> opened;
};

Vec2 Anchored(const SceneObject& o) {
    return Get<RectTransform>(o).anchoredPosition;
}
// Aborts rather than using ASSERT_TRUE, because GoogleTest's fatal checks work only in functions
// that return void.
const Label& ButtonLabel(const Button& b) {
    const Transform* text = b.transform().GetChild(0);
    if (!text) std::abort();
    return Get<Label>(text->sceneObject());
}

TEST_F(DialogBoxTest, EachFormLaysOutThePopUp) {
    // One value for each overload of SetPopUpDetails; the last two show a single button, with or
    // without body text.
    enum class Form { TwoButtons, OneWithInstruction, OneWithoutInstruction };
    struct Case {
        const char* name;
        Form form;
        bool picture, bottomLine;
        // Expected: shown parts and anchored x values (y never changes).
        bool instructionShown, negativeShown, bottomShown;
        // Without a picture the texts centre at 0 and No stands at 150; with one they keep the
        // template's 120 and 200. Yes goes to -150 or -60 when No is shown, and to 0 when it
        // stands alone.
        float headingX, instructionX, yesX, noX;
    };
    // The two-button form hides the bottom line unless hasBottomLine is set. The one-button forms
    // take no bottom text and leave the line as the template had it, so it is expected to show
    // although bottomLine is false.
    const Case cases[] = {
        {"two buttons, no picture", Form::TwoButtons, false, false, true, true, false, 0.f, 0.f, -150.f,
         150.f},
        {"two buttons, picture, bottom line", Form::TwoButtons, true, true, true, true, true, 120.f, 120.f,
         -60.f, 200.f},
        {"one button with instruction, no picture", Form::OneWithInstruction, false, false, true, false, true,
         0.f, 0.f, 0.f, 150.f},
        {"one button, picture", Form::OneWithoutInstruction, true, false, false, false, true, 120.f, 120.f,
         0.f, 200.f},
    };
    // 64 x 32 differs from the template's 150 x 150 in size and in shape, so the size check below
    // proves that the picture took the sprite's own size.
    auto sprite = Sprite::Create(Texture::Create(64, 32), {0, 0, 64, 32}, {0.5f, 0.5f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopUp p = MakePopUp(world(), &canvas->transform());
        DialogBox& box = *p.box;
        box.hasBottomLine = c.bottomLine;
        std::shared_ptr<Sprite> image = c.picture ? sprite : nullptr;
        switch (c.form) {
            case Form::TwoButtons:
                box.SetPopUpDetails("Ask", "Heading", "Yes", "No", "Body", image, "Bottom");
                break;
            case Form::OneWithInstruction:
                box.SetPopUpDetails("Ask", "Heading", "Yes", "Body", image);
                break;
            case Form::OneWithoutInstruction:
                box.SetPopUpDetails("Ask", "Heading", "Yes", image);
                break;
        }
        EXPECT_EQ(p.root->name(), "Ask");
        EXPECT_EQ(p.heading->text, "Heading");
        EXPECT_EQ(ButtonLabel(*p.yes).text, "Yes");
        EXPECT_EQ(p.picture->sceneObject().activeSelf(), c.picture);
        if (c.picture) {
            EXPECT_EQ(p.picture->sprite, sprite);
            EXPECT_EQ(Get<RectTransform>(p.picture->sceneObject()).sizeDelta, Vec2(64.f, 32.f));
        }
        EXPECT_EQ(p.instruction->sceneObject().activeSelf(), c.instructionShown);
        if (c.instructionShown) {
            EXPECT_EQ(p.instruction->text, "Body");
        }
        EXPECT_EQ(p.no->sceneObject().activeSelf(), c.negativeShown);
        if (c.form == Form::TwoButtons) {
            EXPECT_EQ(ButtonLabel(*p.no).text, "No");
        }
        EXPECT_EQ(p.bottom->sceneObject().activeSelf(), c.bottomShown);
        // Tests bottomLine and not bottomShown, since in the one-button cases the visible line
        // still holds the template's text.
        if (c.bottomLine) {
            EXPECT_EQ(p.bottom->text, "Bottom");
        }
        // Hidden parts are checked for position too: No is moved with the picture even when it is
        // not shown.
        EXPECT_EQ(Anchored(p.heading->sceneObject()), Vec2(c.headingX, 150.f));
        EXPECT_EQ(Anchored(p.instruction->sceneObject()), Vec2(c.instructionX, 40.f));
        EXPECT_EQ(Anchored(p.yes->sceneObject()), Vec2(c.yesX, -140.f));
        EXPECT_EQ(Anchored(p.no->sceneObject()), Vec2(c.noX, -140.f));
        // Destroyed at once, not at the end of a frame, so the next case finds no leftover pop-up
        // on the canvas.
        world().DestroyImmediate(p.root);
    }
}

// Follows the prompt from the ads manager through the press on Yes to the stored answer, then asks
// again and expects only a log line.
TEST_F(DialogBoxTest, RatingPromptYesOpensTheStoreAndIsNotAskedAgain) {
    InstallAds();
    ads->SetCanvas(&canvas->sceneObject());
    // The template is made without a parent, so finding it under the canvas below shows that the
    // manager put it there.
    ads->DialogBox = [this]() -> SceneObject& { return *MakePopUp(world(), nullptr).root; };
    hw.Step();
    ads->ShowRateUsPopUp();
    SceneObject* popUp = world().Find("RateUsPopUp");
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->transform().parent(), &canvas->transform());
    hw.Step();  // its buttons are wired before its first frame
    Transform* yes = popUp->transform().Find("Yes");
    ASSERT_TRUE(yes);
    Click(yes->sceneObject());
    EXPECT_EQ(opened, (std::vector<std::string>{StorePageUrl()}));
    // The answer is stored as the text "true", not as a number, and it is what keeps the second
    // call from showing the prompt.
    EXPECT_EQ(world().prefs().GetString("RateUsClicked"), "true");
    EXPECT_FALSE(world().Find("RateUsPopUp"));

    ads->ShowRateUsPopUp();
    EXPECT_FALSE(world().Find("RateUsPopUp"));
    EXPECT_TRUE(hw.LogContains("User has rated this app, No need to show this pop up any more"));
}

// No closes the pop-up under each of the three names. Yes on the age question closes it as well,
// but has no further effect.
TEST_F(DialogBoxTest, NoOnlyClosesAndOtherNamesHaveNoAction) {
    for (const char* name : {"RateUsPopUp", "AgePopUp", "Consent"}) {
        SCOPED_TRACE(name);
        PopUp p = MakePopUp(world(), &canvas->transform());
        p.box->SetPopUpDetails(name, "Heading", "Yes", "No", "Body", nullptr, "");
        hw.Step();
        Click(p.no->sceneObject());
        EXPECT_FALSE(world().Find(name));
    }
    PopUp age = MakePopUp(world(), &canvas->transform());
    age.box->SetPopUpDetails("AgePopUp", "Age Verification", "Yes", "No", "Are you under 16?", nullptr, "");
    hw.Step();
    Click(age.yes->sceneObject());
    EXPECT_FALSE(world().Find("AgePopUp"));
    // Covers the whole test, including the press on No in the rating prompt: nothing was opened,
    // and below, no rating was stored.
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(world().prefs().HasKey("RateUsClicked"));
}

TEST_F(DialogBoxTest, AutoDestroyRemovesItTwoSecondsAfterItIsShown) {
    PopUp p = MakePopUp(world(), &canvas->transform());
    // Set before the details are filled in, so that the dialog knows of it when it is shown.
    p.box->autoDestroy = true;
    p.box->SetPopUpDetails("Note", "Saved", "OK", nullptr);
    // The two steps bracket the two seconds: still there after 1.9, gone after 2.1.
    hw.StepSeconds(1.9f);
    EXPECT_TRUE(world().Find("Note"));
    hw.StepSeconds(0.2f);
    EXPECT_FALSE(world().Find("Note"));
}

// The copy is made after the original has wired its buttons. Were those handlers copied along with
// the ones the copy adds itself, one press would open the store twice.
TEST_F(DialogBoxTest, ACopyOfAStartedPopUpRunsItsHandlerOnce) {
    PopUp p = MakePopUp(world(), &canvas->transform());
    hw.Step();  // the original wires its buttons
    SceneObject& copy = world().Instantiate(*p.root, &canvas->transform());
    // The original lies at the same place as its copy, so it is switched off to leave the press to
    // the copy.
    p.root->SetActive(false);
    Get<DialogBox>(copy).SetPopUpDetails("RateUsPopUp", "Rate", "Yes", "No", "Body", nullptr, "");
    hw.Step();
    Transform* copyYes = copy.transform().Find("Yes");
    ASSERT_TRUE(copyYes);
    Click(copyYes->sceneObject());
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(world().Find("RateUsPopUp"));
}

// A template without its buttons is a mistake in the scene's code, found at its first use.
TEST_F(DialogBoxTest, ATemplateWithoutButtonsStopsTheProgramAndNamesTheMissingPart) {
    PopUp p = MakePopUp(world(), &canvas->transform(), false);
    // GoogleTest runs the block in a child process and matches the message against its error
    // output, so the pop-up in this process is not changed by it.
    EXPECT_DEATH(
        {
            p.box->SetPopUpDetails("Broken", "Heading", "Yes", "No", "Body", nullptr, "");
            hw.Step();
        },
        "DialogBox: the pop-up has no positiveButton");
}

}  // namespace
}  // namespace tessaro
