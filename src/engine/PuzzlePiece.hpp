#pragma once
// PuzzlePiece: the record of one piece of a puzzle, owned by its PuzzleController's `pieces`
// table (a piece's id is its index there). It is a plain record, not a component: the piece's
// scene object carries only its drawable.
#include <memory>

#include "platform/ColourFamily.hpp"
#include "platform/Drawable.hpp"
#include "platform/FrameRoutine.hpp"
#include "platform/Math.hpp"
#include "platform/Ref.hpp"
#include "platform/Transform.hpp"

namespace tessaro {

class PuzzlePiece {
  public:
    PuzzlePiece() = default;
    // Takes the transform's current local placement as the piece's home, and the drawable on the
    // same object (with the size of its world bounds now).
    PuzzlePiece(Transform& _transform, std::shared_ptr<Material> _materialAssembled);

    Ref<Transform> transform;
    Vec3 startPosition{0.f};                 // home position, local to the puzzle root
    Quat startRotation{1.f, 0.f, 0.f, 0.f};  // home rotation, local to the puzzle root
    Vec3 targetPosition{0.f};                // target of the latest glide (written by its first step)
    Ref<Drawable> renderer;
    Vec3 size{0.f};  // size of the drawable's world bounds when the record was made
    std::shared_ptr<Material> materialAssembled;
    // The centre of the drawn image in the piece's own space, taken when the record was made (a
    // piece's image does not change shape); groups find their members' centres with it.
    Vec3 imageCenterLocal{0.f};
    // What a player sorts pieces by: a piece of the picture's border (a flat side), and the colour
    // family most of its pixels have. Set by whoever cut the piece; a piece of unknown cut is
    // neither.
    bool edge = false;
    ColourFamily mainColour = ColourFamily::Unknown;

    // Offset (x, y) from the piece's origin to the centre of its drawn image.
    Vec2 GetPieceCenterOffset() const;
    // World bounds of the drawable; a box of zero size at the piece's position without one.
    Box3 Bounds() const;

    // The glide toward `_targetPosition` (local or world space), a critically damped spring with
    // the given smoothing time, one step per frame; it ends once within 0.1 of the target. The
    // caller starts it as a routine of the component that owns the record; the record must stay
    // where it is (the table is not rebuilt) while the glide runs.
    FrameRoutine Move(Vec3 _targetPosition, bool _inLocalSpace, float _movementTime);

    // Ends every glide of this piece that runs now, leaving the piece where it is: a piece picked
    // up or joined to a group is no longer carried toward a glide's target. Later glides run.
    void StopGlide() { ++glidesStopped_; }

    // Gives the piece its home look: hides the shadow (child 0) and sets the assembled material.
    void Assemble();

  private:
    unsigned glidesStopped_ = 0;  // counts StopGlide calls; a glide ends when it sees a new one
};

}  // namespace tessaro
