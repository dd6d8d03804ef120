#pragma once

#include "core/ByteSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

// Writes a grayscale PNG (one bit a pixel, or eight for render --fit) row by row, so an image never
// has to be held whole: the signature and header, the compressed rows in IDAT chunks, then the end
// chunk.
class CPngWriter {
public:
    CPngWriter(IByteSink& out, std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth = 1);
    ~CPngWriter();
    CPngWriter(const CPngWriter&) = delete;
    CPngWriter& operator=(const CPngWriter&) = delete;

    // False when the compressor could not start (no memory).
    bool Begin();
    // Rows as the PNG stores them: each starts with its filter byte (0) and then the packed pixels.
    bool AddFilteredRows(const std::uint8_t* rows, std::size_t bytes);
    bool Finish();

private:
    bool Deflate(int flush);
    void Chunk(const char type[4], const std::uint8_t* data, std::size_t size);

    IByteSink& m_out; // a failed write is kept by the sink and reported at its end
    std::uint32_t m_nWidth;
    std::uint32_t m_nHeight;
    std::uint8_t m_nBitDepth;
    z_stream m_zip{};
    bool m_bStarted = false;
    std::vector<std::uint8_t> m_compressed;
};
