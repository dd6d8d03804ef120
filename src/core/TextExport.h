#pragma once

#include "ByteSink.h"
#include "Drawing.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

// The drawing as plain text: one byte per grid cell, one line per grid row.
//
// cols = width / cell width and rows = height / cell height (a strip narrower than a cell at the
// right or bottom is not exported). Every line is exactly cols bytes, spaces where no character
// lies, then CR LF, the last line included. Records go in in the drawing's order, so the last one
// in a cell wins; a record whose cell lies outside the exported columns and rows is left out.
// The bytes are the records' raw character bytes: no header, no translation.
namespace TextExport {

enum class EError {
    None,
    BadCellSize, // a cell below one pixel cannot be divided by
    OutOfMemory, // the text is larger than the limit or than memory can hold
    WriteFailed, // the output refused a write
};

struct SLayout {
    std::int64_t cols = 0;
    std::int64_t rows = 0;
    std::uint64_t bytes = 0; // rows x (cols + 2): cannot overflow, both factors are below 2^32
};

struct SResult {
    std::string text;
    EError error = EError::None;
    explicit operator bool() const { return error == EError::None; }
};

inline constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// The largest text written unless asked for more: a text grows with the canvas, not with the
// drawing, so a tiny file could otherwise fill a disk.
inline constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{1} << 30;

// Why a text of bytes may not be written where free bytes are free (nothing: not known) within
// maxBytes, as a sentence naming its size; empty when it may.
std::string RoomRefusal(std::uint64_t bytes, std::uint64_t maxBytes, std::optional<std::uint64_t> free);

// The columns, rows and file size for a canvas; nothing when a cell size is below 1.
std::optional<SLayout> Measure(std::int32_t width, std::int32_t height, std::int32_t cellWidth,
                               std::int32_t cellHeight);

// Builds the text, or a band of its rows, as records arrive, for readers that never hold the
// whole drawing.
class CBuilder {
public:
    // Lays out the blank text for the canvas; the same refusals as Build.
    EError Start(std::int32_t width, std::int32_t height, std::int32_t cellWidth, std::int32_t cellHeight,
                 std::uint64_t maxBytes = kNoLimit);
    // Lays out rows firstRow to firstRow + rowCount - 1 of the text only; records in other rows are
    // left out by Place.
    EError StartBand(const SLayout& layout, std::int32_t cellWidth, std::int32_t cellHeight, std::int64_t firstRow,
                     std::int64_t rowCount);
    // Writes records in, in the drawing's order.
    void Place(std::span<const CDrawPos> records);
    const std::string& Text() const { return m_text; }
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
    std::int64_t m_nCols = 0;
    std::int64_t m_nFirstRow = 0;
    std::int64_t m_nRows = 0; // in the band
    std::int32_t m_nCellWidth = 1;
    std::int32_t m_nCellHeight = 1;
};

// The text of a canvas and its records handed to out band by band, top to bottom: each band holds
// as many whole rows as fit in bandBytes (one row at least), and the records are passed over once
// per band, so memory stays at one band whatever the canvas. A failed write ends it with
// WriteFailed and its errno in writeError.
EError WriteInBands(std::int32_t width, std::int32_t height, std::span<const CDrawPos> records, std::int32_t cellWidth,
                    std::int32_t cellHeight, std::size_t bandBytes, IByteSink& out, int& writeError);

// The file's bytes. Refuses with OutOfMemory, before allocating anything, a text larger than
// maxBytes or than a string can hold; a failed allocation gives OutOfMemory too.
SResult Build(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight,
              std::uint64_t maxBytes = kNoLimit);

} // namespace TextExport
