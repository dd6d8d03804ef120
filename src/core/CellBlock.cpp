/*
 * Splits a rectangle of grid cells into records, writes them as bytes, reads them back, and builds
 * such a block from UTF-8 text. Lift reduces each corner to a cell and an offset inside it. Encode
 * writes a fixed mark, three header integers and then equal-sized records, and Decode checks that
 * same layout before it returns a block, so the two must change together. FromText takes one code
 * point at a time from NextCodePoint, maps it through AsciiFor and places it at a running column
 * and row.
 */
#include "CellBlock.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Decode compares this whole string first. Changing the header or record layout while keeping it
// would let bytes in the earlier layout be read as the new one.
constexpr std::string_view kMagic = "ZVNBLOCK1\n";
// Four 32-bit integers and one character, 17 bytes with no padding, whatever sizeof(SRecord) is.
constexpr std::size_t kRecordBytes = 4 * 4 + 1;
constexpr std::int64_t kTabWidth = 8;

// Low byte first, by shifts, so the bytes do not depend on the machine's byte order: 0x01020304
// becomes 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Needs four readable bytes at p. The cast to unsigned char keeps a byte of 0x80 or more from
// being sign-extended into the higher bytes.
std::uint32_t GetU32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t{static_cast<unsigned char>(p[i])} << (8 * i);
    return v;
}

// The ASCII form of a character from another program, 0 for one with none.
char AsciiFor(char32_t c) {
    // A space is not in this range because FromText handles it before calling. Other control
    // characters fall through to 0 and end up as '?'.
    if (c >= 0x21 && c <= 0x7E)
        return static_cast<char>(c);
    switch (c) {
    case U'\u2500':
    case U'\u2501':
    case U'\u2550': // ─ ━ ═
    case U'\u2013':
    case U'\u2014': // en and em dashes
        return '-';
    case U'\u2502':
    case U'\u2503':
    case U'\u2551': // │ ┃ ║
        return '|';
    case U'\u2190': return '<';
    case U'\u2192': return '>';
    case U'\u2191': return '^';
    case U'\u2193': return 'v';
    case U'\u2018':
    case U'\u2019':
    case U'\u201A':
    case U'\u2032': return '\'';
    case U'\u201C':
    case U'\u201D':
    case U'\u201E':
    case U'\u2033': return '"';
    default: break;
    }
    // Corners and junctions, light, heavy, double and rounded: ┌ ┐ └ ┘ ├ ┤ ┬ ┴ ┼ and their kin.
    if ((c >= U'\u250C' && c <= U'\u254B') || (c >= U'\u2552' && c <= U'\u256C') || (c >= U'\u256D' && c <= U'\u2570'))
        return '+';
    return 0;
}

// The next code point of UTF-8 text, or U+FFFD for a byte that starts none (one byte consumed).
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    // The caller must make sure that i is inside the text.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length = 0;
    char32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
    } else {
        ++i;
        return U'\uFFFD';
    }
    // A sequence cut off by the end of the text gives up only its first byte, so i always advances
    // and never passes the end.
    if (i + length > text.size()) {
        ++i;
        return U'\uFFFD';
    }
    for (int k = 1; k < length; ++k) {
        // Only the lead byte is consumed here, so the byte that broke the sequence is decoded
        // afresh: E2 41 gives U+FFFD and then 'A'.
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // The least value that needs each length, indexed by length. It rejects overlong forms: C0 80
    // decodes to 0, below the 0x80 that two bytes must reach.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return U'\uFFFD';
    }
    i += length;
    return c;
}

} // namespace

CCellBlock CCellBlock::Lift(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight,
                            std::int64_t column, std::int64_t row, std::int64_t columns, std::int64_t rows) {
    CCellBlock block(columns, rows);
    const std::int64_t x0 = column * cellWidth;
    const std::int64_t y0 = row * cellHeight;
    drawing.ForEachCornerIn(x0, y0, x0 + columns * cellWidth, y0 + rows * cellHeight, [&](const CDrawPos& r) {
        // Relative to the block's first pixel the corner is not negative, so division and
        // remainder split it exactly: with cells 8 wide, x = 19 is column 2, dx 3.
        const std::int64_t x = r.GetX() - x0;
        const std::int64_t y = r.GetY() - y0;
        block.m_records.push_back(
            SRecord{static_cast<std::int32_t>(x / cellWidth), static_cast<std::int32_t>(y / cellHeight),
                    static_cast<std::int32_t>(x % cellWidth), static_cast<std::int32_t>(y % cellHeight), r.GetChar()});
    });
    return block;
}

std::string CCellBlock::Encode() const {
    std::string out(kMagic);
    PutU32(out, static_cast<std::uint32_t>(m_nColumns));
    PutU32(out, static_cast<std::uint32_t>(m_nRows));
    PutU32(out, static_cast<std::uint32_t>(m_records.size()));
    out.reserve(out.size() + m_records.size() * kRecordBytes);
    for (const SRecord& r : m_records) {
        PutU32(out, static_cast<std::uint32_t>(r.column));
        PutU32(out, static_cast<std::uint32_t>(r.row));
        PutU32(out, static_cast<std::uint32_t>(r.dx));
        PutU32(out, static_cast<std::uint32_t>(r.dy));
        out.push_back(r.ch);
    }
    return out;
}

std::optional<CCellBlock> CCellBlock::Decode(std::string_view bytes) {
    constexpr std::size_t kHeader = kMagic.size() + 12;
    if (bytes.size() < kHeader || bytes.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    const char* p = bytes.data() + kMagic.size();
    const std::uint32_t columns = GetU32(p);
    const std::uint32_t rows = GetU32(p + 4);
    const std::uint32_t count = GetU32(p + 8);
    constexpr std::uint32_t kMaxSide = std::numeric_limits<std::int32_t>::max();
    // The count is checked by dividing the bytes present, not by multiplying count, which could
    // overflow. With 34 bytes after the header count must be 2, and 35 bytes leave a remainder and
    // are refused. The reserve below is thus bounded by the real input.
    if (columns > kMaxSide || rows > kMaxSide || (bytes.size() - kHeader) / kRecordBytes != count ||
        (bytes.size() - kHeader) % kRecordBytes != 0)
        return std::nullopt;
    CCellBlock block(columns, rows);
    block.m_records.reserve(count);
    // The remainder check above makes p land exactly on the end, which the != test relies on.
    for (p = bytes.data() + kHeader; p != bytes.data() + bytes.size(); p += kRecordBytes) {
        const SRecord r{static_cast<std::int32_t>(GetU32(p)), static_cast<std::int32_t>(GetU32(p + 4)),
                        static_cast<std::int32_t>(GetU32(p + 8)), static_cast<std::int32_t>(GetU32(p + 12)), p[16]};
        // Values above 2^31 - 1 turn negative in the cast and are refused here. The format stores
        // no cell size, so dx and dy have no upper bound to be checked against.
        if (r.column < 0 || r.row < 0 || std::uint32_t(r.column) >= columns || std::uint32_t(r.row) >= rows ||
            r.dx < 0 || r.dy < 0)
            return std::nullopt;
        block.m_records.push_back(r);
    }
    return block;
}

CCellBlock CCellBlock::FromText(std::string_view utf8, std::size_t& unknown) {
    unknown = 0;
    CCellBlock block;
    // A character is a record unless it is a space, a line end or a UTF-8 continuation byte.
    block.m_records.reserve(static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b > 0x20 && (b & 0xC0) != 0x80;
    })));
    std::int64_t column = 0;
    std::int64_t row = 0;
    // Tells whether the current line has had any character, so that a final break adds no row:
    // "ab" and "ab\n" are both one row, "ab\n\n" is two.
    bool lineOpen = false;
    constexpr std::int64_t kMaxSide = std::numeric_limits<std::int32_t>::max();
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char32_t c = NextCodePoint(utf8, i);
        if (c == U'\n' || c == U'\r') {
            // NextCodePoint has already moved i past the CR, so i is at the LF of a pair, which
            // must not count as a second break.
            if (c == U'\r' && i < utf8.size() && utf8[i] == '\n')
                ++i;
            ++row;
            column = 0;
            lineOpen = false;
            continue;
        }
        lineOpen = true;
        if (row >= kMaxSide)
            break; // no drawing has so many rows: the rest could never be placed
        if (c == U'\t') {
            // Always moves at least one column: from column 3 to 8, and from 8 to 16.
            column = (column / kTabWidth + 1) * kTabWidth;
        } else if (c == U' ' || c == U'\u00A0') {
            ++column;
        } else {
            char ch = AsciiFor(c);
            if (ch == 0) {
                ch = '?';
                ++unknown;
            }
            if (column < kMaxSide)
                block.m_records.push_back(
                    SRecord{static_cast<std::int32_t>(column), static_cast<std::int32_t>(row), 0, 0, ch});
            ++column;
        }
        // Runs for spaces and tabs too, so trailing blanks widen the block although they add no
        // record. The cap keeps the width within what Decode accepts.
        block.m_nColumns = std::max(block.m_nColumns, std::min(column, kMaxSide));
    }
    block.m_nRows = std::min(row + (lineOpen ? 1 : 0), kMaxSide);
    return block;
}
