/*
 * Looks up the RectTransform on the graphic's own object at each call.
 */
#include "platform/ui/Graphic.hpp"

#include "platform/SceneObject.hpp"
#include "platform/ui/RectTransform.hpp"

namespace tessaro {

RectTransform* Graphic::rectTransform() const {
    return sceneObject().GetComponent<RectTransform>();
}

}  // namespace tessaro
