#include "TextExport.h"

#include <cstring>
#include <new>

namespace TextExport {

std::optional<SLayout> Measure(std::int32_t width, std::int32_t height, std::int32_t cellWidth,
                               std::int32_t cellHeight) {
    if (cellWidth < 1 || cellHeight < 1)
        return std::nullopt;
    SLayout layout;
    layout.cols = width > 0 ? width / cellWidth : 0;
    layout.rows = height > 0 ? height / cellHeight : 0;
    layout.bytes = static_cast<std::uint64_t>(layout.rows) * static_cast<std::uint64_t>(layout.cols + 2);
    return layout;
}

SResult Build(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight, std::uint64_t maxBytes) {
    SResult result;
    const auto layout = Measure(drawing.m_nWidth, drawing.m_nHeight, cellWidth, cellHeight);
    if (!layout) {
        result.error = EError::BadCellSize;
        return result;
    }
    if (layout->bytes > maxBytes || layout->bytes > result.text.max_size()) {
        result.error = EError::OutOfMemory;
        return result;
    }
    const auto lineBytes = static_cast<std::size_t>(layout->cols) + 2;
    const auto rows = static_cast<std::size_t>(layout->rows);
    try {
        result.text.assign(static_cast<std::size_t>(layout->bytes), ' ');
    } catch (const std::bad_alloc&) {
        result.text = std::string();
        result.error = EError::OutOfMemory;
        return result;
    }
    char* const text = result.text.data();
    for (std::size_t r = 0; r < rows; ++r)
        std::memcpy(text + r * lineBytes + lineBytes - 2, "\r\n", 2);

    const std::int64_t cols = layout->cols;
    const std::int64_t rowCount = layout->rows;
    drawing.ForEach([&](const CDrawPos& pos) {
        // Truncating division: a corner less than one cell left of or above the canvas (only a
        // file can hold one) counts in the first column or row.
        const std::int64_t col = pos.GetX() / cellWidth;
        const std::int64_t row = pos.GetY() / cellHeight;
        if (col < 0 || col >= cols || row < 0 || row >= rowCount)
            return;
        text[static_cast<std::size_t>(row) * lineBytes + static_cast<std::size_t>(col)] = pos.GetChar();
    });
    return result;
}

} // namespace TextExport
