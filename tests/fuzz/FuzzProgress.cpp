// Stored progress read back into a puzzle: the two strings come from the preference store, which a
// person, another version of the game or a damaged disk may have written. Any text must leave
// every piece at a finite place with a finite turn and the loose lists consistent, never a crash.
//
// Input: byte 0 holds the puzzle's switches (bit 0 position saving, bit 1 turning pieces, bit 2
// groups); the rest is split at its first zero byte into the pieces-in-place entry and the
// positions entry (without a zero byte there is no positions entry at all).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HeadlessWorld.hpp"
#include "engine/PuzzleController.hpp"
#include "platform/Drawable.hpp"
#include "platform/World.hpp"

namespace {

using namespace tessaro;

constexpr const char* kKey = "Puzzle_Fuzz";

test::HeadlessWorld& Headless() {
    static test::HeadlessWorld* hw = [] {
        auto* w = new test::HeadlessWorld({.preferencesInMemory = true});
        w->world().log.SetCapturing(false);  // millions of runs: keep no lines
        w->world().log.SetConsoleEnabled(false);
        return w;
    }();
    return *hw;
}

// A 3 x 2 puzzle of unit squares laid out from (-1.5, 1) downwards, prepared, all at home.
PuzzleController& MakePuzzle(World& world, std::uint8_t switches) {
    static const std::shared_ptr<Texture> texture = [] {
        auto t = Texture::Create(16, 16);
        for (Color32& p : t->mutableData()) p = {255, 255, 255, 255};
        t->Apply();
        return t;
    }();
    SceneObject& root = world.CreateObject(kKey);
    root.SetActive(false);
    root.transform().SetPosition({-1.5f, 1.f, 0.f});
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            SceneObject& piece =
                world.CreateObject("piece_" + std::to_string(r) + "x" + std::to_string(c), &root.transform());
            auto& sprite = piece.AddComponent<SpriteDrawable>();
            sprite.sprite = Sprite::Create(texture, {0.f, 0.f, 16.f, 16.f}, {0.5f, 0.5f}, 16.f);
            piece.transform().SetLocalPosition(
                {static_cast<float>(c) + 0.5f, -static_cast<float>(r) - 0.5f, 0.f});
        }
    }
    auto& puzzle = root.AddComponent<PuzzleController>();
    puzzle.enablePositionSaving = (switches & 1) != 0;
    puzzle.randomizeRotation = (switches & 2) != 0;
    puzzle.enablePiecesGroups = (switches & 4) != 0;
    root.SetActive(true);
    puzzle.Prepare();
    return puzzle;
}

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

void Check(const PuzzleController& puzzle) {
    const std::size_t n = puzzle.pieces.size();
    if (n != 6) __builtin_trap();
    std::vector<char> listed(n, 0);
    for (int id : puzzle.GetMovedPieces()) {
        if (id < 0 || static_cast<std::size_t>(id) >= n) __builtin_trap();
        if (listed[static_cast<std::size_t>(id)]++) __builtin_trap();  // listed twice
    }
    for (const PuzzlePiece& piece : puzzle.pieces) {
        const Transform* t = piece.transform.get();
        if (!t) __builtin_trap();
        if (!Finite(t->position()) || !Finite(t->rotation()) || !Finite(t->localPosition())) __builtin_trap();
        const Box3 bounds = piece.Bounds();
        if (!Finite(bounds.center) || !Finite(bounds.extents)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    test::HeadlessWorld& hw = Headless();
    World& world = hw.world();
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = text.find('\0');

    PrefStore& prefs = world.prefs();
    prefs.DeleteAll();
    prefs.SetString(kKey, text.substr(0, split));
    if (split != std::string_view::npos)
        prefs.SetString(std::string(kKey) + "_Positions", text.substr(split + 1));

    PuzzleController& puzzle = MakePuzzle(world, data[0]);
    puzzle.LoadProgress(kKey);
    Check(puzzle);
    // The groups are joined again a moment later.
    hw.Step(2);
    Check(puzzle);

    world.DestroyImmediate(&puzzle.sceneObject());
    return 0;
}
