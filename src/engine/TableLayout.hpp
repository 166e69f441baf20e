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
};

// The centre of each unit's block, in the order of `request.units`. Larger units are placed first;
// units of one size take the free cells nearest the picture, in the order `random` shuffles them
// into (in the given order without one). No two blocks overlap and none reaches into the picture
// and its margin.
std::vector<Vec2> LayOutTable(const TableLayoutRequest& request, Random* random);

}  // namespace tessaro
