/*
 * Keeps one piece's home placement and drawable, and carries the piece to a target over several
 * frames. The constructor takes home from the current local placement, so the piece must lie at
 * home when the record is made. A glide whose target equals the home position calls Assemble on
 * arrival; a stopped one does not.
 */
#include "engine/PuzzlePiece.hpp"

#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

PuzzlePiece::PuzzlePiece(Transform& _transform, std::shared_ptr<Material> _materialAssembled)
    : transform(&_transform),
      startPosition(_transform.localPosition()),
      startRotation(_transform.localRotation()),
      renderer(_transform.sceneObject().GetComponent<Drawable>()),
      materialAssembled(std::move(_materialAssembled)) {
    // Bounds reads transform and renderer, so both have to be set before this call.
    const Box3 b = Bounds();
    size = b.size();
    imageCenterLocal = _transform.InverseTransformPoint(b.center);
}

Box3 PuzzlePiece::Bounds() const {
    if (Drawable* d = renderer.get()) return d->bounds();
    Box3 b;
    if (Transform* t = transform.get()) b.center = t->position();
    return b;
}

Vec2 PuzzlePiece::GetPieceCenterOffset() const {
    Transform* t = transform.get();
    if (!t) return Vec2(0.f);
    const Vec3 c = Bounds().center;
    const Vec3 p = t->position();
    return {c.x - p.x, c.y - p.y};
}

FrameRoutine PuzzlePiece::Move(Vec3 _targetPosition, bool _inLocalSpace, float _movementTime) {
    targetPosition = _targetPosition;
    // Read once before the loop: a later StopGlide call ends this glide at its next step, while
    // glides begun after that call read the new count and run.
    const unsigned stops = glidesStopped_;
    Vec3 velocity(0.f);
    for (;;) {
        if (glidesStopped_ != stops) co_return;  // picked up or joined: the piece stays
        // Fetched anew each frame, because the object can be destroyed while the routine waits.
        Transform* t = transform.get();
        if (!t) co_return;  // the piece's object went away
        const Vec3 current = _inLocalSpace ? t->localPosition() : t->position();
        // Every glide of this piece follows the latest target, so a newer glide retargets this one.
        const Vec3 target = targetPosition;
        const Vec3 d = current - target;
        // Squared lengths are compared: 0.01 is 0.1 times 0.1.
        if (glm::dot(d, d) <= 0.01f) {
            if (_inLocalSpace)
                t->SetLocalPosition(target);
            else
                t->SetPosition(target);
            if (Equal(target, startPosition)) Assemble();
            co_return;
        }
        const Vec3 next = SmoothDamp(current, target, velocity, _movementTime, World::Get().time.deltaTime());
        if (_inLocalSpace)
            t->SetLocalPosition(next);
        else
            t->SetPosition(next);
        NextFrame nextFrame;
        co_await nextFrame;
    }
}

void PuzzlePiece::Assemble() {
    Transform* t = transform.get();
    if (!t) return;
    if (t->childCount() > 0) t->GetChild(0)->sceneObject().SetActive(false);
    if (Drawable* d = renderer.get(); d && materialAssembled) d->SetSharedMaterial(materialAssembled);
}

}  // namespace tessaro
