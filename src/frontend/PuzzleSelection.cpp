/*
 * Turns a tap on a puzzle into a stored choice and a delayed scene change. SelectPuzzle saves the
 * number, covers the screen, asks for an interstitial and then schedules LoadScene by name.
 */
#include "frontend/PuzzleSelection.hpp"

#include "ads/AdsManager.hpp"
#include "platform/World.hpp"
#include "platform/ui/CloneRemap.hpp"

namespace tessaro {

PuzzleSelection::PuzzleSelection() {
    // The lambda refers to this object, so the copy constructor registers again instead of relying
    // on the original's entry. The name must match the one given to Invoke.
    RegisterInvokable("LoadScene", [this] { LoadScene(); });
}

PuzzleSelection::PuzzleSelection(const PuzzleSelection& other)
    : Cloneable<PuzzleSelection>(other),
      selectedLevel(other.selectedLevel),
      loadingPanel(other.loadingPanel) {
    RegisterInvokable("LoadScene", [this] { LoadScene(); });
}

void PuzzleSelection::SelectPuzzle(int id) {
    selectedLevel = id;
    world().prefs().SetInt("SelectedLevel", selectedLevel);
    // The choice is kept even if the game stops before the gameplay scene saves anything.
    world().prefs().Flush();
    // The panel goes up before the ad is requested, so it already covers the buttons while the
    // delay runs.
    if (SceneObject* panel = loadingPanel.get()) panel->SetActive(true);
    if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowInterstitial(true);
    Invoke("LoadScene", 2.f);
}

void PuzzleSelection::LoadScene() {
    world().scenes().LoadScene(kGameplayBuildIndex);
}

void PuzzleSelection::OnCloned(const CloneMap& map) {
    Remap(loadingPanel, map);
}

}  // namespace tessaro
