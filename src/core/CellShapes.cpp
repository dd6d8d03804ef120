/*
 * Computes the cells, and their characters, that a line, a rectangle or a fill covers, without
 * touching a drawing. The first Line collects the cells of WalkLine and names each step with
 * StepChar, and the second reuses it and overwrites the characters. Box emits its cells row by
 * row, while FillRegion marks cells in an arbitrary order and sorts that out in a last pass over
 * the grid. Nothing is kept between calls.
 */
#include "CellShapes.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace CellShapes {

namespace {

// The character of one step between neighbouring cells; rows grow downwards.
char StepChar(SCell from, SCell to) {
    const int dx = to.column - from.column;
    const int dy = to.row - from.row;
    if (dy == 0)
        return '-';
    if (dx == 0)
        return '|';
    // One step right and down, (1, 1), has equal signs and gives '\'; right and up, (1, -1), gives
    // '/'.
    return (dx > 0) == (dy > 0) ? '\\' : '/';
}

bool IsLineChar(char ch) { return ch == '-' || ch == '|' || ch == '+'; }

} // namespace

std::vector<SStroke> Line(SCell from, SCell to) {
    if (to.column < from.column || (to.column == from.column && to.row < from.row))
        std::swap(from, to);
    std::vector<SStroke> strokes;
    // Each step moves one cell along the longer axis, so that distance plus the starting cell is
    // the exact count: (0, 0) to (5, 2) takes 6. The 64-bit operands keep the subtraction from
    // overflowing.
    strokes.reserve(static_cast<std::size_t>(std::max(std::abs(std::int64_t{to.column} - from.column),
                                                      std::abs(std::int64_t{to.row} - from.row))) +
                    1);
    // This '-' stays only when the line is a single cell, since the first step overwrites it.
    strokes.push_back({from, '-'});
    WalkLine(from, to, [&strokes](SCell cell) {
        // A cell's character is known only once the next cell is, so each step corrects the cell
        // before it and gives the new one the same character for now. The last cell keeps it. From
        // (0, 0) to (2, 1) the walk visits (1, 1) and (2, 1), and the characters are '\', '-',
        // '-'.
        strokes.back().ch = StepChar(strokes.back().cell, cell);
        strokes.push_back({cell, strokes.back().ch});
    });
    return strokes;
}

std::vector<SStroke> Line(SCell from, SCell to, char ch) {
    std::vector<SStroke> strokes = Line(from, to);
    for (SStroke& stroke : strokes)
        stroke.ch = ch;
    return strokes;
}

SCell Constrain(SCell from, SCell to) {
    const std::int64_t dx = std::int64_t{to.column} - from.column;
    const std::int64_t dy = std::int64_t{to.row} - from.row;
    const std::int64_t ax = std::abs(dx);
    const std::int64_t ay = std::abs(dy);
    // Within 22.5 degrees of the row: ay < ax * tan(22.5) = ax * (sqrt 2 - 1), squared in integers.
    if ((ax + ay) * (ax + ay) < 2 * ax * ax)
        return {to.column, from.row};
    if ((ax + ay) * (ax + ay) < 2 * ay * ay)
        return {from.column, to.row};
    // The average of the two distances, rounded up at a half: 5 across and 3 down ends 4 across
    // and 4 down. When from and to are one cell, both tests above compare 0 with 0 and fail,
    // length is 0 and from comes back.
    const std::int64_t length = (ax + ay + 1) / 2; // the nearest cell on the diagonal
    return {static_cast<std::int32_t>(from.column + (dx < 0 ? -length : length)),
            static_cast<std::int32_t>(from.row + (dy < 0 ? -length : length))};
}

std::vector<SStroke> Box(SCell a, SCell b, EBoxStyle style, char ch, bool filled) {
    struct SChars {
        char top, bottom, horizontal, vertical;
    };
    // These are the characters of Plain, which is why its case below changes nothing.
    SChars chars{'+', '+', '-', '|'};
    switch (style) {
    case EBoxStyle::Plain: break;
    case EBoxStyle::Rounded: chars = {'.', '\'', '-', '|'}; break;
    case EBoxStyle::Double: chars = {'#', '#', '#', '#'}; break;
    case EBoxStyle::Equals: chars = {'+', '+', '=', '|'}; break;
    case EBoxStyle::Character: chars = {ch, ch, ch, ch}; break;
    }
    const std::int32_t left = std::min(a.column, b.column);
    const std::int32_t right = std::max(a.column, b.column);
    const std::int32_t top = std::min(a.row, b.row);
    const std::int32_t bottom = std::max(a.row, b.row);
    const auto width = static_cast<std::size_t>(std::int64_t{right} - left + 1);
    const auto height = static_cast<std::size_t>(std::int64_t{bottom} - top + 1);
    std::vector<SStroke> strokes;
    // For an outline this is slightly more than needed, as the corners are counted twice: 5 x 3
    // has 12 cells and reserves 16.
    strokes.reserve(filled ? width * height : 2 * (width + height));
    const auto edgeRow = [&](std::int32_t row, char corner) {
        strokes.push_back({{left, row}, corner});
        // The column is raised inside the body, after the test against right, so it cannot
        // overflow even when right is the largest 32-bit value. The row loop below works the same
        // way.
        for (std::int32_t column = left; column < right;) {
            ++column;
            strokes.push_back({{column, row}, column == right ? corner : chars.horizontal});
        }
    };
    edgeRow(top, chars.top);
    for (std::int32_t row = top; row < bottom;) {
        ++row;
        if (row == bottom) {
            if (left == right)
                strokes.push_back({{left, row}, chars.bottom});
            else
                edgeRow(row, chars.bottom);
            break;
        }
        strokes.push_back({{left, row}, chars.vertical});
        if (filled)
            for (std::int32_t column = left + 1; column < right; ++column)
                strokes.push_back({{column, row}, ch});
        // In a box one column wide the left side is also the right one, and must not be added
        // twice.
        if (right != left)
            strokes.push_back({{right, row}, chars.vertical});
    }
    return strokes;
}

char Join(char existing, char stroke) {
    if (IsLineChar(stroke) && IsLineChar(existing) && stroke != existing)
        return '+';
    return stroke;
}

std::vector<SCell> FillRegion(std::string_view text, std::int32_t columns, std::int32_t rows, SCell start) {
    std::vector<SCell> region;
    // The size test is what keeps every later index inside text, so a text shorter than columns x
    // rows gives an empty region.
    if (columns <= 0 || rows <= 0 || start.column < 0 || start.row < 0 || start.column >= columns ||
        start.row >= rows || text.size() < static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows))
        return region;
    const auto width = static_cast<std::size_t>(columns);
    const auto at = [width](std::int32_t column, std::int32_t row) {
        return static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column);
    };
    const char target = text[at(start.column, start.row)];
    std::vector<bool> taken(width * static_cast<std::size_t>(rows), false);
    // A scan-line fill: each seed grows into the whole run of its row, and the rows above and below
    // get one seed per run of matching cells beside it.
    std::vector<SCell> seeds{start};
    std::size_t count = 0;
    while (!seeds.empty()) {
        const SCell seed = seeds.back();
        seeds.pop_back();
        // A run filled after this seed was pushed may already have covered it, for instance when
        // two seeds turn out to belong to one run.
        if (taken[at(seed.column, seed.row)])
            continue;
        std::int32_t first = seed.column;
        while (first > 0 && text[at(first - 1, seed.row)] == target && !taken[at(first - 1, seed.row)])
            --first;
        std::int32_t last = seed.column;
        while (last + 1 < columns && text[at(last + 1, seed.row)] == target && !taken[at(last + 1, seed.row)])
            ++last;
        for (std::int32_t column = first; column <= last; ++column)
            taken[at(column, seed.row)] = true;
        count += static_cast<std::size_t>(last - first + 1);
        for (const std::int32_t row : {seed.row - 1, seed.row + 1}) {
            if (row < 0 || row >= rows)
                continue;
            // Marks the start of each open run, so one seed is pushed per run. If the filled run
            // spans columns 0 to 5 and the next row matches at 0, 1 and 4, the seeds are 0 and 4.
            bool inRun = false;
            for (std::int32_t column = first; column <= last; ++column) {
                const bool open = text[at(column, row)] == target && !taken[at(column, row)];
                if (open && !inRun)
                    seeds.push_back({column, row});
                inRun = open;
            }
        }
    }
    // Seeds are popped last in, first out, so runs were not filled in row order. Reading the marks
    // back gives the promised order, and count is exact because no cell is marked twice.
    region.reserve(count);
    for (std::int32_t row = 0; row < rows; ++row)
        for (std::int32_t column = 0; column < columns; ++column)
            if (taken[at(column, row)])
                region.push_back({column, row});
    return region;
}

} // namespace CellShapes
