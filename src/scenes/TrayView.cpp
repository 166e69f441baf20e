/*
 * Lays out, draws and works the strip that holds the pieces put aside from the table: down the
 * right side of a wide screen, along the foot of a tall one. The geometry methods derive their
 * rectangles, in screen pixels with y growing upwards, from the transform that Layout sets, so hit
 * tests and drawing agree. Update runs first and refreshes the filter chips, slot size, layout and
 * list of shown pieces, then turns the owned gesture into a tap, a scroll or a lift. LateUpdate
 * takes in a piece dropped over the strip. DrawGraphic paints from the state these leave behind.
 * Pieces, filter and scroll belong to the PuzzleController; this view keeps only what it needs for
 * layout and the current drag.
 */
#include "scenes/TrayView.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "control/CameraController.hpp"
#include "engine/PuzzleController.hpp"
#include "platform/Camera.hpp"
#include "platform/SceneObject.hpp"
#include "platform/TextureAtlas.hpp"
#include "platform/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/TextLayout.hpp"
#include "platform/ui/UiSystem.hpp"
#include "scenes/Icons.hpp"
#include "scenes/UiKit.hpp"

namespace tessaro::scenes {

namespace {

constexpr ColorRGBA kStripColour{0.05f, 0.1f, 0.15f, 0.86f};
constexpr ColorRGBA kLaneColour{0.1f, 0.18f, 0.25f, 0.95f};
constexpr ColorRGBA kMark{0.98f, 0.62f, 0.2f, 1.f};  // the chosen chip's ring
constexpr ColorRGBA kInk{0.07f, 0.13f, 0.19f, 1.f};
constexpr ColorRGBA kPaper{0.9f, 0.93f, 0.95f, 1.f};
// The caption: across the strip's foot on a wide screen; on a tall one the rest of the lane, of
// which the chips leave it this much at least. Reference units.
constexpr float kCaptionHeight = 56.f;
constexpr float kCaptionRoom = 170.f;

// Screen pixels to one reference unit. The floor of 1e-3 lets callers divide by the result; with
// no canvas, units and pixels are the same.
float Scale(const RectTransform* rt) {
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    return canvas ? std::max(canvas->ScaleFactor(), 1e-3f) : 1.f;
}

// One 64-size sprite serves every diameter by stretching. Its rectangle is divided by the
// texture's size because the sprite may be only part of a larger page.
void Disc(DrawList& out, Vec2 centre, float diameter, ColorRGBA colour) {
    const std::shared_ptr<Sprite> disc = DiscSprite(64);
    const Texture& t = *disc->texture;
    const RectF uv{
        disc->rect.x / static_cast<float>(t.width()), disc->rect.y / static_cast<float>(t.height()),
        disc->rect.width / static_cast<float>(t.width()), disc->rect.height / static_cast<float>(t.height())};
    out.AddRect(disc->texture, {centre.x - diameter * 0.5f, centre.y - diameter * 0.5f, diameter, diameter},
                colour, uv);
}

// Small plain shapes sample the white of the UI's atlas, so they batch with the chips' discs.
void Box(DrawList& out, Vec2 centre, float w, float h, ColorRGBA colour) {
    TextureAtlas& atlas = TextureAtlas::Ui();
    out.AddRect(atlas.White().page, {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h}, colour,
                atlas.WhiteUv());
}

// A triangle pointing along `dir` (a unit axis vector).
void Chevron(DrawList& out, Vec2 centre, float size, Vec2 dir, ColorRGBA colour) {
    TextureAtlas& atlas = TextureAtlas::Ui();
    const Vec2 white = atlas.WhiteUv().center();
    // The direction turned a quarter, which spreads the base. With size 10 the tip lies 5 ahead of
    // the centre and the two base corners 3.5 behind it, 5.5 to either side.
    const Vec2 side{-dir.y, dir.x};
    std::vector<DrawVertex> v(3);
    v[0] = {centre + dir * (size * 0.5f), white, colour};
    v[1] = {centre - dir * (size * 0.35f) + side * (size * 0.55f), white, colour};
    v[2] = {centre - dir * (size * 0.35f) - side * (size * 0.55f), white, colour};
    out.AddTriangles(atlas.White().page, std::move(v));
}

}  // namespace

void TrayView::Awake() {
    raycastTarget = false;  // the strip's presses come to it as a gesture claimant
    world().gestures.AddClaimant(*this, kGestureOrder);
    registered_ = true;
}

// The puzzle's trayPlace callback captures this view, so it is cleared here; left in place, the
// controller would call into a destroyed object.
void TrayView::OnDestroy() {
    if (registered_) world().gestures.RemoveClaimant(*this);
    registered_ = false;
    if (PuzzleController* told = placesFor_.get()) told->trayPlace = nullptr;
    placesFor_ = nullptr;
}

PuzzleController* TrayView::Puzzle() const {
    GameController* g = game.get();
    return g ? g->puzzle.get() : nullptr;
}

// The gate for taking presses, wheel turns and dropped pieces. A true result also means Puzzle()
// is not null, which ClaimPress and ClaimScroll rely on when they use it unchecked.
bool TrayView::Playing() const {
    const GameController* g = game.get();
    return g && Puzzle() && isActiveAndEnabled() && !g->gameFinished() && world().time.timeScale() > 0.f;
}

// ---- geometry ----------------------------------------------------------------------------------

float TrayView::slotPixels() const {
    const float scale = Scale(rectTransform());
    const float pointPixels = std::max(1.f, world().screen.dpi / 160.f);
    // The largest of three sizes wins: the design size at the canvas scale, the size that keeps a
    // piece large enough to touch, and the one that follows the table. At 320 dpi a point is 2
    // pixels; at 160 dpi and below it is 1. The factor kSlot / kPieceBox turns the size of a
    // piece's box into that of its slot.
    return std::max({kSlot * scale, kMinPiecePoints * pointPixels * kSlot / kPieceBox, tableSlot_});
}

// Sizes a slot so that a piece looks as large in the strip as it does on the table. It needs
// largestSpriteWorld_, so FindChips must have run first.
void TrayView::FollowTableSize() {
    const GameController* g = game.get();
    const Camera* cam = g ? g->gameCamera.get() : nullptr;
    const CameraController* cc = g ? g->cameraScript() : nullptr;
    const Screen& screen = world().screen;
    const PuzzleController* p = Puzzle();
    // Taken once a puzzle and screen, from the first fitted view: the view is then fitted again
    // beside the wider strip, and a size that followed it would chase it.
    const Vec2 size{static_cast<float>(screen.width), static_cast<float>(screen.height)};
    if (p == tableSlotFor_ && size == tableSlotScreen_) return;
    tableSlot_ = 0.f;
    const float zoom = cc ? cc->initialZoom() : 0.f;
    // Returns before the puzzle and screen are noted below, so while the camera, zoom or sprites
    // are not ready the work is tried again on the next frame.
    if (!p || !cam || zoom <= 0.f || largestSpriteWorld_ <= 0.f || screen.height <= 0) return;
    tableSlotFor_ = p;
    tableSlotScreen_ = size;
    // The zoom is half the height of the view in world units. A piece 1 unit across at zoom 5 on a
    // screen 1000 pixels high covers 1 * 1000 / 10 = 100 pixels.
    const float piecePixels = largestSpriteWorld_ * size.y / (2.f * zoom);
    // Within a share of the short side, and the strip within a share of the side it lies across.
    const float lane = kLane * Scale(rectTransform());
    const float most =
        std::min(maxSlotShare * std::min(size.x, size.y), 0.19f * std::max(size.x, size.y) - lane);
    // The cap binds this candidate only: slotPixels still uses one of its other two sizes when
    // that is larger. For example, on 1920 by 1080 with a lane of 60 pixels the second cap is 0.19
    // * 1920 - 60 = 304.8.
    tableSlot_ = std::min(piecePixels * kSlot / kPieceBox, most);
}

// The screen space the strip takes from the table, along one axis only: its width on a wide
// screen, its height on a tall one. While the tray is hidden this is just the lane, since Layout
// has shrunk the strip to it.
Vec2 TrayView::ReservedPixels() const {
    if (!isActiveAndEnabled() || !Puzzle()) return Vec2(0.f);
    const RectF s = stripRect();
    return landscape_ ? Vec2(s.width, 0.f) : Vec2(0.f, s.height);
}

RectF TrayView::stripRect() const {
    const RectTransform* rt = rectTransform();
    return rt ? rt->screenRect() : RectF{};
}

// The band for the pieces: the strip without its lane, which is the left column on a wide screen
// and the top row on a tall one. On a wide screen the caption's foot is taken off too. Sizes stop
// at zero when the strip is too small.
RectF TrayView::slotsRect() const {
    const RectF s = stripRect();
    const float lane = kLane * Scale(rectTransform());
    if (landscape_) {
        const float foot = kCaptionHeight * Scale(rectTransform());
        return {s.x + lane, s.y + foot, std::max(0.f, s.width - lane), std::max(0.f, s.height - foot)};
    }
    return {s.x, s.y, s.width, std::max(0.f, s.height - lane)};
}

RectF TrayView::captionRect() const {
    const RectF s = stripRect();
    const float scale = Scale(rectTransform());
    if (landscape_) return {s.x, s.y, s.width, kCaptionHeight * scale};
    const RectF h = handleRect();
    size_t shown = 0;
    while (ChipShown(shown)) ++shown;
    // The handle and the shown chips each take one square of the lane, so with 3 chips shown the
    // caption starts 4 squares in.
    const float x = h.x + h.width * static_cast<float>(shown + 1);
    return {x, h.y, std::max(0.f, s.xMax() - x), h.height};
}

// The lane's first square, at the strip's top-left corner. The chips are counted from it, and it
// is what remains to tap when the tray is hidden.
RectF TrayView::handleRect() const {
    const RectF s = stripRect();
    const float lane = kLane * Scale(rectTransform());
    if (landscape_) return {s.x, s.yMax() - lane, lane, lane};
    return {s.x, s.yMax() - lane, lane, lane};
}

// Chip 0 takes the square next to the handle, hence index + 1; later chips go down on a wide
// screen and right on a tall one. The index is not checked here: ChipShown tells whether such a
// chip exists and fits.
RectF TrayView::ChipRect(size_t index) const {
    const RectF h = handleRect();
    const float step = h.width;
    const float k = static_cast<float>(index + 1);
    if (landscape_) return {h.x, h.y - step * k, step, step};
    return {h.x + step * k, h.y, step, step};
}

bool TrayView::ChipShown(size_t index) const {
    // Whole within the lane, with room left for the caption: the lane holds as many as the
    // screen's side has room for.
    const RectF r = ChipRect(index);
    RectF s = stripRect();
    const float room = Scale(rectTransform()) * (landscape_ ? kCaptionHeight : kCaptionRoom);
    if (landscape_) {
        s.y += room;
        s.height -= room;
    } else {
        s.width -= room;
    }
    // Half a pixel of slack keeps rounding from dropping a chip that fits exactly. The test on the
    // index also ends the counting loop in captionRect. Chips run away from the handle, so once
    // one does not fit, none after it does, and loops may stop at the first false.
    return index < chips_.size() && r.x >= s.x - 0.5f && r.y >= s.y - 0.5f && r.xMax() <= s.xMax() + 0.5f &&
           r.yMax() <= s.yMax() + 0.5f;
}

// A fraction counts: a band 900 pixels long with slots of 120 shows 7.5. The scroll limit needs
// that half slot, so that the last piece can come fully into view.
float TrayView::VisibleSlots() const {
    const RectF r = slotsRect();
    return (landscape_ ? r.height : r.width) / std::max(slotPixels(), 1.f);
}

// The slot's place follows from the piece's position in shown_, the filtered list, less the
// scroll: the third piece at scroll 1.5 starts half a slot into the band. The result may lie
// outside the band. An empty rectangle means hidden or not shown, and callers test its width for
// that.
RectF TrayView::SlotRectOf(int id) const {
    const PuzzleController* p = Puzzle();
    if (!p || p->tray().hidden) return {};
    const auto it = std::find(shown_.begin(), shown_.end(), id);
    if (it == shown_.end()) return {};
    const float slot = slotPixels();
    const float at = (static_cast<float>(it - shown_.begin()) - p->tray().scroll) * slot;
    const RectF r = slotsRect();
    if (landscape_) return {r.x + (r.width - slot) * 0.5f, r.yMax() - at - slot, slot, slot};
    return {r.x + at, r.y + (r.height - slot) * 0.5f, slot, slot};
}

// Where on the table a piece would lie if it were at its place in the tray. Update hands this to
// the puzzle as trayPlace. A hidden tray answers with the handle, and a piece the filter leaves
// out with the middle of the band.
std::optional<Vec3> TrayView::TablePointOf(int id) const {
    const GameController* g = game.get();
    const Camera* cam = g ? g->gameCamera.get() : nullptr;
    const PuzzleController* p = Puzzle();
    if (!cam || !p) return std::nullopt;
    Vec2 at = handleRect().center();
    if (!p->tray().hidden) {
        const RectF band = slotsRect();
        const RectF slot = SlotRectOf(id);
        at = slot.width > 0.f ? slot.center() : band.center();
        // A piece scrolled out of sight gets the nearest end of the band, not a point far off the
        // screen.
        at = {std::clamp(at.x, band.x, band.xMax()), std::clamp(at.y, band.y, band.yMax())};
    }
    return cam->ScreenToWorldPoint(Vec3(at, 0.f));
}

int TrayView::PieceAt(Vec2 screen) const {
    // Tested before the slots, because a slot scrolled partly out of the band reaches under the
    // caption or past the strip's end and must not be hit there.
    if (!slotsRect().Contains(screen)) return -1;
    for (int id : shown_)
        if (SlotRectOf(id).Contains(screen)) return id;
    return -1;
}

// The gap between slots nearest to the point, as an index to insert at. With no scroll, 2.4 slots
// along gives 2, before the third piece, and 2.6 gives 3, after it. The result equals `shown` when
// the point is past the last piece.
int TrayView::SlotIndexAt(Vec2 screen, size_t shown) const {
    const PuzzleController* p = Puzzle();
    const RectF r = slotsRect();
    const float along = landscape_ ? r.yMax() - screen.y : screen.x - r.x;
    const float slot = along / std::max(slotPixels(), 1.f) + (p ? p->tray().scroll : 0.f);
    return std::clamp(static_cast<int>(std::lround(slot)), 0, static_cast<int>(shown));
}

// ---- chips -------------------------------------------------------------------------------------

void TrayView::FindChips() {
    const PuzzleController* p = Puzzle();
    // Rebuilt only when the puzzle or its number of pieces changes, since this runs each frame and
    // walks over all the pieces.
    if (p == chipsFor_ && (!p || p->pieces.size() == chipsForCount_)) return;
    chipsFor_ = p;
    chipsForCount_ = p ? p->pieces.size() : 0;
    chips_.clear();
    largestSpritePixels_ = 0.f;
    largestSpriteWorld_ = 0.f;
    if (!p) return;
    chips_.push_back({Chip::Kind::All});
    bool anyEdge = false;
    std::array<int, kColourFamilyCount> counts{};
    for (const PuzzlePiece& piece : p->pieces) {
        anyEdge = anyEdge || piece.edge;
        // Unknown gets no count and so no chip; in a filter the same value stands for no colour
        // chosen.
        if (piece.mainColour != ColourFamily::Unknown) ++counts[static_cast<size_t>(piece.mainColour)];
        if (const auto* s = dynamic_cast<const SpriteDrawable*>(piece.renderer.get()); s && s->sprite) {
            // The largest sprite side, in sprite pixels for drawing single pieces to scale and in
            // world units for groups and for FollowTableSize.
            largestSpritePixels_ =
                std::max({largestSpritePixels_, s->sprite->rect.width, s->sprite->rect.height});
            Vec2 w = s->sprite->worldSize();
            if (const Transform* t = piece.transform.get()) w *= Vec2(glm::abs(t->lossyScale()));
            largestSpriteWorld_ = std::max({largestSpriteWorld_, w.x, w.y});
        }
    }
    if (anyEdge) chips_.push_back({Chip::Kind::Edges});
    // The puzzle's colours, the commonest first; a colour of a stray piece or two of a large
    // puzzle gets no chip.
    const int least = std::max(1, static_cast<int>(p->pieces.size() / 50));
    // A colour needs a fiftieth of the pieces, rounded down, and at least one: 10 of 500, but 1 of
    // 60.
    std::vector<int> families;
    for (int f = 0; f < kColourFamilyCount; ++f)
        if (counts[static_cast<size_t>(f)] >= least) families.push_back(f);
    // Stable, so colours with equal counts keep the order of the enum and the chips come out the
    // same each time.
    std::stable_sort(families.begin(), families.end(), [&](int a, int b) {
        return counts[static_cast<size_t>(a)] > counts[static_cast<size_t>(b)];
    });
    for (int f : families) chips_.push_back({Chip::Kind::Colour, static_cast<ColourFamily>(f)});
}

// Works out the filter without setting it, so TapChip and the caption's hover text cannot
// disagree. Edges and a colour combine: with a colour chosen, a tap on Edges leaves that colour's
// border pieces. A second tap on either takes it off, and All clears both. An index out of range
// returns the current filter.
PieceFilter TrayView::FilterAfterTap(size_t index) const {
    const PuzzleController* p = Puzzle();
    PieceFilter f = p ? p->filter() : PieceFilter{};
    if (index >= chips_.size()) return f;
    const Chip& chip = chips_[index];
    switch (chip.kind) {
        case Chip::Kind::All:
            f = {};
            break;
        case Chip::Kind::Edges:
            f.edgesOnly = !f.edgesOnly;
            break;
        case Chip::Kind::Colour:
            f.colour = f.colour == chip.colour ? ColourFamily::Unknown : chip.colour;
            break;
    }
    return f;
}

void TrayView::TapChip(size_t index) {
    PuzzleController* p = Puzzle();
    if (!p || index >= chips_.size()) return;
    p->SetFilter(FilterAfterTap(index));
    // The filter is kept with the game.
    if (GameController* g = game.get()) g->MarkChanged();
}

std::string TrayView::FilterWords(const PieceFilter& f) {
    if (!f.active()) return "all pieces";
    // An active filter without a colour is taken to be the edges alone, so a new kind of filter
    // would need its own words here.
    if (f.colour == ColourFamily::Unknown) return "border pieces";
    return std::string(ColourFamilyName(f.colour)) + (f.edgesOnly ? " border pieces" : " pieces");
}

void TrayView::UpdateCaption() {
    Label* label = caption.get();
    if (!label) return;
    const PuzzleController* p = Puzzle();
    const bool show = p && !p->tray().hidden && isActiveAndEnabled();
    if (label->sceneObject().activeSelf() != show) label->sceneObject().SetActive(show);
    if (!show) return;
    // What the chosen filter shows; with the mouse over a chip (not a finger), what a click on it
    // would show.
    std::string text = "Showing " + FilterWords(p->filter());
    const World& w = world();
    if (!w.gestures.byFinger() && w.input.touchCount() == 0) {
        const Vec2 mouse(w.input.mousePosition());
        // A chip whose tap would change nothing, such as All with no filter on, leaves the
        // "Showing" text as it is.
        for (size_t i = 0; i < chips_.size() && ChipShown(i); ++i)
            if (ChipRect(i).Contains(mouse))
                if (const PieceFilter after = FilterAfterTap(i); !(after == p->filter()))
                    text = "Show " + FilterWords(after);
    }
    if (label->text != text) label->text = text;
    if (auto* lrt = label->sceneObject().GetComponent<RectTransform>()) {
        const float scale = Scale(rectTransform());
        const RectF r = captionRect(), strip = stripRect();
        // Placed within the strip's own rectangle, from its bottom-left corner, in units.
        lrt->SetAnchor({0.f, 0.f});
        lrt->pivot = {0.5f, 0.5f};
        lrt->anchoredPosition = {(r.center().x - strip.x) / scale, (r.center().y - strip.y) / scale};
        // The 8 units taken off the width leave 4 free at each end, since the pivot is in the
        // middle.
        lrt->sizeDelta = {std::max(0.f, r.width / scale - 8.f), r.height / scale};
    }
}

void TrayView::ToggleHidden() {
    if (PuzzleController* p = Puzzle()) {
        p->trayView().hidden = !p->tray().hidden;
        if (GameController* g = game.get()) g->MarkChanged();
    }
    // Done at once, so that the rectangles already fit the new state for whatever reads them
    // before the next Update, such as the drop test and the drawing.
    Layout();
}

// ---- the frame ---------------------------------------------------------------------------------

void TrayView::Layout() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Screen& screen = world().screen;
    // A square screen counts as tall.
    landscape_ = screen.width > screen.height;
    const PuzzleController* p = Puzzle();
    const bool hidden = !p || p->tray().hidden;
    const float scale = Scale(rt);
    // In reference units, whereas slotPixels is in pixels, hence the division. A hidden tray keeps
    // the lane's thickness.
    const float thickness = hidden ? kLane : kLane + slotPixels() / scale;
    // The strip is stretched along its side of the screen by the anchors, so its size there is 0
    // and only the thickness is given. The pivot on the screen's edge makes it grow inwards.
    if (landscape_) {
        rt->anchorMin = {1.f, 0.f};
        rt->anchorMax = {1.f, 1.f};
        rt->pivot = {1.f, 0.5f};
        rt->sizeDelta = {thickness, 0.f};
    } else {
        rt->anchorMin = {0.f, 0.f};
        rt->anchorMax = {1.f, 0.f};
        rt->pivot = {0.5f, 0.f};
        rt->sizeDelta = {0.f, thickness};
    }
    rt->anchoredPosition = {0.f, 0.f};
    ShiftNeighbours(thickness);

    if (Label* label = emptyText.get()) {
        // Asks the tray itself, not shown_: when a filter matches none of the pieces in the tray,
        // this text stays away.
        label->sceneObject().SetActive(!hidden && p && p->tray().empty());
        if (auto* lrt = label->sceneObject().GetComponent<RectTransform>()) {
            const float slot = thickness - kLane;
            if (landscape_) {
                lrt->SetAnchor({1.f, 0.5f});
                lrt->anchoredPosition = {-slot * 0.5f, 0.f};
                lrt->sizeDelta = {slot - 8.f, 300.f};
            } else {
                lrt->SetAnchor({0.5f, 0.f});
                lrt->anchoredPosition = {0.f, slot * 0.5f};
                lrt->sizeDelta = {600.f, slot - 8.f};
            }
            FitEmptyText(*label, lrt->sizeDelta.x, scale);
        }
    }
}

void TrayView::FitEmptyText(Label& label, float width, float scale) {
    // The label's own text and size are kept before the first change. Otherwise a later call would
    // measure the short text and could not go back to the full one on a wider strip.
    if (emptyFull_.empty()) {
        emptyFull_ = label.text;
        emptyFontSize_ = label.fontSize;
    }
    // Measured as the label will lay it out: at the screen's pixel size, wrapped at its width.
    FontRenderer& fonts = UiSystem::Of(world()).fonts();
    const TextStyle style{
        std::max(1, static_cast<int>(std::lround(static_cast<float>(emptyFontSize_) * scale))), label.bold};
    const TextBox box{width * scale, 0.f, true, false};
    // Measured anew from the full text each time, so the label returns to it as soon as it fits in
    // two lines. The short text is set at four fifths of the size, for example 24 instead of 30.
    if (LayoutText(fonts, emptyFull_, style, box).lines.size() <= 2) {
        label.text = emptyFull_;
        label.fontSize = emptyFontSize_;
    } else {
        label.text = kShortEmptyText;
        label.fontSize = std::max(1, emptyFontSize_ * 4 / 5);
    }
}

void TrayView::ShiftNeighbours(float thickness) {
    // The resting places are read once, before the first shift; read later, they would already
    // include one. They are matched to the lists by index, so shiftUp and shiftLeft must not grow
    // or change order after the first call.
    if (!basesTaken_) {
        for (auto& r : shiftUp) baseUp_.push_back(r ? r->anchoredPosition : Vec2(0.f));
        for (auto& r : shiftLeft) baseLeft_.push_back(r ? r->anchoredPosition : Vec2(0.f));
        basesTaken_ = true;
    }
    // Set from the resting place each time and not added to the current one, so calling this every
    // frame does not push the widgets further.
    for (size_t i = 0; i < shiftUp.size(); ++i)
        if (RectTransform* r = shiftUp[i].get())
            r->anchoredPosition = baseUp_[i] + Vec2(0.f, landscape_ ? 0.f : thickness);
    // On a tall screen this writes the plain resting place, which for a widget in both lists
    // undoes the upward shift just made. The last loop sets such widgets again, so it must stay
    // last.
    for (size_t i = 0; i < shiftLeft.size(); ++i)
        if (RectTransform* r = shiftLeft[i].get())
            r->anchoredPosition = baseLeft_[i] - Vec2(landscape_ ? thickness : 0.f, 0.f);
    // A widget in both lists moves the way of the orientation only.
    for (size_t i = 0; i < shiftUp.size(); ++i)
        for (size_t j = 0; j < shiftLeft.size(); ++j)
            if (shiftUp[i] && shiftUp[i].get() == shiftLeft[j].get())
                shiftUp[i]->anchoredPosition =
                    landscape_ ? baseLeft_[j] - Vec2(thickness, 0.f) : baseUp_[i] + Vec2(0.f, thickness);
}

// With the tray hidden only the handle is claimed, so a press elsewhere along the screen's edge is
// left to others. When shown, the whole strip is claimed, gaps included.
bool TrayView::ClaimPress(const GesturePress& press) {
    if (!Playing()) return false;
    const PuzzleController* p = Puzzle();
    if (p->tray().hidden) return handleRect().Contains(press.screenPosition);
    return stripRect().Contains(press.screenPosition);
}

bool TrayView::ClaimScroll(Vec2 screenPosition) {
    const PuzzleController* p = Puzzle();
    return Playing() && !p->tray().hidden && stripRect().Contains(screenPosition);
}

// The order of the first calls matters: FindChips measures the sprites, FollowTableSize makes the
// slot size from them, Layout sizes the strip by it, and UpdateCaption reads the resulting
// rectangles. After that a press goes from Pending to Scroll or Lift, and the mode then stays
// until the gesture ends or is handed over.
void TrayView::Update() {
    PuzzleController* p = Puzzle();
    GestureArbiter& gestures = world().gestures;
    FindChips();
    FollowTableSize();
    Layout();
    UpdateCaption();
    if (!p) return;
    shown_ = p->TrayShown();
    if (placesFor_.get() != p) {
        // The former puzzle must let go of its callback before the new one is remembered, as
        // placesFor_ is the only record of who holds it.
        if (PuzzleController* told = placesFor_.get()) told->trayPlace = nullptr;
        placesFor_ = p;
        p->trayPlace = [this](int id) { return TablePointOf(id); };
    }
    PieceTray& tray = p->trayView();
    const float visible = VisibleSlots();
    // The filter, the pieces or the window may have changed since the last frame, so the scroll is
    // brought back into range before anything is hit-tested against it.
    tray.Clamp(shown_.size(), visible);

    // The wheel scrolls a slot a notch (either wheel: a trackpad's sideways swipe too).
    const Vec2 wheel = gestures.WheelFor(this);
    if (wheel != Vec2(0.f)) tray.ScrollBy(-(wheel.y + wheel.x), shown_.size(), visible);

    if (!gestures.OwnedBy(this)) {
        mode_ = Mode::None;
        return;
    }
    const Vec2 pointer = gestures.pointerPosition();
    if (gestures.began()) {
        mode_ = Mode::Pending;
        pressAt_ = gestures.pressPosition();
        // This is -1 for a press on the lane or the caption, as well as for an empty part of the
        // band.
        pressedPiece_ = PieceAt(pressAt_);
        scrollAtPress_ = tray.scroll;
    }
    const Vec2 moved = pointer - pressAt_;
    // Along the strip (towards later slots) and across it (towards the table).
    const float along = landscape_ ? -moved.y : moved.x;
    // Both are turned so that the code below need not know the orientation. On a wide screen a
    // drag of 30 pixels left and 10 down gives across 30 and along 10.
    const float across = landscape_ ? -moved.x : moved.y;
    if (mode_ == Mode::Pending && gestures.held()) {
        // The larger of a fixed number of pixels and a physical distance, so that an unsteady
        // finger on a dense screen does not start a drag.
        const float slop =
            std::max(GestureArbiter::kTapSlopPixels, GestureArbiter::kTapSlopInches * world().screen.dpi);
        if (std::abs(along) > slop || std::abs(across) > slop) {
            // Towards the table within about 60 degrees of straight out lifts the piece; along the
            // strip scrolls it, unless there is nothing to scroll.
            const bool scrollable = static_cast<float>(shown_.size()) > visible;
            // The tangent of 30 degrees is about 0.58, which leaves 60 degrees either side of
            // straight out. With 50 pixels along, 30 across lifts (more than 29) and 28 scrolls.
            // If all the pieces fit, any outward drag lifts.
            const bool outwards = across > 0.f && (across > 0.58f * std::abs(along) || !scrollable);
            mode_ = pressedPiece_ >= 0 && outwards ? Mode::Lift : Mode::Scroll;
        }
    }
    // Reckoned from the scroll at the press and not added up per frame, so the pieces stay under
    // the finger. Pressed at scroll 2 with slots of 100 pixels, a drag of 150 along gives 0.5. The
    // clamp holds it at 0 when everything fits.
    if (mode_ == Mode::Scroll)
        tray.scroll = std::clamp(scrollAtPress_ - along / std::max(slotPixels(), 1.f), 0.f,
                                 std::max(0.f, static_cast<float>(shown_.size()) - visible));
    if (mode_ == Mode::Lift && gestures.held() && !stripRect().Contains(pointer)) {
        // Out of the strip: onto the table under the pointer, and the drag is the game's now.
        const GameController* g = game.get();
        const Camera* cam = g->gameCamera.get();
        const Vec3 at = cam ? cam->ScreenToWorldPoint(Vec3(pointer, 0.f)) : Vec3(pointer, 0.f);
        if (p->TakeFromTray(pressedPiece_, at)) {
            // From here the gesture belongs to the game, so on the next Update the OwnedBy test
            // above fails and this view leaves the drag alone.
            gestures.HandOver(*game);
            if (GameController* gc = game.get()) gc->MarkChanged();
        }
        mode_ = Mode::None;
        pressedPiece_ = -1;
        // Read again, or the strip would still show the piece just taken out until the next
        // Update.
        shown_ = p->TrayShown();
        return;
    }
    if (gestures.released()) {
        // Only a press that never became a drag counts as a tap. A scroll just ends, and a lift
        // let go inside the strip leaves the piece in the tray, since it is taken out only beyond
        // the strip.
        if (mode_ == Mode::Pending && gestures.tapped()) {
            if (handleRect().Contains(pressAt_)) {
                ToggleHidden();
            } else if (!tray.hidden) {
                // ChipShown is needed as well as the rectangle: chips that do not fit still have
                // one, reaching into the caption's room, where a tap must not set a filter.
                for (size_t i = 0; i < chips_.size(); ++i)
                    if (ChipShown(i) && ChipRect(i).Contains(pressAt_)) TapChip(i);
            }
        }
        mode_ = Mode::None;
        pressedPiece_ = -1;
    }
}

void TrayView::LateUpdate() {
    TakeBackDroppedPiece();
}

// Finds a drop by comparing frames: heldPiece_ is what was held at the end of the last call, so a
// piece held then and none now means it was let go in between.
void TrayView::TakeBackDroppedPiece() {
    PuzzleController* p = Puzzle();
    GameController* g = game.get();
    if (!p || !g) {
        // Forgotten without a puzzle, so that an id from one puzzle is not taken for a piece
        // dropped in the next.
        heldPiece_ = -1;
        keyPointerAt_.reset();
        return;
    }
    const GestureArbiter& gestures = world().gestures;
    const PuzzlePiece* held = p->GetCurrentPiece();
    // Where it was let go this frame: the pointer's release, or the keys' pointer that held it.
    std::optional<Vec2> droppedAt;
    // If a piece stops being held with neither a keys' pointer nor a release, droppedAt stays
    // empty and the piece is left where it is.
    if (!held && heldPiece_ >= 0) {
        // The position remembered from the last frame is used, so it does not matter whether the
        // keys' pointer still exists after the drop. It is a world position and has to be turned
        // into a screen one.
        if (keyPointerAt_) {
            if (const Camera* cam = g->gameCamera.get())
                droppedAt = Vec2(cam->WorldToScreenPoint(*keyPointerAt_));
        } else if (gestures.released()) {
            droppedAt = gestures.pointerPosition();
        }
    }
    // A piece or group dropped over the shown strip goes into the tray, where it was let go.
    if (droppedAt && !p->tray().hidden && Playing() && stripRect().Contains(*droppedAt)) {
        const std::vector<int> shown = p->TrayShown();
        const int slot = SlotIndexAt(*droppedAt, shown.size());
        // Turns a place among the shown pieces into one in the whole tray. If the tray holds 4, 7,
        // 8, 9 and the filter shows 7 and 9, a drop before 9 is shown slot 1 but tray index 3.
        // Past the last shown piece there is none to go before, hence -1.
        const int at =
            slot < static_cast<int>(shown.size()) ? p->tray().IndexOf(shown[static_cast<size_t>(slot)]) : -1;
        if (p->PutInTray(heldPiece_, at)) g->MarkChanged();
    }
    // Must come after the test above, which needs the last frame's values.
    heldPiece_ = held ? p->GetPieceId(held) : -1;
    keyPointerAt_.reset();
    if (held && g->keyPointer()) keyPointerAt_ = g->keyPointer()->position;
}

// ---- drawing -----------------------------------------------------------------------------------

namespace {

// One piece's sprite as a quad centred at `centre`, `k` screen pixels to a sprite pixel, turned by
// `angle` radians.
void AddPieceQuad(DrawList& out, const PuzzlePiece& piece, Vec2 centre, float k, float angle) {
    const auto* drawable = dynamic_cast<const SpriteDrawable*>(piece.renderer.get());
    if (!drawable || !drawable->sprite || !drawable->sprite->texture) return;
    const Sprite& s = *drawable->sprite;
    const Vec2 half{s.rect.width * k * 0.5f, s.rect.height * k * 0.5f};
    const float c = std::cos(angle), sn = std::sin(angle);
    auto turn = [&](Vec2 v) { return centre + Vec2(v.x * c - v.y * sn, v.x * sn + v.y * c); };
    // Counter-clockwise from the bottom left, the same order as the texture coordinates below; the
    // two must change together or the picture is twisted.
    const Vec2 corners[4] = {turn({-half.x, -half.y}), turn({half.x, -half.y}), turn({half.x, half.y}),
                             turn({-half.x, half.y})};
    const float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
    const float u0 = s.rect.x / tw, u1 = (s.rect.x + s.rect.width) / tw;
    const float v0 = s.rect.y / th, v1 = (s.rect.y + s.rect.height) / th;
    const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    out.AddQuad(s.texture, corners, uvs, {1.f, 1.f, 1.f, 1.f});
}

float ZRadians(const PuzzlePiece& piece) {
    const Transform* t = piece.transform.get();
    return t ? t->eulerAngles().z * kDeg2Rad : 0.f;
}

}  // namespace

// Draws what one slot holds, a piece or a joined group, around `centre` in a box of `sidePixels`.
// The id is used as an index into the puzzle's pieces and must be valid.
void TrayView::DrawSlot(DrawList& out, int id, Vec2 centre, float sidePixels) const {
    const PuzzleController* p = Puzzle();
    const std::vector<int>& members = p->TraySlotOf(id);
    // A single piece: the largest of the puzzle's pieces fills the box, the others are to scale.
    const float single = sidePixels / std::max(largestSpritePixels_, 1.f);
    if (members.size() <= 1) {
        const PuzzlePiece& piece = p->pieces[static_cast<size_t>(id)];
        AddPieceQuad(out, piece, centre, single, ZRadians(piece));
        return;
    }
    // A group whole, as it lies on the table, shrunk to the box (never drawn larger than a single).
    Box3 box = p->pieces[static_cast<size_t>(members.front())].Bounds();
    for (int m : members) box.Encapsulate(p->pieces[static_cast<size_t>(m)].Bounds());
    const float across = std::max({box.size().x, box.size().y, 1e-6f});
    // The second value is the scale at which the largest single piece fills the box. For a box of
    // 100, a group 4 units across and a largest piece of 1 unit, the smaller of 25 and 100 is
    // taken.
    const float pixelsPerUnit =
        std::min(sidePixels / across, sidePixels / std::max(largestSpriteWorld_, 1e-6f));
    for (int m : members) {
        const PuzzlePiece& piece = p->pieces[static_cast<size_t>(m)];
        const auto* drawable = dynamic_cast<const SpriteDrawable*>(piece.renderer.get());
        if (!drawable || !drawable->sprite) continue;
        const Box3 b = piece.Bounds();
        const Vec2 at = centre + Vec2(b.center.x - box.center.x, b.center.y - box.center.y) * pixelsPerUnit;
        // Sprite pixels to screen pixels: through the sprite's world size at this piece's scale.
        float worldPerPixel = 1.f / std::max(drawable->sprite->pixelsPerUnit, 1e-6f);
        if (const Transform* t = piece.transform.get()) worldPerPixel *= std::abs(t->lossyScale().x);
        // For example, 100 sprite pixels to a unit at piece scale 0.5 make 0.005 units a pixel; at
        // 25 screen pixels to a unit the sprite is drawn at 0.125.
        AddPieceQuad(out, piece, at, worldPerPixel * pixelsPerUnit, ZRadians(piece));
    }
}

// Paints from back to front: strip, lane, handle, chips, pieces and last the piece being lifted.
// It changes no state and relies on shown_ and mode_ from Update.
void TrayView::DrawGraphic(DrawList& out, const UiDrawContext& context) {
    const PuzzleController* p = Puzzle();
    if (!p) return;
    const float scale = context.pixelsPerUnit;
    const bool hidden = p->tray().hidden;
    const RectF strip = context.rect;
    const RectF handle = handleRect();

    if (!hidden) out.AddRect(nullptr, strip, kStripColour * context.multiply);
    // The lane with the handle, the chips beside it.
    const float lane = kLane * scale;
    const RectF laneRect = landscape_ ? RectF{strip.x, strip.y, lane, strip.height}
                                      : RectF{strip.x, strip.yMax() - lane, strip.width, lane};
    // When hidden, only the handle gets a background, which matches the only part ClaimPress then
    // takes.
    out.AddRect(nullptr, hidden ? handle : laneRect, kLaneColour * context.multiply);
    // The handle points where the strip goes: away when shown (to hide it), back when hidden.
    const Vec2 away = landscape_ ? Vec2(1.f, 0.f) : Vec2(0.f, -1.f);
    Chevron(out, handle.center(), lane * 0.42f, hidden ? -away : away, kPaper);
    if (hidden) return;

    const PieceFilter& f = p->filter();
    const float chip = kChip * scale;
    for (size_t i = 0; i < chips_.size(); ++i) {
        if (!ChipShown(i)) break;
        const RectF r = ChipRect(i);
        const Vec2 c = r.center();
        const Chip& ch = chips_[i];
        const bool on = (ch.kind == Chip::Kind::All && !f.active()) ||
                        (ch.kind == Chip::Kind::Edges && f.edgesOnly) ||
                        (ch.kind == Chip::Kind::Colour && f.colour == ch.colour);
        // Drawn before the chip and 6 units wider, so the chip covers its middle and a ring of 3
        // units remains. Edges and a colour can both be ringed at once.
        if (on) Disc(out, c, chip + 6.f * scale, kMark);
        switch (ch.kind) {
            case Chip::Kind::All: {
                Disc(out, c, chip, kPaper);
                // Four squares around the centre. On a chip of 50 they are 8 wide with gaps of 5,
                // their centres 6.5 off the middle on each axis.
                const float q = chip * 0.16f, g = chip * 0.1f;
                for (float dx : {-1.f, 1.f})
                    for (float dy : {-1.f, 1.f})
                        Box(out, c + Vec2(dx, dy) * (q * 0.5f + g * 0.5f), q, q, kInk);
                break;
            }
            case Chip::Kind::Edges: {
                Disc(out, c, chip, kPaper);
                // Four bars that form a square frame. On a chip of 50 it is 23 wide and 4 thick;
                // each bar's centre lies 9.5 from the middle, so the outer edges meet at the
                // corners.
                const float s = chip * 0.46f, w = chip * 0.08f;
                Box(out, c + Vec2(0.f, (s - w) * 0.5f), s, w, kInk);
                Box(out, c - Vec2(0.f, (s - w) * 0.5f), s, w, kInk);
                Box(out, c + Vec2((s - w) * 0.5f, 0.f), w, s, kInk);
                Box(out, c - Vec2((s - w) * 0.5f, 0.f), w, s, kInk);
                break;
            }
            case Chip::Kind::Colour:
                Disc(out, c, chip, {0.6f, 0.65f, 0.7f, 1.f});  // a rim that shows white and black alike
                Disc(out, c, chip - 4.f * scale, SwatchColour(ch.colour));
                break;
        }
    }

    // The pieces, clipped to their band.
    const RectF band = slotsRect();
    const float slot = slotPixels();
    // Keeps the margin around a piece in proportion when the slot is larger than its design size.
    const float box = slot * kPieceBox / kSlot;
    out.PushClip(band);
    const bool lifting = mode_ == Mode::Lift && pressedPiece_ >= 0;
    for (int id : shown_) {
        // Only the drawing is skipped: the piece keeps its place in shown_, so a gap shows where
        // it came from and the others do not move up.
        if (lifting && id == pressedPiece_) continue;
        const RectF r = SlotRectOf(id);
        if (r.width <= 0.f) continue;
        // Slots wholly outside the band are passed over; those partly outside are drawn and cut by
        // the clip.
        if ((landscape_ ? r.yMax() < band.y || r.y > band.yMax() : r.xMax() < band.x || r.x > band.xMax()))
            continue;
        DrawSlot(out, id, r.center(), box);
    }
    // The clip ends before the lifted piece is drawn, because the pointer may carry it over the
    // lane or the caption, outside the band.
    out.PopClip();
    // The piece being lifted out follows the pointer until it leaves the strip.
    if (lifting) DrawSlot(out, pressedPiece_, world().gestures.pointerPosition(), box * 1.08f);
}

}  // namespace tessaro::scenes
