/*
 * Fills the size panel for one catalogue picture, starts the chosen size, and gathers the marks a
 * picture's card shows. Opening keeps the level and its list of choices, and choosing looks its
 * index up in that same list, so slot order and choice order must stay the same. Saved progress
 * and best times are looked up per size in the preferences, under different names: the save key
 * for progress, the record name for times.
 */
#include "scenes/SizeChooser.hpp"

#include "platform/World.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/PlayComponents.hpp"

namespace tessaro::scenes {

void SizeChooser::Open(int level) {
    if (const GridLayout* g = cards.get(); g && g->PressWasDrag()) return;
    GameAssets& assets = GameAssets::Of(world());
    const CatalogueEntry* entry = assets.entry(level);
    if (!entry) return;
    level_ = level;
    choices_ = SizeChoices(assets.PictureAspect(entry->picture), OwnSize(*entry));
    // The own cut is first and the rest rise by piece count, so a shortage of slots drops the
    // largest sizes.
    if (choices_.size() > slots.size()) choices_.resize(slots.size());
    if (Label* t = title.get()) t->text = entry->title;
    const PrefStore& prefs = world().prefs();
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        SceneObject* object = slot.object.get();
        if (!object) continue;
        object->SetActive(i < choices_.size());
        if (i >= choices_.size()) continue;
        const PuzzleSize size = choices_[i];
        if (Label* l = slot.count.get()) l->text = std::to_string(size.pieces()) + " pieces";
        // The grid, the countdown at this size, and which is the catalogue's own cut.
        if (Label* l = slot.grid.get()) {
            std::string grid = std::to_string(size.cols) + " \xC3\x97 " + std::to_string(size.rows);
            if (const float limit = SizeTimeLimit(*entry, size); limit > 0.f)
                grid += " \xC2\xB7 " + PlayerRecords::FormatDuration(limit);
            if (i == 0) grid += " \xC2\xB7 original";
            l->text = grid;
        }
        // A game under way and a best time share the line: then the progress goes without its
        // words, so that the line fits the button.
        const std::optional<ProgressFigures> saved = SavedProgress(prefs, *entry, size);
        // The default of -1 stands for no record, so a stored time of 0 still counts as a best.
        const float best = prefs.GetFloat(PlayerRecords::BestTimeKey(SizeRecordName(*entry, size)), -1.f);
        std::string badge;
        // At 25 percent with no best time the badge reads "In progress · 25 %"; with a best of 95
        // seconds, "25 % · Best 1:35". With neither it stays empty, which clears the text of the
        // picture opened before.
        if (saved) badge = std::to_string(saved->percent) + " %";
        if (saved && best < 0.f) badge = "In progress \xC2\xB7 " + badge;
        if (best >= 0.f) badge += (saved ? " \xC2\xB7 Best " : "Best ") + PlayerRecords::FormatDuration(best);
        if (Label* l = slot.badge.get()) l->text = badge;
    }
    if (SceneObject* p = panel.get()) p->SetActive(true);
}

void SizeChooser::Choose(int index) {
    GameAssets& assets = GameAssets::Of(world());
    const CatalogueEntry* entry = assets.entry(level_);
    if (!entry || index < 0 || static_cast<size_t>(index) >= choices_.size()) return;
    // Stored before the selection below, so that its flush covers the size too.
    StoreSelectedSize(world().prefs(), *entry, choices_[static_cast<size_t>(index)]);
    if (SceneObject* p = panel.get()) p->SetActive(false);
    if (PuzzleSelection* s = selection.get()) s->SelectPuzzle(level_);  // stores and flushes
}

CardMarks MakeCardMarks(const PrefStore& prefs, const CatalogueEntry& entry,
                        const std::vector<PuzzleSize>& sizes) {
    // The order sets priority: the last played size, the own cut, then the sizes passed in. A size
    // may appear twice without harm, since the first progress and best time found are kept and
    // solved only ever turns true.
    std::vector<PuzzleSize> order;
    if (std::optional<PuzzleSize> played = PlayedSize(prefs, entry)) order.push_back(*played);
    order.push_back(OwnSize(entry));
    order.insert(order.end(), sizes.begin(), sizes.end());
    CardMarks marks;
    for (const PuzzleSize& size : order) {
        if (!marks.progress)
            if ((marks.progress = SavedProgress(prefs, entry, size))) marks.progressSize = size;
        const std::string record = SizeRecordName(entry, size);
        // This is the first best time in that order, not the shortest, and it may belong to
        // another size than the progress; hence the separate bestSize.
        if (!marks.best)
            if (const float best = prefs.GetFloat(PlayerRecords::BestTimeKey(record), -1.f); best >= 0.f) {
                marks.best = best;
                marks.bestSize = size;
            }
        marks.solved = marks.solved || prefs.GetInt(PlayerRecords::SolvedKey(record)) > 0;
    }
    return marks;
}

}  // namespace tessaro::scenes
