#pragma once

#include <cstdint>

// The canvas a drawing has when nothing says otherwise: File New proposes it on a first run, and a
// zero-length file, which stores no size, reads as it.
inline constexpr std::int32_t kDefaultCanvasWidth = 400;
inline constexpr std::int32_t kDefaultCanvasHeight = 208;
