#pragma once
// The pictures of the first-run tutorial: each gesture of the game played out in a short loop on a
// small table (a 3 × 2 puzzle cut from a catalogue picture) with a fingertip showing what to do.
// The tutorial's dialog shows one gesture a message.
#include <memory>

#include "platform/Drawable.hpp"
#include "platform/Math.hpp"
#include "platform/ui/Graphic.hpp"

namespace tessaro::scenes {

enum class TutorialGesture {
    Assemble,  // the pieces fly to their places: the aim of the game
    Drag,      // a finger drags a piece near its place; let go, it glides home
    Join,      // a piece pushed against its neighbour joins it, and the two move as one
    Turn,      // two fingers twist a turned piece upright
    Look,      // a finger pans the table, two fingers spread to zoom
    Hint,      // a tap on the hint button sends a piece home
};
inline constexpr int kTutorialGestureCount = 6;

class TutorialAnimation : public Graphic {
  public:
    std::shared_ptr<Texture> picture;   // cut into the pieces; plain colours without one
    std::shared_ptr<Sprite> fingertip;  // a white disc
    std::shared_ptr<Sprite> hintIcon;
    float loopSeconds = 3.4f;

    TutorialAnimation() { raycastTarget = false; }

    // Starts the loop of `gesture` (a message's action: the gesture's number).
    void Show(int gesture);
    TutorialGesture gesture() const { return gesture_; }
    // Seconds into the current loop.
    float phase() const { return phase_; }

    void DrawGraphic(DrawList& out, const UiDrawContext& context) override;

  protected:
    void Update() override;
    // It plays on every frame while it shows, its still moments too.
    void AddFrameDue(FrameDue& due) const override { due.Now(); }

  private:
    TutorialGesture gesture_ = TutorialGesture::Assemble;
    float phase_ = 0.f;
};

}  // namespace tessaro::scenes
