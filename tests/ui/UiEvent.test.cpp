#include "platform/ui/UiEvent.hpp"

#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "platform/ui/Button.hpp"

namespace tessaro {
namespace {

using test::HeadlessWorld;

// A scene component that buttons are bound to.
class Counter : public Cloneable<Counter> {
  public:
    int hits = 0;
    int last = -1;
    void Hit() { ++hits; }
    void HitWith(int v) {
        ++hits;
        last = v;
    }
};

TEST(UiEvent, ListenersRunInOrderAndChangesWaitForTheNextRun) {
    UiEvent<int> event;
    std::vector<std::string> calls;
    int second = 0;
    event.AddListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
    second = event.AddListener([&](int v) {
        calls.push_back("b" + std::to_string(v));
        event.RemoveListener(second);  // removes itself while the event runs
        event.AddListener([&](int w) { calls.push_back("c" + std::to_string(w)); });
    });
    event.Invoke(1);
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "c2"}));
}

TEST(UiEvent, MovingKeepsEveryListener) {
    // Events held in a growing vector (a dialog's messages) move, and must not lose listeners.
    std::vector<UiEvent<>> events(1);
    int calls = 0;
    events[0].AddListener([&] { ++calls; });
    events.resize(64);
    events[0].Invoke();
    EXPECT_EQ(calls, 1);
}

TEST(UiEvent, BoundListenerIsSkippedOnceItsComponentIsDestroyed) {
    HeadlessWorld hw;
    SceneObject& o = hw.world().CreateObject("target");
    Counter& counter = o.AddComponent<Counter>();
    UiEvent<> event;
    event.AddListener(counter, &Counter::Hit);
    event.AddListener(counter, &Counter::HitWith, 5);
    event.Invoke();
    EXPECT_EQ(counter.hits, 2);
    EXPECT_EQ(counter.last, 5);
    hw.world().Destroy(&o);
    hw.Step();
    event.Invoke();  // must not touch the destroyed component
    EXPECT_EQ(event.listenerCount(), 2);
}

TEST(UiEvent, CopiedButtonCallsTheCopiedComponentAndKeepsOutsideTargets) {
    HeadlessWorld hw;
    World& world = hw.world();
    SceneObject& outside = world.CreateObject("manager");
    Counter& manager = outside.AddComponent<Counter>();

    SceneObject& popup = world.CreateObject("popup");
    Counter& own = popup.AddComponent<Counter>();
    SceneObject& buttonObject = world.CreateObject("yes", &popup.transform());
    Button& button = buttonObject.AddComponent<Button>();
    button.onClick.AddListener(own, &Counter::Hit);
    button.onClick.AddListener(manager, &Counter::HitWith, 3);
    int plain = 0;
    button.onClick.AddListener([&] { ++plain; });

    SceneObject& copy = world.Instantiate(popup);
    Counter& copyOwn = *copy.GetComponent<Counter>();
    Button& copyButton = *copy.transform().GetChild(0)->sceneObject().GetComponent<Button>();
    copyButton.Press();
    EXPECT_EQ(copyOwn.hits, 1);  // the copy's own component
    EXPECT_EQ(own.hits, 0);      // not the template's
    EXPECT_EQ(manager.last, 3);  // a target outside the copied tree stays
    EXPECT_EQ(plain, 0);         // run-time listeners stay with the original
    EXPECT_EQ(copyButton.onClick.listenerCount(), 2);
}

}  // namespace
}  // namespace tessaro
