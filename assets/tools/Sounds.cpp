#include "Sounds.hpp"

#include <array>

namespace tessaro::assetgen {

namespace {

// A soft pluck: a short string note with a breath of air on its attack.
Clip Grab() {
    Track t(kSoundRate, 0.35, false);
    t.Play(Voice::Pluck, {0.0, 0.22, 81.0f, 0.8f}, 11);
    t.Play(Voice::Pluck, {0.0, 0.22, 88.0f, 0.25f}, 12);
    t.Noise(0.0, 0.006, 6000.0f, 0.15f, 13, 800.0f);
    return t.Finish(0.7f, 0.04);
}

// A muffled knock of wood on wood: a falling low thump with a dull resonance.
Clip Drop() {
    Track t(kSoundRate, 0.3, false);
    t.Sweep(0.0, 0.045, 260.0f, 120.0f, 1.0f);
    t.Sweep(0.0, 0.025, 620.0f, 430.0f, 0.35f);
    t.Noise(0.0, 0.012, 1400.0f, 0.5f, 21);
    t.Reverb(0.12f, 0.5f);
    return t.Finish(0.75f, 0.05);
}

// A bright two-note chime rising a fifth.
Clip Snap() {
    Track t(kSoundRate, 0.9, false);
    t.Play(Voice::Bell, {0.0, 0.5, 88.0f, 0.8f});
    t.Play(Voice::Bell, {0.075, 0.6, 95.0f, 0.9f});
    t.Noise(0.0, 0.004, 9000.0f, 0.12f, 31, 2000.0f);
    t.Reverb(0.2f, 0.6f);
    return t.Finish(0.75f, 0.1);
}

// A sparkle: a quick upward run of tiny bells over a shimmer.
Clip Hint() {
    Track t(kSoundRate, 1.2, false);
    constexpr std::array<float, 10> run = {84.0f, 88.0f,  91.0f,  93.0f,  96.0f,
                                           98.0f, 100.0f, 103.0f, 105.0f, 108.0f};
    for (size_t i = 0; i < run.size(); ++i) {
        const double at = 0.035 * static_cast<double>(i);
        t.Play(Voice::Bell, {at, 0.3, run[i], 0.35f + 0.04f * static_cast<float>(i % 3)});
    }
    for (int i = 0; i < 6; ++i)
        t.Noise(0.05 * i, 0.02, 12000.0f, 0.05f, 41u + static_cast<std::uint32_t>(i), 6000.0f);
    t.Reverb(0.35f, 0.8f);
    return t.Finish(0.7f, 0.15);
}

// A tick: a tiny high click.
Clip Click() {
    Track t(kSoundRate, 0.06, false);
    t.Sweep(0.0, 0.004, 2600.0f, 1900.0f, 0.8f);
    t.Noise(0.0, 0.0015, 10000.0f, 0.6f, 51, 3000.0f);
    return t.Finish(0.6f, 0.01);
}

// A short fanfare: a major arpeggio on horns, then the chord with a bell on top.
Clip Win() {
    Track t(kSoundRate, 2.6, false);
    constexpr std::array<float, 4> arpeggio = {72.0f, 76.0f, 79.0f, 84.0f};
    for (size_t i = 0; i < arpeggio.size(); ++i) {
        t.Play(Voice::Brass, {0.13 * static_cast<double>(i), 0.12, arpeggio[i], 0.6f});
    }
    for (float n : {72.0f, 76.0f, 79.0f, 84.0f}) t.Play(Voice::Brass, {0.55, 0.9, n, 0.38f});
    t.Play(Voice::Bass, {0.55, 0.9, 48.0f, 0.5f});
    t.Play(Voice::Bell, {0.55, 1.2, 96.0f, 0.5f});
    t.Play(Voice::Bell, {0.7, 1.0, 100.0f, 0.35f});
    t.Reverb(0.3f, 1.0f);
    return t.Finish(0.8f, 0.3);
}

// A party popper: a soft pop, then a shower of paper crackling down with a few glints of bells.
Clip Confetti() {
    Track t(kSoundRate, 1.9, false);
    t.Sweep(0.004, 0.05, 190.0f, 70.0f, 0.9f);
    t.Noise(0.004, 0.03, 3200.0f, 0.7f, 61, 300.0f);
    // The crackles fall at uneven times, thinning out.
    for (std::uint32_t i = 0; i < 36; ++i) {
        const double at = 0.08 + 1.3 * static_cast<double>((i * 37u) % 36u) / 36.0 + 0.004 * (i % 5);
        const float gain = 0.22f * (1.0f - 0.5f * static_cast<float>(at / 1.4));
        t.Noise(at, 0.004, 11000.0f, gain, 70u + i, 3500.0f);
    }
    constexpr std::array<float, 5> glints = {96.0f, 103.0f, 100.0f, 108.0f, 105.0f};
    for (size_t i = 0; i < glints.size(); ++i)
        t.Play(Voice::Bell, {0.12 + 0.21 * static_cast<double>(i), 0.35, glints[i], 0.28f});
    t.Reverb(0.3f, 0.7f);
    return t.Finish(0.7f, 0.2);
}

// A descending minor phrase on a soft reed, the last note held.
Clip Lose() {
    Track t(kSoundRate, 2.4, false);
    constexpr std::array<float, 4> phrase = {67.0f, 65.0f, 63.0f, 60.0f};
    for (size_t i = 0; i < phrase.size(); ++i) {
        const bool last = i + 1 == phrase.size();
        t.Play(Voice::Reed, {0.3 * static_cast<double>(i), last ? 1.0 : 0.26, phrase[i], 0.7f});
    }
    t.Play(Voice::Pad, {0.9, 1.0, 48.0f, 0.3f});
    t.Play(Voice::Pad, {0.9, 1.0, 55.0f, 0.25f});
    t.Play(Voice::Pad, {0.9, 1.0, 51.0f, 0.25f});
    t.Reverb(0.3f, 1.0f);
    return t.Finish(0.75f, 0.3);
}

constexpr std::array kSounds = {
    SoundRecipe{"grab", Grab}, SoundRecipe{"drop", Drop},         SoundRecipe{"snap", Snap},
    SoundRecipe{"hint", Hint}, SoundRecipe{"click", Click},       SoundRecipe{"win", Win},
    SoundRecipe{"lose", Lose}, SoundRecipe{"confetti", Confetti},
};

}  // namespace

std::span<const SoundRecipe> Sounds() {
    return kSounds;
}

}  // namespace tessaro::assetgen
