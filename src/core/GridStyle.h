#pragma once

#include <cstdint>

// How the canvas grid is drawn: on or off, and the cell size in pixels. A cell below one pixel in
// either direction gives no lines, since it cannot be divided by. The window and the command line
// draw the grid from this one description.
struct SGridStyle {
    bool bShow = true;
    std::int32_t nCellWidth = 8;
    std::int32_t nCellHeight = 16;
};
