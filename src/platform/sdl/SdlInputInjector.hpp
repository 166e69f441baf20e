#pragma once
// Pointer input of the game's own (the autoplayer) as real SDL events, pushed now and read with
// the next frame's events, exactly as a person's would be.
#include <SDL.h>

#include "platform/InputInjector.hpp"

namespace tessaro::sdl {

class SdlInputInjector : public InputInjector {
  public:
    SdlInputInjector(World& world, SDL_Window* window) : world_(world), window_(window) {}
    void MouseMove(Vec2 screen) override;
    void MouseButton(int button, bool pressed, Vec2 screen) override;

  private:
    int ToSdlY(float y) const;
    World& world_;
    SDL_Window* window_;
    Uint32 buttons_ = 0;
    int lastX_ = 0, lastY_ = 0;
};

}  // namespace tessaro::sdl
