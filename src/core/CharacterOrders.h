#pragma once

#include <string_view>

// The 94 printable characters appear in three fixed orders: the glyph table (Glyphs.h), the
// character palette and the list of the choose-character dialog.
namespace CharacterOrders {

// The palette: a to z, A to Z, 0 to 9, then the 32 symbols in the glyph table's order.
inline constexpr std::string_view kPalette =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789~!@#$%^&*()_+|}{\":?><`-=\\][';/.,";

// The choose-character dialog: a to z, A to Z, then its own two rows of keys.
inline constexpr std::string_view kDialog =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`1234567890-=\\][';/.,~!@#$%^&*()_+|}{\":?><";

static_assert(kPalette.size() == 94 && kDialog.size() == 94);

} // namespace CharacterOrders
