#pragma once
// TrayView: the tray on the play screen, a strip along the bottom of a tall screen and along the
// right side of a wide one. It shows the pieces the puzzle keeps in its tray (PuzzleController::
// tray) at a finger's size whatever the zoom, scrolled by a swipe along it or by the wheel, and
// a lane beside them with the handle that hides and shows the strip and the filter chips (all
// pieces, border pieces, one chip for each main colour the puzzle's pieces have).
//
// Gestures: it claims every press on the strip (before the game and the camera, after the UI's
// own widgets). A swipe along the strip scrolls it; a drag out of it from a piece lifts that
// piece, and once the pointer leaves the strip the piece is put on the table under it and the
// gesture handed to the game controller, so the same drag goes on moving it there. A slot holds a
// piece or a whole group, drawn whole within the slot, and a group is lifted out whole. A loose
// piece or group the game drops on the strip (by the pointer, or by the keys with the keys'
// pointer over the strip) goes into the tray at the slot under the pointer.
//
// Slots are a finger's size (kMinPiecePoints) at least, and never smaller than the largest piece
// shows on the table at the camera's initial zoom (up to a share of the screen's short side, so
// that a puzzle of few large pieces leaves the table room). The caption at the end of the lane
// says what the chosen filter shows, and while the mouse is over a chip what that chip chooses.
//
// The play screen's other widgets along the strip's side (`shiftUp` on a tall screen,
// `shiftLeft` on a wide one) are moved out of its way while it shows.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/GameController.hpp"
#include "platform/ColourFamily.hpp"
#include "platform/GestureArbiter.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/RectTransform.hpp"

namespace tessaro::scenes {

class TrayView : public Graphic, public GestureClaimant {
  public:
    // Between the game (200) and the UI's widgets: a button over the strip still clicks.
    static constexpr int kGestureOrder = 900;
    // Sizes in the canvas's reference units.
    static constexpr float kSlot = 100.f;           // a piece's place along the strip
    static constexpr float kPieceBox = 86.f;        // the largest piece is drawn this big
    static constexpr float kLane = 58.f;            // the handle's and the chips' lane
    static constexpr float kChip = 44.f;            // a filter chip's diameter
    static constexpr float kMinPiecePoints = 44.f;  // never smaller than this, in points

    Ref<GameController> game;
    // Shown while the tray is empty: its own text where that fits the strip in two lines, else
    // kShortEmptyText, a little smaller (a narrow strip down the side of a wide screen).
    Ref<Label> emptyText;
    static constexpr const char* kShortEmptyText = "Drop pieces here";
    Ref<Label> caption;  // the filter's caption, at the end of the lane
    // The largest share of the screen's shorter side a slot takes for a puzzle of large pieces.
    float maxSlotShare = 0.25f;
    std::vector<Ref<RectTransform>> shiftUp;
    std::vector<Ref<RectTransform>> shiftLeft;

    // What a chip stands for.
    struct Chip {
        enum class Kind { All, Edges, Colour } kind = Kind::All;
        ColourFamily colour = ColourFamily::Unknown;
    };

    // ---- for tests and the scene ----------------------------------------------------------------
    bool landscape() const { return landscape_; }
    // The strip, its slots band, and the lane's handle, in screen pixels (bottom-left origin).
    RectF stripRect() const;
    RectF slotsRect() const;
    RectF handleRect() const;
    // The chips shown now and where each lies.
    const std::vector<Chip>& chips() const { return chips_; }
    RectF ChipRect(size_t index) const;
    // Whether chip `index` has room in the lane (only those are drawn and tapped).
    bool ChipShown(size_t index) const;
    // Finds the chips again in the next frame (they are found once a puzzle, from its pieces).
    void RefreshChips() { chipsFor_ = nullptr; }
    // The screen rectangle of the tray's piece `id` (empty when it is not shown now).
    RectF SlotRectOf(int id) const;
    // The point on the table's plane under the tray's piece `id`: its slot, the nearest end of the
    // band when it is scrolled away, the band's middle when the filter hides it, the handle when
    // the tray is hidden. Nothing without a game camera.
    std::optional<Vec3> TablePointOf(int id) const;
    // The piece drawn under `screen` in the slots band, -1 for none.
    int PieceAt(Vec2 screen) const;
    float slotPixels() const;
    // The screen the strip takes from the table's view now, in pixels: at the right and at the
    // bottom.
    Vec2 ReservedPixels() const;
    void ToggleHidden();
    void TapChip(size_t index);
    // The caption's words for the filter `f` ("all pieces", "border pieces", "blue pieces",
    // "blue border pieces").
    static std::string FilterWords(const PieceFilter& f);
    // The filter a tap on chip `index` chooses (a chosen border or colour chip lets go of it).
    PieceFilter FilterAfterTap(size_t index) const;
    RectF captionRect() const;

    // ---- GestureClaimant -------------------------------------------------------------------------
    bool ClaimPress(const GesturePress& press) override;
    bool ClaimScroll(Vec2 screenPosition) override;

    void DrawGraphic(DrawList& out, const UiDrawContext& context) override;

  protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    enum class Mode { None, Pending, Scroll, Lift };
    PuzzleController* Puzzle() const;
    bool Playing() const;
    void Layout();     // anchors for the orientation and the hidden flag
    void FindChips();  // the colours the puzzle has, once a puzzle
    float VisibleSlots() const;
    // Slot index (in what is shown) under a point along the strip, clamped to 0..shown.
    int SlotIndexAt(Vec2 screen, size_t shown) const;
    void ShiftNeighbours(float thickness);
    void FitEmptyText(Label& label, float width, float scale);  // the empty tray's text for its strip
    // Draws the tray's slot of `id` (a piece, or its group whole) centred at `centre`, its largest
    // piece `sidePixels` big, a group no larger than `sidePixels` across.
    void DrawSlot(DrawList& out, int id, Vec2 centre, float sidePixels) const;
    void TakeBackDroppedPiece();
    void UpdateCaption();
    void FollowTableSize();  // tableSlot_ from the largest piece at the camera's first fitted zoom

    bool landscape_ = false;
    std::string emptyFull_;  // the empty tray's own text and size, taken from its label
    int emptyFontSize_ = 0;
    bool registered_ = false;
    Mode mode_ = Mode::None;
    int pressedPiece_ = -1;
    Vec2 pressAt_{0.f};
    float scrollAtPress_ = 0.f;
    int heldPiece_ = -1;  // the loose piece the game held at the last frame's end (a group's member)
    std::optional<Vec3> keyPointerAt_;  // the keys' pointer at the last frame's end, world units
    std::vector<Chip> chips_;
    const PuzzleController* chipsFor_ = nullptr;
    size_t chipsForCount_ = 0;
    float largestSpritePixels_ = 0.f;  // the largest side of any piece's sprite, in its pixels
    float largestSpriteWorld_ = 0.f;   // the same in world units
    float tableSlot_ = 0.f;            // the slot that shows the largest piece as the table does
    const PuzzleController* tableSlotFor_ = nullptr;
    Vec2 tableSlotScreen_{0.f};
    std::vector<Vec2> baseUp_, baseLeft_;
    bool basesTaken_ = false;
    std::vector<int> shown_;           // this frame's pieces in the tray that pass the filter
    Ref<PuzzleController> placesFor_;  // the puzzle told where this view shows its pieces
};

}  // namespace tessaro::scenes
