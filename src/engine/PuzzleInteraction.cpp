// PuzzleController: the interaction state machine, one call per frame.
//
//   Idle     --press on a loose piece-->  Holding (DragPiece)
//   Holding  --pressed-->                 follow, turn, tilt (None or RotatePiece)
//   Holding  --released-->                lower, join, send home or drop (ReturnPiece / DropPiece) -> Idle
//   no loose piece left                   PuzzleAssembled, whatever the input
#include <algorithm>
#include <cmath>

#include "engine/PuzzleController.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {
// Seconds in which the drag tilt covers about two thirds of the way to its target.
constexpr float kDragTiltEasing = 0.08f;
}  // namespace

PuzzleState PuzzleController::ProcessPuzzle(Vec3 _pointerPosition, bool _dragInput,
                                            float _rotationDirection) {
    if (IsAssembled()) return PuzzleState::PuzzleAssembled;
    state = PuzzleState::None;
    float px = _pointerPosition.x;
    float py = _pointerPosition.y;

    // A held object that went away (destroyed by someone else) lets go of the piece as well, so
    // the next press can pick again.
    if (currentPiece >= 0 && !currentObject) currentPiece = -1;

    // Pick.
    bool picked = false;
    if (_dragInput && currentPiece < 0) {
        currentPiece = GetPointedPieceId(_pointerPosition, true);
        Transform* pieceTransform =
            currentPiece != -1 ? pieces[static_cast<size_t>(currentPiece)].transform.get() : nullptr;
        if (pieceTransform) {
            PuzzlePiece& piece = pieces[static_cast<size_t>(currentPiece)];
            SceneObject* heldObject = &pieceTransform->sceneObject();
            if (GroupsOn()) {
                heldObject = PuzzlePieceGroup::GetGroupObjectIfPossible(heldObject);
                currentGroup = heldObject->GetComponent<PuzzlePieceGroup>();
            } else {
                currentGroup.reset();
            }
            currentObject = heldObject;
            currentObjectTransform = &heldObject->transform();
            // A piece still gliding to its scatter spot is the player's now.
            if (PuzzlePieceGroup* g = currentGroup.get())
                for (PuzzlePiece* m : g->puzzlePieces) m->StopGlide();
            piece.StopGlide();
            if (currentGroup) {
                pieceCenterOffset = Vec3(0.f);
            } else {
                const Vec2 offset = piece.GetPieceCenterOffset();
                pieceCenterOffset = Vec3(offset, 0.f);
            }
            if (!changeOnlyRotation) {
                Transform& t = heldObject->transform();
                const Vec3 p = t.position();
                t.SetPosition({px - pieceCenterOffset.x, py - pieceCenterOffset.y, p.z - dragOffsetZ});
            }
            state = PuzzleState::DragPiece;
            picked = true;
        }
    }
    Transform* heldTransform = currentObjectTransform.get();
    if (!currentObject || !heldTransform || currentPiece < 0) {
        currentObject.reset();
        currentPiece = -1;
        return PuzzleState::None;
    }
    Transform& held = *heldTransform;
    PuzzlePiece& heldPiece = pieces[static_cast<size_t>(currentPiece)];

    // Input kind: a finger shows the held object above itself; the mouse in a rotation-only
    // puzzle keeps turning the held piece.
    if (world().gestures.byFinger()) {
        py += heldPiece.Bounds().size().y * mobileDragOffsetY;
    } else if (changeOnlyRotation) {
        _rotationDirection = 1.f;
    }

    // Follow.
    if (!changeOnlyRotation) {
        const Vec3 p = held.position();
        held.SetPosition({px - pieceCenterOffset.x, py - pieceCenterOffset.y, p.z});
    }

    // Turn, about the held piece's centre (for a group too).
    if (_rotationDirection != 0.f && randomizeRotation) {
        if (!currentGroup) pieceCenterOffset = Vec3(heldPiece.GetPieceCenterOffset(), 0.f);
        held.RotateAround(heldPiece.Bounds().center, Vec3(0.f, 0.f, 1.f),
                          _rotationDirection * rotationSpeed * world().time.deltaTime());
        state = PuzzleState::RotatePiece;
    }

    // Tilt with the motion (raw quaternion components; the transform normalises them). The
    // motion is measured from the pick on, never from where the last drag ended, and as a speed,
    // so that the tilt is the same at any frame rate; it eases toward its target and is capped.
    if (dragTiltSpeed > 0.f) {
        if (picked) oldPointerPosition = {px, py};
        const float dt = world().time.deltaTime();
        const Quat r = held.localRotation();
        float tx = r.x, ty = r.y;
        if (dt > 0.f) {
            const float height = std::max(heldPiece.Bounds().size().y, 1e-3f);
            const Vec2 velocity = (Vec2(px, py) - oldPointerPosition) / (dt * height);  // heights per second
            const float maxAngle = std::clamp(maxDragTilt, 0.f, 45.f);
            const auto component = [&](float speed) {
                const float degrees = std::clamp(speed * dragTiltSpeed, -maxAngle, maxAngle);
                return std::sin(degrees * 0.5f * kDeg2Rad);
            };
            const float ease = 1.f - std::exp(-dt / kDragTiltEasing);
            tx = Lerp(r.x, component(-velocity.y), ease);
            ty = Lerp(r.y, component(-velocity.x), ease);
        }
        held.SetLocalRotation(Quat(r.w, tx, ty, r.z));
        oldPointerPosition = {px, py};
    }

    if (_dragInput) return state;

    // Release: untilt and lower.
    {
        const Quat r = held.localRotation();
        held.SetLocalRotation(Quat(r.w, 0.f, 0.f, r.z));
    }
    if (!changeOnlyRotation) {
        const Vec3 p = held.position();
        held.SetPosition({p.x, p.y, p.z + dragOffsetZ});
    }

    if (GroupsOn()) {
        // Join: every loose piece the held piece (or a member of the held group) touches.
        PuzzlePieceGroup* group = currentGroup.get();
        Transform* groupTransform = group ? &group->transform() : nullptr;
        if (group) {
            std::vector<Box3> memberBounds;
            memberBounds.reserve(group->puzzlePieces.size());
            for (const PuzzlePiece* m : group->puzzlePieces) memberBounds.push_back(m->Bounds());
            for (int h : movedPieces) {
                if (h == currentPiece || InTray(h)) continue;
                PuzzlePiece& other = pieces[static_cast<size_t>(h)];
                Transform* otherTransform = other.transform.get();
                if (!otherTransform || otherTransform->parent() == groupTransform) continue;
                const Box3 b = other.Bounds();
                for (const Box3& mb : memberBounds)
                    if (mb.Intersects(b)) overlappedPieces.push_back(&other);
            }
        } else {
            const Box3 mine = heldPiece.Bounds();
            for (int h : movedPieces) {
                if (h == currentPiece || InTray(h)) continue;
                PuzzlePiece& other = pieces[static_cast<size_t>(h)];
                if (mine.Intersects(other.Bounds())) overlappedPieces.push_back(&other);
            }
        }
        bool merged = false;
        for (PuzzlePiece* o : overlappedPieces)
            merged = PuzzlePieceGroup::MergeGroupsOrPieces(heldPiece, *o, *this) || merged;
        overlappedPieces.clear();
        if (merged) {
            UpdateUngroupedPiecesList();
            state = PuzzleState::DropPiece;
        }

        if (group) {
            const bool done = invertedRules || (!group->puzzlePieces.empty() &&
                                                IsPieceInPlace(*group->puzzlePieces.front(), allowedDistance,
                                                               allowedRotation));
            if (done) {
                Transform& root = transform();
                const std::vector<PuzzlePiece*> members = group->puzzlePieces;
                for (PuzzlePiece* m : members) {
                    if (Transform* t = m->transform.get()) t->SetParent(&root, true);
                    const int id = GetPieceId(m);
                    if (invertedRules)
                        RemoveId(movedPieces, id);
                    else
                        ReturnPiece(id, movementTime);
                }
                world().Destroy(&group->sceneObject());
                state = PuzzleState::ReturnPiece;
            } else {
                state = PuzzleState::DropPiece;
            }
        }
    }

    if (!currentGroup) {
        const bool done = invertedRules || IsPieceInPlace(currentPiece, allowedDistance, allowedRotation);
        if (done) {
            if (invertedRules)
                RemoveId(movedPieces, currentPiece);
            else
                ReturnPiece(currentPiece, movementTime);
            state = PuzzleState::ReturnPiece;
        } else {
            state = PuzzleState::DropPiece;
        }
    }

    currentObject.reset();
    currentPiece = -1;
    return state;
}

}  // namespace tessaro
