/*
 * Streams a grayscale PNG into a byte sink through a single zlib stream. Begin must succeed before
 * AddFilteredRows, which may be called repeatedly, and Finish comes last. Both of these feed
 * Deflate, which sends compressed output on as IDAT chunks, while Chunk frames those as well as
 * the header and the end chunk.
 */
#include "PngWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr std::size_t kIdatSize = std::size_t{1} << 16;

// For example, 640 (0x280) is stored as 00 00 02 80.
void Put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24); // PNG integers are big-endian
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

} // namespace

CPngWriter::CPngWriter(IByteSink& out, std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth)
    : m_out(out), m_nWidth(width), m_nHeight(height), m_nBitDepth(bitDepth), m_compressed(kIdatSize) {}

CPngWriter::~CPngWriter() {
    // deflateEnd may only see a stream that deflateInit set up, so a failed or missing Begin skips
    // it.
    if (m_bStarted)
        deflateEnd(&m_zip);
}

bool CPngWriter::Begin() {
    if (deflateInit(&m_zip, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    m_bStarted = true;
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    m_out.Write(kSignature, sizeof kSignature);
    std::uint8_t header[13] = {};
    Put32(header, m_nWidth);
    Put32(header + 4, m_nHeight);
    header[8] = m_nBitDepth;
    header[9] = 0;  // grayscale
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering, filter bytes per row
    header[12] = 0; // not interlaced
    Chunk("IHDR", header, sizeof header);
    return true;
}

bool CPngWriter::AddFilteredRows(const std::uint8_t* rows, std::size_t bytes) {
    while (bytes != 0) {
        // zlib counts input in unsigned int.
        const std::size_t step = std::min<std::size_t>(bytes, UINT_MAX);
        m_zip.next_in = const_cast<Bytef*>(rows);
        m_zip.avail_in = static_cast<uInt>(step);
        if (!Deflate(Z_NO_FLUSH))
            return false;
        rows += step;
        bytes -= step;
    }
    return true;
}

bool CPngWriter::Finish() {
    m_zip.next_in = nullptr;
    m_zip.avail_in = 0;
    if (!Deflate(Z_FINISH))
        return false;
    Chunk("IEND", nullptr, 0);
    return true;
}

bool CPngWriter::Deflate(int flush) {
    for (;;) {
        m_zip.next_out = m_compressed.data();
        m_zip.avail_out = static_cast<uInt>(m_compressed.size());
        const int result = deflate(&m_zip, flush);
        if (result == Z_STREAM_ERROR)
            return false;
        const std::size_t produced = m_compressed.size() - m_zip.avail_out;
        if (produced != 0)
            Chunk("IDAT", m_compressed.data(), produced);
        // Z_FINISH must repeat until Z_STREAM_END. Otherwise a full buffer may mean that zlib
        // still holds output, so the loop goes round again; if nothing was left, that round gives
        // Z_BUF_ERROR with nothing produced, which is no failure and writes no chunk.
        if (flush == Z_FINISH ? result == Z_STREAM_END : (m_zip.avail_in == 0 && m_zip.avail_out != 0))
            return true;
    }
}

void CPngWriter::Chunk(const char type[4], const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8];
    Put32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    m_out.Write(head, sizeof head);
    if (size != 0)
        m_out.Write(data, size);
    // The CRC covers the type and the data but not the length. IEND has no data, and crc32 given a
    // null pointer would start afresh instead of keeping the type's CRC.
    uLong crc = crc32(0L, head + 4, 4);
    if (size != 0)
        crc = crc32(crc, data, static_cast<uInt>(size));
    std::uint8_t tail[4];
    Put32(tail, static_cast<std::uint32_t>(crc));
    m_out.Write(tail, sizeof tail);
}
