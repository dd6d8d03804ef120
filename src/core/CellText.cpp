/*
 * Turns a drawing's records into the characters its cells show. The Read that takes a block does
 * the work: it blanks the lines, then Place writes each visited record over them. Lines, At and
 * the other Read only prepare a buffer and a block for it.
 */
#include "CellText.h"

#include <cstring>

namespace CellText {

namespace {

// The first corner pixel of cell index: truncating division puts the corners up to one cell before
// the canvas in the first cell too.
std::int64_t FirstCorner(std::int64_t index, std::int32_t size) {
    // With cells 8 wide, corners from -7 to 7 all divide to 0, so cell 0 starts at -7, while cell
    // 3 starts at 24.
    return index == 0 ? 1 - std::int64_t{size} : index * size;
}

} // namespace

void Read(const CDrawing& drawing, const SBlock& block, char* text) {
    if (block.columns <= 0 || block.rows <= 0)
        return;
    // Blanks only the columns of each line, so line ends already in the buffer survive.
    for (std::int64_t row = 0; row < block.rows; ++row)
        std::memset(text + static_cast<std::size_t>(row) * block.stride, ' ', static_cast<std::size_t>(block.columns));
    drawing.ForEachCornerIn(FirstCorner(block.column, block.cellWidth), FirstCorner(block.row, block.cellHeight),
                            (block.column + block.columns) * block.cellWidth,
                            (block.row + block.rows) * block.cellHeight,
                            [&](const CDrawPos& record) { Place(block, record, text); });
}

std::optional<std::string> Lines(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight,
                                 std::int64_t column, std::int64_t row, std::int64_t columns, std::int64_t rows,
                                 std::size_t maxBytes) {
    if (columns < 0 || rows < 0)
        return std::nullopt;
    // The extra byte is the LF. Unsigned arithmetic keeps the addition from overflowing.
    const auto line = static_cast<std::uint64_t>(columns) + 1;
    // Dividing avoids a product that could overflow: 100 bytes and 10 rows allow lines of 10, so 9
    // columns. Zero rows skip the division and give an empty string, not a refusal.
    if (rows != 0 && line > maxBytes / static_cast<std::uint64_t>(rows))
        return std::nullopt;
    std::string text(static_cast<std::size_t>(line * static_cast<std::uint64_t>(rows)), ' ');
    for (std::int64_t r = 0; r < rows; ++r)
        text[static_cast<std::size_t>(static_cast<std::uint64_t>(r) * line + static_cast<std::uint64_t>(columns))] =
            '\n';
    // With no columns the text is already complete, one LF for each row.
    if (columns > 0)
        Read(drawing, {column, row, columns, rows, cellWidth, cellHeight, static_cast<std::size_t>(line)}, text.data());
    return text;
}

std::string Read(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight, std::int64_t column,
                 std::int64_t row, std::int64_t columns, std::int64_t rows) {
    if (columns <= 0 || rows <= 0)
        return {};
    std::string text(static_cast<std::size_t>(columns * rows), ' ');
    Read(drawing, {column, row, columns, rows, cellWidth, cellHeight, static_cast<std::size_t>(columns)}, text.data());
    return text;
}

char At(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight, std::int64_t column,
        std::int64_t row) {
    char ch = ' ';
    Read(drawing, {column, row, 1, 1, cellWidth, cellHeight, 1}, &ch);
    return ch;
}

} // namespace CellText
