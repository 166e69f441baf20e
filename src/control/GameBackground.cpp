// GameController: the background picture (the faded image of the solution behind the pieces) and
// the camera fitted to it.
#include <algorithm>
#include <cmath>

#include "control/CameraController.hpp"
#include "control/GameController.hpp"
#include "platform/World.hpp"

namespace tessaro {

void GameController::PrepareBackground(Drawable* _background) {
    if (PuzzleController* p = puzzle.get(); !_background && p) {
        Transform& root = p->transform();
        if (root.childCount() > 0) {
            SceneObject& first = root.GetChild(0)->sceneObject();
            if (first.CompareTag("Puzzle_Background")) _background = first.GetComponent<Drawable>();
        }
    }
    if (!_background) {
        background.reset();
        return;
    }
    if (Drawable* held = background.get(); held && held != _background) held->sceneObject().SetActive(false);
    background = _background;
    _background->sceneObject().SetActive(true);

    // The drawable's own material, so the other users of a shared one keep their colour.
    Material& material = _background->material();
    backgroundColor_ = material.color;
    if (backgroundTransparency < 1.f) {
        backgroundColor_.a = backgroundTransparency;
        material.color = backgroundColor_;
    }
}

void GameController::ShowBackground() {
    Drawable* bg = background.get();
    if (!bg || backgroundColor_.a >= 1.f) return;
    // Real time: neither a pause nor an advert that holds the clock leaves the picture faint, and
    // the fade ends at the full picture rather than creeping towards it.
    const float t = std::min(world().time.unscaledDeltaTime(), 1.f);
    backgroundColor_.a += (1.f - backgroundColor_.a) * t;
    if (backgroundColor_.a > 0.995f) backgroundColor_.a = 1.f;
    bg->material().color = backgroundColor_;
}

void GameController::AlignCameraWithBackground(float _sizeTuner) {
    CameraController* cc = cameraScript_.get();
    Camera* cam = gameCamera.get();
    Drawable* bg = background.get();
    if (!cc || !cam || !bg) return;
    cc->SetEnabled(false);
    const float aspect = cam->aspect();
    const float width = bg->bounds().size().x;
    cam->orthographicSize = aspect > 1.f ? width / (2.f * aspect) + _sizeTuner : width - aspect + _sizeTuner;
    cc->ReturnCamera(false);
    cc->SetInitialZoom(cam->orthographicSize);
    cc->SetEnabled(true);
}

void GameController::AdjustBackground() {
    Drawable* bg = background.get();
    PuzzleController* p = puzzle.get();
    if (!bg || !p) return;
    Transform& root = p->transform();
    Transform& t = bg->transform();
    t.SetParent(&root, true);
    t.SetAsFirstSibling();
    t.SetLocalPosition({0.f, 0.f, 0.2f});

    if (!dynamic_cast<SpriteDrawable*>(bg)) return;
    const Quat rootRotation = root.rotation();
    root.SetLocalRotation(Quat(1.f, 0.f, 0.f, 0.f));
    t.SetLocalRotation(Quat(1.f, 0.f, 0.f, 0.f));
    t.SetLocalScale({1.f, 1.f, 1.f});

    const Box3 drawn = bg->bounds();
    const Box3& target = p->puzzleBounds;
    const Vec3 drawnSize = drawn.size();
    if (drawnSize.x > 0.f && drawnSize.y > 0.f)
        t.SetLocalScale({target.size().x / drawnSize.x, target.size().y / drawnSize.y, t.localScale().z});

    // A picture whose pivot does not match the puzzle's anchoring lies off by up to its half size:
    // line its left and top edges up with the puzzle's.
    const Box3 scaled = bg->bounds();
    const float dx = target.min().x - scaled.min().x;
    const float dy = target.max().y - scaled.max().y;
    if (std::abs(dx) > 1.f || std::abs(dy) > 1.f) {
        const Vec3 at = t.position();
        t.SetPosition({at.x + dx, at.y + dy, at.z});
    }
    root.SetLocalRotation(rootRotation);
}

}  // namespace tessaro
