/*
 * Finds a component's counterpart on a copied object by exact runtime type and rank, which relies
 * on both objects holding their components in the same order.
 */
#include "platform/ui/CloneRemap.hpp"

#include <typeinfo>

namespace tessaro {

Component* MapComponent(const CloneMap& map, const Component* original) {
    if (!original) return nullptr;
    const SceneObject& owner = original->sceneObject();
    SceneObject* copy = map.Map(&owner);
    if (!copy) return nullptr;
    const std::type_info& type = typeid(*original);
    // For the second of three components of one type the rank is 1, so the search below passes one
    // match.
    int rank = 0;
    for (const auto& c : owner.components()) {
        if (c.get() == original) break;
        const Component& each = *c;
        if (typeid(each) == type) ++rank;
    }
    for (const auto& c : copy->components()) {
        const Component& each = *c;
        if (typeid(each) != type) continue;
        if (rank == 0) return c.get();
        --rank;
    }
    return nullptr;
}

}  // namespace tessaro
