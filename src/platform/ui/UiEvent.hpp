#pragma once
// UiEvent<Args...>: the event list of a widget (a button's click, a toggle's or slider's change,
// a dialog message's start action). Listeners run in the order they were added; a listener added
// or removed while the event runs takes effect from the next run.
//
// Two kinds of listener:
//   - bound to a component (AddListener(component, &Type::Method, fixed arguments...)): the scene's
//     bindings. It is skipped once the component is destroyed, and when the widget is copied with
//     its hierarchy it follows the copy of the component if the component was copied too.
//   - a plain function (AddListener(fn)): code that listens at run time. It belongs to this widget
//     only and is not copied with it, since it may hold pointers into the original.
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/Component.hpp"
#include "platform/Ref.hpp"
#include "platform/ui/CloneRemap.hpp"

namespace tessaro {

template <class... Args>
class UiEvent {
  public:
    using Fn = std::function<void(Args...)>;

    UiEvent() = default;
    // Moving keeps every listener (a vector of events that grows moves them).
    UiEvent(UiEvent&&) noexcept = default;
    UiEvent& operator=(UiEvent&&) noexcept = default;
    // A copy keeps the bound listeners only (see above).
    UiEvent(const UiEvent& other) : nextId_(other.nextId_) {
        for (const Entry& e : other.entries_)
            if (e.bound) entries_.push_back(e);
    }
    UiEvent& operator=(const UiEvent& other) {
        if (this != &other) {
            UiEvent copy(other);
            entries_ = std::move(copy.entries_);
            nextId_ = copy.nextId_;
        }
        return *this;
    }

    // Returns an id for RemoveListener.
    int AddListener(Fn fn) {
        Entry e;
        e.id = nextId_++;
        e.fn = [f = std::move(fn)](Component*, Args... a) { f(a...); };
        entries_.push_back(std::move(e));
        return entries_.back().id;
    }
    // A component's method that takes the event's arguments: AddListener(menu, &MainMenu::SetMusicActive).
    template <class T>
    requires std::is_base_of_v<Component, T>
    int AddListener(T& target, void (T::*method)(Args...)) {
        return AddBound(target, [method](Component* c, Args... a) { (static_cast<T*>(c)->*method)(a...); });
    }
    // A component's method with fixed arguments, for events without arguments:
    // onClick.AddListener(menu, &MainMenu::LoadLevel, 2).
    template <class T, class... P, class... V>
    requires(std::is_base_of_v<Component, T> && sizeof...(Args) == 0 && sizeof...(P) == sizeof...(V) &&
             sizeof...(P) > 0) int AddListener(T& target, void (T::*method)(P...), V&&... values) {
        auto fixed = std::make_tuple(std::decay_t<P>(std::forward<V>(values))...);
        return AddBound(target, [method, fixed](Component* c) {
            std::apply([&](const auto&... v) { (static_cast<T*>(c)->*method)(v...); }, fixed);
        });
    }

    void RemoveListener(int id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { entries_.clear(); }
    int listenerCount() const { return static_cast<int>(entries_.size()); }

    // Calls the listeners registered now, in order.
    void Invoke(Args... args) const {
        std::vector<Entry> snapshot = entries_;
        for (const Entry& e : snapshot) {
            if (e.bound) {
                Component* c = e.target.get();
                if (c) e.fn(c, args...);
            } else {
                e.fn(nullptr, args...);
            }
        }
    }

    // After the widget was copied with its hierarchy: bound listeners follow copied components.
    void Remap(const CloneMap& map) {
        for (Entry& e : entries_)
            if (e.bound) tessaro::Remap(e.target, map);
    }

  private:
    struct Entry {
        int id = 0;
        bool bound = false;
        Ref<Component> target;
        std::function<void(Component*, Args...)> fn;
    };
    int AddBound(Component& target, std::function<void(Component*, Args...)> fn) {
        Entry e;
        e.id = nextId_++;
        e.bound = true;
        e.target = Ref<Component>(&target);
        e.fn = std::move(fn);
        entries_.push_back(std::move(e));
        return entries_.back().id;
    }

    std::vector<Entry> entries_;
    int nextId_ = 1;
};

}  // namespace tessaro
