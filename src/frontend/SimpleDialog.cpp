/*
 * Plays a list of messages through one window. Start prepares the texts, picks up the window's
 * animation, pauses the game if asked and shows the first message. NextMessage is the single way
 * forward: clicks, elapsed delays and GoToMessage all pass through it, and past the last message
 * it calls SkipDialog. The position is held in currentMessage alone, so Update, AddFrameDue and
 * the start actions all depend on that index.
 */
#include "frontend/SimpleDialog.hpp"

#include "platform/Assert.hpp"
#include "platform/World.hpp"
#include "platform/ui/CloneRemap.hpp"
#include "platform/ui/TextLayout.hpp"

namespace tessaro {

// With a limit of 3, "ab<br>cd" becomes five characters, the line break being the third, so a
// second break follows it and "cd" stands after an empty line.
std::string SimpleDialog::PrepareText(std::string_view text, int lineLengthLimit) {
    std::string replaced;
    replaced.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Near the end fewer than four characters are compared, which cannot match, so a cut-off
        // tag such as "<br" is kept as text.
        if (text.compare(i, 4, "<br>") == 0) {
            replaced.push_back('\n');
            i += 4;
        } else {
            replaced.push_back(text[i++]);
        }
    }
    if (lineLengthLimit < 1) return replaced;
    const size_t limit = static_cast<size_t>(lineLengthLimit);
    const size_t total = Utf8Length(replaced);
    std::string out;
    out.reserve(replaced.size() + replaced.size() / limit + 1);
    size_t count = 0;
    for (size_t i = 0; i < replaced.size();) {
        // Whole UTF-8 sequences are copied, so a break never lands inside a multi-byte character.
        size_t n = Utf8SequenceLength(replaced, i);
        out.append(replaced, i, n);
        i += n;
        ++count;
        // For "abcdef" and a limit of 3 a break follows "c", but none follows "f", because count
        // has then reached total.
        if (count % limit == 0 && count < total) out.push_back('\n');
    }
    return out;
}

SceneObject* SimpleDialog::nextButtonObject() const {
    Button* b = nextButton.get();
    return b ? &b->sceneObject() : nullptr;
}

void SimpleDialog::Start() {
    for (DialogMessage& m : messages) m.text = PrepareText(m.text, lineLengthLimit);
    if (SceneObject* window = messageWindow.get()) anim = window->GetComponent<AnimationPlayer>();
    if (AnimationPlayer* player = anim.get()) {
        // Whichever clip is found is kept in defaultAnimation, because NextMessage needs it to
        // return from the inverted one.
        if (defaultAnimation)
            player->clip = defaultAnimation;
        else if (player->clip)
            defaultAnimation = player->clip;
    }
    Show(messageWindow.get(), true);
    Show(nextButtonObject(), true);
    Show(backgroundPanel.get(), true);
    // Must precede NextMessage: with an empty list that call ends the dialog and sets the time
    // scale back to 1, which a later pause would undo.
    if (pauseGame) world().time.SetTimeScale(0.f);
    NextMessage();
}

// Usually runs once per call; it goes round again only in a paused game when the message shown has
// a delay of exactly 0.
void SimpleDialog::NextMessage() {
    for (;;) {
        ++currentMessage;
        Show(messageWindow.get(), false);
        if (currentMessage >= messageCount()) {
            SkipDialog();
            return;
        }
        const int index = currentMessage;
        const DialogMessage& message = messages[static_cast<size_t>(index)];
        AnimationPlayer* player = anim.get();
        if (player && invertedAnimation) {
            // The default clip is put back only when the preceding message in the list was
            // inverted; index > 0 keeps the first message from looking before the list.
            if (message.inverted)
                player->clip = invertedAnimation;
            else if (index > 0 && messages[static_cast<size_t>(index - 1)].inverted && defaultAnimation)
                player->clip = defaultAnimation;
        }
        // An id outside the list, such as -1, leaves the previous portrait showing.
        if (!characters.empty() && message.characterId >= 0 &&
            message.characterId < static_cast<int>(characters.size())) {
            if (Image* portrait = messageCharacter.get())
                portrait->sprite = characters[static_cast<size_t>(message.characterId)];
        }
        if (Label* label = messageText.get()) label->text = message.text;
        const float delay = message.delay;
        timeToNextMessage = world().time.time() + delay;
        Show(messageWindow.get(), true);
        // A start action may move the dialog itself (GoToMessage, SkipDialog); that move stands.
        message.startAction.Invoke();
        // If the index has changed, the nested call has already shown its message or ended the
        // dialog, and going on would disturb that.
        if (currentMessage != index) return;
        if (!pauseGame) return;
        // Game time stands still: show the window's animation at its end pose at once.
        player = anim.get();
        if (player && player->clip) player->SetStateTime(player->clip, 1.f);
        // A message without delay is passed over at once while the game is paused.
        if (delay != 0.f) return;
    }
}

void SimpleDialog::GoToMessage(int id) {
    TESSARO_ASSERT(id >= 0, "SimpleDialog: there is no message " + std::to_string(id));
    // NextMessage increments first, so message 0 is reached from -1.
    currentMessage = id - 1;
    NextMessage();
}

void SimpleDialog::SkipDialog() {
    // Setting the index to the count makes ended() true, which stops Update and AddFrameDue from
    // indexing the list.
    currentMessage = messageCount();
    Show(messageWindow.get(), false);
    Show(nextButtonObject(), false);
    Show(backgroundPanel.get(), false);
    world().time.SetTimeScale(1.f);
}

bool SimpleDialog::PointerReleased() const {
    const Input& input = world().input;
    if (input.GetMouseButtonUp(0)) return true;
    for (const Touch& t : input.touches())
        if (t.phase == TouchPhase::Ended) return true;
    return false;
}

void SimpleDialog::Update() {
    // Covers the time before Start has shown a message and after the end, when the index is no
    // valid position in messages.
    if (currentMessage < 0 || ended()) return;
    if (!nextButton && PointerReleased()) {
        NextMessage();
        // Leaving here limits a frame to one advance from Update, so a click and an elapsed delay
        // cannot both count.
        return;
    }
    const DialogMessage& message = messages[static_cast<size_t>(currentMessage)];
    if (!pauseGame && message.delay > -1.f && timeToNextMessage < world().time.time()) NextMessage();
}

// Uses the same conditions as the timed advance in Update, so a wake-up is requested only for a
// message that can move on by time; the two must be changed together.
void SimpleDialog::AddFrameDue(FrameDue& due) const {
    if (currentMessage < 0 || ended() || pauseGame) return;
    if (messages[static_cast<size_t>(currentMessage)].delay > -1.f)
        due.AtGameTime(static_cast<double>(timeToNextMessage));
}

void SimpleDialog::OnCloned(const CloneMap& map) {
    Remap(messageWindow, map);
    Remap(messageCharacter, map);
    Remap(messageText, map);
    Remap(backgroundPanel, map);
    Remap(nextButton, map);
    Remap(anim, map);
    // Start actions may be bound to objects inside the copied tree, so their targets are
    // redirected as well.
    for (DialogMessage& m : messages) m.startAction.Remap(map);
}

}  // namespace tessaro
