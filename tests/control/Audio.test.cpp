// Audio players on the recording device.
#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "platform/audio/AudioPlayer.hpp"
#include "platform/audio/RecordingAudioDevice.hpp"

namespace tessaro::test {
namespace {

class AudioTest : public ::testing::Test {
  protected:
    HeadlessWorld hw;
    // The world takes ownership of the device, and the reference serves the checks. Members are
    // initialised in this order, so the device is in place before the player exists.
    RecordingAudioDevice& device = hw.world().AddService(std::make_unique<RecordingAudioDevice>());
    SceneObject& object = hw.world().CreateObject("Speaker");
    AudioPlayer& player = object.AddComponent<AudioPlayer>();
    // The lengths matter to the timing tests: 2 seconds for the music and 0.1 for the click.
    std::shared_ptr<const AudioClip> music = AudioClip::Tone("music", 220.f, 2.f);
    std::shared_ptr<const AudioClip> click = AudioClip::Tone("click", 880.f, 0.1f);
};

TEST_F(AudioTest, PlayRestartsTheMainVoiceAndOneShotsOverlapIt) {
    player.clip = music;
    player.loop = true;
    player.Play();
    player.PlayOneShot(click);
    player.PlayOneShot(click);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.playingVoiceCount(), 3);

    player.Play();  // from the beginning: the old main voice stops, the one-shots go on
    // The device has counted two starts of the music, yet the number of voices stays at 3: one
    // main voice ended, one began, and two clicks go on.
    EXPECT_EQ(device.PlayCount("music"), 2);
    EXPECT_EQ(player.playingVoiceCount(), 3);
    EXPECT_EQ(device.voices().size(), 3u);

    // Stop ends the one-shots along with the main voice.
    player.Stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(device.voices().empty());
}

TEST_F(AudioTest, ADisabledPlayerStopsAndPlaysNothing) {
    player.clip = music;
    player.Play();
    player.PlayOneShot(click);
    player.SetEnabled(false);
    EXPECT_TRUE(device.voices().empty());
    // While the player is disabled, both kinds of play request are dropped.
    player.Play();
    player.PlayOneShot(click);
    EXPECT_TRUE(device.voices().empty());

    player.SetEnabled(true);
    object.SetActive(false);
    player.Play();
    EXPECT_TRUE(device.voices().empty()) << "nor does one on an inactive object";
    object.SetActive(true);
    player.Play();
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(AudioTest, VoicesThatDoNotLoopEndAfterTheirClip) {
    player.clip = music;
    player.loop = true;
    player.Play();
    player.PlayOneShot(click);
    // Longer than the click's 0.1 seconds, so only the looping main voice is left.
    hw.StepSeconds(0.2f);
    EXPECT_EQ(player.playingVoiceCount(), 1);
    // Longer than the 2 seconds of the clip, so without the loop the voice would have ended.
    hw.StepSeconds(3.f);
    EXPECT_TRUE(player.isPlaying()) << "a looping voice plays until stopped";
    player.loop = false;
    player.Play();
    hw.StepSeconds(2.1f);
    EXPECT_FALSE(player.isPlaying());
}

// With no device in the world, playing is a quiet no-op and the player does not claim to be
// playing.
TEST(AudioWithoutDevice, IsSilent) {
    HeadlessWorld hw;
    AudioPlayer& player = hw.world().CreateObject("Speaker").AddComponent<AudioPlayer>();
    player.clip = AudioClip::Tone("music", 220.f, 1.f);
    player.Play();
    player.PlayOneShot(player.clip);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.playingVoiceCount(), 0);
}

TEST(AudioClipWav, HoldsTheSamplesBehindAPcmHeader) {
    // Four samples in two channels are two frames, hence the length of 2 / 22050 seconds.
    auto clip = AudioClip::FromSamples("s", {1, -2, 3, -4}, 2, 22050);
    EXPECT_FLOAT_EQ(clip->length(), 2.f / 22050.f);
    const std::vector<std::uint8_t> wav = clip->EncodeWav();
    // The header takes 44 bytes, and four samples of two bytes each add 8.
    ASSERT_EQ(wav.size(), 44u + 8u);
    auto u32 = [&](size_t at) {
        return static_cast<std::uint32_t>(wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24);
    };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 52 - 8 = 44.
    EXPECT_EQ(u32(4), 44u);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(wav[22], 2);           // channels
    EXPECT_EQ(u32(24), 22050u);      // rate
    // One frame is two channels of two bytes, so 4 bytes.
    EXPECT_EQ(u32(28), 22050u * 4);  // bytes per second
    EXPECT_EQ(u32(40), 8u);          // data bytes
    // The samples begin at byte 44, so the second one is at 46 and 47. As 16 bits, -2 is 0xFFFE,
    // with the low byte first.
    EXPECT_EQ(wav[46], 0xFE);        // -2, little-endian
    EXPECT_EQ(wav[47], 0xFF);
    // A clip made from a file name holds no samples to encode, so the result is empty.
    EXPECT_TRUE(AudioClip::FromFile("f", "sound.wav")->EncodeWav().empty());
}

}  // namespace
}  // namespace tessaro::test
