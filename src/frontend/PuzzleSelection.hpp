#pragma once
// PuzzleSelection: the puzzle selection screen. Each puzzle button is bound to SelectPuzzle with
// the puzzle's number (a 0-based index into the gameplay scene's puzzle list, not checked here);
// the number is stored under "SelectedLevel" and the gameplay scene (build index 2) is loaded
// 2 s of game time later, behind loadingPanel.
#include "platform/Component.hpp"
#include "platform/Ref.hpp"
#include "platform/SceneObject.hpp"

namespace tessaro {

class PuzzleSelection : public Cloneable<PuzzleSelection> {
  public:
    static constexpr int kGameplayBuildIndex = 2;

    int selectedLevel = 0;
    Ref<SceneObject> loadingPanel;

    PuzzleSelection();
    PuzzleSelection(const PuzzleSelection& other);

    void SelectPuzzle(int id);
    // Loads the gameplay scene; called by name 2 s after a selection.
    void LoadScene();

  protected:
    void OnCloned(const CloneMap& map) override;
};

}  // namespace tessaro
