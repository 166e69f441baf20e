#pragma once
// CutJob: cuts a picture into cols x rows jigsaw pieces and lays them out on a few large texture
// sheets, ready to be drawn as views (sprite rectangles) of those sheets. It knows nothing of the
// world, the scene or the puzzle rules: a picture, the grid, the knob template and a seed go in;
// the sheets, each piece's rectangle and pivot in its sheet, its soft shadow's rectangle and the
// pairs of neighbouring pieces come out.
//
// The work is done in steps of a few pieces each (Step), so that a large cut can be spread over
// frames with a progress bar moving and the program still answering; Run does all of it at once.
//
// Shapes. Every inner side gets a knob (1) or a socket (-1), drawn from a generator seeded with
// `seed`, row-major from the top-left, the bottom side of a piece before its right side: the same
// seed gives the same shapes. The knob template is one knob pointing up, its alpha the shape; it is
// used at its own size in mask units, the cell being `cellUnits` units square, and is scaled to the
// picture's pixels by area, so every outline has a soft, one-pixel anti-aliased edge at any size.
//
// Pixels. Cells are cut on whole pixels. A knob covers each pixel by the fraction of it that the
// template covers; the matching socket is its complement with the soft rim moved one pixel into
// the hole, and every piece reaches one pixel over its inner straight sides. Laid together the
// pieces therefore cover every pixel of the picture fully, with no translucent seam, whichever is
// drawn on top and however the renderer filters; where two overlap they show the same picture
// pixel. Around each piece the sheet holds a ring of the picture's own colours at alpha 0, so that
// linear filtering at the outline never blends in another piece or black.
//
// Looks. A light from the top left gives every piece a faint bevel along its outline (lighter
// towards the light, darker away from it). The shadow is the piece's outline blurred, stored at
// a lower resolution (CutResult::shadowScale) as white with that alpha, on sheets of their own
// without smaller levels; a drawable tints it and lays it under the piece.
//
// Lit images. With CutRequest::lit, each piece also gets its image with its shadow already laid
// under it, as it shows resting on the table: one sprite to draw in place of two. These are made
// only at the resolution of one smaller level of the piece sheet (CutResult::litLevel), the one a
// table full of pieces is drawn from at its first view: drawn larger, few pieces are on screen.
// Their texels line up with that level's, so the piece in them is that level's piece.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ColourFamily.hpp"
#include "platform/Math.hpp"
#include "platform/Texture.hpp"

namespace tessaro::cutting {

struct CutRequest {
    std::shared_ptr<const Texture> picture;
    int cols = 2;
    int rows = 2;
    std::shared_ptr<const Texture> knob;  // the knob template, pointing up
    int seed = 0;
    int cellUnits = 200;  // a cell's side in mask units (the template's own pixel size)
    bool shadows = true;
    bool bevel = true;
    int maxSheetSide = 4096;
    int piecesPerStep = 16;
    // When above zero, a step also ends once it has taken this long (after its first piece): a
    // piece that starts a sheet, whose memory alone can take a good part of a second on a busy
    // machine, then does not share its step with more.
    std::chrono::steady_clock::duration stepTime{};
    // Lit images (shadows must be on): the shadow's colour and where it lies from its piece, in
    // picture pixels (x right, y up), as the game draws it.
    bool lit = false;
    Vec2 litShadowOffset{0.f};
    ColorRGBA litShadowColour{0.f, 0.f, 0.f, 0.5f};
    // When given, the edge draws themselves (in the order above, each 1 or -1) in place of the
    // seed's: a caller that shares its random generator with the rest of a program draws them.
    std::vector<int> draws;
    // Called once the last piece is cut, before the smaller levels of the sheets are made: the
    // picture is not read again, so a caller may free it and not have it share the peak with them.
    std::function<void()> piecesCut;
};

// A rectangle of whole pixels in a sheet, origin bottom-left.
struct SheetRect {
    int x = 0, y = 0, width = 0, height = 0;
    RectF ToRectF() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                static_cast<float>(height)};
    }
};

struct CutPiece {
    int column = 0, row = 0;                       // row 0 at the top of the picture
    int top = 0, left = 0, bottom = 0, right = 0;  // 0 flat, 1 knob, -1 socket
    int sheet = -1;
    SheetRect rect;   // the piece's image in its sheet, with a transparent pixel all round
    Vec2 pivot{0.f};  // the cell's top-left corner, normalised within rect
    // Where the piece's image starts in the picture (its lower-left pixel, which may lie a pixel
    // or two outside it: the transparent rim and the reach over inner sides).
    int pictureLeft = 0, pictureBottom = 0;
    int shadowSheet = -1;
    SheetRect shadowRect;   // the shadow's image, at 1 / CutResult::shadowScale of the picture's resolution
    Vec2 shadowPivot{0.f};  // the cell's top-left corner, normalised within shadowRect
    int litSheet = -1;      // -1: none (no lit images asked, or no shadow)
    SheetRect litRect;      // the lit image, at 1 / 2^CutResult::litLevel of the picture's resolution
    Vec2 litPivot{0.f};     // the cell's top-left corner, normalised within litRect
    // The colour family most of the piece's own pixels have (a sample of them on a large piece).
    ColourFamily mainColour = ColourFamily::Unknown;
};

struct CutResult {
    std::vector<std::shared_ptr<Texture>> sheets;
    std::vector<CutPiece> pieces;                 // row-major from the top-left: index = row * cols + column
    std::vector<std::pair<int, int>> neighbours;  // pieces sharing a side, lower index first
    int cols = 0, rows = 0;
    Vec2 cellPixels{0.f};  // picture pixels per cell (float divisions)
    int shadowScale = 2;   // picture pixels per shadow pixel, each way
    // The piece sheets' level whose resolution the lit images have (their sheets have no smaller
    // levels); 0 when there are none.
    int litLevel = 0;
};

class CutJob {
  public:
    // Picture pixels per shadow pixel, each way: as many as the shadow's blur allows.
    static constexpr int kMinShadowScale = 2;
    static constexpr int kMaxShadowScale = 4;
    // Alpha-0 pixels of picture colours around each piece's block, the first of them inside its
    // rectangle.
    static constexpr int kBleed = 2;
    // Smaller levels of every sheet (Texture::levels), for pieces drawn small. Each image's place
    // in a sheet is aligned to 2^kLevels pixels, so that no texel of a level mixes two images.
    static constexpr int kLevels = 3;
    // Lit images are made at this level's resolution: a 35 x 35 table at its first view is drawn
    // from it on a landscape screen.
    static constexpr int kLitLevel = 2;

    explicit CutJob(CutRequest request);
    ~CutJob();
    CutJob(const CutJob&) = delete;
    CutJob& operator=(const CutJob&) = delete;

    // Cuts the next few pieces; true while pieces remain. Does nothing once done or failed.
    bool Step();
    // Steps to the end; false when the cut failed.
    bool Run();

    bool done() const;
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // 0 before the first piece, 1 when every piece is cut.
    float progress() const;

    // The layout is known as soon as the job is made; the sheets once it is done.
    const CutResult& result() const { return result_; }
    // Hands the result over (the job keeps nothing of it).
    CutResult TakeResult() { return std::move(result_); }

    // The edge codes a seed gives for a grid, drawn as the cut draws them (2n + 1 for n uniform in
    // {-1, 0}); the number of draws is (rows - 1) * cols + rows * (cols - 1).
    static int DrawCount(int cols, int rows) { return (rows - 1) * cols + rows * (cols - 1); }

  private:
    struct State;
    bool Fail(std::string text);
    void Layout();
    void CutPieceAt(int index);
    void MakeLitImages();
    std::shared_ptr<Texture>& Sheet(int n);

    CutRequest request_;
    CutResult result_;
    std::unique_ptr<State> state_;
    std::string failure_;
    int next_ = 0;
};

}  // namespace tessaro::cutting
