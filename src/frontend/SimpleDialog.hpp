#pragma once
// SimpleDialog: shows a sequence of messages one at a time in a message window, with an optional
// portrait, an optional window animation (with an inverted variant per message), advance after a
// per-message delay or on a click (or the next button when one is set), and optionally the game
// paused while it runs.
//
// States: not started (currentMessage −1) → showing message i → ended (currentMessage equals the
// number of messages; window, next button and background hidden; time scale 1). GoToMessage can
// move from any message to any other and from the ended state back into the sequence.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.hpp"
#include "platform/Drawable.hpp"
#include "platform/Ref.hpp"
#include "platform/SceneObject.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/UiEvent.hpp"

namespace tessaro {

class SimpleDialog : public Cloneable<SimpleDialog> {
  public:
    struct DialogMessage {
        std::string text;    // "<br>" stands for a line break
        float delay = -1.f;  // > −1: advance by itself that long after it is shown; else wait for a click
        int characterId = 0;
        bool inverted = false;
        UiEvent<> startAction;  // runs each time the message is shown
    };

    Ref<SceneObject> messageWindow;
    Ref<Image> messageCharacter;
    Ref<Label> messageText;
    Ref<SceneObject> backgroundPanel;
    Ref<Button> nextButton;  // while set, clicks elsewhere do not advance
    std::shared_ptr<AnimationClip> defaultAnimation;
    std::shared_ptr<AnimationClip> invertedAnimation;
    int lineLengthLimit = 0;  // a line break after every N characters; 0 or less: none
    bool pauseGame = false;
    std::vector<DialogMessage> messages;
    std::vector<std::shared_ptr<Sprite>> characters;
    int currentMessage = -1;
    float timeToNextMessage = 0.f;
    Ref<AnimationPlayer> anim;

    void NextMessage();
    // Shows message `id` (0 or more); at or past the end the dialog ends.
    void GoToMessage(int id);
    void SkipDialog();

    // "<br>" becomes a line break; then, with a limit N of 1 or more, a break goes after every N
    // characters of that text (code points, line breaks included, words ignored), none at its end.
    static std::string PrepareText(std::string_view text, int lineLengthLimit);

    bool ended() const { return currentMessage >= messageCount(); }

  protected:
    void Start() override;
    void Update() override;
    // A message shown for a set time moves on by itself at its end.
    void AddFrameDue(FrameDue& due) const override;
    void OnCloned(const CloneMap& map) override;

  private:
    int messageCount() const { return static_cast<int>(messages.size()); }
    static void Show(SceneObject* object, bool shown) {
        if (object) object->SetActive(shown);
    }
    SceneObject* nextButtonObject() const;
    bool PointerReleased() const;
};

}  // namespace tessaro
