// The gesture arbiter: one decision per press, kept until the gesture ends.
#include "platform/GestureArbiter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaro {
namespace {

// Takes the presses (and the wheel) its predicate accepts, and says whether it was asked.
struct Claimant : GestureClaimant {
    explicit Claimant(std::string n, bool takes = true) : name(std::move(n)), takesPress(takes) {}
    bool ClaimPress(const GesturePress& press) override {
        asked.push_back(press.screenPosition);
        return takesPress;
    }
    bool KeepsExtraFingers() const override { return keepsFingers; }
    bool ClaimScroll(Vec2) override { return takesScroll; }
    std::string name;
    bool takesPress = true;
    bool keepsFingers = false;
    bool takesScroll = false;
    std::vector<Vec2> asked;
};

class Arbiter : public ::testing::Test {
  protected:
    Input input;
    GestureArbiter arbiter;
    bool overUi = false;

    // One frame: the input fed since the last one, then the arbiter, then the edges are cleared.
    void Frame() {
        arbiter.Step(input, overUi, 96.f);
        input.BeginFrame();
    }
    void Press(Vec2 at) {
        input.MouseButton(0, true, at);
        Frame();
    }
    void Release(Vec2 at) {
        input.MouseButton(0, false, at);
        Frame();
    }
};

TEST_F(Arbiter, ClaimantsAreAskedInDescendingOrderAndTheUiComesAtItsPlace) {
    Claimant table("table"), piece("piece", false), modal("modal", false);
    arbiter.AddClaimant(table, 100);
    arbiter.AddClaimant(modal, GestureArbiter::kUiOrder + 1);
    arbiter.AddClaimant(piece, 200);

    Press({10, 10});
    EXPECT_TRUE(arbiter.OwnedBy(&table));
    EXPECT_EQ(modal.asked.size(), 1u);
    EXPECT_EQ(piece.asked.size(), 1u) << "asked before the table";
    Release({10, 10});

    // On a widget: the UI's, and nobody below the UI is asked.
    overUi = true;
    Press({20, 20});
    EXPECT_TRUE(arbiter.ownedByUi());
    EXPECT_EQ(arbiter.owner(), nullptr);
    EXPECT_EQ(piece.asked.size(), 1u);
    EXPECT_EQ(modal.asked.size(), 2u) << "ordered above the UI: asked even on a widget";
    Release({20, 20});

    modal.takesPress = true;
    Press({30, 30});
    EXPECT_TRUE(arbiter.OwnedBy(&modal));
    Release({30, 30});
    modal.takesPress = false;
    overUi = false;

    piece.takesPress = true;
    Press({40, 40});
    EXPECT_TRUE(arbiter.OwnedBy(&piece));
    EXPECT_EQ(table.asked.size(), 1u) << "the table is not asked once the piece took the press";
}

TEST_F(Arbiter, TheDecisionIsMadeOnceAndHeldUntilTheRelease) {
    Claimant piece("piece", false), table("table");
    arbiter.AddClaimant(piece, 200);
    arbiter.AddClaimant(table, 100);

    Press({10, 10});
    EXPECT_TRUE(arbiter.began());
    EXPECT_TRUE(arbiter.held());
    piece.takesPress = true;  // a piece slides under the pointer: the pan stays a pan
    overUi = true;            // and so it does over a widget
    for (int i = 1; i <= 5; ++i) {
        input.MouseMoved({10.f + 20.f * static_cast<float>(i), 10});
        Frame();
        EXPECT_FALSE(arbiter.began());
        EXPECT_TRUE(arbiter.OwnedBy(&table));
    }
    EXPECT_EQ(piece.asked.size(), 1u);
    EXPECT_EQ(arbiter.pointerPosition(), Vec2(110, 10));

    Release({110, 10});
    EXPECT_TRUE(arbiter.released());
    EXPECT_FALSE(arbiter.held());
    EXPECT_TRUE(arbiter.OwnedBy(&table)) << "the owner sees its release";
    EXPECT_FALSE(arbiter.tapped()) << "it travelled";
    Frame();
    EXPECT_FALSE(arbiter.active());
    EXPECT_EQ(arbiter.ownerKind(), GestureOwner::None);
}

TEST_F(Arbiter, ATapEndsNearWhereItBeganWithOnePointer) {
    Claimant table("table");
    arbiter.AddClaimant(table, 100);
    struct Case {
        const char* name;
        Vec2 moveTo;
        bool tap;
    };
    for (const Case& c : {Case{"still", {50, 50}, true}, Case{"within the slop", {56, 55}, true},
                          Case{"beyond the slop", {59, 50}, false}}) {
        SCOPED_TRACE(c.name);
        Press({50, 50});
        input.MouseMoved(c.moveTo);
        Frame();
        input.MouseMoved({50, 50});  // back again: the way out counts
        Release({50, 50});
        EXPECT_EQ(arbiter.tapped(), c.tap);
        Frame();
    }
    // A press and its release within one frame is a tap as well.
    input.MouseButton(0, true, {50, 50});
    input.MouseButton(0, false, {50, 50});
    Frame();
    EXPECT_TRUE(arbiter.began());
    EXPECT_TRUE(arbiter.tapped());
    EXPECT_TRUE(arbiter.OwnedBy(&table));
}

TEST_F(Arbiter, ASecondFingerMakesATwoFingerGestureUnlessTheOwnerKeepsIt) {
    Claimant table("table");
    arbiter.AddClaimant(table, 100);
    input.FingerDown(1, {100, 100});
    Frame();
    EXPECT_TRUE(arbiter.byFinger());
    EXPECT_TRUE(arbiter.OwnedBy(&table));
    input.FingerDown(2, {200, 100});
    Frame();
    EXPECT_TRUE(arbiter.twoFinger());
    EXPECT_EQ(arbiter.fingersDown(), 2);

    // The first finger leaves: the gesture goes on with the other, and the press is over.
    input.FingerUp(1, {100, 100});
    Frame();
    EXPECT_TRUE(arbiter.released());
    EXPECT_FALSE(arbiter.tapped());
    Frame();
    EXPECT_TRUE(arbiter.active());
    EXPECT_TRUE(arbiter.twoFinger());
    EXPECT_EQ(arbiter.pointerPosition(), Vec2(200, 100));
    // A new finger now becomes mouse button 0 but begins no press of its own.
    input.FingerDown(3, {300, 100});
    Frame();
    EXPECT_FALSE(arbiter.began());
    EXPECT_FALSE(arbiter.held());
    input.FingerUp(2, {200, 100});
    input.FingerUp(3, {300, 100});
    Frame();
    Frame();
    EXPECT_FALSE(arbiter.active());

    // A held piece keeps its fingers (the twist turns it); the UI keeps its own too.
    table.keepsFingers = true;
    input.FingerDown(1, {100, 100});
    input.FingerDown(2, {200, 100});
    Frame();
    EXPECT_TRUE(arbiter.OwnedBy(&table));
    input.FingerUp(1, {100, 100});
    input.FingerUp(2, {200, 100});
    Frame();
    overUi = true;
    input.FingerDown(1, {100, 100});
    input.FingerDown(2, {200, 100});
    Frame();
    EXPECT_TRUE(arbiter.ownedByUi());
}

TEST_F(Arbiter, AClaimantThatLeavesLosesItsGestureAndAHandOverMovesIt) {
    Claimant table("table"), tray("tray");
    arbiter.AddClaimant(table, 100);
    Press({10, 10});
    arbiter.HandOver(tray);
    EXPECT_TRUE(arbiter.OwnedBy(&tray));
    arbiter.RemoveClaimant(tray);
    EXPECT_EQ(arbiter.owner(), nullptr);
    EXPECT_EQ(arbiter.ownerKind(), GestureOwner::None);
    input.MouseMoved({15, 10});
    Frame();
    EXPECT_EQ(arbiter.ownerKind(), GestureOwner::None) << "nobody is asked again mid-gesture";
    EXPECT_EQ(table.asked.size(), 1u);
}

TEST_F(Arbiter, TheWheelAndATrackpadPinchGoToTheUiOrTheFirstClaimantThatTakesThem) {
    Claimant piece("piece"), table("table");
    arbiter.AddClaimant(piece, 200);
    arbiter.AddClaimant(table, 100);
    table.takesScroll = true;
    input.MouseMoved({40, 30});
    input.MouseWheel({0, 2});
    input.TrackpadPinch(0.25f);
    Frame();
    EXPECT_EQ(arbiter.WheelFor(&table), Vec2(0, 2));
    EXPECT_FLOAT_EQ(arbiter.PinchFor(&table), 0.25f);
    EXPECT_EQ(arbiter.WheelFor(&piece), Vec2(0));
    EXPECT_EQ(arbiter.scrollPosition(), Vec2(40, 30));
    Frame();
    EXPECT_EQ(arbiter.WheelFor(&table), Vec2(0)) << "only the frame's own";

    overUi = true;
    input.MouseWheel({0, 1});
    Frame();
    EXPECT_TRUE(arbiter.scrollOverUi());
    EXPECT_EQ(arbiter.WheelFor(&table), Vec2(0));
}

}  // namespace
}  // namespace tessaro
