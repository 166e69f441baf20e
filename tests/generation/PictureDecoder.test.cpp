// The picture decoders (libpng, libjpeg-turbo) and their limits, on files made here.
#include "platform/PictureDecoder.hpp"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "TestImages.hpp"

namespace tessaro {
namespace {

// A PNG written with libpng: `channels` samples of `depth` bits per pixel (1 gray, 2 gray and
// alpha, 3 RGB, 4 RGBA), each sample computed by `sample(x, y, channel)` in 0..65535.
template <class Sample>
std::vector<std::uint8_t> WritePng(int w, int h, int channels, int depth, bool interlaced, Sample sample) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    const int type = channels == 1   ? PNG_COLOR_TYPE_GRAY
                     : channels == 2 ? PNG_COLOR_TYPE_GRAY_ALPHA
                     : channels == 3 ? PNG_COLOR_TYPE_RGB
                                     : PNG_COLOR_TYPE_RGBA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int bytes = depth / 8;
    std::vector<std::vector<std::uint8_t>> rows(static_cast<size_t>(h));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y) {
        auto& row = rows[static_cast<size_t>(y)];
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned v = sample(x, y, c);
                if (bytes == 2) row.push_back(static_cast<std::uint8_t>(v >> 8));
                row.push_back(static_cast<std::uint8_t>(bytes == 2 ? v & 0xFF : v >> 8));
            }
        pointers.push_back(row.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::uint32_t Crc(const std::uint8_t* data, std::size_t n) {
    return static_cast<std::uint32_t>(crc32(0, data, static_cast<uInt>(n)));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    const auto n = static_cast<std::uint32_t>(data.size());
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(n >> s));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const std::uint32_t crc = Crc(out.data() + start, out.size() - start);
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(crc >> s));
}

// A small file that declares a huge RGBA picture: its image data is the first rows, compressed.
std::vector<std::uint8_t> HugeDeclaredPng(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> s));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PutChunk(out, "IHDR", ihdr);
    std::vector<std::uint8_t> raw(static_cast<size_t>(w) * 4 * 16 + 16, 0);  // 16 rows of zeros
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

Color32 At(const Texture& t, int x, int yFromTop) {
    return t.GetPixel32(x, t.height() - 1 - yFromTop);
}

// A photograph-like picture: smooth colour fields with sensor noise, so that its JPEG is long.
std::shared_ptr<Texture> NoisyPicture(int w, int h) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    auto t = Texture::Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = static_cast<double>(x) / w, fy = static_cast<double>(y) / h;
            auto level = [](double v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
            };
            t->SetPixel32(x, y,
                          {level(128 + 100 * std::sin(6 * fx + 9 * fy) + noise(random)),
                           level(128 + 90 * std::cos(11 * fy - 3 * fx) + noise(random)),
                           level(120 + 80 * std::sin(5 * (fx - fy)) + noise(random)), 255});
        }
    t->Apply();
    return t;
}

// A JPEG written with libjpeg, baseline or progressive (all scans must be read before the first row),
// in colour or grey.
std::vector<std::uint8_t> WriteJpeg(const Texture& t, bool progressive, bool grey = false) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(t.width());
    c.image_height = static_cast<JDIMENSION>(t.height());
    c.input_components = 4;
    c.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (grey) jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // Top row first in the file; textures hold the bottom row first.
        const int y = t.height() - 1 - static_cast<int>(c.next_scanline);
        auto* row = const_cast<JSAMPLE*>(reinterpret_cast<const JSAMPLE*>(
            t.data().data() + static_cast<size_t>(y) * static_cast<size_t>(t.width())));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// The library's own decode in one call (TurboJPEG), bottom row first as textures hold it.
std::vector<Color32> TurboJpegDecode(const std::vector<std::uint8_t>& bytes, int w, int h) {
    std::vector<Color32> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    tjhandle tj = tjInitDecompress();
    tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()),
                  reinterpret_cast<unsigned char*>(out.data()), w, 0, h, TJPF_RGBA, TJFLAG_BOTTOMUP);
    tjDestroy(tj);
    return out;
}

TEST(PictureDecoder, EveryKindOfPngBecomesRgbaWithTheTopRowLast) {
    auto value = [](int x, int y, int c) {
        return static_cast<unsigned>((x * 4000 + y * 9000 + c * 12000) % 65536);
    };
    struct Case {
        const char* name;
        int channels, depth;
        bool interlaced;
    };
    for (const Case& c : {Case{"rgb 16-bit", 3, 16, false}, Case{"rgba 16-bit", 4, 16, false},
                          Case{"gray 16-bit", 1, 16, false}, Case{"gray+alpha 8-bit", 2, 8, false},
                          Case{"rgb 8-bit", 3, 8, false}, Case{"rgba interlaced", 4, 8, true}}) {
        SCOPED_TRACE(c.name);
        const auto file = WritePng(7, 5, c.channels, c.depth, c.interlaced, value);
        DecodedPicture d = DecodePicture(file);
        ASSERT_TRUE(d.texture) << d.error.text;
        ASSERT_EQ(d.texture->width(), 7);
        ASSERT_EQ(d.texture->height(), 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const Color32 p = At(*d.texture, x, y);
                auto expect = [&](int channel) {
                    return static_cast<std::uint8_t>(value(x, y, channel) >> 8);
                };
                const bool gray = c.channels <= 2;
                EXPECT_EQ(p.r, expect(0));
                EXPECT_EQ(p.g, gray ? expect(0) : expect(1));
                EXPECT_EQ(p.b, gray ? expect(0) : expect(2));
                const std::uint8_t alpha = c.channels == 4 ? expect(3) : c.channels == 2 ? expect(1) : 255;
                EXPECT_EQ(p.a, alpha);
            }
    }
}

TEST(PictureDecoder, AJpegDecodesStraightIntoTheTexture) {
    auto picture = test::PatternTexture(40, 30);
    DecodedPicture d = DecodePicture(test::EncodeJpeg(*picture, 100));
    ASSERT_TRUE(d.texture) << d.error.text;
    EXPECT_EQ(d.texture->width(), 40);
    EXPECT_EQ(d.texture->height(), 30);
    // Lossy, but close: the bottom-left pixel stays bottom-left.
    const Color32 want = picture->GetPixel32(0, 0), got = d.texture->GetPixel32(0, 0);
    EXPECT_NEAR(got.r, want.r, 24);
    EXPECT_NEAR(got.g, want.g, 24);
    EXPECT_EQ(got.a, 255);
}

// The file from the hostile run: 1 MB that declares 16384 x 16384. It is refused from its header,
// in no time and without taking memory for it.
TEST(PictureDecoder, APictureOverThePixelCapIsRefusedBeforeDecoding) {
    const auto file = HugeDeclaredPng(16384, 16384);
    const auto start = std::chrono::steady_clock::now();
    PictureDecoder decoder(file);
    EXPECT_TRUE(decoder.done());
    EXPECT_EQ(decoder.error().kind, PictureErrorKind::TooManyPixels);
    EXPECT_EQ(
        decoder.error().text,
        "The picture is 16384 x 16384 pixels (268.4 megapixels); pictures over 150.0 megapixels are refused");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    // A JPEG likewise, even though an eighth of it would fit the target: a small file whose frame
    // header declares 16000 x 12000.
    std::vector<std::uint8_t> jpeg = test::EncodeJpeg(*test::PatternTexture(16, 16));
    size_t frame = 2;
    while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
    ASSERT_LT(frame + 9, jpeg.size()) << "a baseline frame header";
    jpeg[frame + 5] = 12000 >> 8;
    jpeg[frame + 6] = 12000 & 0xFF;
    jpeg[frame + 7] = 16000 >> 8;
    jpeg[frame + 8] = 16000 & 0xFF;
    PictureDecoder declared(jpeg);
    EXPECT_TRUE(declared.done());
    EXPECT_EQ(declared.error().kind, PictureErrorKind::TooManyPixels);
    EXPECT_EQ(
        declared.error().text,
        "The picture is 16000 x 12000 pixels (192.0 megapixels); pictures over 150.0 megapixels are refused");
}

// Larger than the cut can use: scaled down while decoding. PNG averages k x k blocks (the last
// ones partial), JPEG takes the largest of its decoder's factors that fits.
TEST(PictureDecoder, APictureOverTheTargetIsScaledDownWhileDecoding) {
    DecodeLimits limits;
    limits.targetPixels = 20;
    auto value = [](int x, int y, int) { return static_cast<unsigned>((x + 10 * y) * 256); };
    const auto png = WritePng(10, 9, 3, 8, false, value);
    PictureDecoder decoder(png, limits);
    EXPECT_EQ(decoder.width(), 4) << "k = 3: 4 x 3 = 12 pixels; k = 2 would give 25";
    EXPECT_EQ(decoder.height(), 3);
    DecodedPicture d = DecodePicture(png, limits);
    ASSERT_TRUE(d.texture) << d.error.text;
    ASSERT_EQ(d.texture->width(), 4);
    ASSERT_EQ(d.texture->height(), 3);
    // Top-left block: x 0..2, y 0..2 → mean of x + 10y = 1 + 10 = 11.
    EXPECT_EQ(At(*d.texture, 0, 0).r, 11);
    // Right-most block is one column wide (x = 9): mean 9 + 10 = 19.
    EXPECT_EQ(At(*d.texture, 3, 0).r, 19);
    EXPECT_EQ(At(*d.texture, 1, 2).r, 4 + 70);

    limits.targetPixels = 400;
    DecodedPicture j = DecodePicture(test::EncodeJpeg(*test::PatternTexture(40, 30)), limits);
    ASSERT_TRUE(j.texture) << j.error.text;
    EXPECT_EQ(j.texture->width(), 20) << "1/2: 300 pixels; 5/8 would be 475";
    EXPECT_EQ(j.texture->height(), 15);
    // A target below even an eighth: refused, unless the target is only a wish (previews).
    limits.targetPixels = 10;
    EXPECT_EQ(DecodePicture(test::EncodeJpeg(*test::PatternTexture(40, 30)), limits).error.kind,
              PictureErrorKind::TooManyPixels);
    limits.targetIsHard = false;
    DecodedPicture eighth = DecodePicture(test::EncodeJpeg(*test::PatternTexture(40, 30)), limits);
    ASSERT_TRUE(eighth.texture) << eighth.error.text;
    EXPECT_EQ(eighth.texture->width(), 5);
    limits.targetIsHard = true;

    // An interlaced PNG needs the whole picture for its passes: over the target it is refused.
    limits.targetPixels = 10;
    PictureDecoder interlaced(WritePng(10, 9, 3, 8, true, value), limits);
    EXPECT_EQ(interlaced.error().kind, PictureErrorKind::TooManyPixels);
    EXPECT_NE(interlaced.error().text.find("interlaced"), std::string::npos);
}

TEST(PictureDecoder, APngIsDecodedInStepsOfTheGivenTime) {
    const auto png = WritePng(64, 3000, 4, 8, false,
                              [](int x, int y, int c) { return unsigned((x * y + c) * 97 % 65536); });
    PictureDecoder decoder(png);
    int steps = 0;
    while (!decoder.Step(std::chrono::microseconds(1))) ++steps;
    EXPECT_GT(steps, 10) << "a step of 1 microsecond decodes one batch of rows";
    auto stepped = decoder.TakeTexture();
    ASSERT_TRUE(stepped);
    EXPECT_EQ(stepped->data(), DecodePicture(png).texture->data());
}

// A JPEG goes in steps too: the decoder is shown the file a piece at a time and stops when the
// step's time is spent, wherever it is (a progressive picture's scans, its rows, a long marker).
// Whatever the steps, the pixels are the library's own.
TEST(PictureDecoder, AJpegIsDecodedInStepsOfTheGivenTime) {
    const auto picture = NoisyPicture(800, 1000);
    const auto baseline = WriteJpeg(*picture, false);
    ASSERT_GT(baseline.size(), 256u << 10) << "long enough to be shown in several pieces";
    // Markers the decoder skips, longer than a piece it is shown at a time, so that a skip runs
    // past what it holds. Their contents look like end markers: a skip that falls short ends the
    // picture there.
    std::vector<std::uint8_t> markers(baseline.begin(), baseline.begin() + 2);
    for (int n = 0; n < 3; ++n) {
        markers.insert(markers.end(), {0xFF, 0xEF, 0xFF, 0xFF});
        for (int i = 0; i < (0xFFFF - 2) / 2; ++i) markers.insert(markers.end(), {0xFF, 0xD9});
        markers.push_back(0xD9);
    }
    markers.insert(markers.end(), baseline.begin() + 2, baseline.end());
    // Cut off: what the file holds decodes (the rest is grey), as with any damaged tail.
    const std::vector<std::uint8_t> cut(baseline.begin(),
                                        baseline.begin() + static_cast<long>(baseline.size() / 2));
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"baseline", baseline},
        {"progressive", WriteJpeg(*picture, true)},
        {"grey", WriteJpeg(*picture, false, true)},
        {"long markers", markers},
        {"cut off", cut},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        PictureDecoder decoder(bytes);
        ASSERT_FALSE(decoder.error()) << decoder.error().text;
        int steps = 0;
        float progress = 0.f;
        while (!decoder.Step(std::chrono::microseconds(1))) {
            ++steps;
            EXPECT_GE(decoder.progress(), progress);
            progress = decoder.progress();
        }
        EXPECT_GT(steps, 20) << "a step of 1 microsecond decodes one piece or one batch of rows";
        ASSERT_FALSE(decoder.error()) << decoder.error().text;
        auto stepped = decoder.TakeTexture();
        ASSERT_TRUE(stepped);
        ASSERT_EQ(stepped->width(), 800);
        ASSERT_EQ(stepped->height(), 1000);
        const std::vector<Color32> library = TurboJpegDecode(bytes, 800, 1000);
        EXPECT_TRUE(stepped->data() == library) << "the pixels differ from the library's own decode";
        DecodedPicture whole = DecodePicture(bytes);
        ASSERT_TRUE(whole.texture) << whole.error.text;
        EXPECT_TRUE(whole.texture->data() == library) << "decoded in one call, the pixels differ";
    }
}

TEST(PictureDecoder, RefusalsSayWhatIsWrong) {
    const auto good = WritePng(8, 8, 3, 8, false, [](int, int, int) { return 30000u; });
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() - 20));
    std::vector<std::uint8_t> badCrc = good;
    badCrc[40] ^= 0xFF;  // inside the image data
    const auto jpeg = test::EncodeJpeg(*test::PatternTexture(16, 16));
    std::vector<std::uint8_t> jpegHead(jpeg.begin(), jpeg.begin() + 40);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        PictureErrorKind kind;
        const char* text;
    };
    const Case cases[] = {
        {"empty", {}, PictureErrorKind::NotAPicture, "The file is empty"},
        {"text",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
         PictureErrorKind::NotAPicture,
         "The file is not a PNG or JPEG picture"},
        {"truncated png", truncated, PictureErrorKind::Damaged, "The PNG picture is damaged: "},
        {"bad crc", badCrc, PictureErrorKind::Damaged, "The PNG picture is damaged: "},
        {"jpeg header only", jpegHead, PictureErrorKind::Damaged, "The JPEG picture is damaged: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedPicture d = DecodePicture(c.bytes);
        EXPECT_FALSE(d.texture);
        EXPECT_EQ(d.error.kind, c.kind);
        EXPECT_EQ(d.error.text.rfind(c.text, 0), 0u) << d.error.text;
        EXPECT_EQ(
            d.error.text.find("JPEG", 0) != std::string::npos && c.bytes.size() > 8 && c.bytes[0] == 0x89,
            false)
            << "a PNG is never called a JPEG: " << d.error.text;
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Memory the picture needs but cannot have is a message, not the end of the program: the decoder
// runs in a child process limited to 256 MB, asked for a 16384 x 16384 picture (1 GB of pixels).
TEST(PictureDecoderDeathTest, AnAllocationThatFailsIsAnError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto file = HugeDeclaredPng(16384, 16384);
    auto child = [&file] {
        rlimit limit{256u << 20, 256u << 20};
        setrlimit(RLIMIT_AS, &limit);
        DecodeLimits limits;
        limits.maxPixels = limits.targetPixels = std::int64_t{1} << 30;
        PictureDecoder decoder(file, limits);
        const bool told = decoder.error().kind == PictureErrorKind::OutOfMemory &&
                          decoder.error().text.find("not enough memory") != std::string::npos;
        std::exit(told ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace tessaro
