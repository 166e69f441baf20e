/*
 * Keeps an ordered list of slots, each a set of piece ids, and turns it into text and back.
 * Lookups scan the slots in order, and adding and removing both build on that scan, so an id lies
 * in one slot at most. Reading text keeps the same rule with its own table of ids already met.
 * Scroll is a plain number beside the list: adding or removing slots leaves it alone, so it has to
 * be clamped again once the shown count changes.
 */
#include "engine/PieceTray.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tessaro {

std::vector<int> PieceTray::ids() const {
    std::vector<int> all;
    for (const Slot& s : slots_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

bool PieceTray::Contains(int id) const {
    return IndexOf(id) >= 0;
}

int PieceTray::IndexOf(int id) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (std::find(slots_[i].begin(), slots_[i].end(), id) != slots_[i].end()) return static_cast<int>(i);
    return -1;
}

bool PieceTray::Add(int id, int at) {
    return Add(Slot{id}, at);
}

bool PieceTray::Add(const Slot& members, int at) {
    if (members.empty()) return false;
    // All members are checked, against the tray and against those before them in the list, before
    // anything is inserted: a refused group such as {4, 4} leaves the tray unchanged.
    for (size_t i = 0; i < members.size(); ++i)
        if (Contains(members[i]) || std::find(members.begin(), members.begin() + static_cast<long>(i),
                                              members[i]) != members.begin() + static_cast<long>(i))
            return false;
    if (at < 0 || at > static_cast<int>(slots_.size())) at = static_cast<int>(slots_.size());
    slots_.insert(slots_.begin() + at, members);
    return true;
}

// One member's id takes out its whole slot, so a group never leaves in parts.
PieceTray::Slot PieceTray::Remove(int id) {
    const int at = IndexOf(id);
    if (at < 0) return {};
    Slot members = std::move(slots_[static_cast<size_t>(at)]);
    slots_.erase(slots_.begin() + at);
    return members;
}

void PieceTray::Clear() {
    slots_.clear();
    scroll = 0.f;
}

void PieceTray::ScrollBy(float slots, size_t shown, float visible) {
    if (std::isfinite(slots)) scroll += slots;
    Clamp(shown, visible);
}

void PieceTray::Clamp(size_t shown, float visible) {
    // With 10 slots shown and 4.5 visible the scroll ends at 5.5; with 3 shown it can only be 0.
    const float most = std::max(0.f, static_cast<float>(shown) - std::max(visible, 0.f));
    // Must come before the clamp, which would let a NaN through because its comparisons are all
    // false.
    if (!std::isfinite(scroll)) scroll = 0.f;
    scroll = std::clamp(scroll, 0.f, most);
}

std::string PieceTray::ToText() const {
    const bool groups = std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.size() > 1; });
    std::string text = std::string(groups ? "2;" : "1;") + (hidden ? "1" : "0") + ";" +
                       std::to_string(static_cast<long long>(std::lround(scroll * 100.f))) + ";";
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (i) text += ',';
        for (size_t j = 0; j < slots_[i].size(); ++j) {
            if (j) text += '+';
            text += std::to_string(slots_[i][j]);
        }
    }
    return text;
}

namespace {

bool ReadInt(std::string_view s, long long& out) {
    if (s.empty()) return false;
    // The number must fill the whole field: "12x" parses as 12 but stops early and is refused.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::optional<PieceTray> PieceTray::FromText(const std::string& text, size_t pieceCount) {
    std::vector<std::string_view> fields;
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        const size_t semi = rest.find(';');
        if (semi == std::string_view::npos) return std::nullopt;
        fields.push_back(rest.substr(0, semi));
        rest.remove_prefix(semi + 1);
    }
    long long version = 0, hidden = 0, scroll = 0;
    if (!ReadInt(fields[0], version) || (version != 1 && version != 2)) return std::nullopt;
    if (!ReadInt(fields[1], hidden) || (hidden != 0 && hidden != 1)) return std::nullopt;
    if (!ReadInt(fields[2], scroll)) return std::nullopt;

    PieceTray tray;
    tray.hidden = hidden == 1;
    // Only the lower bound can be applied here; the upper one depends on what the view shows and
    // is left to Clamp.
    tray.scroll = std::max(0.f, static_cast<float>(scroll) / 100.f);
    std::vector<char> seen(pieceCount, 0);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view slotText = rest.substr(0, comma);
        Slot slot;
        // Version 1 has no groups: a "+" there is not of its form.
        for (bool more = true; more;) {
            const size_t plus = version == 2 ? slotText.find('+') : std::string_view::npos;
            long long id = -1;
            if (!ReadInt(slotText.substr(0, plus), id)) return std::nullopt;
            // With 6 pieces, "3,5+6+3" gives the slots {3} and {5}: 6 is out of range and the
            // second 3 is a repeat, even though it stands in another slot.
            if (id >= 0 && static_cast<unsigned long long>(id) < pieceCount &&
                !seen[static_cast<size_t>(id)]) {
                seen[static_cast<size_t>(id)] = 1;
                slot.push_back(static_cast<int>(id));
            }
            more = plus != std::string_view::npos;
            if (more) slotText.remove_prefix(plus + 1);
        }
        if (!slot.empty()) tray.slots_.push_back(std::move(slot));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return tray;
}

}  // namespace tessaro
