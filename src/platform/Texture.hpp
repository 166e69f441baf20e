#pragma once
// Texture: an RGBA image, 8 bits per channel, owned through shared_ptr. Pixel arrays hold rows from
// the bottom row up, each row left to right. Writes change the pixels in memory; Apply() marks
// them for upload (the renderer watches `version`).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Math.hpp"

namespace tessaro {

enum class WrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear };

class Texture : public std::enable_shared_from_this<Texture> {
  public:
    // Sides above this are refused by the loaders (memory guard).
    static constexpr int kMaxSide = 16384;

    Texture(int width, int height);
    static std::shared_ptr<Texture> Create(int width, int height) {
        return std::make_shared<Texture>(width, height);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    std::string name;
    WrapMode wrapMode = WrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

    // Single pixels; coordinates outside the image follow the wrap mode.
    ColorRGBA GetPixel(int x, int y) const;
    Color32 GetPixel32(int x, int y) const;
    void SetPixel(int x, int y, ColorRGBA c);  // outside the image: ignored
    void SetPixel32(int x, int y, Color32 c);

    // Whole image and blocks (the block must lie inside the image; otherwise nothing happens and
    // GetPixels returns an empty array).
    std::vector<ColorRGBA> GetPixels() const;
    std::vector<ColorRGBA> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
    void SetPixels(std::span<const ColorRGBA> pixels);
    void SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const ColorRGBA> pixels);
    std::vector<Color32> GetPixels32() const { return pixels_; }
    void SetPixels32(std::span<const Color32> pixels);
    const std::vector<Color32>& data() const { return pixels_; }
    std::vector<Color32>& mutableData() { return pixels_; }

    // Bilinear sample at a normalised position; texel centres lie at (i + 0.5) / size, and the
    // neighbours beyond the edges follow the wrap mode.
    ColorRGBA GetPixelBilinear(float u, float v) const;

    // A texture that is only drawn, never read back (the puzzle's piece sheets), can let the
    // renderer free its pixels once it holds a copy of them, halving what it costs.
    bool releasePixelsAfterUpload = false;
    // Frees the pixels; size, name and id stay. Afterwards reads give transparent black (blocks
    // an empty array), writes are ignored and there is nothing to upload, until Reinitialize.
    void ReleasePixels();
    bool pixelsReleased() const { return released_; }
    // Told by the renderer once it holds a copy of the current pixels: frees them when
    // releasePixelsAfterUpload asks for it. The picture itself does not change, only where it
    // is kept, so a renderer holding the texture as const may call this.
    void Uploaded() const;

    // Smaller copies of the picture for drawing it small, each half the size of the one before
    // (box-filtered, colours weighted by alpha): a sprite shown at two texels or more a pixel is
    // drawn from a level instead, which skips no texels (no shimmer) and reads far less memory.
    // BuildLevels makes them from the current pixels; they do not follow later writes.
    std::vector<std::shared_ptr<Texture>> levels;
    // Builds up to `count` levels, as many as halve both sides exactly. They take this texture's
    // wrap and filter modes and its releasePixelsAfterUpload.
    void BuildLevels(int count);
    // The level for sampling `texelsPerPixel` texels of this texture on each screen pixel: 0 for
    // this one, k for levels[k - 1].
    int LevelFor(float texelsPerPixel) const;
    const Texture& Level(int k) const { return k <= 0 ? *this : *levels[static_cast<size_t>(k) - 1]; }

    // Marks the pixels as changed for the renderer.
    void Apply() {
        ++version_;
        regionBase_ = version_;
        regionWidth_ = 0;
    }
    // Marks only a block as changed. A renderer that holds the pixels as they were at
    // `regionBase()` may upload just `ChangedRegion()`, the union of the blocks marked since.
    void Apply(int x, int y, int blockWidth, int blockHeight);
    std::uint64_t version() const { return version_; }
    std::uint64_t regionBase() const { return regionBase_; }
    // x, y, width, height of the blocks changed since regionBase (width 0: none).
    std::array<int, 4> ChangedRegion() const { return {regionX_, regionY_, regionWidth_, regionHeight_}; }
    // Told by the renderer once it holds the current pixels: later blocks count from here. As
    // with Uploaded, the picture does not change.
    void RegionUploaded() const {
        regionBase_ = version_;
        regionWidth_ = 0;
    }
    // A process-wide id (the renderer's cache key).
    std::uint64_t id() const { return id_; }

    // Changes the size; the pixels become transparent black.
    void Reinitialize(int width, int height);

  private:
    int Wrap(int i, int size) const;
    int width_;
    int height_;
    std::vector<Color32> pixels_;
    bool released_ = false;
    std::uint64_t version_ = 1;
    mutable std::uint64_t regionBase_ = 1;
    mutable int regionX_ = 0, regionY_ = 0, regionWidth_ = 0, regionHeight_ = 0;
    std::uint64_t id_;
};

}  // namespace tessaro
