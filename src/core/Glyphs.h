#pragma once

#include <array>
#include <cstdint>

// The glyph set: the 94 printable characters 0x21 to 0x7E, each an 8 x 16 one-bit picture given
// as 16 row bytes, top row first, most significant bit leftmost, a set bit black.
// A character's glyph is found by its byte, never by a place in any list.
namespace Glyphs {

inline constexpr int kCount = 94;
inline constexpr int kWidth = 8;
inline constexpr int kHeight = 16;

using Rows = std::array<std::uint8_t, kHeight>;

struct SGlyph {
    char ch;
    Rows rows;
};

// The glyph table in its own order: digits, a to z, A to Z, then the 32 symbols.
const std::array<SGlyph, kCount>& Table();

// The glyph index of a byte, or -1 when the byte has no glyph (space, control bytes, 0x7F and up).
int IndexOf(unsigned char ch);
bool HasGlyph(unsigned char ch);

// The rows of a byte's glyph; for a byte without one, the placeholder: a hollow box inside the
// 8 x 16 block, so that such a record (possible only from a file) can be seen and erased.
const Rows& RowsOf(unsigned char ch);
const Rows& PlaceholderRows();

} // namespace Glyphs
