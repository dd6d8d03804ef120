#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// render --fit: shrinks one-bit canvas rows (a set bit white, as CanvasRaster packs them) into
// 8-bit grey rows of a smaller picture, each grey pixel the share of white in the canvas pixels it
// covers. Rows go in top to bottom in any bands; each finished picture row goes out at once, so
// neither the canvas nor the picture is ever held whole.
class CFitScaler {
public:
    // A finished row: filter byte 0 and then width grey bytes, as a PNG stores it.
    using RowSink = std::function<bool(const std::uint8_t* row, std::size_t bytes)>;

    // The size of a width x height canvas fitted within limit x limit, its aspect kept and never
    // enlarged; each side at least 1.
    static void FitSize(std::int64_t width, std::int64_t height, std::int64_t limit, std::int64_t& fitWidth,
                        std::int64_t& fitHeight);

    CFitScaler(std::int64_t width, std::int64_t height, std::int64_t fitWidth, std::int64_t fitHeight, RowSink sink);

    // count canvas rows, each starting stride bytes after the one before. False when the sink fails.
    bool AddRows(const std::uint8_t* rows, std::size_t stride, std::int64_t count);

private:
    bool Emit();

    std::int64_t m_nHeight;
    std::int64_t m_nFitHeight;
    RowSink m_sink;
    std::vector<std::int64_t> m_columnStart; // the first canvas column of each picture column, and the width
    std::vector<std::uint64_t> m_white;      // white canvas pixels gathered for the current picture row
    std::vector<std::uint8_t> m_row;         // the picture row going out
    std::int64_t m_nCanvasRow = 0;           // the next canvas row to come
    std::int64_t m_nFitRow = 0;              // the picture row being gathered
    std::int64_t m_nRowsGathered = 0;        // canvas rows gathered into it
};
