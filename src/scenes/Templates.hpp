#pragma once
// Templates the ads manager copies onto the current canvas: the loading screen, the pop-up dialog
// and the overlay shown while a full-screen advert opens. Each makes a new root object.
#include "platform/World.hpp"

namespace tessaro::scenes {

SceneObject& MakeLoadingScreen(World& world);
SceneObject& MakeDialogBox(World& world);
SceneObject& MakeAdLoader(World& world);

// The one ads manager, kept across scene loads, with the templates above. Every scene calls it.
void EnsureAds(World& world);

}  // namespace tessaro::scenes
