/*
 * Reads and writes a drawing as little-endian bytes: width, height, record count, then records
 * that each start with a class tag. CZvnReader checks and decodes them and passes them in batches
 * to a sink, which is either the caller's own or a CDrawingSink that gathers a whole drawing.
 * CZvnWriter goes the other way and fills buffers of the caller's size, keeping its place between
 * calls. Both sides rest on one numbering: class descriptions and records draw their indices from
 * a single counter that starts at 1. The writer needs Check first, as Fill does not test the
 * count.
 */
#include "ZvnCodec.h"

#include "DefaultCanvas.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

constexpr std::uint16_t kNewClassTag = 0xFFFF;
// As a 16-bit tag this value announces that the real tag follows in 32 bits.
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
// The class flag in a 32-bit tag; kClassFlag is the same flag in a 16-bit one.
constexpr std::uint32_t kBigClassFlag = 0x80000000U;
constexpr std::uint16_t kClassFlag = 0x8000;
constexpr std::uint16_t kSchema = 1;
constexpr std::uint16_t kMaxClassNameLength = 63;
constexpr char kClassName[] = "CDrawPos";
constexpr std::size_t kClassNameLength = sizeof(kClassName) - 1;
// Four bytes of x, four of y and the character byte. With its tag a record takes 11 bytes; the
// first, which carries the class description, takes 6 + 8 + 9 = 23.
constexpr std::size_t kPayloadSize = 9;
constexpr std::size_t kRecordSize = 2 + kPayloadSize;                                 // class tag and payload
constexpr std::size_t kFirstRecordSize = 2 + 2 + 2 + kClassNameLength + kPayloadSize; // with the class

// Put together byte by byte, so neither the machine's byte order nor the alignment of p matters.
inline std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void Put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

inline void Put32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline void PutPayload(unsigned char* p, const CDrawPos& r) {
    Put32(p, static_cast<std::uint32_t>(r.GetX()));
    Put32(p + 4, static_cast<std::uint32_t>(r.GetY()));
    p[8] = r.GetByte();
}

// The most bytes one record can take: a new-class tag, schema, name length, the longest name
// allowed and the payload. With at least this much in the window (or the whole rest of the input)
// every check below sees exactly what the file holds.
constexpr std::size_t kLongestRecord = 2 + 2 + 2 + kMaxClassNameLength + kPayloadSize;
// Must not be smaller than kLongestRecord, or a refill could not bring a whole record into view.
constexpr std::size_t kWindow = std::size_t(1) << 20;
constexpr std::size_t kBatch = 4096;

// Walks the bytes of one file, from memory or through a window refilled from a source. Each step
// checks what remains before it reads.
class CZvnReader {
public:
    // The bytes are not copied and must outlive the reader. Without a source Refill does nothing,
    // as the whole input is in view from the start.
    explicit CZvnReader(std::span<const unsigned char> bytes) : m_p(bytes.data()), m_end(bytes.data() + bytes.size()) {}
    // Both pointers start at the front of an empty window, so the first Refill in Read fills all
    // of it. The source must outlive the reader.
    explicit CZvnReader(IZvnByteSource& source) : m_pSource(&source), m_window(new unsigned char[kWindow]) {
        m_p = m_end = m_window.get();
    }

    // The sink gets the header once, then batches of up to kBatch records: 5000 records arrive as
    // 4096 and 904. The closing call may carry an empty batch. Batches handed over before an error
    // are not taken back, and bytes after the last record are not looked at.
    EZvnError Read(IZvnRecordSink& sink) {
        Refill();
        if (m_bFailed)
            return EZvnError::EndOfFile;
        if (m_p == m_end) {
            sink.OnHeader(kDefaultCanvasWidth, kDefaultCanvasHeight, 0, 0); // a zero-length file: the default canvas
            return EZvnError::None;
        }
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t count = 0;
        if (!Take32(width) || !Take32(height) || !TakeCount(count))
            return EZvnError::EndOfFile;
        // The smallest record is a class tag and a payload: the rest of the input bounds the room taken.
        sink.OnHeader(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), count,
                      static_cast<std::size_t>(std::min<std::uint64_t>(count, RemainingInAll() / kRecordSize)));
        m_batch.reserve(std::min<std::size_t>(count, kBatch));
        for (std::uint32_t i = 0; i < count; ++i) {
            // Refilling only when the longest record might not fit means that fewer than 78 bytes
            // are moved each time.
            if (Remaining() < kLongestRecord)
                Refill();
            // After a failed source read the record is merely cut off, so whatever ReadRecord made
            // of it is reported as EndOfFile.
            if (const EZvnError error = ReadRecord(m_batch); error != EZvnError::None)
                return m_bFailed ? EZvnError::EndOfFile : error;
            if (m_batch.size() == kBatch) {
                sink.OnRecords(m_batch);
                m_batch.clear();
            }
        }
        sink.OnRecords(m_batch);
        return EZvnError::None;
    }

private:
    std::size_t Remaining() const { return static_cast<std::size_t>(m_end - m_p); }

    // Keeps a false count from reserving memory the input cannot fill: a 1000-byte file claiming
    // 50000 records has 990 bytes after its header, so room is taken for 90.
    std::uint64_t RemainingInAll() const {
        if (!m_pSource)
            return Remaining();
        const std::uint64_t size = m_pSource->SizeHint();
        if (size == 0) // unknown: do not reserve beyond what has arrived
            return Remaining();
        // m_nSourceTaken includes bytes already consumed, so the difference is what the source has
        // yet to give. A source that delivers more than its hint falls back to what is in the
        // window.
        return size > m_nSourceTaken ? Remaining() + (size - m_nSourceTaken) : Remaining();
    }

    // Moves what is left to the front of the window and fills the rest from the source.
    void Refill() {
        if (!m_pSource || m_bSourceDone)
            return;
        const std::size_t left = Remaining();
        // The two ranges can overlap, which memmove allows. Pointers into the window are stale
        // afterwards.
        std::memmove(m_window.get(), m_p, left);
        m_p = m_window.get();
        m_end = m_p + left;
        // Loops because a source may give fewer bytes than asked for.
        while (!m_bSourceDone && Remaining() < kWindow) {
            // The cast is valid because m_end points into the reader's own window here; input from
            // memory has returned above.
            const std::ptrdiff_t got = m_pSource->Read(const_cast<unsigned char*>(m_end), kWindow - Remaining());
            // Zero is the end of the input and a negative result a failure; after either the
            // source is not read again.
            if (got <= 0) {
                m_bSourceDone = true;
                m_bFailed = got < 0;
                break;
            }
            m_end += got;
            m_nSourceTaken += static_cast<std::uint64_t>(got);
        }
    }

    // When too few bytes remain, the position and v stay as they were; Take32 does the same.
    bool Take16(std::uint16_t& v) {
        if (Remaining() < 2)
            return false;
        v = Get16(m_p);
        m_p += 2;
        return true;
    }

    bool Take32(std::uint32_t& v) {
        if (Remaining() < 4)
            return false;
        v = Get32(m_p);
        m_p += 4;
        return true;
    }

    bool TakeCount(std::uint32_t& count) {
        std::uint16_t shortCount = 0;
        if (!Take16(shortCount))
            return false;
        // 0xFFFF is the mark for a 32-bit count, so 65535 itself needs the long form. 70000 is
        // stored as FF FF 70 11 01 00.
        if (shortCount != 0xFFFF) {
            count = shortCount;
            return true;
        }
        return Take32(count);
    }

    // The search needs rising indices, which holds because m_nNextIndex only grows. Before any
    // description the list is empty and every index is refused.
    bool IsClassIndex(std::uint32_t index) const {
        if (m_classIndices.size() == 1)
            return index == m_classIndices.front();
        return std::binary_search(m_classIndices.begin(), m_classIndices.end(), index);
    }

    // Appends one record or returns an error. The short path takes tag and payload in one step;
    // anything else goes through the full tag decoding below it.
    EZvnError ReadRecord(std::vector<CDrawPos>& records) {
        // The usual record: the class tag of the first description, then the payload.
        if (Remaining() >= kRecordSize && Get16(m_p) == m_nFastTag && m_nFastTag != 0) {
            if (m_nNextIndex > kZvnMaxIndex)
                return EZvnError::BadIndex;
            ++m_nNextIndex;
            // The offsets count from the tag, which is still unread here: x at 2, y at 6, the
            // character at 10.
            records.emplace_back(static_cast<std::int32_t>(Get32(m_p + 2)), static_cast<std::int32_t>(Get32(m_p + 6)),
                                 static_cast<char>(m_p[10]));
            m_p += kRecordSize;
            return EZvnError::None;
        }

        std::uint16_t tag = 0;
        if (!Take16(tag))
            return EZvnError::EndOfFile;
        std::uint32_t objectTag = 0;
        if (tag == kBigObjectTag) {
            if (!Take32(objectTag))
                return EZvnError::EndOfFile;
        } else {
            // Widens a short tag to the 32-bit form by moving its flag from bit 15 to bit 31:
            // 0x8001 becomes 0x80000001. The new-class tag becomes 0x80007FFF, which has the flag
            // too and so passes the next test; it is told apart below by tag itself.
            objectTag = (static_cast<std::uint32_t>(tag & kClassFlag) << 16) | (tag & ~kClassFlag & 0xFFFFU);
        }

        if (!(objectTag & kBigClassFlag)) {
            // A reference (or a null) where a new record must be.
            if (objectTag >= m_nNextIndex)
                return EZvnError::BadIndex;
            // Index 0 is the null reference, and a lower index than the next one names something
            // already read. Neither is a new record, so both are errors.
            return objectTag == 0 ? EZvnError::NullReference : EZvnError::ObjectReference;
        }

        if (tag == kNewClassTag) {
            if (const EZvnError error = ReadClassDescription(); error != EZvnError::None)
                return error;
        } else {
            // The index must be one at which a class description was read; the index of a record
            // is refused.
            const std::uint32_t classIndex = objectTag & ~kBigClassFlag;
            if (classIndex == 0 || !IsClassIndex(classIndex))
                return EZvnError::BadIndex;
        }

        // Tested after any description, which has used up an index of its own: in a usual file the
        // class is 1 and the first record 2.
        if (m_nNextIndex > kZvnMaxIndex)
            return EZvnError::BadIndex;
        ++m_nNextIndex;
        if (Remaining() < kPayloadSize)
            return EZvnError::EndOfFile;
        records.emplace_back(static_cast<std::int32_t>(Get32(m_p)), static_cast<std::int32_t>(Get32(m_p + 4)),
                             static_cast<char>(m_p[8]));
        m_p += kPayloadSize;
        return EZvnError::None;
    }

    EZvnError ReadClassDescription() {
        std::uint16_t schema = 0;
        std::uint16_t nameLength = 0;
        if (!Take16(schema) || !Take16(nameLength))
            return EZvnError::EndOfFile;
        // A name cut off by the end of the input also counts as BadClass.
        if (nameLength > kMaxClassNameLength || Remaining() < nameLength)
            return EZvnError::BadClass;
        // The length is compared first, so memcmp looks only at bytes known to be there.
        const bool known = nameLength == kClassNameLength && std::memcmp(m_p, kClassName, kClassNameLength) == 0;
        m_p += nameLength;
        // The name is judged before the schema, so an unknown class gives BadClass whatever its
        // schema.
        if (!known)
            return EZvnError::BadClass;
        if (schema != kSchema)
            return EZvnError::BadSchema;
        if (m_nNextIndex > kZvnMaxIndex)
            return EZvnError::BadIndex;
        m_classIndices.push_back(m_nNextIndex);
        // Index 1 gives the tag 0x8001. Index 0x7FFF has no short tag, because with the flag it
        // would equal the new-class tag. Later descriptions leave the fast tag alone, and their
        // records take the longer path.
        if (m_nFastTag == 0 && m_nNextIndex < kBigObjectTag)
            m_nFastTag = static_cast<std::uint16_t>(kClassFlag | m_nNextIndex);
        ++m_nNextIndex;
        return EZvnError::None;
    }

    // The unread bytes run from m_p up to m_end, in the caller's memory or in m_window.
    const unsigned char* m_p = nullptr;
    const unsigned char* m_end = nullptr;
    // Null when reading from memory.
    IZvnByteSource* m_pSource = nullptr;
    std::unique_ptr<unsigned char[]> m_window;
    // Bytes received from the source so far, whether consumed or still in the window.
    std::uint64_t m_nSourceTaken = 0;
    bool m_bSourceDone = false;
    bool m_bFailed = false;
    std::vector<CDrawPos> m_batch;
    // One counter for classes and objects; 0 stands for the null reference.
    std::uint32_t m_nNextIndex = 1;
    // Indices at which a class description was read, rising.
    std::vector<std::uint32_t> m_classIndices;
    // The short class tag of the first description, which every writer repeats for each record.
    std::uint16_t m_nFastTag = 0;
};

} // namespace

namespace {

// Collects the records of a read into a drawing; the indexes wait for their first use.
class CDrawingSink : public IZvnRecordSink {
public:
    // Relies on the room hint, not on the count, since the count is only what the file claims. A
    // hint of 80000 reserves 80000 + 10000 + 256 records.
    void OnHeader(std::int32_t width, std::int32_t height, std::uint32_t, std::size_t roomHint) override {
        m_drawing = CDrawing(width, height);
        // Headroom for the records the user adds next, so the first pen strokes after opening a
        // big drawing do not copy all of it: an eighth more, up to a million records.
        m_records.reserve(roomHint + std::min<std::size_t>(roomHint / 8, std::size_t{1} << 20) + 256);
    }
    void OnRecords(std::span<const CDrawPos> records) override {
        m_records.insert(m_records.end(), records.begin(), records.end());
    }
    // Moves the records into the drawing and the drawing out, so it can be called once.
    CDrawing Take() {
        m_drawing.AssignRecords(std::move(m_records));
        return std::move(m_drawing);
    }

private:
    CDrawing m_drawing;
    std::vector<CDrawPos> m_records;
};

// The type of input picks the reader's constructor. Sink and reader are made inside the try, so a
// failed allocation of the window or the records also becomes NoMemory.
template <class Input> SZvnRead ReadInto(Input& input) {
    SZvnRead result;
    try {
        CDrawingSink sink;
        CZvnReader reader(input);
        result.error = reader.Read(sink);
        if (result.error == EZvnError::None)
            result.drawing = sink.Take();
    } catch (const std::bad_alloc&) {
        result.error = EZvnError::NoMemory;
    } catch (const std::length_error&) {
        result.error = EZvnError::NoMemory;
    }
    // With an error the caller gets a default drawing, not the records read up to that point.
    if (result.error != EZvnError::None)
        result.drawing = CDrawing();
    return result;
}

} // namespace

SZvnRead ReadZvn(std::span<const unsigned char> bytes) { return ReadInto(bytes); }

SZvnRead ReadZvn(IZvnByteSource& source) { return ReadInto(source); }

// The sink may already have its header and some batches when an error comes back, so the caller
// must be ready to drop them. Memory errors thrown by the sink are caught here as well.
EZvnError ReadZvnStream(IZvnByteSource& source, IZvnRecordSink& sink) {
    try {
        CZvnReader reader(source);
        return reader.Read(sink);
    } catch (const std::bad_alloc&) {
        return EZvnError::NoMemory;
    } catch (const std::length_error&) {
        return EZvnError::NoMemory;
    }
}

// Keeps a pointer and an iterator into the drawing, which must outlive the writer and stay
// unchanged until it is done.
CZvnWriter::CZvnWriter(const CDrawing& drawing)
    : m_nWidth(drawing.GetWidth()), m_nHeight(drawing.GetHeight()), m_pDrawing(&drawing),
      m_next(drawing.Records().begin()), m_nCount(drawing.GetDrawPosCount()) {}

// Only the spans are kept; the records they show must stay in place while the writer is used.
CZvnWriter::CZvnWriter(std::int32_t width, std::int32_t height, std::vector<std::span<const CDrawPos>> blocks)
    : m_nWidth(width), m_nHeight(height), m_blocks(std::move(blocks)) {
    for (const auto& block : m_blocks)
        m_nCount += block.size();
}

// Must be called at most m_nCount times. Fill sees to that by counting against m_nWritten, which
// goes up here.
const CDrawPos& CZvnWriter::NextRecord() {
    ++m_nWritten;
    if (m_pDrawing) {
        const CDrawPos& record = *m_next;
        ++m_next;
        return record;
    }
    // A loop, not a single test, so that several empty blocks in a row are passed over.
    while (m_nInBlock == m_blocks[m_nBlock].size()) {
        ++m_nBlock;
        m_nInBlock = 0;
    }
    return m_blocks[m_nBlock][m_nInBlock++];
}

// The last record's index is the count plus 1, so a count of kZvnMaxIndex - 1 just fits.
EZvnError CZvnWriter::Check() const {
    // The class takes index 1, the records 2 and up.
    return m_nCount >= kZvnMaxIndex ? EZvnError::BadIndex : EZvnError::None;
}

// Includes the first record, since that one carries the class description: 10 bytes with no
// records, 8 + 2 + 23 = 33 with one.
std::size_t CZvnWriter::HeaderSize() const {
    const std::size_t n = m_nCount;
    return 8 + (n < 0xFFFF ? 2 : 6) + (n == 0 ? 0 : kFirstRecordSize);
}

// Three records take 33 + 2 x 11 = 55 bytes.
std::uint64_t CZvnWriter::Size() const {
    const std::uint64_t n = m_nCount;
    return HeaderSize() + (n == 0 ? 0 : (n - 1) * kRecordSize);
}

// Returns the bytes written and goes on from there at the next call. Only whole records are
// written, so up to 10 bytes at the end of a buffer can stay unused. A first buffer smaller than
// HeaderSize gives 0 and uses up nothing, so the call can be repeated with a larger one.
std::size_t CZvnWriter::Fill(unsigned char* out, std::size_t capacity) {
    unsigned char* p = out;
    if (!m_bHeaderDone) {
        if (capacity < HeaderSize())
            return 0;
        Put32(p, static_cast<std::uint32_t>(m_nWidth));
        Put32(p + 4, static_cast<std::uint32_t>(m_nHeight));
        p += 8;
        const std::size_t n = m_nCount;
        // The same border as in HeaderSize and TakeCount; the three must change together.
        if (n < 0xFFFF) {
            Put16(p, static_cast<std::uint16_t>(n));
            p += 2;
        } else {
            Put16(p, 0xFFFF);
            Put32(p + 2, static_cast<std::uint32_t>(n));
            p += 6;
        }
        if (n != 0) {
            Put16(p, kNewClassTag);
            Put16(p + 2, kSchema);
            Put16(p + 4, static_cast<std::uint16_t>(kClassNameLength));
            std::memcpy(p + 6, kClassName, kClassNameLength);
            // NextRecord counts this record as written, so the loop below does not include it.
            PutPayload(p + 6 + kClassNameLength, NextRecord());
            p += kFirstRecordSize;
        }
        m_bHeaderDone = true;
    }
    // A first buffer of 100 bytes has 67 left after the 33 of the header, room for 6 more records.
    const std::size_t room = (capacity - static_cast<std::size_t>(p - out)) / kRecordSize;
    const std::size_t count = std::min(room, m_nCount - m_nWritten);
    for (std::size_t i = 0; i < count; ++i) {
        // The tag 0x8001 with its low byte first, the value that the reader's short path compares
        // with.
        p[0] = 0x01; // object of class index 1
        p[1] = 0x80;
        PutPayload(p + 2, NextRecord());
        p += kRecordSize;
    }
    return static_cast<std::size_t>(p - out);
}

// When the count is refused, out is left untouched.
EZvnError WriteZvn(const CDrawing& drawing, std::vector<unsigned char>& out) {
    CZvnWriter writer(drawing);
    if (const EZvnError error = writer.Check(); error != EZvnError::None)
        return error;
    try {
        out.resize(static_cast<std::size_t>(writer.Size()));
    } catch (const std::bad_alloc&) {
        return EZvnError::NoMemory;
    } catch (const std::length_error&) {
        return EZvnError::NoMemory;
    }
    std::size_t at = 0;
    // Since out has exactly Size() bytes, the first Fill has room for everything.
    while (!writer.Done())
        at += writer.Fill(out.data() + at, out.size() - at);
    return EZvnError::None;
}
