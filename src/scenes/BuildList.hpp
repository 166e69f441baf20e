#pragma once
// The build list of the game's scenes, in order.
//
//   0 Splash     the Tessaro logo fades in and out; then the next scene in the list
//   1 Boot       the loading screen that brings up the main menu, with its progress
//   2 Gameplay   one catalogue puzzle (the one stored as "SelectedLevel"), cut while it loads
//   3 MainMenu   music and sound switches, settings, missions, exit, links, a rewarded video
//   4 Selection  a card with the picture of each puzzle
//   5 Create     a puzzle cut from the player's own picture, with rows and columns of their choice
//
// The splash must come first and hand over to the scene after it, and the gameplay scene must
// stand at index 2; the loading screen therefore stands at index 1 and starts its load itself.
#include "platform/World.hpp"

namespace tessaro::scenes {

inline constexpr int kSplashScene = 0;
inline constexpr int kBootScene = 1;
inline constexpr int kGameplayScene = 2;
inline constexpr int kMainMenuScene = 3;
inline constexpr int kSelectionScene = 4;
inline constexpr int kCreateScene = 5;

void RegisterScenes(World& world);

// The builders, one per scene.
SceneBuildRoutine BuildSplash(World& world);
SceneBuildRoutine BuildBoot(World& world);
SceneBuildRoutine BuildGameplay(World& world);
SceneBuildRoutine BuildMainMenu(World& world);
SceneBuildRoutine BuildSelection(World& world);
SceneBuildRoutine BuildCreate(World& world);

}  // namespace tessaro::scenes
