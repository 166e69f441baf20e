#pragma once
// GestureArbiter: decides once, when a press begins, who the gesture belongs to, and keeps that
// decision until the last finger (or the button) is let go. Everything that reacts to the pointer
// in the world reads the decision instead of the raw buttons, so one press never does two things.
//
// A gesture begins when mouse button 0 goes down (a finger on a touch screen counts as button 0)
// and no gesture is under way. Its owner is, in this order:
//   - a claimant whose order is above kUiOrder and that takes the press;
//   - the UI, when the press lands on a widget (or on a full-screen layer such as an advert): the
//     widget alone reacts; nothing in the world picks, pans or counts the press as a click;
//   - the first of the remaining claimants, in descending order, that takes it (the game takes a
//     press on a loose piece, the camera a press on the empty table);
//   - nobody.
// When a second finger joins a gesture that is not the UI's, the owner may keep it (a held piece
// is turned by the twist); otherwise the gesture becomes a two-finger gesture (a pinch) for the
// rest of its life. A claimant that leaves (disabled for good, destroyed) loses its gesture.
//
// The wheel and a trackpad pinch are no presses: each frame that brings some, they go to the UI
// when the pointer is over it, else to the first claimant that takes them.
//
// The world steps the arbiter once per frame, after the UI has seen the pointer and before any
// component's Update, so every reader of one frame sees the same decision.
#include <vector>

#include "platform/Input.hpp"
#include "platform/Math.hpp"

namespace tessaro {

// A press that begins a gesture, as the claimants are asked about it.
struct GesturePress {
    Vec2 screenPosition{0.f};  // pixels, bottom-left origin
    bool byFinger = false;
};

class GestureClaimant {
  public:
    virtual ~GestureClaimant() = default;
    // Asked once at a press that nobody before it took. True: the gesture is this claimant's.
    virtual bool ClaimPress(const GesturePress& press) = 0;
    // Asked when a second finger joins a gesture this claimant owns. True keeps the gesture (the
    // extra fingers are part of it); false lets it become a two-finger gesture.
    virtual bool KeepsExtraFingers() const { return false; }
    // Asked for this frame's wheel or trackpad pinch over the world. True takes it.
    virtual bool ClaimScroll(Vec2 /*screenPosition*/) { return false; }
};

enum class GestureOwner {
    None,       // no gesture, or one that nobody took
    Ui,         // began on a widget
    Claimant,   // taken by a claimant (owner())
    TwoFinger,  // a second finger joined a gesture whose owner let it go
};

class GestureArbiter {
  public:
    // The UI's place among the claimants: those ordered above it are asked before the UI.
    static constexpr int kUiOrder = 1000;
    // Farthest a press may travel, in pixels, and still end as a tap (a click), at least.
    static constexpr float kTapSlopPixels = 8.f;
    // The same as a length on the screen, for screens with many pixels per inch.
    static constexpr float kTapSlopInches = 0.08f;

    // Claimants are asked in descending order; equal orders in the order they were added. A
    // claimant must be removed before it goes away.
    void AddClaimant(GestureClaimant& claimant, int order);
    void RemoveClaimant(GestureClaimant& claimant);

    // Once per frame: the input of the frame and whether the UI has the pointer.
    void Step(const Input& input, bool pointerOverUi, float dpi);

    // Hands the gesture under way to another claimant (a widget that hands out what it holds).
    void HandOver(GestureClaimant& to);

    // ---- the gesture under way -----------------------------------------------------------------
    GestureOwner ownerKind() const { return kind_; }
    GestureClaimant* owner() const { return kind_ == GestureOwner::Claimant ? owner_ : nullptr; }
    bool OwnedBy(const GestureClaimant* claimant) const { return claimant && owner() == claimant; }
    bool ownedByUi() const { return kind_ == GestureOwner::Ui; }
    bool twoFinger() const { return kind_ == GestureOwner::TwoFinger; }
    // A gesture is under way: begun, or let go in this frame.
    bool active() const { return active_; }
    // It began in this frame.
    bool began() const { return began_; }
    // The pointer that began it is still down. It stays false once let go, even while other
    // fingers of the gesture still touch.
    bool held() const { return held_; }
    // The pointer that began it was let go in this frame.
    bool released() const { return released_; }
    // Let go in this frame, near where it began, by a single pointer: a tap or a click.
    bool tapped() const { return tapped_; }
    bool byFinger() const { return byFinger_; }
    Vec2 pressPosition() const { return pressPosition_; }
    // Where the gesture's pointer is: the mouse, or the first finger of the gesture still down.
    Vec2 pointerPosition() const { return pointer_; }
    // Fingers of the gesture on the screen now.
    int fingersDown() const { return fingersDown_; }

    // ---- the wheel and the trackpad pinch of this frame ------------------------------------------
    // This frame's wheel movement (notches; y > 0 away from the user) for `claimant`, zero when
    // it went elsewhere.
    Vec2 WheelFor(const GestureClaimant* claimant) const;
    // This frame's trackpad pinch (the relative change of the fingers' spread; > 0 apart).
    float PinchFor(const GestureClaimant* claimant) const;
    bool scrollOverUi() const { return scrollKind_ == GestureOwner::Ui; }
    // Where the pointer was for this frame's wheel or pinch.
    Vec2 scrollPosition() const { return scrollPosition_; }

  private:
    struct Entry {
        GestureClaimant* claimant;
        int order;
    };
    void Begin(const Input& input, bool pointerOverUi);
    GestureClaimant* Ask(const GesturePress& press, bool aboveUi) const;
    void ResetGesture();

    std::vector<Entry> claimants_;
    GestureOwner kind_ = GestureOwner::None;
    GestureClaimant* owner_ = nullptr;
    bool active_ = false;
    bool began_ = false;
    bool held_ = false;
    bool released_ = false;
    bool finished_ = false;  // over: the next step forgets it
    bool tapped_ = false;
    bool byFinger_ = false;
    bool travelledFar_ = false;
    bool hadExtraFingers_ = false;
    Vec2 pressPosition_{0.f};
    Vec2 pointer_{0.f};
    int fingersDown_ = 0;

    GestureOwner scrollKind_ = GestureOwner::None;
    GestureClaimant* scrollOwner_ = nullptr;
    Vec2 wheel_{0.f};
    Vec2 scrollPosition_{0.f};
    float pinch_ = 0.f;
};

}  // namespace tessaro
