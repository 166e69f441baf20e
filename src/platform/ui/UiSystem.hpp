#pragma once
// The UI's per-world helper: which font renderer labels use. It is the world's FontRenderer
// service when one is registered and draws text; otherwise (none registered, or one whose font
// could not be opened, so that it measures a line as nothing) the built-in bitmap font, announced
// once in the log.
#include <memory>

#include "platform/Fonts.hpp"
#include "platform/World.hpp"

namespace tessaro {

class UiSystem : public EngineService {
  public:
    // The world's UI helper, added on first use.
    static UiSystem& Of(World& world);

    FontRenderer& fonts();

  private:
    explicit UiSystem(World& world) : world_(world) {}
    FontRenderer& Fallback(LogLevel level, const char* why);
    World& world_;
    std::unique_ptr<FontRenderer> fallback_;
    FontRenderer* probed_ = nullptr;  // the registered renderer last checked
    bool probedDraws_ = true;
};

}  // namespace tessaro
