/*
 * Turns text into character records at the corners of grid cells. Take reads the bytes in pieces
 * of any length and keeps row, column and a pending CR in members, so a piece may end anywhere,
 * even between CR and LF. Records go into blocks that NewBlock adds as they fill up, and Blocks
 * shows them as spans. Finish must follow the last piece, since it judges the end of the text and
 * settles the canvas size. The first error is kept, and Take and Finish then return false.
 */
#include "TextImport.h"

#include "ZvnCodec.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

namespace TextImport {

namespace {

constexpr std::int64_t kMaxCoordinate = std::numeric_limits<std::int32_t>::max();
// A file holds at most this many records (the class takes an index too).
constexpr std::uint64_t kMaxRecords = kZvnMaxIndex - 1;
constexpr std::size_t kBlock = std::size_t{1} << 16;

// The space is left out because Take handles it earlier; tabs and bytes from 0x7F up are refused.
bool IsPrintable(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

std::string Plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

CImporter::CImporter(std::int32_t cellWidth, std::int32_t cellHeight,
                     std::optional<std::pair<std::int32_t, std::int32_t>> canvas)
    : m_nCellWidth(cellWidth), m_nCellHeight(cellHeight), m_canvas(canvas) {
    // Every corner, and without a canvas size the canvas too, must fit the file's 32-bit fields:
    // with a canvas the last corner may lie at the limit, without one the canvas must end there.
    m_nMaxCols = kMaxCoordinate / cellWidth + (canvas ? 1 : 0);
    // Both cell sizes must be at least 1, as they are divided by. For cells 16 high the limit is
    // 134217727 rows without a canvas. With one it is 134217728, the last row starting at
    // 2147483632.
    m_nMaxRows = kMaxCoordinate / cellHeight + (canvas ? 1 : 0);
}

// The column is passed in because Take counts in a local and stores it in m_nCol when it ends.
// Messages count from 1.
bool CImporter::Refuse(unsigned char c, std::int64_t col) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "line %lld, column %lld: byte 0x%02X is neither a printable character nor a space",
                  static_cast<long long>(m_nRow + 1), static_cast<long long>(col + 1), c);
    m_strError = message;
    m_bFailed = true;
    return false;
}

bool CImporter::TooLarge(std::int64_t col) {
    m_strError = "line " + std::to_string(m_nRow + 1) + ", column " + std::to_string(col + 1) +
                 ": the text does not fit a canvas of at most 2147483647 pixels each way (at most " +
                 Plural(m_nMaxCols, "column", "columns") + " and " + Plural(m_nMaxRows, "line", "lines") + " of " +
                 std::to_string(m_nCellWidth) + " x " + std::to_string(m_nCellHeight) + " cells)";
    m_bFailed = true;
    return false;
}

// Called when the current block is full. Earlier blocks stay where they are, so a growing text
// does not copy the records already stored.
bool CImporter::NewBlock(std::int64_t col) {
    if (m_nRecords == kMaxRecords) {
        m_strError = "line " + std::to_string(m_nRow + 1) + ", column " + std::to_string(col + 1) +
                     ": the text has more than " + Plural(kMaxRecords, "character", "characters") +
                     ", more than a drawing holds";
        m_bFailed = true;
        return false;
    }
    // The last block is cut short so that the blocks together hold exactly kMaxRecords, which lets
    // the equality test above catch the limit.
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, kMaxRecords - m_nRecords));
    try {
        // Blocks are raw memory in which Take constructs records one at a time; freeing them
        // without running destructors relies on this.
        static_assert(std::is_trivially_destructible_v<CDrawPos>);
        m_blocks.emplace_back(static_cast<CDrawPos*>(::operator new(size * sizeof(CDrawPos))));
        m_blockSizes.push_back(size);
    } catch (const std::bad_alloc&) {
        m_strError = "not enough memory";
        m_bFailed = true;
        return false;
    }
    m_pNext = m_blocks.back().get();
    m_pEnd = m_pNext + size;
    return true;
}

bool CImporter::Take(std::span<const unsigned char> bytes) {
    if (m_bFailed)
        return false;
    const std::int64_t cellWidth = m_nCellWidth;
    std::int64_t col = m_nCol;
    auto y = static_cast<std::int32_t>(m_nRow * m_nCellHeight);
    bool ok = true;
    for (std::size_t i = 0; ok && i < bytes.size(); ++i) {
        const unsigned char c = bytes[i];
        // A CR is judged by the byte after it, which may arrive in the next call. The column has
        // not moved since, so the message points at the CR itself.
        if (m_bCarriageReturn) { // only the CR of a CR LF is let through
            m_bCarriageReturn = false;
            if (c != '\n') {
                ok = Refuse('\r', col);
                break;
            }
        }
        // Tested at the first byte of a line, not at the line break, so a text that ends with the
        // break of the last allowed row is accepted.
        if (col == 0 && m_nRow >= m_nMaxRows) { // a line begins that the canvas cannot hold
            ok = TooLarge(col);
        } else if (c == '\n') {
            m_nCols = std::max(m_nCols, col);
            ++m_nRow;
            col = 0;
            // After the last allowed row this may no longer fit 32 bits, but the test at the start
            // of the next line refuses before y is used.
            y = static_cast<std::int32_t>(m_nRow * m_nCellHeight);
        } else if (c == '\r') {
            // Line ends are tested before the column limit, so a line of exactly m_nMaxCols cells
            // can still be closed.
            m_bCarriageReturn = true;
        } else if (col == m_nMaxCols) {
            ok = TooLarge(col);
        } else if (c == ' ') {
            // A space stores no record but counts as a column, so trailing spaces widen the
            // canvas.
            ++col;
        } else if (!IsPrintable(c)) {
            ok = Refuse(c, col);
        } else if (m_pNext == m_pEnd && !NewBlock(col)) {
            ok = false;
        } else {
            std::construct_at(m_pNext++, static_cast<std::int32_t>(col * cellWidth), y, static_cast<char>(c));
            ++m_nRecords;
            ++col;
        }
    }
    m_nCol = col;
    return ok;
}

bool CImporter::Finish() {
    if (m_bFailed)
        return false;
    if (m_bCarriageReturn)
        return Refuse('\r', m_nCol);
    std::int64_t rows = m_nRow;
    // With cells of 8 x 16, "AB", LF, "C" makes 2 rows and 2 columns, a canvas of 16 x 32. A
    // closing line break adds no row.
    if (m_nCol != 0) { // the last line has no line break
        m_nCols = std::max(m_nCols, m_nCol);
        ++rows;
    }
    // A given canvas is taken as it is, and records that lie beyond it are kept.
    if (m_canvas) {
        m_nWidth = m_canvas->first;
        m_nHeight = m_canvas->second;
    } else {
        m_nWidth = static_cast<std::int32_t>(m_nCols * m_nCellWidth);
        m_nHeight = static_cast<std::int32_t>(rows * m_nCellHeight);
    }
    return true;
}

// The spans point into the importer's own blocks, so they hold only while it lives.
std::vector<std::span<const CDrawPos>> CImporter::Blocks() const {
    std::vector<std::span<const CDrawPos>> blocks;
    blocks.reserve(m_blocks.size());
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        // A new block is added when the one before is full, so only the last can be partly used;
        // m_pNext marks its end.
        const std::size_t used =
            i + 1 < m_blocks.size() ? m_blockSizes[i] : static_cast<std::size_t>(m_pNext - m_blocks[i].get());
        blocks.emplace_back(m_blocks[i].get(), used);
    }
    return blocks;
}

} // namespace TextImport
