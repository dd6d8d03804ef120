/*
 * Lays a drawing's character records out as a grid of text lines. Measure turns pixel sizes into
 * columns, rows and bytes, and both ways of producing text start from its result. Build blanks the
 * whole text in a CBuilder, places the records run by run and moves the string out. WriteInBands
 * uses one CBuilder again and again: blank a band, place the records, write the band out. A layout
 * call must succeed before Place, because Place writes straight into the string that the layout
 * sized.
 */
#include "TextExport.h"

#include "CellText.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>

namespace TextExport {

// A canvas of 100 x 50 with cells of 8 x 16 gives 12 columns, 3 rows and 3 x 14 = 42 bytes. A
// width of zero or less gives no columns, yet each row still takes its CR LF.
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
    // Cleared before the checks, so a refusal does not leave an earlier text behind.
    m_text.clear();
    const auto layout = Measure(width, height, cellWidth, cellHeight);
    if (!layout)
        return EError::BadCellSize;
    // The max_size test also means that the size survives the cast to size_t in StartBand.
    if (layout->bytes > maxBytes || layout->bytes > m_text.max_size())
        return EError::OutOfMemory;
    return StartBand(*layout, cellWidth, cellHeight, 0, layout->rows);
}

EError CBuilder::StartBand(const SLayout& layout, std::int32_t cellWidth, std::int32_t cellHeight,
                           std::int64_t firstRow, std::int64_t rowCount) {
    const auto lineBytes = static_cast<std::size_t>(layout.cols) + 2;
    try {
        // Filling with spaces also wipes the characters of the band before, and the string can
        // keep its memory from band to band.
        m_text.assign(static_cast<std::size_t>(rowCount) * lineBytes, ' ');
    } catch (const std::bad_alloc&) {
        m_text = std::string();
        return EError::OutOfMemory;
    } catch (const std::length_error&) {
        m_text = std::string();
        return EError::OutOfMemory;
    }
    // Set after the allocation has succeeded. When it fails the text is empty while these fields
    // keep their earlier values, so Place must wait for a layout that succeeds.
    m_nCols = layout.cols;
    m_nFirstRow = firstRow;
    m_nRows = rowCount;
    m_nCellWidth = cellWidth;
    m_nCellHeight = cellHeight;
    // With 3 columns a line takes 5 bytes, and row 1 gets its CR LF at offsets 8 and 9.
    for (std::size_t r = 0; r < static_cast<std::size_t>(m_nRows); ++r)
        std::memcpy(m_text.data() + r * lineBytes + lineBytes - 2, "\r\n", 2);
    return EError::None;
}

void CBuilder::Place(std::span<const CDrawPos> records) {
    CellText::Place(
        {0, m_nFirstRow, m_nCols, m_nRows, m_nCellWidth, m_nCellHeight, static_cast<std::size_t>(m_nCols) + 2}, records,
        m_text.data());
}

EError WriteInBands(std::int32_t width, std::int32_t height, std::span<const CDrawPos> records, std::int32_t cellWidth,
                    std::int32_t cellHeight, std::size_t bandBytes, IByteSink& out, int& writeError) {
    // Zero unless the output itself refused, so the other errors come back with no errno.
    writeError = 0;
    const auto layout = Measure(width, height, cellWidth, cellHeight);
    if (!layout)
        return EError::BadCellSize;
    const auto lineBytes = static_cast<std::uint64_t>(layout->cols) + 2;
    // 100 bytes with lines of 10 give 10 rows, so 25 rows go out as bands of 10, 10 and 5. A band
    // size below one line gives 0, which is raised to 1 so that the loop advances.
    const auto bandRows = static_cast<std::int64_t>(std::max<std::uint64_t>(1, bandBytes / lineBytes));
    CBuilder builder;
    for (std::int64_t first = 0; first < layout->rows; first += bandRows) {
        const std::int64_t count = std::min(bandRows, layout->rows - first);
        if (const EError error = builder.StartBand(*layout, cellWidth, cellHeight, first, count); error != EError::None)
            return error;
        builder.Place(records);
        writeError = out.Write(builder.Text().data(), builder.Text().size());
        // Bands written before a failure stay in the output.
        if (writeError != 0)
            return EError::WriteFailed;
    }
    return EError::None;
}

SResult Build(const CDrawing& drawing, std::int32_t cellWidth, std::int32_t cellHeight, std::uint64_t maxBytes) {
    SResult result;
    CBuilder builder;
    result.error = builder.Start(drawing.GetWidth(), drawing.GetHeight(), cellWidth, cellHeight, maxBytes);
    if (result.error != EError::None)
        return result;
    drawing.Records().ForEachRun([&builder](std::span<const CDrawPos> run) { builder.Place(run); });
    result.text = builder.Take();
    return result;
}

namespace {

// "1352 bytes", or with the size in binary units beside it: "4294967296 bytes (4.0 GiB)".
std::string SizeText(std::uint64_t bytes) {
    std::string text = std::to_string(bytes) + " bytes";
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return text;
    // Moves up a unit while the value would show as 1024 or more: 1048576 >> 10 is 1024, so it
    // becomes MiB. The bound on unit keeps the index inside kUnits and the shift at 60 or less.
    std::size_t unit = 0;
    // Tenths of the unit, rounded; a unit of 2^10k bytes for k = unit + 1.
    while (unit + 1 < std::size(kUnits) && bytes >> (10 * (unit + 1)) >= 1024)
        ++unit;
    const unsigned shift = 10 * static_cast<unsigned>(unit + 1);
    const std::uint64_t whole = bytes >> shift;
    const std::uint64_t rest = bytes - (whole << shift);
    // 1600 bytes leave a rest of 576, and 5.625 + 0.5 is cut to 6, which shows as 1.6 KiB.
    std::uint64_t tenths =
        static_cast<std::uint64_t>((static_cast<long double>(rest) * 10 / (std::uint64_t{1} << shift)) + 0.5L);
    std::uint64_t shown = whole;
    // 2047 bytes round to ten tenths, which must carry to give 2.0 and not 1.10.
    if (tenths == 10) {
        ++shown;
        tenths = 0;
    }
    return text + " (" + std::to_string(shown) + "." + std::to_string(tenths) + " " + kUnits[unit] + ")";
}

} // namespace

// Both comparisons are strict, so a text exactly as large as the limit or the free room passes.
// When both would refuse, the limit is the one named.
std::string RoomRefusal(std::uint64_t bytes, std::uint64_t maxBytes, std::optional<std::uint64_t> free) {
    if (bytes > maxBytes)
        return "the text would take " + SizeText(bytes) + ", more than the limit of " + SizeText(maxBytes);
    if (free && bytes > *free)
        return "the text would take " + SizeText(bytes) + ", more than the " + SizeText(*free) +
               " free where it would be written";
    return {};
}

} // namespace TextExport
