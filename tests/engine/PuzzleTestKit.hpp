#pragma once
// Small puzzles of plain rectangles for the engine's tests: `cols` x `rows` pieces of 1 x 1 world
// units, built as the generator builds them (row by row from the top-left corner, each piece's
// origin at the top-left corner of its cell, so the picture spans x 0..cols and y -rows..0).
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "HeadlessWorld.hpp"
#include "engine/PuzzleController.hpp"
#include "platform/Camera.hpp"
#include "platform/Drawable.hpp"
#include "platform/SceneObject.hpp"
#include "platform/Texture.hpp"
#include "platform/World.hpp"

namespace tessaro::test {

// The target of a pointer the test relies on (a failed check ends the test instead of crashing it).
template <class X>
X& Must(X* x) {
    if (!x) throw std::logic_error("a scene object the test relies on is gone");
    return *x;
}

class PuzzleTest : public ::testing::Test {
  protected:
    HeadlessWorld hw;
    std::shared_ptr<Material> normalLook = Material::Create("piece", ColorRGBA::White());
    std::shared_ptr<Material> homeLook = Material::Create("assembled", ColorRGBA::Yellow());
    std::shared_ptr<Texture> pixels = Texture::Create(100, 100);

    World& world() { return hw.world(); }

    // A root named `name` with the pieces as children (and a background child first, if asked).
    // Prepared unless `prepare` is false.
    PuzzleController& MakePuzzle(int cols, int rows, bool prepare = true, bool withBackground = false,
                                 const std::string& name = "Puzzle_Test") {
        SceneObject& root = world().CreateObject(name);
        if (withBackground) {
            SceneObject& bg = world().CreateObject("picture_background", &root.transform());
            bg.SetTag("Puzzle_Background");
            bg.AddComponent<SpriteDrawable>().sprite =
                Sprite::Create(Texture::Create(300, 200), {0, 0, 300, 200}, {0.f, 1.f});
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                SceneObject& piece = world().CreateObject(
                    "piece_" + std::to_string(r) + "_" + std::to_string(c), &root.transform());
                piece.transform().SetLocalPosition({static_cast<float>(c), -static_cast<float>(r), 0.f});
                SpriteDrawable& d = piece.AddComponent<SpriteDrawable>();
                d.sprite = Sprite::Create(pixels, {0, 0, 100, 100}, {0.f, 1.f}, 100.f);
                d.SetSharedMaterial(normalLook);
            }
        }
        PuzzleController& puzzle = root.AddComponent<PuzzleController>();
        puzzle.pieceMaterial_assembled = homeLook;
        if (prepare) puzzle.Prepare();
        return puzzle;
    }

    // A piece's transform, and the object that holds it (its group object or the root).
    static Transform& T(PuzzleController& p, int id) {
        return Must(p.pieces[static_cast<size_t>(id)].transform.get());
    }
    static SceneObject& Holder(PuzzleController& p, int id) { return Must(T(p, id).parent()).sceneObject(); }
    static Vec3 Centre(PuzzleController& p, int id) {
        return p.pieces[static_cast<size_t>(id)].Bounds().center;
    }
    // Makes a piece loose by placing it at a world position at once.
    static void Loosen(PuzzleController& p, int id, Vec3 worldPosition) {
        p.MovePiece(id, worldPosition, false, 0.f);
    }

    void StepSeconds(float s) { hw.StepSeconds(s); }
};

// Feeds the mouse to the puzzle every frame, as the game controller does: the pointer through the
// main camera into the world, dragging while button 0 is held.
class PointerDriver : public Component {
  public:
    PuzzleController* puzzle = nullptr;
    std::vector<PuzzleState> states;

  protected:
    void Update() override {
        Camera* camera = Camera::Main();
        const Vec3 pointer = camera->ScreenToWorldPoint(world().input.mousePosition());
        states.push_back(puzzle->ProcessPuzzle(pointer, world().input.GetMouseButton(0), 0.f));
    }
};

inline ::testing::AssertionResult Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not near ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace tessaro::test
