#include "platform/PictureDecoder.hpp"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/ImageCodec.hpp"

namespace tessaro {

namespace {

using Clock = std::chrono::steady_clock;

std::string Megapixels(std::int64_t pixels) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(pixels) / 1e6);
    return text;
}

std::string SizeText(std::int64_t w, std::int64_t h) {
    return std::to_string(w) + " x " + std::to_string(h) + " pixels (" + Megapixels(w * h) + " megapixels)";
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

}  // namespace

bool IsSourceError(PictureErrorKind kind) {
    switch (kind) {
        case PictureErrorKind::BadAddress:
        case PictureErrorKind::NotFound:
        case PictureErrorKind::NotRegularFile:
        case PictureErrorKind::ReadFailed:
        case PictureErrorKind::TooLarge:
        case PictureErrorKind::Network:
        case PictureErrorKind::Http:
            return true;
        default:
            return false;
    }
}

PictureFormat SniffPictureFormat(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return PictureFormat::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return PictureFormat::Jpeg;
    return PictureFormat::Unknown;
}

// libpng's state. Its errors come back through longjmp to the setjmp of the running call, so
// nothing with a destructor may be created between a setjmp and the libpng calls it guards.
struct PictureDecoder::Png {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    char message[256] = {};

    int factor = 1;  // k: each k x k block of the picture becomes one pixel
    int passes = 1;
    int pass = 0;
    int row = 0;                      // the next source row of the current pass
    std::vector<std::uint8_t> line;   // one decoded source row (scaled decoding)
    std::vector<std::uint32_t> sums;  // per output pixel and channel, of the rows of the block

    ~Png() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }

    static void Read(png_structp p, png_bytep out, png_size_t count) {
        auto* self = static_cast<Png*>(png_get_io_ptr(p));
        if (count > self->bytes.size() - self->at) png_error(p, "the file ends before the picture does");
        std::memcpy(out, self->bytes.data() + self->at, count);
        self->at += count;
    }
    static void Error(png_structp p, png_const_charp text) {
        auto* self = static_cast<Png*>(png_get_error_ptr(p));
        std::snprintf(self->message, sizeof self->message, "%s", text ? text : "unknown error");
        png_longjmp(p, 1);
    }
    static void Warning(png_structp, png_const_charp) {}
};

PictureDecoder::PictureDecoder(std::span<const std::uint8_t> bytes, DecodeLimits limits) : bytes_(bytes) {
    if (bytes.empty()) {
        Fail(PictureErrorKind::NotAPicture, "The file is empty");
        return;
    }
    format_ = SniffPictureFormat(bytes);
    switch (format_) {
        case PictureFormat::Png:
            if (PngChunksFit(bytes))
                StartPng(limits);
            else
                Fail(PictureErrorKind::Damaged,
                     "The PNG picture is damaged: a chunk runs past the end of the file");
            break;
        case PictureFormat::Jpeg:
            StartJpeg(limits);
            break;
        case PictureFormat::Unknown:
            Fail(PictureErrorKind::NotAPicture, "The file is not a PNG or JPEG picture");
            break;
    }
}

PictureDecoder::~PictureDecoder() = default;

void PictureDecoder::Fail(PictureErrorKind kind, std::string text) {
    error_ = {kind, std::move(text)};
    done_ = true;
    texture_.reset();
    png_.reset();
}

bool PictureDecoder::Allocate() {
    try {
        texture_ = Texture::Create(width_, height_);
    } catch (const std::bad_alloc&) {
        Fail(PictureErrorKind::OutOfMemory,
             "There is not enough memory for a picture of " + SizeText(width_, height_));
        return false;
    }
    return true;
}

float PictureDecoder::progress() const {
    if (done_) return 1.f;
    if (!png_ || height_ <= 0 || sourceHeight_ <= 0) return 0.f;
    const float perPass = 1.f / static_cast<float>(png_->passes);
    return perPass * (static_cast<float>(png_->pass) +
                      static_cast<float>(png_->row) / static_cast<float>(sourceHeight_));
}

bool PictureDecoder::Step(Clock::duration budget) {
    if (done_) return true;
    if (format_ == PictureFormat::Jpeg)
        StepJpeg();
    else if (png_)
        StepPng(Clock::now() + budget);
    return done_;
}

std::shared_ptr<Texture> PictureDecoder::TakeTexture() {
    return done_ && !error_ ? std::move(texture_) : nullptr;
}

// --- JPEG ------------------------------------------------------------------------------------------

namespace {
struct TjHandle {
    tjhandle h = tjInitDecompress();
    ~TjHandle() {
        if (h) tjDestroy(h);
    }
};
}  // namespace

void PictureDecoder::StartJpeg(const DecodeLimits& limits) {
    TjHandle tj;
    if (!tj.h) return Fail(PictureErrorKind::OutOfMemory, "The JPEG decoder could not start");
    int w = 0, h = 0, subsampling = 0, colours = 0;
    if (tjDecompressHeader3(tj.h, bytes_.data(), static_cast<unsigned long>(bytes_.size()), &w, &h,
                            &subsampling, &colours) != 0)
        return Fail(PictureErrorKind::Damaged,
                    std::string("The JPEG picture is damaged: ") + tjGetErrorStr2(tj.h));
    sourceWidth_ = w;
    sourceHeight_ = h;
    if (w < 1 || h < 1) return Fail(PictureErrorKind::Damaged, "The JPEG picture has no pixels");
    if (colours == TJCS_CMYK || colours == TJCS_YCCK)
        return Fail(PictureErrorKind::NotAPicture,
                    "The JPEG picture is in CMYK colours (made for print), which this game does not open");
    const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
    if (pixels > limits.maxPixels)
        return Fail(PictureErrorKind::TooManyPixels, "The picture is " + SizeText(w, h) + "; pictures over " +
                                                         Megapixels(limits.maxPixels) +
                                                         " megapixels are refused");
    // The largest of the decoder's factors (at most 1) that fits the target.
    int count = 0;
    tjscalingfactor* factors = tjGetScalingFactors(&count);
    std::int64_t best = -1;
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) continue;
        const std::int64_t sw = TJSCALED(w, f), sh = TJSCALED(h, f);
        if (sw * sh > limits.targetPixels || sw > limits.maxSide || sh > limits.maxSide) continue;
        if (sw * sh > best) {
            best = sw * sh;
            jpegScaleNum_ = f.num;
            jpegScaleDenom_ = f.denom;
            width_ = static_cast<int>(sw);
            height_ = static_cast<int>(sh);
        }
    }
    if (best < 1 && !limits.targetIsHard && factors && count > 0) {
        for (int i = 0; i < count; ++i) {
            const tjscalingfactor f = factors[i];
            const std::int64_t sw = TJSCALED(w, f), sh = TJSCALED(h, f);
            if (f.num > f.denom || sw > limits.maxSide || sh > limits.maxSide) continue;
            if (best < 1 || sw * sh < best) {
                best = sw * sh;
                jpegScaleNum_ = f.num;
                jpegScaleDenom_ = f.denom;
                width_ = static_cast<int>(sw);
                height_ = static_cast<int>(sh);
            }
        }
    }
    if (best < 1)
        return Fail(PictureErrorKind::TooManyPixels, "The picture is " + SizeText(w, h) +
                                                         "; even an eighth of it is more than " +
                                                         Megapixels(limits.targetPixels) + " megapixels");
}

void PictureDecoder::StepJpeg() {
    if (!texture_ && !Allocate()) return;
    TjHandle tj;
    if (!tj.h) return Fail(PictureErrorKind::OutOfMemory, "The JPEG decoder could not start");
    static_assert(sizeof(Color32) == 4, "textures hold RGBA bytes");
    auto* out = reinterpret_cast<unsigned char*>(texture_->mutableData().data());
    if (tjDecompress2(tj.h, bytes_.data(), static_cast<unsigned long>(bytes_.size()), out, width_, width_ * 4,
                      height_, TJPF_RGBA, TJFLAG_BOTTOMUP) != 0 &&
        tjGetErrorCode(tj.h) != TJERR_WARNING)  // a warning (a damaged tail) still gives a picture
        return Fail(PictureErrorKind::Damaged,
                    std::string("The JPEG picture is damaged: ") + tjGetErrorStr2(tj.h));
    texture_->Apply();
    done_ = true;
}

// --- PNG -------------------------------------------------------------------------------------------

void PictureDecoder::StartPng(const DecodeLimits& limits) {
    png_ = std::make_unique<Png>();
    Png& s = *png_;
    s.bytes = bytes_;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, &Png::Error, &Png::Warning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) return Fail(PictureErrorKind::OutOfMemory, "The PNG decoder could not start");
    png_set_read_fn(s.png, &s, &Png::Read);
    // Our own pixel limit applies, not libpng's default of a million pixels a side.
    png_set_user_limits(s.png, 0x7fffffff, 0x7fffffff);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    if (setjmp(png_jmpbuf(s.png))) {
        const std::string why = s.message;
        return Fail(PictureErrorKind::Damaged, "The PNG picture is damaged: " + why);
    }
    png_read_info(s.png, s.info);
    png_get_IHDR(s.png, s.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    // Every kind of PNG becomes 8-bit RGBA.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    const bool transparency = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    if (transparency) png_set_tRNS_to_alpha(s.png);
    if (depth == 16) png_set_strip_16(s.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    s.passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    const auto rowBytes = static_cast<std::size_t>(png_get_rowbytes(s.png, s.info));

    sourceWidth_ = static_cast<int>(std::min<png_uint_32>(w, 0x7fffffff));
    sourceHeight_ = static_cast<int>(std::min<png_uint_32>(h, 0x7fffffff));
    const std::int64_t pixels = static_cast<std::int64_t>(w) * static_cast<std::int64_t>(h);
    if (pixels > limits.maxPixels)
        return Fail(PictureErrorKind::TooManyPixels, "The picture is " + SizeText(w, h) + "; pictures over " +
                                                         Megapixels(limits.maxPixels) +
                                                         " megapixels are refused");
    if (rowBytes != static_cast<std::size_t>(w) * 4)
        return Fail(PictureErrorKind::Damaged, "The PNG picture has a pixel format this game cannot convert");
    int k = 1;
    while (CeilDiv(w, k) * CeilDiv(h, k) > limits.targetPixels || CeilDiv(w, k) > limits.maxSide ||
           CeilDiv(h, k) > limits.maxSide)
        ++k;
    if (k > 1 && s.passes > 1)
        return Fail(PictureErrorKind::TooManyPixels,
                    "The picture is an interlaced PNG of " + SizeText(w, h) + "; interlaced pictures over " +
                        Megapixels(limits.targetPixels) +
                        " megapixels are not opened (save it without interlacing)");
    s.factor = k;
    width_ = static_cast<int>(CeilDiv(w, k));
    height_ = static_cast<int>(CeilDiv(h, k));
    if (k > 1) {
        try {
            s.line.resize(rowBytes);
            s.sums.assign(static_cast<std::size_t>(width_) * 4, 0);
        } catch (const std::bad_alloc&) {
            return Fail(PictureErrorKind::OutOfMemory, "There is not enough memory to read a PNG row");
        }
    }
    Allocate();
}

void PictureDecoder::StepPng(Clock::time_point until) {
    Png& s = *png_;
    // Rows go straight into the texture (bottom row first) or, when scaling, into `line`.
    if (setjmp(png_jmpbuf(s.png))) {
        const std::string why = s.message;
        return Fail(PictureErrorKind::Damaged, "The PNG picture is damaged: " + why);
    }
    auto* pixels = reinterpret_cast<png_bytep>(texture_->mutableData().data());
    const std::size_t outRow = static_cast<std::size_t>(width_) * 4;
    const int k = s.factor;
    while (s.pass < s.passes) {
        for (int n = 0; n < 32 && s.row < sourceHeight_; ++n, ++s.row) {
            if (k == 1) {
                png_read_row(s.png, pixels + static_cast<std::size_t>(height_ - 1 - s.row) * outRow, nullptr);
                continue;
            }
            png_read_row(s.png, s.line.data(), nullptr);
            const std::uint8_t* in = s.line.data();
            std::uint32_t* sum = s.sums.data();
            for (int x = 0; x < sourceWidth_; ++x) {
                std::uint32_t* out = sum + static_cast<std::size_t>(x / k) * 4;
                out[0] += in[0];
                out[1] += in[1];
                out[2] += in[2];
                out[3] += in[3];
                in += 4;
            }
            const bool blockEnds = (s.row + 1) % k == 0 || s.row + 1 == sourceHeight_;
            if (!blockEnds) continue;
            const int blockRows = s.row % k + 1;
            const int outY = s.row / k;
            std::uint8_t* dst = pixels + static_cast<std::size_t>(height_ - 1 - outY) * outRow;
            for (int x = 0; x < width_; ++x) {
                const int blockCols = std::min(k, sourceWidth_ - x * k);
                const auto count = static_cast<std::uint32_t>(blockRows * blockCols);
                for (int c = 0; c < 4; ++c) {
                    std::uint32_t& v = sum[static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(c)];
                    dst[static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(c)] =
                        static_cast<std::uint8_t>((v + count / 2) / count);
                    v = 0;
                }
            }
        }
        if (s.row >= sourceHeight_) {
            ++s.pass;
            s.row = 0;
        }
        if (Clock::now() >= until) return;
    }
    png_.reset();
    texture_->Apply();
    done_ = true;
}

DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, DecodeLimits limits) {
    PictureDecoder decoder(bytes, limits);
    while (!decoder.Step(std::chrono::hours(1))) {
    }
    DecodedPicture out;
    out.error = decoder.error();
    out.texture = decoder.TakeTexture();
    return out;
}

}  // namespace tessaro
