/*
 * Fills a copied pop-up, wires its two buttons and removes it when one is pressed. Each
 * SetPopUpDetails form sets the name and heading first, then shows or hides the picture and sets
 * the texts, and the one-button forms finish by centring the positive button. Every template
 * reference is fetched through Need, which reports a gap and leaves the caller to skip that part.
 * The object's name is the state shared between filling and clicking: SetHeading writes it and
 * PositiveButtonCallBack reads it.
 */
#include "frontend/DialogBox.hpp"

#include "frontend/StoreLinks.hpp"
#include "platform/Assert.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"
#include "platform/ui/CloneRemap.hpp"
#include "platform/ui/RectTransform.hpp"

namespace tessaro {

namespace {

// Only x changes, so the template's vertical layout stays as it is; an object without a
// RectTransform is left alone.
void SetAnchoredX(SceneObject& object, float x) {
    if (auto* rt = object.GetComponent<RectTransform>()) rt->anchoredPosition.x = x;
}

}  // namespace

// Reports an empty reference by its field name and then still returns the null pointer, so each
// caller has to test the result before using it.
template <class T>
T* DialogBox::Need(const Ref<T>& ref, const char* field) {
    T* target = ref.get();
    TESSARO_ASSERT(target, std::string("DialogBox: the pop-up has no ") + field);
    return target;
}

void DialogBox::Start() {
    if (Button* yes = Need(positiveButton, "positiveButton")) {
        // The old id is removed before AddListener overwrites it; in the other order the inherited
        // handler could no longer be named.
        yes->onClick.RemoveListener(positiveListener_);
        positiveListener_ = yes->onClick.AddListener(*this, &DialogBox::PositiveButtonCallBack);
    }
    if (Button* no = Need(negativeButton, "negativeButton")) {
        no->onClick.RemoveListener(negativeListener_);
        negativeListener_ = no->onClick.AddListener(*this, &DialogBox::NegativeButtonCallBack);
    }
    // The two seconds run from Start, and this removal bypasses both button handlers, so no store
    // page is opened and no preference is written by it.
    if (autoDestroy) world().Destroy(&sceneObject(), 2.f);
}

void DialogBox::SetHeading(const std::string& popUpName, const std::string& heading) {
    sceneObject().SetName(popUpName);
    if (Label* label = Need(headingText, "headingText")) label->text = heading;
}

// With an image the texts and buttons keep their template positions; without one this moves them,
// so a caller that wants another position must set it afterwards.
void DialogBox::HandlePicture(const std::shared_ptr<Sprite>& image) {
    Image* picture = Need(displayImage, "displayImage");
    if (image) {
        if (picture) {
            picture->sprite = image;
            picture->SetNativeSize();
            picture->sceneObject().SetActive(true);
        }
        return;
    }
    // Without a picture the texts and buttons move to the middle.
    if (picture) picture->sceneObject().SetActive(false);
    if (Label* label = Need(instructionText, "instructionText")) SetAnchoredX(label->sceneObject(), 0.f);
    if (Label* label = Need(headingText, "headingText")) SetAnchoredX(label->sceneObject(), 0.f);
    // The pair ends up symmetric about the middle, at -150 for the positive and +150 for the
    // negative button.
    if (Button* yes = Need(positiveButton, "positiveButton"))
        SetAnchoredX(yes->sceneObject(), -kButtonOffsetX);
    if (Button* no = Need(negativeButton, "negativeButton")) SetAnchoredX(no->sceneObject(), kButtonOffsetX);
}

void DialogBox::SetButtonLabel(Button* button, const char* field, const std::string& text) {
    // A null button has already been reported by Need in the argument, so it is passed over
    // without a second warning.
    if (!button) return;
    if (Label* label = button->sceneObject().GetComponentInChildren<Label>())
        label->text = text;
    else
        world().log.Warning(std::string("DialogBox: ") + field + " has no label", &sceneObject());
}

// Overrides the -150 that HandlePicture gives this button when there is no picture, so it must run
// after HandlePicture.
void DialogBox::CentrePositiveButton() {
    if (Button* yes = Need(positiveButton, "positiveButton")) SetAnchoredX(yes->sceneObject(), 0.f);
}

void DialogBox::Hide(SceneObject* object) {
    if (object) object->SetActive(false);
}

// The two-button form: it hides neither button, so their places are those of the template or those
// set by HandlePicture.
void DialogBox::SetPopUpDetails(const std::string& popUpName, const std::string& heading,
                                const std::string& positiveButtonText, const std::string& negativeButtonText,
                                const std::string& instruction, std::shared_ptr<Sprite> image,
                                const std::string& bottomLine) {
    SetHeading(popUpName, heading);
    HandlePicture(image);
    if (Label* label = Need(instructionText, "instructionText")) label->text = instruction;
    if (Label* line = Need(bottomLineText, "bottomLineText")) {
        // The switch on the component decides, not the argument: without hasBottomLine the line is
        // hidden even if bottomLine holds text.
        if (hasBottomLine)
            line->text = bottomLine;
        else
            Hide(&line->sceneObject());
    }
    SetButtonLabel(Need(positiveButton, "positiveButton"), "positiveButton", positiveButtonText);
    SetButtonLabel(Need(negativeButton, "negativeButton"), "negativeButton", negativeButtonText);
}

void DialogBox::SetPopUpDetails(const std::string& popUpName, const std::string& heading,
                                const std::string& positiveButtonText, const std::string& instruction,
                                std::shared_ptr<Sprite> image) {
    SetHeading(popUpName, heading);
    if (Label* label = Need(instructionText, "instructionText")) label->text = instruction;
    HandlePicture(image);
    // HandlePicture may just have moved this button to +150; hiding it leaves the positive button
    // alone, which the next call brings to x 0.
    if (Button* no = Need(negativeButton, "negativeButton")) Hide(&no->sceneObject());
    CentrePositiveButton();
    SetButtonLabel(Need(positiveButton, "positiveButton"), "positiveButton", positiveButtonText);
}

// The shortest form has no instruction argument, so the label is hidden to keep the template's own
// text from showing. Like the other one-button form, it leaves the bottom line untouched.
void DialogBox::SetPopUpDetails(const std::string& popUpName, const std::string& heading,
                                const std::string& positiveButtonText, std::shared_ptr<Sprite> image) {
    SetHeading(popUpName, heading);
    HandlePicture(image);
    if (Label* label = Need(instructionText, "instructionText")) Hide(&label->sceneObject());
    if (Button* no = Need(negativeButton, "negativeButton")) Hide(&no->sceneObject());
    CentrePositiveButton();
    SetButtonLabel(Need(positiveButton, "positiveButton"), "positiveButton", positiveButtonText);
}

// The name is compared exactly, so renaming the object after it was filled changes what this
// button does.
void DialogBox::PositiveButtonCallBack() {
    if (sceneObject().name() == "RateUsPopUp") {
        world().app.OpenURL(StorePageUrl());
        world().prefs().SetString("RateUsClicked", "true");
        world().prefs().Flush();
    }
    // "AgePopUp", "Consent" and every other name only close.
    world().Destroy(&sceneObject());
}

void DialogBox::NegativeButtonCallBack() {
    world().Destroy(&sceneObject());
}

// After copying, the references must lead to the copy's own labels and buttons; otherwise filling
// the copy would write into the template.
void DialogBox::OnCloned(const CloneMap& map) {
    Remap(headingText, map);
    Remap(instructionText, map);
    Remap(displayImage, map);
    Remap(positiveButton, map);
    Remap(negativeButton, map);
    Remap(bottomLineText, map);
}

}  // namespace tessaro
