// GameController: the music and sound switches ("MusicPlayer", "SoundPlayer": 1 on, 0 off) and
// the ways out of the gameplay scene. Leaving the scene does not save the game.
#include "ads/AdsManager.hpp"
#include "control/GameController.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {

void RestoreSwitch(PrefStore& prefs, const char* key, AudioPlayer* player, Toggle* toggle) {
    if (!player || !prefs.HasKey(key)) return;
    const bool on = prefs.GetInt(key, 1) > 0;
    player->SetEnabled(on);
    // Without notifying: the toggle's listeners would store the value again and restart the music.
    if (toggle) toggle->SetIsOnWithoutNotify(on);
}

}  // namespace

void GameController::LoadAudioActivity() {
    PrefStore& prefs = world().prefs();
    RestoreSwitch(prefs, "MusicPlayer", musicPlayer.get(), musicToggleUI.get());
    RestoreSwitch(prefs, "SoundPlayer", soundPlayer.get(), soundToggleUI.get());
}

void GameController::SetMusicActive(bool _enabled) {
    AudioPlayer* player = musicPlayer.get();
    if (!player) return;
    player->SetEnabled(_enabled);  // a disabled player stops what it plays
    if (Toggle* toggle = musicToggleUI.get()) toggle->SetIsOnWithoutNotify(_enabled);
    world().prefs().SetInt("MusicPlayer", _enabled ? 1 : 0);
    PlayMusic(musicMain, true);
}

void GameController::SetSoundActive(bool _enabled) {
    AudioPlayer* player = soundPlayer.get();
    if (!player) return;
    player->SetEnabled(_enabled);
    if (Toggle* toggle = soundToggleUI.get()) toggle->SetIsOnWithoutNotify(_enabled);
    world().prefs().SetInt("SoundPlayer", _enabled ? 1 : 0);
}

void GameController::LoadGameplay() {
    SceneManager& scenes = world().scenes();
    scenes.LoadScene(scenes.activeBuildIndex());
}

void GameController::LoadLevel(int _levelId) {
    if (SceneObject* panel = loadingPanel.get()) panel->SetActive(true);
    if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowInterstitial(true);
    world().time.SetTimeScale(1.f);
    StartRoutine(LoadMenu(_levelId));
}

FrameRoutine GameController::LoadMenu(int id) {
    // Real time: neither the advert nor the time scale holds the scene change back.
    WaitForRealSeconds wait(2.f);
    co_await wait;
    world().scenes().LoadScene(id);
}

}  // namespace tessaro
