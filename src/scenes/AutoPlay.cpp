#include "scenes/AutoPlay.hpp"

#include <algorithm>
#include <cmath>

#include "control/CameraController.hpp"
#include "engine/PuzzlePieceGroup.hpp"
#include "platform/Camera.hpp"
#include "platform/InputInjector.hpp"
#include "platform/World.hpp"
#include "platform/ads/HouseAdSdk.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"
#include "scenes/PlayComponents.hpp"

namespace tessaro::scenes {

// ---- TableFitter -------------------------------------------------------------------------------

void TableFitter::LateUpdate() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    if (!p || p->pieces.empty()) return;
    const Screen& s = world().screen;
    const bool newPuzzle = fitted_.get() != p;
    if (newPuzzle || s.width != fittedWidth_ || s.height != fittedHeight_ || WantedView() != fittedView_ ||
        p->layoutVersion() != fittedLayout_ || (Reserve() != fittedReserve_ && AtFittedView())) {
        if (newPuzzle || p->layoutVersion() != fittedLayout_) clearPending_ = true;
        if (newPuzzle) reachPending_ = g->keptOnScreen().has_value();
        Refit();
        return;
    }
    // The first frame the view stands as fitted (the tray's strip follows the first fit, and the
    // view follows the strip): the widgets and the view are where the player sees them.
    if (!clearPending_ && !reachPending_) return;
    if (WantedView() == View::Table && AtFittedView()) {
        const PuzzleController::TableRoom room = Room();
        if (reachPending_ && *g->keptOnScreen() != glm::ivec2(s.width, s.height)) p->BringIntoView(room);
        if (clearPending_) p->ClearLatestLayoutOf(room);
    }
    clearPending_ = reachPending_ = false;
}

PuzzleController::TableRoom TableFitter::Room() const {
    PuzzleController::TableRoom room;
    GameController* g = game.get();
    const Camera* cam = g ? g->gameCamera.get() : nullptr;
    if (!cam) return room;
    const Screen& s = world().screen;
    // The tray's strip lies along the right side of a wide screen and the foot of a tall one.
    const Vec2 reserve = Reserve();
    RectF view{0.f, reserve.y, static_cast<float>(s.width) - reserve.x,
               static_cast<float>(s.height) - reserve.y};
    auto toWorld = [&](const RectF& r) {
        const Vec3 a = cam->ScreenToWorldPoint({r.xMin(), r.yMin(), 0.f});
        const Vec3 b = cam->ScreenToWorldPoint({r.xMax(), r.yMax(), 0.f});
        return RectF{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    };
    room.view = toWorld(view);
    auto add = [&](const SceneObject* o, bool evenHidden) {
        if (!o || (!evenHidden && !o->activeInHierarchy())) return;
        const auto* rt = o->GetComponent<RectTransform>();
        const Canvas* canvas = rt ? rt->canvas() : nullptr;
        if (!canvas) return;
        const RectF r = canvas->ScreenRectOf(*o);
        if (r.width > 0.f && r.height > 0.f) room.widgets.push_back(toWorld(r));
    };
    for (const Ref<SceneObject>& w : widgets) add(w.get(), false);
    for (const Ref<SceneObject>& w : laterWidgets) add(w.get(), true);
    return room;
}

bool TableFitter::AtFittedView() const {
    // The tray shown or hidden refits the view only while the player has not moved it: a view
    // zoomed in on some pieces stays.
    GameController* g = game.get();
    const Camera* cam = g ? g->gameCamera.get() : nullptr;
    const CameraController* cc = g ? g->cameraScript() : nullptr;
    if (!cam || !cc) return true;
    const Vec3 at = cam->transform().position(), fitted = cc->initialPosition();
    return std::fabs(at.x - fitted.x) < 1e-3f && std::fabs(at.y - fitted.y) < 1e-3f &&
           std::fabs(cam->orthographicSize - cc->initialZoom()) < 1e-3f;
}

Vec2 TableFitter::Reserve() const {
    const TrayView* t = tray.get();
    if (!t) return Vec2(0.f);
    // Whole pixels: the strip's size wobbles by rounding from frame to frame.
    const Vec2 r = t->ReservedPixels();
    return {std::round(r.x), std::round(r.y)};
}

TableFitter::View TableFitter::WantedView() const {
    const WinView* view = winView.get();
    if (!view || !view->won()) return View::Table;
    const SceneObject* panel = view->winPanel.get();
    return panel && panel->activeInHierarchy() ? View::WonWithPanel : View::WonFolded;
}

void TableFitter::FitPicture(Camera& cam, const PuzzleController& p, bool panelShown) {
    const Screen& s = world().screen;
    const float width = static_cast<float>(s.width), height = static_cast<float>(s.height);
    // The free band of the screen, in pixels from the bottom.
    // Above the panel while it shows, else above the tab that brings it back.
    float bottom = 0.f;
    const WinView* view = winView.get();
    SceneObject* below = panelShown ? winBox.get() : (view ? view->winTab.get() : nullptr);
    if (Canvas* canvas = world().FindObjectOfType<Canvas>(); canvas && below)
        bottom = canvas->ScreenRectOf(*below).yMax();
    const float top = height * (1.f - topBarShare);
    const float band = std::max(height * 0.2f, top - bottom);
    const Vec3 size = p.puzzleBounds.size();
    if (size.x <= 0.f || size.y <= 0.f) return;
    const float pixelsPerUnit = std::min(band * 0.94f / size.y, width * 0.94f / size.x);
    cam.orthographicSize = height * 0.5f / pixelsPerUnit;
    // The picture's centre goes to the middle of the band.
    const float offset = ((bottom + top) * 0.5f - height * 0.5f) / pixelsPerUnit;
    const Vec3 centre = p.puzzleBounds.center;
    const Vec3 pos = cam.transform().position();
    cam.transform().SetPosition({centre.x, centre.y - offset, pos.z});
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
    fittedView_ = WantedView();
    fittedLayout_ = p->layoutVersion();
    if (fittedView_ != View::Table) {
        FitPicture(*cam, *p, fittedView_ == View::WonWithPanel);
        if (CameraController* cc = g->cameraScript()) {
            cc->ReInit();
            cc->zoomLimits = {cam->orthographicSize * 0.5f, -cam->orthographicSize * 0.8f};
        }
        fitted_ = p;
        fittedWidth_ = world().screen.width;
        fittedHeight_ = world().screen.height;
        return;
    }
    // The table: the picture and the areas the pieces are scattered into (not where the pieces lie
    // now, so that a game taken up again shows the same view); or, when the pieces are laid out
    // without overlap, the picture and the cells a layout of all pieces takes, with half a piece
    // around them, so that every piece is in sight.
    Box3 all = p->puzzleBounds;
    const Vec3 piece = p->pieces[0].size;
    if (p->scatterWithoutOverlap) {
        // Centred on the picture, as every other view of the table is.
        const Box3 extent = p->LayoutExtent();
        const Vec3 c = all.center;
        const Vec3 reach = glm::max(extent.max() - c, c - extent.min());
        all = Box3(c, 2.f * reach + Vec3(piece.x, piece.y, 0.f));
    } else {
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
    }
    const Vec3 size = all.size();
    // The screen less the tray's strip; room for the screen's widgets above and below.
    fittedReserve_ = Reserve();
    const Screen& screen = world().screen;
    const float width = std::max(1.f, static_cast<float>(screen.width) - fittedReserve_.x);
    const float height = std::max(1.f, static_cast<float>(screen.height) - fittedReserve_.y);
    const float pixelsPerUnit = std::min(height / (size.y * 1.18f * margin), width / (size.x * margin));
    cam->orthographicSize =
        std::max(1.f, static_cast<float>(screen.height) * 0.5f / std::max(pixelsPerUnit, 1e-6f));
    // The table's centre in the middle of the free part of the screen.
    const float ppu = static_cast<float>(screen.height) * 0.5f / cam->orthographicSize;
    const Vec2 shift = Vec2(-fittedReserve_.x, fittedReserve_.y) * 0.5f / ppu;
    Vec3 pos = cam->transform().position();
    cam->transform().SetPosition({all.center.x - shift.x, all.center.y - shift.y, pos.z});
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

// Where the pointer must end so that piece `id` (or the group it is in) lies at home. A held
// group is home when its first member is (the engine tests that one), whatever the group's turn.
// The held object keeps a fixed place under the pointer (it leans a little with the motion, which
// moves its members by far less than the reach of home).
Vec3 AutoPlayer::TargetPointer(PuzzleController& p, int id) const {
    PuzzlePiece& piece = p.pieces[static_cast<size_t>(id)];
    Transform* parent = piece.transform->parent();
    const PuzzlePieceGroup* group = parent ? parent->sceneObject().GetComponent<PuzzlePieceGroup>() : nullptr;
    if (group && !group->puzzlePieces.empty() && group->puzzlePieces.front()->transform) {
        // A held group follows with its origin under the pointer.
        const PuzzlePiece& first = *group->puzzlePieces.front();
        const Vec3 home = p.RootTransform().TransformPoint(first.startPosition);
        return parent->position() + (home - first.transform->position());
    }
    // A held piece follows with the centre of its image under the pointer.
    const Vec3 home = p.RootTransform().TransformPoint(piece.startPosition);
    const Vec2 offset = piece.GetPieceCenterOffset();
    return home + Vec3(offset.x, offset.y, 0.f);
}

// True when the held piece, or the first member of the held group, lies well within reach of its
// place: the camera may still glide (after a zoom, say) while the pointer is already there.
bool AutoPlayer::HeldIsHome(PuzzleController& p) const {
    if (piece_ < 0 || piece_ >= static_cast<int>(p.pieces.size())) return true;
    const PuzzlePiece* piece = &p.pieces[static_cast<size_t>(piece_)];
    if (!piece->transform) return true;
    Transform* parent = piece->transform->parent();
    const PuzzlePieceGroup* group = parent ? parent->sceneObject().GetComponent<PuzzlePieceGroup>() : nullptr;
    if (group && !group->puzzlePieces.empty() && group->puzzlePieces.front()->transform)
        piece = group->puzzlePieces.front();
    const Vec3 at = piece->transform->position();
    const Vec3 home = p.RootTransform().TransformPoint(piece->startPosition);
    return glm::length(Vec2(at.x - home.x, at.y - home.y)) < p.allowedDistance * 0.5f;
}

// True when no loose piece has moved since the last look. A piece still gliding (the scatter at
// the start of a game, say) keeps being pulled towards its glide's end while it is held.
bool AutoPlayer::TableIsStill(PuzzleController& p) {
    const auto& loose = p.GetMovedPieces();
    bool still = stillSnapshot_.size() == loose.size();
    stillSnapshot_.resize(loose.size());
    for (size_t i = 0; i < loose.size(); ++i) {
        const Transform* t = p.pieces[static_cast<size_t>(loose[i])].transform.get();
        const Vec3 at = t ? t->position() : Vec3(0.f);
        if (at != stillSnapshot_[i]) still = false;
        stillSnapshot_[i] = at;
    }
    return still;
}

// An interstitial covers the game and holds its clock: it is closed with its close button, pressed
// on one frame and let go on the next, as a player would. (A rewarded video only ever follows the
// hint button, which the autoplayer does not press.)
bool AutoPlayer::CloseAdvert() {
    HouseAdSdk* ads = world().FindService<HouseAdSdk>();
    if (!ads || ads->showing() != HouseAdSdk::FullScreen::Interstitial) {
        advertFrames_ = 0;
        return false;
    }
    InputInjector::Button(world(), 0, advertFrames_++ % 2 == 0, ads->CloseButtonRect().center());
    return true;
}

void AutoPlayer::LetGo(Vec2 at) {
    InputInjector::Button(world(), 0, false, at);
    lastLetGo_ = world().time.time();
}

bool AutoPlayer::MayLetGo() const {
    return world().time.time() - lastLetGo_ > CameraController::doubleClickMaxDelay + 0.05f;
}

bool AutoPlayer::Choose(GameController& g, PuzzleController& p) {
    (void)g;
    // The pieces on the table; those in the tray come out onto it (where they lay) once no other
    // is left, a player's drag out of the tray being more than the demo needs.
    std::vector<int> loose;
    for (int id : p.GetMovedPieces())
        if (!p.InTray(id)) loose.push_back(id);
    if (loose.empty() && !p.tray().empty()) {
        const int id = p.tray().ids().front();
        p.TakeFromTray(id, p.pieces[static_cast<size_t>(id)].Bounds().center);
        loose.push_back(id);
    }
    if (loose.empty()) return false;
    const int n = static_cast<int>(loose.size());
    const bool tappedLoose = tapped_ >= 0 && std::find(loose.begin(), loose.end(), tapped_) != loose.end();
    if (tappedLoose) {
        piece_ = tapped_;
    } else {
        // The piece drawn on top is the one listed last: take from the end, skipping ones that
        // failed.
        int index = n - 1 - (skip_ % n);
        // A piece tried a few times over without going home gives way to the next one, so that
        // one stubborn piece cannot hold the whole game up.
        if (loose[static_cast<size_t>(index)] == lastChosen_ && ++sameChoices_ > 4) {
            ++skip_;
            sameChoices_ = 0;
            index = n - 1 - (skip_ % n);
        } else if (loose[static_cast<size_t>(index)] != lastChosen_) {
            sameChoices_ = 0;
        }
        piece_ = loose[static_cast<size_t>(index)];
    }
    const bool wasTapped = tapped_ == piece_;
    if (!wasTapped) taps_ = 0;
    tapped_ = -1;
    lastChosen_ = piece_;
    PuzzlePiece& piece = p.pieces[static_cast<size_t>(piece_)];
    if (!piece.renderer || !piece.transform) return false;
    phase_ = Phase::Press;
    // Upright first, with the rotate control, where pieces turn. The control turns the piece last
    // held, so a piece not yet held is tapped first. In a group only the group's place counts.
    Transform* parent = piece.transform->parent();
    const bool grouped = parent && parent->sceneObject().GetComponent<PuzzlePieceGroup>();
    PieceTurner* t = turner.get();
    if (p.randomizeRotation && t && !grouped) {
        const float z = EulerDegrees(piece.transform->localRotation()).z;
        const float delta = z > 180.f ? 360.f - z : -z;
        if (std::fabs(delta) > 0.5f) {
            if (t->lastPiece() == piece_) {
                t->Turn(delta);
                // Turned in place, it glides home by itself.
                if (std::find(loose.begin(), loose.end(), piece_) == loose.end()) {
                    ++placed_;
                    skip_ = 0;
                    phase_ = Phase::Wait;
                }
            } else if (taps_ < 3) {  // a tap can miss: another piece on top, the view moving
                ++taps_;
                tapped_ = piece_;
                phase_ = Phase::Tap;
            }
        }
    }
    fromWorld_ = piece.renderer->bounds().center;
    return true;
}

void AutoPlayer::AddFrameDue(FrameDue& due) const {
    const GameController* g = game.get();
    if (g && g->gameFinished() && !loopCatalogue) return;
    if (maxPieces > 0 && placed_ >= maxPieces && phase_ == Phase::Choose) return;
    due.Now();
}

void AutoPlayer::LateUpdate() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    Input& in = world().input;
    if (CloseAdvert() || !g || !p) return;
    if (g->gameFinished()) {
        if (in.GetMouseButton(0)) InputInjector::Button(world(), 0, false, in.mousePosition());
        // The next puzzle comes a while after the win panel, as a player would take it.
        if (const auto* party = world().FindObjectOfType<WinCelebration>(); party && party->running()) return;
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
            if (!TableIsStill(*p) || !Choose(*g, *p)) return;
            if (phase_ != Phase::Wait) InputInjector::Move(world(), ScreenOf(fromWorld_));
            frame_ = 0;
            break;
        case Phase::Tap:
            // Down on one frame, up on a later one, without moving: a pick and a drop in place.
            if (frame_++ == 0) {
                InputInjector::Button(world(), 0, true, ScreenOf(fromWorld_));
            } else {
                LetGo(ScreenOf(fromWorld_));
                phase_ = Phase::Wait;
                frame_ = 0;
            }
            break;
        case Phase::Press:
            InputInjector::Button(world(), 0, true, ScreenOf(fromWorld_));
            phase_ = Phase::Drag;
            frame_ = 0;
            break;
        case Phase::Drag: {
            const PuzzlePiece* held = p->GetCurrentPiece();
            if (!held) {
                // Nothing picked (covered by a widget, or the table took the press). A press the
                // table took is a click of it: two of them quickly on one spot would zoom.
                if (++frame_ > 3 && MayLetGo()) {
                    LetGo(ScreenOf(fromWorld_));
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
            if (frame_ >= dragFrames + 1) {
                phase_ = Phase::Release;
                frame_ = 0;
            }
            break;
        }
        case Phase::Release:
            // Over its place, and not so soon after the last click that the two make a double one.
            if (p->GetCurrentPiece() && !HeldIsHome(*p) && ++frame_ < 30) {
                InputInjector::Move(world(), ScreenOf(toWorld_));
                break;
            }
            LetGo(ScreenOf(toWorld_));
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
