/*
 * Swaps the puzzle and background that a game controller plays for an entry of a list. The
 * controller is disabled while its references change, then given the entry's templates and enabled
 * again, and only after that is it checked which objects it really kept. That order matters,
 * because enabling it may replace the puzzle once more.
 */
#include "control/ChoosePuzzleFromList.hpp"

#include "control/GameController.hpp"
#include "platform/World.hpp"

namespace tessaro {

void ChoosePuzzleFromList::OnEnable() {
    // The fallback can find nothing either; SwitchPuzzle then returns at once, and the component
    // still turns itself off.
    if (!gameController) {
        world().log.Warning("There's no <i>GameController</i> assigned to <b>ChoosePuzzle</b> component",
                            &sceneObject());
        gameController = sceneObject().GetComponent<GameController>();
    }
    SwitchPuzzle(activePuzzle);
    // Without this the component would stay enabled, and enabling it again would not trigger
    // another switch.
    SetEnabled(false);
}

void ChoosePuzzleFromList::SwitchPuzzle(int _id) {
    GameController* gc = gameController.get();
    if (!gc) return;
    World& w = world();

    SceneObject* puzzleCopy = nullptr;
    SceneObject* backgroundCopy = nullptr;
    // In a list of 3 with activePuzzle 1, an _id of 5 only logs the warning; activePuzzle stays 1
    // and entry 1 is handed over again below.
    if (_id >= 0 && _id < static_cast<int>(puzzles.size())) {
        gc->SetEnabled(false);
        // The outgoing objects are hidden while the controller still refers to them; further down
        // those references are overwritten.
        if (Drawable* bg = gc->background.get()) bg->sceneObject().SetActive(false);
        if (PuzzleController* p = gc->puzzle.get()) p->sceneObject().SetActive(false);
        activePuzzle = _id;

        const Puzzles& entry = puzzles[static_cast<size_t>(_id)];
        if (PuzzleController* original = entry.puzzle.get()) {
            SceneObject& copy = w.Instantiate(original->sceneObject());
            copy.transform().SetPositionAndRotation(puzzlePosition, Quat(1.f, 0.f, 0.f, 0.f));
            gc->puzzle = copy.GetComponent<PuzzleController>();
            puzzleCopy = &copy;
        }
        if (Drawable* original = entry.background.get()) {
            SceneObject& copy = w.Instantiate(original->sceneObject());
            copy.transform().SetPositionAndRotation(Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f));
            gc->background = copy.GetComponent<Drawable>();
            backgroundCopy = &copy;
        }
    } else {
        w.log.Warning("Saved puzzle number is out of <i>Puzzles list</i> in <b>ChoosePuzzle</b> component",
                      &sceneObject());
    }

    // The templates of the active entry, as listed.
    if (activePuzzle >= 0 && activePuzzle < static_cast<int>(puzzles.size())) {
        const Puzzles& active = puzzles[static_cast<size_t>(activePuzzle)];
        gc->SwitchPuzzle(active.puzzle.get(), active.background.get());
    }
    gc->SetEnabled(true);

    const PuzzleController* played = gc->puzzle.get();
    // A copy survives only if the controller still plays it.
    if (puzzleCopy && (!played || &played->sceneObject() != puzzleCopy)) w.Destroy(puzzleCopy);
    const Drawable* shown = gc->background.get();
    if (backgroundCopy && (!shown || &shown->sceneObject() != backgroundCopy)) w.Destroy(backgroundCopy);
}

}  // namespace tessaro
