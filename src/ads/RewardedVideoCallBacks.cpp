/*
 * Keeps rewarded-video listeners in an immutable shared list. Add, Remove and RemoveAll edit a
 * fresh copy from LiveCopy and then swap the pointer, so a Snapshot holder can go on iterating
 * while a callback changes the registrations.
 */
#include "ads/RewardedVideoCallBacks.hpp"

#include <algorithm>

namespace tessaro {

RewardedVideoCallBacks::List RewardedVideoCallBacks::LiveCopy() const {
    List next;
    next.reserve(list_->size() + 1);
    for (const Listener& l : *list_)
        if (l.ownerAlive()) next.push_back(l);
    return next;
}

void RewardedVideoCallBacks::Add(const LifeTracked& owner, OnRewardedVideoCallBack callBack) {
    if (!callBack) return;
    List next = LiveCopy();
    next.push_back(Listener{&owner, owner.LifeToken(), std::move(callBack)});
    list_ = std::make_shared<const List>(std::move(next));
}

bool RewardedVideoCallBacks::Remove(const LifeTracked& owner) {
    // Dropping dead owners first keeps a new object that reuses a dead one's address from matching
    // the old registration.
    List next = LiveCopy();
    auto it = std::find_if(next.rbegin(), next.rend(), [&](const Listener& l) { return l.owner == &owner; });
    if (it == next.rend()) return false;
    // A reverse iterator's base() is one place past its element, so std::next(it).base() points at
    // the match itself: for the element at index 1 it gives index 1, not 2.
    next.erase(std::next(it).base());
    list_ = std::make_shared<const List>(std::move(next));
    return true;
}

void RewardedVideoCallBacks::RemoveAll(const LifeTracked& owner) {
    List next = LiveCopy();
    std::erase_if(next, [&](const Listener& l) { return l.owner == &owner; });
    list_ = std::make_shared<const List>(std::move(next));
}

void RewardedVideoCallBacks::Clear() {
    list_ = std::make_shared<const List>();
}

std::size_t RewardedVideoCallBacks::size() const {
    return static_cast<std::size_t>(
        std::count_if(list_->begin(), list_->end(), [](const Listener& l) { return l.ownerAlive(); }));
}

bool RewardedVideoCallBacks::Contains(const LifeTracked& owner) const {
    return std::any_of(list_->begin(), list_->end(),
                       [&](const Listener& l) { return l.owner == &owner && l.ownerAlive(); });
}

}  // namespace tessaro
