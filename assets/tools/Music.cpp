// The two music loops. Each is a chord progression with pads, plucked arpeggios, a bass line and
// a written melody, rendered into a looping track so that notes ringing past the end carry on
// at the start.

#include <array>
#include <vector>

#include "Sounds.hpp"

namespace tessaro::assetgen {

namespace {

struct Chord {
    std::array<float, 4> pad;  // MIDI notes
    float bass;
};

// One note of the tune: its bar, the beat it starts on, how many beats it lasts, its pitch.
struct MelodyNote {
    int bar;
    double beat;
    double beats;
    float midi;
};

struct Song {
    double bpm;
    std::vector<Chord> chords;  // one per bar
    std::vector<MelodyNote> melody;
    Voice lead;
    int arpeggioPerBar;  // plucked notes in each bar
    bool shaker;
};

Clip Render(const Song& song) {
    const double beat = 60.0 / song.bpm;
    const double bar = 4.0 * beat;
    const double length = bar * static_cast<double>(song.chords.size());
    Track t(kMusicRate, length, true);
    std::uint32_t seed = 1;
    for (size_t b = 0; b < song.chords.size(); ++b) {
        const Chord& chord = song.chords[b];
        const double at = bar * static_cast<double>(b);
        for (float n : chord.pad) t.Play(Voice::Pad, {at, bar * 0.98, n, 0.16f}, seed++);
        t.Play(Voice::Bass, {at, beat * 1.8, chord.bass, 0.42f}, seed++);
        t.Play(Voice::Bass, {at + beat * 2.0, beat * 1.8, chord.bass + (b % 2 ? 7.0f : 12.0f), 0.3f}, seed++);
        // Arpeggio up and down the chord, an octave above the pad.
        constexpr std::array<size_t, 8> order = {0, 1, 2, 3, 2, 1, 2, 3};
        const double step = bar / song.arpeggioPerBar;
        for (int i = 0; i < song.arpeggioPerBar; ++i) {
            const float n = chord.pad[order[static_cast<size_t>(i) % order.size()]] + 12.0f;
            t.Play(Voice::Pluck, {at + step * i, step * 1.5, n, i % 2 ? 0.16f : 0.22f}, seed++);
        }
        if (song.shaker) {
            for (int i = 0; i < 8; ++i)
                t.Noise(at + beat * 0.5 * i, i % 2 ? 0.012 : 0.02, 9000.0f, i % 2 ? 0.03f : 0.045f, seed++,
                        5000.0f);
        }
    }
    for (const MelodyNote& m : song.melody) {
        const double at = bar * m.bar + beat * m.beat;
        t.Play(song.lead, {at, beat * m.beats * 0.95, m.midi, 0.34f}, seed++);
    }
    t.Reverb(0.45f, 1.2f);
    return t.Finish(0.7f);
}

// F major, slow: Fmaj7 – Dm7 – Bbmaj7 – C, twice, the melody answering itself.
Clip Menu() {
    const Chord F{{57.0f, 60.0f, 64.0f, 65.0f}, 41.0f};
    const Chord Dm{{57.0f, 60.0f, 62.0f, 65.0f}, 38.0f};
    const Chord Bb{{58.0f, 62.0f, 65.0f, 69.0f}, 34.0f};
    const Chord C{{55.0f, 60.0f, 64.0f, 67.0f}, 36.0f};
    const Song song{
        .bpm = 80.0,
        .chords = {F, Dm, Bb, C, F, Dm, Bb, C},
        .melody =
            {
                // clang-format off
                {0, 0, 1.5, 81}, {0, 1.5, 0.5, 79}, {0, 2, 2, 77},
                {1, 0, 1, 74}, {1, 1, 1, 77}, {1, 2, 1.5, 81}, {1, 3.5, 0.5, 79},
                {2, 0, 2, 77}, {2, 2, 1, 74}, {2, 3, 1, 72},
                {3, 0, 3, 79}, {3, 3, 1, 76},
                {4, 0, 1, 77}, {4, 1, 1, 81}, {4, 2, 1, 84}, {4, 3, 1, 81},
                {5, 0, 2, 79}, {5, 2, 1, 77}, {5, 3, 1, 74},
                {6, 0, 1.5, 74}, {6, 1.5, 0.5, 72}, {6, 2, 2, 70},
                {7, 0, 2, 72}, {7, 2, 2, 76},
                // clang-format on
            },
        .lead = Voice::Bell,
        .arpeggioPerBar = 4,
        .shaker = false,
    };
    return Render(song);
}

// A minor, a little livelier: twelve bars with a turn to E before the close.
Clip Game() {
    const Chord Am{{57.0f, 60.0f, 64.0f, 69.0f}, 45.0f};
    const Chord F{{57.0f, 60.0f, 65.0f, 69.0f}, 41.0f};
    const Chord C{{55.0f, 60.0f, 64.0f, 67.0f}, 48.0f};
    const Chord G{{55.0f, 59.0f, 62.0f, 67.0f}, 43.0f};
    const Chord E{{56.0f, 59.0f, 64.0f, 68.0f}, 40.0f};
    const Song song{
        .bpm = 90.0,
        .chords = {Am, F, C, G, Am, F, G, E, F, G, Am, Am},
        .melody =
            {
                // clang-format off
                {0, 0, 1, 76}, {0, 1, 1, 72}, {0, 2, 1, 69}, {0, 3, 1, 72},
                {1, 0, 2, 77}, {1, 2, 1, 76}, {1, 3, 1, 74},
                {2, 0, 1.5, 76}, {2, 1.5, 0.5, 74}, {2, 2, 2, 72},
                {3, 0, 1, 71}, {3, 1, 1, 74}, {3, 2, 2, 79},
                {4, 0, 1, 81}, {4, 1, 1, 79}, {4, 2, 1, 76}, {4, 3, 1, 72},
                {5, 0, 1.5, 77}, {5, 1.5, 0.5, 76}, {5, 2, 2, 74},
                {6, 0, 1, 74}, {6, 1, 1, 76}, {6, 2, 1, 79}, {6, 3, 1, 74},
                {7, 0, 2, 80}, {7, 2, 2, 76},
                {8, 0, 1, 77}, {8, 1, 1, 81}, {8, 2, 2, 84},
                {9, 0, 1, 83}, {9, 1, 1, 81}, {9, 2, 2, 79},
                {10, 0, 2, 76}, {10, 2, 1, 74}, {10, 3, 1, 72},
                {11, 0, 3, 69}, {11, 3, 1, 71},
                // clang-format on
            },
        .lead = Voice::Keys,
        .arpeggioPerBar = 8,
        .shaker = true,
    };
    return Render(song);
}

constexpr std::array kMusic = {SoundRecipe{"menu", Menu}, SoundRecipe{"game", Game}};

}  // namespace

std::span<const SoundRecipe> MusicTracks() {
    return kMusic;
}

}  // namespace tessaro::assetgen
