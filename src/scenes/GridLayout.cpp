#include "scenes/GridLayout.hpp"

#include <algorithm>
#include <cmath>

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

void GridLayout::LateUpdate() {
    auto* rt = sceneObject().GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!rt || !canvas) return;
    // The element's size in canvas units, less the strip kept clear at its foot.
    const RectF rect = rt->RectIn({0.f, 0.f, canvas->size().x, canvas->size().y});
    const float density = std::max(1.f, sceneObject().world().screen.dpi / 160.f);
    const float clearance = footClearancePoints * density / canvas->ScaleFactor();
    const Vec2 area{rect.width, rect.height - clearance};
    const int count = transform().childCount();
    if (area == laidOutArea_ && count == laidOutCount_) return;
    laidOutArea_ = area;
    laidOutCount_ = count;
    const GridFit fit = FitGrid(area, cellSize, spacing, count, maxColumns, maxScale);
    const Vec2 cell = cellSize * fit.scale;
    const float rowWidth =
        static_cast<float>(fit.columns) * cell.x + static_cast<float>(fit.columns - 1) * spacing.x;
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
            -static_cast<float>(row) * (cell.y + spacing.y)};
    }
}

}  // namespace tessaro::scenes
