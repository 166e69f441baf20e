#pragma once
// PieceTray: the loose pieces a player has put aside in the tray, in the order they lie there, and
// how far the tray is scrolled. A piece in the tray is still loose (the puzzle is not solved while
// it lies there); it is only off the table: not drawn there, not picked, joined or laid out.
//
// Stored with the game as text: "1;<hidden 0/1>;<scroll>;<id>,<id>,..." (scroll in slots, written
// without regard to the locale). Text that does not read as this keeps nothing (an empty tray).
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class PieceTray {
  public:
    const std::vector<int>& ids() const { return ids_; }
    size_t size() const { return ids_.size(); }
    bool empty() const { return ids_.empty(); }
    bool Contains(int id) const;
    // The slot of `id`, -1 when it is not in the tray.
    int IndexOf(int id) const;
    // Puts `id` at slot `at` (clamped; a negative slot: at the end). False when it is there already.
    bool Add(int id, int at = -1);
    // Takes `id` out; false when it was not there.
    bool Remove(int id);
    void Clear();

    // How far the tray is scrolled, in slots: the first slot shown. Kept within
    // 0..max(0, shown - visible) by Clamp, which the view calls with what it shows.
    float scroll = 0.f;
    void ScrollBy(float slots, size_t shown, float visible);
    void Clamp(size_t shown, float visible);

    // Hidden by the player: only its handle shows.
    bool hidden = false;

    std::string ToText() const;
    // Reads ToText's form; ids outside 0..pieceCount - 1 and repeats are dropped. Nothing when the
    // text is not of this form.
    static std::optional<PieceTray> FromText(const std::string& text, size_t pieceCount);

  private:
    std::vector<int> ids_;
};

}  // namespace tessaro
