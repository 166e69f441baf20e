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

// SDL's software renderer reads outside its buffers when a triangle reaches far beyond the target
// (seen with SDL 2.26): triangles are clipped to the target here, for every renderer alike.
SDL_Vertex Mix(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    auto ch = [t](Uint8 x, Uint8 y) {
        return static_cast<Uint8>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
    };
    return {{a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t},
            {ch(a.color.r, b.color.r), ch(a.color.g, b.color.g), ch(a.color.b, b.color.b), ch(a.color.a, b.color.a)},
            {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t, a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t}};
}

// Appends triangle (a, b, c) clipped to [0, w] x [0, h], as a fan of triangles.
void AppendClipped(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, float w, float h,
                   std::vector<SDL_Vertex>& out) {
    auto inside = [&](const SDL_Vertex& v) {
        return v.position.x >= 0.f && v.position.x <= w && v.position.y >= 0.f && v.position.y <= h;
    };
    if (inside(a) && inside(b) && inside(c)) {
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
        return;
    }
    std::vector<SDL_Vertex> poly{a, b, c}, next;
    // Each edge of the target: a signed distance that is >= 0 inside.
    auto clipBy = [&](auto distance) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const SDL_Vertex& p = poly[i];
            const SDL_Vertex& q = poly[(i + 1) % poly.size()];
            float dp = distance(p), dq = distance(q);
            if (dp >= 0.f) next.push_back(p);
            if ((dp >= 0.f) != (dq >= 0.f)) next.push_back(Mix(p, q, dp / (dp - dq)));
        }
        poly.swap(next);
    };
    clipBy([](const SDL_Vertex& v) { return v.position.x; });
    clipBy([w](const SDL_Vertex& v) { return w - v.position.x; });
    clipBy([](const SDL_Vertex& v) { return v.position.y; });
    clipBy([h](const SDL_Vertex& v) { return h - v.position.y; });
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        out.push_back(poly[0]);
        out.push_back(poly[i]);
        out.push_back(poly[i + 1]);
    }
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

// SDL 2.26's software renderer reads outside a texture that is at least as wide as the target
// while it draws geometry with it (a crash with a 1600-pixel picture in a 1280-pixel window).
// There a texture is kept at a whole fraction of its size, narrower than the target; the
// coordinates are normalised, so nothing else changes.
int SdlRenderer::DownscaleFactor(const Texture& texture) const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return 1;
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const int limit = std::max(1, outputWidth - 1);
    int factor = 1;
    while ((texture.width() + factor - 1) / factor > limit) ++factor;
    return factor;
}

namespace {
// Box-filtered copy at 1/factor of the size (rows stay bottom-up).
std::vector<Color32> Reduce(const Texture& t, int factor, int& outW, int& outH) {
    outW = (t.width() + factor - 1) / factor;
    outH = (t.height() + factor - 1) / factor;
    std::vector<Color32> out(static_cast<size_t>(outW) * static_cast<size_t>(outH));
    const auto& src = t.data();
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            unsigned r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int sy = y * factor; sy < std::min(t.height(), (y + 1) * factor); ++sy)
                for (int sx = x * factor; sx < std::min(t.width(), (x + 1) * factor); ++sx) {
                    const Color32& c = src[static_cast<size_t>(sy) * static_cast<size_t>(t.width()) + static_cast<size_t>(sx)];
                    r += c.r, g += c.g, b += c.b, a += c.a, ++n;
                }
            out[static_cast<size_t>(y) * static_cast<size_t>(outW) + static_cast<size_t>(x)] = {
                static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n), static_cast<std::uint8_t>(b / n),
                static_cast<std::uint8_t>(a / n)};
        }
    return out;
}
}  // namespace

SDL_Texture* SdlRenderer::TextureFor(const Texture& texture) {
    if (texture.width() <= 0 || texture.height() <= 0) return nullptr;
    const int factor = DownscaleFactor(texture);
    auto it = cache_.find(texture.id());
    if (it != cache_.end() && (it->second.width != texture.width() || it->second.height != texture.height() ||
                               it->second.factor != factor)) {
        cache_.erase(it);
        it = cache_.end();
    }
    if (it == cache_.end()) {
        TexturePtr created(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             (texture.width() + factor - 1) / factor,
                                             (texture.height() + factor - 1) / factor));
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
        entry.factor = factor;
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
        int rc = 0;
        if (entry.factor == 1) {
            rc = SDL_UpdateTexture(entry.texture.get(), nullptr, texture.data().data(), texture.width() * 4);
        } else {
            int w = 0, h = 0;
            std::vector<Color32> reduced = Reduce(texture, entry.factor, w, h);
            rc = SDL_UpdateTexture(entry.texture.get(), nullptr, reduced.data(), w * 4);
        }
        if (rc != 0) {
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
    int outputWidth = 0, ignored = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &ignored);
    const float w = static_cast<float>(outputWidth);
    auto toSdl = [&](const DrawVertex& v) -> SDL_Vertex {
        return {{v.position.x, h - v.position.y}, ToSdl(v.color), {ClampUv(v.uv.x), ClampUv(v.uv.y)}};
    };
    for (size_t i = 0; i < count; i += 3)
        AppendClipped(toSdl(batch.vertices[i]), toSdl(batch.vertices[i + 1]), toSdl(batch.vertices[i + 2]), w, h,
                      scratch_);
    if (scratch_.empty()) return;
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
