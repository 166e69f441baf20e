#pragma once
// Turns SDL events into the engine's input state and application notifications.
//
// Pointer state is kept from the events themselves, never from SDL_GetMouseState: events pushed
// by a script do not update SDL's own state, and finger events bring no mouse events with them.
// Mouse events that SDL synthesises from touches (SDL_TOUCH_MOUSEID) are ignored, since the
// input already counts the first finger as mouse button 0. Touches of a trackpad are ignored as
// well (its pointer comes as the mouse); its pinch (SDL_MULTIGESTURE) reaches the input as a
// trackpad pinch, and the wheel as scroll notches.
//
// Screen positions follow the engine's convention: pixels with the origin at the bottom-left.
// A mouse at SDL's point (x, y) reads (x, height - 1 - y) times the pixels a point has; a finger at SDL's
// normalised (u, v) reads (u · (width - 1), (1 - v) · (height - 1)), so both name the pixel they lie on.
#include <SDL.h>

#include "platform/Input.hpp"
#include "platform/Math.hpp"

namespace tessaro {
class World;
}

namespace tessaro::sdl {

class SdlEventTranslator {
  public:
    explicit SdlEventTranslator(World& world) : world_(world) {}

    // Applies one event to the world. Returns false when the event asks the program to end.
    // A dropped file's path (SDL_DROPFILE) is freed here, as SDL asks of whoever reads it.
    bool Handle(const SDL_Event& event);

    // SDL's key code as the engine's key (Key::Unknown for keys the game does not know).
    static Key TranslateKey(SDL_Keycode code);
    // SDL's modifier state (KMOD_...) as the engine's modifiers; lock keys are left out.
    static KeyMods TranslateMods(Uint16 mod);
    // SDL's mouse button (SDL_BUTTON_LEFT...) as the engine's (0 left, 1 right, 2 middle; -1 other).
    static int TranslateButton(Uint8 button);

    // Window points to renderer pixels (above 1 on a high-density screen); 1 until set.
    void SetPixelScale(float x, float y);
    Vec2 MouseToScreen(int x, int y) const;
    Vec2 FingerToScreen(float u, float v) const;

    bool minimized() const { return minimized_; }

  private:
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void SetPaused(bool paused);

    World& world_;
    bool minimized_ = false;
    bool paused_ = false;
    float pixelScaleX_ = 1.f;
    float pixelScaleY_ = 1.f;
};

}  // namespace tessaro::sdl
