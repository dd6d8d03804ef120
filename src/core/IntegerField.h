#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The rule for an integer typed into a dialog field: only the first 31 characters count; blanks
// and tabs around, an optional sign, one or more decimal digits, nothing else. A value of 0 counts
// only when the first character after the blanks is the digit 0 (so "", "-0" and "+0" are not
// integers, "0" and "00" are). A number beyond 32 bits becomes the nearest 32-bit value.
std::optional<std::int32_t> ParseIntegerField(std::string_view text);
