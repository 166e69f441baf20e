// PuzzleController: where the puzzle sits, what the camera shows of it, its background picture and
// the debug overlay of its areas.
#include <cmath>

#include "engine/PuzzleController.hpp"
#include "platform/Camera.hpp"
#include "platform/SceneObject.hpp"
#include "platform/Texture.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {
constexpr const char* kNoImage = "There's no source image passed (or puzzle generated)";
constexpr const char* kCantAnchor =
    "<b>PuzzleController: </b> <i> Can't set puzzle anchor</i>. Please ensure that you've called "
    "<i>Prepare</i> function heretofore.</br> Or just press 'RECALCULATE'";
constexpr const char* kNoCamera = "Please ensure that <i>_camera</i> exists";
constexpr float kBackgroundPixelsPerUnit = 100.f;

bool IsZero(Vec3 v) {
    return v.x == 0.f && v.y == 0.f && v.z == 0.f;
}
}  // namespace

SpriteDrawable* PuzzleController::GenerateBackground(std::shared_ptr<Texture> _image, bool _adjustToPuzzle,
                                                     bool _centerAnchoring) {
    if (!_image) {
        world().log.Info(kNoImage, &sceneObject());
        return nullptr;
    }
    SceneObject& background = world().CreateObject(_image->name + "_background");
    background.transform().SetParent(&transform(), true);
    // SetAnchor looks for the background only at child 0, so it has to stay the first child.
    background.transform().SetAsFirstSibling();

    SpriteDrawable& drawable = background.AddComponent<SpriteDrawable>();
    const RectF whole{0.f, 0.f, static_cast<float>(_image->width()), static_cast<float>(_image->height())};
    // The pivot is the image point that lies on the object's origin: its middle, or its top left
    // corner.
    const Vec2 pivot = _centerAnchoring ? Vec2(0.5f, 0.5f) : Vec2(0.f, 1.f);
    drawable.sprite = Sprite::Create(_image, whole, pivot, kBackgroundPixelsPerUnit);

    if (_adjustToPuzzle) {
        background.SetActive(true);
        // Measured before the scale changes: an image 800 pixels wide draws 8 units wide at scale
        // 1, so a puzzle 4 units wide gives a scale of 0.5.
        const Vec3 drawn = drawable.bounds().size();
        Transform& t = background.transform();
        const Vec3 scale = t.localScale();
        const Vec3 target = puzzleBounds.size();
        // An empty image has nothing to stretch.
        if (drawn.x > 0.f && drawn.y > 0.f)
            t.SetLocalScale({target.x / drawn.x, target.y / drawn.y, scale.z});
        t.SetLocalPosition({0.f, 0.f, 0.2f});
    }
    background.SetTag(kBackgroundTag);
    return &drawable;
}

// Moves the pieces and the background while the root stays put. A refused change returns the
// anchor still in force, so a caller can compare it with the one asked for.
PuzzleAnchor PuzzleController::SetAnchor(PuzzleAnchor _anchor) {
    if (_anchor == anchoring) return _anchor;
    if (IsZero(puzzleBounds.size())) {
        world().log.Info(kCantAnchor, &sceneObject());
        return anchoring;
    }
    const float f = _anchor == PuzzleAnchor::Center ? 0.5f : -0.5f;
    const Vec3 size = puzzleBounds.size();
    // For a box 8 by 6, Center shifts by (-4, 3) and the other anchor by (4, -3), so switching
    // there and back undoes the move.
    const Vec3 shift{-size.x * f, size.y * f, 0.f};
    for (PuzzlePiece& p : pieces)
        if (Transform* t = p.transform.get()) t->SetPosition(t->position() + shift);
    Transform& root = transform();
    if (root.childCount() > 0) {
        Transform& first = *root.GetChild(0);
        if (first.sceneObject().CompareTag(kBackgroundTag)) first.SetPosition(first.position() + shift);
    }
    anchoring = _anchor;
    return _anchor;
}

void PuzzleController::AlignWithCameraCenter(Camera* _camera, bool _centerAnchoring, bool changeCameraSize,
                                             float _cameraSizeTuner) {
    if (!_camera) _camera = Camera::Main();
    if (!_camera) {
        world().log.Info(kNoCamera, &sceneObject());
        return;
    }
    const Vec3 c = _camera->ViewportToWorldPoint({0.5f, 0.5f, _camera->nearClipPlane});
    Transform& root = transform();
    if (_centerAnchoring)
        root.SetPosition({c.x, c.y, 0.f});
    else
        root.SetPosition({c.x - puzzleBounds.center.x, c.y - puzzleBounds.center.y, root.position().z});

    if (_camera->orthographic && changeCameraSize) {
        // Counts an area and its gap on both sides: a puzzle 9 wide with areas of 5 and gaps of 1
        // gives 21; a quarter of that, 5.25, is rounded up to 6 before the tuner is added.
        const float width = puzzleBounds.size().x + (horizontalAreasSize.x + horizontalAreaOffset.x) * 2.f;
        _camera->orthographicSize = std::ceil(width * 0.25f) + _cameraSizeTuner;
    }
}

void PuzzleController::FitToScreen(Camera* _camera, ScreenAnchor _anchor) {
    if (_anchor == ScreenAnchor::None) return;
    if (!_camera) _camera = Camera::Main();
    if (!_camera) {
        world().log.Info(kNoCamera, &sceneObject());
        return;
    }
    // An unprepared puzzle has no box to fit (the size would collapse to zero).
    if (puzzleBounds.size().x <= 0.f) return;
    const Box3& B = puzzleBounds;
    Transform& cam = _camera->transform();
    // The size step below holds only with the box centred in the view, so the camera moves first.
    cam.SetPosition({B.center.x, B.center.y, cam.position().z});

    const float s = _camera->orthographicSize;
    const float vx = _camera->WorldToViewportPoint(B.max()).x;
    // Brings the box's right edge to the view's right edge: at size 5 with vx 1.2, the new size is
    // 5 + 0.2 * 5 * 2 = 7.
    _camera->orthographicSize = s + (vx - 1.f) * s * 2.f;

    // Read after the resize, which changes where the bottom edge appears.
    const float vy = _camera->WorldToViewportPoint(B.min()).y;
    const float g = _anchor == ScreenAnchor::TopLeft ? 1.f : _anchor == ScreenAnchor::Center ? 0.5f : 0.f;
    const float denominator = 0.5f - vy;
    if (denominator == 0.f) return;  // a box of no height: nothing to align
    const Vec3 p = cam.position();
    // For a box from y -6 to 0 in a view 10 high, vy is 0.2 and the denominator 0.3. TopLeft
    // lowers the camera by 2 so the tops meet, Center leaves it, and the remaining anchor raises
    // it by 2 so the bottoms meet.
    cam.SetPosition({p.x, p.y - vy * (B.center.y - g * B.min().y) / denominator, p.z});
}

void PuzzleController::DrawDebug() {
    DebugDraw& debug = world().debug;
    if (!debug.enabled) return;
    const ColorRGBA white = ColorRGBA::White();
    const ColorRGBA green = ColorRGBA::Green();
    for (int id : movedPieces)
        debug.AddBox(pieces[static_cast<size_t>(id)].Bounds(), id == currentPiece ? green : white);
    const Box3& B = puzzleBounds;
    debug.AddBox(B, ColorRGBA::Gray());

    const ColorRGBA area =
        isActiveAndEnabled() ? ColorRGBA(0.5f, 0.5f, 0.5f, 0.3f) : ColorRGBA(0.25f, 0.25f, 0.75f, 0.5f);
    const Vec3 hS = horizontalAreasSize, hO = horizontalAreaOffset;
    const Vec3 vS = verticalAreasSize, vO = verticalAreaOffset;
    if (decomposeToLeft)
        debug.AddBox(Box3({B.min().x - hO.x - hS.x * 0.5f, B.center.y + hO.y, hO.z}, hS), area);
    // Adding half the width makes the offset the gap between the edges: with the puzzle ending at
    // x 8, an offset of 1 and a width of 4, the centre is 11 and the area spans 9 to 13.
    if (decomposeToRight)
        debug.AddBox(Box3({B.max().x + hO.x + hS.x * 0.5f, B.center.y + hO.y, hO.z}, hS), area);
    if (decomposeToTop)
        debug.AddBox(Box3({B.center.x + vO.x, B.max().y + vS.y * 0.5f + vO.y, vO.z}, vS), area);
    // The y offset is subtracted here and added for the top, so a positive one moves both areas
    // away from the puzzle.
    if (decomposeToBottom)
        debug.AddBox(Box3({B.center.x + vO.x, B.min().y - vS.y * 0.5f - vO.y, vO.z}, vS), area);
}

}  // namespace tessaro
