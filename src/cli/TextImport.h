#pragma once

#include "core/Drawing.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A drawing from plain text: every printable character (0x21 to 0x7E) of line r, column c
// becomes a record at (c x cell width, r x cell height), in reading order; spaces are empty
// cells. Lines end in LF or CR LF, and a final line break does not start another line.
namespace TextImport {

struct SLayout {
    std::int64_t cols = 0;   // the longest line, in bytes
    std::int64_t rows = 0;   // the number of lines
    std::size_t records = 0; // printable characters
};

struct SResult {
    CDrawing drawing;
    std::string error; // empty on success
};

// canvas: the canvas size; without it, cols x cell width by rows x cell height.
SResult Build(std::span<const unsigned char> text, std::int32_t cellWidth, std::int32_t cellHeight,
              std::optional<std::pair<std::int32_t, std::int32_t>> canvas);

} // namespace TextImport
