/*
 * Works out the grids a picture can be cut into, and reads and writes the preferences tied to a
 * picture and a grid. Piece targets and the picture's aspect give a ladder of grids, listed behind
 * the catalogue's own cut. The chosen and the last played size are stored as text and come back
 * through one strict parser, so a malformed value counts as none. Record names and countdowns
 * treat the own cut as a special case, while save keys spell out the grid for every size.
 */
#include "scenes/PuzzleSizes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace tessaro::scenes {

namespace {

// The piece counts aimed at, roughly doubling at first.
constexpr int kTargets[] = {12, 24, 48, 96, 150, 250, 400, 600, 850, 1225};
// How far from square a piece may be drawn to reach a count when one side is full.
constexpr float kMaxPieceStretch = 1.4f;

int Clamp(int v) {
    return std::clamp(v, kMinGrid, kMaxGrid);
}

PuzzleSize SizeFor(int target, float aspect) {
    const float n = static_cast<float>(target);
    // The two roots multiply to the target and divide to the aspect, which makes the pieces about
    // square: 48 at 4:3 gives 8 by 6.
    int cols = static_cast<int>(std::lround(std::sqrt(n * aspect)));
    int rows = static_cast<int>(std::lround(std::sqrt(n / aspect)));
    // Where one side is full, the other takes up the rest of the count, as far as the pieces stay
    // within a stretch of square.
    if (cols > kMaxGrid) {
        cols = kMaxGrid;
        // A piece is aspect * rows / cols times as wide as it is high, so this is the most rows
        // the stretch allows. At aspect 2 and target 1225, cols drops from 49 to 35, the limit is
        // 24.5 and rows becomes 24, not 35.
        const float most = static_cast<float>(cols) * kMaxPieceStretch / aspect;
        rows = static_cast<int>(
            std::min(std::lround(n / static_cast<float>(cols)), std::lround(std::floor(most))));
    } else if (rows > kMaxGrid) {
        rows = kMaxGrid;
        const float most = static_cast<float>(rows) * kMaxPieceStretch * aspect;
        cols = static_cast<int>(
            std::min(std::lround(n / static_cast<float>(rows)), std::lround(std::floor(most))));
    }
    // Rounding can leave the short side below the minimum: 12 pieces at aspect 16 come out as 14
    // by 1 and are raised to 14 by 2.
    return {Clamp(cols), Clamp(rows)};
}

std::string GridText(PuzzleSize size) {
    return std::to_string(size.cols) + "x" + std::to_string(size.rows);
}

// "<cols>x<rows>" within the grid's bounds, nothing else.
std::optional<PuzzleSize> ParseGrid(std::string_view text) {
    const char* p = text.data();
    const char* end = text.data() + text.size();
    PuzzleSize s{0, 0};
    auto [afterCols, e1] = std::from_chars(p, end, s.cols);
    // The end test must come before the read of the separator: after "8" alone there is no
    // character left to read.
    if (e1 != std::errc() || afterCols == end || *afterCols != 'x') return std::nullopt;
    auto [afterRows, e2] = std::from_chars(afterCols + 1, end, s.rows);
    if (e2 != std::errc() || afterRows != end) return std::nullopt;
    // from_chars accepts a minus sign, so negative numbers get this far and are turned away here.
    if (s.cols < kMinGrid || s.cols > kMaxGrid || s.rows < kMinGrid || s.rows > kMaxGrid) return std::nullopt;
    return s;
}

}  // namespace

std::vector<PuzzleSize> SizeChoices(float aspect, PuzzleSize own) {
    // Written as a negation so that NaN, which fails every comparison, also falls back to 4:3.
    if (!(aspect > 0.f) || !std::isfinite(aspect)) aspect = 4.f / 3.f;
    aspect = std::clamp(aspect, 1.f / 16.f, 16.f);
    std::vector<PuzzleSize> ladder;
    for (int target : kTargets) {
        const PuzzleSize s = SizeFor(target, aspect);
        if (s == own) continue;
        // Large targets can meet at the stretch limit: at aspect 2 both 850 and 1225 give 35 by
        // 24.
        if (std::find(ladder.begin(), ladder.end(), s) != ladder.end()) continue;
        ladder.push_back(s);
    }
    std::stable_sort(ladder.begin(), ladder.end(),
                     [](const PuzzleSize& a, const PuzzleSize& b) { return a.pieces() < b.pieces(); });
    std::vector<PuzzleSize> out{own};
    out.insert(out.end(), ladder.begin(), ladder.end());
    return out;
}

std::string SizeSaveKey(const CatalogueEntry& entry, PuzzleSize size) {
    return "Puzzle_" + entry.name + "_" + std::to_string(size.cols) + "x" + std::to_string(size.rows);
}

std::string SizeRecordName(const CatalogueEntry& entry, PuzzleSize size) {
    if (size == OwnSize(entry)) return entry.name;
    return entry.name + "_" + std::to_string(size.cols) + "x" + std::to_string(size.rows);
}

float SizeTimeLimit(const CatalogueEntry& entry, PuzzleSize size) {
    if (entry.timeLimit <= 0.f || size == OwnSize(entry)) return entry.timeLimit;
    // With 300 seconds for 48 pieces, 12 pieces scale to 75, rounded to 80; with 120 seconds they
    // scale to 30, raised to 60.
    const float scaled = entry.timeLimit * static_cast<float>(size.pieces()) /
                         static_cast<float>(std::max(1, OwnSize(entry).pieces()));
    return std::max(60.f, std::round(scaled / 10.f) * 10.f);
}

std::optional<ProgressFigures> SavedProgress(const PrefStore& prefs, const CatalogueEntry& entry,
                                             PuzzleSize size) {
    const std::string key = SizeSaveKey(entry, size);
    if (!prefs.HasKey(key + "_Positions")) return std::nullopt;
    const int total = size.pieces();
    const ProgressFigures f = MakeProgressFigures(CountStoredHomePieces(prefs.GetString(key), total), total);
    if (f.total <= 0 || f.home >= f.total) return std::nullopt;
    return f;
}

void StoreSelectedSize(PrefStore& prefs, const CatalogueEntry& entry, PuzzleSize size) {
    prefs.SetString(kSelectedSizeKey, entry.name + ":" + GridText(size));
}

PuzzleSize SelectedSize(const PrefStore& prefs, const CatalogueEntry& entry) {
    const PuzzleSize own = OwnSize(entry);
    if (!prefs.HasKey(kSelectedSizeKey)) return own;
    const std::string stored = prefs.GetString(kSelectedSizeKey);
    const std::string prefix = entry.name + ":";
    // A stored text shorter than the prefix also compares unequal, so the substr below stays in
    // range.
    if (stored.compare(0, prefix.size(), prefix) != 0) return own;
    return ParseGrid(std::string_view(stored).substr(prefix.size())).value_or(own);
}

std::string PlayedSizeKey(const CatalogueEntry& entry) {
    return "SizePlayed_" + entry.name;
}

void StorePlayedSize(PrefStore& prefs, const CatalogueEntry& entry, PuzzleSize size) {
    prefs.SetString(PlayedSizeKey(entry), GridText(size));
}

std::optional<PuzzleSize> PlayedSize(const PrefStore& prefs, const CatalogueEntry& entry) {
    const std::string key = PlayedSizeKey(entry);
    if (!prefs.HasKey(key)) return std::nullopt;
    return ParseGrid(prefs.GetString(key));
}

}  // namespace tessaro::scenes
