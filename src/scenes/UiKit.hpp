#pragma once
// Building blocks of the game's screens: canvases, panels, labels, buttons, toggles and sliders
// with one consistent look. Sizes and positions are in the canvas's reference units; the canvases
// use a square reference area of 800 × 800 that expands along the longer side of the screen, so a
// layout works on a phone held upright or sideways and in any window.
#include <functional>
#include <memory>
#include <string>

#include "platform/World.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Toggle.hpp"
#include "scenes/Icons.hpp"

namespace tessaro::scenes::ui {

namespace palette {
inline constexpr ColorRGBA kPanel{0.07f, 0.13f, 0.19f, 0.94f};
inline constexpr ColorRGBA kPanelLight{0.13f, 0.22f, 0.30f, 0.96f};
inline constexpr ColorRGBA kButton{0.16f, 0.47f, 0.64f, 1.f};
inline constexpr ColorRGBA kAccent{0.98f, 0.62f, 0.20f, 1.f};
inline constexpr ColorRGBA kGood{0.30f, 0.70f, 0.36f, 1.f};
inline constexpr ColorRGBA kDanger{0.84f, 0.30f, 0.28f, 1.f};
inline constexpr ColorRGBA kText{1.f, 1.f, 1.f, 1.f};
inline constexpr ColorRGBA kMuted{0.75f, 0.82f, 0.88f, 1.f};
inline constexpr ColorRGBA kShade{0.f, 0.f, 0.f, 0.55f};
}  // namespace palette

// Where an element sits: a normalised anchor point of its parent, the offset of its pivot from
// there, its size and its pivot (by default the element's centre).
struct Place {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{0.f, 0.f};
    Vec2 size{100.f, 100.f};
    Vec2 pivot{0.5f, 0.5f};
};

// A canvas whose buttons and switches click (the click sound of the game's assets).
SceneObject& MakeCanvas(World& world, std::string name, int sortingOrder = 0);
// An empty element.
SceneObject& MakeElement(Transform& parent, std::string name, const Place& place);
// An element that fills its parent, inset on every side.
SceneObject& MakeFill(Transform& parent, std::string name, float inset = 0.f);
// A rounded panel (or a plain rectangle with radius 0) in a colour.
Image& MakePanel(Transform& parent, std::string name, const Place& place, ColorRGBA color, int radius = 18);
// A full-screen shade that also takes the pointer, so nothing under a dialog can be pressed.
Image& MakeShade(Transform& parent, std::string name, ColorRGBA color = palette::kShade);
Label& MakeLabel(Transform& parent, std::string name, std::string text, const Place& place, int fontSize = 28,
                 TextAnchor alignment = TextAnchor::MiddleCenter, ColorRGBA color = palette::kText,
                 bool bold = false);
Image& MakeIcon(Transform& parent, std::string name, Icon icon, const Place& place,
                ColorRGBA color = palette::kText);
// A rounded button with a text, an icon, or both (icon left of the text).
Button& MakeButton(Transform& parent, std::string name, std::string text, const Place& place,
                   ColorRGBA color = palette::kButton, int fontSize = 28);
Button& MakeIconButton(Transform& parent, std::string name, Icon icon, const Place& place,
                       ColorRGBA color = palette::kButton);
// A switch with an icon: bright while on, crossed out while off.
Toggle& MakeIconToggle(Transform& parent, std::string name, Icon icon, const Place& place,
                       ColorRGBA color = palette::kButton);
// A labelled switch for settings panels.
Toggle& MakeTextToggle(Transform& parent, std::string name, std::string text, const Place& place);
Slider& MakeSlider(Transform& parent, std::string name, const Place& place, float minValue, float maxValue,
                   bool wholeNumbers);
// A bar whose fill amount shows progress; returns the fill image.
Image& MakeProgressBar(Transform& parent, std::string name, const Place& place,
                       ColorRGBA color = palette::kAccent);

// Hides `panel` when Close is called: what a dialog's close and cancel buttons call.
class ClosePanel : public Component {
  public:
    Ref<SceneObject> panel;
    void Close();
};

// Keeps the toggle on its object showing the state of `source` (a second switch of the same
// setting): from the moment it shows and every frame while it does, so it is right whichever way
// the setting was set (a restore at start sets it without notifying anyone).
class MirrorToggle : public Component {
  public:
    Ref<Toggle> source;

  protected:
    void OnEnable() override { Follow(); }
    void Update() override { Follow(); }

  private:
    void Follow();
};

struct DialogLook {
    ColorRGBA titleColor = palette::kText;
    ColorRGBA shadeColor = palette::kShade;
    Vec2 anchor{0.5f, 0.5f};  // where the panel sits on the canvas
    Vec2 position{0.f, 0.f};
    bool closeButton = false;  // a close icon at the top right, with a ClosePanel on the shade
};
// A dialog: a panel with its title on a shade over the whole canvas, hidden at first. `root` is
// set to the shade, the object to show and hide; the panel's transform is returned for its
// contents.
Transform& MakeDialog(Transform& canvas, std::string name, std::string title, Vec2 size, SceneObject*& root,
                      const DialogLook& look = {});

}  // namespace tessaro::scenes::ui
