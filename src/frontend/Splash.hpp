#pragma once
// Splash: fades a logo in, holds it, fades it out, then loads the scene that follows its own in
// the build order. States: 0 fade-in (animationTime), 1 hold (stayTime), 2 fade-out
// (animationTime), 3 finished. The logo's alpha moves by one per second of game time while it
// fades and is not clamped, so a fade longer than 1 s stays opaque for its remainder.
#include "platform/Component.hpp"
#include "platform/Math.hpp"
#include "platform/Ref.hpp"
#include "platform/ui/Image.hpp"

namespace tessaro {

class Splash : public Cloneable<Splash> {
  public:
    Ref<Image> splashTexture;
    float animationTime = 1.f;  // seconds
    float stayTime = 2.f;       // seconds
    float stateTime = 0.f;      // game time at which the current state ends
    int state = 0;
    ColorRGBA color;  // the working colour, written to the logo every fading frame

  protected:
    void Start() override;
    void Update() override;
    // Every frame of a fade; the end of the hold, which draws the same all along.
    void AddFrameDue(FrameDue& due) const override;
    void OnCloned(const CloneMap& map) override;

  private:
    void LoadNextScene();
    bool nextSceneRequested_ = false;
};

}  // namespace tessaro
