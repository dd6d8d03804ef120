/*
 * Averages blocks of one-bit canvas pixels into grey rows. The constructor fixes which canvas
 * columns each picture column covers, AddRows sums their white pixels, and Emit turns the sums
 * into grey and clears them. Sums and row counters outlast a call, so a picture row may span
 * several bands.
 */
#include "FitScaler.h"

#include <algorithm>

void CFitScaler::FitSize(std::int64_t width, std::int64_t height, std::int64_t limit, std::int64_t& fitWidth,
                         std::int64_t& fitHeight) {
    fitWidth = width;
    fitHeight = height;
    if (width <= limit && height <= limit)
        return;
    // The longer side becomes limit; the other keeps the proportion, rounded to the nearest pixel.
    if (width >= height) {
        fitWidth = limit;
        // For 1000 x 2 and limit 100 the rounding gives (200 + 500) / 1000 = 0, which max raises
        // to 1.
        fitHeight = std::max<std::int64_t>(1, (height * limit + width / 2) / width);
    } else {
        fitHeight = limit;
        fitWidth = std::max<std::int64_t>(1, (width * limit + height / 2) / height);
    }
}

// Starts are rounded up: width 10 into 4 gives 0, 3, 5, 8 and the closing 10. fitWidth must not
// exceed width, or some column covers no pixels and its area in Emit is zero.
CFitScaler::CFitScaler(std::int64_t width, std::int64_t height, std::int64_t fitWidth, std::int64_t fitHeight,
                       RowSink sink)
    : m_nHeight(height), m_nFitHeight(fitHeight), m_sink(std::move(sink)),
      m_columnStart(static_cast<std::size_t>(fitWidth) + 1), m_white(static_cast<std::size_t>(fitWidth), 0),
      m_row(static_cast<std::size_t>(fitWidth) + 1, 0) {
    // Canvas column x lies in picture column x * fitWidth / width.
    for (std::int64_t column = 0; column <= fitWidth; ++column)
        m_columnStart[static_cast<std::size_t>(column)] = (column * width + fitWidth - 1) / fitWidth;
}

bool CFitScaler::AddRows(const std::uint8_t* rows, std::size_t stride, std::int64_t count) {
    for (std::int64_t r = 0; r < count && m_nCanvasRow < m_nHeight; ++r, ++m_nCanvasRow) {
        // A canvas row belongs to the picture row that covers it; reaching the next one sends this one.
        const std::int64_t fitRow = m_nCanvasRow * m_nFitHeight / m_nHeight;
        if (fitRow != m_nFitRow) {
            if (!Emit())
                return false;
            m_nFitRow = fitRow;
        }
        const std::uint8_t* row = rows + static_cast<std::size_t>(r) * stride;
        for (std::size_t column = 0; column < m_white.size(); ++column) {
            std::uint64_t white = 0;
            for (std::int64_t x = m_columnStart[column]; x < m_columnStart[column + 1]; ++x)
                white += (row[x >> 3] >> (7 - (x & 7))) & 1;
            m_white[column] += white;
        }
        ++m_nRowsGathered;
    }
    // No later row follows to send the last picture row, so it goes out here.
    if (m_nCanvasRow == m_nHeight && m_nRowsGathered != 0)
        return Emit();
    return true;
}

bool CFitScaler::Emit() {
    m_row[0] = 0; // no filter
    for (std::size_t x = 0; x < m_white.size(); ++x) {
        const auto area = static_cast<std::uint64_t>((m_columnStart[x + 1] - m_columnStart[x]) * m_nRowsGathered);
        // Rounded to nearest: 4 white of 6 pixels give (1020 + 3) / 6 = 170.
        m_row[x + 1] = static_cast<std::uint8_t>((m_white[x] * 255 + area / 2) / area);
    }
    std::fill(m_white.begin(), m_white.end(), 0);
    m_nRowsGathered = 0;
    return m_sink(m_row.data(), m_row.size());
}
