#pragma once
// Ref<T>: a reference to a scene object, component or transform that turns empty when its target is
// destroyed. Fields of components that point at things another component may destroy are Refs.
#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/Assert.hpp"

namespace tessaro {

// Base of everything a Ref can point at: it owns the token whose expiry marks destruction.
class LifeTracked {
  public:
    LifeTracked() = default;
    // A copy is a new thing with a life of its own.
    LifeTracked(const LifeTracked&) : life_(std::make_shared<char>()) {}
    LifeTracked& operator=(const LifeTracked&) { return *this; }
    virtual ~LifeTracked() = default;

    std::weak_ptr<void> LifeToken() const { return life_; }

  private:
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target) {
        if (target_) life_ = target_->LifeToken();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    // The target, or nullptr once it is destroyed (or when the Ref was never set).
    T* get() const { return (target_ && !life_.expired()) ? target_ : nullptr; }
    T* operator->() const {
        T* t = get();
        TESSARO_ASSERT(t, "a Ref used after its target was destroyed, or never set");
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    void reset() {
        target_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    T* target_ = nullptr;
    std::weak_ptr<void> life_;
};

}  // namespace tessaro
