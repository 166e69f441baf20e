#pragma once
// Keys that work on every screen: F3 switches the debug outlines of the puzzle on and off.
#include "platform/World.hpp"

namespace tessaro::app {

// Adds the key handler on an object kept across scene loads.
void InstallGameKeys(World& world, bool debugOutlines);

}  // namespace tessaro::app
