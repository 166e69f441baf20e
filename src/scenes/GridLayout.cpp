/*
 * Runs late in the frame but moves the children only when the element's width has changed, then
 * hangs them from its top centre, filling rows left to right and downwards.
 */
#include "scenes/GridLayout.hpp"

#include <algorithm>
#include <cmath>

#include "platform/SceneObject.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"

namespace tessaro::scenes {

void GridLayout::LateUpdate() {
    auto* rt = sceneObject().GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!rt || !canvas) return;
    // The element's width in canvas units.
    const float width = rt->RectIn({0.f, 0.f, canvas->size().x, canvas->size().y}).width;
    if (width == laidOutWidth_) return;
    laidOutWidth_ = width;
    const int count = transform().childCount();
    // n cells have n - 1 gaps, hence the extra spacing: with 240-wide cells and 16 gaps, width 752
    // gives 768 / 256 = 3 columns.
    int columns = static_cast<int>(std::floor((width + spacing.x) / (cellSize.x + spacing.x)));
    // Fewer children than columns narrow the row so it stays centred; the inner max keeps the
    // clamp's bounds valid with no children.
    columns = std::clamp(columns, 1, std::max(1, std::min(maxColumns, count)));
    const float rowWidth =
        static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x;
    for (int i = 0; i < count; ++i) {
        auto* child = transform().GetChild(i)->sceneObject().GetComponent<RectTransform>();
        if (!child) continue;
        const int col = i % columns, row = i / columns;
        child->SetAnchor({0.5f, 1.f});
        child->pivot = {0.5f, 1.f};
        child->anchoredPosition = {
            -rowWidth * 0.5f + cellSize.x * 0.5f + static_cast<float>(col) * (cellSize.x + spacing.x),
            -static_cast<float>(row) * (cellSize.y + spacing.y)};
    }
}

}  // namespace tessaro::scenes
