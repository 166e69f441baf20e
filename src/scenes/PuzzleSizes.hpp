#pragma once
// The sizes a catalogue picture can be played at: its own cut first, then from about a dozen pieces
// up to 35 × 35, each with columns and rows that keep the pieces close to square on the picture.
// Every size is a game of its own (its own saved game, hints, time and best time); the catalogue's
// own cut keeps the names it has always been saved under.
#include <optional>
#include <string>
#include <vector>

#include "engine/ProgressFigures.hpp"
#include "platform/PrefStore.hpp"
#include "scenes/Catalogue.hpp"

namespace tessaro::scenes {

struct PuzzleSize {
    int cols = 4;
    int rows = 3;
    int pieces() const { return cols * rows; }
    bool operator==(const PuzzleSize&) const = default;
};

inline constexpr int kMinGrid = 2;
inline constexpr int kMaxGrid = 35;

inline PuzzleSize OwnSize(const CatalogueEntry& entry) {
    return {entry.cols, entry.rows};
}

// The sizes offered for a picture `aspect` times as wide as it is high (0 or less when unknown:
// taken as 4:3): `own` first, then the others from the fewest pieces to the most, no two alike.
std::vector<PuzzleSize> SizeChoices(float aspect, PuzzleSize own);

// The name of the puzzle's object at this size, which its saved game's keys are built from
// ("Puzzle_<name>_<cols>x<rows>").
std::string SizeSaveKey(const CatalogueEntry& entry, PuzzleSize size);
// The name its records (best time, solved) are kept under: the entry's name for its own cut,
// "<name>_<cols>x<rows>" for the others.
std::string SizeRecordName(const CatalogueEntry& entry, PuzzleSize size);
// The countdown at this size: the entry's, in proportion to the pieces (whole ten seconds, at least
// a minute); none when the entry has none.
float SizeTimeLimit(const CatalogueEntry& entry, PuzzleSize size);

// The progress of the saved game of the entry at this size, when one is under way.
std::optional<ProgressFigures> SavedProgress(const PrefStore& prefs, const CatalogueEntry& entry,
                                             PuzzleSize size);

// The size chosen for the next game, kept with the entry's name so that a choice never carries over
// to another puzzle: "<name>:<cols>x<rows>".
inline constexpr const char* kSelectedSizeKey = "SelectedSize";
void StoreSelectedSize(PrefStore& prefs, const CatalogueEntry& entry, PuzzleSize size);
// The size stored for this entry, or its own cut when none is (or the stored one is not a size).
PuzzleSize SelectedSize(const PrefStore& prefs, const CatalogueEntry& entry);

// The size the entry was last played at, kept per picture ("SizePlayed_<name>" = "<cols>x<rows>")
// so that its card can speak of the game the player last had in hand.
std::string PlayedSizeKey(const CatalogueEntry& entry);
void StorePlayedSize(PrefStore& prefs, const CatalogueEntry& entry, PuzzleSize size);
std::optional<PuzzleSize> PlayedSize(const PrefStore& prefs, const CatalogueEntry& entry);

}  // namespace tessaro::scenes
