#pragma once

#include "Drawing.h"
#include "GridStyle.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The canvas as the view paints it, as pixels without any window system: white, the grid lines
// along the top and left edges of the whole cells, then every record's 8 x 16 glyph in the
// drawing's order, copied opaquely and clipped to the canvas.
//
// Pixels are one bit each, packed into rows of bytes, the leftmost pixel in the most significant
// bit, a set bit white and a clear bit black: exactly a one-bit grayscale PNG row.
namespace CanvasRaster {

// The most bytes a whole canvas's bitmap may take to be rendered: 32 MiB, 2^28 one-bit pixels. Each
// row takes whole bytes, so a canvas narrower than 8 pixels takes a byte per row: the bound is on
// the bytes, not the pixels.
inline constexpr std::int64_t kMaxBytes = std::int64_t{1} << 25;

enum class ESizeCheck {
    Fits,
    Empty,    // a width or height of 0 (or below) leaves no pixel to render
    TooLarge, // a bitmap of more than kMaxBytes
};

// Bytes in one packed row of width pixels.
constexpr std::size_t RowBytes(std::int64_t width) { return static_cast<std::size_t>((width + 7) / 8); }

// The bytes of a width x height canvas's bitmap (both at least 1).
constexpr std::int64_t BitmapBytes(std::int64_t width, std::int64_t height) {
    return static_cast<std::int64_t>(RowBytes(width)) * height;
}

ESizeCheck CheckCanvas(std::int32_t width, std::int32_t height);

// Renders the rows [y0, y0 + rows) of the canvas, full width, into out: row r starts at
// out + r x stride and takes RowBytes(width) bytes (stride is at least that; the bytes between
// are left alone, so a caller can keep a PNG filter byte there). The rows must lie within the
// canvas. Bits past the canvas's right edge in a row's last byte are white.
void RenderRows(const CDrawing& drawing, const SGridStyle& grid, std::int64_t y0, std::int64_t rows, std::uint8_t* out,
                std::size_t stride);

// The whole canvas at once, for painting records one after another as a file is read: no
// drawing and no index is needed, and the bits take at most kMaxBytes.
class CCanvasBits {
public:
    // The blank canvas, white with the grid. The canvas must fit (CheckCanvas). Throws
    // std::bad_alloc when memory runs out.
    CCanvasBits(std::int32_t width, std::int32_t height, const SGridStyle& grid);

    // Copies the records' glyphs in, in the order given, clipped to the canvas: a later one covers
    // an earlier one.
    void Place(std::span<const CDrawPos> records);

    std::size_t RowBytes() const { return m_nRowBytes; }
    const std::uint8_t* Row(std::int64_t y) const { return m_bits.data() + static_cast<std::size_t>(y) * m_nRowBytes; }

private:
    std::int64_t m_nWidth;
    std::int64_t m_nHeight;
    std::size_t m_nRowBytes;
    std::vector<std::uint8_t> m_bits;
};

} // namespace CanvasRaster
