#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

// The shapes the line, rectangle and fill tools draw, in cells (column, row) of the grid: which
// cells, and which character each gets. Where a cell is on the canvas, and the records it holds,
// are the caller's.
namespace CellShapes {

struct SCell {
    std::int32_t column = 0;
    std::int32_t row = 0;
    friend bool operator==(const SCell&, const SCell&) = default;
};

// A cell a tool draws, with its character.
struct SStroke {
    SCell cell;
    char ch = 0;
    friend bool operator==(const SStroke&, const SStroke&) = default;
};

// The cells on the straight line from one cell to another, as a line is drawn on a grid of pixels
// (Bresenham's walk): each step goes to one of the eight neighbours, so a line has no gaps. Calls
// visit(cell) for every cell after from, up to and including to; nothing when they are one.
template <class Visit> void WalkLine(SCell from, SCell to, Visit&& visit) {
    const std::int64_t dx = std::abs(std::int64_t{to.column} - from.column);
    const std::int64_t dy = -std::abs(std::int64_t{to.row} - from.row);
    const int stepX = from.column < to.column ? 1 : -1;
    const int stepY = from.row < to.row ? 1 : -1;
    std::int64_t error = dx + dy;
    SCell cell = from;
    while (cell != to) {
        const std::int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cell.column += stepX;
        }
        if (twice <= dx) {
            error += dx;
            cell.row += stepY;
        }
        visit(cell);
    }
}

// The line tool's cells from one cell to another, from and to included. Each cell takes the
// character of the step from it to the next cell (the last cell, of the step into it): `-` along a
// row, `|` along a column, `\` and `/` on the diagonals, so a line at another angle is a staircase
// of those. The line is walked from its left end (its top end when upright), so it is the same
// whichever end the drag began at. A line of one cell is `-`.
std::vector<SStroke> Line(SCell from, SCell to);
// The same cells, every one with ch (the palette's character as the style).
std::vector<SStroke> Line(SCell from, SCell to, char ch);

// Where Shift takes the end of a line from from: the nearest of the row, the column and the two
// diagonals through from (each within 22.5 degrees, counting a cell as square).
SCell Constrain(SCell from, SCell to);

// The rectangle tool's styles, in the order the style list shows them.
enum class EBoxStyle {
    Plain,     // `+` corners, `-` and `|` edges
    Rounded,   // `.` top corners, `'` bottom corners, `-` and `|` edges
    Double,    // `#` all round
    Equals,    // `+` corners, `=` top and bottom, `|` sides
    Character, // the palette's character all round
};

// The cells of the rectangle with corners a and b (any two opposite corners), row by row, left to
// right, each with its character; ch is the palette's character, for that style and the inside.
// With filled the cells inside the outline come too, with ch. A rectangle one row high is its top
// edge; one column wide, its two corners and the side between them.
std::vector<SStroke> Box(SCell a, SCell b, EBoxStyle style, char ch, bool filled);

// The junction table: the character a cell takes when a stroke with character stroke is drawn over
// a cell that shows existing. Lines that meet or cross join with `+`:
//
//   stroke \ existing   -   |   +   other
//   -                   -   +   +   -
//   |                   +   |   +   |
//   +                   +   +   +   +
//   other               the stroke's character
char Join(char existing, char stroke);

// The 4-connected region of cells around start that show the same character as start (a space for
// empty cells), in the text of a whole canvas (rows lines of columns bytes, no line ends): row by
// row, left to right. Nothing when start is off the text. Iterative, in time and memory in
// proportion to the text. Throws std::bad_alloc when memory runs out.
std::vector<SCell> FillRegion(std::string_view text, std::int32_t columns, std::int32_t rows, SCell start);

} // namespace CellShapes
