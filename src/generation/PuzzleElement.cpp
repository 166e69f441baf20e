/*
 * Builds the coverage mask of one jigsaw piece and multiplies picture alpha by it. The constructor
 * sizes the mask from the edge codes, makes the cell opaque and has FillMask write or carve the
 * template on each side that is not flat. It also records the carved rectangles, which
 * TuckSocketEdges needs if it is called before one of the ApplyMask forms. A failure is kept as
 * text in failure_, which makes failed() true and stops the remaining sides.
 */
#include "generation/PuzzleElement.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessaro {

namespace {

size_t Index(int column, int row, int rowWidth) {
    return static_cast<size_t>(row) * static_cast<size_t>(rowWidth) + static_cast<size_t>(column);
}

// The 8-bit alpha that a float multiplication followed by the texture's rounding gives.
std::uint8_t ScaledAlpha(std::uint8_t alpha, float coverage) {
    // The two early returns keep full and empty coverage exact; in between, alpha 200 at coverage
    // 0.5 gives 100.
    if (coverage >= 1.f) return alpha;
    if (coverage <= 0.f) return 0;
    float a = static_cast<float>(alpha) / 255.f * coverage;
    return static_cast<std::uint8_t>(std::lround(Clamp01(a) * 255.f));
}

}  // namespace

PuzzleElement::PuzzleElement(int _top, int _left, int _bottom, int _right, int _baseSize,
                             const Texture& _subElement, std::span<const ColorRGBA> _topPixels,
                             std::span<const ColorRGBA> _leftPixels)
    : top(_top), left(_left), bottom(_bottom), right(_right) {
    const int w = _subElement.width();
    const int h = _subElement.height();
    const int S = _baseSize;

    // Margins: a knob sticks out by the template's height whichever way it points.
    maskWidth = maskHeight = S;
    // Only a knob enlarges the mask, as a socket is cut out of the cell itself. With S = 200 and h
    // = 60, a knob on top and a socket below give a height of 260.
    if (_top == 1) {
        maskHeight += h;
        pixelOffset.y = static_cast<float>(h);
    }
    if (_bottom == 1) {
        maskHeight += h;
        pixelOffset.height = static_cast<float>(h);
    }
    if (_left == 1) {
        maskWidth += h;
        pixelOffset.x = static_cast<float>(h);
    }
    if (_right == 1) {
        maskWidth += h;
        pixelOffset.width = static_cast<float>(h);
    }

    if (S <= 0) {
        failure_ = "The cell size must be at least 1 mask unit (it is " + std::to_string(S) + ")";
        return;
    }
    // FillMask would accept a template with too many pixels, so an exact match is required here; a
    // wrong size would lay the shape skewed.
    const size_t templateSize = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0));
    if (_topPixels.size() != templateSize || _leftPixels.size() != templateSize) {
        failure_ = "The knob template's pixel arrays do not match its size of " + std::to_string(w) + " x " +
                   std::to_string(h);
        return;
    }

    mask_.assign(static_cast<size_t>(maskWidth) * static_cast<size_t>(maskHeight), 0.f);
    const int L = static_cast<int>(pixelOffset.x);
    // pixelOffset.y is the top margin, so the bottom one is what remains: 260 - 60 - 200 = 0 for a
    // piece whose only vertical knob is on top.
    const int B = maskHeight - static_cast<int>(pixelOffset.y) - S;
    for (int row = B; row < B + S; ++row) {
        float* line = mask_.data() + Index(L, row, maskWidth);
        std::fill(line, line + S, 1.f);
    }

    // The knob is centred on the side; an odd spare unit goes to the far side.
    const int half = (S - w) / 2;
    // The side's code doubles as FillMask's _negative, so -1 carves and 1 writes. With S = 200 and
    // w = 64 the template starts 68 units along the side.
    auto lay = [&](int code, const char* side, int x, int y, int endX, int endY,
                   std::span<const ColorRGBA> pixels, int step) {
        if (code == 0 || failed()) return;
        // Recorded before the carve is tried; a rectangle that turns out not to fit is never used,
        // because TuckSocketEdges returns at once on a failed piece.
        if (code < 0) sockets_.push_back({x, y, endX, endY});
        if (!FillMask(x, y, endX, endY, maskWidth, mask_, pixels, step, code)) {
            failure_ = std::string("The knob template (") + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels) does not fit the " + side + " side of a piece of " + std::to_string(S) +
                       " mask units; use a smaller template or larger cells";
        }
    };
    // The last argument is the reading direction. A knob on top reads the template forwards; a
    // bottom knob points down and reads it backwards. A socket reads it the way its neighbour's
    // knob does: top = -1 and the bottom = 1 of the piece above both give step -1.
    lay(_top, "top", L + half, maskHeight - h, L + half + w, maskHeight, _topPixels, _top);
    lay(_bottom, "bottom", L + half, 0, L + half + w, h, _topPixels, -_bottom);
    // The quarter-turned template is h wide and w tall, so the extents swap compared with the top
    // and bottom.
    lay(_left, "left", 0, B + half, h, B + half + w, _leftPixels, _left);
    lay(_right, "right", maskWidth - h, B + half, maskWidth, B + half + w, _leftPixels, -_right);
}

PuzzleElement PuzzleElement::Outline(int _top, int _left, int _bottom, int _right, int _baseSize,
                                     int _templateWidth, int _templateHeight) {
    // mask_ stays empty here, so both ApplyMask forms refuse such an element, and MaskAt must not
    // be called on it.
    PuzzleElement e;
    e.top = _top;
    e.left = _left;
    e.bottom = _bottom;
    e.right = _right;
    const auto h = static_cast<float>(_templateHeight);
    (void)_templateWidth;
    e.maskWidth = e.maskHeight = _baseSize;
    if (_top == 1) e.pixelOffset.y = h;
    if (_bottom == 1) e.pixelOffset.height = h;
    if (_left == 1) e.pixelOffset.x = h;
    if (_right == 1) e.pixelOffset.width = h;
    e.maskWidth += static_cast<int>(e.pixelOffset.x + e.pixelOffset.width);
    e.maskHeight += static_cast<int>(e.pixelOffset.y + e.pixelOffset.height);
    return e;
}

void PuzzleElement::TuckSocketEdges() {
    if (mask_.empty() || failed()) return;
    // Reads go to a copy, so every unit sees its neighbours as carved.
    const std::vector<float> carved = mask_;
    for (const Rect& r : sockets_) {
        for (int row = r.y; row < r.endY; ++row) {
            for (int col = r.x; col < r.endX; ++col) {
                const size_t i = Index(col, row, maskWidth);
                // Full coverage means the knob does not reach this unit, so it stays opaque.
                if (carved[i] >= 1.f) continue;
                if (carved[i] > 0.f) {
                    mask_[i] = 1.f;  // the knob covers it only partly
                    continue;
                }
                // Fully covered by the knob: the hole's soft edge, taken from the units around it.
                float edge = 0.f;
                // Takes the largest carved value of the 3 x 3 neighbourhood: neighbours of 0, 0.3
                // and 0.7 give 0.7, while a unit deep in the hole sees only zeros and stays 0.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int c = col + dx, rr = row + dy;
                        if (c < 0 || rr < 0 || c >= maskWidth || rr >= maskHeight) continue;
                        // Without this limit, a hole unit at the rim of the rectangle could take
                        // full coverage from the opaque cell beyond it.
                        if (c < r.x || rr < r.y || c >= r.endX || rr >= r.endY) continue;
                        edge = std::max(edge, carved[Index(c, rr, maskWidth)]);
                    }
                mask_[i] = edge;
            }
        }
    }
}

bool PuzzleElement::FillMask(int _x, int _y, int _width, int _height, int _rowWidth,
                             std::vector<float>& _mask, std::span<const ColorRGBA> _fill, int invertion,
                             int _negative) {
    // Tested first, so an empty rectangle succeeds even with an empty template.
    if (_width <= _x || _height <= _y) return true;  // an empty rectangle
    if (_x < 0 || _y < 0 || _rowWidth <= 0 || _width > _rowWidth ||
        static_cast<size_t>(_height) * static_cast<size_t>(_rowWidth) > _mask.size())
        return false;
    const long long count = static_cast<long long>(_width - _x) * (_height - _y);
    const auto size = static_cast<long long>(_fill.size());
    // The index moves in a straight line, so checking its first and last value covers all between.
    // A 64 x 60 rectangle with 3840 pixels runs from 0 to 3839 at step 1 and from 3839 to 0 at
    // step -1. The check comes before the first write, which is what leaves the mask unchanged on
    // failure.
    const long long start = invertion < 0 ? size - 1 : 0;
    const long long last = start + (count - 1) * invertion;
    if (size == 0 || last < 0 || last >= size) return false;

    long long index = start;
    const bool carve = _negative < 0;
    for (int row = _y; row < _height; ++row) {
        float* line = _mask.data() + Index(0, row, _rowWidth);
        for (int col = _x; col < _width; ++col) {
            const float alpha = _fill[static_cast<size_t>(index)].a;
            // Carving multiplies, so sockets that overlap inside the cell both keep their cut.
            // Writing replaces, which suits the constructor's knobs: their rectangles lie in
            // margins that still hold 0.
            if (carve)
                line[col] *= 1.f - alpha;
            else
                line[col] = alpha;
            index += invertion;
        }
    }
    return true;
}

void PuzzleElement::ApplyMask(std::span<const ColorRGBA> _sourcePixels, Texture& _result) const {
    const int W = _result.width();
    const int H = _result.height();
    if (mask_.empty() || W <= 0 || H <= 0 ||
        _sourcePixels.size() != static_cast<size_t>(W) * static_cast<size_t>(H))
        return;
    std::vector<ColorRGBA> pixels(_sourcePixels.begin(), _sourcePixels.end());
    for (int i = 0; i < H; ++i) {
        // The division rounds down, so the row stays below maskHeight: with maskHeight 260 and H =
        // 130, row 129 takes mask row 258. The product is formed in long long so that it cannot
        // overflow int.
        const auto maskRow = static_cast<int>(static_cast<long long>(maskHeight) * i / H);
        for (int j = 0; j < W; ++j) {
            const auto maskColumn = static_cast<int>(static_cast<long long>(maskWidth) * j / W);
            pixels[Index(j, i, W)].a *= MaskAt(maskColumn, maskRow);
        }
    }
    _result.SetPixels(pixels);
    _result.Apply();
}

bool PuzzleElement::ApplyMask(const Texture& _image, int _blockLeft, int _blockBottom,
                              std::span<const int> _maskColumns, std::span<const int> _maskRows,
                              Texture& _result) const {
    const int W = _result.width();
    const int H = _result.height();
    if (mask_.empty() || W <= 0 || H <= 0 || _maskColumns.size() != static_cast<size_t>(W) ||
        _maskRows.size() != static_cast<size_t>(H))
        return false;
    if (_blockLeft < 0 || _blockBottom < 0 || _blockLeft + W > _image.width() ||
        _blockBottom + H > _image.height())
        return false;
    const std::vector<Color32>& source = _image.data();
    std::vector<Color32>& out = _result.mutableData();
    for (int i = 0; i < H; ++i) {
        const Color32* from = source.data() + Index(_blockLeft, _blockBottom + i, _image.width());
        Color32* to = out.data() + Index(0, i, W);
        const int row = _maskRows[static_cast<size_t>(i)];
        // Colours are copied even where alpha becomes 0, both for a whole row here and for single
        // columns below.
        if (row < 0 || row >= maskHeight) {
            for (int j = 0; j < W; ++j) to[j] = {from[j].r, from[j].g, from[j].b, 0};
            continue;
        }
        const float* coverage = mask_.data() + Index(0, row, maskWidth);
        for (int j = 0; j < W; ++j) {
            const int column = _maskColumns[static_cast<size_t>(j)];
            Color32 px = from[j];
            px.a = column >= 0 && column < maskWidth ? ScaledAlpha(px.a, coverage[column]) : 0;
            to[j] = px;
        }
    }
    _result.Apply();
    return true;
}

}  // namespace tessaro
