#include "platform/Drawable.hpp"

#include <algorithm>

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

RectF SpriteDrawable::localRect() const {
    if (!sprite) return {};
    Vec2 size = sprite->worldSize();
    return {-sprite->pivot.x * size.x, -sprite->pivot.y * size.y, size.x, size.y};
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

void SpriteDrawable::Draw(DrawList& out, const Camera& camera) const {
    if (!sprite || !sprite->texture) return;
    const Texture& tex = *sprite->texture;
    if (tex.width() <= 0 || tex.height() <= 0) return;
    RectF r = localRect();
    RectF sr = sprite->rect;
    const float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
    // The sprite's plane reaches the screen through affine maps only (its transforms and the
    // orthographic camera), so three points fix it: the local origin and the ends of the two unit
    // axes. Every corner is then a sum, with no walk up the parents per corner.
    const Vec3 o = transform().TransformPoint({0.f, 0.f, 0.f});
    const Vec3 so = camera.WorldToScreenPoint(o);
    const Vec3 sx = camera.WorldToScreenPoint(transform().TransformPoint({1.f, 0.f, 0.f}));
    const Vec3 sy = camera.WorldToScreenPoint(transform().TransformPoint({0.f, 1.f, 0.f}));
    const Vec2 origin{so.x, so.y}, axisX{sx.x - so.x, sx.y - so.y}, axisY{sy.x - so.x, sy.y - so.y};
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
    const bool pointSampled = pointSampledWhenReduced && reduced;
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
    out.AddQuad(sprite->texture, screen, uvs, tint() * color, pointSampled);
}

}  // namespace tessaro
