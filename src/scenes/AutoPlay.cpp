#include "scenes/AutoPlay.hpp"

#include <algorithm>
#include <cmath>

#include "control/CameraController.hpp"
#include "engine/PuzzlePieceGroup.hpp"
#include "platform/Camera.hpp"
#include "platform/InputInjector.hpp"
#include "platform/World.hpp"
#include "scenes/PlayComponents.hpp"

namespace tessaro::scenes {

// ---- TableFitter -------------------------------------------------------------------------------

void TableFitter::LateUpdate() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    if (!p || p->pieces.empty()) return;
    const Screen& s = world().screen;
    if (fitted_.get() != p || s.width != fittedWidth_ || s.height != fittedHeight_) Refit();
}

bool TableFitter::fitted() const {
    GameController* g = game.get();
    return g && g->puzzle && fitted_.get() == g->puzzle.get();
}

void TableFitter::Refit() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    Camera* cam = g ? g->gameCamera.get() : nullptr;
    if (!p || !cam || p->pieces.empty()) return;
    // The table: the picture and the areas the pieces are scattered into (not where the pieces lie
    // now, so that a game taken up again shows the same view).
    Box3 all = p->puzzleBounds;
    const Vec3 piece = p->pieces[0].size;
    const Vec3 mn = all.min(), mx = all.max();
    const float sideWidth = p->horizontalAreaOffset.x + p->horizontalAreasSize.x + piece.x * 0.5f;
    const float sideHeight = p->verticalAreaOffset.y + p->verticalAreasSize.y + piece.y * 0.5f;
    if (p->decomposeToLeft) all.Encapsulate(Vec3(mn.x - sideWidth, mn.y, mn.z));
    if (p->decomposeToRight) all.Encapsulate(Vec3(mx.x + sideWidth, mx.y, mx.z));
    if (p->decomposeToBottom) all.Encapsulate(Vec3(mn.x, mn.y - sideHeight, mn.z));
    if (p->decomposeToTop) all.Encapsulate(Vec3(mx.x, mx.y + sideHeight, mx.z));
    // The side areas are as tall as the picture, centred on it, shifted by their offset.
    const float shift = std::fabs(p->horizontalAreaOffset.y);
    all.Encapsulate(Vec3(all.center.x, mx.y + shift + piece.y, mx.z));
    all.Encapsulate(Vec3(all.center.x, mn.y - shift - piece.y, mn.z));
    const float aspect = std::max(0.1f, cam->aspect());
    const Vec3 size = all.size();
    // Room for the screen's widgets above and below.
    const float halfHeight = std::max(size.y * 0.5f * 1.18f, size.x * 0.5f / aspect) * margin;
    cam->orthographicSize = std::max(1.f, halfHeight);
    Vec3 pos = cam->transform().position();
    cam->transform().SetPosition({all.center.x, all.center.y, pos.z});
    if (CameraController* cc = g->cameraScript()) {
        cc->ReInit();
        cc->panLimits = {std::max(4.f, size.x * 0.6f), std::max(4.f, size.y * 0.6f)};
        cc->zoomLimits = {cam->orthographicSize * 0.5f, -cam->orthographicSize * 0.8f};
    }
    fitted_ = p;
    fittedWidth_ = world().screen.width;
    fittedHeight_ = world().screen.height;
}

// ---- AutoPlayer --------------------------------------------------------------------------------

Vec2 AutoPlayer::ScreenOf(Vec3 w) const {
    GameController* g = game.get();
    Camera* cam = g ? g->gameCamera.get() : nullptr;
    if (!cam) return {w.x, w.y};
    Vec3 s = cam->WorldToScreenPoint(w);
    return {s.x, s.y};
}

// Where the pointer must end so that piece `id` (or the group it is in) lies at home.
Vec3 AutoPlayer::TargetPointer(PuzzleController& p, int id) const {
    PuzzlePiece& piece = p.pieces[static_cast<size_t>(id)];
    Transform& t = *piece.transform;
    const Vec3 home = p.RootTransform().TransformPoint(piece.startPosition);
    Transform* parent = t.parent();
    if (parent && parent->sceneObject().GetComponent<PuzzlePieceGroup>()) {
        // A held group follows with its origin under the pointer.
        return parent->position() + (home - t.position());
    }
    // A held piece follows with the centre of its image under the pointer.
    const Vec2 offset = piece.GetPieceCenterOffset();
    return home + Vec3(offset.x, offset.y, 0.f);
}

bool AutoPlayer::Choose(GameController& g, PuzzleController& p) {
    const auto& loose = p.GetMovedPieces();
    if (loose.empty()) return false;
    // The piece drawn on top is the one listed last: take from the end, skipping ones that failed.
    const int n = static_cast<int>(loose.size());
    int index = n - 1 - (skip_ % n);
    // A piece tried a few times over without going home gives way to the next one, so that one
    // stubborn piece cannot hold the whole game up.
    if (loose[static_cast<size_t>(index)] == lastChosen_ && ++sameChoices_ > 4) {
        ++skip_;
        sameChoices_ = 0;
        index = n - 1 - (skip_ % n);
    } else if (loose[static_cast<size_t>(index)] != lastChosen_) {
        sameChoices_ = 0;
    }
    piece_ = loose[static_cast<size_t>(index)];
    lastChosen_ = piece_;
    PuzzlePiece& piece = p.pieces[static_cast<size_t>(piece_)];
    if (!piece.renderer) return false;
    // Upright first, with the rotate control, where pieces turn.
    if (p.randomizeRotation) {
        if (PieceTurner* t = turner.get()) {
            const float z = EulerDegrees(piece.transform->localRotation()).z;
            const float delta = z > 180.f ? 360.f - z : -z;
            if (std::fabs(delta) > 0.5f && t->lastPiece() == piece_) t->Turn(delta);
        }
    }
    fromWorld_ = piece.renderer->bounds().center;
    (void)g;
    return true;
}

void AutoPlayer::LateUpdate() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    Input& in = world().input;
    if (!g || !p) return;
    if (g->gameFinished()) {
        if (in.GetMouseButton(0)) InputInjector::Button(world(), 0, false, in.mousePosition());
        if (loopCatalogue && p->IsAssembled()) {
            if (wonAt_ < 0.f) wonAt_ = world().time.realtimeSinceStartup();
            if (world().time.realtimeSinceStartup() - wonAt_ > 2.5f) {
                wonAt_ = 1e9f;
                if (auto* records = world().FindObjectOfType<PlayerRecords>()) records->PlayNext();
            }
        }
        return;
    }
    if (world().time.timeScale() <= 0.f) return;
    if (auto* fitter = sceneObject().GetComponent<TableFitter>(); fitter && !fitter->fitted()) return;
    if (maxPieces > 0 && placed_ >= maxPieces && phase_ == Phase::Choose) return;

    switch (phase_) {
        case Phase::Choose:
            if (!Choose(*g, *p)) return;
            InputInjector::Move(world(), ScreenOf(fromWorld_));
            phase_ = Phase::Press;
            frame_ = 0;
            break;
        case Phase::Press:
            InputInjector::Button(world(), 0, true, ScreenOf(fromWorld_));
            phase_ = Phase::Drag;
            frame_ = 0;
            break;
        case Phase::Drag: {
            const PuzzlePiece* held = p->GetCurrentPiece();
            if (!held) {
                if (++frame_ > 3) {  // nothing picked (covered by a widget, or a pan began)
                    InputInjector::Button(world(), 0, false, ScreenOf(fromWorld_));
                    ++skip_;
                    phase_ = Phase::Wait;
                    frame_ = 0;
                }
                return;
            }
            piece_ = p->GetPieceId(held);
            if (frame_ == 0) toWorld_ = TargetPointer(*p, piece_);
            ++frame_;
            float t = std::min(1.f, static_cast<float>(frame_) / static_cast<float>(dragFrames));
            float eased = t * t * (3.f - 2.f * t);
            Vec3 at = fromWorld_ + (toWorld_ - fromWorld_) * eased;
            InputInjector::Move(world(), ScreenOf(at));
            if (frame_ >= dragFrames + 1) phase_ = Phase::Release;
            break;
        }
        case Phase::Release:
            InputInjector::Button(world(), 0, false, ScreenOf(toWorld_));
            ++placed_;
            skip_ = 0;
            phase_ = Phase::Wait;
            frame_ = 0;
            break;
        case Phase::Wait:
            if (++frame_ >= pauseFrames) phase_ = Phase::Choose;
            break;
    }
}

}  // namespace tessaro::scenes
