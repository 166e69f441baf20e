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

// The mark of a card: the saved game of the puzzle's own cut when one is under way, else that of
// the first other size that has one.
std::optional<ProgressFigures> CardProgress(const PrefStore& prefs, const CatalogueEntry& entry,
                                            const std::vector<PuzzleSize>& sizes);

}  // namespace tessaro::scenes
