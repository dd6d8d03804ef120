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
    if (static_cast<std::int64_t>(width) * height > kMaxPixels)
        return ESizeCheck::TooLarge;
    return ESizeCheck::Fits;
}

void RenderRows(const CDrawing& drawing, const SGrid& grid, std::int64_t y0, std::int64_t rows, std::uint8_t* out,
                std::size_t stride) {
    const std::int64_t width = drawing.m_nWidth;
    const std::int64_t height = drawing.m_nHeight;
    const std::size_t rowBytes = RowBytes(width);
    if (rows <= 0 || width <= 0)
        return;

    // A cell below one pixel gives no lines: it cannot be divided by.
    const bool lines = grid.visible && grid.cellWidth >= 1 && grid.cellHeight >= 1;
    const std::int64_t cols = lines ? width / grid.cellWidth : 0;
    const std::int64_t gridRows = lines ? height / grid.cellHeight : 0;

    // Every row without a horizontal line looks the same: white with the vertical lines.
    std::vector<std::uint8_t> plain(rowBytes, 0xFF);
    for (std::int64_t k = 0; k < cols; ++k)
        SetBlack(plain.data(), k * grid.cellWidth);
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::int64_t y = y0 + r;
        std::uint8_t* row = out + static_cast<std::size_t>(r) * stride;
        const bool horizontal = lines && y % grid.cellHeight == 0 && y / grid.cellHeight < gridRows;
        if (horizontal) {
            std::memset(row, 0, rowBytes);
            if (const auto spare = static_cast<unsigned>(rowBytes * 8 - static_cast<std::size_t>(width)); spare != 0)
                row[rowBytes - 1] = static_cast<std::uint8_t>(row[rowBytes - 1] | ((1U << spare) - 1));
        } else {
            std::memcpy(row, plain.data(), rowBytes);
        }
    }

    // A glyph reaches 7 pixels right of and 15 below its corner.
    const std::int64_t y1 = y0 + rows;
    drawing.ForEachCornerIn(1 - Glyphs::kWidth, y0 - (Glyphs::kHeight - 1), width, y1, [&](const CDrawPos& pos) {
        const Glyphs::Rows& glyph = Glyphs::RowsOf(pos.GetByte());
        const std::int64_t top = std::max<std::int64_t>(pos.GetY(), y0);
        const std::int64_t bottom = std::min<std::int64_t>(pos.GetY() + Glyphs::kHeight, y1);
        for (std::int64_t y = top; y < bottom; ++y)
            PutGlyphRow(out + static_cast<std::size_t>(y - y0) * stride, width, pos.GetX(),
                        glyph[static_cast<std::size_t>(y - pos.GetY())]);
    });
}

} // namespace CanvasRaster
