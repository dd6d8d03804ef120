#pragma once

#include "Drawing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A rectangular block of cells with the records they hold: what a selection lifts from a drawing,
// what the clipboard carries between drawings, and what a paste places. Each record keeps its cell
// in the block and its corner's offset inside that cell, in the drawing's order, stacked records
// included, so a block copied and placed again gives the same records.
class CCellBlock {
public:
    struct SRecord {
        std::int32_t column = 0;
        std::int32_t row = 0;
        std::int32_t dx = 0; // the corner's place inside its cell, in pixels
        std::int32_t dy = 0;
        char ch = 0;
        friend bool operator==(const SRecord&, const SRecord&) = default;
    };

    CCellBlock() = default;
    CCellBlock(std::int64_t columns, std::int64_t rows) : m_nColumns(columns), m_nRows(rows) {}

    std::int64_t Columns() const { return m_nColumns; }
    std::int64_t Rows() const { return m_nRows; }
    const std::vector<SRecord>& Records() const { return m_records; }
    void Add(const SRecord& record) { m_records.push_back(record); }

    // The records whose corners lie in the cells [column, column + columns) x [row, row + rows) of a
    // grid of cellWidth x cellHeight pixels.
    static CCellBlock Lift(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight,
                           std::int64_t column, std::int64_t row, std::int64_t columns, std::int64_t rows);

    // The block in the clipboard's private form, and back. Decode refuses (nothing) any bytes that
    // are not a whole, consistent block: a count or size is never trusted beyond the bytes there.
    std::string Encode() const;
    static std::optional<CCellBlock> Decode(std::string_view bytes);

    // Text from another program: each character a cell, spaces empty, tabs to the next multiple of
    // 8 columns, lines ended by LF, CR LF or a lone CR (a final break starts no line). Box drawing
    // and common look-alikes become their ASCII forms; every other character becomes '?' and is
    // counted in unknown.
    static CCellBlock FromText(std::string_view utf8, std::size_t& unknown);

private:
    std::int64_t m_nColumns = 0;
    std::int64_t m_nRows = 0;
    std::vector<SRecord> m_records;
};
