// HouseAdSdk: the layout and drawing of the banner and the full-screen adverts.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/DrawList.hpp"
#include "platform/ads/HouseAdSdk.hpp"
#include "platform/ui/UiSystem.hpp"

namespace tessaro {

namespace {
// The alpha of 0.97 lets a trace of whatever was drawn before show through the full-screen
// adverts.
constexpr ColorRGBA kBackdrop{0.06f, 0.07f, 0.12f, 0.97f};
constexpr ColorRGBA kBannerBack{0.10f, 0.12f, 0.20f, 1.f};
constexpr ColorRGBA kFrame{0.95f, 0.95f, 0.97f, 1.f};
constexpr ColorRGBA kButtonBack{0.22f, 0.24f, 0.32f, 1.f};
constexpr ColorRGBA kAccent{1.f, 0.76f, 0.18f, 1.f};
// DrawPicture cuts every picture into this grid, so the banner's thumbnail and the interstitial's
// card change with it too.
constexpr int kTiles = 3;  // the video assembles a 3 × 3 puzzle
// Texts differ by size and wording, and the countdown makes a new one each second, so the cache
// needs a bound.
constexpr size_t kTextCacheLimit = 32;

// A negative `by` grows the rectangle instead; DrawInterstitial uses that to get a frame around
// the card.
RectF Inset(RectF r, float by) {
    return {r.x + by, r.y + by, r.width - 2.f * by, r.height - 2.f * by};
}

// A straight stroke from a to b, `width` pixels thick.
void AddStroke(DrawList& out, Vec2 a, Vec2 b, float width, ColorRGBA color) {
    // The stroke is a quad whose sides lie half the width to either side of the line, along its
    // normal n. From (0,0) to (10,0) with width 4, n is (0,2) and the corners are (0,-2), (10,-2),
    // (10,2) and (0,2).
    Vec2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A stroke without length has no direction, and the normal below would divide by zero.
    if (len <= 0.f) return;
    Vec2 n{-d.y / len * width * 0.5f, d.x / len * width * 0.5f};
    const Vec2 corners[4] = {a - n, b - n, b + n, a + n};
    const Vec2 uvs[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    out.AddQuad(nullptr, corners, uvs, color);
}
}  // namespace

// Pixels per density-independent pixel: 320 dpi gives 2. The floor of 1 keeps sizes usable when
// the screen reports a low or zero dpi.
float HouseAdSdk::Dp() const {
    return std::max(1.f, world_.screen.dpi / 160.f);
}

float HouseAdSdk::FullScreenScale() const {
    // The full-screen adverts' texts and close button grow with the screen as the card does, so
    // that they read the same on a desktop monitor as on a phone.
    const float shortSide = static_cast<float>(std::min(world_.screen.width, world_.screen.height));
    // At 96 dpi a 1920 × 1080 monitor has Dp() 1 but 1080 / 480 = 2.25, so 2.25 is used; at 480
    // dpi the same short side keeps the density's 3.
    return std::max(Dp(), shortSide / 480.f);
}

// The strip spans the whole screen width whatever the banner's own width; only the height comes
// from bannerSize_. DrawBanner and HitTest both use this rectangle, so what is drawn is what can
// be pressed. With the origin at the bottom left, the bottom banner starts at y 0.
RectF HouseAdSdk::BannerRect() const {
    const float w = static_cast<float>(world_.screen.width), h = static_cast<float>(world_.screen.height);
    const float height = static_cast<float>(bannerSize_.height) * Dp();
    return {0.f, bannerPosition_ == AdBannerPosition::Bottom ? 0.f : h - height, w, height};
}

// On a 1920 × 1080 screen at scale 2.25 the side is 99 and the margin 36, which puts the button's
// corner at (1785, 945). HitTest reads the same rectangle.
RectF HouseAdSdk::CloseButtonRect() const {
    const float w = static_cast<float>(world_.screen.width), h = static_cast<float>(world_.screen.height);
    const float side = 44.f * FullScreenScale(), margin = 16.f * FullScreenScale();
    return {w - margin - side, h - margin - side, side, side};
}

// The width is the smaller of 80% of the screen's width and the width at which a 4:3 card is 60%
// of its height. For 1920 × 1080 that is min(1536, 864) = 864, so the card is 864 × 648 with its
// corner at (528, 280.8). The interstitial and the rewarded video share it.
RectF HouseAdSdk::CardRect() const {
    const float w = static_cast<float>(world_.screen.width), h = static_cast<float>(world_.screen.height);
    // A 4:3 card in the upper middle, leaving room for the title and the close button.
    const float cardW = std::min(w * 0.8f, h * 0.6f * 4.f / 3.f);
    const float cardH = cardW * 0.75f;
    return {(w - cardW) * 0.5f, h * 0.56f - cardH * 0.5f, cardW, cardH};
}

// Returns the rendered text from the cache, rendering it on first use. Size and weight are part of
// the key ("22b|..." is bold 22), because the same words in another style are another texture. A
// null result is cached as well, and DrawText skips it.
std::shared_ptr<const Texture> HouseAdSdk::Text(const std::string& text, int pixelSize, bool bold) {
    const std::string key = std::to_string(pixelSize) + (bold ? "b|" : "|") + text;
    if (auto it = textCache_.find(key); it != textCache_.end()) return it->second;
    // The whole cache is emptied rather than its oldest entry; texts still in use are rendered
    // again when next drawn.
    if (textCache_.size() >= kTextCacheLimit) textCache_.clear();
    TextStyle style;
    style.pixelSize = pixelSize;
    style.bold = bold;
    auto texture = UiSystem::Of(world_).fonts().RenderText(text, style, 0);
    textCache_[key] = texture;
    return texture;
}

// The style must match the one Text renders with, or the fitting in DrawText would work from a
// wrong width.
float HouseAdSdk::TextWidth(const std::string& text, int pixelSize, bool bold) {
    TextStyle style;
    style.pixelSize = pixelSize;
    style.bold = bold;
    return UiSystem::Of(world_).fonts().MeasureText(text, style, 0).x;
}

void HouseAdSdk::DrawText(DrawList& out, const std::string& text, Vec2 centre, int pixelSize, bool bold,
                          ColorRGBA color, float maxWidth) {
    // Narrow (portrait) screens get a smaller size rather than text running off the edge.
    if (maxWidth <= 0.f) maxWidth = static_cast<float>(world_.screen.width) * 0.92f;
    // The width is measured at the requested size first, so only the size that is finally drawn
    // gets rendered and cached. A 26 pixel text 500 wide with room for 400 drops to 20 (20.8 cut
    // off); the size stops at 6.
    const float width = TextWidth(text, pixelSize, bold);
    if (width > maxWidth)
        pixelSize = std::max(6, static_cast<int>(static_cast<float>(pixelSize) * maxWidth / width));
    auto texture = Text(text, pixelSize, bold);
    if (!texture) return;
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    // Rounding the corner to whole pixels keeps the glyphs from being blurred across neighbouring
    // pixels.
    out.AddRect(texture, {std::round(centre.x - tw * 0.5f), std::round(centre.y - th * 0.5f), tw, th}, color);
}

// `reveal` runs from 0 (nothing) to 1 (whole picture) and is spread over the nine tiles. At 0.5,
// `placed` is 4.5: tiles 0 to 3 are in place, tile 4 is half faded in, and the rest are not drawn.
// Still adverts pass 1. Without a creative or picture, a chequered pattern stands in.
void HouseAdSdk::DrawPicture(DrawList& out, const HouseAdCreative* creative, RectF rect, float reveal) {
    const ColorRGBA base = creative ? creative->color : HouseAdCreative{}.color;
    const float tw = rect.width / kTiles, th = rect.height / kTiles;
    // Tiles come in one after another, each sliding up into its place.
    const float placed = std::clamp(reveal, 0.f, 1.f) * kTiles * kTiles;
    for (int k = 0; k < kTiles * kTiles; ++k) {
        const float t = std::clamp(placed - static_cast<float>(k), 0.f, 1.f);
        // Later tiles have a still smaller t, so the loop can end here.
        if (t <= 0.f) break;
        // Row 0 is at the bottom, so k = 0 gives the top left tile (i 0, j 2) and k = 8 the bottom
        // right (i 2, j 0).
        const int i = k % kTiles, j = kTiles - 1 - k / kTiles;  // from the top row down
        // The offset below the final place shrinks with the square of what remains, so a tile
        // slows as it arrives: 35% of the picture's height at the start, 8.75% at t = 0.5, none at
        // 1.
        const float slide = (1.f - t) * (1.f - t) * rect.height * 0.35f;
        RectF tile{rect.x + static_cast<float>(i) * tw, rect.y + static_cast<float>(j) * th - slide, tw, th};
        // One pixel off each side leaves a two pixel seam between neighbouring tiles.
        tile = Inset(tile, 1.f);
        ColorRGBA tint{1.f, 1.f, 1.f, t};
        if (creative && creative->picture) {
            const float f = 1.f / kTiles;
            // Each tile shows its own ninth of the texture, picked by the same i and j as its
            // place on the screen.
            out.AddRect(creative->picture, tile, tint,
                        {static_cast<float>(i) * f, static_cast<float>(j) * f, f, f});
        } else {
            const float shade = ((i + j) % 2 == 0) ? 1.f : 0.8f;
            out.AddRect(nullptr, tile, ColorRGBA{base.r * shade, base.g * shade, base.b * shade, t});
        }
    }
}

void HouseAdSdk::DrawCloseButton(DrawList& out) {
    const RectF r = CloseButtonRect();
    out.AddRect(nullptr, r, kButtonBack);
    // Taking 30% off each side leaves the cross the middle 40% of the button.
    const RectF cross = Inset(r, r.width * 0.3f);
    const float stroke = std::max(2.f, 3.f * FullScreenScale());
    AddStroke(out, {cross.xMin(), cross.yMin()}, {cross.xMax(), cross.yMax()}, stroke, ColorRGBA::White());
    AddStroke(out, {cross.xMin(), cross.yMax()}, {cross.xMax(), cross.yMin()}, stroke, ColorRGBA::White());
}

void HouseAdSdk::DrawBanner(DrawList& out) {
    const RectF strip = BannerRect();
    out.AddRect(nullptr, strip, kBannerBack);
    const float dp = Dp();
    const int count = static_cast<int>(settings.catalogue.size());
    // The index comes from the clock alone, so no rotation state is kept: at 47 s with three
    // creatives, 4.7 mod 3 is 1.7, which picks index 1. AddFrameDue asks for a frame at each
    // multiple of the same period.
    const HouseAdCreative* creative =
        count > 0 ? CreativeAt(static_cast<int>(std::fmod(Now() / kBannerRotationSeconds, count))) : nullptr;
    // The creative is the standard width, centred in the strip.
    const float width = std::min(strip.width, static_cast<float>(bannerSize_.width) * dp);
    const RectF body{strip.x + (strip.width - width) * 0.5f, strip.y, width, strip.height};
    // A square with a 4 dp margin above and below: 42 dp in the standard 50 dp banner.
    const float thumb = body.height - 8.f * dp;
    DrawPicture(out, creative, {body.x + 4.f * dp, body.y + 4.f * dp, thumb, thumb}, 1.f);
    const std::string line =
        creative && !creative->title.empty() ? creative->title + " - play now" : "More puzzles - play now";
    const float textLeft = body.x + thumb + 8.f * dp;
    // The line is centred in the space right of the thumbnail and shrunk to fit it, less a small
    // margin.
    DrawText(out, line, {(textLeft + body.xMax()) * 0.5f, body.center().y}, static_cast<int>(14.f * dp), true,
             ColorRGBA::White(), body.xMax() - textLeft - 4.f * dp);
    DrawText(out, "Ad", {body.xMax() - 10.f * dp, body.yMax() - 8.f * dp}, static_cast<int>(9.f * dp), false,
             kAccent);
}

void HouseAdSdk::DrawInterstitial(DrawList& out) {
    const float w = static_cast<float>(world_.screen.width), h = static_cast<float>(world_.screen.height);
    const float dp = FullScreenScale();
    out.AddRect(nullptr, {0.f, 0.f, w, h}, kBackdrop);
    const RectF card = CardRect();
    // Parts are drawn back to front. The frame is a larger light rectangle, and the card is then
    // filled dark again so that the seams between the tiles do not show the frame's colour.
    out.AddRect(nullptr, Inset(card, -4.f * dp), kFrame);
    out.AddRect(nullptr, card, kBackdrop);
    const HouseAdCreative* creative = featured();
    DrawPicture(out, creative, card, 1.f);
    const std::string title =
        creative && !creative->title.empty() ? "Try \"" + creative->title + "\"" : "More puzzles are waiting";
    // y grows upwards, so subtracting from card.y puts the text below the card.
    DrawText(out, title, {w * 0.5f, card.y - 28.f * dp}, static_cast<int>(26.f * dp), true,
             ColorRGBA::White());
    DrawText(out, "Another puzzle of Tessaro", {w * 0.5f, card.y - 58.f * dp}, static_cast<int>(16.f * dp),
             false, kAccent);
    const int badgeSize = static_cast<int>(12.f * dp);
    // DrawText centres its text, so half the measured width is added to the margin to align the
    // label to the left.
    DrawText(out, "Advertisement",
             {16.f * dp + TextWidth("Advertisement", badgeSize, false) * 0.5f, h - 30.f * dp}, badgeSize,
             false, kFrame);
    DrawCloseButton(out);
}

void HouseAdSdk::DrawRewardedVideo(DrawList& out) {
    const float w = static_cast<float>(world_.screen.width), h = static_cast<float>(world_.screen.height);
    const float dp = FullScreenScale();
    out.AddRect(nullptr, {0.f, 0.f, w, h}, kBackdrop);
    const RectF card = CardRect();
    // A video length of zero would otherwise divide by zero below.
    const float length = std::max(settings.rewardedVideoSeconds, 0.001f);
    const float progress =
        rewardEarned_ ? 1.f : std::clamp(static_cast<float>(Now() - shownAt_) / length, 0.f, 1.f);
    // This looks up the creative the next interstitial would take, without advancing the turn.
    // nextCreative_ moves only in ShowInterstitial, which refuses while a video shows.
    DrawPicture(out, CreativeAt(NextCreative(nextCreative_)), card, progress);
    // Progress bar under the picture.
    const RectF bar{card.x, card.y - 20.f * dp, card.width, 8.f * dp};
    out.AddRect(nullptr, bar, kButtonBack);
    // The bar and the tiles share one progress value, so both are complete when the reward is
    // earned.
    out.AddRect(nullptr, {bar.x, bar.y, bar.width * progress, bar.height}, kAccent);
    std::string line;
    if (rewardEarned_) {
        line = "Reward earned - close to continue";
    } else {
        // Rounding up makes 2.7 s read as 3 and keeps the last part of a second at 1 rather than
        // 0.
        const int left = static_cast<int>(std::ceil(rewardedSecondsLeft()));
        line = "Reward in " + std::to_string(left) + " s";
    }
    DrawText(out, line, {w * 0.5f, bar.y - 30.f * dp}, static_cast<int>(22.f * dp), true, ColorRGBA::White());
    DrawCloseButton(out);
}

// A full-screen advert replaces the banner rather than being drawn over it.
void HouseAdSdk::DrawScreen(DrawList& out) {
    switch (showing_) {
        case FullScreen::Interstitial:
            DrawInterstitial(out);
            return;
        case FullScreen::RewardedVideo:
            DrawRewardedVideo(out);
            return;
        case FullScreen::None:
            if (bannerVisible()) DrawBanner(out);
            return;
    }
}

}  // namespace tessaro
