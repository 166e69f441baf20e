#pragma once
// AdSdkEvent<Args...>: one event of the advertising SDK with its subscribed handlers.
// Subscribe returns an AdSdkSubscription; the handler stays subscribed until that is reset or
// destroyed, so a subscriber that dies can never be called. The subscription may outlive the event
// (or the whole SDK): it then does nothing.
//
// Raise calls the handlers subscribed when it began, in subscription order, skipping any that were
// unsubscribed since (by an earlier handler of the same raise). A handler that throws is logged and
// the others are still called.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Log.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace detail {
class AdSdkHandlerTable {
  public:
    virtual ~AdSdkHandlerTable() = default;
    virtual void Remove(int id) = 0;
};
}  // namespace detail

class AdSdkSubscription {
  public:
    AdSdkSubscription() = default;
    AdSdkSubscription(std::weak_ptr<detail::AdSdkHandlerTable> table, int id)
        : table_(std::move(table)), id_(id) {}
    AdSdkSubscription(AdSdkSubscription&& o) noexcept
        : table_(std::move(o.table_)), id_(std::exchange(o.id_, 0)) {}
    AdSdkSubscription& operator=(AdSdkSubscription&& o) noexcept {
        if (this != &o) {
            Reset();
            table_ = std::move(o.table_);
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    AdSdkSubscription(const AdSdkSubscription&) = delete;
    AdSdkSubscription& operator=(const AdSdkSubscription&) = delete;
    ~AdSdkSubscription() { Reset(); }

    // Unsubscribes the handler (nothing when the event is gone).
    void Reset() {
        if (auto table = table_.lock()) table->Remove(id_);
        table_.reset();
        id_ = 0;
    }
    bool subscribed() const { return id_ != 0 && !table_.expired(); }

  private:
    std::weak_ptr<detail::AdSdkHandlerTable> table_;
    int id_ = 0;
};

template <class... Args>
class AdSdkEvent {
  public:
    using Handler = std::function<void(Args...)>;

    AdSdkEvent() : table_(std::make_shared<Table>()) {}
    AdSdkEvent(const AdSdkEvent&) = delete;
    AdSdkEvent& operator=(const AdSdkEvent&) = delete;

    // An empty handler is not subscribed (the subscription returned is empty).
    [[nodiscard]] AdSdkSubscription Subscribe(Handler handler) {
        if (!handler) return {};
        auto entry = std::make_shared<Entry>();
        entry->id = ++table_->nextId;
        entry->handler = std::move(handler);
        table_->entries.push_back(entry);
        return AdSdkSubscription(table_, entry->id);
    }

    int subscriberCount() const { return static_cast<int>(table_->entries.size()); }

    // Called by the SDK on the main thread.
    void Raise(const Args&... args) const {
        const std::vector<std::shared_ptr<Entry>> snapshot = table_->entries;
        for (const auto& entry : snapshot) {
            if (!entry->subscribed) continue;
            try {
                entry->handler(args...);
            } catch (const std::exception& e) {
                Report(e.what());
            } catch (...) {
                Report("unknown exception");
            }
        }
    }

  private:
    struct Entry {
        int id = 0;
        bool subscribed = true;
        Handler handler;
    };
    struct Table final : detail::AdSdkHandlerTable {
        std::vector<std::shared_ptr<Entry>> entries;
        int nextId = 0;
        void Remove(int id) override {
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if ((*it)->id == id) {
                    (*it)->subscribed = false;
                    entries.erase(it);
                    return;
                }
        }
    };

    static void Report(const std::string& what) {
        if (World::Exists()) World::Get().log.Error("Advertising event handler failed: " + what);
    }

    std::shared_ptr<Table> table_;
};

}  // namespace tessaro
