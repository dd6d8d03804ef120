/*
 * Reads a dialog field's text as a 32-bit integer in one pass from left to right, giving nullopt
 * when the form is wrong and the nearest limit when the number is too large.
 */
#include "IntegerField.h"

#include <limits>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

std::optional<std::int32_t> ParseIntegerField(std::string_view text) {
    // Cutting first means that characters past the 31st cannot make the field invalid.
    text = text.substr(0, 31);
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // Noted before the sign is consumed, so "-0" is seen to start with '-'.
    const bool firstIsZero = i < text.size() && text[i] == '0';
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t digitsStart = i;
    std::int64_t value = 0;
    // One above the largest value, 2147483648, so that the smallest negative number keeps its full
    // magnitude.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    while (i < text.size() && IsDigit(text[i])) {
        value = value * 10 + (text[i++] - '0');
        if (value > limit)
            value = limit; // saturate: 31 characters cannot overflow 64 bits, but keep it plain
    }
    if (i == digitsStart)
        return std::nullopt;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i != text.size())
        return std::nullopt;
    if (value == 0 && !firstIsZero)
        return std::nullopt;
    if (negative)
        return static_cast<std::int32_t>(
            -value < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min() : -value);
    return static_cast<std::int32_t>(value >= limit ? std::numeric_limits<std::int32_t>::max() : value);
}
