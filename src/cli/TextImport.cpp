/*
 * Turns plain text into a drawing in two passes over the same bytes. Measure refuses bad bytes and
 * counts the lines, the longest line and the records; Build checks from those counts that the
 * coordinates fit, and only then creates the drawing and adds a record for each character that is
 * not a space. A refusal or a lack of memory comes back as text in the result's error.
 */
#include "TextImport.h"

#include <cstdio>
#include <limits>
#include <new>

namespace TextImport {

namespace {

constexpr std::int64_t kMaxCoordinate = std::numeric_limits<std::int32_t>::max();

bool IsPrintable(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

// Checks every byte and measures the text; the error names the first bad byte's line and column.
std::optional<SLayout> Measure(std::span<const unsigned char> text, std::string& error) {
    SLayout layout;
    std::int64_t col = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        // A CR is part of a line break only right before an LF; a lone one falls through to the
        // check below and is refused as byte 0x0D.
        if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            i += c == '\r' ? 1 : 0;
            layout.cols = std::max(layout.cols, col);
            ++layout.rows;
            col = 0;
            continue;
        }
        if (c != ' ' && !IsPrintable(c)) {
            char message[160];
            std::snprintf(message, sizeof message,
                          "line %lld, column %lld: byte 0x%02X is neither a printable character nor a space",
                          static_cast<long long>(layout.rows + 1), static_cast<long long>(col + 1), c);
            error = message;
            return std::nullopt;
        }
        layout.records += c != ' ' ? 1 : 0;
        // Spaces widen the line too, trailing ones included, though they make no record.
        ++col;
    }
    // So "ab\nc" gives 2 rows and 2 columns, while "ab\n" gives 1 row and empty text none.
    if (col != 0) { // the last line has no line break
        layout.cols = std::max(layout.cols, col);
        ++layout.rows;
    }
    return layout;
}

} // namespace

SResult Build(std::span<const unsigned char> text, std::int32_t cellWidth, std::int32_t cellHeight,
              std::optional<std::pair<std::int32_t, std::int32_t>> canvas) {
    SResult result;
    const auto layout = Measure(text, result.error);
    if (!layout)
        return result;
    // Every corner, and without --size the canvas too, must fit the file's 32-bit fields.
    const std::int64_t width = layout->cols * cellWidth;
    const std::int64_t height = layout->rows * cellHeight;
    // The corner of the last cell, not its far edge: 3 columns of width 8 give width 24 but lastX
    // 16. With a canvas given, only these corners are checked, and against the 32-bit limit, not
    // the canvas size. Without columns the corner is 0 rather than negative.
    const std::int64_t lastX = layout->cols > 0 ? (layout->cols - 1) * std::int64_t{cellWidth} : 0;
    const std::int64_t lastY = layout->rows > 0 ? (layout->rows - 1) * std::int64_t{cellHeight} : 0;
    if (lastX > kMaxCoordinate || lastY > kMaxCoordinate ||
        (!canvas && (width > kMaxCoordinate || height > kMaxCoordinate))) {
        char message[200];
        std::snprintf(message, sizeof message,
                      "%lld columns by %lld lines of %d x %d cells do not fit a canvas of at most 2147483647 "
                      "pixels each way",
                      static_cast<long long>(layout->cols), static_cast<long long>(layout->rows), cellWidth,
                      cellHeight);
        result.error = message;
        return result;
    }
    try {
        result.drawing = canvas ? CDrawing(canvas->first, canvas->second)
                                : CDrawing(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
        result.drawing.Reserve(layout->records);
        std::int64_t x = 0; // 64-bit: one step past the last cell may pass 2^31
        std::int64_t y = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = text[i];
            if (c == '\r')
                continue; // Measure let through only the CR of a CR LF
            if (c == '\n') {
                x = 0;
                y += cellHeight;
                continue;
            }
            if (c != ' ')
                result.drawing.AddDrawPos(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                          static_cast<char>(c));
            x += cellWidth;
        }
    } catch (const std::bad_alloc&) {
        // A half-filled drawing is dropped, so the error does not come with part of the text.
        result.drawing = CDrawing();
        result.error = "Out of memory.";
    }
    return result;
}

} // namespace TextImport
