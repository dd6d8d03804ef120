#pragma once

#include "Drawing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// What a cell shows: the one rule that the export, the accessible text, plain-text copy and fill
// share, so the text a user copies or fills is the text the export writes.
//
// A cell is cellWidth x cellHeight pixels. The records whose top-left corner lies in a cell are its
// records, and the last of them in the drawing's order is the character it shows; a cell without
// one shows a space. The cell of a corner is found by truncating division, so a corner less than
// one cell left of or above the canvas (only a file can hold one) counts in the first column or row.
namespace CellText {

// A block of cells laid out as text: rows lines of columns bytes, each line stride bytes after the
// one before (the stride - columns bytes after a line, its line end, are the caller's). The block's
// first column and row are never negative.
struct SBlock {
    std::int64_t column = 0;
    std::int64_t row = 0;
    std::int64_t columns = 0;
    std::int64_t rows = 0;
    std::int32_t cellWidth = 1;
    std::int32_t cellHeight = 1;
    std::size_t stride = 0;
};

// Writes one record onto its cell in text, laid out as block; a record whose cell lies outside the
// block is left out. Records must come in the drawing's order, so the last in a cell stays.
inline void Place(const SBlock& block, const CDrawPos& record, char* text) {
    const std::int64_t column = record.GetX() / block.cellWidth - block.column;
    const std::int64_t row = record.GetY() / block.cellHeight - block.row;
    if (column < 0 || column >= block.columns || row < 0 || row >= block.rows)
        return;
    text[static_cast<std::size_t>(row) * block.stride + static_cast<std::size_t>(column)] = record.GetChar();
}

inline void Place(const SBlock& block, std::span<const CDrawPos> records, char* text) {
    for (const CDrawPos& record : records)
        Place(block, record, text);
}

// The block's cells of the drawing written into text (rows x stride bytes, line ends left as they
// are): spaces, then the records whose corners lie in the block, visiting only the tiles under it.
void Read(const CDrawing& drawing, const SBlock& block, char* text);

// The block's cells as one string of rows x columns bytes, no line ends (stride is columns).
std::string Read(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight, std::int64_t column,
                 std::int64_t row, std::int64_t columns, std::int64_t rows);

// The block's cells as plain text, a line of columns bytes for each row with an LF after it; nothing
// when the text would be longer than maxBytes.
std::optional<std::string> Lines(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight,
                                 std::int64_t column, std::int64_t row, std::int64_t columns, std::int64_t rows,
                                 std::size_t maxBytes);

// The character one cell shows.
char At(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight, std::int64_t column,
        std::int64_t row);

} // namespace CellText
