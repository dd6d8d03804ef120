#pragma once

#include <cstdint>

// One placed character: the top-left corner of its cell in canvas pixels and its byte.
// A record never changes after it is made.
class CDrawPos {
public:
    CDrawPos() = default;
    CDrawPos(std::int32_t x, std::int32_t y, char ch) : m_x(x), m_y(y), m_ch(ch) {}

    std::int32_t GetX() const { return m_x; }
    std::int32_t GetY() const { return m_y; }
    char GetChar() const { return m_ch; }
    unsigned char GetByte() const { return static_cast<unsigned char>(m_ch); }

    friend bool operator==(const CDrawPos&, const CDrawPos&) = default;

private:
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    char m_ch = 0;
};

static_assert(sizeof(CDrawPos) == 12, "a record is 9 bytes of data; keep it small");
