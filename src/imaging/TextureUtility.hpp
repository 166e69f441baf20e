#pragma once
// TextureUtility: stateless image functions over textures and over pixel arrays.
//
// Contract shared by every function:
// - The source is never changed (the few functions that work in place say so). A function that
//   returns a texture returns a new one of its own, in the default 8-bit RGBA format, unnamed,
//   with Apply() already called. The caller owns it.
// - Pixel arrays hold ColorRGBA rows from the bottom row up, each row left to right; (x, y) is
//   column x, row y, with y = 0 at the bottom.
// - Refused arguments (a missing or empty source, a size below 1, a rectangle outside the source)
//   write a warning to the world's log and give no texture (nullptr) or an empty array.
// - Texture forms compute what the float algorithm gives and store it at 8 bits per channel;
//   where the 8-bit result is the same they work on the 8-bit pixels directly.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.hpp"
#include "platform/Texture.hpp"

namespace tessaro {

class TextureUtility {
  public:
    using Pixels = std::vector<ColorRGBA>;
    // Sources are only read; a std::shared_ptr<Texture> converts to this.
    using Source = std::shared_ptr<const Texture>;

    // Where Expand puts the source on the larger canvas.
    enum class Alignment {
        TopLeft = 0,
        TopRight = 1,
        TopCenter = 2,
        BottomLeft = 3,
        BottomRight = 4,
        BottomCenter = 5
    };
    // How BlendColors (and so Stroke) combines a pixel with a colour.
    enum class BlendMode {
        Normal = 0,
        Additive = 1,
        Subtraction = 2,
        Multiply = 3,
        Subdivide = 4,
        MaskAlpha = 5
    };
    enum class BooleanOperation { Union = 0, Intersection = 1, Subtraction = 2 };

    TextureUtility() = delete;

    // --- Scaling and quarter turns ---------------------------------------------------------------

    // Resamples to targetWidth x targetHeight: pixel (j, i) is the source's bilinear sample
    // (Texture::GetPixelBilinear, edges by the source's wrap mode) at its lower-left corner
    // (j / targetWidth, i / targetHeight). Reducing takes one sample per pixel, no averaging.
    static std::shared_ptr<Texture> Scale(const Source& source, int targetWidth, int targetHeight);

    // A quarter turn as the image is seen (row 0 at the bottom); the result is height wide and
    // width tall. Clockwise, the top edge becomes the right edge.
    static std::shared_ptr<Texture> Rotate90(const Source& source, bool clockwise = true);
    // The same on an array holding a width x height image; the floats are copied unchanged. An
    // array whose length is not width * height is refused (empty result).
    static Pixels Rotate90(std::span<const ColorRGBA> source, int width, int height, bool clockwise = true);

    // --- Geometry ----------------------------------------------------------------------------------

    // Nearest-neighbour turn by `angle` degrees about (width / 2, height / 2) in integer division;
    // positive turns counterclockwise. Sample positions are rounded up. The frame keeps the
    // source's size: what turns out of it is lost, corners from outside are (0, 0, 0, 0).
    static std::shared_ptr<Texture> Rotate(const Source& source, float angle);
    static std::shared_ptr<Texture> FlipHorizontally(const Source& source);  // left to right
    static std::shared_ptr<Texture> FlipVertically(const Source& source);    // top to bottom

    // The block of `rect` (pixels, origin bottom-left). Each of x, y, width and height is rounded
    // up; the rectangle must lie inside the source before and after rounding, and be at least one
    // pixel on each side after it.
    static std::shared_ptr<Texture> Crop(const Source& source, RectF rect);

    // The source on a newWidth x newHeight canvas of (1, 0, 0, 0), placed by `alignment` (centring
    // halves in integer division). A value outside the enumeration gives the bare canvas.
    static std::shared_ptr<Texture> Expand(const Source& source, int newWidth, int newHeight,
                                           Alignment alignment);

    // Crop to the bounding box of the pixels whose alpha is not 0, or that differ from `color`.
    // With no such pixel the whole image is kept.
    static std::shared_ptr<Texture> AutoCropTransparency(const Source& source);
    static std::shared_ptr<Texture> AutoCropColor(const Source& source, ColorRGBA color);

    static std::shared_ptr<Texture> CreateTexture(int width, int height, ColorRGBA color);
    static Pixels CreatePixelArray(int width, int height, ColorRGBA color);
    // A new texture of the source's size filled with `color`.
    static std::shared_ptr<Texture> Clear(const Source& source, ColorRGBA color);
    // Fills `pixels` itself and returns it.
    static std::vector<ColorRGBA>& Clear(std::vector<ColorRGBA>& pixels, ColorRGBA color);

    // --- Image files -------------------------------------------------------------------------------

    // Writes the texture as <data folder>/<fileName>.png, replacing an older file of that name; the
    // file appears whole or not at all. The name must be a plain file name: one with a slash, a
    // backslash, "..", a control character or nothing in it is refused. False (with a log line)
    // when the file was not written.
    static bool SaveAsPNG(const Source& texture, std::string_view fileName);

    // Loads a PNG or JPEG picture through the world's PictureLoader (its limits apply) from a file
    // path, a "file://" address, or an "http://" / "https://" one. A file is loaded within the
    // call. A download never blocks: the first call starts it and returns nullptr, and a call with
    // the same address on a later frame, once it has finished, returns the picture (or its
    // failure). On failure logs the address, the two address forms and the reason, and returns
    // nullptr.
    static std::shared_ptr<Texture> LoadTexture(std::string_view path);

    // --- Colour ------------------------------------------------------------------------------------
    // Per-pixel functions, in texture form and in array form. Values are not clamped (a texture
    // stores them clamped to 0..1 by its 8-bit format).

    // Texture form: (r, g, b, |a - 1|). Array form: (0, 0, 0, |a - 1|).
    static std::shared_ptr<Texture> InvertTransparency(const Source& source);
    static Pixels InvertTransparency(std::span<const ColorRGBA> source);
    // Pixels equal to `color` (sum of squared channel differences below the equality threshold)
    // get alpha 0; the array form returns a changed copy.
    static std::shared_ptr<Texture> MakeColorTransparent(const Source& source, ColorRGBA color);
    static Pixels MakeColorTransparent(std::span<const ColorRGBA> source, ColorRGBA color);
    // Adds the offsets to each pixel's hue (a full turn is 1), saturation and brightness; nothing
    // is wrapped or clamped.
    static std::shared_ptr<Texture> ChangeHSB(const Source& source, float hue, float saturation,
                                              float brightness);
    static Pixels ChangeHSB(std::span<const ColorRGBA> source, float hue, float saturation, float brightness);
    // m + k (c - m) on r, g, b with m the average colour and k = max(contrast, 0).
    static std::shared_ptr<Texture> Contrast(const Source& source, float contrast);
    static Pixels Contrast(std::span<const ColorRGBA> source, float contrast);
    // Keeps pixels whose hue lies between the hues of the two colours (no wrap-around), turns the
    // others grey.
    static std::shared_ptr<Texture> ColorDiapason(const Source& source, ColorRGBA colorStart,
                                                  ColorRGBA colorEnd);
    static Pixels ColorDiapason(std::span<const ColorRGBA> source, ColorRGBA colorStart, ColorRGBA colorEnd);
    // k (color * c) on r, g, b with k = max(intensity, 0); the colour's alpha is not used.
    static std::shared_ptr<Texture> Colorize(const Source& source, ColorRGBA color, float intensity);
    static Pixels Colorize(std::span<const ColorRGBA> source, ColorRGBA color, float intensity);
    // (y, y, y, a) with y = (r + g + b) / 3.
    static std::shared_ptr<Texture> Grayscale(const Source& source);
    static Pixels Grayscale(std::span<const ColorRGBA> source);
    // 3m - 2c on r, g, b with m the average colour.
    static std::shared_ptr<Texture> Negative(const Source& source);
    static Pixels Negative(std::span<const ColorRGBA> source);

    // Hue (0..1), saturation, brightness and alpha in x, y, z, w.
    static Vec4 ColorToHSBA(ColorRGBA color);
    static ColorRGBA HSBAtoColor(Vec4 hsba);
    // The mean of each channel; (0, 0, 0, 0) for an empty array.
    static ColorRGBA GetAverageColor(std::span<const ColorRGBA> pixels);
    static ColorRGBA BlendColors(ColorRGBA color1, ColorRGBA color2, BlendMode blendMode);

    // --- Compositing -------------------------------------------------------------------------------

    // Replaces each pixel's alpha by the alpha of the mask scaled to the source's size by nearest
    // neighbour; colours stay.
    static std::shared_ptr<Texture> ApplyMask(const Source& source, const Source& mask);
    // The same on `sourcePixels` itself (its alphas change), which must hold an image of
    // result's size; the pixels are then written into `result`, which is uploaded.
    static void ApplyMask(std::span<ColorRGBA> sourcePixels, const Source& mask,
                          const std::shared_ptr<Texture>& result);

    // Combines two images on a canvas large enough for both. The offset of `addition` from the
    // base is rounded up; a negative offset puts the addition at the canvas's left (bottom) edge
    // and shifts the base by the growth. Transparency means alpha exactly 0; pixels are replaced
    // whole, never blended. Union: the addition over the base. Subtraction (and any other value):
    // as Union, but nothing where both are visible. Intersection: the addition's colours where both
    // are visible, nothing elsewhere.
    static std::shared_ptr<Texture> ApplyBooleanOperation(BooleanOperation operationType, const Source& base,
                                                          const Source& addition, Vec2 additionOffset);

    // Blends `color` into the visible pixels (alpha above 0.01) that lie exactly k pixels, for each
    // k below `thickness`, left, right, below or above a nearly transparent one (alpha below 0.01)
    // or from the image's edge. A pixel is blended once for each k that meets the test, and pixels
    // already blended count with their new alpha for the ones visited after them.
    static std::shared_ptr<Texture> Stroke(const Source& source, int thickness, ColorRGBA color,
                                           BlendMode blendMode);
};

}  // namespace tessaro
