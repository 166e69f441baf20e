/*
 * Checks the main menu: its music and sound switches, panels, store links, video offer and level
 * loading. The fixture fills in the menu's fields, and the menu's start-up runs in the first
 * hw.Step(), so stored settings, clips and an ads manager must be in place before that step, while
 * the players exist only after it. The switches keep their state in the preferences "MusicPlayer"
 * and "SoundPlayer". A recording audio device tells what was played, and a test SDK stands behind
 * the adverts.
 */
#include "frontend/MainMenu.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "frontend/FrontendFixture.hpp"
#include "frontend/StoreLinks.hpp"
#include "platform/ui/Image.hpp"

namespace tessaro {
namespace {

class MainMenuTest : public test::FrontendFixture {
  protected:
    MainMenuTest() {
        InstallAudio();
        canvas = &test::MakeCanvas(world(), {800.f, 600.f});
        menu = &world().CreateObject("Menu").AddComponent<MainMenu>();
        // The audio device is asked about this clip by its name "menu". No click sound is set
        // here, so unless a test adds one the menu makes no sound player.
        menu->musicMain = AudioClip::Tone("menu", 440.f, 30.f);
        musicToggle = &MakeToggle("MusicToggle", {-100.f, 0.f});
        soundToggle = &MakeToggle("SoundToggle", {100.f, 0.f});
        exitPanel = &Panel("Exit");
        settingPanel = &Panel("Settings");
        missionPanel = &Panel("Missions");
        noVideoPanel = &Panel("NoVideo");
        menu->musicToggleUI = musicToggle;
        menu->soundToggleUI = soundToggle;
        menu->ExitPanel = exitPanel;
        menu->SettingPanel = settingPanel;
        menu->missionPanel = missionPanel;
        menu->NoVideoPanel = noVideoPanel;
    }

    Toggle& MakeToggle(const char* name, Vec2 at) {
        SceneObject& o = test::MakeElement(world(), name, canvas->transform(), at, {80.f, 80.f});
        o.AddComponent<Image>();
        return o.AddComponent<Toggle>();
    }
    // Panels start hidden, so one found active later was opened by the menu.
    SceneObject& Panel(const char* name) {
        SceneObject& o = test::MakeElement(world(), name, canvas->transform(), {0.f, 0.f}, {300.f, 300.f});
        o.SetActive(false);
        return o;
    }
    PrefStore& prefs() { return world().prefs(); }
    bool MusicPlaying() { return audio->IsClipPlaying("menu"); }

    // The menu's music player (made by its start-up), which the test expects to exist.
    AudioPlayer& music() {
        // Usable only after the first step. It aborts because a function returning a reference
        // cannot use a fatal GoogleTest check.
        AudioPlayer* p = menu->musicPlayer.get();
        if (!p) std::abort();
        return *p;
    }

    Canvas* canvas = nullptr;
    MainMenu* menu = nullptr;
    Toggle* musicToggle = nullptr;
    Toggle* soundToggle = nullptr;
    SceneObject* exitPanel = nullptr;
    SceneObject* settingPanel = nullptr;
    SceneObject* missionPanel = nullptr;
    SceneObject* noVideoPanel = nullptr;
};

// With nothing stored, start-up leaves both toggles as the scene has them, even where the music
// toggle disagrees with the music, and writes no preference of its own.
TEST_F(MainMenuTest, FirstRunKeepsTheScenesStatesAndStartsTheMusic) {
    musicToggle->SetIsOnWithoutNotify(false);  // the scene's state, though music plays
    hw.Step();
    ASSERT_TRUE(menu->musicPlayer);
    EXPECT_TRUE(music().loop);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_FALSE(musicToggle->isOn());
    EXPECT_TRUE(soundToggle->isOn());
    EXPECT_FALSE(menu->soundPlayer);  // no interface sound: none is made
    EXPECT_FALSE(prefs().HasKey("MusicPlayer"));
    EXPECT_FALSE(prefs().HasKey("SoundPlayer"));
}

TEST_F(MainMenuTest, StoredOffSilencesEvenTheMusicItJustStarted) {
    // 0 means off. Both values are stored before the first step because start-up is what reads
    // them.
    prefs().SetInt("MusicPlayer", 0);
    prefs().SetInt("SoundPlayer", 0);
    menu->soundClick = AudioClip::Tone("click", 880.f, 0.1f);
    hw.Step();
    ASSERT_TRUE(menu->musicPlayer);
    AudioPlayer* sound = menu->soundPlayer.get();
    ASSERT_TRUE(sound);
    EXPECT_FALSE(music().enabled());
    EXPECT_FALSE(sound->enabled());
    EXPECT_FALSE(MusicPlaying());
    EXPECT_FALSE(musicToggle->isOn());
    EXPECT_FALSE(soundToggle->isOn());
    menu->PlaySound(menu->soundClick);  // a disabled player plays nothing
    EXPECT_EQ(audio->PlayCount("click"), 0);
}

TEST_F(MainMenuTest, TheMusicToggleSwitchesStoresAndRestartsTheMusic) {
    // Connected here, as the menu is not expected to listen to the toggle by itself; without this
    // line a press would change only the toggle.
    musicToggle->onValueChanged.AddListener(*menu, &MainMenu::SetMusicActive);
    hw.Step();
    EXPECT_EQ(audio->PlayCount("menu"), 1);
    auto clickToggle = [&] {
        // The toggle's place on the screen: it lies at (-100, 0) from the middle of an 800 x 600
        // canvas, so 400 - 100 = 300 and 300 + 0 = 300.
        hw.MouseDown({300.f, 300.f});
        hw.MouseUp({300.f, 300.f});
        hw.Step();
    };
    clickToggle();  // off
    EXPECT_FALSE(music().enabled());
    EXPECT_FALSE(MusicPlaying());
    // The default of -1 tells a stored 0 from a value that was never written.
    EXPECT_EQ(prefs().GetInt("MusicPlayer", -1), 0);
    clickToggle();  // on again: from the beginning of the clip
    EXPECT_TRUE(musicToggle->isOn());
    EXPECT_EQ(prefs().GetInt("MusicPlayer", -1), 1);
    // A second start is counted, so switching on plays the clip anew and does not resume it.
    EXPECT_EQ(audio->PlayCount("menu"), 2);
    EXPECT_TRUE(MusicPlaying());
}

// No click sound means no player to switch, and the call then leaves both the preference and the
// toggle alone.
TEST_F(MainMenuTest, SoundSwitchWithoutAPlayerStoresNothing) {
    hw.Step();
    menu->SetSoundActive(false);
    EXPECT_FALSE(prefs().HasKey("SoundPlayer"));
    EXPECT_TRUE(soundToggle->isOn());
}

TEST_F(MainMenuTest, PanelsAndLinks) {
    hw.Step();
    struct Case {
        const char* name;
        void (MainMenu::*open)();
        // Null marks a link; for those the last opened address is compared instead.
        SceneObject* panel;
        std::string url;
    };
    const std::string id = world().app.identifier();
    const Case cases[] = {
        {"exit", &MainMenu::ShowExitPanel, exitPanel, ""},
        {"settings", &MainMenu::ShowSettingPanel, settingPanel, ""},
        {"missions", &MainMenu::SetMissions, missionPanel, ""},
        {"rate", &MainMenu::RateUs, nullptr, "https://play.google.com/store/apps/details?id=" + id},
        {"more", &MainMenu::MoreGames, nullptr, "https://play.google.com/store/apps/dev?id=Tessaro"},
        {"privacy", &MainMenu::PrivacyPolicy, nullptr, "https://tessaro.example/privacy-policy/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // std::invoke rather than (menu->*c.open)(): g++ 12's UBSan reports that form as a misaligned access.
        std::invoke(c.open, *menu);
        if (c.panel) {
            EXPECT_TRUE(c.panel->activeSelf());
        } else {
            EXPECT_EQ(world().app.lastOpenedUrl(), c.url);
        }
    }
    menu->GameExit();
    EXPECT_TRUE(world().app.quitRequested());
}

TEST(StoreLinks, QueryValuesCannotChangeTheAddress) {
    EXPECT_EQ(EncodeQueryValue("com.tessaro.puzzle_2~x-y"), "com.tessaro.puzzle_2~x-y");
    // Characters with a meaning in an address are escaped: a bare & would begin another parameter
    // and a bare # would end the query.
    EXPECT_EQ(EncodeQueryValue("a b&c=d#e/f?"), "a%20b%26c%3Dd%23e%2Ff%3F");
    // Encoding works byte by byte, so a letter that takes two bytes in UTF-8 becomes two escapes.
    EXPECT_EQ(EncodeQueryValue("\xC3\xA9"), "%C3%A9");
}

TEST_F(MainMenuTest, WithoutAnAdsManagerTheVideoNoticeShowsForThreeSeconds) {
    hw.Step();
    menu->WatchVideo();
    EXPECT_TRUE(noVideoPanel->activeSelf());
    // 2.9 seconds and then 3.1 bracket the three seconds of the notice.
    hw.StepSeconds(2.9f);
    EXPECT_TRUE(noVideoPanel->activeSelf());
    hw.StepSeconds(0.2f);
    EXPECT_FALSE(noVideoPanel->activeSelf());
}

TEST_F(MainMenuTest, WithAnAdsManager) {
    // Installed before the first step, so that start-up finds the manager and can hand it the
    // canvas.
    TestAdSdk& adSdk = InstallAds();
    hw.Step();
    // Start-up handed over the canvas and showed the banner.
    EXPECT_EQ(ads->GetCanvas(), &canvas->sceneObject());
    EXPECT_TRUE(adSdk.bannerDisplayed);

    // A panel asks for a full-screen advert only when one is ready; it opens either way.
    menu->ShowSettingPanel();
    EXPECT_TRUE(adSdk.interstitialShows.empty());
    adSdk.interstitialReady = true;
    menu->ShowExitPanel();
    EXPECT_EQ(adSdk.interstitialShows.size(), 1u);
    EXPECT_TRUE(exitPanel->activeSelf());
    // Opening the exit panel did not close the settings panel; the menu lets both stand open.
    EXPECT_TRUE(settingPanel->activeSelf());

    // No video ready: the notice.
    menu->WatchVideo();
    EXPECT_TRUE(noVideoPanel->activeSelf());
    // No video was ready, so the SDK must not have been asked to show one.
    EXPECT_EQ(adSdk.rewardedVideoShows, 0);

    // Offered twice before a reward: two registrations, both gone after one reward.
    adSdk.rewardedVideoAvailable = true;
    menu->WatchVideo();
    menu->WatchVideo();
    EXPECT_EQ(adSdk.rewardedVideoShows, 2);
    EXPECT_EQ(ads->onRewardedVideoCallBack.size(), 2u);
    // The reward is due in the next frame, and the two steps below take the world past it.
    adSdk.DeliverReward(adSdk.frame() + 1);
    hw.Step(2);
    EXPECT_EQ(ads->onRewardedVideoCallBack.size(), 0u);
    // This log line would mean that a reward arrived and found no one registered to receive it.
    EXPECT_FALSE(hw.LogContains("Reward not given"));
}

TEST_F(MainMenuTest, LoadLevelUnpausesAndLoadsByBuildIndex) {
    AddScene("Boot");
    AddScene("MainMenu");
    AddScene("Gameplay");
    hw.Step();
    world().time.SetTimeScale(0.f);
    // Index 2 is Gameplay, the third scene added. The time scale is back at 1 as soon as the call
    // returns, while the scene itself changes in the next step.
    menu->LoadLevel(2);
    EXPECT_FLOAT_EQ(world().time.timeScale(), 1.f);
    hw.Step();
    EXPECT_EQ(ActiveScene(), "Gameplay");
}

}  // namespace
}  // namespace tessaro
