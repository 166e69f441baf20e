#pragma once
// The size panel of the selection screen: a tap on a puzzle's card opens it with the sizes the
// picture can be played at (its own cut first), each with its own best time and the progress of
// its saved game; a tap on a size keeps the choice and starts the puzzle.
#include <vector>

#include "frontend/PuzzleSelection.hpp"
#include "platform/Component.hpp"
#include "platform/Ref.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Label.hpp"
#include "scenes/GridLayout.hpp"
#include "scenes/PuzzleSizes.hpp"

namespace tessaro::scenes {

class SizeChooser : public Component {
  public:
    struct Slot {
        Ref<SceneObject> object;  // the button, hidden when the picture offers fewer sizes
        Ref<Label> count;         // "150 pieces"
        Ref<Label> grid;          // "14 × 11"
        Ref<Label> badge;         // best time and saved progress at this size
    };

    Ref<PuzzleSelection> selection;
    Ref<SceneObject> panel;  // shown by Open
    Ref<GridLayout> cards;   // the cards' grid: a drag along it that ends on a card opens nothing
    Ref<Label> title;
    std::vector<Slot> slots;

    // Shows the sizes of catalogue puzzle `level`.
    void Open(int level);
    // Keeps the size of slot `index` for the puzzle shown and starts it.
    void Choose(int index);

    int level() const { return level_; }
    const std::vector<PuzzleSize>& choices() const { return choices_; }

  private:
    int level_ = -1;
    std::vector<PuzzleSize> choices_;
};

// What a puzzle's card tells of the player's games with its picture, over all its sizes. Where
// several sizes have something to show, the size last played comes first, then the own cut, then
// the others in the order given.
struct CardMarks {
    std::optional<ProgressFigures> progress;  // a saved game under way
    PuzzleSize progressSize;
    std::optional<float> best;  // a best time, seconds
    PuzzleSize bestSize;
    bool solved = false;  // solved at any size
};
CardMarks MakeCardMarks(const PrefStore& prefs, const CatalogueEntry& entry,
                        const std::vector<PuzzleSize>& sizes);

}  // namespace tessaro::scenes
