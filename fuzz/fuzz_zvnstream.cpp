// The streamed reader against the in-memory one: the same bytes handed over in pieces the fuzzer
// chooses, with a right, missing, short or long size hint, and a source that may fail after K
// bytes, read to the same drawing or the same error; a failing source ends in EndOfFile or in the
// very result of reading everything.

#include "FuzzInput.h"

#include "core/ZvnCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Hands out the bytes in pieces of random length and fails once m_nFailAfter of them are gone. The
// lengths come from the seed, so two sources built alike answer the same series of reads alike.
class CFuzzSource : public IZvnByteSource {
public:
    CFuzzSource(std::span<const std::uint8_t> bytes, std::uint64_t seed, std::size_t maxPiece, std::uint64_t hint,
                std::size_t failAfter)
        : m_bytes(bytes), m_random(seed), m_nMaxPiece(maxPiece), m_nHint(hint), m_nFailAfter(failAfter) {}
    std::ptrdiff_t Read(unsigned char* out, std::size_t capacity) override {
        if (capacity == 0)
            FuzzFail("a read with no room");
        // This is tested before the end of the data, so a limit equal to the length gives -1 where
        // 0 would have marked the end. It also keeps the subtraction below from wrapping.
        if (m_nAt >= m_nFailAfter)
            return -1;
        // With 10 bytes and a limit of 6, six bytes come out and then -1; with a limit of 20, all
        // ten come out and then 0.
        const std::size_t left = std::min(m_bytes.size(), m_nFailAfter) - m_nAt;
        // The capacity and the random length are at least 1, so n is 0 only when the data has run
        // out.
        const std::size_t n = std::min({left, capacity, m_random.Between1And(m_nMaxPiece)});
        std::memcpy(out, m_bytes.data() + m_nAt, n);
        m_nAt += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    std::uint64_t SizeHint() const override { return m_nHint; }

private:
    std::span<const std::uint8_t> m_bytes;
    CFuzzRandom m_random;
    std::size_t m_nMaxPiece;
    std::uint64_t m_nHint;
    std::size_t m_nFailAfter;
    std::size_t m_nAt = 0;
};

// Checks the order of the calls, one header and then records, and keeps what arrives so that it
// can be compared with the drawing read from an equal source.
class CCollect : public IZvnRecordSink {
public:
    void OnHeader(std::int32_t width, std::int32_t height, std::uint32_t count, std::size_t roomHint) override {
        if (m_bHeader)
            FuzzFail("a second header");
        if (roomHint > count)
            FuzzFail("room hint above the count");
        m_bHeader = true;
        m_nWidth = width;
        m_nHeight = height;
    }
    void OnRecords(std::span<const CDrawPos> records) override {
        if (!m_bHeader)
            FuzzFail("records before the header");
        // Batches are joined in the order they arrive, so their sizes have no effect on the
        // comparison.
        m_records.insert(m_records.end(), records.begin(), records.end());
    }
    bool m_bHeader = false;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::vector<CDrawPos> m_records;
};

// Two failed reads are the same when their errors match; their drawings are not looked at. The
// four-iterator std::equal also catches lists of different length.
bool Same(const SZvnRead& a, const SZvnRead& b) {
    if (a.error != b.error)
        return false;
    if (a.error != EZvnError::None)
        return true;
    const auto ra = a.drawing.Records();
    const auto rb = b.drawing.Records();
    return a.drawing.GetWidth() == b.drawing.GetWidth() && a.drawing.GetHeight() == b.drawing.GetHeight() &&
           std::equal(ra.begin(), ra.end(), rb.begin(), rb.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CFuzzInput input(data, size);
    const std::uint64_t seed = input.Take(4);
    const std::size_t maxPiece = 1 + input.Below(1u << 21);
    const unsigned hintKind = input.Below(4);
    const bool fails = input.Flag();
    // SIZE_MAX stands for a source that never fails, since the position cannot reach it. Otherwise
    // the limit is below 65536 and may be 0, which makes the very first read fail.
    const std::size_t failAfter = fails ? input.Below(1u << 16) : SIZE_MAX;
    const std::span<const std::uint8_t> bytes = input.Rest();
    // For 100 bytes the hints are 0, 100, 50 and 201.
    const std::uint64_t hints[] = {0, bytes.size(), bytes.size() / 2, bytes.size() * 2 + 1};
    const std::uint64_t hint = hints[hintKind];

    const SZvnRead whole = ReadZvn(bytes);
    CFuzzSource source(bytes, seed, maxPiece, hint, failAfter);
    const SZvnRead streamed = ReadZvn(source);
    // The first source has been read from, so the sink gets a fresh one with the same seed and
    // limits.
    CFuzzSource again(bytes, seed, maxPiece, hint, failAfter);
    CCollect sink;
    const EZvnError error = ReadZvnStream(again, sink);
    if (error != streamed.error)
        FuzzFail("the sink and the drawing reader disagree");
    // After an error the sink may hold part of a drawing, so its contents are compared only on
    // success.
    if (error == EZvnError::None) {
        const auto records = streamed.drawing.Records();
        if (!sink.m_bHeader || sink.m_nWidth != streamed.drawing.GetWidth() ||
            sink.m_nHeight != streamed.drawing.GetHeight() ||
            !std::equal(records.begin(), records.end(), sink.m_records.begin(), sink.m_records.end()))
            FuzzFail("the sink saw another drawing");
    }
    if (failAfter > bytes.size()) { // the source never fails: at bytes.size() it fails in place of the end
        if (!Same(whole, streamed))
            FuzzFail("streamed and in-memory reads differ");
    } else if (streamed.error != EZvnError::EndOfFile && !Same(whole, streamed)) {
        // A reader that finishes before the failing byte never sees the -1, so any result other
        // than EndOfFile must be that of the whole read.
        FuzzFail("a failing source gave neither EndOfFile nor the whole read");
    }
    return 0;
}
