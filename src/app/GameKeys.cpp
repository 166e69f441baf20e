/*
 * Sets the puzzle's debug flag and the world's debug drawing from one value, at installation and
 * on each F3 release.
 */
#include "app/GameKeys.hpp"

#include "engine/PuzzleController.hpp"

namespace tessaro::app {

namespace {
class GameKeys : public Component {
  protected:
    void Update() override {
        if (world().input.GetKeyUp(Key::F3)) {
            // debugDraw alone decides the new state, so both flags agree again even if something
            // else changed one.
            bool on = !PuzzleController::debugDraw;
            PuzzleController::debugDraw = on;
            world().debug.enabled = on;
        }
    }
};
}  // namespace

void InstallGameKeys(World& world, bool debugOutlines) {
    PuzzleController::debugDraw = debugOutlines;
    world.debug.enabled = debugOutlines;
    SceneObject& o = world.CreateObject("GameKeys");
    o.AddComponent<GameKeys>();
    world.KeepAcrossLoads(o);
}

}  // namespace tessaro::app
