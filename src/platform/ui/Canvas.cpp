/*
 * Lays out the tree under a canvas in pixels and uses that one layout for both drawing and pointer
 * input. Collect lists the visible objects with their rectangle, scale and group alpha; DrawScreen
 * walks the list forwards and Raycast backwards, so what is drawn last is hit first.
 * ProcessPointer turns the hit into a widget through HandlerFor and sends it the events, while
 * hovered_, pressed_ and lastPointer_ carry the pointer's state from one call to the next.
 */
#include "platform/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/SceneObject.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"

namespace tessaro {

namespace {

// Null for a component that takes no pointer events. ProcessPointer uses the result unchecked on
// hovered_ and pressed_, since only components found by HandlerFor are stored there.
PointerHandler* AsHandler(Component* c) {
    return dynamic_cast<PointerHandler*>(c);
}

// Sorts the corners, because a negative scale swaps them: (30, 10) and (10, 20) give x 10, y 10,
// width 20, height 10.
RectF PixelRect(Vec2 a, Vec2 b) {
    Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace

// Copies the settings only. The copy must start unregistered and without hover or press, as it is
// not yet a layer of the world and has had no pointer events.
Canvas::Canvas(const Canvas& other)
    : Cloneable<Canvas>(other),
      ScreenLayer(),
      scaleMode(other.scaleMode),
      referenceResolution(other.referenceResolution),
      screenMatchMode(other.screenMatchMode),
      matchWidthOrHeight(other.matchWidthOrHeight),
      scaleFactor(other.scaleFactor),
      sortingOrder(other.sortingOrder) {}

Canvas::~Canvas() {
    // Covers a canvas destroyed while still registered; the world may already be gone by then.
    if (registered_ && World::Exists()) World::Get().RemoveScreenLayer(this);
}

void Canvas::OnEnable() {
    world().AddScreenLayer(this);
    registered_ = true;
}

void Canvas::OnDisable() {
    world().RemoveScreenLayer(this);
    registered_ = false;
    hovered_.reset();
    pressed_.reset();
}

float Canvas::ScaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0.f ? scaleFactor : 1.f;
    const Screen& screen = World::Get().screen;
    float sw = static_cast<float>(std::max(1, screen.width));
    float sh = static_cast<float>(std::max(1, screen.height));
    float rw = referenceResolution.x > 0.f ? referenceResolution.x : sw;
    float rh = referenceResolution.y > 0.f ? referenceResolution.y : sh;
    float wr = sw / rw, hr = sh / rh;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(wr, hr);
        case ScreenMatchMode::Shrink:
            return std::max(wr, hr);
        case ScreenMatchMode::MatchWidthOrHeight: {
            float m = Clamp01(matchWidthOrHeight);
            // In log space opposite ratios cancel out: 2 and 0.5 blended halfway give 1, where a
            // plain average would give 1.25.
            return std::exp2(Lerp(std::log2(wr), std::log2(hr), m));
        }
    }
    return 1.f;
}

Vec2 Canvas::size() const {
    const Screen& screen = World::Get().screen;
    return Vec2{static_cast<float>(screen.width), static_cast<float>(screen.height)} / ScaleFactor();
}

RectF Canvas::ScreenRectOf(const SceneObject& object) const {
    float ppu = 1.f;
    return ScreenRectOf(object, ppu);
}

RectF Canvas::ScreenRectOf(const SceneObject& object, float& pixelsPerUnit) const {
    // The chain from just below the canvas down to the object.
    std::vector<const SceneObject*> chain;
    const Transform* t = &object.transform();
    const Transform* root = &sceneObject().transform();
    while (t && t != root) {
        chain.push_back(&t->sceneObject());
        t = t->parent();
    }
    float scale = ScaleFactor();
    pixelsPerUnit = scale;
    // The climb ran out of parents without meeting the canvas, so the object lies outside it.
    if (!t) return {};
    Vec2 s = size();
    RectF unitRect{0.f, 0.f, s.x, s.y};
    Placement placement{Vec2(scale), Vec2(0.f)};
    if (chain.empty()) return {0.f, 0.f, s.x * scale, s.y * scale};
    // Runs from the top down, since each rectangle is laid out inside its parent's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        RectF r;
        placement = placement.Child(**it, unitRect, r);
        unitRect = r;
    }
    pixelsPerUnit = std::min(std::abs(placement.scale.x), std::abs(placement.scale.y));
    return PixelRect(placement.Apply({unitRect.x, unitRect.y}),
                     placement.Apply({unitRect.xMax(), unitRect.yMax()}));
}

// Rectangles stay in unscaled units and the scale lives in the placement alone. The offset keeps
// the pivot where it was: with scale 2, offset 0, pivot point 50 and local scale 0.5, the new
// scale is 1 and the offset 50 × 0.5 × 2 = 50, so the pivot still lands on pixel 100. An object
// without a RectTransform fills its parent's rectangle and scales about the centre.
Canvas::Placement Canvas::Placement::Child(const SceneObject& o, const RectF& parentRect, RectF& rect) const {
    const RectTransform* rt = o.GetComponent<RectTransform>();
    rect = rt ? rt->RectIn(parentRect) : parentRect;
    const Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
    const Vec2 pivotPoint{rect.x + rect.width * pivot.x, rect.y + rect.height * pivot.y};
    const Vec3 ls = o.transform().localScale();
    const Vec2 ks{ls.x, ls.y};
    return {scale * ks, offset + pivotPoint * (Vec2(1.f) - ks) * scale};
}

void Canvas::Collect(std::vector<Visit>& out) const {
    Vec2 s = size();
    float scale = ScaleFactor();
    RectF unitRect{0.f, 0.f, s.x, s.y};
    Placement placement{Vec2(scale), Vec2(0.f)};
    float alpha = 1.f;
    bool raycastable = true;
    if (const auto* group = sceneObject().GetComponent<CanvasGroup>()) {
        alpha = group->alpha;
        raycastable = group->blocksRaycasts;
    }
    out.push_back({&sceneObject(), {0.f, 0.f, s.x * scale, s.y * scale}, scale, alpha, raycastable});
    CollectChildren(sceneObject(), unitRect, placement, alpha, raycastable, out);
}

void Canvas::CollectChildren(SceneObject& object, const RectF& unitRect, const Placement& placement,
                             float alpha, bool raycastable, std::vector<Visit>& out) const {
    for (Transform* childTransform : object.transform().children()) {
        SceneObject& o = childTransform->sceneObject();
        // Skipping an object here drops its whole subtree too.
        if (!o.activeSelf() || o.destroyRequested()) continue;
        // A canvas inside this one is a layer of its own.
        if (const Canvas* nested = o.GetComponent<Canvas>(); nested && nested->enabled()) continue;
        RectF r;
        const Placement child = placement.Child(o, unitRect, r);
        float a = alpha;
        bool ray = raycastable;
        if (const auto* group = o.GetComponent<CanvasGroup>(); group && group->enabled()) {
            // Nested groups multiply, so 0.5 inside 0.5 gives 0.25; once a group stops raycasts,
            // no group further down can turn them on again.
            a *= group->alpha;
            ray = ray && group->blocksRaycasts;
        }
        float ppu = std::min(std::abs(child.scale.x), std::abs(child.scale.y));
        out.push_back(
            {&o, PixelRect(child.Apply({r.x, r.y}), child.Apply({r.xMax(), r.yMax()})), ppu, a, ray});
        CollectChildren(o, r, child, a, ray, out);
    }
}

// Group alpha plays no part here: a graphic faded out by its group still takes the pointer unless
// blocksRaycasts or raycastTarget is off.
Graphic* Canvas::Raycast(Vec2 screenPoint) const {
    std::vector<Visit> visits;
    Collect(visits);
    for (auto it = visits.rbegin(); it != visits.rend(); ++it) {
        if (!it->raycastable) continue;
        const auto& components = it->object->components();
        for (auto c = components.rbegin(); c != components.rend(); ++c) {
            auto* g = dynamic_cast<Graphic*>(c->get());
            if (g && g->raycastTarget && g->isActiveAndEnabled() && g->HitTest(screenPoint, it->rect))
                return g;
        }
    }
    return nullptr;
}

// Climbs from the graphic up to and including the canvas object. A disabled handler is passed
// over, so one further up may get the events.
Component* Canvas::HandlerFor(Graphic* hit) const {
    if (!hit) return nullptr;
    const Transform* root = &sceneObject().transform();
    for (Transform* t = &hit->transform(); t; t = t->parent()) {
        for (const auto& c : t->sceneObject().components())
            if (AsHandler(c.get()) && c->isActiveAndEnabled()) return c.get();
        if (t == root) break;
    }
    return nullptr;
}

void Canvas::ProcessPointer(Input& input, bool& pointerTaken) {
    Vec3 mouse = input.mousePosition();
    Vec2 pos{mouse.x, mouse.y};
    bool touch = input.lastPointerWasTouch();
    // A finger is only "there" while it touches; a mouse pointer always is.
    bool present = !touch || input.touchCount() > 0 || input.GetMouseButtonUp(0);

    Component* handler = nullptr;
    if (!pointerTaken && present) {
        if (Graphic* hit = Raycast(pos)) {
            // Set even when no widget handles the hit, so a plain panel still shields the canvases
            // asked after this one.
            pointerTaken = true;
            handler = HandlerFor(hit);
        }
    }

    PointerEventData data;
    data.position = pos;
    data.delta = pos - lastPointer_;
    data.pressPosition = pressPosition_;
    data.isTouch = touch;
    data.canvas = this;

    if (hovered_.get() != handler) {
        if (Component* old = hovered_.get()) AsHandler(old)->OnPointerExit(data);
        hovered_ = Ref<Component>(handler);
        if (handler) AsHandler(handler)->OnPointerEnter(data);
    }

    if (input.GetMouseButtonDown(0)) {
        // A press over nothing stores null, so the drag and release that follow reach no widget.
        pressed_ = Ref<Component>(handler);
        pressPosition_ = pos;
        data.pressPosition = pos;
        if (handler) AsHandler(handler)->OnPointerDown(data);
    } else if (input.GetMouseButton(0) && pos != lastPointer_) {
        // Drags go to the widget that took the press, even when the pointer has left it.
        if (Component* p = pressed_.get()) AsHandler(p)->OnPointerDrag(data);
    }

    if (input.GetMouseButtonUp(0)) {
        if (Component* p = pressed_.get()) {
            AsHandler(p)->OnPointerUp(data);
            // A click is a release over the widget that took the press.
            if (p == handler && pressed_.get()) AsHandler(p)->OnPointerClick(data);
        }
        pressed_.reset();
        if (touch) {
            // The finger leaves with the touch.
            if (Component* h = hovered_.get()) AsHandler(h)->OnPointerExit(data);
            hovered_.reset();
        }
    }
    lastPointer_ = pos;
}

void Canvas::DrawScreen(DrawList& out) {
    std::vector<Visit> visits;
    Collect(visits);
    FontRenderer& fonts = UiSystem::Of(world()).fonts();
    for (const Visit& v : visits) {
        for (const auto& c : v.object->components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->isActiveAndEnabled()) continue;
            UiDrawContext ctx;
            ctx.rect = v.rect;
            ctx.pixelsPerUnit = v.pixelsPerUnit;
            // The graphic's own colour stays out of this product; Image, for one, multiplies it in
            // itself.
            ctx.multiply = g->stateTint * ColorRGBA(1.f, 1.f, 1.f, v.alpha);
            ctx.fonts = &fonts;
            g->DrawGraphic(out, ctx);
        }
    }
}

}  // namespace tessaro
