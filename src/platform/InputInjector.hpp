#pragma once
// InputInjector: pointer input made by the game itself (the autoplayer) that must travel the same
// road as a player's. The SDL backend provides one that pushes real SDL events; without one the
// input goes straight into World::input. Positions are screen pixels, origin bottom-left.
#include "platform/World.hpp"

namespace tessaro {

class InputInjector : public EngineService {
  public:
    virtual void MouseMove(Vec2 screen) = 0;
    virtual void MouseButton(int button, bool pressed, Vec2 screen) = 0;

    static void Move(World& world, Vec2 screen) {
        if (auto* i = world.FindService<InputInjector>())
            i->MouseMove(screen);
        else
            world.input.MouseMoved(screen);
    }
    static void Button(World& world, int button, bool pressed, Vec2 screen) {
        if (auto* i = world.FindService<InputInjector>())
            i->MouseButton(button, pressed, screen);
        else
            world.input.MouseButton(button, pressed, screen);
    }
};

}  // namespace tessaro
