#include "platform/sdl/SdlRenderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/Log.hpp"
#include "platform/sdl/PngWriter.hpp"

namespace tessaro::sdl {

namespace {

SDL_Color ToSdl(const ColorRGBA& c) {
    Color32 b = c.ToColor32();
    return {b.r, b.g, b.b, b.a};
}

// SDL's software renderer refuses texture coordinates outside 0..1.
float ClampUv(float v) {
    return std::clamp(v, 0.f, 1.f);
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Log* log) : renderer_(renderer), log_(log) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::Report(const std::string& what) const {
    if (!log_ || reportsLeft_ <= 0) return;
    --reportsLeft_;
    log_->Warning(what + ": " + SDL_GetError());
}

SDL_Texture* SdlRenderer::TextureFor(const Texture& texture) {
    if (texture.width() <= 0 || texture.height() <= 0) return nullptr;
    auto it = cache_.find(texture.id());
    if (it != cache_.end() &&
        (it->second.width != texture.width() || it->second.height != texture.height())) {
        cache_.erase(it);
        it = cache_.end();
    }
    if (it == cache_.end()) {
        TexturePtr created(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             texture.width(), texture.height()));
        if (!created) {
            Report("Could not create a " + std::to_string(texture.width()) + " x " +
                   std::to_string(texture.height()) + " texture '" + texture.name + "'");
            return nullptr;
        }
        SDL_SetTextureBlendMode(created.get(), SDL_BLENDMODE_BLEND);
        CachedTexture entry;
        entry.texture = std::move(created);
        entry.width = texture.width();
        entry.height = texture.height();
        entry.version = 0;  // uploads below
        entry.filter = texture.filterMode;
        SDL_SetTextureScaleMode(entry.texture.get(), texture.filterMode == FilterMode::Point
                                                         ? SDL_ScaleModeNearest
                                                         : SDL_ScaleModeLinear);
        it = cache_.emplace(texture.id(), std::move(entry)).first;
    }
    CachedTexture& entry = it->second;
    if (entry.version != texture.version()) {
        // The engine keeps rows bottom-up; uploading them as they are puts the bottom row at SDL's
        // t = 0, so the engine's v (up) serves as SDL's texture coordinate unchanged.
        if (SDL_UpdateTexture(entry.texture.get(), nullptr, texture.data().data(), texture.width() * 4) !=
            0) {
            Report("Could not upload texture '" + texture.name + "'");
            return nullptr;
        }
        entry.version = texture.version();
    }
    if (entry.filter != texture.filterMode) {
        entry.filter = texture.filterMode;
        SDL_SetTextureScaleMode(entry.texture.get(), texture.filterMode == FilterMode::Point
                                                         ? SDL_ScaleModeNearest
                                                         : SDL_ScaleModeLinear);
    }
    entry.lastUsedFrame = frame_;
    return entry.texture.get();
}

void SdlRenderer::DrawTriangles(const DrawBatch& batch, int outputHeight) {
    if (batch.vertices.size() < 3) return;
    if (batch.clip) {
        // Pixels whose centre lies inside the rectangle.
        const RectF& r = batch.clipRect;
        int x0 = static_cast<int>(std::lround(r.xMin()));
        int x1 = static_cast<int>(std::lround(r.xMax()));
        int y0 = outputHeight - static_cast<int>(std::lround(r.yMax()));
        int y1 = outputHeight - static_cast<int>(std::lround(r.yMin()));
        // SDL reads an empty clip rectangle as "no clipping": an empty mask shows nothing instead.
        if (x1 <= x0 || y1 <= y0) return;
        SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderSetClipRect(renderer_, &clip);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }

    SDL_Texture* texture = nullptr;
    if (batch.texture) {
        texture = TextureFor(*batch.texture);
        if (!texture) return;
    }
    const float h = static_cast<float>(outputHeight);
    scratch_.clear();
    scratch_.reserve(batch.vertices.size());
    size_t count = batch.vertices.size() - batch.vertices.size() % 3;
    for (size_t i = 0; i < count; ++i) {
        const DrawVertex& v = batch.vertices[i];
        scratch_.push_back(
            {{v.position.x, h - v.position.y}, ToSdl(v.color), {ClampUv(v.uv.x), ClampUv(v.uv.y)}});
    }
    if (SDL_RenderGeometry(renderer_, texture, scratch_.data(), static_cast<int>(scratch_.size()), nullptr,
                           0) != 0)
        Report("Could not draw " + std::to_string(count / 3) + " triangles");
}

void SdlRenderer::DrawLines(const DrawList& list, int outputHeight) {
    if (list.lines().empty()) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    const float h = static_cast<float>(outputHeight);
    for (const DrawLine& line : list.lines()) {
        SDL_Color c = ToSdl(line.color);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderDrawLineF(renderer_, line.from.x, h - line.from.y, line.to.x, h - line.to.y);
    }
}

void SdlRenderer::Draw(const DrawList& list) {
    ++frame_;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        Report("Could not read the renderer's size");
        return;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_Color clear = ToSdl(list.clearColor);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);

    const auto& batches = list.batches();
    size_t linesAfter = std::min(list.linesAfterBatch(), batches.size());
    for (size_t i = 0; i < batches.size(); ++i) {
        if (i == linesAfter) DrawLines(list, h);
        DrawTriangles(batches[i], h);
    }
    if (linesAfter == batches.size()) DrawLines(list, h);
    SDL_RenderSetClipRect(renderer_, nullptr);
    EvictUnused();
}

void SdlRenderer::EvictUnused() {
    // A sweep every few dozen frames is plenty: entries only need to go eventually.
    if (frame_ % 64 != 0) return;
    const auto limit = static_cast<std::uint64_t>(std::max(framesBeforeEviction, 1));
    std::erase_if(cache_, [&](const auto& kv) { return frame_ - kv.second.lastUsedFrame > limit; });
}

bool SdlRenderer::ReadPixels(FramePixels& out) const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), Color32{});
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(), w * 4) != 0) {
        out = {};
        return false;
    }
    return true;
}

bool SdlRenderer::SaveScreenshot(const std::string& path) const {
    FramePixels frame;
    if (!ReadPixels(frame)) {
        if (log_) log_->Error(std::string("Could not read the frame for a screenshot: ") + SDL_GetError());
        return false;
    }
    auto png = EncodePng(reinterpret_cast<const std::uint8_t*>(frame.pixels.data()), frame.width,
                         frame.height, frame.width * 4);
    if (png.empty() || !WriteFileAtomically(path, png)) {
        if (log_) log_->Error("Could not write the screenshot " + path);
        return false;
    }
    if (log_) log_->Info("Screenshot saved to " + path);
    return true;
}

void SdlRenderer::Present() {
    SDL_RenderPresent(renderer_);
}

}  // namespace tessaro::sdl
