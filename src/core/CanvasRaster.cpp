#include "CanvasRaster.h"

#include "Glyphs.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace CanvasRaster {

namespace {

void SetBlack(std::uint8_t* row, std::int64_t x) {
    row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] & ~(0x80U >> (x & 7)));
}

// Copies the 8 pixels of one glyph row to pixel x of a packed row of width pixels, opaquely:
// white glyph pixels replace what lies under them as black ones do. Pixels outside [0, width)
// are dropped.
void PutGlyphRow(std::uint8_t* row, std::int64_t width, std::int64_t x, std::uint8_t glyphBits) {
    unsigned value = static_cast<std::uint8_t>(~glyphBits); // a set glyph bit is black, a set pixel white
    unsigned mask = 0xFF;
    if (x < 0) {
        // x > -8 here: the leftmost -x pixels fall off the canvas.
        const auto cut = static_cast<unsigned>(-x);
        value = (value << cut) & 0xFF;
        mask = (mask << cut) & 0xFF;
        x = 0;
    }
    if (const std::int64_t room = width - x; room < 8)
        mask &= (0xFFU << (8 - room)) & 0xFF;
    const auto shift = static_cast<unsigned>(x & 7);
    std::uint8_t* p = row + (x >> 3);
    const unsigned maskHi = mask >> shift;
    const unsigned valueHi = value >> shift;
    *p = static_cast<std::uint8_t>((*p & ~maskHi) | (valueHi & maskHi));
    const unsigned maskLo = (mask << (8 - shift)) & 0xFF;
    if (maskLo != 0) {
        const unsigned valueLo = (value << (8 - shift)) & 0xFF;
        p[1] = static_cast<std::uint8_t>((p[1] & ~maskLo) | (valueLo & maskLo));
    }
}

} // namespace

ESizeCheck CheckCanvas(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0)
        return ESizeCheck::Empty;
    if (BitmapBytes(width, height) > kMaxBytes)
        return ESizeCheck::TooLarge;
    return ESizeCheck::Fits;
}

namespace {

// The rows [y0, y0 + rows) of a blank canvas: white, the grid lines over it.
void FillBlankRows(std::int64_t width, std::int64_t height, const SGridStyle& grid, std::int64_t y0, std::int64_t rows,
                   std::uint8_t* out, std::size_t stride) {
    const std::size_t rowBytes = RowBytes(width);
    const bool lines = grid.bShow && grid.nCellWidth >= 1 && grid.nCellHeight >= 1;
    const std::int64_t cols = lines ? width / grid.nCellWidth : 0;
    const std::int64_t gridRows = lines ? height / grid.nCellHeight : 0;

    // Every row without a horizontal line looks the same: white with the vertical lines.
    std::vector<std::uint8_t> plain(rowBytes, 0xFF);
    for (std::int64_t k = 0; k < cols; ++k)
        SetBlack(plain.data(), k * grid.nCellWidth);
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::int64_t y = y0 + r;
        std::uint8_t* row = out + static_cast<std::size_t>(r) * stride;
        const bool horizontal = lines && y % grid.nCellHeight == 0 && y / grid.nCellHeight < gridRows;
        if (horizontal) {
            std::memset(row, 0, rowBytes);
            if (const auto spare = static_cast<unsigned>(rowBytes * 8 - static_cast<std::size_t>(width)); spare != 0)
                row[rowBytes - 1] = static_cast<std::uint8_t>(row[rowBytes - 1] | ((1U << spare) - 1));
        } else {
            std::memcpy(row, plain.data(), rowBytes);
        }
    }
}

// Copies a record's glyph rows that fall in [y0, y1) into rows that begin at canvas row y0.
void PutGlyph(const CDrawPos& pos, std::int64_t width, std::int64_t y0, std::int64_t y1, std::uint8_t* out,
              std::size_t stride) {
    const Glyphs::Rows& glyph = Glyphs::RowsOf(pos.GetByte());
    const std::int64_t top = std::max<std::int64_t>(pos.GetY(), y0);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{pos.GetY()} + Glyphs::kHeight, y1);
    const std::int64_t x = pos.GetX();
    if (x >= 0 && (x & 7) == 0 && x + Glyphs::kWidth <= width) {
        // The common case, a glyph on a whole byte of every row: each row is one byte.
        std::uint8_t* p = out + static_cast<std::size_t>(top - y0) * stride + static_cast<std::size_t>(x >> 3);
        for (std::int64_t y = top; y < bottom; ++y, p += stride)
            *p = static_cast<std::uint8_t>(~glyph[static_cast<std::size_t>(y - pos.GetY())]);
        return;
    }
    for (std::int64_t y = top; y < bottom; ++y)
        PutGlyphRow(out + static_cast<std::size_t>(y - y0) * stride, width, x,
                    glyph[static_cast<std::size_t>(y - pos.GetY())]);
}

} // namespace

void RenderRows(const CDrawing& drawing, const SGridStyle& grid, std::int64_t y0, std::int64_t rows, std::uint8_t* out,
                std::size_t stride) {
    const std::int64_t width = drawing.GetWidth();
    if (rows <= 0 || width <= 0)
        return;
    FillBlankRows(width, drawing.GetHeight(), grid, y0, rows, out, stride);
    // A glyph reaches 7 pixels right of and 15 below its corner.
    const std::int64_t y1 = y0 + rows;
    drawing.ForEachCornerIn(1 - Glyphs::kWidth, y0 - (Glyphs::kHeight - 1), width, y1,
                            [&](const CDrawPos& pos) { PutGlyph(pos, width, y0, y1, out, stride); });
}

CCanvasBits::CCanvasBits(std::int32_t width, std::int32_t height, const SGridStyle& grid)
    : m_nWidth(width), m_nHeight(height), m_nRowBytes(CanvasRaster::RowBytes(width)),
      m_bits(m_nRowBytes * static_cast<std::size_t>(height)) {
    FillBlankRows(m_nWidth, m_nHeight, grid, 0, m_nHeight, m_bits.data(), m_nRowBytes);
}

void CCanvasBits::Place(std::span<const CDrawPos> records) {
    for (const CDrawPos& pos : records) {
        // Only a glyph that meets the canvas: it reaches 7 pixels right of and 15 below its corner.
        if (pos.GetX() <= -Glyphs::kWidth || pos.GetX() >= m_nWidth || pos.GetY() <= -Glyphs::kHeight ||
            pos.GetY() >= m_nHeight)
            continue;
        PutGlyph(pos, m_nWidth, 0, m_nHeight, m_bits.data(), m_nRowBytes);
    }
}

} // namespace CanvasRaster
