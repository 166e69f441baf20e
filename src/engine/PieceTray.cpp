/*
 * Keeps an ordered list of distinct piece ids with a scroll position, and turns both, with the
 * hidden flag, into text and back. FromText fills its tray through Add, whose duplicate check
 * drops repeated ids. Add and Remove leave the scroll alone, so it can lie past the end until
 * Clamp or ScrollBy runs.
 */
#include "engine/PieceTray.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tessaro {

bool PieceTray::Contains(int id) const {
    return IndexOf(id) >= 0;
}

int PieceTray::IndexOf(int id) const {
    auto it = std::find(ids_.begin(), ids_.end(), id);
    return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
}

bool PieceTray::Add(int id, int at) {
    if (Contains(id)) return false;
    if (at < 0 || at > static_cast<int>(ids_.size())) at = static_cast<int>(ids_.size());
    ids_.insert(ids_.begin() + at, id);
    return true;
}

bool PieceTray::Remove(int id) {
    const int at = IndexOf(id);
    if (at < 0) return false;
    ids_.erase(ids_.begin() + at);
    return true;
}

void PieceTray::Clear() {
    ids_.clear();
    scroll = 0.f;
}

void PieceTray::ScrollBy(float slots, size_t shown, float visible) {
    if (std::isfinite(slots)) scroll += slots;
    Clamp(shown, visible);
}

void PieceTray::Clamp(size_t shown, float visible) {
    // With 10 pieces shown and room for 4 the limit is 6; when all fit it is 0. The count comes
    // from the caller because a filter can show fewer pieces than the tray holds.
    const float most = std::max(0.f, static_cast<float>(shown) - std::max(visible, 0.f));
    if (!std::isfinite(scroll)) scroll = 0.f;
    scroll = std::clamp(scroll, 0.f, most);
}

std::string PieceTray::ToText() const {
    // The scroll in hundredths of a slot, as a whole number: no decimal separator to misread.
    std::string text = "1;" + std::string(hidden ? "1" : "0") + ";" +
                       std::to_string(static_cast<long long>(std::lround(scroll * 100.f))) + ";";
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(ids_[i]);
    }
    return text;
}

namespace {

// The whole field must be a number: "12x", " 12" and an empty field all fail.
bool ReadInt(std::string_view s, long long& out) {
    if (s.empty()) return false;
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
    if (!ReadInt(fields[0], version) || version != 1) return std::nullopt;
    if (!ReadInt(fields[1], hidden) || (hidden != 0 && hidden != 1)) return std::nullopt;
    if (!ReadInt(fields[2], scroll)) return std::nullopt;

    PieceTray tray;
    tray.hidden = hidden == 1;
    // Only the lower bound can be applied here; the upper one depends on what the view shows and
    // is left to Clamp.
    tray.scroll = std::max(0.f, static_cast<float>(scroll) / 100.f);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view field = rest.substr(0, comma);
        long long id = -1;
        if (!ReadInt(field, id)) return std::nullopt;
        // A number out of range is skipped, while a field that is no number refuses the whole
        // text. With 48 pieces "3,3,99" keeps just 3. The range is checked before the value is
        // narrowed to int.
        if (id >= 0 && static_cast<unsigned long long>(id) < pieceCount) tray.Add(static_cast<int>(id));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return tray;
}

}  // namespace tessaro
