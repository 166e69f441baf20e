// The SDL_mixer device on SDL's dummy driver (no sound card needed; it plays in real time).
#include "platform/sdl/SdlAudioDevice.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessWorld.hpp"

namespace tessaro::test {
namespace {

// Plays generated and file-based clips through a real SDL_mixer device and checks the outcome by
// voice ids, clip counts, log entries and the mixer's own music state. Clips are made in memory or
// written as WAV files into the HeadlessWorld's data folder, and its log is where the device
// reports trouble. Play hands out the id that the other calls need, and the tests call BeginFrame
// before they expect a finished clip to be released. Playback takes real time, so tests poll or
// sleep. The driver is picked by a process-wide environment variable, which the fallback tests
// change and then set back to dummy.
class SdlAudio : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    // Declared before the device, which is given its log: members are built in order and destroyed
    // in reverse, so the log outlives the device.
    HeadlessWorld hw;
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
    // No wait or BeginFrame follows, so a stop has to show in IsPlaying at once.
    device.Stop(first);
    EXPECT_FALSE(device.IsPlaying(first));

    const VoiceId second = device.Play(loop, true, 0.5f);  // most likely the same mixer channel
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    device.Stop(first);  // a stale id must not stop the new voice
    EXPECT_TRUE(device.IsPlaying(second));

    const VoiceId shot = device.Play(once, false, 1.f);
    EXPECT_TRUE(device.IsPlaying(shot));
    // At most 100 polls of 10 ms, about a second for a 50 ms clip. The bound keeps a voice that
    // never ends from hanging the run; the check after the loop fails instead.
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
    // The second try is what gives the count below its meaning: the same clip fails twice and may
    // be logged once.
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
    // Drops the test's reference while the voice still sounds. The clip lasts only 20 ms, so keep
    // slow work out from between Play and the first BeginFrame.
    clip.reset();
    device.BeginFrame();
    EXPECT_EQ(device.decodedClipCount(), 1) << "still playing";
    for (int i = 0; i < 100 && device.IsPlaying(voice); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    device.BeginFrame();
    EXPECT_EQ(device.decodedClipCount(), 0);
}

// Long file clips play as the mixer's music stream. The threshold is lowered so that the tests'
// "music" lasts under a second.
class SdlMusic : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    // Static because the device member's initializer calls it. With the limit at 0.25 s, the 0.4 s
    // files below are streamed and the 0.1 s one is decoded.
    static SdlAudioDevice::Options StreamingOptions() {
        SdlAudioDevice::Options options;
        options.streamSeconds = 0.25f;
        return options;
    }
    // The temporary stream is destroyed at the end of its statement, so the file is flushed and
    // closed before the path is returned.
    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = hw.dataFolder() + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The tone takes a detour through a WAV file because streaming is for file clips. The name is
    // also the file name, so using it twice in one test overwrites the first file.
    std::shared_ptr<AudioClip> ToneFile(const std::string& name, float frequency, float seconds) {
        const auto tone = AudioClip::Tone(name, frequency, seconds, 0.5f, 22050);
        return AudioClip::FromFile(name, WriteFile(name + ".wav", tone->EncodeWav()));
    }
    // Returns quietly when the time runs out, so callers check IsPlaying afterwards. The time is
    // cut to whole 10 ms polls: 1000 gives 100 of them, anything under 10 gives none.
    static void WaitWhilePlaying(const SdlAudioDevice& device, VoiceId voice, int milliseconds) {
        for (int i = 0; i < milliseconds / 10 && device.IsPlaying(voice); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    HeadlessWorld hw;
    SdlAudioDevice device{hw.world().log, StreamingOptions()};
};

TEST_F(SdlMusic, ALongClipStreamsLoopsAtItsVolumeAndStopsWhileShortOnesAreDecoded) {
    ASSERT_TRUE(device.open());
    auto music = ToneFile("music", 440.f, 0.4f);
    auto sound = ToneFile("sound", 880.f, 0.1f);

    const VoiceId voice = device.Play(music, true, 0.5f);
    ASSERT_NE(voice, 0u);
    EXPECT_EQ(device.streamedClipCount(), 1);
    EXPECT_EQ(device.decodedClipCount(), 0);
    EXPECT_NEAR(music->length(), 0.4f, 0.01f) << "a stream knows its length from the file";
    // Passing -1 reads the music volume without changing it. The mixer's full volume is 128, so
    // 0.5 reads as 64 and 0.25 as 32.
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    device.SetVolume(voice, 0.25f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);

    const VoiceId shot = device.Play(sound, false, 1.f);
    EXPECT_NE(shot, 0u);
    EXPECT_EQ(device.decodedClipCount(), 1) << "a short file is decoded whole";
    EXPECT_EQ(device.streamedClipCount(), 1);
    device.SetVolume(shot, 0.f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32) << "a sound's volume is not the music's";

    WaitWhilePlaying(device, shot, 1000);
    // Longer than the 0.4 s clip by itself, so the stream has passed its end whatever time the
    // short sound took.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the clip's end
    device.BeginFrame();
    EXPECT_TRUE(device.IsPlaying(voice)) << "a looping stream starts again at its end";
    device.Stop(shot);  // an ended sound's id does not reach the stream
    EXPECT_TRUE(device.IsPlaying(voice));
    device.Stop(voice);
    EXPECT_FALSE(device.IsPlaying(voice));
    // Asks the mixer itself, so a device that merely forgot the id while the music played on would
    // fail.
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(SdlMusic, SwitchingMusicsKeepsEachVoiceItsOwnAndAnOverlapStillPlaysBoth) {
    ASSERT_TRUE(device.open());
    auto first = ToneFile("first", 440.f, 0.4f);
    auto second = ToneFile("second", 550.f, 0.4f);

    // Once, without a loop: the stream ends by itself and frees the stream for the next music.
    const VoiceId once = device.Play(first, false, 1.f);
    ASSERT_NE(once, 0u);
    WaitWhilePlaying(device, once, 2000);
    EXPECT_FALSE(device.IsPlaying(once));
    device.BeginFrame();

    const VoiceId a = device.Play(second, true, 1.f);
    ASSERT_NE(a, 0u);
    EXPECT_NE(a, once);
    device.Stop(once);  // a stale id of the same stream must not stop the new music
    EXPECT_TRUE(device.IsPlaying(a));
    device.Stop(a);
    const VoiceId b = device.Play(first, true, 1.f);
    EXPECT_FALSE(device.IsPlaying(a));
    EXPECT_TRUE(device.IsPlaying(b));
    // Zero shows that the music got the stream each time so far; had Stop left it taken, the clip
    // would have been decoded, as happens next.
    EXPECT_EQ(device.decodedClipCount(), 0);

    // A second music while the first plays (the stream is taken): it is decoded and both play.
    const VoiceId c = device.Play(second, true, 1.f);
    ASSERT_NE(c, 0u);
    EXPECT_TRUE(device.IsPlaying(b));
    EXPECT_TRUE(device.IsPlaying(c));
    EXPECT_EQ(device.decodedClipCount(), 1);
    device.SetVolume(c, 0.f);
    // The music voice was started at full volume, so muting the decoded copy must leave it at the
    // maximum.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME) << "the decoded copy has a channel's volume";
    device.Stop(b);
    EXPECT_TRUE(device.IsPlaying(c));
    device.Stop(c);
    device.BeginFrame();
    EXPECT_EQ(device.decodedClipCount(), 0) << "the copy goes once it no longer plays";

    // A streamed clip that is gone is closed once it no longer plays.
    const VoiceId d = device.Play(second, true, 1.f);
    second.reset();
    device.BeginFrame();
    // Both clips are still open: the first because the test holds it, though it is silent, and the
    // second because it plays, though its last reference here is gone.
    EXPECT_EQ(device.streamedClipCount(), 2);
    EXPECT_TRUE(device.IsPlaying(d));
    device.Stop(d);
    device.BeginFrame();
    EXPECT_EQ(device.streamedClipCount(), 1);
}

TEST_F(SdlMusic, AMissingOrDamagedMusicFileIsReportedAndDoesNotCrash) {
    ASSERT_TRUE(device.open());
    const std::vector<std::uint8_t> wav = AudioClip::Tone("t", 440.f, 0.4f, 0.5f, 22050)->EncodeWav();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;  // empty: no file at all
    };
    // No file, bytes without any header, and a file that ends after 20 bytes, inside the header.
    const std::vector<Case> unreadable = {
        {"missing", {}},
        {"noise", std::vector<std::uint8_t>(4096, 0x5a)},
        {"header-cut", std::vector<std::uint8_t>(wav.begin(), wav.begin() + 20)},
    };
    for (const Case& c : unreadable) {
        const std::string path = c.bytes.empty() ? hw.dataFolder() + "/none.wav"
                                                 : WriteFile(std::string(c.name) + ".wav", c.bytes);
        auto clip = AudioClip::FromFile(c.name, path);
        EXPECT_EQ(device.Play(clip, true, 1.f), 0u) << c.name;
        EXPECT_EQ(device.Play(clip, true, 1.f), 0u) << c.name;
        int warnings = 0;
        // The log keeps growing over the cases, so the clip's name is part of the text searched
        // for and each case counts only its own warnings.
        for (const LogEntry& e : hw.logEntries())
            warnings +=
                e.text.find(std::string("the clip ") + c.name + " could not be decoded") != std::string::npos;
        EXPECT_EQ(warnings, 1) << c.name;
    }

    // Samples cut short of what the header promises: it plays what there is, looping or not.
    auto cut = AudioClip::FromFile(
        "cut",
        WriteFile("cut.wav", std::vector<std::uint8_t>(
                                 wav.begin(), wav.begin() + static_cast<std::ptrdiff_t>(wav.size() / 2))));
    const VoiceId voice = device.Play(cut, true, 1.f);
    // About half of the 0.4 s of samples is left, so this wait reaches past the cut and into the
    // loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    device.BeginFrame();
    device.Stop(voice);
    EXPECT_FALSE(device.IsPlaying(voice));
    const VoiceId once = device.Play(cut, false, 1.f);
    WaitWhilePlaying(device, once, 2000);
    EXPECT_FALSE(device.IsPlaying(once));
}

TEST(SdlAudioFallback, ADriverThatDoesNotStartFallsBackToTheDummyOne) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    HeadlessWorld hw;
    {
        SdlAudioDevice device(hw.world().log);
        EXPECT_TRUE(device.open());
        EXPECT_STREQ(device.driverName(), "dummy");
    }
    EXPECT_TRUE(hw.LogContains(LogLevel::Info, "playing through the dummy driver"));
    // A hint set with override priority beats the environment variable, so it is cleared for the
    // dummy setting below to count in later tests.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// A machine without a sound card: ALSA finds no card. The player sees one line from us, not ALSA's
// own account of every lookup step.
TEST(SdlAudioFallback, ANoCardFallbackSaysSoInOneLineWithoutAlsasOwnMessages) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    // This and AUDIODEV name a card that does not exist, so the lookup fails on machines that do
    // have one.
    setenv("ALSA_CARD", "tessaro-no-such-card", 1);
    setenv("AUDIODEV", "hw:tessaro-no-such-card", 1);
    HeadlessWorld hw;
    // The capture spans the device's construction and destruction and takes what C libraries write
    // to stderr too.
    testing::internal::CaptureStderr();
    { SdlAudioDevice device(hw.world().log); }
    const std::string stderrText = testing::internal::GetCapturedStderr();
    // Looks for the prefix of ALSA's messages instead of demanding empty output, so other text on
    // stderr does not fail the test.
    EXPECT_EQ(stderrText.find("ALSA lib"), std::string::npos) << stderrText;
    unsetenv("ALSA_CARD");
    unsetenv("AUDIODEV");
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace tessaro::test
