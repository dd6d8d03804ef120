#pragma once

// Drawings the benchmarks share.

#include "core/Drawing.h"

#include <cstddef>
#include <cstdint>
#include <map>

// n records in distinct cells row by row on a wide canvas, characters cycling through the printable
// ones; made once per n and kept for the run.
inline const CDrawing& DrawingOf(std::size_t n) {
    static std::map<std::size_t, CDrawing> cache;
    auto [it, made] = cache.try_emplace(n, 32768, 65536);
    if (made) {
        it->second.Reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            it->second.AddDrawPos(static_cast<std::int32_t>(8 * (i % 4096)), static_cast<std::int32_t>(16 * (i / 4096)),
                                  static_cast<char>(0x21 + i % 94));
    }
    return it->second;
}
