#include "platform/Drawable.hpp"

#include <algorithm>
#include <cmath>

#include "platform/Camera.hpp"
#include "platform/DrawList.hpp"
#include "platform/SceneObject.hpp"

namespace tessaro {

namespace {
long long gDrawableOrder = 0;
}

Drawable::Drawable() : creationOrder_(gDrawableOrder++) {}
Drawable::Drawable(const Drawable& other)
    : Component(other),
      sortingOrder(other.sortingOrder),
      material_(other.material_),
      ownsMaterial_(false),
      creationOrder_(gDrawableOrder++) {
    // A copy starts with its own copy of a material the original owned.
    if (other.ownsMaterial_ && material_) {
        material_ = std::make_shared<Material>(*material_);
        ownsMaterial_ = true;
    }
}

void Drawable::OnCloned(const CloneMap&) {}

Material& Drawable::material() {
    if (!material_) {
        material_ = std::make_shared<Material>();
        ownsMaterial_ = true;
    } else if (!ownsMaterial_) {
        material_ = std::make_shared<Material>(*material_);
        material_->name += " (Instance)";
        ownsMaterial_ = true;
    }
    return *material_;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, RectF rect, Vec2 pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0.f ? pixelsPerUnit : 100.f;
    return s;
}

namespace {
RectF LocalRectOf(const Sprite& sprite) {
    const Vec2 size = sprite.worldSize();
    return {-sprite.pivot.x * size.x, -sprite.pivot.y * size.y, size.x, size.y};
}
}  // namespace

RectF SpriteDrawable::localRect() const {
    if (!sprite) return {};
    return LocalRectOf(*sprite);
}

Box3 SpriteDrawable::bounds() const {
    const Transform& t = transform();
    if (!sprite) {
        Box3 b;
        b.center = t.position();
        return b;
    }
    RectF r = localRect();
    const Vec3 corners[4] = {{r.xMin(), r.yMin(), 0.f},
                             {r.xMax(), r.yMin(), 0.f},
                             {r.xMax(), r.yMax(), 0.f},
                             {r.xMin(), r.yMax(), 0.f}};
    Vec3 mn(1e30f), mx(-1e30f);
    for (const Vec3& c : corners) {
        Vec3 w = t.TransformPoint(c);
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
    }
    // Flat sprites get a small depth so that neighbours at slightly different depths still meet.
    float zc = (mn.z + mx.z) * 0.5f;
    mn.z = std::min(mn.z, zc - kDepth * 0.5f);
    mx.z = std::max(mx.z, zc + kDepth * 0.5f);
    Box3 b;
    b.SetMinMax(mn, mx);
    return b;
}

SpriteDrawable::ScreenPlane SpriteDrawable::PlaneOn(const Camera& camera) const {
    // The sprite's plane reaches the screen through affine maps only (its transforms and the
    // orthographic camera), so three points fix it: the local origin and the ends of the two unit
    // axes. Every corner is then a sum, with no walk up the parents per corner.
    const Vec3 so = camera.WorldToScreenPoint(transform().TransformPoint({0.f, 0.f, 0.f}));
    const Vec3 sx = camera.WorldToScreenPoint(transform().TransformPoint({1.f, 0.f, 0.f}));
    const Vec3 sy = camera.WorldToScreenPoint(transform().TransformPoint({0.f, 1.f, 0.f}));
    return {{so.x, so.y}, {sx.x - so.x, sx.y - so.y}, {sy.x - so.x, sy.y - so.y}};
}

bool SpriteDrawable::LitFits(const ScreenPlane& plane) const {
    if (!lit || !lit->sprite || !lit->sprite->texture || !litAllowed || !sprite || !sprite->texture)
        return false;
    if ((tint() * color).a < 1.f) return false;
    // Square to the screen: axes along x and y, of one length (a tilt foreshortens one of them).
    const float lx = glm::length(plane.axisX), ly = glm::length(plane.axisY);
    constexpr float kSquare = 1e-3f;
    if (!(lx > 0.f) || plane.axisX.x <= 0.f || plane.axisY.y <= 0.f ||
        std::abs(plane.axisX.y) > kSquare * lx || std::abs(plane.axisY.x) > kSquare * ly ||
        std::abs(lx - ly) > kSquare * lx)
        return false;
    if (sprite->texture->LevelFor(sprite->pixelsPerUnit / std::min(lx, ly)) != lit->level) return false;
    // Its shadow shows, as the image has it (a piece at home hides it, a dimmed one turns it off).
    const Transform& t = transform();
    if (t.childCount() == 0) return false;
    const SceneObject& child = t.GetChild(0)->sceneObject();
    const auto* shadow = child.GetComponent<SpriteDrawable>();
    if (!shadow || !shadow->shadowOfParent || !shadow->isActiveAndEnabled()) return false;
    const Vec3 at = child.transform().localPosition();
    const ColorRGBA c = shadow->tint() * shadow->color, want = lit->shadowColour;
    constexpr float kSame = 1e-4f;
    return std::abs(at.x - lit->shadowOffset.x) <= kSame && std::abs(at.y - lit->shadowOffset.y) <= kSame &&
           std::abs(c.r - want.r) <= kSame && std::abs(c.g - want.g) <= kSame &&
           std::abs(c.b - want.b) <= kSame && std::abs(c.a - want.a) <= kSame;
}

bool SpriteDrawable::LitChosen(const Camera& camera) const {
    return lit && litAllowed && LitFits(PlaneOn(camera));
}

const SpriteDrawable::FrameChoice& SpriteDrawable::ChoiceFor(const DrawList& out,
                                                             const Camera& camera) const {
    if (choice_.pass != out.pass() || choice_.camera != &camera) {
        choice_.pass = out.pass();
        choice_.camera = &camera;
        choice_.plane = PlaneOn(camera);
        choice_.lit = LitFits(choice_.plane);
    }
    return choice_;
}

void SpriteDrawable::Draw(DrawList& out, const Camera& camera) const {
    if (!sprite || !sprite->texture || covered) return;
    if (shadowOfParent)
        if (const Transform* parent = transform().parent())
            if (const auto* caster = parent->sceneObject().GetComponent<SpriteDrawable>();
                caster && caster->lit && caster->litAllowed && caster->isActiveAndEnabled() &&
                caster->ChoiceFor(out, camera).lit)
                return;  // drawn in the caster's image
    if (lit && litAllowed) {
        const FrameChoice& c = ChoiceFor(out, camera);
        if (c.lit)
            Emit(out, *lit->sprite, c.plane, false);
        else
            Emit(out, *sprite, c.plane, pointSampledWhenReduced);
        return;
    }
    Emit(out, *sprite, PlaneOn(camera), pointSampledWhenReduced);
}

void SpriteDrawable::Emit(DrawList& out, const Sprite& image, const ScreenPlane& plane,
                          bool pointSampledIfReduced) const {
    const Texture& tex = *image.texture;
    if (tex.width() <= 0 || tex.height() <= 0) return;
    RectF r = LocalRectOf(image);
    RectF sr = image.rect;
    const float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
    const Vec2 origin = plane.origin, axisX = plane.axisX, axisY = plane.axisY;
    auto toScreen = [&](float x, float y) { return origin + x * axisX + y * axisY; };
    // Drawn small, the sprite reads from a smaller level of its texture (same coordinates: each
    // level halves the sides exactly).
    int level = 0;
    bool reduced = false;  // a texel a pixel or more
    if (sr.width > 0.f && sr.height > 0.f) {
        const float across = r.width * glm::length(axisX), up = r.height * glm::length(axisY);
        if (across > 0.f && up > 0.f) {
            const float texelsPerPixel = std::min(sr.width / across, sr.height / up);
            reduced = texelsPerPixel >= 1.f;
            if (!tex.levels.empty()) level = tex.LevelFor(std::max(sr.width / across, sr.height / up));
        }
    }
    const bool pointSampled = pointSampledIfReduced && reduced;
    const float texel = static_cast<float>(1 << level);  // the level's texel, in the texture's
    if (tex.filterMode == FilterMode::Bilinear && sr.width > texel && sr.height > texel) {
        // A filtered sample near a rectangle's edge reads half a texel beyond it, which in a shared
        // sheet is the neighbouring sprite. Edges inside the texture are pulled in by half a texel
        // (of the level drawn), the geometry with them, so that the texels keep their size on
        // screen.
        const float in = 0.5f * texel;
        const float halfX = in * r.width / sr.width, halfY = in * r.height / sr.height;
        const bool left = sr.xMin() > 0.f, right = sr.xMax() < tw;
        const bool bottom = sr.yMin() > 0.f, top = sr.yMax() < th;
        sr = {sr.x + (left ? in : 0.f), sr.y + (bottom ? in : 0.f),
              sr.width - (left ? in : 0.f) - (right ? in : 0.f),
              sr.height - (bottom ? in : 0.f) - (top ? in : 0.f)};
        r = {r.x + (left ? halfX : 0.f), r.y + (bottom ? halfY : 0.f),
             r.width - (left ? halfX : 0.f) - (right ? halfX : 0.f),
             r.height - (bottom ? halfY : 0.f) - (top ? halfY : 0.f)};
    }
    const Vec2 screen[4] = {toScreen(r.xMin(), r.yMin()), toScreen(r.xMax(), r.yMin()),
                            toScreen(r.xMax(), r.yMax()), toScreen(r.xMin(), r.yMax())};
    const Vec2 uvs[4] = {{sr.xMin() / tw, sr.yMin() / th},
                         {sr.xMax() / tw, sr.yMin() / th},
                         {sr.xMax() / tw, sr.yMax() / th},
                         {sr.xMin() / tw, sr.yMax() / th}};
    if (level > 0) {
        out.AddQuad(tex.levels[static_cast<size_t>(level) - 1], screen, uvs, tint() * color, pointSampled);
        return;
    }
    out.AddQuad(image.texture, screen, uvs, tint() * color, pointSampled);
}

}  // namespace tessaro
