/*
 * Builds a small scene from the layout constants: a camera, one bordered square sprite per
 * kTestSprites entry, and a controls object whose components handle dragging, quitting and debug
 * outlines. Each sprite gets its own texture, painted pixel by pixel while the scene is built, so
 * the sprites need no picture files. The components reach input and sprites through world() each
 * frame and need nothing from the builder but the drag camera.
 */
#include "app/TestScene.hpp"

#include "app/PointerDrag.hpp"
#include "platform/Camera.hpp"
#include "platform/Drawable.hpp"
#include "platform/SceneObject.hpp"
#include "platform/Texture.hpp"
#include "platform/World.hpp"

namespace tessaro::app {

namespace {

ColorRGBA ToColor(Color32 c) {
    return ColorRGBA(c);
}

// A square of one colour inside a light border, so each sprite's edges and turn are visible.
std::shared_ptr<Texture> MakeTileTexture(const TestSpriteLayout& layout) {
    auto texture = Texture::Create(kTestSpritePixels, kTestSpritePixels);
    texture->name = layout.name;
    texture->wrapMode = WrapMode::Clamp;
    auto& pixels = texture->mutableData();
    for (int y = 0; y < kTestSpritePixels; ++y) {
        for (int x = 0; x < kTestSpritePixels; ++x) {
            // With 128 pixels and a border of 6, columns and rows 0 to 5 and 122 to 127 are
            // border.
            bool border = x < kTestBorderPixels || y < kTestBorderPixels ||
                          x >= kTestSpritePixels - kTestBorderPixels ||
                          y >= kTestSpritePixels - kTestBorderPixels;
            pixels[static_cast<size_t>(y * kTestSpritePixels + x)] = border ? kTestBorder : layout.fill;
        }
    }
    texture->Apply();
    return texture;
}

// Ends the program when Escape (or the phone's back button) is released.
class QuitOnEscape : public Component {
  protected:
    void Update() override {
        Input& input = world().input;
        if (input.GetKeyUp(Key::Escape) || input.GetKeyUp(Key::AppBack)) world().app.Quit();
    }
};

// With debugging on, outlines every sprite's world bounds.
class BoundsOutline : public Component {
  protected:
    void LateUpdate() override {
        // InstallGameKeys and its F3 handler set this same flag.
        if (!world().debug.enabled) return;
        for (SpriteDrawable* s : world().FindObjectsOfType<SpriteDrawable>())
            world().debug.AddBox(s->bounds(), ColorRGBA::Green());
    }
};

}  // namespace

SceneBuildRoutine BuildTestScene(World& world) {
    SceneObject& cameraObject = world.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition({0.f, 0.f, kTestCameraZ});
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.orthographicSize = kTestCameraSize;
    camera.backgroundColor = ToColor(kTestBackground);

    for (const TestSpriteLayout& layout : kTestSprites) {
        SceneObject& object = world.CreateObject(layout.name);
        object.transform().SetPosition({layout.x, layout.y, 0.f});
        object.transform().SetEulerAngles({0.f, 0.f, layout.angle});
        auto& drawable = object.AddComponent<SpriteDrawable>();
        // 128 pixels at 100 per unit make a square of 1.28 units. The 0.5 pivot is its middle, so
        // x and y place the centre and angle turns it about that point.
        drawable.sprite = Sprite::Create(
            MakeTileTexture(layout),
            RectF{0.f, 0.f, static_cast<float>(kTestSpritePixels), static_cast<float>(kTestSpritePixels)},
            Vec2{0.5f}, kTestPixelsPerUnit);
        drawable.sortingOrder = layout.sortingOrder;
    }

    SceneObject& controls = world.CreateObject("Controls");
    // Set explicitly, so dragging does not fall back on Camera::Main().
    controls.AddComponent<PointerDrag>().camera = &camera;
    controls.AddComponent<QuitOnEscape>();
    controls.AddComponent<BoundsOutline>();
    // Makes the function a coroutine; with nothing awaited above, the whole scene is built without
    // a pause between objects.
    co_return;
}

}  // namespace tessaro::app
