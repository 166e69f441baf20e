#include "engine/PuzzlePieceGroup.hpp"

#include <cmath>

#include "engine/PuzzleController.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {
// Signed difference b - a in degrees, within (-180, 180].
float DeltaAngle(float a, float b) {
    float r = std::fmod(b - a, 360.f);
    if (r < 0.f) r += 360.f;
    return r > 180.f ? r - 360.f : r;
}

float ZAngle(Quat q) {
    return EulerDegrees(q).z;
}

PuzzlePieceGroup* GroupOf(SceneObject& object) {
    return object.GetComponent<PuzzlePieceGroup>();
}
}  // namespace

void PuzzlePieceGroup::Awake() {
    thisTransform = &transform();
}

SceneObject* PuzzlePieceGroup::GetGroupObjectIfPossible(SceneObject* _pieceOrGroupObject) {
    if (!_pieceOrGroupObject) return nullptr;
    if (GroupOf(*_pieceOrGroupObject)) return _pieceOrGroupObject;
    Transform* parent = _pieceOrGroupObject->transform().parent();
    if (parent && GroupOf(parent->sceneObject())) return &parent->sceneObject();
    return _pieceOrGroupObject;
}

bool PuzzlePieceGroup::TryClampPieces(PuzzlePiece& _puzzlePiece1, PuzzlePiece& _puzzlePiece2,
                                      PuzzleController& _puzzleController) {
    const float D = _puzzleController.allowedDistance;
    const float R = _puzzleController.allowedRotation;
    Transform* t1 = _puzzlePiece1.transform.get();
    Transform* t2 = _puzzlePiece2.transform.get();
    if (!t1 || !t2) return false;

    // The cheap tests on the home table come first: most pairs tried are no neighbours at all.
    const Vec2 d = Vec2(_puzzlePiece1.startPosition - _puzzlePiece2.startPosition);
    const Vec2 m = Vec2((_puzzlePiece1.size + _puzzlePiece2.size) * 0.5f);
    if (std::fabs(d.x) > D && std::fabs(d.y) > D) return false;  // diagonal neighbours never join
    if (std::fabs(d.x) > 1.1f * m.x || std::fabs(d.y) > 1.1f * m.y) return false;  // not adjacent

    const float relativeTurn = ZAngle(t1->rotation() * glm::inverse(t2->rotation()));
    if (std::fabs(DeltaAngle(relativeTurn, 0.f)) > R) return false;
    const Vec2 c = Vec2(_puzzlePiece1.Bounds().center - _puzzlePiece2.Bounds().center);

    Transform& side1 = GetGroupObjectIfPossible(&t1->sceneObject())->transform();
    Transform& side2 = GetGroupObjectIfPossible(&t2->sceneObject())->transform();
    const Quat kept = side1.localRotation();
    side1.SetLocalRotation(side2.localRotation());

    // The home offset turned as the first piece now lies (a direct rotation; no helper object).
    const float theta = ZAngle(t1->rotation()) * kDeg2Rad;
    const float cs = std::cos(theta), sn = std::sin(theta);
    const Vec2 e{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
    if (glm::length(c - e) > D) {
        side1.SetLocalRotation(kept);
        return false;
    }
    const Vec2 k = e - Vec2(t1->position() - t2->position());
    side1.SetLocalPosition(side1.localPosition() + Vec3(k, 0.f));
    return true;
}

bool PuzzlePieceGroup::MergeGroupsOrPieces(PuzzlePiece& _puzzlePiece1, PuzzlePiece& _puzzlePiece2,
                                           PuzzleController& _puzzleController) {
    Transform* t1 = _puzzlePiece1.transform.get();
    Transform* t2 = _puzzlePiece2.transform.get();
    if (!t1 || !t2) return false;
    SceneObject* o1 = GetGroupObjectIfPossible(&t1->sceneObject());
    SceneObject* o2 = GetGroupObjectIfPossible(&t2->sceneObject());
    if (o1 == o2) return false;
    PuzzlePieceGroup* g1 = GroupOf(*o1);
    PuzzlePieceGroup* g2 = GroupOf(*o2);

    if (!g1 && !g2) {
        if (!TryClampPieces(_puzzlePiece1, _puzzlePiece2, _puzzleController)) return false;
        World& world = _puzzleController.world();
        SceneObject& object = world.CreateObject(kObjectName);
        object.transform().SetParent(&_puzzleController.transform(), true);
        PuzzlePieceGroup& group = object.AddComponent<PuzzlePieceGroup>();
        group.AddNewPiece(_puzzlePiece1);
        group.AddNewPiece(_puzzlePiece2);
        group.RecalculateCenterAndTransformGroup();
        return true;
    }

    if (g1 && g2) {
        for (PuzzlePiece* a : g1->puzzlePieces) {
            for (PuzzlePiece* b : g2->puzzlePieces) {
                if (!TryClampPieces(*a, *b, _puzzleController)) continue;
                const std::vector<PuzzlePiece*> absorbed = g2->puzzlePieces;
                for (PuzzlePiece* p : absorbed) g1->AddNewPiece(*p);
                g1->RecalculateCenterAndTransformGroup();
                g2->puzzlePieces.clear();
                _puzzleController.world().Destroy(o2);
                return true;
            }
        }
        return false;
    }

    PuzzlePiece& single = g1 ? _puzzlePiece2 : _puzzlePiece1;
    PuzzlePieceGroup& group = g1 ? *g1 : *g2;
    for (PuzzlePiece* member : group.puzzlePieces) {
        if (TryClampPieces(single, *member, _puzzleController)) {
            group.AddNewPiece(single);
            group.RecalculateCenterAndTransformGroup();
            return true;
        }
    }
    return false;
}

void PuzzlePieceGroup::AddNewPiece(PuzzlePiece& puzzlePiece) {
    Transform& self = transform();
    Transform* t = puzzlePiece.transform.get();
    if (!t) return;
    if (puzzlePieces.empty()) self.SetLocalRotation(t->localRotation());
    puzzlePieces.push_back(&puzzlePiece);
    const Vec3 own = self.localPosition();
    const float z = t->localPosition().z;
    if (z != own.z) self.SetLocalPosition({own.x, own.y, z});
}

void PuzzlePieceGroup::RecalculateCenterAndTransformGroup() {
    // A member whose object is gone has left the group.
    std::erase_if(puzzlePieces, [](const PuzzlePiece* p) { return !p->transform; });
    if (puzzlePieces.empty()) return;
    Transform& self = transform();
    // Members keep their world placement while the origin moves to the mean of their image
    // centres. The mean is taken in the group's own space, where a member inside has its centre at
    // its local placement of the image centre; only newcomers need their world bounds. Members
    // already inside are put back at their world positions instead of being detached and taken in
    // again: the same result, without re-linking hundreds of children on every join. (Shifting
    // their local positions by the mean would be cheaper still, but its rounding accumulates over
    // many joins and pulls apart pieces that lie exactly edge to edge.)
    std::vector<Vec3> worldPositions;
    worldPositions.reserve(puzzlePieces.size());
    Vec3 sum(0.f);
    for (PuzzlePiece* p : puzzlePieces) {
        Transform* t = p->transform.get();
        if (!t) continue;
        if (t->parent() == &self)
            sum += t->localPosition() + t->localRotation() * (t->localScale() * p->imageCenterLocal);
        else
            sum += self.InverseTransformPoint(p->Bounds().center);
        worldPositions.push_back(t->position());
    }
    const Vec3 mean = sum / static_cast<float>(puzzlePieces.size());
    self.SetPosition(self.TransformPoint(mean));
    size_t i = 0;
    for (PuzzlePiece* p : puzzlePieces) {
        Transform* t = p->transform.get();
        if (!t) continue;
        if (t->parent() != &self)
            t->SetParent(&self, true);
        else
            t->SetPosition(worldPositions[i]);
        ++i;
        // A member that was still gliding would leave the group's placement.
        p->StopGlide();
        t->SetLocalRotation(Quat(1.f, 0.f, 0.f, 0.f));
        const Vec3 lp = t->localPosition();
        t->SetLocalPosition({lp.x, lp.y, kMemberDepth});
    }
}

void PuzzlePieceGroup::OnCloned(const CloneMap&) {
    thisTransform = &transform();
    // The records are the original controller's; the copy's table has the same ids.
    Transform* parent = transform().parent();
    PuzzleController* copy = parent ? parent->sceneObject().GetComponent<PuzzleController>() : nullptr;
    std::vector<PuzzlePiece*> mapped;
    for (PuzzlePiece* p : puzzlePieces) {
        Transform* t = p ? p->transform.get() : nullptr;
        PuzzleController* original = t ? t->sceneObject().GetComponentInParent<PuzzleController>() : nullptr;
        const int id = original ? original->GetPieceId(p) : -1;
        if (copy && id >= 0 && id < static_cast<int>(copy->pieces.size()))
            mapped.push_back(&copy->pieces[static_cast<size_t>(id)]);
    }
    puzzlePieces = std::move(mapped);
}

}  // namespace tessaro
