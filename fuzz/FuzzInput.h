#pragma once

// Takes the choices of one fuzz run (sizes, flags, seeds) from the front of its input, so every
// choice is the fuzzer's to make and a saved input replays exactly.

#include <cstddef>
#include <cstdint>
#include <span>

class CFuzzInput {
public:
    CFuzzInput(const std::uint8_t* data, std::size_t size) : m_p(data), m_end(data + size) {}

    // The next n bytes as a little-endian number (0 past the end).
    std::uint64_t Take(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            if (m_p < m_end)
                v |= std::uint64_t{*m_p++} << (8 * i);
        return v;
    }
    std::uint32_t Below(std::uint32_t limit) { return static_cast<std::uint32_t>(Take(4) % limit); }
    bool Flag() { return (Take(1) & 1) != 0; }
    std::span<const std::uint8_t> Rest() const { return {m_p, static_cast<std::size_t>(m_end - m_p)}; }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

// A small deterministic generator for many choices from one seed.
class CFuzzRandom {
public:
    explicit CFuzzRandom(std::uint64_t seed) : m_nState(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_nState += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 1 to limit.
    std::size_t Between1And(std::size_t limit) { return 1 + static_cast<std::size_t>(Next() % limit); }

private:
    std::uint64_t m_nState;
};

// Stops the run loudly: the fuzzer saves the input, a replay test fails.
[[noreturn]] void FuzzFail(const char* what);
