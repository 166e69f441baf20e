#include "platform/ui/Image.hpp"

#include "platform/SceneObject.hpp"
#include "platform/TextureAtlas.hpp"
#include "platform/ui/RectTransform.hpp"

namespace tessaro {

// One sprite pixel becomes one reference unit of sizeDelta.
void Image::SetNativeSize() {
    if (!sprite) return;
    if (RectTransform* rt = rectTransform()) rt->sizeDelta = {sprite->rect.width, sprite->rect.height};
}

namespace {

constexpr float kLargestAtlasFill = 256.f * 256.f;  // pixels

// The largest rectangle of the sprite's proportions centred in `rect`.
RectF FitAspect(const RectF& rect, const Sprite& sprite) {
    // A 2:1 sprite in a 100 × 100 rectangle becomes 100 × 50, moved up by 25. An empty sprite or
    // rectangle comes back unchanged, which avoids dividing by zero.
    RectF r = rect;
    if (sprite.rect.width > 0.f && sprite.rect.height > 0.f && r.width > 0.f && r.height > 0.f) {
        float aspect = sprite.rect.width / sprite.rect.height;
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    return r;
}

}  // namespace

RectF Image::VisibleRect(const RectF& rect) const {
    RectF r = (preserveAspect && sprite) ? FitAspect(rect, *sprite) : rect;
    if (type == ImageType::Filled) {
        float t = Clamp01(fillAmount);
        if (fillMethod == FillMethod::Horizontal) {
            // The origin must move before the width shrinks: 200 wide at fill 0.25 from the end
            // shifts x by 150, then leaves 50.
            if (fillOrigin == FillOrigin::End) r.x += r.width * (1.f - t);
            r.width *= t;
        } else {
            if (fillOrigin == FillOrigin::End) r.y += r.height * (1.f - t);
            r.height *= t;
        }
    }
    return r;
}

void Image::DrawGraphic(DrawList& out, const UiDrawContext& context) {
    // The fill is measured within the sprite's own proportions.
    RectF full = (preserveAspect && sprite) ? FitAspect(context.rect, *sprite) : context.rect;
    RectF shown = VisibleRect(context.rect);
    if (shown.width <= 0.f || shown.height <= 0.f) return;
    ColorRGBA tint = color * context.multiply;
    if (tint.a <= 0.f) return;
    if (!sprite || !sprite->texture) {
        // A small plain colour samples the white block of the UI's atlas: it batches with the
        // icons, panels and text drawn from the same page. A large one (a backdrop) is cheaper
        // filled without a texture than sampled, on a software GPU by far, than the call it costs.
        if (shown.width * shown.height <= kLargestAtlasFill) {
            TextureAtlas& atlas = TextureAtlas::Ui();
            out.AddRect(atlas.White().page, shown, tint, atlas.WhiteUv());
        } else {
            out.AddRect(nullptr, shown, tint);
        }
        return;
    }
    const Texture& tex = *sprite->texture;
    float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
    RectF uv{sprite->rect.x / tw, sprite->rect.y / th, sprite->rect.width / tw, sprite->rect.height / th};
    if (coverAspect && !preserveAspect && type == ImageType::Simple && shown.width > 0.f &&
        sprite->rect.width > 0.f && sprite->rect.height > 0.f) {
        // The centred part of the sprite with the rectangle's proportions.
        const float rectAspect = shown.width / shown.height;
        const float spriteAspect = sprite->rect.width / sprite->rect.height;
        if (spriteAspect > rectAspect) {
            const float keep = rectAspect / spriteAspect;
            uv.x += uv.width * (1.f - keep) * 0.5f;
            uv.width *= keep;
        } else {
            const float keep = spriteAspect / rectAspect;
            uv.y += uv.height * (1.f - keep) * 0.5f;
            uv.height *= keep;
        }
        out.AddRect(sprite->texture, shown, tint, uv);
        return;
    }
    // The part of the sprite under the shown part of the rectangle.
    if (full.width > 0.f && full.height > 0.f) {
        float u0 = (shown.x - full.x) / full.width, u1 = (shown.xMax() - full.x) / full.width;
        float v0 = (shown.y - full.y) / full.height, v1 = (shown.yMax() - full.y) / full.height;
        uv = {uv.x + uv.width * u0, uv.y + uv.height * v0, uv.width * (u1 - u0), uv.height * (v1 - v0)};
    }
    out.AddRect(sprite->texture, shown, tint, uv);
}

}  // namespace tessaro
