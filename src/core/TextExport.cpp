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

EError CBuilder::Start(std::int32_t width, std::int32_t height, std::int32_t cellWidth, std::int32_t cellHeight,
                       std::uint64_t maxBytes) {
    m_text.clear();
    const auto layout = Measure(width, height, cellWidth, cellHeight);
    if (!layout)
        return EError::BadCellSize;
    if (layout->bytes > maxBytes || layout->bytes > m_text.max_size())
        return EError::OutOfMemory;
    try {
        m_text.assign(static_cast<std::size_t>(layout->bytes), ' ');
    } catch (const std::bad_alloc&) {
        m_text = std::string();
        return EError::OutOfMemory;
    }
    m_nCols = layout->cols;
    m_nRows = layout->rows;
    m_nCellWidth = cellWidth;
    m_nCellHeight = cellHeight;
    const auto lineBytes = static_cast<std::size_t>(m_nCols) + 2;
    for (std::size_t r = 0; r < static_cast<std::size_t>(m_nRows); ++r)
        std::memcpy(m_text.data() + r * lineBytes + lineBytes - 2, "\r\n", 2);
    return EError::None;
}

void CBuilder::Place(std::span<const CDrawPos> records) {
    const auto lineBytes = static_cast<std::size_t>(m_nCols) + 2;
    char* const text = m_text.data();
    for (const CDrawPos& pos : records) {
        // Truncating division: a corner less than one cell left of or above the canvas (only a
        // file can hold one) counts in the first column or row.
        const std::int64_t col = pos.GetX() / m_nCellWidth;
        const std::int64_t row = pos.GetY() / m_nCellHeight;
        if (col < 0 || col >= m_nCols || row < 0 || row >= m_nRows)
            continue;
        text[static_cast<std::size_t>(row) * lineBytes + static_cast<std::size_t>(col)] = pos.GetChar();
    }
}

SResult Build(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight, std::uint64_t maxBytes) {
    SResult result;
    CBuilder builder;
    result.error = builder.Start(drawing.m_nWidth, drawing.m_nHeight, cellWidth, cellHeight, maxBytes);
    if (result.error != EError::None)
        return result;
    builder.Place(drawing.Records());
    result.text = builder.Take();
    return result;
}

} // namespace TextExport
