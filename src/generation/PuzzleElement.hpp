#pragma once
// PuzzleElement: one generated jigsaw piece — the shape of its four sides, the coverage mask that
// gives it its outline, and (set by the generator) its masked image and sprite pivot.
//
// Edge codes: 0 flat (an outer border), 1 knob (the template bulges out of the side; the mask grows
// by the template's height there), -1 socket (the template's shape is cut into the side). Two
// neighbours always carry opposite codes on their shared side, so one's knob and the other's
// socket come from the same template pixels at the same place and fit exactly, soft edges included.
//
// Mask units: the cell is a square of `baseSize` units and the knob template is used at its own
// pixel size in those units. The mask holds maskWidth x maskHeight coverage values (0 transparent,
// 1 opaque), row 0 at the bottom; the cell occupies columns L .. L + baseSize - 1 and rows
// B .. B + baseSize - 1, with L the left and B the bottom margin.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ColourFamily.hpp"
#include "platform/Math.hpp"
#include "platform/Texture.hpp"

namespace tessaro {

class PuzzleElement {
  public:
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    std::shared_ptr<Texture> texture;  // the masked piece image (set by the generator)
    // Where the piece lies in `texture`, in pixels: the whole texture when it is the piece's own
    // image (ExtractFromImage), one rectangle of a shared sheet when the generator cut it.
    RectF textureRect;
    Vec2 pivot{0.f};  // normalised sprite pivot within textureRect, origin bottom-left (set by the generator)
    // The colour family most of the piece's pixels have (set by the generator from the cut).
    ColourFamily mainColour = ColourFamily::Unknown;
    // The piece's soft shadow, a rectangle of a sheet (none when the cut made no shadows), drawn
    // at shadowPixelsPerPixel times the size of its pixels.
    std::shared_ptr<Texture> shadowTexture;
    RectF shadowRect;
    Vec2 shadowPivot{0.f};
    float shadowPixelsPerPixel = 1.f;
    // The piece with its shadow laid under it, for drawing it small (none without shadows), drawn
    // at litPixelsPerPixel times the size of its pixels where the piece sheet's level litLevel is.
    std::shared_ptr<Texture> litTexture;
    RectF litRect;
    Vec2 litPivot{0.f};
    float litPixelsPerPixel = 1.f;
    int litLevel = 0;
    // The four margins in mask units, a quadruple rather than a rectangle:
    // x = left, y = top, width = right, height = bottom. A side with a knob has the template's height.
    RectF pixelOffset;
    int maskWidth = 0;
    int maskHeight = 0;

    // Builds the mask of a piece with these edge codes. `_subElement` is the knob template (only its
    // size is read); `_topPixels` are its pixels as they are (w x h, knob up) and `_leftPixels` the
    // same turned a quarter counterclockwise (h x w, knob left). A template too large for the
    // piece leaves the mask unfinished and failed() true: nothing is written outside the mask.
    PuzzleElement(int _top, int _left, int _bottom, int _right, int _baseSize, const Texture& _subElement,
                  std::span<const ColorRGBA> _topPixels, std::span<const ColorRGBA> _leftPixels);

    // The codes and margins alone, with no mask (the generator's cut works on the picture's
    // pixels and needs none): `_templateWidth` x `_templateHeight` is the knob template's size.
    static PuzzleElement Outline(int _top, int _left, int _bottom, int _right, int _baseSize,
                                 int _templateWidth, int _templateHeight);

    // Lays template pixels on the rectangle of columns _x .. _width - 1 and rows _y .. _height - 1
    // (end column and end row, exclusive; not sizes) of a mask `_rowWidth` wide, row by row from the
    // bottom. The template index starts at 0 for a positive `invertion` and at the last pixel for a
    // negative one, and moves by `invertion` per element, so -1 lays the template turned half a
    // turn. A `_negative` below 0 carves (mask *= 1 - alpha); otherwise it writes (mask = alpha).
    // Only alpha is read. Returns false, changing nothing, when the rectangle does not lie inside
    // the mask or the template holds fewer pixels than the rectangle.
    static bool FillMask(int _x, int _y, int _width, int _height, int _rowWidth, std::vector<float>& _mask,
                         std::span<const ColorRGBA> _fill, int invertion = 1, int _negative = 0);

    // Multiplies the alpha of `_sourcePixels` (exactly _result's width x height) by the mask scaled
    // to _result's size by nearest neighbour — pixel (j, i) takes mask column
    // floor(maskWidth * j / W) and row floor(maskHeight * i / H) — writes them into `_result` and
    // uploads it. Colours are kept. Does nothing when the sizes do not match or the mask is gone.
    void ApplyMask(std::span<const ColorRGBA> _sourcePixels, Texture& _result) const;

    // The generator's form: `_result` receives the block of `_image` whose lower-left pixel is
    // (_blockLeft, _blockBottom), each pixel's alpha multiplied by the mask value at column
    // _maskColumns[j] and row _maskRows[i] (one entry per column and per row of _result). The
    // generator derives these from each pixel's place in the whole picture, so neighbouring pieces
    // agree on every pixel of their shared edge. An index outside the mask (a pixel the block
    // touches but the mask does not cover) gives no coverage. Works on the 8-bit pixels; the result
    // equals what the float form gives. Returns false, changing nothing, on a block outside the
    // image or index lists of the wrong length.
    bool ApplyMask(const Texture& _image, int _blockLeft, int _blockBottom, std::span<const int> _maskColumns,
                   std::span<const int> _maskRows, Texture& _result) const;

    // Moves the soft edge of every socket one mask unit into the hole: units that the neighbour's
    // knob covers only partly become opaque, and the hole's own soft edge moves onto units the
    // knob covers fully. Laid together, the two pieces then leave no unit where both are
    // translucent, so whatever lies behind them cannot show through along the cut, whichever
    // piece is drawn on top; apart, both outlines stay soft and the socket is a unit tighter. The
    // generator calls this before it cuts a piece's image; the mask as built stays the exact
    // complement of the knob until then.
    void TuckSocketEdges();

    const std::vector<float>& mask() const { return mask_; }
    float MaskAt(int column, int row) const {
        return mask_[static_cast<size_t>(row) * static_cast<size_t>(maskWidth) + static_cast<size_t>(column)];
    }
    // The mask is large and read only while the piece image is cut; the generator frees it then.
    void ReleaseMask() { std::vector<float>().swap(mask_); }

    // Whether building the mask failed, and why (for the generator's warning).
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }

  private:
    PuzzleElement() = default;
    struct Rect {
        int x, y, endX, endY;
    };
    std::vector<Rect> sockets_;  // the rectangles carved by sockets
    std::vector<float> mask_;
    std::string failure_;
};

}  // namespace tessaro
