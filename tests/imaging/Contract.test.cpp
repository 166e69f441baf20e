/*
 * Runs each texture function in a table through one shared set of checks, then compares the fast
 * rounding of the pixel loops with the platform's own. Each table row wraps its call in a lambda
 * of one shape, source in and result out, so a new function joins the contract by adding a row.
 * The checks look at pixels, version counter, name and log, not at whether the picture is right.
 * Each row gets a fresh source, but all rows share one log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "ImagingTestSupport.hpp"
#include "imaging/PixelAccess.hpp"

namespace tessaro::test {
namespace {

class ContractTest : public ImagingTest {};

// Every texture function leaves its source as it was and returns a texture of its own, uploaded
// and without the source's name.
TEST_F(ContractTest, SourcesStayAndResultsAreNewUploadedTextures) {
    using Function = std::function<std::shared_ptr<Texture>(const std::shared_ptr<Texture>&)>;
    // At 3 x 2 this is smaller than the 5 x 4 source, so ApplyMask meets a mask of another size.
    // Placed at (1, 1) for the union it covers columns 1 to 3 and rows 1 to 2, fully inside the
    // source.
    auto other = MakeTexture(3, 2, RandomPixels(6, 2));
    const ColorRGBA c{0.3f, 0.5f, 0.7f, 0.5f};
    const std::vector<std::pair<std::string, Function>> functions = {
        {"Scale", [](auto& s) { return TU::Scale(s, 7, 3); }},
        {"Rotate90", [](auto& s) { return TU::Rotate90(s); }},
        {"Rotate", [](auto& s) { return TU::Rotate(s, 30.f); }},
        {"FlipHorizontally", [](auto& s) { return TU::FlipHorizontally(s); }},
        {"FlipVertically", [](auto& s) { return TU::FlipVertically(s); }},
        {"Crop",
         [](auto& s) {
             return TU::Crop(s, {1.f, 1.f, 2.f, 2.f});
         }},
        {"Crop whole",
         [](auto& s) {
             // The rectangle is the full 5 x 4 source, where handing back the source itself would
             // be tempting; a separate texture is still required. Expand to 5 x 4 covers the same
             // case.
             return TU::Crop(s, {0.f, 0.f, 5.f, 4.f});
         }},
        {"Expand", [](auto& s) { return TU::Expand(s, 5, 4, TU::Alignment::TopLeft); }},
        {"AutoCropTransparency", [](auto& s) { return TU::AutoCropTransparency(s); }},
        {"AutoCropColor", [&](auto& s) { return TU::AutoCropColor(s, c); }},
        {"Clear", [&](auto& s) { return TU::Clear(s, c); }},
        {"InvertTransparency", [](auto& s) { return TU::InvertTransparency(s); }},
        {"MakeColorTransparent", [&](auto& s) { return TU::MakeColorTransparent(s, c); }},
        {"ChangeHSB", [](auto& s) { return TU::ChangeHSB(s, 0.1f, 0.1f, 0.1f); }},
        {"Contrast", [](auto& s) { return TU::Contrast(s, 2.f); }},
        {"ColorDiapason", [&](auto& s) { return TU::ColorDiapason(s, ColorRGBA::Red(), ColorRGBA::Blue()); }},
        {"Colorize", [&](auto& s) { return TU::Colorize(s, c, 1.f); }},
        {"Grayscale", [](auto& s) { return TU::Grayscale(s); }},
        {"Negative", [](auto& s) { return TU::Negative(s); }},
        {"ApplyMask", [&](auto& s) { return TU::ApplyMask(s, other); }},
        {"ApplyBooleanOperation",
         [&](auto& s) {
             return TU::ApplyBooleanOperation(TU::BooleanOperation::Union, s, other, {1.f, 1.f});
         }},
        {"Stroke", [&](auto& s) { return TU::Stroke(s, 2, c, TU::BlendMode::Additive); }},
    };
    for (const auto& [name, function] : functions) {
        SCOPED_TRACE(name);
        auto source = MakeTexture(5, 4, RandomPixels(20, 6));
        source->name = "picture";
        const std::vector<Color32> before = source->data();
        // Taken after MakeTexture has applied the pixels, so a later difference can only come from
        // the function under test.
        const std::uint64_t version = source->version();
        auto result = function(source);
        ASSERT_TRUE(result);
        EXPECT_NE(result.get(), source.get());
        EXPECT_EQ(source->data(), before);
        EXPECT_EQ(source->version(), version);
        EXPECT_GT(result->version(), 1u) << "not uploaded";
        EXPECT_TRUE(result->name.empty());
        // The log is not cleared between rows, so one message also fails the rows after it; look
        // at the first trace. The streamed front() is evaluated only on failure, when there is an
        // entry.
        EXPECT_TRUE(headless.logEntries().empty()) << headless.logEntries().front().text;
    }
}

// The per-pixel loops round floats to 8 bits with an inlined copy of the platform's rounding; it
// must agree everywhere, most of all next to the halfway points between levels.
TEST_F(ContractTest, InlinedRoundingMatchesThePlatform) {
    std::vector<float> values = {-1.f,
                                 -0.f,
                                 0.f,
                                 1.f,
                                 2.f,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    for (int k = 0; k < 256; ++k) {
        // The point halfway between levels k and k + 1. For k = 255 it is about 1.002, just above
        // the valid range, so clamping is covered too.
        float v = (static_cast<float>(k) + 0.5f) / 255.f;
        for (int step = 0; step < 8; ++step) {
            values.push_back(v);
            values.push_back(-v);
            v = std::nextafter(v, 0.f);
        }
        v = (static_cast<float>(k) + 0.5f) / 255.f;
        // Steps upward, since 2 lies above every midpoint; together with the loop before, each
        // midpoint has close neighbours on both sides.
        for (int step = 0; step < 8; ++step) values.push_back(v = std::nextafter(v, 2.f));
        values.push_back(static_cast<float>(k) / 255.f);
    }
    for (float v : values) EXPECT_EQ(imaging::ToLevel(v), ColorRGBA(v, 0.f, 0.f, 0.f).ToColor32().r) << v;
}

}  // namespace
}  // namespace tessaro::test
