#include "platform/PictureDecoder.hpp"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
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

// libjpeg's state, driven through its scanline interface so that a large picture is decoded over
// several steps. The bytes are all in memory, but libjpeg is shown them a piece at a time: when it
// has used what it was shown it suspends (backing up to a point it can resume from), and the step
// either shows it the next piece or, once its time is spent, returns. A progressive picture, whose
// scans are all read before the first row comes out, is spread over steps the same way. Errors come
// back through longjmp, as with libpng.
struct PictureDecoder::Jpeg {
    static constexpr std::size_t kPiece = 64u << 10;  // bytes shown at a time

    jpeg_decompress_struct cinfo = {};
    jpeg_error_mgr errors = {};
    jpeg_source_mgr source = {};
    std::jmp_buf jump = {};
    char message[JMSG_LENGTH_MAX] = {};
    bool created = false;
    bool started = false;  // jpeg_start_decompress has returned

    std::span<const std::uint8_t> bytes;
    std::size_t shown = 0;   // the end of what libjpeg has been shown
    std::size_t toSkip = 0;  // bytes libjpeg asked to skip beyond what it had been shown

    ~Jpeg() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }

    static Jpeg& Of(j_common_ptr c) { return *static_cast<Jpeg*>(c->client_data); }

    static void ErrorExit(j_common_ptr c) {
        Jpeg& self = Of(c);
        (*c->err->format_message)(c, self.message);
        std::longjmp(self.jump, 1);
    }
    static void OutputMessage(j_common_ptr) {}  // warnings are not printed; a damaged tail still decodes

    static void InitSource(j_decompress_ptr) {}
    // Called when libjpeg has used all it was shown: suspend, unless the file is at its end.
    static boolean FillInput(j_decompress_ptr c) {
        Jpeg& self = Of(reinterpret_cast<j_common_ptr>(c));
        if (self.shown < self.bytes.size()) return FALSE;
        // The file ends early: an end marker of our own, as libjpeg's memory source does.
        static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
        WARNMS(c, JWRN_JPEG_EOF);
        c->src->next_input_byte = kEnd;
        c->src->bytes_in_buffer = 2;
        return TRUE;
    }
    static void SkipInput(j_decompress_ptr c, long count) {
        if (count <= 0) return;
        auto n = static_cast<std::size_t>(count);
        jpeg_source_mgr& src = *c->src;
        if (n <= src.bytes_in_buffer) {
            src.next_input_byte += n;
            src.bytes_in_buffer -= n;
            return;
        }
        // Past what it was shown: the rest of the skip is made when the next piece is shown.
        Of(reinterpret_cast<j_common_ptr>(c)).toSkip += n - src.bytes_in_buffer;
        src.next_input_byte += src.bytes_in_buffer;
        src.bytes_in_buffer = 0;
    }
    static void TermSource(j_decompress_ptr) {}

    // Shows libjpeg the next piece after what it holds (from where it will resume). False when
    // there is nothing more to show.
    bool ShowMore() {
        if (toSkip > 0) {
            const std::size_t skip = std::min(toSkip, bytes.size() - shown);
            shown += skip;
            toSkip -= skip;
            source.next_input_byte = bytes.data() + shown;
            source.bytes_in_buffer = 0;
        }
        if (shown >= bytes.size()) return false;
        const std::size_t n = std::min(kPiece, bytes.size() - shown);
        source.bytes_in_buffer += n;
        shown += n;
        return true;
    }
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
    jpeg_.reset();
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
    if (height_ <= 0 || sourceHeight_ <= 0) return 0.f;
    if (jpeg_) {
        // The bytes shown and the rows out: together for a plain JPEG, one after the other for a
        // progressive one.
        const float read =
            static_cast<float>(jpeg_->shown) / static_cast<float>(std::max<std::size_t>(bytes_.size(), 1));
        const float rows = static_cast<float>(jpeg_->cinfo.output_scanline) / static_cast<float>(height_);
        return 0.5f * (std::min(read, 1.f) + std::min(rows, 1.f));
    }
    if (!png_) return 0.f;
    const float perPass = 1.f / static_cast<float>(png_->passes);
    return perPass * (static_cast<float>(png_->pass) +
                      static_cast<float>(png_->row) / static_cast<float>(sourceHeight_));
}

bool PictureDecoder::Step(Clock::duration budget) {
    if (done_) return true;
    if (format_ == PictureFormat::Jpeg && jpeg_)
        StepJpeg(Clock::now() + budget);
    else if (png_)
        StepPng(Clock::now() + budget);
    return done_;
}

std::shared_ptr<Texture> PictureDecoder::TakeTexture() {
    return done_ && !error_ ? std::move(texture_) : nullptr;
}

// --- JPEG ------------------------------------------------------------------------------------------

void PictureDecoder::StartJpeg(const DecodeLimits& limits) {
    try {
        jpeg_ = std::make_unique<Jpeg>();
    } catch (const std::bad_alloc&) {
        return Fail(PictureErrorKind::OutOfMemory, "The JPEG decoder could not start");
    }
    Jpeg& j = *jpeg_;
    j.bytes = bytes_;
    j.cinfo.client_data = &j;
    j.cinfo.err = jpeg_std_error(&j.errors);
    j.errors.error_exit = &Jpeg::ErrorExit;
    j.errors.output_message = &Jpeg::OutputMessage;
    if (setjmp(j.jump)) {
        const std::string why = j.message;
        return Fail(PictureErrorKind::Damaged, "The JPEG picture is damaged: " + why);
    }
    jpeg_create_decompress(&j.cinfo);
    j.created = true;
    j.source.init_source = &Jpeg::InitSource;
    j.source.fill_input_buffer = &Jpeg::FillInput;
    j.source.skip_input_data = &Jpeg::SkipInput;
    j.source.resync_to_restart = &jpeg_resync_to_restart;
    j.source.term_source = &Jpeg::TermSource;
    j.source.next_input_byte = bytes_.data();
    j.cinfo.src = &j.source;
    // The header in one go: a refusal shows at once.
    while (jpeg_read_header(&j.cinfo, TRUE) == JPEG_SUSPENDED) j.ShowMore();

    const int w = static_cast<int>(std::min<JDIMENSION>(j.cinfo.image_width, 0x7fffffff));
    const int h = static_cast<int>(std::min<JDIMENSION>(j.cinfo.image_height, 0x7fffffff));
    sourceWidth_ = w;
    sourceHeight_ = h;
    if (w < 1 || h < 1) return Fail(PictureErrorKind::Damaged, "The JPEG picture has no pixels");
    if (j.cinfo.jpeg_color_space == JCS_CMYK || j.cinfo.jpeg_color_space == JCS_YCCK)
        return Fail(PictureErrorKind::NotAPicture,
                    "The JPEG picture is in CMYK colours (made for print), which this game does not open");
    const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
    if (pixels > limits.maxPixels)
        return Fail(PictureErrorKind::TooManyPixels, "The picture is " + SizeText(w, h) + "; pictures over " +
                                                         Megapixels(limits.maxPixels) +
                                                         " megapixels are refused");
    // The decoder scales by n/8 while decoding; the largest n (at most 8) that fits the target, or,
    // when the target is only a wish, the smallest that fits the side limit.
    auto scaled = [](std::int64_t side, int n) { return CeilDiv(side * n, 8); };
    auto fits = [&](int n, bool target) {
        const std::int64_t sw = scaled(w, n), sh = scaled(h, n);
        return sw <= limits.maxSide && sh <= limits.maxSide && (!target || sw * sh <= limits.targetPixels);
    };
    int eighths = 0;
    for (int n = 8; n >= 1 && eighths == 0; --n)
        if (fits(n, true)) eighths = n;
    if (eighths == 0 && !limits.targetIsHard && fits(1, false)) eighths = 1;
    if (eighths == 0)
        return Fail(PictureErrorKind::TooManyPixels, "The picture is " + SizeText(w, h) +
                                                         "; even an eighth of it is more than " +
                                                         Megapixels(limits.targetPixels) + " megapixels");
    width_ = static_cast<int>(scaled(w, eighths));
    height_ = static_cast<int>(scaled(h, eighths));
    j.cinfo.scale_num = static_cast<unsigned>(eighths);
    j.cinfo.scale_denom = 8;
    j.cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_calc_output_dimensions(&j.cinfo);
    if (j.cinfo.output_width != static_cast<JDIMENSION>(width_) ||
        j.cinfo.output_height != static_cast<JDIMENSION>(height_) || j.cinfo.output_components != 4)
        return Fail(PictureErrorKind::Damaged, "The JPEG picture has a layout this game cannot decode");
}

void PictureDecoder::StepJpeg(Clock::time_point until) {
    // The pixels first, in a step of their own: taking the memory alone may take a while.
    if (!texture_) {
        Allocate();
        return;
    }
    static_assert(sizeof(Color32) == 4, "textures hold RGBA bytes");
    Jpeg& j = *jpeg_;
    if (setjmp(j.jump)) {
        const std::string why = j.message;
        return Fail(PictureErrorKind::Damaged, "The JPEG picture is damaged: " + why);
    }
    auto* pixels = reinterpret_cast<JSAMPLE*>(texture_->mutableData().data());
    const std::size_t outRow = static_cast<std::size_t>(width_) * 4;
    // Each pass of the loop goes as far as what libjpeg has been shown allows, then shows it more.
    for (;;) {
        bool suspended = false;
        if (!j.started) {
            j.started = jpeg_start_decompress(&j.cinfo) != 0;  // a progressive picture's scans
            suspended = !j.started;
        }
        // Rows straight into the texture, bottom row first.
        while (!suspended && j.cinfo.output_scanline < j.cinfo.output_height) {
            JSAMPROW rows[16];
            const JDIMENSION at = j.cinfo.output_scanline;
            const JDIMENSION count = std::min<JDIMENSION>(16, j.cinfo.output_height - at);
            for (JDIMENSION r = 0; r < count; ++r)
                rows[r] = pixels + static_cast<std::size_t>(height_ - 1 - static_cast<int>(at + r)) * outRow;
            suspended = jpeg_read_scanlines(&j.cinfo, rows, count) < count;
            if (Clock::now() >= until) return;
        }
        if (!suspended && jpeg_finish_decompress(&j.cinfo)) break;
        if (Clock::now() >= until) return;
        j.ShowMore();
    }
    jpeg_.reset();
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
