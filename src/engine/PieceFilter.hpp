#pragma once
// PieceFilter: which loose pieces a player wants to see now: all of them, the pieces of the
// picture's border, or the pieces of one colour family. The tray shows only the pieces that pass;
// on the table the others are dimmed (they keep their places and can still be moved).
//
// Stored with the game as text: "1;<border only 0/1>;<colour family's number, -1 for any>".
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "engine/PuzzlePiece.hpp"
#include "platform/ColourFamily.hpp"

namespace tessaro {

struct PieceFilter {
    bool edgesOnly = false;
    ColourFamily colour = ColourFamily::Unknown;  // Unknown: any colour

    bool active() const { return edgesOnly || colour != ColourFamily::Unknown; }
    bool Passes(const PuzzlePiece& piece) const {
        if (edgesOnly && !piece.edge) return false;
        return colour == ColourFamily::Unknown || piece.mainColour == colour;
    }
    friend bool operator==(const PieceFilter&, const PieceFilter&) = default;

    std::string ToText() const {
        return "1;" + std::string(edgesOnly ? "1" : "0") + ";" + std::to_string(static_cast<int>(colour));
    }
    // Reads ToText's form; nothing for any other text (a colour that is no family included).
    static std::optional<PieceFilter> FromText(std::string_view text) {
        int values[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            const size_t semi = i < 2 ? text.find(';') : text.size();
            if (semi == std::string_view::npos) return std::nullopt;
            const std::string_view field = text.substr(0, semi);
            const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), values[i]);
            if (field.empty() || ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
            text.remove_prefix(i < 2 ? semi + 1 : semi);
        }
        if (values[0] != 1 || (values[1] != 0 && values[1] != 1)) return std::nullopt;
        if (values[2] < -1 || values[2] >= kColourFamilyCount) return std::nullopt;
        return PieceFilter{.edgesOnly = values[1] == 1, .colour = static_cast<ColourFamily>(values[2])};
    }
};

}  // namespace tessaro
