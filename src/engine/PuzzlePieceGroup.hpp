#pragma once
// PuzzlePieceGroup: the component of a group of joined pieces. A group is a scene object named
// "_PieceGroup" under the puzzle root; its members' objects are its children, each with a local
// rotation of identity and a local depth of -0.0001, so all members share the group's orientation.
// Groups form only from loose pieces; members stay loose (in the controller's moved list) but are
// not in its ungrouped list. The joining arithmetic treats home offsets (local to the root) as
// world offsets, so the root is expected to carry no rotation and a scale of 1.
#include <vector>

#include "engine/PuzzlePiece.hpp"
#include "platform/Component.hpp"
#include "platform/Ref.hpp"

namespace tessaro {

class PuzzleController;
class SceneObject;

class PuzzlePieceGroup : public Cloneable<PuzzlePieceGroup> {
  public:
    static constexpr const char* kObjectName = "_PieceGroup";
    static constexpr float kMemberDepth = -0.0001f;

    PuzzlePieceGroup() = default;

    // Members in the order they joined; the first stands for the group in the in-place test.
    // The records belong to the controller's table.
    std::vector<PuzzlePiece*> puzzlePieces;
    Ref<Transform> thisTransform;

    // The group object that contains a piece's object, or the object itself.
    static SceneObject* GetGroupObjectIfPossible(SceneObject* _pieceOrGroupObject);
    // Whether two pieces fit (neighbours in the picture, lying within the controller's distance
    // and rotation tolerances of their relative home placement); if so the first one's side (its
    // group object when it has one) snaps onto the second.
    static bool TryClampPieces(PuzzlePiece& _puzzlePiece1, PuzzlePiece& _puzzlePiece2,
                               PuzzleController& _puzzleController);
    // Joins the pieces or groups of the two pieces when some pair of them fits; true on a join.
    // Two groups: the first piece's group absorbs the second's, whose object is destroyed.
    // A group and a single piece: the single piece always moves onto the group.
    static bool MergeGroupsOrPieces(PuzzlePiece& _puzzlePiece1, PuzzlePiece& _puzzlePiece2,
                                    PuzzleController& _puzzleController);

    void AddNewPiece(PuzzlePiece& puzzlePiece);
    // Moves the group's origin to the mean of its members' image centres and takes every member
    // in as a child (keeping its world position), with identity local rotation and member depth.
    void RecalculateCenterAndTransformGroup();

  protected:
    void Awake() override;
    // Points the members at the copied controller's records.
    void OnCloned(const CloneMap& map) override;
};

}  // namespace tessaro
