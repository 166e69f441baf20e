// PuzzleController: scattering the pieces beside the picture, the inverted start, sending pieces home.
#include <algorithm>
#include <cmath>

#include "engine/PuzzleController.hpp"
#include "engine/TableLayout.hpp"
#include "platform/Random.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {
// The enabled sides are packed into an int array in DecomposePuzzle, and one is drawn for each
// piece; kLeft and kRight use the horizontal area settings, kTop and kBottom the vertical ones.
enum Direction { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };
}  // namespace

// Turns the piece about z through the centre of its bounds, so its image stays in place while its
// transform's position may shift. The z part of a unit quaternion lies between -1 and 1, which
// limits the turn to rotationSpeed either way: with rotationSpeed 90 and q.z -0.5 the turn is -45.
void PuzzleController::RandomTurn(PuzzlePiece& piece) {
    Transform* t = piece.transform.get();
    if (!t) return;
    const Quat q = world().random.rotationUniform();
    t->RotateAround(piece.Bounds().center, Vec3(0.f, 0.f, 1.f), rotationSpeed * q.z);
}

// Scatters the chosen pieces in one of three ways: a layout without overlap, a turn on the spot,
// or a random place in an enabled area. changeOnlyRotation rules out both ways of moving; without
// it, and with no side enabled, no piece is moved. A null filter means every piece.
void PuzzleController::DecomposePuzzle(bool _allowForUnassembled, const std::vector<int>* _filterList) {
    if (!IsAssembled() && !_allowForUnassembled) return;
    Random& random = world().random;
    // This seeds the world's shared generator, the one RandomTurn draws from too. With a fixed
    // scatterSeed the scatter repeats only while the number and order of draws stay the same, so
    // an added draw changes every piece after it.
    random.InitState(scatterSeed.value_or(random.ClockSeed()));

    // Only the first directionCount entries are set. With left and top enabled the array starts 0,
    // 2 and the count is 2, so the index drawn below picks one of those two with equal weight.
    int directions[4];
    int directionCount = 0;
    if (decomposeToLeft) directions[directionCount++] = kLeft;
    if (decomposeToRight) directions[directionCount++] = kRight;
    if (decomposeToTop) directions[directionCount++] = kTop;
    if (decomposeToBottom) directions[directionCount++] = kBottom;

    // The filter is copied into flags: it may be one of the lists the scatter changes.
    const size_t n = pieces.size();
    // An empty list therefore includes nothing, unlike a null one. Ids outside the table are
    // ignored and repeated ones count once, and the loops below go in id order whatever the order
    // of the list.
    std::vector<char> included(n, _filterList ? 0 : 1);
    if (_filterList)
        for (int id : *_filterList)
            if (id >= 0 && static_cast<size_t>(id) < n) included[static_cast<size_t>(id)] = 1;

    if (scatterWithoutOverlap && !changeOnlyRotation && directionCount > 0) {
        std::vector<int> ids;
        for (size_t i = 0; i < n; ++i)
            if (included[i]) ids.push_back(static_cast<int>(i));
        LayOutWithoutOverlap(ids, {}, &random);
    } else if (changeOnlyRotation) {
        // Pieces are entered as moved although they keep their place, so a puzzle that is only
        // turned still has loose pieces to solve.
        for (size_t i = 0; i < n; ++i) {
            if (!included[i]) continue;
            AddMoved(static_cast<int>(i));
            if (randomizeRotation) RandomTurn(pieces[i]);
        }
    } else if (directionCount > 0) {
        // The ranges below treat a piece's position as its top left corner, which is why its size
        // is taken off at the right and lower limits and added at the others.
        const Box3& B = puzzleBounds;
        const Vec3 bmin = B.min(), bmax = B.max(), bc = B.center;
        const Vec3 hS = horizontalAreasSize, hO = horizontalAreaOffset;
        const Vec3 vS = verticalAreasSize, vO = verticalAreaOffset;
        for (size_t i = 0; i < n; ++i) {
            if (!included[i]) continue;
            PuzzlePiece& piece = pieces[i];
            const Vec3 s = piece.size;
            const int direction = directions[random.Range(0, directionCount)];
            const bool side = direction == kLeft || direction == kRight;
            float z;
            if (fullyIn3D) {
                const Vec3 S = side ? hS : vS, O = side ? hO : vO;
                z = random.Range(bc.z - S.z / 2.f + O.z, bc.z + S.z / 2.f + O.z);
            } else {
                // Each id gets a depth of its own, so overlapping pieces do not share a plane:
                // piece 0 lies at -0.001 and piece 9 at -0.010. LayOutWithoutOverlap uses the same
                // formula; keep the two alike.
                z = -0.001f * static_cast<float>(i) - 0.001f;
            }
            float x = 0.f, y = 0.f;
            switch (direction) {
                case kLeft:
                    // With the picture's left edge at -5, an offset of 1, an area 4 wide and a
                    // piece 1 wide, x runs from -7, where the piece's right edge meets the area's
                    // near edge, to -10, the area's far edge.
                    x = random.Range(bmin.x - hO.x - s.x, bmin.x - hO.x - hS.x);
                    y = random.Range(bc.y + hO.y + hS.y / 2.f + s.y / 2.f,
                                     bc.y + hO.y - hS.y / 2.f + s.y / 2.f);
                    break;
                case kRight:
                    x = random.Range(bmax.x + hO.x, bmax.x + hO.x + hS.x - s.x / 2.f);
                    y = random.Range(bc.y + hO.y + hS.y / 2.f + s.y / 2.f,
                                     bc.y + hO.y - hS.y / 2.f + s.y / 2.f);
                    break;
                case kTop:
                    x = random.Range(bc.x + vO.x - vS.x / 2.f, bc.x + vO.x + vS.x / 2.f - s.x);
                    y = random.Range(bmax.y + vO.y + s.y, bmax.y + vO.y + vS.y);
                    break;
                default:
                    x = random.Range(bc.x + vO.x - vS.x / 2.f, bc.x + vO.x + vS.x / 2.f - s.x);
                    y = random.Range(bmin.y - vO.y, bmin.y - vO.y - vS.y + s.y);
                    break;
            }
            MovePiece(static_cast<int>(i), {x, y, z}, false, movementTime * 0.5f);
            if (randomizeRotation) RandomTurn(piece);
        }
    }

    // An ungrouped list that already has entries is kept as it is; only an empty one is built from
    // the new state.
    if (GroupsOn() && ungroupedPieces.empty()) CreateUngroupedPiecesList();
}

// The footprint a piece needs whatever its turn: its box, or the circle around it when pieces turn.
static Vec2 Footprint(const Box3& bounds, bool turns) {
    const Vec2 s{bounds.size().x, bounds.size().y};
    if (!turns) return s;
    // The diagonal is the circle's diameter: a 3 by 4 piece claims a 5 by 5 square.
    const float d = std::sqrt(s.x * s.x + s.y * s.y);
    return {d, d};
}

// Builds the part of the request that every layout shares, so that scattering, tidying and moving
// into view all use the same cell size. The units are left empty, and each caller must add its own
// before calling LayOutTable.
TableLayoutRequest PuzzleController::LayoutGrid() const {
    // The grid's cell: the largest single piece of the puzzle, and a gap of a tenth of it.
    Vec2 cell{0.f};
    // Width and height are maximised separately, so the cell may match no single piece: 3 by 2 and
    // 2 by 4 give 3 by 4 when pieces do not turn. The gap is then 0.4 and the requested cell 3.4
    // by 4.4.
    for (const PuzzlePiece& p : pieces)
        cell = glm::max(cell, Footprint(Box3(Vec3(0.f), p.size), randomizeRotation));
    const float gap = 0.1f * std::max(cell.x, cell.y);
    TableLayoutRequest request;
    request.pictureMin = {puzzleBounds.min().x, puzzleBounds.min().y};
    request.pictureMax = {puzzleBounds.max().x, puzzleBounds.max().y};
    request.cell = cell + Vec2(gap);
    request.margin = gap;
    request.preferSides = decomposeToLeft || decomposeToRight;
    request.preferAbove = decomposeToTop || decomposeToBottom;
    return request;
}

// Measures the table that a layout of all pieces as singles would take, without moving anything.
// Each unit is given the largest footprint and no random source is passed, so the result does not
// depend on where the pieces lie now.
Box3 PuzzleController::LayoutExtent() const {
    Box3 box = puzzleBounds;
    if (pieces.empty()) return box;
    TableLayoutRequest request = LayoutGrid();
    request.units.assign(pieces.size(), request.cell - Vec2(request.margin));
    for (Vec2 c : LayOutTable(request, nullptr)) {
        box.Encapsulate(Vec3(c - request.cell * 0.5f, box.center.z));
        box.Encapsulate(Vec3(c + request.cell * 0.5f, box.center.z));
    }
    return box;
}

// Lays out singles and groups together, in one numbering: boxes, request units and centres hold
// the singles first, then the groups, so with 3 singles index 4 is groups[1]. Every group passed
// in must have at least one member. A null random turns no piece and is handed on to LayOutTable.
void PuzzleController::LayOutWithoutOverlap(const std::vector<int>& singles,
                                            const std::vector<PuzzlePieceGroup*>& groups, Random* random) {
    if (singles.empty() && groups.empty()) return;
    // Turned first, so that each footprint is measured as it will lie.
    if (randomizeRotation && random)
        for (int id : singles) RandomTurn(pieces[static_cast<size_t>(id)]);

    TableLayoutRequest request = LayoutGrid();
    std::vector<Box3> boxes;
    for (int id : singles) boxes.push_back(pieces[static_cast<size_t>(id)].Bounds());
    for (PuzzlePieceGroup* g : groups) {
        Box3 box = g->puzzlePieces.front()->Bounds();
        for (PuzzlePiece* m : g->puzzlePieces) box.Encapsulate(m->Bounds());
        boxes.push_back(box);
    }
    for (size_t u = 0; u < boxes.size(); ++u)
        // A turning piece needs the circle around it as it lies upright (the box of a turned piece
        // is larger than the piece), so that every turn fits the same cell.
        request.units.push_back(
            u < singles.size()
                ? Footprint(randomizeRotation ? Box3(Vec3(0.f), pieces[static_cast<size_t>(singles[u])].size)
                                              : boxes[u],
                            randomizeRotation)
                : Vec2(boxes[u].size().x, boxes[u].size().y));
    const std::vector<Vec2> centres = LayOutTable(request, random);
    // latestLayout_ describes just this layout, for ClearLatestLayoutOf to read later. It is
    // filled before the moves below because the target positions are worked out from where the
    // transforms stand now.
    ++layoutVersion_;
    latestLayout_.clear();
    for (size_t u = 0; u < centres.size(); ++u) {
        const Box3 placed({centres[u].x, centres[u].y, boxes[u].center.z}, boxes[u].size());
        // The first box replaces whatever layoutBounds_ held; later ones, from this or a following
        // layout, only enlarge it.
        if (!hasLayout_) layoutBounds_ = placed;
        layoutBounds_.Encapsulate(placed);
        hasLayout_ = true;
        TableUnit unit;
        unit.box = placed;
        unit.footprint = request.units[u];
        if (u < singles.size()) {
            unit.id = singles[u];
            const Transform* t = pieces[static_cast<size_t>(unit.id)].transform.get();
            if (!t) continue;
            // The transform must shift by as much as the box centre does, since the two need not
            // coincide. With the transform at (0, 0), the box centre at (1, -1) and a new centre
            // at (10, 5), the target is (9, 6).
            unit.position = t->position() + (placed.center - boxes[u].center);
        } else {
            unit.group = groups[u - singles.size()];
            unit.position = unit.group->transform().position() + (placed.center - boxes[u].center);
        }
        unit.position.z = 0.f;  // not used: depths stay as the layout gives them
        latestLayout_.push_back(unit);
    }

    for (size_t u = 0; u < singles.size(); ++u) {
        const int id = singles[u];
        PuzzlePiece& piece = pieces[static_cast<size_t>(id)];
        Transform* t = piece.transform.get();
        if (!t) continue;
        const Vec3 offset = boxes[u].center - t->position();
        // In flat play the depth comes from the id again, so a layout also undoes depths changed
        // since the scatter; in 3D the piece keeps its own.
        const float z = fullyIn3D ? t->position().z : -0.001f * static_cast<float>(id) - 0.001f;
        MovePiece(id, {centres[u].x - offset.x, centres[u].y - offset.y, z}, false, movementTime * 0.5f);
    }
    // Groups are set in place at once, not through MovePiece, and keep their depth; the members
    // follow as children.
    for (size_t g = 0; g < groups.size(); ++g) {
        Transform& t = groups[g]->transform();
        const Box3& box = boxes[singles.size() + g];
        const Vec3 p = t.position();
        t.SetPosition({p.x + centres[singles.size() + g].x - box.center.x,
                       p.y + centres[singles.size() + g].y - box.center.y, p.z});
    }
}

namespace {
// The tolerance lets a box that touches the edge, or passes it by a rounding error, still count as
// inside. Depth is ignored.
bool Inside(const Box3& box, const RectF& r) {
    constexpr float e = 1e-4f;
    return box.min().x >= r.xMin() - e && box.min().y >= r.yMin() - e && box.max().x <= r.xMax() + e &&
           box.max().y <= r.yMax() + e;
}
// Here the tolerance works the other way: the overlap must exceed 0.0001 on both axes, so a box
// that merely touches a widget's edge is not covered.
bool Covers(const RectF& r, const Box3& box) {
    constexpr float e = 1e-4f;
    return r.xMin() < box.max().x - e && box.min().x < r.xMax() - e && r.yMin() < box.max().y - e &&
           box.min().y < r.yMax() - e;
}
RectF Flat(const Box3& b) {
    return {b.min().x, b.min().y, b.size().x, b.size().y};
}
}  // namespace

// Lists what lies loose on the table, outside the tray, in the order of the moved list. A group
// appears once, where its first member comes up, with a box around all its members.
std::vector<PuzzleController::TableUnit> PuzzleController::UnitsOnTable() const {
    std::vector<TableUnit> units;
    std::vector<const PuzzlePieceGroup*> seen;
    for (int id : movedPieces) {
        const PuzzlePiece& piece = pieces[static_cast<size_t>(id)];
        if (InTray(id) || !piece.transform) continue;
        TableUnit unit;
        if (PuzzlePieceGroup* group = GroupOf(id)) {
            if (group->puzzlePieces.empty() || std::find(seen.begin(), seen.end(), group) != seen.end())
                continue;
            seen.push_back(group);
            unit.group = group;
            unit.box = group->puzzlePieces.front()->Bounds();
            for (PuzzlePiece* m : group->puzzlePieces) unit.box.Encapsulate(m->Bounds());
            unit.position = group->transform().position();
            unit.footprint = {unit.box.size().x, unit.box.size().y};
        } else {
            unit.id = id;
            unit.box = piece.Bounds();
            unit.position = piece.transform->position();
            unit.footprint =
                Footprint(randomizeRotation ? Box3(Vec3(0.f), piece.size) : unit.box, randomizeRotation);
        }
        units.push_back(unit);
    }
    return units;
}

// Finds room for the movers inside the view, clear of the widgets and the stayers, and returns how
// many were moved. A mover for which the layout finds no room stays where it is and is not
// counted.
int PuzzleController::MoveInto(const std::vector<TableUnit>& movers, const std::vector<TableUnit>& stayers,
                               const TableRoom& room, bool nearWhereTheyLie) {
    if (movers.empty() || pieces.empty()) return 0;
    TableLayoutRequest request = LayoutGrid();
    request.room = room.view;
    request.keepOut = room.widgets;
    // Stayers are passed as blocked areas, not as units, so the layout cannot shift them.
    for (const TableUnit& s : stayers) request.keepOut.push_back(Flat(s.box));
    for (const TableUnit& m : movers) {
        request.units.push_back(m.footprint);
        if (nearWhereTheyLie) request.nearTo.push_back({m.box.center.x, m.box.center.y});
    }
    std::vector<char> placed;
    const std::vector<Vec2> centres = LayOutTable(request, nullptr, &placed);
    int moved = 0;
    for (size_t u = 0; u < movers.size(); ++u) {
        if (!placed[u]) continue;
        const TableUnit& m = movers[u];
        // The shift is applied to the recorded position, not the transform's current one, because
        // a piece may still be gliding. Recorded at (9, 6) with its box centre at (10, 5) and
        // given the centre (12, 5), it goes to (11, 6) wherever it is now. Only the depth is read
        // live, as layout records carry 0.
        const Vec2 d = centres[u] - Vec2(m.box.center.x, m.box.center.y);
        if (m.id >= 0) {
            const Transform* t = pieces[static_cast<size_t>(m.id)].transform.get();
            if (!t) continue;
            MovePiece(m.id, {m.position.x + d.x, m.position.y + d.y, t->position().z}, false,
                      movementTime * 0.5f);
        } else if (PuzzlePieceGroup* g = m.group.get()) {
            Transform& t = g->transform();
            t.SetPosition({m.position.x + d.x, m.position.y + d.y, t.position().z});
        } else {
            continue;
        }
        const Box3 at({centres[u].x, centres[u].y, m.box.center.z}, m.box.size());
        if (!hasLayout_) layoutBounds_ = at;
        layoutBounds_.Encapsulate(at);
        hasLayout_ = true;
        ++moved;
    }
    return moved;
}

// Moves those units of the latest layout that ended up outside the view or under a widget. The
// record is used up even when nothing needs moving, so a second call returns 0 until another
// layout is made.
int PuzzleController::ClearLatestLayoutOf(const TableRoom& room) {
    std::vector<TableUnit> laid = std::move(latestLayout_);
    latestLayout_.clear();
    if (laid.empty() || changeOnlyRotation) return 0;
    const Transform* held = currentObjectTransform.get();
    // A unit of the layout still lies as it was put if it is loose on the table and in the same
    // group (or none): the player has not taken it in hand since.
    auto stillLaid = [&](const TableUnit& u) {
        if (u.id >= 0) {
            const PuzzlePiece& piece = pieces[static_cast<size_t>(u.id)];
            return IsMoved(u.id) && !InTray(u.id) && !GroupOf(u.id) && piece.transform &&
                   piece.transform.get() != held;
        }
        const PuzzlePieceGroup* g = u.group.get();
        return g && !g->puzzlePieces.empty() && &g->transform() != held;
    };
    std::vector<TableUnit> movers, stayers;
    std::vector<int> laidIds;
    std::vector<const PuzzlePieceGroup*> laidGroups;
    for (const TableUnit& u : laid) {
        // A unit touched since the layout is dropped here, but if it is still on the table it
        // comes back through UnitsOnTable below as a stayer, with its present box.
        if (!stillLaid(u)) continue;
        (u.id >= 0 ? laidIds.push_back(u.id) : laidGroups.push_back(u.group.get()));
        bool under = !Inside(u.box, room.view);
        for (const RectF& w : room.widgets) under = under || Covers(w, u.box);
        (under ? movers : stayers).push_back(u);
    }
    if (movers.empty()) return 0;
    // Every other loose piece stays where it lies.
    for (const TableUnit& u : UnitsOnTable()) {
        // Laid units are matched by id or group and left out, since they are already sorted above
        // by the box they were laid at, which can differ from their present one during a glide.
        const bool ofLayout =
            u.id >= 0 ? std::find(laidIds.begin(), laidIds.end(), u.id) != laidIds.end()
                      : std::find(laidGroups.begin(), laidGroups.end(), u.group.get()) != laidGroups.end();
        if (!ofLayout) stayers.push_back(u);
    }
    return MoveInto(movers, stayers, room, false);
}

// Moves only units that reach outside the view, each to a place near where it lies. A unit inside
// the view stays even under a widget; widgets only limit where the movers may go.
int PuzzleController::BringIntoView(const TableRoom& room) {
    if (!scatterWithoutOverlap || changeOnlyRotation || room.view.width <= 0.f || room.view.height <= 0.f)
        return 0;
    std::vector<TableUnit> movers, stayers;
    for (const TableUnit& u : UnitsOnTable()) (Inside(u.box, room.view) ? stayers : movers).push_back(u);
    return MoveInto(movers, stayers, room, true);
}

void PuzzleController::TidyTable() {
    if (changeOnlyRotation) return;
    Transform* held = currentObjectTransform.get();
    std::vector<int> singles;
    std::vector<PuzzlePieceGroup*> groups;
    for (int id : movedPieces) {
        Transform* t = pieces[static_cast<size_t>(id)].transform.get();
        if (!t || t == held || InTray(id)) continue;
        Transform* parent = t->parent();
        PuzzlePieceGroup* group = parent && parent != &transform()
                                      ? parent->sceneObject().GetComponent<PuzzlePieceGroup>()
                                      : nullptr;
        if (!group) {
            // A piece in a group is never laid out singly. Members of a held group reach neither
            // branch, because the held transform is the group's and not their own.
            singles.push_back(id);
        } else if (&group->transform() != held && !group->puzzlePieces.empty() &&
                   std::find(groups.begin(), groups.end(), group) == groups.end()) {
            groups.push_back(group);
        }
    }
    // Tidying keeps each piece's turn and draws nothing at random: the same table tidies the same.
    LayOutWithoutOverlap(singles, groups, nullptr);
}

// Covers the picture, every loose piece outside the tray and the places given by layouts.
Box3 PuzzleController::TableBounds() const {
    Box3 box = puzzleBounds;
    // Pieces that still glide to their layout places count where they go.
    if (hasLayout_) box.Encapsulate(layoutBounds_);
    for (int id : movedPieces)
        if (!InTray(id)) box.Encapsulate(pieces[static_cast<size_t>(id)].Bounds());
    return box;
}

// The list is copied because the scatter may change the original. With groups on, only ungrouped
// pieces are scattered, so joined ones stay together.
void PuzzleController::ShufflePuzzle() {
    std::vector<int> filter = GroupsOn() ? ungroupedPieces : movedPieces;
    std::erase_if(filter, [&](int id) { return InTray(id); });  // the tray keeps its pieces
    DecomposePuzzle(true, &filter);
}

// Declares every piece loose without moving or turning it, and works only from the assembled
// state. The search keeps an id already in the ungrouped list from being entered twice.
void PuzzleController::NonrandomPuzzle() {
    if (!IsAssembled()) return;
    invertedRules = true;
    for (int id = 0; id < static_cast<int>(pieces.size()); ++id) {
        AddMoved(id);
        if (std::find(ungroupedPieces.begin(), ungroupedPieces.end(), id) == ungroupedPieces.end())
            ungroupedPieces.push_back(id);
    }
}

// A grouped piece's local space is its group's: it leaves the group first, so that its home
// position (local to the root) means the same as for a single piece. A group of one is no group:
// its last member lies loose under the root again, where hints can choose it. An emptied group goes.
void PuzzleController::UngroupForReturn(PuzzlePiece& piece) {
    Transform* t = piece.transform.get();
    if (!t) return;
    Transform* parent = t->parent();
    if (!parent || parent == &transform()) return;
    PuzzlePieceGroup* group = parent->sceneObject().GetComponent<PuzzlePieceGroup>();
    if (!group) return;
    // Keeping the world position means the piece does not jump when it changes parent; the caller
    // then moves it home from where it was seen.
    t->SetParent(&transform(), true);
    std::erase(group->puzzlePieces, &piece);
    // From a group of three, one leaving keeps a group of two. From a group of two, the remaining
    // piece is freed here as well, and the emptied list leads to the destruction of the group
    // object below.
    if (group->puzzlePieces.size() == 1) {
        PuzzlePiece& last = *group->puzzlePieces.front();
        group->puzzlePieces.clear();
        if (Transform* lt = last.transform.get()) {
            lt->SetParent(&transform(), true);
            const int id = GetPieceId(&last);
            if (IsMoved(id) &&
                std::find(ungroupedPieces.begin(), ungroupedPieces.end(), id) == ungroupedPieces.end())
                ungroupedPieces.push_back(id);
            // A hand holding the group now holds its last piece.
            if (currentObject.get() == &group->sceneObject()) {
                // The held references must switch together, before the group object is destroyed,
                // or the hand would go on pointing at it. The centre offset is taken anew because
                // it now belongs to a single piece.
                currentPiece = id;
                currentObject = &lt->sceneObject();
                currentObjectTransform = lt;
                currentGroup.reset();
                pieceCenterOffset = Vec3(last.GetPieceCenterOffset(), 0.f);
            }
        }
    }
    if (group->puzzlePieces.empty()) world().Destroy(&group->sceneObject());
}

void PuzzleController::ReturnCurrentPiece(float _movementTime) {
    PuzzlePiece* held = GetCurrentPiece();
    PuzzlePieceGroup* group = currentObject ? currentGroup.get() : nullptr;
    if (held && group) {
        // A held group goes home as a whole, as when it is dropped in place, and is let go.
        const std::vector<PuzzlePiece*> members = group->puzzlePieces;
        // The loop walks a copy, since UngroupForReturn erases from the group's own list. When two
        // are left, the first call also frees the second piece, whose own call then returns early
        // because its parent is already the root.
        for (PuzzlePiece* m : members) {
            UngroupForReturn(*m);
            MovePiece(GetPieceId(m), m->startPosition, true, _movementTime);
            if (Transform* t = m->transform.get(); t && randomizeRotation)
                t->SetLocalRotation(m->startRotation);
        }
        // This comes after the loop because emptying the group hands the hold over to its last
        // piece, which must be let go too.
        ReleaseHeld();
        return;
    }
    MovePiece(currentPiece, held ? held->startPosition : Vec3(0.f), true, _movementTime);
    if (Transform* t = held ? held->transform.get() : nullptr; t && randomizeRotation)
        t->SetLocalRotation(held->startRotation);
}

void PuzzleController::ReturnAll(float _movementTime) {
    // A held group is about to be emptied: let go of it.
    if (currentObject && currentGroup) ReleaseHeld();
    for (int id = 0; id < static_cast<int>(pieces.size()); ++id) {
        PuzzlePiece& piece = pieces[static_cast<size_t>(id)];
        // Leaving the group must come first, as startPosition is local to the root and would be
        // read in the group's space otherwise.
        UngroupForReturn(piece);
        MovePiece(id, piece.startPosition, true, _movementTime);
    }
}

// Lets go of the held object after flattening its rotation: the x and y parts are dropped, so any
// tilt goes and the turn about z remains. A rotation purely about z passes through unchanged.
// currentGroup is not cleared here, so callers test currentObject before using it.
void PuzzleController::ReleaseHeld() {
    if (Transform* t = currentObjectTransform.get()) {
        const Quat r = t->localRotation();
        t->SetLocalRotation(Quat(r.w, 0.f, 0.f, r.z));
    }
    currentObject.reset();
    currentPiece = -1;
}

}  // namespace tessaro
