#pragma once
// Drawables: components that draw into the world. Draw order: sorting order, then farther depth
// (larger z) first, then creation order.
#include <cstdint>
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

// A sprite's image with its shadow already laid under it, as it shows resting on a table: drawn in
// place of the sprite and its shadow (the sprite of the object's first child), one quad for two.
// Made at the resolution of a smaller level of the sprite's texture, for drawing it small. The
// shadow's colour and offset are those it was made with; a shadow drawn otherwise is not its own.
struct LitSprite {
    std::shared_ptr<Sprite> sprite;
    int level = 1;                                // drawn where the sprite reads this level of its texture
    ColorRGBA shadowColour{0.f, 0.f, 0.f, 0.5f};  // the shadow's drawn colour (its tint and colour)
    Vec2 shadowOffset{0.f};                       // the shadow's local position (x, y) under the sprite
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

    // The lit form: one quad in place of the sprite and its shadow. None: always the two apart.
    std::shared_ptr<const LitSprite> lit;
    // The game's say that the sprite lies at rest on its own, where its shadow may fall on what
    // lies below it (a loose piece on the table, not held, in no group).
    bool litAllowed = false;
    // On a shadow: its parent's lit form holds it, and while that is drawn the shadow draws nothing.
    bool shadowOfParent = false;
    // The game's say that what lies over the sprite hides all of it (a shadow under its joined
    // neighbours): it draws nothing. Only drawing reads it; enabled and active keep their meaning.
    bool covered = false;

    // Whether the sprite is drawn in its lit form now. This is the one place the choice is made:
    // the lit form is drawn when the game allows it, the sprite is opaque and lies square to the
    // screen (unturned, untilted: the shadow in the image falls the way the light says), its
    // shadow shows as the image has it, and the sprite is drawn from the level lit->level.
    bool LitChosen(const Camera& camera) const;

    Box3 bounds() const override;
    void Draw(DrawList& out, const Camera& camera) const override;
    // Local rectangle of the sprite in world units (before the transform).
    RectF localRect() const;

  private:
    // The sprite's plane on the screen: where its local origin and unit axes go.
    struct ScreenPlane {
        Vec2 origin, axisX, axisY;
    };
    ScreenPlane PlaneOn(const Camera& camera) const;
    bool LitFits(const ScreenPlane& plane) const;
    // The plane and the choice for one frame's drawing: worked out by the first of the sprite and
    // its shadow to be drawn, kept for the other.
    struct FrameChoice {
        std::uint64_t pass = 0;
        const Camera* camera = nullptr;
        ScreenPlane plane;
        bool lit = false;
    };
    const FrameChoice& ChoiceFor(const DrawList& out, const Camera& camera) const;
    mutable FrameChoice choice_;
    void Emit(DrawList& out, const Sprite& image, const ScreenPlane& plane, bool pointSampledIfReduced) const;
};

}  // namespace tessaro
