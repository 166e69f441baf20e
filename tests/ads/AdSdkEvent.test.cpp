// SDK events: subscriptions that end with their owner, and handlers that misbehave.
#include "platform/ads/AdSdkEvent.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "HeadlessWorld.hpp"

using namespace tessaro;
using tessaro::test::HeadlessWorld;

TEST(AdSdkEvent, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    HeadlessWorld hw;
    AdSdkEvent<int> event;
    std::string calls;
    // The returned subscriptions are kept in `a` and `b` because a subscription ends with its
    // owner; a dropped result would leave no handler to test. The throwing handler is subscribed
    // first, so a raise that stopped at it would leave `calls` empty.
    auto a = event.Subscribe([&](const int&) { throw std::runtime_error("handler broke"); });
    auto b = event.Subscribe([&](const int& v) { calls += std::to_string(v); });
    event.Raise(7);
    EXPECT_EQ(calls, "7");
    EXPECT_TRUE(hw.LogContains(LogLevel::Error, "Advertising event handler failed: handler broke"));
}

TEST(AdSdkEvent, ASubscriptionEndsWithItsOwnerAndMayOutliveTheEvent) {
    std::string calls;
    std::optional<AdSdkSubscription> late;
    {
        AdSdkEvent<> event;
        AdSdkSubscription first = event.Subscribe([&] {
            calls += "1";
            // This runs inside `Raise`, before the second handler's turn, so `calls` must stay "1"
            // and not become "12".
            late.reset();  // an earlier handler ends a later one's subscription
        });
        late = event.Subscribe([&] { calls += "2"; });
        {
            AdSdkSubscription scoped = event.Subscribe([&] { calls += "3"; });
            EXPECT_EQ(event.subscriberCount(), 3);
        }
        EXPECT_EQ(event.subscriberCount(), 2);
        event.Raise();
        EXPECT_EQ(calls, "1") << "an ended subscription is not called, even within the raise";
        EXPECT_FALSE(event.Subscribe(nullptr).subscribed());
        // A fresh subscription, still held when the block destroys the event, so the checks below
        // meet a handle whose event has gone.
        late = event.Subscribe([] {});
    }
    ASSERT_TRUE(late.has_value());
    EXPECT_FALSE(late->subscribed());
    late->Reset();  // the event is gone: nothing to do
}
