#pragma once
// PieceTray: what a player has put aside in the tray, slot by slot in the order they lie there, and
// how far the tray is scrolled. A slot holds one loose piece or a whole group of joined pieces
// (their ids in the group's joining order). What lies in the tray is still loose (the puzzle is not
// solved while it lies there); it is only off the table: not drawn there, not picked, joined or
// laid out.
//
// Stored with the game as text: "<version>;<hidden 0/1>;<scroll>;<slot>,<slot>,..." with the scroll
// in hundredths of a slot (no decimal separator to misread) and a slot as its ids joined by "+".
// A tray of single pieces is written as version 1 ("1;0;0;3,7"), which is all older builds read;
// one with a group as version 2 ("2;0;0;3,5+6+9"). Text that reads as neither keeps nothing.
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class PieceTray {
  public:
    using Slot = std::vector<int>;  // never empty

    const std::vector<Slot>& slots() const { return slots_; }
    // Every piece in the tray, slot by slot.
    std::vector<int> ids() const;
    size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    bool Contains(int id) const;
    // The slot holding `id`, -1 when it is not in the tray.
    int IndexOf(int id) const;
    // Puts `id` alone (or the pieces `members`, a group) in a slot at `at` (clamped; a negative
    // slot: at the end). False when one of them is in the tray already, or there are none.
    bool Add(int id, int at = -1);
    bool Add(const Slot& members, int at = -1);
    // Takes out the slot holding `id` and returns its pieces (none when `id` was not there).
    Slot Remove(int id);
    void Clear();

    // How far the tray is scrolled, in slots: the first slot shown. Kept within
    // 0..max(0, shown - visible) by Clamp, which the view calls with what it shows.
    float scroll = 0.f;
    void ScrollBy(float slots, size_t shown, float visible);
    void Clamp(size_t shown, float visible);

    // Hidden by the player: only its handle shows.
    bool hidden = false;

    std::string ToText() const;
    // Reads ToText's forms; ids outside 0..pieceCount - 1 and repeats are dropped (a slot left
    // with none goes). Nothing when the text is not of these forms.
    static std::optional<PieceTray> FromText(const std::string& text, size_t pieceCount);

  private:
    std::vector<Slot> slots_;
};

}  // namespace tessaro
