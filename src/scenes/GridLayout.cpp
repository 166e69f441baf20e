#include "scenes/GridLayout.hpp"

#include <algorithm>
#include <cmath>

#include "platform/GestureArbiter.hpp"
#include "platform/Input.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"

namespace tessaro::scenes {

GridFit FitGrid(Vec2 area, Vec2 cell, Vec2 spacing, int count, int maxColumns, float maxScale) {
    if (count <= 0 || cell.x <= 0.f || cell.y <= 0.f) return {1, 0, 1.f};
    const int limit = std::max(1, std::min(maxColumns, count));
    GridFit best{0, 0, 0.f};
    for (int columns = 1; columns <= limit; ++columns) {
        const int rows = (count + columns - 1) / columns;
        const float across =
            (area.x - static_cast<float>(columns - 1) * spacing.x) / (static_cast<float>(columns) * cell.x);
        const float down =
            (area.y - static_cast<float>(rows - 1) * spacing.y) / (static_cast<float>(rows) * cell.y);
        const float scale = std::min({across, down, maxScale});
        // On a tie the wider arrangement: fewer rows to read through.
        if (best.columns == 0 || scale >= best.scale) best = {columns, rows, scale};
    }
    if (best.scale >= 1.f) return best;
    // Too many cells for the area at their own size: as many columns as the width takes.
    const int columns =
        std::clamp(static_cast<int>(std::floor((area.x + spacing.x) / (cell.x + spacing.x))), 1, limit);
    return {columns, (count + columns - 1) / columns, 1.f};
}

void GridLayout::ScrollTo(float offset) {
    scroll_ = std::clamp(offset, 0.f, maxScroll_);
}

float GridLayout::SlopPixels() const {
    return std::max(GestureArbiter::kTapSlopPixels,
                    GestureArbiter::kTapSlopInches * sceneObject().world().screen.dpi);
}

Vec2 GridLayout::PointerPosition() const {
    const Input& in = sceneObject().world().input;
    if (in.touchCount() > 0) return in.GetTouch(0).position;
    const Vec3 m = in.mousePosition();
    return {m.x, m.y};
}

bool GridLayout::PressWasDrag() const {
    if (dragging_) return true;
    return pressed_ && glm::length(PointerPosition() - pressAt_) > SlopPixels();
}

void GridLayout::Update() {
    World& w = sceneObject().world();
    const Input& in = w.input;
    auto* rt = sceneObject().GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    const SceneObject* blocker = inputBlocker.get();
    if (!canvas || (blocker && blocker->activeInHierarchy())) {
        pressed_ = dragging_ = false;
        return;
    }
    const float scale = std::max(canvas->ScaleFactor(), 1e-4f);
    const Vec2 pointer = PointerPosition();
    if (in.GetMouseButtonDown(0)) {
        // Only a press on the grid's part of the screen (below the title) scrolls it.
        const RectF area = canvas->ScreenRectOf(sceneObject());
        pressed_ = pointer.y < area.yMax() && pointer.x >= area.xMin() && pointer.x < area.xMax();
        dragging_ = false;
        pressAt_ = pointer;
        scrollAtPress_ = scroll_;
    } else if (pressed_ && in.GetMouseButton(0)) {
        if (!dragging_ && glm::length(pointer - pressAt_) > SlopPixels()) dragging_ = true;
        // The grid follows the pointer: a drag up brings the cards below into view.
        if (dragging_) ScrollTo(scrollAtPress_ + (pointer.y - pressAt_.y) / scale);
    } else if (!in.GetMouseButton(0)) {
        // (The release's tap, if any, was told before this step: the UI goes first.)
        pressed_ = dragging_ = false;
    }
    if (maxScroll_ <= 0.f) return;
    // A wheel notch away from the user goes up half a row; the arrow keys a whole row.
    const float wheel = in.mouseScrollDelta().y;
    if (wheel != 0.f) ScrollTo(scroll_ - wheel * rowStep_ * 0.5f);
    if (in.GetKeyDown(Key::Down)) ScrollTo(scroll_ + rowStep_);
    if (in.GetKeyDown(Key::Up)) ScrollTo(scroll_ - rowStep_);
}

void GridLayout::LateUpdate() {
    Layout();
}

void GridLayout::Layout() {
    auto* rt = sceneObject().GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!rt || !canvas) return;
    // The element's size in canvas units, less the strip kept clear at its foot.
    const RectF rect = rt->RectIn({0.f, 0.f, canvas->size().x, canvas->size().y});
    const float density = std::max(1.f, sceneObject().world().screen.dpi / 160.f);
    const float clearance = footClearancePoints * density / canvas->ScaleFactor();
    const Vec2 area{rect.width, rect.height - clearance};
    const int count = transform().childCount();
    if (area == laidOutArea_ && count == laidOutCount_ && scroll_ == laidOutScroll_) return;
    laidOutArea_ = area;
    laidOutCount_ = count;
    const GridFit fit = FitGrid(area, cellSize, spacing, count, maxColumns, maxScale);
    const Vec2 cell = cellSize * fit.scale;
    const float rowWidth =
        static_cast<float>(fit.columns) * cell.x + static_cast<float>(fit.columns - 1) * spacing.x;
    // The part of the grid past the foot of the area is what it can scroll.
    const float gridHeight =
        static_cast<float>(fit.rows) * cell.y + static_cast<float>(fit.rows - 1) * spacing.y;
    rowStep_ = cell.y + spacing.y;
    maxScroll_ = std::max(0.f, gridHeight - area.y);
    ScrollTo(scroll_);
    laidOutScroll_ = scroll_;
    for (int i = 0; i < count; ++i) {
        Transform& childTransform = *transform().GetChild(i);
        auto* child = childTransform.sceneObject().GetComponent<RectTransform>();
        if (!child) continue;
        const int col = i % fit.columns, row = i / fit.columns;
        child->SetAnchor({0.5f, 1.f});
        child->pivot = {0.5f, 1.f};
        child->sizeDelta = cellSize;
        // Scaled about the top centre, so the card's contents grow with it.
        childTransform.SetLocalScale({fit.scale, fit.scale, 1.f});
        child->anchoredPosition = {
            -rowWidth * 0.5f + cell.x * 0.5f + static_cast<float>(col) * (cell.x + spacing.x),
            -static_cast<float>(row) * (cell.y + spacing.y) + scroll_};
    }
}

}  // namespace tessaro::scenes
