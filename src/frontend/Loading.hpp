#pragma once
// Loading: loads a scene in the background and shows its progress as a filling bar and a
// percentage, then lets the new scene take over once the load stands ready at 0.9. In the first
// scene of the build (build index 0) it loads "MainMenu" by itself; elsewhere the ads manager
// copies the loading-screen template and calls LoadScene.
#include <memory>
#include <string>

#include "ads/LoadingScreen.hpp"
#include "platform/Component.hpp"
#include "platform/Ref.hpp"
#include "platform/SceneManager.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Label.hpp"

namespace tessaro {

class Loading : public Cloneable<Loading>, public LoadingScreen {
  public:
    // The load in progress; empty while idle (or when the platform refused the last load).
    std::shared_ptr<AsyncOperation> asynchOperation;
    Ref<Label> LoadingPercentage;
    Ref<Image> LoadingFiller;

    // Starts loading with the scene's activation held back; a second call replaces the first.
    void LoadScene(const std::string& SceneName) override;
    void LoadScene(int SceneIndex) override;

  protected:
    void Start() override;
    void Update() override;
    void OnCloned(const CloneMap& map) override;

  private:
    void Follow(std::shared_ptr<AsyncOperation> op);
};

// The label text for a progress of 0..1: the percentage rounded to two decimals (ties to even),
// without trailing zeros, in the current locale's decimal separator, then " %".
// 0.4567 → "45.67 %", 0.45 → "45 %", 0.9 → "90 %".
std::string FormatLoadingPercentage(float progress);

}  // namespace tessaro
