#pragma once
// DialogBox: a pop-up with a heading, an instruction, an optional picture, a positive and a
// negative button and an optional bottom line. It is copied from a template and filled in the same
// frame through one of the three SetPopUpDetails forms; the pop-up's object then carries the
// pop-up's name, by which the buttons choose their action ("RateUsPopUp" opens this game's store
// page and remembers "RateUsClicked"). Either button removes the pop-up.
//
// The template is expected to provide all six references; one that is missing is skipped with a
// warning naming it, so a broken template shows an incomplete pop-up rather than crashing.
#include <memory>
#include <string>

#include "ads/PopUpDialog.hpp"
#include "platform/Component.hpp"
#include "platform/Ref.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Label.hpp"

namespace tessaro {

class DialogBox : public Cloneable<DialogBox>, public PopUpDialog {
  public:
    // Anchored x of the two buttons when a pop-up without a picture centres its content.
    static constexpr float kButtonOffsetX = 150.f;

    Ref<Label> headingText;
    Ref<Label> instructionText;
    Ref<Image> displayImage;
    Ref<Button> positiveButton;  // its label is the first Label on it or below it
    Ref<Button> negativeButton;
    Ref<Label> bottomLineText;
    bool autoDestroy = false;  // removed 2 s after it is shown
    bool hasBottomLine = false;

    void SetPopUpDetails(const std::string& popUpName, const std::string& heading,
                         const std::string& positiveButtonText, const std::string& negativeButtonText,
                         const std::string& instruction, std::shared_ptr<Sprite> image,
                         const std::string& bottomLine) override;
    void SetPopUpDetails(const std::string& popUpName, const std::string& heading,
                         const std::string& positiveButtonText, const std::string& instruction,
                         std::shared_ptr<Sprite> image) override;
    void SetPopUpDetails(const std::string& popUpName, const std::string& heading,
                         const std::string& positiveButtonText, std::shared_ptr<Sprite> image) override;

    void PositiveButtonCallBack();
    void NegativeButtonCallBack();

  protected:
    void Start() override;
    void OnCloned(const CloneMap& map) override;

  private:
    void SetHeading(const std::string& popUpName, const std::string& heading);
    void HandlePicture(const std::shared_ptr<Sprite>& image);
    void SetButtonLabel(Button* button, const char* field, const std::string& text);
    void CentrePositiveButton();
    void Hide(SceneObject* object);
    template <class T>
    T* Need(const Ref<T>& ref, const char* field);

    // The handlers attached by Start. A pop-up copied from one that had started carries them in
    // its buttons' copied events; they are replaced, not doubled.
    int positiveListener_ = 0;
    int negativeListener_ = 0;
};

}  // namespace tessaro
