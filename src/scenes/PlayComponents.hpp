#pragma once
// Small components of the play screens.
#include <optional>
#include <string>

#include "control/GameController.hpp"
#include "engine/ProgressFigures.hpp"
#include "engine/PuzzleController.hpp"
#include "platform/Component.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Toggle.hpp"
#include "scenes/Catalogue.hpp"
#include "scenes/WinCelebration.hpp"

namespace tessaro::scenes {

// Takes back the player's moves of this session, latest first, back to the first: the undo button.
// A move is a drop (with the join or the way home it made) or a turn; the table before it is
// kept from the moment the piece is picked up (or turned). A change of the table that is no move
// of the player's (a hint, a new scatter) starts the history afresh: an undo never takes a hint
// back nor puts back pieces a reset moved. Tidying the table is a move of its own.
class UndoControl : public Component {
  public:
    Ref<GameController> game;
    Ref<SceneObject> button;  // shown while there is something to take back

    // Called before a move that is not a drag (a turn by button or key); a turn of the piece in
    // hand belongs to the move that picked it up.
    void RecordMove();
    // The tidy button: the table laid out again as one move, which an undo takes back whole.
    void Tidy();
    void Undo();
    size_t movesKept() const { return history_.size(); }

  protected:
    void Update() override;

  private:
    // Follows the table: a pick-up, a drop, a hint or a new scatter; shows the button.
    void Track();
    MoveHistory history_;
    std::optional<TableSnapshot> pickedUp_;  // the table when the held piece was picked up
    std::optional<TableSnapshot> still_;     // the table in the latest frame without a press
    bool holding_ = false;
    int lastLoose_ = -1;   // loose pieces after the latest move seen
    int lastLayout_ = -1;  // the puzzle's layout version last seen
};

// Turns the piece (or group) the player held last by a step, for players without a two-finger
// twist: the rotate buttons and the Q and E keys. A piece turned into its place goes home.
class PieceTurner : public Component {
  public:
    Ref<GameController> game;
    Ref<UndoControl> undo;  // told before each turn
    float stepDegrees = 15.f;

    void TurnLeft() { Turn(stepDegrees); }
    void TurnRight() { Turn(-stepDegrees); }
    int lastPiece() const { return lastPiece_; }
    // The piece (and its group) the next turn turns, until another is picked up: the keyboard
    // cursor's.
    void Select(int piece) { lastPiece_ = piece; }
    void Turn(float degrees);

  protected:
    void Update() override;

  private:
    int lastPiece_ = -1;
};

// The screen after a win: the play buttons (hint, rotate) go, and the win panel (after the
// celebration, when there is one) can be folded away to see the finished picture and brought back
// with a tab. A new game brings the play buttons back.
class WinView : public Component {
  public:
    Ref<GameController> game;
    Ref<SceneObject> playControls;    // the hint and rotate buttons
    Ref<SceneObject> winPanel;        // the game controller's win panel
    Ref<SceneObject> winTab;          // brings the folded panel back
    Ref<WinCelebration> celebration;  // no tab while it runs: the panel is still to come

    // Whether the game is won (the pieces all home, the game over).
    bool won() const;
    void Fold();
    void Unfold();

  protected:
    void Update() override;
};

// The progress of the game on the play screen: the pieces home of all with a percentage, after
// every drop, join and hint; and the time played, on puzzles without a countdown (a countdown
// keeps its own label). Each label is written only when its text changes.
class ProgressView : public Component {
  public:
    Ref<GameController> game;
    Ref<Label> progressText;  // "12 / 48 · 25 %"
    Ref<Label> elapsedText;   // M:SS, shown only without a countdown

  protected:
    void Update() override;
    // The time played shows whole seconds: the next one is due on the game clock.
    void AddFrameDue(FrameDue& due) const override;

  private:
    int shownHome_ = -1;
    int shownTotal_ = -1;
    long long shownSeconds_ = -1;
};

// The picture: a switch shows or hides the faded picture on the table (the choice is kept for every
// puzzle; after a win the finished picture shows whatever it says), and a small preview of the
// whole picture in a corner opens large on a tap and closes on a second one.
class PictureView : public Component {
  public:
    Ref<GameController> game;
    Ref<Toggle> toggle;          // on: the faded picture lies on the table
    Ref<SceneObject> largeView;  // the picture large over the play screen
    Ref<SceneObject> smallView;  // the preview in the corner

    static constexpr const char* kShownKey = "Table_PictureShown";

    void SetShown(bool shown);
    bool shown() const;
    void ToggleLarge();
    bool largeOpen() const;

  protected:
    void Start() override;
    void Update() override;
};

// The key a catalogue puzzle's game is saved under: the name the cut gives the puzzle's object.
std::string CatalogueSaveKey(const CatalogueEntry& entry);
// The progress of the puzzle's saved game, when one is under way (stored positions of loose
// pieces, not every piece home).
std::optional<ProgressFigures> SavedProgress(const PrefStore& prefs, const CatalogueEntry& entry);

// The player's records: puzzles solved, the largest solved, timed ones beaten, best times. After
// the third solved puzzle it offers the rating prompt once.
class PlayerRecords : public Component {
  public:
    Ref<GameController> game;
    Ref<Label> resultText;  // on the win panel: the time taken and the best time
    std::string puzzleName;
    int selectedLevel = 0;
    int catalogueSize = 0;

    // Selects the next catalogue puzzle and loads the gameplay scene.
    void PlayNext();

    static constexpr const char* kSolvedKey = "Stats_Solved";
    static constexpr const char* kLargestKey = "Stats_LargestPieces";
    static constexpr const char* kTimedKey = "Stats_TimedSolved";
    static constexpr const char* kRatePromptKey = "Stats_RatePromptShown";
    static std::string BestTimeKey(const std::string& puzzle) { return "Best_" + puzzle; }
    static std::string SolvedKey(const std::string& puzzle) { return "Solved_" + puzzle; }
    static std::string FormatDuration(float seconds);

  protected:
    void Update() override;

  private:
    void RecordWin();
    bool recorded_ = false;
};

}  // namespace tessaro::scenes
