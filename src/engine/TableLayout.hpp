#pragma once
// TableLayout: where loose pieces and groups lie on the table so that none covers another or the
// picture. The table around the picture is a grid of cells, each a little larger than the largest
// single piece; a unit (a piece, or a group of joined pieces) takes a block of whole cells. Cells
// nearest the picture are used first, those on the preferred sides (the scatter areas the puzzle
// has switched on) before the others, so the layout stays beside the picture while there is room
// there and grows around it as a frame when there is not. Of the cells as near, those straight
// above the picture come last: the play screen's labels lie over the top of the table, so pieces
// start there only when the rest of that ring is taken. Pure arithmetic: no scene, no world.
#include <vector>

#include "platform/Math.hpp"

namespace tessaro {

class Random;

struct TableLayoutRequest {
    Vec2 pictureMin{0.f};
    Vec2 pictureMax{0.f};
    Vec2 cell{1.f};            // the grid's pitch: a single piece's footprint and the gap between pieces
    float margin = 0.f;        // free space kept between the picture and the nearest cells
    bool preferSides = true;   // left and right of the picture are the cheaper directions
    bool preferAbove = false;  // above and below
    std::vector<Vec2> units;   // each unit's footprint (width, height)
    // Where blocks may go. With a room (width and height above 0) a block lies wholly inside it,
    // and a unit with no free block there is left unplaced instead of going past the grid.
    RectF room{};
    // Rectangles no block may reach into: the play screen's widgets over the table, or pieces
    // that stay where they lie.
    std::vector<RectF> keepOut;
    // Per unit, when given: the point it is placed nearest to (the block's centre), one unit after
    // another in the given order, instead of the cells nearest the picture.
    std::vector<Vec2> nearTo;
};

// The centre of each unit's block, in the order of `request.units`. Larger units are placed first;
// units of one size take the free cells nearest the picture, in the order `random` shuffles them
// into (in the given order without one). No two blocks overlap and none reaches into the picture
// and its margin.
// With `placed`, it says which units found a block (all do without a room).
std::vector<Vec2> LayOutTable(const TableLayoutRequest& request, Random* random,
                              std::vector<char>* placed = nullptr);

}  // namespace tessaro
