#pragma once

#include "DrawPos.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A drawing from a grey picture already scaled to its canvas: each cell of the grid gets the
// character whose glyph, as the canvas shows it, looks most like that part of the picture, or
// stays empty where blank paper looks most like it; or, in the lines style, the picture's strokes
// drawn as line art.
namespace PictureConvert {

enum class EStyle {
    Shapes, // the cell's structure: its pixels against each glyph's, as squared differences
    Tones,  // the cell's mean grey first, the error spread to the cells right and below
    Lines,  // the picture's strokes, drawn with characters that follow them (PictureLines.h)
};

// The cells and their size; the canvas is columns x cell width by rows x cell height pixels.
struct SGrid {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t cellWidth = 8;
    std::int32_t cellHeight = 16;
    std::int64_t Width() const { return std::int64_t{columns} * cellWidth; }
    std::int64_t Height() const { return std::int64_t{rows} * cellHeight; }
};

// A cell is at most this many pixels wide and high (the glyph is 8 x 16; more is paper).
inline constexpr std::int32_t kMaxCell = 32;
// The canvas has at most this many pixels (one byte each while converting).
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
// The command line's default columns stop here.
inline constexpr std::int32_t kDefaultMaxColumns = 160;

// Empty when the grid can be converted; otherwise why it cannot, as a sentence part
// ("the cell 40x16 is too large: ...").
std::string CheckGrid(const SGrid& grid);

// The grid for a picture of width x height pixels: columns given, or the picture's width / cell
// width capped at kDefaultMaxColumns; rows keeping the picture's aspect:
// round(columns x cell width x height / (width x cell height)); both at least 1.
SGrid GridFor(std::int64_t width, std::int64_t height, std::optional<std::int32_t> columns, std::int32_t cellWidth,
              std::int32_t cellHeight);

struct SOptions {
    EStyle style = EStyle::Shapes;
    bool invert = false; // light parts of the picture become ink
};

// Called after each batch of cell rows with the rows done so far; false stops the conversion.
using Progress = std::function<bool(std::int32_t rowsDone)>;

// grey: Width() x Height() bytes, row after row, 0 black to 255 white; the grid must pass
// CheckGrid. The records come in reading order, one at the top-left corner of each cell that is
// not left empty; nullopt when progress stopped the conversion. Throws std::bad_alloc.
std::optional<std::vector<CDrawPos>> Convert(const std::uint8_t* grey, const SGrid& grid, const SOptions& options,
                                             const Progress& progress = {});

// The text of the records on the grid: rows lines of columns bytes, a space for an empty cell,
// each line ending in LF.
std::string Text(const std::vector<CDrawPos>& records, const SGrid& grid);

} // namespace PictureConvert
