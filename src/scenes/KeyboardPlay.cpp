#include "scenes/KeyboardPlay.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "control/CameraController.hpp"
#include "engine/PuzzlePieceGroup.hpp"
#include "platform/World.hpp"
#include "scenes/PlayComponents.hpp"
#include "scenes/TrayView.hpp"

namespace tessaro::scenes {

namespace {

// The group a loose piece lies in, if any.
const PuzzlePieceGroup* GroupOf(const PuzzleController& p, const PuzzlePiece& piece) {
    const Transform* t = piece.transform.get();
    const Transform* parent = t ? t->parent() : nullptr;
    if (!parent || parent == &p.RootTransform()) return nullptr;
    return parent->sceneObject().GetComponent<PuzzlePieceGroup>();
}

Vec2 Centre(const Box3& b) {
    return {b.center.x, b.center.y};
}

// The arrows pressed this frame, or held now, as a direction (x right, y up).
Vec2 Arrows(const Input& in, bool held) {
    const auto on = [&](Key k) { return held ? in.GetKey(k) : in.GetKeyDown(k); };
    Vec2 d{0.f};
    if (on(Key::Left)) d.x -= 1.f;
    if (on(Key::Right)) d.x += 1.f;
    if (on(Key::Down)) d.y -= 1.f;
    if (on(Key::Up)) d.y += 1.f;
    return d;
}

bool PickOrDropKey(const Input& in) {
    return in.GetKeyDown(Key::Space, KeyMods::None) || in.GetKeyDown(Key::Return, KeyMods::None);
}

}  // namespace

void KeyboardPlay::Start() {
    SceneObject& o = world().CreateObject("KeyboardCursor");
    OutlineDrawable& ring = o.AddComponent<OutlineDrawable>();
    ring.sortingOrder = 1000;  // over every piece, the one in hand too
    ring.SetEnabled(false);
    ring_ = &ring;
}

std::vector<KeyboardPlay::Unit> KeyboardPlay::Units(const PuzzleController& p) const {
    std::vector<Unit> units;
    std::vector<const PuzzlePieceGroup*> seen;
    for (int id : p.GetMovedPieces()) {
        const PuzzlePiece& piece = p.pieces[static_cast<size_t>(id)];
        if (!piece.transform || p.InTray(id)) continue;  // the tray's pieces are off the table
        const PuzzlePieceGroup* group = GroupOf(p, piece);
        if (!group || group->puzzlePieces.empty()) {
            if (!p.PassesFilter(id)) continue;  // dimmed by the filter: not what the player looks for
            units.push_back({id, piece.Bounds()});
            continue;
        }
        if (std::find(seen.begin(), seen.end(), group) != seen.end()) continue;
        seen.push_back(group);
        Box3 box = group->puzzlePieces.front()->Bounds();
        for (const PuzzlePiece* m : group->puzzlePieces) box.Encapsulate(m->Bounds());
        units.push_back({p.GetPieceId(group->puzzlePieces.front()), box});
    }
    // Reading order: rows of a piece's height from the top, each from the left.
    const float row = p.pieces.empty() ? 1.f : std::max(p.pieces.front().size.y, 1e-3f);
    std::stable_sort(units.begin(), units.end(), [row](const Unit& a, const Unit& b) {
        const float ra = std::floor(-a.box.center.y / row), rb = std::floor(-b.box.center.y / row);
        if (ra != rb) return ra < rb;
        return a.box.center.x < b.box.center.x;
    });
    return units;
}

int KeyboardPlay::UnitOf(const std::vector<Unit>& units, const PuzzleController& p, int piece) const {
    if (piece < 0 || piece >= static_cast<int>(p.pieces.size())) return -1;
    const PuzzlePieceGroup* group = GroupOf(p, p.pieces[static_cast<size_t>(piece)]);
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i].piece == piece) return static_cast<int>(i);
        if (group && GroupOf(p, p.pieces[static_cast<size_t>(units[i].piece)]) == group)
            return static_cast<int>(i);
    }
    return -1;
}

int KeyboardPlay::NearestUnit(const std::vector<Unit>& units, Vec2 to) const {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < units.size(); ++i) {
        const float d = glm::length(Centre(units[i].box) - to);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void KeyboardPlay::SetCursor(int piece) {
    if (piece == cursor_) return;
    cursor_ = piece;
    // Q, E and the rotate buttons turn what a shown cursor is on; while it hides they keep turning
    // the piece the pointer held last.
    if (PieceTurner* t = turner.get(); t && piece >= 0 && shown_) t->Select(piece);
}

void KeyboardPlay::AddFrameDue(FrameDue& due) const {
    if (picking_) due.Now();
    if (holding_ && world().time.timeScale() > 0.f && Arrows(world().input, true) != Vec2(0.f))
        due.AtRealTime(world().time.realtimeAsDouble() + std::max(0.f, repeatIn_));
}

void KeyboardPlay::Update() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    World& w = world();
    const SceneObject* cover = coveredBy.get();
    const bool playing = p && g->isActiveAndEnabled() && !g->gameFinished() && w.time.timeScale() > 0.f &&
                         !(cover && cover->activeInHierarchy());
    if (!playing) {
        if (!p || g->gameFinished()) shown_ = holding_ = picking_ = false;
        ShowRing(nullptr);
        return;
    }
    const Input& in = w.input;
    // A pointer on the table: the player is not playing by keys now.
    if (w.gestures.began() && !holding_ && !picking_) shown_ = false;

    // The pick asked for last frame took, or found nothing under the cursor.
    if (picking_) {
        picking_ = false;
        const PuzzlePiece* held = p->GetCurrentPiece();
        if (held && g->keyPointer()) {
            holding_ = true;
            SetCursor(p->GetPieceId(held));
        } else if (g->keyPointer()) {
            g->SetKeyPointer({pointer_, false});
        }
    }
    // The piece in hand went (a new game, a reset): nothing is held any more.
    if (holding_ && (!g->keyPointer() || !p->GetCurrentPiece())) holding_ = false;

    if (holding_) {
        if (PickOrDropKey(in)) {
            g->SetKeyPointer({pointer_, false});
            holding_ = false;
        } else {
            MoveHeld(*g, *p);
        }
    } else if (!p->GetCurrentPiece() && !g->keyPointer()) {
        // The first key only shows the cursor: nothing is picked up unseen.
        const bool wasShown = shown_;
        Navigate(*p);
        if (wasShown && cursor_ >= 0 && PickOrDropKey(in)) Pick(*g, *p);
    }
    ShowRing(p);
}

void KeyboardPlay::Navigate(const PuzzleController& p) {
    const Input& in = world().input;
    const bool tab = in.GetKeyDown(Key::Tab, KeyMods::None);
    const bool backTab = in.GetKeyDown(Key::Tab, KeyMods::Shift);
    const bool ctrl = HasMods(in.modifiers(), KeyMods::Ctrl) || HasMods(in.modifiers(), KeyMods::Alt);
    const Vec2 arrow = ctrl ? Vec2(0.f) : Arrows(in, false);
    const bool keyed = tab || backTab || arrow != Vec2(0.f) || PickOrDropKey(in);

    const std::vector<Unit> units = Units(p);
    if (units.empty()) {
        SetCursor(-1);
        return;
    }
    int at = UnitOf(units, p, cursor_);
    if (at < 0) {
        // Its piece went home (or there was none yet): the nearest one to where it was, or to the
        // middle of the view.
        Vec2 from = cursorAt_;
        if (cursor_ < 0) {
            const GameController* g = game.get();
            const Camera* cam = g ? g->gameCamera.get() : nullptr;
            if (cam) from = Vec2(cam->transform().position());
        }
        at = NearestUnit(units, from);
    }
    if (!keyed) {
        SetCursor(units[static_cast<size_t>(at)].piece);
        cursorAt_ = Centre(units[static_cast<size_t>(at)].box);
        return;
    }
    if (!shown_) {
        // The first key shows the cursor where it is.
        shown_ = true;
        if (PieceTurner* t = turner.get(); t && cursor_ >= 0) t->Select(cursor_);
    } else if (tab || backTab) {
        const int n = static_cast<int>(units.size());
        at = (at + (tab ? 1 : n - 1)) % n;
    } else if (arrow != Vec2(0.f)) {
        // The nearest piece that way, favouring the ones straight ahead.
        const Vec2 dir = glm::normalize(arrow);
        const Vec2 from = Centre(units[static_cast<size_t>(at)].box);
        float best = std::numeric_limits<float>::max();
        int next = at;
        for (size_t i = 0; i < units.size(); ++i) {
            const Vec2 d = Centre(units[i].box) - from;
            const float along = glm::dot(d, dir);
            if (static_cast<int>(i) == at || along <= 1e-4f) continue;
            const float across = std::abs(d.x * dir.y - d.y * dir.x);
            const float score = along + 2.f * across;
            if (score < best) {
                best = score;
                next = static_cast<int>(i);
            }
        }
        at = next;
    }
    const Unit& u = units[static_cast<size_t>(at)];
    SetCursor(u.piece);
    cursorAt_ = Centre(u.box);
    if (const GameController* g = game.get()) KeepInView(*g, u.box);
}

void KeyboardPlay::Pick(GameController& g, PuzzleController& p) {
    const PuzzlePiece& piece = p.pieces[static_cast<size_t>(cursor_)];
    const PuzzlePieceGroup* group = GroupOf(p, piece);
    // Where to press so that the cursor's piece (or one of its group) is the one picked, and with
    // as little jump as the puzzle allows: a single piece follows from its centre, a group from
    // its origin.
    const auto picks = [&](Vec2 at) {
        const int id = p.GetPointedPieceId(Vec3(at, 0.f), true);
        if (id < 0) return false;
        if (id == cursor_) return true;
        return group && GroupOf(p, p.pieces[static_cast<size_t>(id)]) == group;
    };
    std::vector<Vec2> tries;
    if (group) {
        tries.push_back(Vec2(group->transform().position()));
        for (const PuzzlePiece* m : group->puzzlePieces) tries.push_back(Centre(m->Bounds()));
    } else {
        tries.push_back(Centre(piece.Bounds()));
    }
    // Then spots all over the piece, for one that others partly cover.
    const Box3 b = piece.Bounds();
    for (int i = 1; i < 5; ++i)
        for (int j = 1; j < 5; ++j)
            tries.push_back({b.min().x + b.size().x * static_cast<float>(i) / 5.f,
                             b.min().y + b.size().y * static_cast<float>(j) / 5.f});
    for (Vec2 at : tries) {
        if (!picks(at)) continue;
        pointer_ = Vec3(at, 0.f);
        g.SetKeyPointer({pointer_, true});
        picking_ = true;
        repeatIn_ = repeatDelay;
        return;
    }
}

float KeyboardPlay::StepLength(const PuzzleController& p, bool fast) const {
    // The same steps for every piece: shares of the smallest piece's side (knobs make pieces
    // differ). A plain step never passes over the reach of home, so any place can be hit.
    float side = std::numeric_limits<float>::max();
    for (const PuzzlePiece& piece : p.pieces) side = std::min({side, piece.size.x, piece.size.y});
    if (p.pieces.empty()) side = 1.f;
    side = std::max(side, 1e-3f);
    if (fast) return side * fastStepShare;
    const float step = side * stepShare;
    return p.allowedDistance > 0.f ? std::min(step, p.allowedDistance) : step;
}

void KeyboardPlay::MoveHeld(GameController& g, PuzzleController& p) {
    World& w = world();
    const Input& in = w.input;
    // Zooming goes on with a piece in hand, while the camera's own keys rest.
    bool zoomed = false;
    if (CameraController* cc = g.cameraScript()) {
        if (in.GetKeyDown(Key::Plus) || in.GetKeyDown(Key::Equals)) {
            cc->ZoomNow(1.f / cc->keyZoomStep);
            zoomed = true;
        }
        if (in.GetKeyDown(Key::Minus)) {
            cc->ZoomNow(cc->keyZoomStep);
            zoomed = true;
        }
    }
    const float step = StepLength(p, HasMods(in.modifiers(), KeyMods::Shift));
    Vec2 by = Arrows(in, false) * step;
    const Vec2 held = Arrows(in, true);
    if (by != Vec2(0.f)) {
        repeatIn_ = repeatDelay;
    } else if (held != Vec2(0.f)) {
        repeatIn_ -= w.time.unscaledDeltaTime();
        const float every = repeatRate > 0.f ? 1.f / repeatRate : repeatDelay;
        while (repeatIn_ <= 0.f) {
            by += held * step;
            repeatIn_ += every;
        }
    }
    if (by == Vec2(0.f) && !zoomed) return;
    if (by != Vec2(0.f)) {
        pointer_ += Vec3(by, 0.f);
        g.SetKeyPointer({pointer_, true});
    }
    // The camera goes with the piece, to where it is going.
    const std::vector<Unit> units = Units(p);
    const int at = UnitOf(units, p, cursor_);
    Box3 box = at >= 0 ? units[static_cast<size_t>(at)].box : p.GetCurrentPiece()->Bounds();
    box.center += Vec3(by, 0.f);
    KeepInView(g, box);
}

void KeyboardPlay::KeepInView(const GameController& g, const Box3& box) const {
    CameraController* cc = g.cameraScript();
    if (!cc) return;
    // The screen less a margin for its buttons, and less the tray's strip.
    const Screen& screen = world().screen;
    const TrayView* t = tray.get();
    const Vec2 reserved = t ? t->ReservedPixels() : Vec2(0.f);
    const float m = viewMarginPixels;
    cc->KeepInView(box, {m, m + reserved.y, static_cast<float>(screen.width) - reserved.x - 2.f * m,
                         static_cast<float>(screen.height) - reserved.y - 2.f * m});
}

void KeyboardPlay::ShowRing(const PuzzleController* p) {
    OutlineDrawable* ring = ring_.get();
    if (!ring) return;
    bool show = p && shown_ && cursor_ >= 0;
    if (show) {
        const std::vector<Unit> units = Units(*p);
        const int at = UnitOf(units, *p, cursor_);
        show = at >= 0;
        if (show) {
            Box3 box = units[static_cast<size_t>(at)].box;
            box.center.z -= 5.f;  // in front of the piece in hand
            if (!Equal(ring->box.center, box.center) || !Equal(ring->box.extents, box.extents))
                ring->box = box;
            // White while in hand, the cursor's gold otherwise.
            const ColorRGBA line = holding_ ? inHandColor : cursorColor;
            if (!(ring->lineColor == line)) ring->lineColor = line;
        }
    }
    if (ring->enabled() != show) ring->SetEnabled(show);
}

}  // namespace tessaro::scenes
