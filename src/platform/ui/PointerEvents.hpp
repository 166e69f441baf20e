#pragma once
// Pointer events of the UI. A canvas finds the topmost raycast-target graphic under the pointer
// and hands the events to the nearest active PointerHandler component on it or its parents.
// The primary pointer is the mouse's left button, which a touch screen's first finger drives too.
//   enter / exit   the pointer came over / left the handler (hover)
//   down           the button went down over it
//   drag           the pointer moved while the button stays down after a down on it
//   up             the button went up after a down on it (wherever the pointer is)
//   click          up over the same handler that took the down
#include "platform/Math.hpp"

namespace tessaro {

class Canvas;

struct PointerEventData {
    Vec2 position{0.f};       // screen pixels, bottom-left origin
    Vec2 delta{0.f};          // movement since the previous frame
    Vec2 pressPosition{0.f};  // where the button went down
    bool isTouch = false;
    Canvas* canvas = nullptr;
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
};

}  // namespace tessaro
