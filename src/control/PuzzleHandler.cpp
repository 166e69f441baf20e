/*
 * Turns the stored selection into a valid index first, then copies that puzzle's settings into the
 * game controller.
 */
#include "control/PuzzleHandler.hpp"

#include <string>

#include "control/GameController.hpp"
#include "platform/World.hpp"

namespace tessaro {

void PuzzleHandler::Awake() {
    selectedPuzzle = world().prefs().GetInt("SelectedLevel", 0);
    SetLevel();
}

void PuzzleHandler::SetLevel() {
    if (!ValidIndex(selectedPuzzle)) {
        world().log.Warning("<b>Tessaro::PuzzleHandler:</b> puzzle number " + std::to_string(selectedPuzzle) +
                                " is outside the puzzle list (" + std::to_string(puzzleCount()) +
                                " puzzles) - using puzzle 0",
                            &sceneObject());
        // Corrects the field only; the stored preference keeps its old value.
        selectedPuzzle = 0;
        // In an empty list even 0 is invalid, so the controller stays untouched.
        if (!ValidIndex(0)) return;
    }
    GameController* controller = gc.get();
    if (!controller) return;
    // Never negative here, so the cast cannot wrap. With three timers, index 4 skips the timer but
    // may still set the background.
    const auto i = static_cast<size_t>(selectedPuzzle);
    if (i < puzzleTimer.size()) controller->timer = puzzleTimer[i];
    if (i < puzzleRenderers.size()) controller->background = puzzleRenderers[i];
    if (i < puzzleTransparencies.size()) controller->backgroundTransparency = puzzleTransparencies[i];
}

}  // namespace tessaro
