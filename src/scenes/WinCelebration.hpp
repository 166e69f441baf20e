#pragma once
// The moment a puzzle is won: confetti bursts from the lower corners of the screen and tumbles
// down while a band of light sweeps over the finished picture, with a sound; then the win panel
// comes. A tap ends it at once. It runs on real time, as the picture's fade in does, so an
// advert holding the game clock never leaves it hanging.
#include <memory>
#include <random>
#include <vector>

#include "control/GameController.hpp"
#include "platform/Component.hpp"
#include "platform/Math.hpp"
#include "platform/Ref.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/ui/Graphic.hpp"

namespace tessaro::scenes {

// The confetti and the light, drawn over the element's rectangle in one batch of plain colour.
// Positions are kept in screen heights from the rectangle's bottom-left corner, so a burst looks
// the same in any window.
class CelebrationGraphic : public Graphic {
  public:
    struct Flake {
        Vec2 position;                  // screen heights
        Vec2 velocity;                  // screen heights a second
        Vec2 size;                      // screen heights
        float angle = 0.f, spin = 0.f;  // radians, radians a second
        float flip = 0.f, flipRate = 0.f;
        ColorRGBA color;
    };

    float gravity = 1.2f;  // screen heights a second squared
    float drag = 2.2f;     // the share of speed the air takes each second
    // Where the band of light is, 0 (left of the picture) to 1 (past its right), and where it
    // sweeps: the picture's rectangle in screen pixels.
    float sweep = -1.f;
    RectF sweepRect;
    float alpha = 1.f;

    CelebrationGraphic() { raycastTarget = false; }

    // Throws `count` flakes from the two lower corners of a screen `aspect` times as wide as high.
    void Burst(int count, float aspect, std::uint32_t seed);
    void Step(float dt);
    const std::vector<Flake>& flakes() const { return flakes_; }
    void Clear() { flakes_.clear(); }

    void DrawGraphic(DrawList& out, const UiDrawContext& context) override;

  private:
    std::vector<Flake> flakes_;
};

class WinCelebration : public Component {
  public:
    Ref<GameController> game;
    Ref<CelebrationGraphic> graphic;  // on an element over the play screen, hidden until a win
    std::shared_ptr<const AudioClip> sound;
    float duration = 2.6f;  // seconds of real time
    int flakeCount = 140;
    std::uint32_t seed = 7;

    // Between the win and the panel.
    bool running() const { return running_; }
    bool finished() const { return finished_; }
    // Ends the celebration and shows the win panel.
    void Finish();

  protected:
    void LateUpdate() override;
    // Every frame while it runs.
    void AddFrameDue(FrameDue& due) const override {
        if (running_ && !finished_) due.Now();
    }

  private:
    bool Won() const;
    void Begin();
    bool running_ = false;
    bool finished_ = false;
    float elapsed_ = 0.f;
};

}  // namespace tessaro::scenes
