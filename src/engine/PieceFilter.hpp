#pragma once
// PieceFilter: which loose pieces a player wants to see now: all of them, the pieces of the
// picture's border, or the pieces of one colour family. The tray shows only the pieces that pass;
// on the table the others are dimmed (they keep their places and can still be moved).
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
};

}  // namespace tessaro
