#include "generation/RuntimeGeneration.hpp"

#include <cmath>
#include <limits>

#include "engine/PuzzleController.hpp"
#include "generation/PuzzleGenerator_Runtime.hpp"
#include "generation/PuzzleHost.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"
#include "platform/ui/Label.hpp"

namespace tessaro {

namespace {

// Converting a float outside int's range, or NaN, is undefined in C++, so both are dealt with
// before the cast. 7.9 gives 7, -2.5 gives -2 and NaN gives 0.
int Truncated(float amount) {
    if (std::isnan(amount)) return 0;
    constexpr auto lo = static_cast<float>(std::numeric_limits<int>::min());
    constexpr auto hi = 2147483520.f;  // the largest float below INT_MAX
    return static_cast<int>(std::clamp(amount, lo, hi));
}

}  // namespace

void RuntimeGeneration::GeneratePuzzle() {
    World& w = world();
    PuzzleGenerator_Runtime* generator = puzzleGenerator.get();
    Component* controller = gameController.get();
    // Reset before any routine starts, because the end of this method reads it to learn whether
    // the hand-over has already happened.
    handedOver_ = false;
    if (!generator || !controller) {
        w.log.Warning("Please assign <i>puzzleGenerator</i> and <i>gameController</i> to " +
                          sceneObject().name() + " <b>RuntimeGenerator</b>",
                      &sceneObject());
        return;
    }
    auto* host = dynamic_cast<PuzzleHost*>(controller);
    if (!host) {
        w.log.Warning("The <i>gameController</i> of " + sceneObject().name() +
                          " <b>RuntimeGenerator</b> cannot take a generated puzzle",
                      &sceneObject());
        return;
    }

    // An earlier call still waiting would hand over this call's puzzle a second time.
    if (waitingRoutine_) StopRoutine(waitingRoutine_);
    waitingRoutine_ = 0;

    // An inactive front end runs no routine, so it cannot wait for a download: the game keeps its
    // puzzle. A picture in hand is cut and handed over within this call instead.
    const bool canWait = sceneObject().activeInHierarchy();
    if (!canWait && !image) {
        w.log.Warning("<b>RuntimeGenerator</b> " + sceneObject().name() +
                          " is inactive and cannot wait for the picture at " + pathToImage +
                          "; the puzzle in play stays",
                      &sceneObject());
        return;
    }

    // Off before the old puzzle goes, so the host is not enabled while its puzzle is destroyed,
    // and so that switching it on later triggers the set-up that takes the new one.
    controller->SetEnabled(false);
    if (PuzzleController* old = host->HostedPuzzle()) w.Destroy(&old->sceneObject());
    if (Drawable* oldBackground = host->HostedBackground()) w.Destroy(&oldBackground->sceneObject());

    if (image)
        host->SetHostedPuzzle(generator->CreatePuzzleFromImage(image));
    else
        generator->CreateFromExternalImage(pathToImage);

    // Without an image this point is not reached when inactive, so the cut has already ended here
    // and the generator's puzzle is final.
    if (!canWait) {
        if (PuzzleController* made = generator->puzzle.get()) {
            HandOver(*made);
        } else {
            // Nothing to play and no way to wait for it: the controller is not left switched off.
            w.log.Warning("<b>RuntimeGenerator</b> " + sceneObject().name() +
                              " could not cut the picture; the game goes on without a puzzle",
                          &sceneObject());
            controller->SetEnabled(true);
        }
        return;
    }
    const int id = StartRoutine(StartPuzzleWhenReady());
    // If the routine found the puzzle as it started, HandOver has already cleared the id; storing
    // it now would mark a finished routine as waiting.
    if (!handedOver_) waitingRoutine_ = id;
}

void RuntimeGeneration::HandOver(PuzzleController& newPuzzle) {
    PuzzleGenerator_Runtime* generator = puzzleGenerator.get();
    Component* controller = gameController.get();
    auto* host = dynamic_cast<PuzzleHost*>(controller);
    if (!generator || !host) return;
    if (clearOldSaves) {
        const std::string& key = newPuzzle.sceneObject().name();
        world().prefs().DeleteKey(key);
        world().prefs().DeleteKey(key + "_Positions");
        // The tray and the filter belong to those positions: a new cut starts without them.
        world().prefs().DeleteKey(key + "_Tray");
        world().prefs().DeleteKey(key + "_Filter");
    }
    host->SetHostedPuzzle(&newPuzzle);
    if (generateBackground) {
        host->SetHostedBackground(newPuzzle.GenerateBackground(generator->GetSourceImage(), true,
                                                               generator->anchoring == PuzzleAnchor::Center));
    }
    handedOver_ = true;
    waitingRoutine_ = 0;
    controller->SetEnabled(true);
}

FrameRoutine RuntimeGeneration::StartPuzzleWhenReady() {
    PuzzleGenerator_Runtime* generator = nullptr;
    PuzzleController* newPuzzle = nullptr;
    for (;;) {
        // Looked up anew each frame, since the generator can be destroyed while the routine is
        // suspended.
        generator = puzzleGenerator.get();
        if (!generator) co_return;  // the generator is gone: nothing will come
        newPuzzle = generator->puzzle.get();
        if (newPuzzle) break;
        NextFrame next;
        co_await next;
    }
    HandOver(*newPuzzle);
}

// Generator and label are each optional; a missing one is passed over and the other still gets the
// number.
void RuntimeGeneration::SetRows(float _amount) {
    const int n = Truncated(_amount);
    if (PuzzleGenerator_Runtime* generator = puzzleGenerator.get()) generator->rows = n;
    if (Label* label = rows.get()) label->text = std::to_string(n);
}

void RuntimeGeneration::SetCols(float _amount) {
    const int n = Truncated(_amount);
    if (PuzzleGenerator_Runtime* generator = puzzleGenerator.get()) generator->cols = n;
    if (Label* label = cols.get()) label->text = std::to_string(n);
}

}  // namespace tessaro
