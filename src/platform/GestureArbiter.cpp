#include "platform/GestureArbiter.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

namespace tessaro {

namespace {

bool Down(const Touch& t) {
    return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
}

}  // namespace

void GestureArbiter::AddClaimant(GestureClaimant& claimant, int order) {
    RemoveClaimant(claimant);
    // After every entry of the same or a higher order: equal orders are asked in the order added.
    auto at =
        std::find_if(claimants_.begin(), claimants_.end(), [&](const Entry& e) { return e.order < order; });
    claimants_.insert(at, {&claimant, order});
}

void GestureArbiter::RemoveClaimant(GestureClaimant& claimant) {
    std::erase_if(claimants_, [&](const Entry& e) { return e.claimant == &claimant; });
    if (owner_ == &claimant) {
        owner_ = nullptr;
        if (kind_ == GestureOwner::Claimant) kind_ = GestureOwner::None;
    }
    if (scrollOwner_ == &claimant) {
        scrollOwner_ = nullptr;
        scrollKind_ = GestureOwner::None;
    }
}

void GestureArbiter::HandOver(GestureClaimant& to) {
    if (!active_) return;
    kind_ = GestureOwner::Claimant;
    owner_ = &to;
}

GestureClaimant* GestureArbiter::Ask(const GesturePress& press, bool aboveUi) const {
    // A copy: a claimant's answer may add or remove claimants.
    const std::vector<Entry> asked = claimants_;
    for (const Entry& e : asked) {
        if ((e.order > kUiOrder) != aboveUi) continue;
        if (e.claimant->ClaimPress(press)) return e.claimant;
    }
    return nullptr;
}

void GestureArbiter::ResetGesture() {
    kind_ = GestureOwner::None;
    owner_ = nullptr;
    active_ = held_ = finished_ = byFinger_ = travelledFar_ = hadExtraFingers_ = false;
    fingersDown_ = 0;
}

void GestureArbiter::Begin(const Input& input, bool pointerOverUi) {
    ResetGesture();
    active_ = began_ = held_ = true;
    byFinger_ = input.lastPointerWasTouch();
    const Vec3 mouse = input.mousePosition();
    pressPosition_ = pointer_ = {mouse.x, mouse.y};

    const GesturePress press{pressPosition_, byFinger_};
    if (GestureClaimant* c = Ask(press, true)) {
        kind_ = GestureOwner::Claimant;
        owner_ = c;
    } else if (pointerOverUi) {
        kind_ = GestureOwner::Ui;
    } else if (GestureClaimant* later = Ask(press, false)) {
        kind_ = GestureOwner::Claimant;
        owner_ = later;
    }
}

void GestureArbiter::Step(const Input& input, bool pointerOverUi, float dpi) {
    began_ = released_ = tapped_ = false;

    const bool buttonHeld = input.GetMouseButton(0);
    int fingers = 0;
    const Touch* firstDown = nullptr;
    for (const Touch& t : input.touches()) {
        if (!Down(t)) continue;
        ++fingers;
        if (!firstDown) firstDown = &t;
    }

    // A gesture that ended in the last frame is over now.
    if (finished_) ResetGesture();
    // A press begins a gesture (a button found held without its edge too: input fed by the game
    // itself between the frame's end and the next frame's start can lose the edge).
    if (!active_ && (input.GetMouseButtonDown(0) || buttonHeld)) Begin(input, pointerOverUi);

    if (active_) {
        fingersDown_ = fingers;
        if (held_) {
            const Vec3 mouse = input.mousePosition();
            pointer_ = {mouse.x, mouse.y};
            const float slop = std::max(kTapSlopPixels, kTapSlopInches * dpi);
            if (glm::length(pointer_ - pressPosition_) > slop) travelledFar_ = true;
        } else if (firstDown) {
            pointer_ = firstDown->position;
        }

        if (fingers >= 2) {
            hadExtraFingers_ = true;
            const bool kept = kind_ == GestureOwner::Claimant && owner_ && owner_->KeepsExtraFingers();
            if (kind_ != GestureOwner::Ui && !kept) {
                kind_ = GestureOwner::TwoFinger;
                owner_ = nullptr;
            }
        }

        if (held_ && (!buttonHeld || input.GetMouseButtonUp(0))) {
            held_ = false;
            released_ = true;
            tapped_ = !travelledFar_ && !hadExtraFingers_ && kind_ != GestureOwner::TwoFinger;
        }
        // It ends once it was let go and nothing of it touches any more; readers still see this
        // frame's release.
        finished_ = !held_ && !buttonHeld && fingers == 0;
    }

    // The wheel and the trackpad pinch of this frame.
    wheel_ = input.mouseScrollDelta();
    pinch_ = input.pinchDelta();
    scrollKind_ = GestureOwner::None;
    scrollOwner_ = nullptr;
    const Vec3 mouse = input.mousePosition();
    scrollPosition_ = {mouse.x, mouse.y};
    if (wheel_ != Vec2(0.f) || pinch_ != 0.f) {
        if (pointerOverUi) {
            scrollKind_ = GestureOwner::Ui;
        } else {
            const std::vector<Entry> asked = claimants_;
            for (const Entry& e : asked) {
                if (e.claimant->ClaimScroll(scrollPosition_)) {
                    scrollKind_ = GestureOwner::Claimant;
                    scrollOwner_ = e.claimant;
                    break;
                }
            }
        }
    }
}

Vec2 GestureArbiter::WheelFor(const GestureClaimant* claimant) const {
    return claimant && scrollOwner_ == claimant ? wheel_ : Vec2(0.f);
}

float GestureArbiter::PinchFor(const GestureClaimant* claimant) const {
    return claimant && scrollOwner_ == claimant ? pinch_ : 0.f;
}

}  // namespace tessaro
