#pragma once

#include "Drawing.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The .zvn document file: width, height (signed 32-bit), the record count (16-bit, or FF FF and
// 32-bit from 65535 on), then every record as an archived object. The first record carries the
// class description (FF FF, schema 1, name length 8, "CDrawPos"); every further one is 01 80
// (an object of class index 1) and its 9-byte payload: x, y (signed 32-bit) and the character byte.
// All integers are little-endian.

// Why a file cannot be read or written.
enum class EZvnError {
    None,
    BadClass,        // a class name of 64 bytes or more, running past the end, or not "CDrawPos"
    BadSchema,       // a schema number other than 1
    BadIndex,        // a class index that names no class read earlier, or the index counter ran out
    EndOfFile,       // the file ends before everything counted has been read
    NullReference,   // a null where a record must be
    ObjectReference, // a reference to an object read earlier where a new record must be
    NoMemory,        // the records do not fit into memory
};

// True for the errors that mean the bytes are not a drawing (as opposed to a lack of memory).
constexpr bool IsFormatError(EZvnError error) { return error != EZvnError::None && error != EZvnError::NoMemory; }

// The largest index the shared class-and-object counter may hand out; a file therefore holds at
// most kZvnMaxIndex - 1 records.
inline constexpr std::uint32_t kZvnMaxIndex = 0x3FFFFFFD;

struct SZvnRead {
    CDrawing drawing;
    EZvnError error = EZvnError::None;
    explicit operator bool() const { return error == EZvnError::None; }
};

// Reads a whole file's bytes. Every check is made in the order the format implies; bytes after
// the last counted record are ignored. Never reserves more records than the bytes that remain
// could hold, so a count from a damaged file cannot cause a huge allocation.
SZvnRead ReadZvn(std::span<const unsigned char> bytes);

// Bytes arriving piece by piece, for reading a file without holding all of it.
class IZvnByteSource {
public:
    virtual ~IZvnByteSource() = default;
    // Up to capacity bytes into out; 0 at the end, -1 on a failure the source keeps the reason of.
    virtual std::ptrdiff_t Read(unsigned char* out, std::size_t capacity) = 0;
    // How many bytes there are in all, when known (0: unknown).
    virtual std::uint64_t SizeHint() const { return 0; }
};

// Takes what a reader finds, in file order: the header once, then the records in batches.
class IZvnRecordSink {
public:
    virtual ~IZvnRecordSink() = default;
    // roomHint: how many records the rest of the input can hold at most (never more than count).
    virtual void OnHeader(std::int32_t width, std::int32_t height, std::uint32_t count, std::size_t roomHint) = 0;
    virtual void OnRecords(std::span<const CDrawPos> records) = 0;
};

// The same, reading through a source.
SZvnRead ReadZvn(IZvnByteSource& source);

// Reads from a source with the same checks as ReadZvn, holding only a small window of the bytes.
// A source failure ends the read with EndOfFile; the caller asks the source why. A zero-length
// input gives the header of the empty file's canvas and no records.
EZvnError ReadZvnStream(IZvnByteSource& source, IZvnRecordSink& sink);

// Writes a drawing in pieces of whole records, into buffers the caller provides, so a large
// drawing never needs a second copy of itself in memory.
class CZvnWriter {
public:
    // Room for the header and the first record: a buffer of this size always takes a step.
    static constexpr std::size_t kMinChunk = 64;

    explicit CZvnWriter(const CDrawing& drawing);
    // Records held in several blocks, written one block after the other as one list.
    CZvnWriter(std::int32_t width, std::int32_t height, std::vector<std::span<const CDrawPos>> blocks);

    // BadIndex when the drawing has more records than a file can hold; nothing may be written then.
    EZvnError Check() const;
    // The exact size of the file.
    std::uint64_t Size() const;
    bool Done() const { return m_bHeaderDone && m_nWritten == m_nCount; }

    // Writes the next whole records into out and gives the number of bytes written; 0 once
    // everything is written, or when capacity is below kMinChunk and below what is left.
    std::size_t Fill(unsigned char* out, std::size_t capacity);

private:
    std::size_t HeaderSize() const;
    // The next record of the list; every record is asked for once, in order.
    const CDrawPos& NextRecord();

    std::int32_t m_nWidth;
    std::int32_t m_nHeight;
    // The records come from a drawing (skipping its dead ones) or from blocks held elsewhere.
    const CDrawing* m_pDrawing = nullptr;
    CDrawing::CRecordIterator m_next;
    std::vector<std::span<const CDrawPos>> m_blocks;
    std::size_t m_nBlock = 0;   // the block being written
    std::size_t m_nInBlock = 0; // the next record of that block
    std::size_t m_nCount = 0;   // records in all
    std::size_t m_nWritten = 0; // records written
    bool m_bHeaderDone = false;
};

// The whole file as bytes; None or BadIndex (too many records) or NoMemory.
EZvnError WriteZvn(const CDrawing& drawing, std::vector<unsigned char>& out);
