/*
 * Drives the main menu: sound, ads, panels and links. Start creates missing audio players, applies
 * the stored switches to them and then hands the canvas to the ads manager before asking for the
 * banner. The two preference keys are shared by LoadAudioActivity, which reads them, and the
 * SetMusicActive and SetSoundActive methods, which write them. A rewarded video adds a listener
 * that its own callback removes again, while the fallback panel is closed through a delayed call
 * by name.
 */
#include "frontend/MainMenu.hpp"

#include "ads/AdsManager.hpp"
#include "frontend/StoreLinks.hpp"
#include "platform/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CloneRemap.hpp"

namespace tessaro {

namespace {
constexpr const char* kMusicKey = "MusicPlayer";
constexpr const char* kSoundKey = "SoundPlayer";
}  // namespace

MainMenu::MainMenu() {
    RegisterCalls();
}

// Written out by hand because the body has to register the delayed call again for the new object.
MainMenu::MainMenu(const MainMenu& other)
    : Cloneable<MainMenu>(other),
      missionPanel(other.missionPanel),
      musicPlayer(other.musicPlayer),
      soundPlayer(other.soundPlayer),
      musicMain(other.musicMain),
      soundClick(other.soundClick),
      soundDialog(other.soundDialog),
      musicToggleUI(other.musicToggleUI),
      soundToggleUI(other.soundToggleUI),
      ExitPanel(other.ExitPanel),
      SettingPanel(other.SettingPanel),
      NoVideoPanel(other.NoVideoPanel) {
    RegisterCalls();
}

void MainMenu::RegisterCalls() {
    // The lambda holds this object's address, so every instance needs its own registration; one
    // taken from the original would hide the original's panel. The name must match the one
    // WatchVideo passes to Invoke.
    RegisterInvokable("HideVideoObj", [this] { HideVideoObj(); });
}

// The audio clips are shared assets and stay as copied; only references to scene objects and
// components are redirected to the copy.
void MainMenu::OnCloned(const CloneMap& map) {
    Remap(missionPanel, map);
    Remap(musicPlayer, map);
    Remap(soundPlayer, map);
    Remap(musicToggleUI, map);
    Remap(soundToggleUI, map);
    Remap(ExitPanel, map);
    Remap(SettingPanel, map);
    Remap(NoVideoPanel, map);
}

void MainMenu::Start() {
    // A sound player is added only when there is a click or dialog clip that could be played on
    // it.
    if (!soundPlayer && (soundClick || soundDialog)) soundPlayer = &sceneObject().AddComponent<AudioPlayer>();
    if (!musicPlayer && musicMain) {
        AudioPlayer& player = sceneObject().AddComponent<AudioPlayer>();
        player.loop = true;
        // The reference is set before PlayMusic, which looks the player up through it and would
        // otherwise return at once. A player already assigned in the scene is not started here.
        musicPlayer = &player;
        PlayMusic(musicMain);
    }
    // Comes after the players are created so that the stored switches reach those too; a stored 0
    // disables the music player that may just have been started.
    LoadAudioActivity();
    if (AdsManager* ads = AdsManager::Instance.get()) {
        if (Canvas* canvas = world().FindObjectOfType<Canvas>()) ads->SetCanvas(&canvas->sceneObject());
        ads->ShowBanner();
    }
}

void MainMenu::LoadLevel(int _levelId) {
    // The time scale outlives a scene change, so a pause left at 0 would otherwise carry over into
    // the level.
    world().time.SetTimeScale(1.f);
    world().scenes().LoadScene(_levelId);
}

void MainMenu::LoadAudioActivity() {
    PrefStore& prefs = world().prefs();
    if (prefs.HasKey(kMusicKey)) {
        if (AudioPlayer* player = musicPlayer.get()) {
            player->SetEnabled(prefs.GetInt(kMusicKey) > 0);
            // Setting the toggle without notifying keeps this restore from running the toggle's
            // handler, which would write the preference again.
            if (Toggle* toggle = musicToggleUI.get()) toggle->SetIsOnWithoutNotify(player->enabled());
        }
    }
    if (prefs.HasKey(kSoundKey)) {
        if (AudioPlayer* player = soundPlayer.get()) {
            player->SetEnabled(prefs.GetInt(kSoundKey) > 0);
            if (Toggle* toggle = soundToggleUI.get()) toggle->SetIsOnWithoutNotify(player->enabled());
        }
    }
}

void MainMenu::SetMusicActive(bool _enabled) {
    AudioPlayer* player = musicPlayer.get();
    // Without a player nothing is stored either, so an earlier preference stays as it was.
    if (!player) return;
    player->SetEnabled(_enabled);
    if (Toggle* toggle = musicToggleUI.get()) toggle->SetIsOnWithoutNotify(_enabled);
    world().prefs().SetInt(kMusicKey, _enabled ? 1 : 0);
    world().prefs().Flush();
    // A disabled player does not play, so the music has to be started again after the switch goes
    // on. SetSoundActive has no such step, since its sounds are single shots.
    if (player->enabled()) player->Play();
}

void MainMenu::SetSoundActive(bool _enabled) {
    AudioPlayer* player = soundPlayer.get();
    if (!player) return;
    player->SetEnabled(_enabled);
    if (Toggle* toggle = soundToggleUI.get()) toggle->SetIsOnWithoutNotify(_enabled);
    world().prefs().SetInt(kSoundKey, _enabled ? 1 : 0);
    world().prefs().Flush();
}

// A null clip or a disabled player leaves the current clip in place, so a clip passed while the
// music is off is not remembered for later.
void MainMenu::PlayMusic(const std::shared_ptr<const AudioClip>& _music) {
    AudioPlayer* player = musicPlayer.get();
    if (!player || !player->enabled() || !_music) return;
    player->clip = _music;
    player->Play();
}

void MainMenu::PlaySound(const std::shared_ptr<const AudioClip>& _sound) {
    AudioPlayer* player = soundPlayer.get();
    if (!player || !player->enabled() || !_sound) return;
    // A one-shot leaves the player's own clip alone and lets sounds overlap.
    player->PlayOneShot(_sound);
}

void MainMenu::ShowInterstitial() {
    if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowInterstitial(false);
}

void MainMenu::ShowExitPanel() {
    ShowInterstitial();
    if (SceneObject* panel = ExitPanel.get()) panel->SetActive(true);
}

void MainMenu::GameExit() {
    world().app.Quit();
}

void MainMenu::ShowSettingPanel() {
    ShowInterstitial();
    if (SceneObject* panel = SettingPanel.get()) panel->SetActive(true);
}

void MainMenu::SetMissions() {
    if (SceneObject* panel = missionPanel.get()) panel->SetActive(true);
}

void MainMenu::RateUs() {
    world().app.OpenURL(StorePageUrl());
}

void MainMenu::MoreGames() {
    ShowInterstitial();
    world().app.OpenURL(MoreGamesUrl());
}

void MainMenu::PrivacyPolicy() {
    world().app.OpenURL(PrivacyPolicyUrl());
}

void MainMenu::WatchVideo() {
    AdsManager* ads = AdsManager::Instance.get();
    if (ads && ads->HasRewardedVideo()) {
        // The listener is added before the video is shown, so a callback arriving during the call
        // is not missed. It is filed under this object, which is how the callback removes it.
        ads->onRewardedVideoCallBack.Add(
            *this, [this](const AdSdkPlacement& placement) { Instance_onRewardedVideoCallBack(placement); });
        ads->ShowRewardedAd();
        return;
    }
    if (SceneObject* panel = NoVideoPanel.get()) panel->SetActive(true);
    Invoke("HideVideoObj", 3.f);
}

void MainMenu::Instance_onRewardedVideoCallBack(const AdSdkPlacement&) {
    // The menu grants nothing for a watched video; it only stops listening.
    if (AdsManager* ads = AdsManager::Instance.get()) ads->onRewardedVideoCallBack.Remove(*this);
}

void MainMenu::HideVideoObj() {
    if (SceneObject* panel = NoVideoPanel.get()) panel->SetActive(false);
}

}  // namespace tessaro
