#pragma once
// The test scene of the first program: a few coloured sprites under a camera, to be dragged with
// the mouse or a finger (PointerDrag). Escape ends the program. Its layout is public so the
// end-to-end tests can tell where each sprite should show.
#include <array>
#include <cstdint>

#include "platform/Math.hpp"
#include "platform/SceneManager.hpp"

namespace tessaro::app {

struct TestSpriteLayout {
    const char* name;
    Color32 fill;
    float x, y;   // world position of the centre
    float angle;  // degrees about the view axis
    int sortingOrder;
};

inline constexpr const char* kTestSceneName = "TestScene";
inline constexpr float kTestCameraSize = 5.f;  // orthographic size: the view is 10 units high
inline constexpr float kTestCameraZ = -10.f;
inline constexpr int kTestSpritePixels = 128;  // square textures at 100 pixels per unit
inline constexpr float kTestPixelsPerUnit = 100.f;
inline constexpr int kTestBorderPixels = 6;
inline constexpr Color32 kTestBackground{38, 44, 56, 255};
inline constexpr Color32 kTestBorder{245, 245, 245, 255};
inline constexpr std::array<TestSpriteLayout, 4> kTestSprites{{
    {"Red", {220, 40, 40, 255}, -4.f, 1.5f, 0.f, 0},
    {"Green", {40, 180, 60, 255}, -1.5f, 1.5f, 0.f, 0},
    {"Blue", {40, 80, 220, 255}, 1.f, 1.5f, 0.f, 0},
    {"Yellow", {240, 200, 30, 255}, 3.5f, -1.5f, 30.f, 1},
}};

// Builds the scene into the world (the build list's builder for kTestSceneName).
SceneBuildRoutine BuildTestScene(World& world);

}  // namespace tessaro::app
