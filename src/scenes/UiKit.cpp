/*
 * Builds the elements of a screen by creating scene objects under a parent and adding their
 * components. The larger makers are put together from the smaller ones: a button is a panel with a
 * label or icon on it, and a dialog is a shade holding a panel, a title and perhaps a close
 * button. Children are created from back to front, and most makers return the component a caller
 * goes on to set up, such as the Button or the fill image. Two small components work later, while
 * the screen is in use: one hides a panel, the other keeps a toggle in step with another.
 */
#include "scenes/UiKit.hpp"

#include <algorithm>
#include <cmath>

#include "scenes/ButtonSounds.hpp"
#include "scenes/GameAssets.hpp"

namespace tessaro::scenes::ui {

namespace {
// The anchor is a single point, so the size delta is the element's own size and does not follow
// the parent's.
RectTransform& AddRect(SceneObject& o, const Place& place) {
    auto& rt = o.AddComponent<RectTransform>();
    rt.SetAnchor(place.anchor);
    rt.pivot = place.pivot;
    rt.anchoredPosition = place.position;
    rt.sizeDelta = place.size;
    return rt;
}

// Sprite sizes are whole numbers of at least 2, so a very thin element still gets a usable sprite:
// 25.6 becomes 26 and 0.3 becomes 2.
int Px(float units) {
    return std::max(2, static_cast<int>(std::lround(units)));
}
}  // namespace

// A screen of 1280 × 720 is scaled by 0.9, the smaller of its two ratios to 800, which gives a
// canvas of about 1422 × 800 units. The 800 × 800 square therefore fits on any screen.
SceneObject& MakeCanvas(World& world, std::string name, int sortingOrder) {
    SceneObject& o = world.CreateObject(std::move(name));
    auto& canvas = o.AddComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {800.f, 800.f};
    canvas.screenMatchMode = ScreenMatchMode::Expand;
    canvas.sortingOrder = sortingOrder;
    o.AddComponent<RectTransform>().Stretch();
    // The click sound is looked up once, while the canvas is being built.
    o.AddComponent<ButtonSounds>().click = GameAssets::Of(world).Sound("click");
    return o;
}

// The world is taken from the parent, so a new element joins the world its parent is in.
SceneObject& MakeElement(Transform& parent, std::string name, const Place& place) {
    SceneObject& o = parent.sceneObject().world().CreateObject(std::move(name), &parent);
    AddRect(o, place);
    return o;
}

// Takes no Place because its size comes from the parent, and it follows when the parent is
// resized.
SceneObject& MakeFill(Transform& parent, std::string name, float inset) {
    SceneObject& o = parent.sceneObject().world().CreateObject(std::move(name), &parent);
    o.AddComponent<RectTransform>().Stretch(inset);
    return o;
}

Image& MakePanel(Transform& parent, std::string name, const Place& place, ColorRGBA color, int radius) {
    SceneObject& o = MakeElement(parent, std::move(name), place);
    auto& img = o.AddComponent<Image>();
    // The sprite is made for the size given here. Changing the element's size later does not make
    // a new one, so its corners may no longer fit.
    if (radius > 0) img.sprite = RoundedSprite(Px(place.size.x), Px(place.size.y), radius);
    img.color = color;
    return img;
}

Image& MakeShade(Transform& parent, std::string name, ColorRGBA color) {
    SceneObject& o = MakeFill(parent, std::move(name));
    auto& img = o.AddComponent<Image>();
    img.color = color;
    img.raycastTarget = true;
    return img;
}

Label& MakeLabel(Transform& parent, std::string name, std::string text, const Place& place, int fontSize,
                 TextAnchor alignment, ColorRGBA color, bool bold) {
    SceneObject& o = MakeElement(parent, std::move(name), place);
    auto& label = o.AddComponent<Label>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.alignment = alignment;
    label.color = color;
    label.bold = bold;
    return label;
}

// Icons leave the pointer to what lies under them, so a press on a button's icon reaches the
// button's background. The aspect is kept, so an oblong place does not stretch the icon.
Image& MakeIcon(Transform& parent, std::string name, Icon icon, const Place& place, ColorRGBA color) {
    SceneObject& o = MakeElement(parent, std::move(name), place);
    auto& img = o.AddComponent<Image>();
    img.sprite = IconSprite(icon);
    img.preserveAspect = true;
    img.color = color;
    img.raycastTarget = false;
    return img;
}

Button& MakeButton(Transform& parent, std::string name, std::string text, const Place& place, ColorRGBA color,
                   int fontSize) {
    Image& bg = MakePanel(parent, std::move(name), place, color,
                          static_cast<int>(std::min(place.size.y * 0.3f, 24.f)));
    SceneObject& o = bg.sceneObject();
    auto& button = o.AddComponent<Button>();
    button.targetGraphic = &bg;
    // The text is 16 units narrower than the button, which leaves 8 free at each side.
    Place textPlace{{0.5f, 0.5f}, {0.f, 0.f}, {place.size.x - 16.f, place.size.y}};
    MakeLabel(o.transform(), "Text", std::move(text), textPlace, fontSize, TextAnchor::MiddleCenter,
              palette::kText, true);
    return button;
}

// The radius is half the height up to 40, so a square place of up to 80 units makes a round
// button: 64 gives 32.
Button& MakeIconButton(Transform& parent, std::string name, Icon icon, const Place& place, ColorRGBA color) {
    Image& bg = MakePanel(parent, std::move(name), place, color,
                          static_cast<int>(std::min(place.size.y * 0.5f, 40.f)));
    SceneObject& o = bg.sceneObject();
    auto& button = o.AddComponent<Button>();
    button.targetGraphic = &bg;
    MakeIcon(o.transform(), "Icon", icon, {{0.5f, 0.5f}, {0.f, 0.f}, place.size * 0.7f});
    return button;
}

Toggle& MakeIconToggle(Transform& parent, std::string name, Icon icon, const Place& place, ColorRGBA color) {
    Image& bg = MakePanel(parent, std::move(name), place, color,
                          static_cast<int>(std::min(place.size.y * 0.5f, 40.f)));
    SceneObject& o = bg.sceneObject();
    auto& toggle = o.AddComponent<Toggle>();
    toggle.targetGraphic = &bg;
    // Off look underneath: the icon dimmed and crossed out. The toggle shows its graphic, a cover
    // with the bright icon, while it is on.
    MakeIcon(o.transform(), "Icon", icon, {{0.5f, 0.5f}, {0.f, 0.f}, place.size * 0.7f}, palette::kMuted);
    // Created after the dimmed icon and before the cover, so the cross lies over the one and under
    // the other.
    MakeIcon(o.transform(), "Off", Icon::Close, {{0.5f, 0.5f}, {0.f, 0.f}, place.size * 0.8f},
             palette::kDanger);
    // The cover has the background's size, colour and radius, so it hides the off look completely.
    // This needs an opaque colour, as a translucent one would let the cross show through.
    Image& onCover = MakePanel(o.transform(), "On", {{0.5f, 0.5f}, {0.f, 0.f}, place.size}, color,
                               static_cast<int>(std::min(place.size.y * 0.5f, 40.f)));
    // The cover lets the pointer through to the background, which is the toggle's target graphic.
    onCover.raycastTarget = false;
    MakeIcon(onCover.sceneObject().transform(), "Icon", icon, {{0.5f, 0.5f}, {0.f, 0.f}, place.size * 0.7f});
    toggle.graphic = &onCover;
    return toggle;
}

// The parts are laid out from the height. At a height of 50 the box is 40 wide and centred 25 from
// the left, and the text starts at 55 and takes the rest of the width.
Toggle& MakeTextToggle(Transform& parent, std::string name, std::string text, const Place& place) {
    SceneObject& o = MakeElement(parent, std::move(name), place);
    auto& toggle = o.AddComponent<Toggle>();
    Image& box =
        MakePanel(o.transform(), "Box",
                  {{0.f, 0.5f}, {place.size.y * 0.5f, 0.f}, {place.size.y * 0.8f, place.size.y * 0.8f}},
                  palette::kPanelLight, 10);
    box.raycastTarget = true;
    toggle.targetGraphic = &box;
    Image& check =
        MakeIcon(box.sceneObject().transform(), "Check", Icon::Check,
                 {{0.5f, 0.5f}, {0.f, 0.f}, {place.size.y * 0.7f, place.size.y * 0.7f}}, palette::kAccent);
    toggle.graphic = &check;
    // The pivot is on the label's left edge, so its position says where the text begins.
    Label& l = MakeLabel(o.transform(), "Text", std::move(text),
                         {{0.f, 0.5f},
                          {place.size.y * 1.1f, 0.f},
                          {place.size.x - place.size.y * 1.1f, place.size.y},
                          {0.f, 0.5f}},
                         26, TextAnchor::MiddleLeft);
    // The text takes the pointer as well as the box, and the toggle sits on their common parent,
    // so the words are part of the switch.
    l.raycastTarget = true;
    return toggle;
}

Slider& MakeSlider(Transform& parent, std::string name, const Place& place, float minValue, float maxValue,
                   bool wholeNumbers) {
    SceneObject& o = MakeElement(parent, std::move(name), place);
    auto& track = o.AddComponent<Image>();
    track.sprite =
        RoundedSprite(Px(place.size.x), Px(place.size.y * 0.4f), static_cast<int>(place.size.y * 0.2f));
    track.color = palette::kPanelLight;
    auto& slider = o.AddComponent<Slider>();
    // The track is on the slider's own object and is the only part here that leaves the pointer
    // on; the fill and handle turn it off.
    slider.targetGraphic = &track;
    SceneObject& fillArea = MakeFill(o.transform(), "Fill Area");
    SceneObject& fill = MakeFill(fillArea.transform(), "Fill");
    auto& fillImg = fill.AddComponent<Image>();
    fillImg.color = palette::kAccent;
    fillImg.raycastTarget = false;
    auto* fillRt = fill.GetComponent<RectTransform>();
    // The fill spans the middle 40% of the height, from 15 to 35 when the slider is 50 high. Both
    // x anchors are 0 and the size delta is zero, so it starts with no width.
    fillRt->anchorMin = {0.f, 0.3f};
    fillRt->anchorMax = {0.f, 0.7f};
    fillRt->sizeDelta = {0.f, 0.f};
    // A square as wide as the slider is high, created after the fill so that it lies over it.
    SceneObject& handle =
        MakeElement(o.transform(), "Handle", {{0.f, 0.5f}, {0.f, 0.f}, {place.size.y, place.size.y}});
    auto& handleImg = handle.AddComponent<Image>();
    handleImg.sprite = DiscSprite(Px(place.size.y));
    handleImg.color = palette::kText;
    handleImg.raycastTarget = false;
    slider.fillRect = fillRt;
    slider.handleRect = handle.GetComponent<RectTransform>();
    // Only the range is set here. The starting value is left to the caller.
    slider.minValue = minValue;
    slider.maxValue = maxValue;
    slider.wholeNumbers = wholeNumbers;
    return slider;
}

Image& MakeProgressBar(Transform& parent, std::string name, const Place& place, ColorRGBA color) {
    Image& back = MakePanel(parent, std::move(name), place, palette::kPanelLight,
                            static_cast<int>(place.size.y * 0.5f));
    back.raycastTarget = false;
    Image& fill =
        MakePanel(back.sceneObject().transform(), "Fill", {{0.5f, 0.5f}, {0.f, 0.f}, place.size - Vec2(8.f)},
                  color, static_cast<int>((place.size.y - 8.f) * 0.5f));
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Horizontal;
    // The bar starts empty, and the caller moves it by setting fillAmount on the returned image.
    fill.fillAmount = 0.f;
    fill.raycastTarget = false;
    return fill;
}

void ClosePanel::Close() {
    // Does nothing when the reference is unset or its object is gone. The panel is only made
    // inactive, so it can be shown again.
    if (SceneObject* p = panel.get()) p->SetActive(false);
}

void MirrorToggle::Follow() {
    Toggle* from = source.get();
    Toggle* to = sceneObject().GetComponent<Toggle>();
    // Set without notifying, so following the source does not run this toggle's listeners as if
    // the player had pressed it. It copies one way only: a press on this toggle lasts only if its
    // listener also changes the source, otherwise the next update puts it back.
    if (from && to && to->isOn() != from->isOn()) to->SetIsOnWithoutNotify(from->isOn());
}

Transform& MakeDialog(Transform& canvas, std::string name, std::string title, Vec2 size, SceneObject*& root,
                      const DialogLook& look) {
    Image& shade = MakeShade(canvas, std::move(name), look.shadeColor);
    // The panel is a child of the shade, so showing or hiding the root does both at once.
    root = &shade.sceneObject();
    Image& panel =
        MakePanel(root->transform(), "Panel", {look.anchor, look.position, size}, palette::kPanel, 28);
    Transform& p = panel.sceneObject().transform();
    // The title leaves room for the close button on both sides, so that it stays centred.
    const float titleWidth = size.x - (look.closeButton ? 140.f : 40.f);
    // The title is 70 high and centred 56 below the panel's top, so it takes up 21 to 91 units
    // from the top, and contents belong below that.
    MakeLabel(p, "Title", std::move(title), {{0.5f, 1.f}, {0.f, -56.f}, {titleWidth, 70.f}}, 40,
              TextAnchor::MiddleCenter, look.titleColor, true);
    if (look.closeButton) {
        // The closer sits on the root, not on the button, so other buttons of the dialog can find
        // it there and use it too.
        auto& closer = root->AddComponent<ClosePanel>();
        closer.panel = root;
        MakeIconButton(p, "Close", Icon::Close, {{1.f, 1.f}, {-50.f, -50.f}, {64.f, 64.f}},
                       palette::kPanelLight)
            .onClick.AddListener(closer, &ClosePanel::Close);
    }
    // Hidden once it is built, so callers add their contents to an inactive dialog and show it
    // through root.
    root->SetActive(false);
    return p;
}

}  // namespace tessaro::scenes::ui
