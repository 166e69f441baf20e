#pragma once
// PuzzleController: the component on the root object of one puzzle. The root's children are the
// pieces (one object with a drawable per piece), optionally preceded by a background child tagged
// "Puzzle_Background". The controller keeps the table of pieces with their home placements and the
// lists of loose pieces, runs the interaction (pick, drag, turn, drop, join, send home), scatters
// the pieces beside the picture, keeps the groups of joined pieces, stores and restores progress
// and places the puzzle on the screen.
//
// Terms: a piece is *home* when it lies in its place for good, *loose* while its id is listed in
// the moved list. A prepared but not yet scattered puzzle has no loose piece and so counts as
// assembled. Positions are world units, x right, y up; a smaller z is nearer the viewer.
//
// The behaviour is split over several files: PuzzleController.cpp (table and queries),
// PuzzleInteraction.cpp, PuzzleScatter.cpp, PuzzleGroups.cpp, PuzzleProgress.cpp and
// PuzzlePlacement.cpp (placement, background and the debug overlay).
//
// Copying: the controller copies with its object (World::Instantiate). The copy's table points at
// the copied piece objects and its groups at the copied records; nothing is held in the copy, and
// running glides are not copied (their pieces already count as home or loose as they will end).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/PieceFilter.hpp"
#include "engine/PieceTray.hpp"
#include "engine/PuzzleEnums.hpp"
#include "engine/PuzzlePiece.hpp"
#include "engine/PuzzlePieceGroup.hpp"
#include "engine/TableLayout.hpp"
#include "platform/Component.hpp"
#include "platform/Drawable.hpp"
#include "platform/Math.hpp"
#include "platform/Ref.hpp"

namespace tessaro {

class Camera;
class Random;
class SceneObject;
class Texture;

// The placement of every piece at one moment: what an undo puts back.
struct TableSnapshot {
    struct Piece {
        bool home = true;
        int group = -1;  // index into groups; -1: in none
        Vec3 position{0.f};
        Quat rotation{1.f, 0.f, 0.f, 0.f};
    };
    std::vector<Piece> pieces;             // by piece id
    std::vector<std::vector<int>> groups;  // members' ids in joining order
    std::vector<std::vector<int>> tray;    // the tray's slots in order (a group's in joining order)
};

// Whether two snapshots show the same table (placements within a hair's breadth).
bool SameTable(const TableSnapshot& a, const TableSnapshot& b);

// The moves of a session that can be taken back, latest last: each the table before the move.
// Holds at most kLimit moves; the oldest go first.
class MoveHistory {
  public:
    static constexpr size_t kLimit = 500;
    void Push(TableSnapshot before);
    // The table before the latest move, taken off the history; nothing when it is empty.
    std::optional<TableSnapshot> Pop();
    void Clear() { moves_.clear(); }
    size_t size() const { return moves_.size(); }
    bool empty() const { return moves_.empty(); }

  private:
    std::vector<TableSnapshot> moves_;
};

class PuzzleController : public Cloneable<PuzzleController> {
  public:
    static constexpr const char* kMainTag = "Puzzle_Main";
    static constexpr const char* kBackgroundTag = "Puzzle_Background";

    // Draws the moved pieces' boxes, the picture's box and the scatter areas through the world's
    // debug lines (World::debug, which must be enabled as well) every frame, for every controller.
    static inline bool debugDraw = false;

    // --- Scene data (defaults of a new component) ---
    bool enablePositionSaving = true;  // loose pieces' positions are stored with the progress
    bool enablePiecesGroups = true;    // fitting pieces join into groups; never under inverted rules
    bool randomizeRotation =
        false;  // scattered pieces are turned; the player turns them; in-place tests the angle
    bool changeOnlyRotation = false;  // pieces are never moved, only turned
    bool fullyIn3D = false;           // the in-place distance is 3D; scattered pieces get a random depth
    PuzzleAnchor anchoring = PuzzleAnchor::TopLeft;
    bool decomposeToLeft = true;
    bool decomposeToRight = true;
    bool decomposeToTop = false;
    bool decomposeToBottom = false;
    Vec3 horizontalAreasSize{5.f, 5.f, 5.f};   // width, height and depth range of the side areas
    bool autoHorizontalAreaOffset = true;      // Prepare derives the offset from piece 0
    Vec3 horizontalAreaOffset{1.f, 0.f, 1.f};  // gap to the picture (x), vertical shift (y), depth shift (z)
    Vec3 verticalAreasSize{5.f, 5.f, 5.f};     // width, height and depth range of the areas above and below
    bool autoVerticalAreaOffset = true;
    Vec3 verticalAreaOffset{0.f, 1.f, 1.f};  // horizontal shift (x), gap to the picture (y), depth shift (z)
    float movementTime = 0.1f;               // smoothing time (s) of a glide home; a scatter glide uses half
    float rotationSpeed = 100.f;  // degrees per second per unit of turn; also scales the random turn
    float dragOffsetZ = 2.f;      // lift of a held object toward the viewer
    // Tilt of a held object toward its motion: degrees per piece height per second of pointer
    // speed, up to maxDragTilt degrees about each axis; 0 or less: none.
    float dragTiltSpeed = 2.f;
    float maxDragTilt = 12.f;
    float mobileDragOffsetY =
        0.5f;  // with touch input the held object shows this many piece heights above the finger
    float allowedDistance = 0.5f;  // distance tolerance of the in-place test and of joining
    float allowedRotation = 10.f;  // rotation tolerance of the in-place test and of joining
    bool invertedRules = false;    // every drop completes the dropped piece
    // The seed of every scatter's draws; empty: the clock's (Random::ClockSeed), a new layout
    // each game.
    std::optional<int> scatterSeed;
    // The scatter lays the pieces out on a grid around the picture, none covering another, the
    // enabled areas' sides first and growing around the picture when they are full (TableLayout),
    // instead of at random spots of the areas where pieces may cover each other.
    bool scatterWithoutOverlap = false;
    std::vector<PuzzlePiece> pieces;                    // the table; a piece's id is its index
    Box3 puzzleBounds;                                  // world box around all pieces, computed by Prepare
    std::shared_ptr<Material> pieceMaterial_assembled;  // the home look handed to every record
    Ref<Transform> thisTransform;                       // the root's own transform, kept by Prepare
    PuzzleState state = PuzzleState::None;              // result of the latest ProcessPuzzle

    PuzzleController() = default;

    // --- Table and queries ---
    // Builds the table from the root's children; every piece must lie at home now.
    void Prepare();
    void CalculateBounds();
    int GetPieceId(const PuzzlePiece* _piece) const;  // -1 for a record not in the table
    // The piece whose drawn bounds contain the pointer's x and y, -1 when none. With `_onlyMoved`
    // only loose pieces, the one listed last winning; else all pieces, the highest id winning.
    int GetPointedPieceId(Vec3 _pointerPosition, bool _onlyMoved) const;
    // Within the distance of home (strictly) and, with randomizeRotation, within the angle.
    bool IsPieceInPlace(int _id, float _allowedDistance, float _allowedRotation) const;
    bool IsPieceInPlace(const PuzzlePiece& _piece, float _allowedDistance, float _allowedRotation) const;
    bool IsAssembled() const;
    PuzzlePiece* GetCurrentPiece();  // the held piece, nullptr when nothing is held
    void SetPiecesActive(bool isActive);
    // Moves one piece at once (time 0) or by a glide (a negative time means movementTime) and
    // keeps the lists: the home position makes it home at once, any other target makes it loose.
    void MovePiece(int _id, Vec3 _targetPosition, bool _useLocalSpace, float _movementTime = -1.f);
    // Sends one piece home; a negative id picks a random loose ungrouped piece that is not held
    // (a hint), one on the table before one in the tray. Returns the id of the piece sent home, -1
    // when none went.
    int ReturnPiece(int _id, float _movementTime = -1.f);

    // --- Interaction (once per frame while a game runs) ---
    // `_pointerPosition` in world units (x, y used); `_dragInput` while pressed for dragging;
    // `_rotationDirection` the signed turn of this frame (0 for none).
    PuzzleState ProcessPuzzle(Vec3 _pointerPosition, bool _dragInput, float _rotationDirection);

    // --- Scattering and returning ---
    // Scatters the pieces (only the listed ids with a filter) into the enabled areas beside the
    // picture; on an unassembled puzzle only with `_allowForUnassembled`.
    void DecomposePuzzle(bool _allowForUnassembled = false, const std::vector<int>* _filterList = nullptr);
    void ShufflePuzzle();  // scatters the loose pieces that are in no group again
    // Lays every loose piece and group out again around the picture, none covering another and
    // groups kept whole (TableLayout); home pieces and the held object stay. Singles glide there.
    void TidyTable();
    // The box around the picture and every loose piece: what the camera must be able to reach.
    Box3 TableBounds() const;
    // The box around the picture and the cells a layout of every piece would take: the same for a
    // puzzle whatever its pieces' places, so a game taken up again shows the view it was left in.
    Box3 LayoutExtent() const;
    // Counts the layouts made (scatters without overlap and tidyings): a view fitted to the table
    // fits again when it changes.
    int layoutVersion() const { return layoutVersion_; }
    // Where the play screen lets pieces lie, in world units: the part of the table its view shows
    // (less the tray's strip), and the widgets drawn over it.
    struct TableRoom {
        RectF view;
        std::vector<RectF> widgets;
    };
    // The units (pieces and groups) of the latest layout that came to lie under a widget or not
    // wholly in the view go to the free cells nearest the picture within the view, clear of the
    // widgets and of every other loose piece; where none is free they stay. Once a layout: it
    // forgets that layout. Returns the units moved.
    int ClearLatestLayoutOf(const TableRoom& room);
    // Loose pieces and groups on the table that are not wholly in the view (a game kept on a screen
    // of another shape) go to the free cells nearest where they lie, clear of the widgets and of the
    // others, which stay. Returns the units moved.
    int BringIntoView(const TableRoom& room);
    void NonrandomPuzzle();  // the inverted game: nothing moves, every piece counts as loose
    void ReturnCurrentPiece(float _movementTime = -1.f);
    void ReturnAll(float _movementTime = -1.f);

    // --- Groups ---
    void TryToClampAllGroups();  // rebuilds groups among all loose pieces (after a restore)
    void CreateUngroupedPiecesList();
    void UpdateUngroupedPiecesList();

    // --- Progress, in the preference store under `_saveKey` and `_saveKey` + "_Positions" ---
    // The table now (world placements of the loose pieces, the groups, the tray), and the table
    // put back as it was: pieces home then leave home for their old places, groups split and
    // rejoin as they were, the tray holds what it held. Refused (false) while a piece is held or
    // for a snapshot of another table.
    TableSnapshot TakeSnapshot() const;
    bool RestoreSnapshot(const TableSnapshot& _snapshot);

    void SaveProgress(const std::string& _saveKey);
    void LoadProgress(const std::string& _saveKey);
    void ResetProgress(const std::string& _saveKey);

    // --- Placement ---
    // A background sprite of the whole image as the root's first child (nullptr without an image).
    SpriteDrawable* GenerateBackground(std::shared_ptr<Texture> _image, bool _adjustToPuzzle = true,
                                       bool _centerAnchoring = true);
    PuzzleAnchor SetAnchor(PuzzleAnchor _anchor);
    // `_camera` nullptr: the main camera.
    void AlignWithCameraCenter(Camera* _camera, bool _centerAnchoring, bool changeCameraSize = true,
                               float _cameraSizeTuner = 0.f);
    void FitToScreen(Camera* _camera, ScreenAnchor _anchor);
    // Adds this frame's debug boxes to the world's debug lines (LateUpdate does it with debugDraw).
    void DrawDebug();

    // --- The tray and the filter (PuzzleTray.cpp) ---
    // Loose pieces and groups put aside in the tray are off the table: their objects (a group's
    // object) are inactive, and they are not picked, joined, laid out or counted in the table's
    // bounds. They are still loose; a group stays a group. The tray is stored with the progress
    // under the save key + "_Tray", the filter under the save key + "_Filter".
    const PieceTray& tray() const { return tray_; }
    // The tray's scroll and hidden flag, for its view.
    PieceTray& trayView() { return tray_; }
    bool InTray(int _id) const;
    // Puts a loose piece that is not held into the tray at slot `_at` (a negative slot: at the
    // end): the piece alone, or the whole group it lies in. False when it cannot go.
    bool PutInTray(int _id, int _at = -1);
    // Takes the slot of `_id` out of the tray onto the table, listed last so that it is the one a
    // press at `_worldPosition` picks: a single piece with its image centred there, a group with
    // its origin there (where a pick puts it) when one of its members lies under that point, else
    // with the member nearest its origin centred there. Depths stay.
    bool TakeFromTray(int _id, Vec3 _worldPosition);
    // The members of the group that the tray's piece `_id` lies in with it (just `_id` for a
    // single piece; none when it is not in the tray).
    const std::vector<int>& TraySlotOf(int _id) const;
    // Which loose pieces the player wants to see: the tray shows those that pass; on the table
    // the loose pieces that lie in no group and do not pass are dimmed to `dimmedAlpha`. Groups
    // always show, in the tray as on the table.
    const PieceFilter& filter() const { return filter_; }
    void SetFilter(const PieceFilter& _filter);
    bool PassesFilter(int _id) const;
    float dimmedAlpha = 0.25f;
    // The tray's slots that pass the filter, in tray order, each by its first piece.
    std::vector<int> TrayShown() const;
    // Where a piece of the tray shows, as a point on the table's plane (x, y): the tray's view
    // sets it. A piece the game itself takes out of the tray (a hint) leaves from there; without
    // it (or nothing for that piece), from where it last lay on the table.
    std::function<std::optional<Vec3>(int)> trayPlace;

    // --- Read-only views for the game and tests ---
    const std::vector<int>& GetMovedPieces() const { return movedPieces; }
    const std::vector<int>& GetUngroupedPieces() const { return ungroupedPieces; }
    Transform& RootTransform() const;

  protected:
    void Awake() override;
    void LateUpdate() override;
    void OnCloned(const CloneMap& map) override;

  private:
    friend class PuzzlePieceGroup;

    // Groups form and hold together only with enablePiecesGroups and never under inverted rules,
    // whichever of the two flags was set first and whether or not Prepare saw them.
    bool GroupsOn() const { return enablePiecesGroups && !invertedRules; }
    bool IsMoved(int id) const;
    void AddMoved(int id);
    void RemoveId(std::vector<int>& list, int id);
    void RandomTurn(PuzzlePiece& piece);
    // Lays the singles (ids) and groups out without overlap; singles glide, groups move at once.
    // With `random` the singles are turned (when pieces turn) and their places shuffled.
    void LayOutWithoutOverlap(const std::vector<int>& singles, const std::vector<PuzzlePieceGroup*>& groups,
                              Random* random);
    TableLayoutRequest LayoutGrid() const;  // the layout's grid for this puzzle, without units
    // A piece or group on the table: its box, its footprint in the layout and its object's position.
    struct TableUnit {
        int id = -1;  // a single piece, or -1 for a group
        Ref<PuzzlePieceGroup> group;
        Box3 box;
        Vec2 footprint{0.f};
        Vec3 position{0.f};
    };
    std::vector<TableUnit> UnitsOnTable() const;  // the loose ones outside the tray, held one included
    // Moves `movers` into free cells of `room`, clear of its widgets and of `stayers`: nearest where
    // they lie, or nearest the picture. Returns how many moved.
    int MoveInto(const std::vector<TableUnit>& movers, const std::vector<TableUnit>& stayers,
                 const TableRoom& room, bool nearWhereTheyLie);
    void ReleaseHeld();
    void UngroupForReturn(PuzzlePiece& piece);
    void LoadHomeList(const std::string& key, std::vector<char>& seen);
    void LoadPositions(const std::string& key, std::vector<char>& seen);

    // Takes the slot of `id` out of the tray onto the table where it lies (nothing when it is not
    // there); returns its pieces.
    std::vector<int> LeaveTray(int id);
    // The group object a piece lies in, none for a single piece.
    PuzzlePieceGroup* GroupOf(int id) const;
    // Dims the loose singles the filter does not pass, undims the rest (only what changed).
    void ApplyFilterLook();
    // Tells each piece's drawable whether it lies loose on the table at rest (in no group, not
    // held), where it may be drawn with its shadow in one image (SpriteDrawable::LitChosen).
    // In the same pass: a grouped piece whose eight neighbours in the picture lie in its group has
    // its shadow wholly under them, and the shadow draws nothing (SpriteDrawable::covered).
    void ApplyLitLook();
    // Fills coverers_ from the home table.
    void FindCoverers();
    void LoadTray(const std::string& key);
    void LoadFilter(const std::string& key);
    // Whether two loose pieces lie as a join leaves them: neighbours in the picture, their origins
    // at their home offset turned as they lie, within the join tolerances. (The join's own test
    // compares image centres, which a knob moves off the origin: a pair it placed may fail it.)
    bool LieJoined(int a, int b) const;
    // Joins the loose single pieces `loose` into groups of those that lie as joined (none with
    // groups off); returns them by group and piece, in the order of `loose`.
    std::vector<std::vector<int>> JoinAsTheyLie(const std::vector<int>& loose);

    PieceTray tray_;
    std::vector<char> inTray_;  // by piece id
    PieceFilter filter_;
    std::vector<char> dimmed_;  // by piece id: drawn dimmed now
    // By piece id, eight entries each: the pieces around it in the picture that hide its shadow
    // when they lie in its group; the first is -1 for a piece whose shadow they cannot all hide
    // (at the picture's edge, or a shadow reaching past them). Empty until first needed.
    std::vector<int> coverers_;
    std::vector<char> shadowCovered_;            // by piece id: what its shadow was told (covered or not)
    std::vector<int> movedPieces;                // loose pieces, in listing order, each once
    std::vector<PuzzlePiece*> overlappedPieces;  // joining candidates; empty between calls
    std::vector<int> ungroupedPieces;            // loose pieces directly under the root
    Vec3 pieceCenterOffset{0.f};                 // held object's origin to the point under the pointer
    Vec2 oldPointerPosition{0.f};                // pointer at the latest tilt step (or the pick)
    int currentPiece = -1;                       // held piece, -1 when nothing is held
    Ref<Transform> currentObjectTransform;
    Ref<PuzzlePieceGroup> currentGroup;  // none when a single piece is held
    Ref<SceneObject> currentObject;      // the held object
    Box3 layoutBounds_;                  // where the latest layout put its units (they may still glide)
    bool hasLayout_ = false;
    int layoutVersion_ = 0;
    std::vector<TableUnit> latestLayout_;  // the units of the latest layout, where it put them
};

}  // namespace tessaro
