#pragma once
// The listeners of rewarded videos, kept by the ads manager.
//
// Each listener is registered for an owner (usually the component that asked for the video) and is
// removed by owner, as a component adds its listener before asking for a video and removes it when
// called. Adding or removing replaces the list as a whole, so a notification in progress works on
// the list it began with (see Snapshot).
//
// A listener whose owner has been destroyed is never called: a video may end without a reward and
// leave its listener registered while the manager outlives the scene of that component.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Ref.hpp"
#include "platform/ads/AdSdkTypes.hpp"

namespace tessaro {

using OnRewardedVideoCallBack = std::function<void(const AdSdkPlacement&)>;

class RewardedVideoCallBacks {
  public:
    struct Listener {
        const void* owner = nullptr;
        std::weak_ptr<void> ownerLife;
        OnRewardedVideoCallBack callBack;
        bool ownerAlive() const { return !ownerLife.expired(); }
    };
    using List = std::vector<Listener>;

    RewardedVideoCallBacks() : list_(std::make_shared<const List>()) {}

    // Registers `callBack` for `owner`; the same owner may register more than once, and each
    // registration is called. An empty callBack is ignored.
    void Add(const LifeTracked& owner, OnRewardedVideoCallBack callBack);
    // Removes the latest registration of `owner`. False when it had none.
    bool Remove(const LifeTracked& owner);
    void RemoveAll(const LifeTracked& owner);
    void Clear();

    // The listeners registered now (owners already destroyed dropped from the count).
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    bool Contains(const LifeTracked& owner) const;

    // The list as it is at this moment; later changes make a new list and leave this one as it was.
    std::shared_ptr<const List> Snapshot() const { return list_; }

  private:
    // Builds the next list from the current one without the listeners of destroyed owners.
    List LiveCopy() const;
    std::shared_ptr<const List> list_;
};

}  // namespace tessaro
