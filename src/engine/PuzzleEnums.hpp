#pragma once
// Enumerations shared by the puzzle engine and its callers. The numeric values are fixed: other
// subsystems store and compare them.

namespace tessaro {

// Result of one PuzzleController::ProcessPuzzle call.
enum class PuzzleState {
    None = 0,             // nothing was picked, turned or released
    DragPiece = 1,        // a piece or group was picked up
    ReturnPiece = 2,      // a released piece or group was sent home (inverted rules: completed)
    DropPiece = 3,        // a released piece or group stays where it was dropped, or joined others
    RotatePiece = 4,      // the held piece or group was turned
    PuzzleAssembled = 5,  // no piece is loose
};

// Where the puzzle root's origin lies relative to the assembled picture.
enum class PuzzleAnchor {
    TopLeft = 0,
    Center = 1,
};

// How FitToScreen aligns the puzzle in the view; None means no fitting.
enum class ScreenAnchor {
    None = 0,
    TopLeft = 1,
    Center = 2,
    BottomLeft = 3,
};

}  // namespace tessaro
