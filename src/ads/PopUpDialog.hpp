#pragma once
// What the ads manager needs of a pop-up: the three ways of filling one. The front end's DialogBox
// implements it; the pop-up's own buttons decide what happens next (by the pop-up's name).
#include <memory>
#include <string>

#include "platform/Drawable.hpp"

namespace tessaro {

class PopUpDialog {
  public:
    virtual ~PopUpDialog() = default;
    // Two buttons. `image` may be empty (no picture).
    virtual void SetPopUpDetails(const std::string& popUpName, const std::string& heading,
                                 const std::string& positiveButtonText, const std::string& negativeButtonText,
                                 const std::string& instruction, std::shared_ptr<Sprite> image,
                                 const std::string& bottomLine) = 0;
    // One button, with an instruction.
    virtual void SetPopUpDetails(const std::string& popUpName, const std::string& heading,
                                 const std::string& positiveButtonText, const std::string& instruction,
                                 std::shared_ptr<Sprite> image) = 0;
    // One button, without an instruction.
    virtual void SetPopUpDetails(const std::string& popUpName, const std::string& heading,
                                 const std::string& positiveButtonText, std::shared_ptr<Sprite> image) = 0;
};

}  // namespace tessaro
