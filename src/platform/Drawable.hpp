#pragma once
// Drawables: components that draw into the world. Draw order: sorting order, then farther depth
// (larger z) first, then creation order.
#include <memory>
#include <string>

#include "platform/Component.hpp"
#include "platform/Math.hpp"
#include "platform/Texture.hpp"

namespace tessaro {

class Camera;
class DrawList;

// A material: a colour (the tint) and an optional main texture. Drawables share a material until
// one asks for its own copy (Drawable::material()).
struct Material {
    std::string name;
    ColorRGBA color = ColorRGBA::White();
    std::shared_ptr<Texture> mainTexture;
    static std::shared_ptr<Material> Create(std::string name, ColorRGBA color = ColorRGBA::White()) {
        auto m = std::make_shared<Material>();
        m->name = std::move(name);
        m->color = color;
        return m;
    }
};

class Drawable : public Component {
  public:
    int sortingOrder = 0;

    // World-space bounds.
    virtual Box3 bounds() const = 0;
    // Emits the drawing in screen space through the camera.
    virtual void Draw(DrawList& out, const Camera& camera) const = 0;

    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> m) {
        material_ = std::move(m);
        ownsMaterial_ = false;
    }
    // The drawable's own copy of its material, made on first use (others keep the shared one).
    Material& material();
    ColorRGBA tint() const { return material_ ? material_->color : ColorRGBA::White(); }

    long long creationOrder() const { return creationOrder_; }

  protected:
    Drawable();
    Drawable(const Drawable& other);
    void OnCloned(const CloneMap&) override;

  private:
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false;
    long long creationOrder_;
};

// A rectangle of a texture with a normalised pivot and a scale in pixels per world unit.
struct Sprite {
    std::shared_ptr<Texture> texture;
    RectF rect;        // pixels, bottom-left origin
    Vec2 pivot{0.5f};  // normalised within rect
    float pixelsPerUnit = 100.f;
    std::string name;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, RectF rect, Vec2 pivot,
                                          float pixelsPerUnit = 100.f);
    Vec2 worldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
};

class SpriteDrawable : public Cloneable<SpriteDrawable, Drawable> {
  public:
    // A flat sprite's bounds are this deep, centred on its plane.
    static constexpr float kDepth = 0.2f;

    std::shared_ptr<Sprite> sprite;
    ColorRGBA color = ColorRGBA::White();  // multiplied with the material's colour
    // For a sprite without fine detail (a soft shadow): drawn at a texel a screen pixel or more, it
    // is read texel by texel, which looks the same and costs a software GPU far less than a
    // filtered read. Drawn larger it is filtered, so that its texels do not show as steps.
    bool pointSampledWhenReduced = false;

    Box3 bounds() const override;
    void Draw(DrawList& out, const Camera& camera) const override;
    // Local rectangle of the sprite in world units (before the transform).
    RectF localRect() const;
};

}  // namespace tessaro
