#include "platform/sdl/SdlRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/Files.hpp"
#include "platform/ImageCodec.hpp"
#include "platform/LargeBuffer.hpp"
#include "platform/Log.hpp"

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

// A vertex as SDL takes it, y flipped for its top-left origin.
SDL_Vertex ToSdlVertex(const DrawVertex& v, float outputHeight) {
    return {{v.position.x, outputHeight - v.position.y}, ToSdl(v.color), {ClampUv(v.uv.x), ClampUv(v.uv.y)}};
}

// SDL 2.26's software rasteriser (SDL_SW_BlitTriangle) multiplies a texture coordinate in texels
// by twice the triangle's area in its fixed-point units (eight times the area in pixels) in 32
// bits. Once texture side × area passes about 2^28 the product wraps and it reads outside the
// texture: a 1000 × 1000 picture on an 800 × 700 triangle inside the window is enough to crash.
// Triangles drawn in software are therefore clipped to the target (which bounds their area and
// keeps far-away coordinates out of its integer maths) and split until the product stays below
// 2^27. Colour-only triangles interpolate 0..255 the same way, so they count as 256 texels wide.
constexpr double kSoftwareAreaBudget = 134217728.0;  // 2^27

// The fewest rows a band of a texture held in bands has.
constexpr size_t kMinBandRows = 16;
// A part of a banded draw may join a run of its band this many runs back, if none between
// overlaps it.
constexpr size_t kBandRunLookBack = 16;

SDL_Vertex Mix(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    auto ch = [t](Uint8 x, Uint8 y) {
        return static_cast<Uint8>(
            std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
    };
    return {
        {a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t},
        {ch(a.color.r, b.color.r), ch(a.color.g, b.color.g), ch(a.color.b, b.color.b),
         ch(a.color.a, b.color.a)},
        {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t,
         a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t}};
}

double Area(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    const double abx = b.position.x - a.position.x, aby = b.position.y - a.position.y;
    const double acx = c.position.x - a.position.x, acy = c.position.y - a.position.y;
    return std::abs(abx * acy - aby * acx) * 0.5;
}

// Appends triangle (a, b, c), halved across its longest edge until its area is at most `maxArea`.
void AppendSplit(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, double maxArea,
                 std::vector<SDL_Vertex>& out) {
    struct Tri {
        SDL_Vertex p[3];
    };
    std::vector<Tri> pending{{{a, b, c}}};
    while (!pending.empty()) {
        Tri t = pending.back();
        pending.pop_back();
        const double area = Area(t.p[0], t.p[1], t.p[2]);
        if (area <= maxArea || area < 1.0) {
            out.insert(out.end(), t.p, t.p + 3);
            continue;
        }
        auto edge = [&](int i) {
            const SDL_Vertex &p = t.p[i], &q = t.p[(i + 1) % 3];
            const float dx = q.position.x - p.position.x, dy = q.position.y - p.position.y;
            return dx * dx + dy * dy;
        };
        int longest = 0;
        for (int i = 1; i < 3; ++i)
            if (edge(i) > edge(longest)) longest = i;
        const SDL_Vertex& p = t.p[longest];
        const SDL_Vertex& q = t.p[(longest + 1) % 3];
        const SDL_Vertex& r = t.p[(longest + 2) % 3];
        const SDL_Vertex m = Mix(p, q, 0.5f);
        pending.push_back({{p, m, r}});
        pending.push_back({{m, q, r}});
    }
}

// The same renderer takes two consecutive triangles that share an edge for the halves of a
// rectangle and may draw that rectangle instead (two right triangles whose union is a triangle
// come out as their bounding box). Pieces of one triangle are kept apart by an empty triangle
// off the target between them.
const SDL_Vertex kNowhere{{-16.f, -16.f}, {0, 0, 0, 0}, {0.f, 0.f}};

void AppendApart(const std::vector<SDL_Vertex>& pieces, std::vector<SDL_Vertex>& out) {
    if (pieces.size() <= 3) {
        out.insert(out.end(), pieces.begin(), pieces.end());
        return;
    }
    for (size_t i = 0; i < pieces.size(); i += 3) {
        out.insert(out.end(), pieces.begin() + static_cast<std::ptrdiff_t>(i),
                   pieces.begin() + static_cast<std::ptrdiff_t>(i + 3));
        out.insert(out.end(), 3, kNowhere);
    }
}

// Appends triangle (a, b, c) clipped to [0, w] x [0, h], in pieces no larger than `maxArea`.
void AppendClipped(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, float w, float h,
                   double maxArea, std::vector<SDL_Vertex>& out) {
    auto inside = [&](const SDL_Vertex& v) {
        return v.position.x >= 0.f && v.position.x <= w && v.position.y >= 0.f && v.position.y <= h;
    };
    std::vector<SDL_Vertex> pieces;
    if (inside(a) && inside(b) && inside(c)) {
        AppendSplit(a, b, c, maxArea, pieces);
        AppendApart(pieces, out);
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
    for (size_t i = 1; i + 1 < poly.size(); ++i) AppendSplit(poly[0], poly[i], poly[i + 1], maxArea, pieces);
    AppendApart(pieces, out);
}

}  // namespace

void AppendSdlVertices(const DrawBatch& batch, float outputHeight, std::vector<SDL_Vertex>& out) {
    out.reserve(out.size() + batch.vertices.size());
    // The vertices of a quad, and often of a whole batch, share one colour: it is converted once.
    ColorRGBA last = batch.vertices.empty() ? ColorRGBA{} : batch.vertices.front().color;
    SDL_Color lastSdl = ToSdl(last);
    for (const DrawVertex& v : batch.vertices) {
        if (std::memcmp(&v.color, &last, sizeof last) != 0) {
            last = v.color;
            lastSdl = ToSdl(last);
        }
        out.push_back(
            {{v.position.x, outputHeight - v.position.y}, lastSdl, {ClampUv(v.uv.x), ClampUv(v.uv.y)}});
    }
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Log* log) : renderer_(renderer), log_(log) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    softwareSplitting =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void SdlRenderer::Report(const std::string& what) const {
    if (!log_ || reportsLeft_ <= 0) return;
    --reportsLeft_;
    log_->Warning(what + ": " + SDL_GetError());
}

SdlRenderer::CachedTexture* SdlRenderer::EntryFor(const Texture& texture, bool pointSampled) {
    if (texture.width() <= 0 || texture.height() <= 0) return nullptr;
    auto it = cache_.find(texture.id());
    if (it != cache_.end() && !it->second.pinned &&
        (it->second.width != texture.width() || it->second.height != texture.height())) {
        cache_.erase(it);
        it = cache_.end();
    }
    if (it == cache_.end()) {
        if (texture.pixelsReleased()) return nullptr;  // nothing left to upload
        CachedTexture entry;
        entry.width = texture.width();
        entry.height = texture.height();
        entry.version = 0;  // uploads below
        entry.scaleMode = SDL_ScaleModeLinear;
        const size_t rowBytes = static_cast<size_t>(texture.width()) * sizeof(Color32);
        const auto bandRows = static_cast<int>(std::max<size_t>(bandBytes / rowBytes, kMinBandRows));
        if (texture.releasePixelsAfterUpload &&
            rowBytes * static_cast<size_t>(texture.height()) / 2 > bandBytes && texture.height() > bandRows) {
            // Held in bands, each made as it is uploaded.
            entry.bandRows = bandRows;
            for (int from = 0; from < texture.height(); from += bandRows) {
                Band band;
                band.drawnTo = std::min(texture.height(), from + bandRows);
                band.first = std::max(0, from - 1);
                band.rows = std::min(texture.height(), band.drawnTo + 1) - band.first;
                entry.bands.push_back(std::move(band));
            }
        } else {
            entry.texture = MakeTexture(texture.width(), texture.height(), entry.scaleMode);
            if (!entry.texture) {
                Report("Could not create a " + std::to_string(texture.width()) + " x " +
                       std::to_string(texture.height()) + " texture '" + texture.name + "'");
                return nullptr;
            }
        }
        it = cache_.emplace(texture.id(), std::move(entry)).first;
    }
    CachedTexture& entry = it->second;
    if (entry.version != texture.version() && !texture.pixelsReleased()) {
        // The engine keeps rows bottom-up; uploading them as they are puts the bottom row at SDL's
        // t = 0, so the engine's v (up) serves as SDL's texture coordinate unchanged. When only
        // blocks changed since the version held (an atlas that gained an entry), only they go up.
        const auto changed = texture.ChangedRegion();
        const bool partial = entry.version != 0 && entry.version == texture.regionBase();
        int status = 0;
        if (!entry.bands.empty()) {
            status = UploadBands(texture, entry) ? 0 : -1;
        } else if (partial && changed[2] > 0) {
            const SDL_Rect rect{changed[0], changed[1], changed[2], changed[3]};
            const Color32* first = texture.data().data() +
                                   static_cast<size_t>(changed[1]) * static_cast<size_t>(texture.width()) +
                                   static_cast<size_t>(changed[0]);
            status = SDL_UpdateTexture(entry.texture.get(), &rect, first, texture.width() * 4);
        } else if (!partial) {
            status =
                SDL_UpdateTexture(entry.texture.get(), nullptr, texture.data().data(), texture.width() * 4);
        }
        if (status != 0) {
            Report("Could not upload texture '" + texture.name + "'");
            return nullptr;
        }
        texture.RegionUploaded();
        entry.version = texture.version();
        ++uploads_;
        if (texture.releasePixelsAfterUpload) {
            texture.Uploaded();
            entry.owner = texture.weak_from_this();
            entry.pinned = true;
        }
    }
    if (!entry.bands.empty() && entry.bandsUploaded < entry.bands.size()) return nullptr;
    const SDL_ScaleMode scaleMode =
        pointSampled || texture.filterMode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (entry.scaleMode != scaleMode) {
        // Draws already queued with this texture read it as it was set when they were queued.
        SDL_RenderFlush(renderer_);
        entry.scaleMode = scaleMode;
        if (entry.texture) SDL_SetTextureScaleMode(entry.texture.get(), scaleMode);
        for (Band& band : entry.bands) SDL_SetTextureScaleMode(band.texture.get(), scaleMode);
    }
    entry.lastUsedFrame = frame_;
    return &entry;
}

TexturePtr SdlRenderer::MakeTexture(int width, int height, SDL_ScaleMode scaleMode) {
    TexturePtr made(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height));
    if (made) {
        SDL_SetTextureBlendMode(made.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(made.get(), scaleMode);
    }
    return made;
}

bool SdlRenderer::UploadBands(const Texture& texture, CachedTexture& entry) {
    const int width = texture.width();
    const Color32* pixels = texture.data().data();
    const auto rowsAt = [&](int row) {
        return pixels + static_cast<size_t>(row) * static_cast<size_t>(width);
    };
    // A band that went up earlier (before a failure) is not sent again: rows it alone held may
    // have gone back already.
    for (; entry.bandsUploaded < entry.bands.size(); ++entry.bandsUploaded) {
        Band& band = entry.bands[entry.bandsUploaded];
        if (!band.texture) {
            band.texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                 width, band.rows));
            if (!band.texture) return false;
            SDL_SetTextureBlendMode(band.texture.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(band.texture.get(), entry.scaleMode);
        }
        if (SDL_UpdateTexture(band.texture.get(), nullptr, rowsAt(band.first), width * 4) != 0) return false;
        // The rows below the next band's go back to the system: nothing reads them again.
        const int from = band.first;
        const int keep = entry.bandsUploaded + 1 < entry.bands.size()
                             ? entry.bands[entry.bandsUploaded + 1].first
                             : texture.height();
        GiveBackPages(rowsAt(from),
                      static_cast<size_t>(keep - from) * static_cast<size_t>(width) * sizeof(Color32));
    }
    return true;
}

void SdlRenderer::DrawTriangles(const DrawBatch& batch, int outputHeight) {
    if (batch.indices.size() < 3 || batch.vertices.empty()) return;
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
    const float h = static_cast<float>(outputHeight);
    if (batch.texture) {
        const CachedTexture* entry = EntryFor(*batch.texture, batch.pointSampled);
        if (!entry) return;
        if (!entry->bands.empty()) {
            DrawBanded(batch, *entry, h);
            return;
        }
        texture = entry->texture.get();
    }
    const size_t triangles = batch.triangleCount();
    scratch_.clear();
    if (softwareSplitting) {
        // Triangle by triangle: each may be clipped and split (see above).
        whole_.clear();
        const int vertexCount = static_cast<int>(batch.vertices.size());
        for (size_t t = 0; t < triangles; ++t) {
            const int a = batch.indices[3 * t], b = batch.indices[3 * t + 1], c = batch.indices[3 * t + 2];
            if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
            for (int i : {a, b, c}) whole_.push_back(ToSdlVertex(batch.vertices[static_cast<size_t>(i)], h));
        }
        SendTriangles(texture, whole_, nullptr);
        return;
    }
    // One indexed call for the whole batch.
    AppendSdlVertices(batch, h, scratch_);
    if (scratch_.empty()) return;
    ++drawCalls_;
    if (SDL_RenderGeometry(renderer_, texture, scratch_.data(), static_cast<int>(scratch_.size()),
                           batch.indices.data(), static_cast<int>(triangles * 3)) != 0)
        Report("Could not draw " + std::to_string(triangles) + " triangles");
}

void SdlRenderer::SendTriangles(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                                const std::vector<char>* apart) {
    const size_t triangles = vertices.size() / 3;
    const std::vector<SDL_Vertex>* out = &vertices;
    if (softwareSplitting) {
        scratch_.clear();
        int outputWidth = 0, outputHeight = 0;
        SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
        int side = 256;
        if (texture) {
            int tw = 0, th = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
            side = std::max({side, tw, th});
        }
        const double maxArea = kSoftwareAreaBudget / static_cast<double>(side);
        for (size_t t = 0; t < triangles; ++t) {
            const bool keepApart = apart && (*apart)[t];
            if (keepApart) scratch_.insert(scratch_.end(), 3, kNowhere);
            AppendClipped(vertices[3 * t], vertices[3 * t + 1], vertices[3 * t + 2],
                          static_cast<float>(outputWidth), static_cast<float>(outputHeight), maxArea,
                          scratch_);
            if (keepApart) scratch_.insert(scratch_.end(), 3, kNowhere);
        }
        out = &scratch_;
    }
    if (out->empty()) return;
    ++drawCalls_;
    if (SDL_RenderGeometry(renderer_, texture, out->data(), static_cast<int>(out->size()), nullptr, 0) != 0)
        Report("Could not draw " + std::to_string(triangles) + " triangles");
}

void SdlRenderer::DrawBanded(const DrawBatch& batch, const CachedTexture& entry, float outputHeight) {
    const auto height = static_cast<float>(entry.height);
    const size_t bandCount = entry.bands.size();
    auto bandOf = [&](float row) {
        const auto k = static_cast<long>(std::floor(row / static_cast<float>(entry.bandRows)));
        return static_cast<size_t>(std::clamp<long>(k, 0, static_cast<long>(bandCount) - 1));
    };
    auto rowOf = [&](const SDL_Vertex& v) { return v.tex_coord.y * height; };
    // The point where the seam at `row` crosses edge (p, q), the same from either end, so that
    // the two triangles of a quad meet there exactly.
    auto cross = [&](const SDL_Vertex& p, const SDL_Vertex& q, float row) {
        const bool ordered = rowOf(p) < rowOf(q) || (rowOf(p) == rowOf(q) && p.position.x <= q.position.x);
        const SDL_Vertex& lo = ordered ? p : q;
        const SDL_Vertex& hi = ordered ? q : p;
        SDL_Vertex m = Mix(lo, hi, (row - rowOf(lo)) / (rowOf(hi) - rowOf(lo)));
        m.tex_coord.y = row / height;
        return m;
    };
    runCount_ = 0;
    // A part of a triangle between two seams goes to a run of its band: the latest run of that band
    // when nothing drawn since overlaps it (by screen boxes, within a pixel), else a new one.
    auto emit = [&](size_t band, const SDL_Vertex* poly, size_t n, bool cut) {
        float x0 = poly[0].position.x, x1 = x0, y0 = poly[0].position.y, y1 = y0;
        for (size_t i = 1; i < n; ++i) {
            x0 = std::min(x0, poly[i].position.x);
            x1 = std::max(x1, poly[i].position.x);
            y0 = std::min(y0, poly[i].position.y);
            y1 = std::max(y1, poly[i].position.y);
        }
        BandRun* run = nullptr;
        for (size_t back = 0; back < std::min(runCount_, kBandRunLookBack); ++back) {
            BandRun& r = runs_[runCount_ - 1 - back];
            if (r.band == band) {
                run = &r;
                break;
            }
            if (x0 <= r.x1 + 1.f && r.x0 <= x1 + 1.f && y0 <= r.y1 + 1.f && r.y0 <= y1 + 1.f) break;
        }
        if (!run) {
            if (runCount_ == runs_.size()) runs_.emplace_back();
            run = &runs_[runCount_++];
            run->band = band;
            run->vertices.clear();
            run->apart.clear();
            run->x0 = x0, run->x1 = x1, run->y0 = y0, run->y1 = y1;
        } else {
            run->x0 = std::min(run->x0, x0), run->x1 = std::max(run->x1, x1);
            run->y0 = std::min(run->y0, y0), run->y1 = std::max(run->y1, y1);
        }
        const Band& b = entry.bands[band];
        auto inBand = [&](SDL_Vertex v) {
            v.tex_coord.y =
                ClampUv((v.tex_coord.y * height - static_cast<float>(b.first)) / static_cast<float>(b.rows));
            return v;
        };
        for (size_t i = 1; i + 1 < n; ++i) {
            run->vertices.push_back(inBand(poly[0]));
            run->vertices.push_back(inBand(poly[i]));
            run->vertices.push_back(inBand(poly[i + 1]));
            // On the software renderer, pieces of a triangle are kept apart (see above).
            run->apart.push_back(cut ? 1 : 0);
        }
    };

    const int vertexCount = static_cast<int>(batch.vertices.size());
    SDL_Vertex poly[8], below[8], above[8];
    for (size_t t = 0; t < batch.triangleCount(); ++t) {
        size_t n = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int i = batch.indices[3 * t + c];
            if (i < 0 || i >= vertexCount) break;
            const DrawVertex& v = batch.vertices[static_cast<size_t>(i)];
            poly[n++] = ToSdlVertex(v, outputHeight);
        }
        if (n != 3) continue;
        float lowest = rowOf(poly[0]), highest = lowest;
        for (size_t i = 1; i < 3; ++i) {
            lowest = std::min(lowest, rowOf(poly[i]));
            highest = std::max(highest, rowOf(poly[i]));
        }
        const size_t first = bandOf(lowest), last = bandOf(highest);
        const bool cut = last != first;
        for (size_t band = first; band < last && n >= 3; ++band) {
            // Cut off the part below this band's top seam; the rest goes on up.
            const auto seam = static_cast<float>(entry.bands[band].drawnTo);
            size_t nb = 0, na = 0;
            for (size_t i = 0; i < n; ++i) {
                const SDL_Vertex& p = poly[i];
                const SDL_Vertex& q = poly[(i + 1) % n];
                const float dp = rowOf(p) - seam, dq = rowOf(q) - seam;
                if (dp <= 0.f) below[nb++] = p;
                if (dp >= 0.f) above[na++] = p;
                if ((dp < 0.f && dq > 0.f) || (dp > 0.f && dq < 0.f)) {
                    const SDL_Vertex m = cross(p, q, seam);
                    below[nb++] = m;
                    above[na++] = m;
                }
            }
            if (nb >= 3) emit(band, below, nb, cut);
            std::copy(above, above + na, poly);
            n = na;
        }
        if (n >= 3) emit(last, poly, n, cut);
    }
    for (size_t r = 0; r < runCount_; ++r)
        SendTriangles(entry.bands[runs_[r].band].texture.get(), runs_[r].vertices, &runs_[r].apart);
}

void SdlRenderer::DrawLines(const DrawList& list, int outputHeight) {
    if (list.lines().empty()) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    const float h = static_cast<float>(outputHeight);
    for (const DrawLine& line : list.lines()) {
        SDL_Color c = ToSdl(line.color);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderDrawLineF(renderer_, line.from.x, h - line.from.y, line.to.x, h - line.to.y);
        ++drawCalls_;
    }
}

void SdlRenderer::Draw(const DrawList& list) {
    ++frame_;
    drawCalls_ = 0;
    uploads_ = 0;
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
    std::erase_if(cache_, [&](const auto& kv) {
        return kv.second.pinned ? kv.second.owner.expired() : frame_ - kv.second.lastUsedFrame > limit;
    });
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
