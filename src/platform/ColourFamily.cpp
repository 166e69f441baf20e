/*
 * Sorts colours into families and finds the commonest family among many pixels. ColourFamilyOf
 * first takes out the colours too dark or too grey to have a useful hue, then the browns, and only
 * then cuts the hue circle into bands, so each test relies on the earlier ones having returned.
 * ColourTally counts its answers, using the enum values as array indexes.
 */
#include "platform/ColourFamily.hpp"

#include <algorithm>

namespace tessaro {

ColourFamily ColourFamilyOf(Color32 c) {
    const int r = c.r, g = c.g, b = c.b;
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const float value = static_cast<float>(hi) / 255.f;
    const float chroma = static_cast<float>(hi - lo) / 255.f;
    // For (200, 100, 50) value is 0.78, chroma 0.59 and saturation 0.75. The hue below is 60 * 50
    // / 150 = 20, too bright and saturated for Brown, so the result is Orange.
    const float saturation = hi > 0 ? chroma / value : 0.f;

    // Without much colour: light, middle or dark.
    if (value < 0.18f) return ColourFamily::Black;
    // Chroma is tested as well because a small difference between dark channels gives a high
    // saturation: (50, 30, 30) has saturation 0.4 but chroma 0.078, and so ends as Black.
    if (saturation < 0.18f || chroma < 0.08f) {
        if (value > 0.8f) return ColourFamily::White;
        if (value < 0.3f) return ColourFamily::Black;
        return ColourFamily::Grey;
    }

    // Hue in degrees, 0 red, 120 green, 240 blue.
    const float d = static_cast<float>(hi - lo);
    // The chroma test above has returned for equal channels, so d is not zero here.
    float hue;
    if (hi == r)
        hue = 60.f * (static_cast<float>(g - b) / d);
    else if (hi == g)
        hue = 60.f * (static_cast<float>(b - r) / d + 2.f);
    else
        hue = 60.f * (static_cast<float>(r - g) / d + 4.f);
    // Only the red branch can go negative, when blue exceeds green: (255, 0, 51) gives -12, which
    // becomes 348 and counts as Red.
    if (hue < 0.f) hue += 360.f;

    // Dark or greyish warm colours are the browns of wood, earth and skin in shadow.
    const bool warm = hue < 50.f || hue >= 345.f;
    // This must come before the hue bands: (120, 80, 40) has hue 30 and value 0.47, and would
    // otherwise be Orange.
    if (warm && hue >= 10.f && (value < 0.55f || saturation < 0.45f)) return ColourFamily::Brown;

    // Red lies on both sides of 0 degrees. The tests after it are upper limits in rising order,
    // which leaves 290 up to 345 for Pink.
    if (hue < 15.f || hue >= 345.f) return ColourFamily::Red;
    if (hue < 40.f) return ColourFamily::Orange;
    if (hue < 68.f) return ColourFamily::Yellow;
    if (hue < 160.f) return ColourFamily::Green;
    if (hue < 195.f) return ColourFamily::Teal;
    if (hue < 255.f) return ColourFamily::Blue;
    if (hue < 290.f) return ColourFamily::Purple;
    return ColourFamily::Pink;
}

ColourFamily ColourTally::Main() const {
    // -1 is the value of Unknown, and it stays when no count exceeds 0. The strict comparison
    // below lets the lower value keep a tie.
    int best = -1, bestCount = 0;
    for (int i = 0; i < kColourFamilyCount; ++i)
        if (counts_[static_cast<size_t>(i)] > bestCount) {
            best = i;
            bestCount = counts_[static_cast<size_t>(i)];
        }
    return static_cast<ColourFamily>(best);
}

// Mostly transparent pixels are left out, so a picture with no others gives Unknown.
ColourFamily MainColourFamily(std::span<const Color32> pixels) {
    ColourTally tally;
    for (const Color32& c : pixels)
        if (c.a >= 128) tally.Add(c);
    return tally.Main();
}

ColorRGBA SwatchColour(ColourFamily f) {
    switch (f) {
        case ColourFamily::Red:
            return {0.86f, 0.16f, 0.16f, 1.f};
        case ColourFamily::Orange:
            return {0.96f, 0.55f, 0.12f, 1.f};
        case ColourFamily::Yellow:
            return {0.97f, 0.86f, 0.2f, 1.f};
        case ColourFamily::Green:
            return {0.25f, 0.7f, 0.25f, 1.f};
        case ColourFamily::Teal:
            return {0.1f, 0.7f, 0.72f, 1.f};
        case ColourFamily::Blue:
            return {0.2f, 0.4f, 0.9f, 1.f};
        case ColourFamily::Purple:
            return {0.55f, 0.3f, 0.8f, 1.f};
        case ColourFamily::Pink:
            return {0.95f, 0.45f, 0.7f, 1.f};
        case ColourFamily::Brown:
            return {0.5f, 0.32f, 0.18f, 1.f};
        case ColourFamily::White:
            return {0.96f, 0.96f, 0.96f, 1.f};
        case ColourFamily::Grey:
            return {0.55f, 0.55f, 0.57f, 1.f};
        case ColourFamily::Black:
            return {0.08f, 0.08f, 0.09f, 1.f};
        case ColourFamily::Unknown:
            break;
    }
    // Unknown leaves the switch and gets a fully transparent colour.
    return {0.f, 0.f, 0.f, 0.f};
}

// The names are string literals, so the returned view stays valid for the whole run.
std::string_view ColourFamilyName(ColourFamily f) {
    switch (f) {
        case ColourFamily::Red:
            return "red";
        case ColourFamily::Orange:
            return "orange";
        case ColourFamily::Yellow:
            return "yellow";
        case ColourFamily::Green:
            return "green";
        case ColourFamily::Teal:
            return "teal";
        case ColourFamily::Blue:
            return "blue";
        case ColourFamily::Purple:
            return "purple";
        case ColourFamily::Pink:
            return "pink";
        case ColourFamily::Brown:
            return "brown";
        case ColourFamily::White:
            return "white";
        case ColourFamily::Grey:
            return "grey";
        case ColourFamily::Black:
            return "black";
        case ColourFamily::Unknown:
            break;
    }
    return "";
}

}  // namespace tessaro
