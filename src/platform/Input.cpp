/*
 * Keeps the input state that events write and the game reads: what is held, and what changed in
 * this frame. BeginFrame wipes the last frame's changes, so it has to run before the new frame's
 * events are fed in. The first finger down also acts as mouse button 0 and moves the mouse
 * position, so code that reads only the mouse works with touch too.
 */
#include "platform/Input.hpp"

#include <algorithm>

namespace tessaro {

namespace {
bool Has(const std::vector<Key>& keys, Key k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}
}  // namespace

bool Input::GetKeyUp(Key key) const {
    return Has(keysUp_, key);
}
bool Input::GetKeyDown(Key key) const {
    return Has(keysDown_, key);
}
bool Input::GetKeyDown(Key key, KeyMods mods) const {
    // The two lists run in parallel, so they must be filled and cleared together. The modifiers
    // are those of the moment of the press and must match exactly.
    for (size_t i = 0; i < keysDown_.size(); ++i)
        if (keysDown_[i] == key && keysDownMods_[i] == mods) return true;
    return false;
}
bool Input::GetKey(Key key) const {
    return Has(keysHeld_, key);
}

void Input::ClearEdges() {
    down_.fill(false);
    up_.fill(false);
    scroll_ = Vec2(0.f);
    pinch_ = 0.f;
    keysDown_.clear();
    keysDownMods_.clear();
    keysUp_.clear();
    text_.clear();
    dropped_.clear();
}

void Input::BeginFrame() {
    ClearEdges();
    // Touches that ended last frame leave; the rest start the frame without movement.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.deltaPosition = Vec2(0.f);
        t.phase = TouchPhase::Stationary;
    }
}

void Input::SetButton(int button, bool pressed) {
    if (!Valid(button)) return;
    size_t i = Index(button);
    // Edges come only from a change of state. A press and release within one frame leave both
    // edges set and the button not held, so a quick click is still seen.
    if (pressed && !held_[i]) down_[i] = true;
    if (!pressed && held_[i]) up_[i] = true;
    held_[i] = pressed;
}

void Input::MouseMoved(Vec2 position) {
    mousePosition_ = position;
    lastPointerTouch_ = false;
}

void Input::MouseButton(int button, bool pressed, Vec2 position) {
    mousePosition_ = position;
    lastPointerTouch_ = false;
    SetButton(button, pressed);
}

// Ended touches stay listed until the next BeginFrame; skipping them lets a finger id that is
// reused within the frame start a new touch.
Touch* Input::FindTouch(long long fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            return &t;
    return nullptr;
}

void Input::FingerDown(long long fingerId, Vec2 position) {
    if (FindTouch(fingerId)) return;
    touches_.push_back({fingerId, position, Vec2(0.f), TouchPhase::Began});
    lastPointerTouch_ = true;
    // Negative means no finger plays the mouse. Further fingers do not press the button, and when
    // the primary one lifts, those still down do not take its place.
    if (primaryFinger_ < 0) {
        primaryFinger_ = fingerId;
        mousePosition_ = position;
        SetButton(0, true);
    }
}

void Input::FingerMoved(long long fingerId, Vec2 position) {
    Touch* t = FindTouch(fingerId);
    if (!t) return;
    // Movement adds up over the frame: from 10 to 13 and then to 18 gives a delta of 8.
    t->deltaPosition += position - t->position;
    t->position = position;
    // A finger that lands and moves in one frame stays Began, so readers do not miss its start.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    lastPointerTouch_ = true;
    if (fingerId == primaryFinger_) mousePosition_ = position;
}

void Input::FingerUp(long long fingerId, Vec2 position) {
    Touch* t = FindTouch(fingerId);
    if (!t) return;
    t->deltaPosition += position - t->position;
    t->position = position;
    t->phase = TouchPhase::Ended;
    lastPointerTouch_ = true;
    if (fingerId == primaryFinger_) {
        mousePosition_ = position;
        primaryFinger_ = -1;
        SetButton(0, false);
    }
}

void Input::KeyPressed(Key key, KeyMods mods) {
    mods_ = mods;
    if (Has(keysWithheld_, key)) return;  // still the press the covering layer took
    // Repeated press events for a held key make no new edge.
    if (!Has(keysHeld_, key)) {
        keysHeld_.push_back(key);
        keysDown_.push_back(key);
        keysDownMods_.push_back(mods);
    }
}

void Input::KeyReleased(Key key, KeyMods mods) {
    mods_ = mods;
    std::erase(keysHeld_, key);
    // The release of a withheld key is not reported as a key-up; it only lets the next press count
    // again.
    if (std::erase(keysWithheld_, key) > 0) return;
    keysUp_.push_back(key);
}

// Held keys vanish without a key-up and are ignored until physically released. Held buttons and
// touches keep their state; only their edges go.
void Input::Withhold() {
    ClearEdges();
    for (Key k : keysHeld_)
        if (!Has(keysWithheld_, k)) keysWithheld_.push_back(k);
    keysHeld_.clear();
}

void Input::ReleaseAll() {
    // Going through SetButton gives each held button its up edge, whereas the keys below are
    // dropped without one.
    for (int b = 0; b < kMouseButtons; ++b) SetButton(b, false);
    for (Touch& t : touches_) t.phase = TouchPhase::Canceled;
    primaryFinger_ = -1;
    keysHeld_.clear();
    keysWithheld_.clear();
    mods_ = KeyMods::None;
}

}  // namespace tessaro
