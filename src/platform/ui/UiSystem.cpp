#include "platform/ui/UiSystem.hpp"

#include "platform/ui/BuiltinFontRenderer.hpp"

namespace tessaro {

UiSystem& UiSystem::Of(World& world) {
    if (UiSystem* s = world.FindService<UiSystem>()) return *s;
    return world.AddService(std::unique_ptr<UiSystem>(new UiSystem(world)));
}

FontRenderer& UiSystem::fonts() {
    if (FontRenderer* f = world_.FindService<FontRenderer>()) return *f;
    if (!fallback_) {
        fallback_ = std::make_unique<BuiltinFontRenderer>();
        world_.log.Info("No font renderer is registered: labels use the built-in bitmap font");
    }
    return *fallback_;
}

}  // namespace tessaro
