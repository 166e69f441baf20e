#pragma once
// The game's interface pictures, drawn by code: white shapes on transparent pixels (tinted by the
// Image colour), and rounded panels. Each is made once and shared; all but the large panels lie in
// the UI's texture atlas (a sprite's rect is its part of an atlas page), so the interface draws in
// few calls.
#include <memory>

#include "platform/Drawable.hpp"

namespace tessaro::scenes {

enum class Icon {
    Pause,
    Play,
    Music,
    Sound,
    Hint,
    Restart,
    Home,
    RotateLeft,
    RotateRight,
    Close,
    Settings,
    Trophy,
    Star,
    Check,
    Picture,
    Back,
    Tidy,
    Undo,
};

// A white icon of 128 × 128 pixels.
std::shared_ptr<Sprite> IconSprite(Icon icon);
// A white rounded rectangle of the given pixel size and corner radius (antialiased edges).
std::shared_ptr<Sprite> RoundedSprite(int width, int height, int radius);
// A white disc.
std::shared_ptr<Sprite> DiscSprite(int diameter);

}  // namespace tessaro::scenes
