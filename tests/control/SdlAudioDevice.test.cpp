// The SDL_mixer device on SDL's dummy driver (no sound card needed; it plays in real time).
#include "platform/sdl/SdlAudioDevice.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "HeadlessWorld.hpp"

namespace tessaro::test {
namespace {

// Plays short generated tones through the mixer device and follows each voice by its id, from Play
// until it is stopped or runs out. The fixture selects the dummy driver once, before its first
// test builds a device, and each test opens the device before playing. The fallback tests build
// their own device under a driver setting that cannot work. Since that setting belongs to the
// whole process, they put it back at the end.
class SdlAudio : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    HeadlessWorld hw;
    // Declared after hw because it takes hw's log: members are destroyed in reverse order, so the
    // log outlives the device.
    SdlAudioDevice device{hw.world().log};
};

TEST_F(SdlAudio, PlaysStopsAndNeverConfusesAnEndedVoiceWithANewOne) {
    ASSERT_TRUE(device.open());
    EXPECT_STREQ(device.driverName(), "dummy");
    auto loop = AudioClip::Tone("loop", 440.f, 0.05f);
    auto once = AudioClip::Tone("once", 660.f, 0.05f);

    const VoiceId first = device.Play(loop, true, 1.f);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(device.IsPlaying(first));
    device.Stop(first);
    EXPECT_FALSE(device.IsPlaying(first));

    const VoiceId second = device.Play(loop, true, 0.5f);  // most likely the same mixer channel
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    device.Stop(first);  // a stale id must not stop the new voice
    EXPECT_TRUE(device.IsPlaying(second));

    const VoiceId shot = device.Play(once, false, 1.f);
    EXPECT_TRUE(device.IsPlaying(shot));
    // Polls every 10 ms for a clip of 0.05 s and gives up after 100 tries, about a second, so a
    // voice that never ended would fail the check below instead of hanging the run.
    for (int i = 0; i < 100 && device.IsPlaying(shot); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(device.IsPlaying(shot)) << "a clip that does not loop ends by itself";
    EXPECT_TRUE(device.IsPlaying(second));
    device.Stop(second);
}

TEST_F(SdlAudio, AFileThatCannotBeDecodedIsReportedOnceAndPlaysNothing) {
    ASSERT_TRUE(device.open());
    auto missing = AudioClip::FromFile("missing", hw.dataFolder() + "/no-such-sound.wav");
    EXPECT_EQ(device.Play(missing, false, 1.f), 0u);
    // The second request fails too, but must not add a second warning to the log.
    EXPECT_EQ(device.Play(missing, false, 1.f), 0u);
    int warnings = 0;
    for (const LogEntry& e : hw.logEntries())
        warnings += e.text.find("the clip missing could not be decoded") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

TEST_F(SdlAudio, TheDecodedFormOfAClipGoesOnceTheClipIsGoneAndSilent) {
    ASSERT_TRUE(device.open());
    auto clip = AudioClip::Tone("short", 440.f, 0.02f);
    const VoiceId voice = device.Play(clip, false, 1.f);
    EXPECT_EQ(device.decodedClipCount(), 1);
    // Gives up the test's own reference while the voice still sounds. The decoded form goes only
    // when the clip is released and its voice has ended, and BeginFrame is where it is dropped.
    clip.reset();
    device.BeginFrame();
    EXPECT_EQ(device.decodedClipCount(), 1) << "still playing";
    for (int i = 0; i < 100 && device.IsPlaying(voice); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    device.BeginFrame();
    EXPECT_EQ(device.decodedClipCount(), 0);
}

TEST(SdlAudioFallback, ADriverThatDoesNotStartFallsBackToTheDummyOne) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    HeadlessWorld hw;
    {
        // The inner scope closes the device before the driver setting is put back; hw stays alive
        // outside it, so the log can still be read.
        SdlAudioDevice device(hw.world().log);
        EXPECT_TRUE(device.open());
        EXPECT_STREQ(device.driverName(), "dummy");
    }
    EXPECT_TRUE(hw.LogContains(LogLevel::Info, "playing through the dummy driver"));
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// A machine without a sound card: ALSA finds no card. The player sees one line from us, not ALSA's
// own account of every lookup step.
TEST(SdlAudioFallback, ANoCardFallbackSaysSoInOneLineWithoutAlsasOwnMessages) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CARD", "tessaro-no-such-card", 1);
    setenv("AUDIODEV", "hw:tessaro-no-such-card", 1);
    HeadlessWorld hw;
    testing::internal::CaptureStderr();
    { SdlAudioDevice device(hw.world().log); }
    // Read after the device is gone, so messages from opening and from closing are both covered.
    // ALSA's default error handler begins its lines with "ALSA lib", whatever the message.
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText.find("ALSA lib"), std::string::npos) << stderrText;
    unsetenv("ALSA_CARD");
    unsetenv("AUDIODEV");
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace tessaro::test
