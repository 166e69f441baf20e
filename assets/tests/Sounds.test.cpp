#include "Sounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Fingerprint.hpp"
#include "Wav.hpp"

namespace tessaro::assetgen {

// Test names and failures show the recipe by name.
void PrintTo(const SoundRecipe& recipe, std::ostream* os) {
    *os << recipe.name;
}

namespace {

float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

float Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// Recorded fingerprints of the WAV files, as for the pictures: same bytes on every build.
std::uint64_t RecordedFingerprint(std::string_view name) {
    static const std::map<std::string_view, std::uint64_t> recorded = {
        {"grab", 0x944f2e4bbe665bcdull}, {"drop", 0x18ef44c741935722ull},     {"snap", 0x870038591bf63d52ull},
        {"hint", 0x0ca79f13cdee3ac8ull}, {"click", 0x9563018a96eff3b4ull},    {"win", 0xd708f587175a6e8bull},
        {"lose", 0xa57af4c2a9c27a48ull}, {"confetti", 0xb002215f5dc56432ull}, {"menu", 0xc4f6716879eee956ull},
        {"game", 0x4e5bd7831c04fb90ull},
    };
    const auto it = recorded.find(name);
    return it == recorded.end() ? 0 : it->second;
}

std::uint64_t WavFingerprint(const Clip& clip) {
    return Fingerprint(EncodeWav(clip.samples, clip.sampleRate));
}

class Sound : public ::testing::TestWithParam<SoundRecipe> {};

// Every effect is short, loud enough to hear, never clipped, and starts and ends in silence so
// it does not click.
TEST_P(Sound, IsShortCleanAndClickFree) {
    const Clip clip = GetParam().make();
    EXPECT_EQ(clip.sampleRate, kSoundRate);
    EXPECT_GT(clip.Seconds(), 0.03);
    EXPECT_LT(clip.Seconds(), 3.0);
    EXPECT_GT(Peak(clip.samples), 0.3f);
    EXPECT_LT(Peak(clip.samples), 0.99f);
    EXPECT_LT(std::abs(clip.samples.front()), 0.01f);
    EXPECT_LT(Peak(clip.samples, clip.samples.size() - 8), 0.01f);
    EXPECT_EQ(WavFingerprint(clip), RecordedFingerprint(GetParam().name)) << std::hex << WavFingerprint(clip);
}

INSTANTIATE_TEST_SUITE_P(All, Sound, ::testing::ValuesIn(Sounds().begin(), Sounds().end()),
                         [](const ::testing::TestParamInfo<SoundRecipe>& param) {
                             return std::string(param.param.name);
                         });

class Music : public ::testing::TestWithParam<SoundRecipe> {};

// A loop of 20–40 s that runs on round its end without a jump or a gap: the step from the last
// sample to the first is no bigger than the steps inside the music, and the music is as full
// at the seam as elsewhere.
TEST_P(Music, LoopsWithoutASeam) {
    const Clip clip = GetParam().make();
    const std::vector<float>& s = clip.samples;
    EXPECT_EQ(clip.sampleRate, kMusicRate);
    EXPECT_GE(clip.Seconds(), 20.0);
    EXPECT_LE(clip.Seconds(), 40.0);
    EXPECT_LT(Peak(s), 0.99f);
    std::vector<float> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 999 / 1000),
                     steps.end());
    const float usualStep = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::abs(s.front() - s.back()), usualStep);
    const size_t half = static_cast<size_t>(clip.sampleRate / 2);
    const float whole = Rms(s, 0, s.size());
    EXPECT_GT(Rms(s, 0, half), 0.5f * whole) << "the loop starts from silence";
    EXPECT_GT(Rms(s, s.size() - half, s.size()), 0.5f * whole) << "the loop fades out before its end";
    EXPECT_EQ(WavFingerprint(clip), RecordedFingerprint(GetParam().name)) << std::hex << WavFingerprint(clip);
}

INSTANTIATE_TEST_SUITE_P(All, Music, ::testing::ValuesIn(MusicTracks().begin(), MusicTracks().end()),
                         [](const ::testing::TestParamInfo<SoundRecipe>& param) {
                             return std::string(param.param.name);
                         });

// A looping track wraps what rings past its end round to its start: a note (and its echo) begun
// half a second before the end sounds at the start exactly as it would in a longer track.
TEST(Synth, LoopingTrackCarriesNotesAndEchoesRoundItsEnd) {
    constexpr double kLength = 3.0;
    Track loop(kMusicRate, kLength, true), straight(kMusicRate, kLength + 1.5, false);
    for (Track* t : {&loop, &straight}) {
        t->Play(Voice::Pad, {kLength - 0.5, 1.0, 60.0f, 0.5f});
        t->Reverb(0.5f, 1.0f);
    }
    const Clip a = loop.Finish(0.5f), b = straight.Finish(0.5f, 0.0);
    const size_t offset = static_cast<size_t>(kLength * kMusicRate);
    float worst = 0.0f;
    for (size_t i = 0; i < static_cast<size_t>(kMusicRate); ++i)
        worst = std::max(worst, std::abs(a.samples[i] - b.samples[offset + i]));
    EXPECT_GT(Peak(a.samples, 0, static_cast<size_t>(kMusicRate / 2)), 0.2f)
        << "the note goes on at the start";
    EXPECT_LT(worst, 0.002f);
}

// Frequency by counting upward zero crossings, interpolated between samples.
double MeasureHz(const std::vector<float>& s, int rate, double from, double to) {
    const auto a = static_cast<size_t>(from * rate), b = static_cast<size_t>(to * rate);
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = a + 1; i < b; ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    }
    return (crossings - 1) * rate / (last - first);
}

// Plucked notes are tuned between samples: at 22050 Hz an F5 has a period of 31.6 samples, and
// a whole-sample delay line would play it a quarter of a semitone flat.
TEST(Synth, PluckedNotesAreInTune) {
    for (float midi : {65.0f, 77.0f, 84.0f}) {
        Track t(kMusicRate, 1.0, false);
        t.Play(Voice::Pluck, {0.0, 1.0, midi, 0.5f});
        const Clip clip = t.Finish(0.5f);
        const double hz = MeasureHz(clip.samples, kMusicRate, 0.1, 0.5);
        EXPECT_NEAR(std::log2(hz / NoteHz(midi)) * 1200.0, 0.0, 8.0)
            << "MIDI " << midi << " played at " << hz << " Hz";
    }
}

}  // namespace
}  // namespace tessaro::assetgen
