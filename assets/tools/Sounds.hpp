#pragma once
// The game's sound effects (sounds/<name>.wav, 44100 Hz) and music loops (music/<name>.wav,
// 22050 Hz), all synthesised.

#include <span>
#include <string_view>

#include "Synth.hpp"

namespace tessaro::assetgen {

inline constexpr int kSoundRate = 44100;
inline constexpr int kMusicRate = 22050;

struct SoundRecipe {
    std::string_view name;
    Clip (*make)();
};

// grab, drop, snap, hint, click, win, lose.
std::span<const SoundRecipe> Sounds();
// menu and game: calm loops that repeat without a seam.
std::span<const SoundRecipe> MusicTracks();

}  // namespace tessaro::assetgen
