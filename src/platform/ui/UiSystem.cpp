/*
 * Picks the font renderer for a world's labels anew on each call to fonts(). Fallback creates the
 * built-in font on first need and keeps it, so a later switch back to it logs nothing.
 */
#include "platform/ui/UiSystem.hpp"

#include "platform/ui/BuiltinFontRenderer.hpp"

namespace tessaro {

UiSystem& UiSystem::Of(World& world) {
    if (UiSystem* s = world.FindService<UiSystem>()) return *s;
    return world.AddService(std::unique_ptr<UiSystem>(new UiSystem(world)));
}

FontRenderer& UiSystem::fonts() {
    FontRenderer* registered = world_.FindService<FontRenderer>();
    if (!registered)
        return Fallback(LogLevel::Info,
                        "No font renderer is registered: labels use the built-in bitmap font");
    // available() is asked only when the registered pointer changes; the same renderer keeps its
    // first answer.
    if (registered != probed_) {
        probed_ = registered;
        probedDraws_ = registered->available();
    }
    if (!probedDraws_)
        return Fallback(LogLevel::Warning,
                        "The font renderer cannot draw text: labels use the built-in bitmap font");
    return *registered;
}

FontRenderer& UiSystem::Fallback(LogLevel level, const char* why) {
    if (!fallback_) {
        fallback_ = std::make_unique<BuiltinFontRenderer>();
        world_.log.Write(level, why);
    }
    return *fallback_;
}

}  // namespace tessaro
