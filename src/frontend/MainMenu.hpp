#pragma once
// MainMenu: the main menu scene's component. It starts the menu music, restores the music and
// sound switches ("MusicPlayer" / "SoundPlayer", 1 on, 0 off; absent: the players keep their scene
// state), hands the scene's canvas to the ads manager and shows the banner, and offers the
// operations the menu's buttons and toggles are bound to. Every ads call is skipped when no ads
// manager lives; missing scene references are skipped silently.
#include <memory>

#include "platform/Component.hpp"
#include "platform/Ref.hpp"
#include "platform/SceneObject.hpp"
#include "platform/ads/AdSdkTypes.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioPlayer.hpp"
#include "platform/ui/Toggle.hpp"

namespace tessaro {

class MainMenu : public Cloneable<MainMenu> {
  public:
    Ref<SceneObject> missionPanel;
    Ref<AudioPlayer> musicPlayer;
    Ref<AudioPlayer> soundPlayer;
    std::shared_ptr<const AudioClip> musicMain;
    std::shared_ptr<const AudioClip> soundClick;
    std::shared_ptr<const AudioClip> soundDialog;
    Ref<Toggle> musicToggleUI;
    Ref<Toggle> soundToggleUI;
    Ref<SceneObject> ExitPanel;
    Ref<SceneObject> SettingPanel;
    Ref<SceneObject> NoVideoPanel;

    MainMenu();
    MainMenu(const MainMenu& other);

    // Sets the time scale to 1 and loads the scene at that build index.
    void LoadLevel(int _levelId);
    void LoadAudioActivity();
    void SetMusicActive(bool _enabled);
    void SetSoundActive(bool _enabled);
    void PlayMusic(const std::shared_ptr<const AudioClip>& _music);
    void PlaySound(const std::shared_ptr<const AudioClip>& _sound);
    void ShowExitPanel();
    void GameExit();
    void ShowSettingPanel();
    void SetMissions();
    void RateUs();
    void MoreGames();
    void PrivacyPolicy();
    // Offers a rewarded video, or shows NoVideoPanel for 3 s when none can be shown.
    void WatchVideo();
    void Instance_onRewardedVideoCallBack(const AdSdkPlacement& placement);
    void HideVideoObj();

  protected:
    void Start() override;
    void OnCloned(const CloneMap& map) override;

  private:
    void RegisterCalls();
    void ShowInterstitial();
};

}  // namespace tessaro
