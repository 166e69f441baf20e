/*
 * Routes each SDL event to the world's input, screen size or notifications. Handle is the entry
 * point; it converts positions, buttons, keys and modifiers with the small helpers and leaves
 * window events to HandleWindowEvent. A size change sets both the screen size and the pixel scale,
 * and later positions are computed from these, so events must be handled in the order SDL delivers
 * them. Minimizing and going to the background share one pause flag.
 */
#include "platform/sdl/SdlEventTranslator.hpp"

#include "platform/World.hpp"

namespace tessaro::sdl {

namespace {

float ToFloat(int v) {
    return static_cast<float>(v);
}

// The kind of a touch device SDL knows; invalid for others (events a script pushed). SDL is
// asked only about devices it listed: for an unknown one it would enumerate its devices anew (and
// crash without a video subsystem).
SDL_TouchDeviceType TouchDeviceType(SDL_TouchID device) {
    const int count = SDL_GetNumTouchDevices();
    for (int i = 0; i < count; ++i)
        if (SDL_GetTouchDevice(i) == device) return SDL_GetTouchDeviceType(device);
    return SDL_TOUCH_DEVICE_INVALID;
}

// A trackpad's contacts come as touches too; the pointer it moves already comes as the mouse.
bool IsTrackpad(SDL_TouchID device) {
    // A device SDL does not list has an invalid type and so is no trackpad, which lets a script's
    // touches through as screen touches.
    const SDL_TouchDeviceType type = TouchDeviceType(device);
    return type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}

}  // namespace

Vec2 SdlEventTranslator::MouseToScreen(int x, int y) const {
    // The flip is done in renderer pixels, after scaling. With a scale of 2 and a height of 1200,
    // y = 10 gives 1199 - 20 = 1179.
    return {ToFloat(x) * pixelScaleX_, ToFloat(world_.screen.height - 1) - ToFloat(y) * pixelScaleY_};
}

void SdlEventTranslator::SetPixelScale(float x, float y) {
    // Zero, negative and NaN all fail this test and fall back to 1, so positions do not collapse
    // or mirror.
    pixelScaleX_ = x > 0.f ? x : 1.f;
    pixelScaleY_ = y > 0.f ? y : 1.f;
}

Vec2 SdlEventTranslator::FingerToScreen(float u, float v) const {
    // A screen one pixel wide, or not yet sized, gives a span of 0, which puts every finger at 0
    // instead of a negative position. At a width of 800, u = 1 gives 799, the last column.
    float w = ToFloat(world_.screen.width > 1 ? world_.screen.width - 1 : 0);
    float h = ToFloat(world_.screen.height > 1 ? world_.screen.height - 1 : 0);
    return {u * w, (1.f - v) * h};
}

int SdlEventTranslator::TranslateButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

Key SdlEventTranslator::TranslateKey(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        // Android's back button arrives as this key.
        case SDLK_AC_BACK:
            return Key::AppBack;
        case SDLK_KP_PLUS:
            return Key::Plus;
        case SDLK_KP_MINUS:
            return Key::Minus;
        default:
            break;
    }
    // Relies on F1 to F12 being consecutive both in SDL and in Key: F5 becomes Key::F1 + 4. The
    // range below starts after the space, which the switch has already handled.
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    // SDL's key codes of printable keys are their (lower-case) ASCII codes, as are ours.
    if (code > SDLK_SPACE && code < 127) return static_cast<Key>(code);
    return Key::Unknown;
}

// Each KMOD mask covers the left and the right key, so either side sets the engine's single flag.
KeyMods SdlEventTranslator::TranslateMods(Uint16 mod) {
    KeyMods m = KeyMods::None;
    if (mod & KMOD_SHIFT) m = m | KeyMods::Shift;
    if (mod & KMOD_CTRL) m = m | KeyMods::Ctrl;
    if (mod & KMOD_ALT) m = m | KeyMods::Alt;
    if (mod & KMOD_GUI) m = m | KeyMods::Gui;
    return m;
}

// Only a change is passed on. Going to the background brings two SDL events, and the second finds
// the flag already set, so the world hears of one pause.
void SdlEventTranslator::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    world_.NotifyPause(paused);
}

void SdlEventTranslator::HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // An empty size is ignored: the last usable screen size stays, and the scale below
            // never divides by zero.
            if (event.data1 > 0 && event.data2 > 0) {
                int w = event.data1, h = event.data2;
                // On a high-density screen the renderer draws more pixels than the window has
                // points (a browser's device pixel ratio): the screen is the renderer's pixels.
                SDL_Window* window = SDL_GetWindowFromID(event.windowID);
                SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
                int outW = 0, outH = 0;
                // If the window has no renderer, or its output size cannot be read, the window's
                // own size stands and the scale becomes 1.
                if (renderer && SDL_GetRendererOutputSize(renderer, &outW, &outH) == 0 && outW > 0 &&
                    outH > 0) {
                    w = outW;
                    h = outH;
                }
                // An 800 x 600 window drawn at 1600 x 1200 gives a scale of 2. The scale and the
                // screen size change together because MouseToScreen combines both.
                SetPixelScale(ToFloat(w) / ToFloat(event.data1), ToFloat(h) / ToFloat(event.data2));
                world_.screen.width = w;
                world_.screen.height = h;
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            world_.NotifyFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Buttons and fingers released while the window is away would otherwise stay held.
            world_.input.ReleaseAll();
            world_.NotifyFocus(false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            SetPaused(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // A window can also be restored from maximized, or maximized, without having been
            // minimized. The flag keeps such events from ending a pause that began with the app
            // going to the background.
            if (minimized_) {
                minimized_ = false;
                SetPaused(false);
            }
            break;
        default:
            break;
    }
}

bool SdlEventTranslator::Handle(const SDL_Event& event) {
    Input& input = world_.input;
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            return false;

        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            break;

        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
            break;

        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID)
                input.MouseMoved(MouseToScreen(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID) {
                int button = TranslateButton(event.button.button);
                bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
                Vec2 at = MouseToScreen(event.button.x, event.button.y);
                // Other buttons, such as the side ones, have no engine number, but their event
                // still carries a position, so the pointer is kept up to date.
                if (button >= 0)
                    input.MouseButton(button, pressed, at);
                else
                    input.MouseMoved(at);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID) {
                Vec2 delta{event.wheel.preciseX, event.wheel.preciseY};
                // A flipped wheel reports opposite signs; negating them gives the delta the same
                // meaning for both directions.
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
                input.MouseWheel(delta);
            }
            break;

        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (IsTrackpad(event.tfinger.touchId)) break;
            const Vec2 at = FingerToScreen(event.tfinger.x, event.tfinger.y);
            if (event.type == SDL_FINGERDOWN)
                input.FingerDown(event.tfinger.fingerId, at);
            else if (event.type == SDL_FINGERMOTION)
                input.FingerMoved(event.tfinger.fingerId, at);
            else
                input.FingerUp(event.tfinger.fingerId, at);
            break;
        }
        case SDL_MULTIGESTURE:
            // Fingers pinching on a trackpad. A touch screen's pinch arrives as its touches, so
            // its gesture events are not counted twice.
            if (TouchDeviceType(event.mgesture.touchId) != SDL_TOUCH_DEVICE_DIRECT)
                input.TrackpadPinch(event.mgesture.dDist);
            break;

        case SDL_KEYDOWN: {
            // Every key event carries the modifiers held, the modifier keys' own events too.
            const KeyMods mods = TranslateMods(event.key.keysym.mod);
            // Done before the key is looked at, and for unknown keys too: Shift itself translates
            // to Key::Unknown, so this is the only way its press reaches the input.
            input.SetModifiers(mods);
            Key k = TranslateKey(event.key.keysym.sym);
            // Auto-repeat is dropped, so a held key gives one KeyPressed until it is released.
            if (event.key.repeat == 0 && k != Key::Unknown) input.KeyPressed(k, mods);
            break;
        }
        case SDL_KEYUP: {
            const KeyMods mods = TranslateMods(event.key.keysym.mod);
            input.SetModifiers(mods);
            if (Key k = TranslateKey(event.key.keysym.sym); k != Key::Unknown) input.KeyReleased(k, mods);
            break;
        }

        case SDL_TEXTINPUT:
            // SDL limits the text in one event, so a long input arrives as several calls, in
            // order.
            input.TextTyped(event.text.text);
            break;
        case SDL_DROPFILE:
            // SDL hands the path over to us to free.
            if (event.drop.file) {
                // The path lives only until SDL_free on the next line, once this call has
                // returned.
                input.FileDropped(event.drop.file);
                SDL_free(event.drop.file);
            }
            break;

        default:
            break;
    }
    return true;
}

}  // namespace tessaro::sdl
