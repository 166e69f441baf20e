/*
 * Turns engine pointer moves and button changes into events on SDL's queue; both methods share the
 * last position and the mask of held buttons, so later motions agree with earlier clicks.
 */
#include "platform/sdl/SdlInputInjector.hpp"

#include <cmath>

namespace tessaro::sdl {

// With a screen height of 720, y = 0 gives row 719 and y = 719 gives row 0.
int SdlInputInjector::ToSdlY(float y) const {
    // SDL counts window pixels from the top; the engine's screen from the bottom.
    return static_cast<int>(std::lround(static_cast<float>(world_.screen.height - 1) - y));
}

void SdlInputInjector::MouseMove(Vec2 screen) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_ ? SDL_GetWindowID(window_) : 0;
    e.motion.state = buttons_;
    e.motion.x = static_cast<int>(std::lround(screen.x));
    e.motion.y = ToSdlY(screen.y);
    // Must precede the update of lastX_ and lastY_, or the offset would be zero.
    e.motion.xrel = e.motion.x - lastX_;
    e.motion.yrel = e.motion.y - lastY_;
    lastX_ = e.motion.x;
    lastY_ = e.motion.y;
    SDL_PushEvent(&e);
}

void SdlInputInjector::MouseButton(int button, bool pressed, Vec2 screen) {
    const Uint8 sdlButton = button == 1   ? SDL_BUTTON_RIGHT
                            : button == 2 ? SDL_BUTTON_MIDDLE
                                          : SDL_BUTTON_LEFT;
    SDL_Event e{};
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window_ ? SDL_GetWindowID(window_) : 0;
    e.button.button = sdlButton;
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    // The next motion's offset is measured from this click.
    e.button.x = lastX_ = static_cast<int>(std::lround(screen.x));
    e.button.y = lastY_ = ToSdlY(screen.y);
    // Later motion events carry this mask, so moving between press and release reads as a drag.
    if (pressed)
        buttons_ |= static_cast<Uint32>(SDL_BUTTON(sdlButton));
    else
        buttons_ &= ~static_cast<Uint32>(SDL_BUTTON(sdlButton));
    SDL_PushEvent(&e);
}

}  // namespace tessaro::sdl
