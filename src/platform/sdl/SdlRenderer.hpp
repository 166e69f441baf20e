#pragma once
// Draws a DrawList with an SDL renderer: textured triangles through SDL_RenderGeometry, clip
// rectangles and lines. Positions arrive in pixels with the origin at the bottom-left and are
// flipped to SDL's top-left origin here.
//
// Each engine texture is uploaded once into an SDL texture, keyed by its id, and uploaded again
// when its version changes (Texture::Apply). Entries that no frame has used for a while are
// dropped, so textures the game let go of do not stay in video memory. A texture that asks for
// it (Texture::releasePixelsAfterUpload) gives up its own pixels after the upload; its entry then
// stays for as long as the texture lives.
//
// Such a texture larger than twice `bandBytes` is held as bands of rows, each an SDL texture of its own
// made just before its upload, after which the rows no later band needs go back to the system: the
// CPU copy shrinks as the GPU copy grows, and a 54 MB piece sheet uploaded when the view first
// zooms in costs one band more than it did, not twice its size (a software GL driver keeps the GPU
// copy in this process). Each band holds one row more on either side, so that filtering across a
// seam reads what the whole texture would. A draw from it is cut along the seams, and its parts
// go out as a call per band, in an order that keeps what overlaps as it was. Smaller textures stay
// whole: the sheets a full table is drawn from at its first view take a call each, however many
// of their pieces overlap.
//
// On SDL's software renderer (headless runs) triangles are clipped to the target and split into
// smaller ones where its rasteriser's integer maths would overflow (see SdlRenderer.cpp).
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/DrawList.hpp"
#include "platform/Math.hpp"
#include "platform/sdl/SdlHandles.hpp"

namespace tessaro {
class Log;
}

namespace tessaro::sdl {

// The pixels of a drawn frame, read back from the renderer.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // rows from the top row down, as SDL reads them

    // The pixel at (x, y) in engine screen coordinates (y counted from the bottom row).
    Color32 At(int x, int y) const {
        return pixels[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)];
    }
};

// A batch's vertices as SDL takes them: y flipped for SDL's top-left origin (`outputHeight` is the
// target's height), colours in bytes, texture coordinates clamped to 0..1. Appended to `out`.
void AppendSdlVertices(const DrawBatch& batch, float outputHeight, std::vector<SDL_Vertex>& out);

class SdlRenderer {
  public:
    // Borrows `renderer`, which must outlive this object; `log` (optional) receives failures.
    explicit SdlRenderer(SDL_Renderer* renderer, Log* log = nullptr);
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears the frame with the list's clear colour and draws the list.
    void Draw(const DrawList& list);
    // Reads the frame drawn so far. Call it before Present (the back buffer is undefined after).
    bool ReadPixels(FramePixels& out) const;
    // Reads the frame and writes it as a PNG file. Returns false (with a log line) on failure.
    bool SaveScreenshot(const std::string& path) const;
    void Present();

    // Above twice this size, a texture whose pixels go after the upload is held in bands of about
    // this size (see above). Not in the browser: its memory never goes back, and WebGL's copy is not
    // in it.
#ifdef __EMSCRIPTEN__
    size_t bandBytes = SIZE_MAX;
#else
    size_t bandBytes = size_t{4} << 20;
#endif
    // Frames after which a texture no batch used is dropped from the cache.
    int framesBeforeEviction = 600;
    // Triangles are clipped and split for SDL's software rasteriser (set on that renderer); off,
    // every batch goes out as one indexed call as it does on a GPU.
    bool softwareSplitting = false;

    size_t cachedTextureCount() const {
        return cache_.size();
    }
    bool IsCached(const Texture& texture) const {
        return cache_.count(texture.id()) != 0;
    }
    std::uint64_t frameIndex() const {
        return frame_;
    }
    // What the last Draw sent: geometry and line calls, and textures uploaded (new or changed).
    int drawCallsLastFrame() const {
        return drawCalls_;
    }
    int textureUploadsLastFrame() const {
        return uploads_;
    }
    SDL_Renderer* renderer() const {
        return renderer_;
    }

  private:
    // Rows [first, first + rows) of a texture held in bands (rows bottom-up, as uploaded); parts of
    // draws between the band below's drawnTo and its own are drawn from it.
    struct Band {
        TexturePtr texture;
        int first = 0, rows = 0;
        int drawnTo = 0;
    };
    struct CachedTexture {
        TexturePtr texture;       // the whole texture, or none where it is held in bands
        std::vector<Band> bands;  // its bands, made as they are uploaded
        int bandRows = 0;         // rows drawn from each band (the last may have fewer)
        size_t bandsUploaded = 0;
        int width = 0;
        int height = 0;
        std::uint64_t version = 0;
        SDL_ScaleMode scaleMode = SDL_ScaleModeLinear;  // as last set
        std::uint64_t lastUsedFrame = 0;
        // A texture whose pixels were freed after the upload cannot be uploaded again: its entry
        // stays for as long as the texture lives, however long it goes undrawn.
        std::weak_ptr<const Texture> owner;
        bool pinned = false;
    };

    // The texture uploaded as it is now, read point-wise or filtered as asked; none where it
    // cannot be.
    CachedTexture* EntryFor(const Texture& texture, bool pointSampled = false);
    // An SDL texture for RGBA pixels, blended, filtered as asked; none where SDL cannot make it.
    TexturePtr MakeTexture(int width, int height, SDL_ScaleMode scaleMode);
    bool UploadBands(const Texture& texture, CachedTexture& entry);
    void DrawTriangles(const DrawBatch& batch, int outputHeight);
    // The batch's triangles cut along the seams of `entry`'s bands, drawn a run of one band at a time.
    void DrawBanded(const DrawBatch& batch, const CachedTexture& entry, float outputHeight);
    // Sends `vertices` (whole triangles) with `texture` in one call, on the software renderer
    // clipped and split first, and the triangles `apart` marks kept apart from their neighbours.
    void SendTriangles(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                       const std::vector<char>* apart);
    void DrawLines(const DrawList& list, int outputHeight);
    void EvictUnused();
    void Report(const std::string& what) const;

    SDL_Renderer* renderer_;
    Log* log_;
    std::unordered_map<std::uint64_t, CachedTexture> cache_;
    std::vector<SDL_Vertex> scratch_;
    std::vector<SDL_Vertex> whole_;  // a batch's triangles, unindexed, for the software renderer
    // Parts of a banded draw: the band, its triangles, and the screen box they cover.
    struct BandRun {
        size_t band = 0;
        std::vector<SDL_Vertex> vertices;
        std::vector<char> apart;  // by triangle: a piece of a triangle cut at a seam
        float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
    };
    std::vector<BandRun> runs_;
    size_t runCount_ = 0;
    std::uint64_t frame_ = 0;
    int drawCalls_ = 0;
    int uploads_ = 0;
    mutable int reportsLeft_ = 20;  // failures repeat every frame: report the first few only
};

}  // namespace tessaro::sdl
