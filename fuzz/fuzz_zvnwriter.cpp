// CZvnWriter::Fill with buffers of any size, over records split into blocks anywhere: the pieces
// put together are the bytes of WriteZvn, a buffer too small for the next step takes nothing, and
// Size is the exact length.

#include "FuzzInput.h"

#include "core/ZvnCodec.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CFuzzInput input(data, size);
    // The size is taken as raw bits, so zero and negative values occur, and WriteZvn is still
    // expected to write the drawing.
    const auto width = static_cast<std::int32_t>(input.Take(4));
    const auto height = static_cast<std::int32_t>(input.Take(4));
    const std::uint64_t seed = input.Take(4);
    const std::size_t maxBuffer = 1 + input.Below(300);
    // Each 9 bytes left: one record. A 2-byte count may stretch the drawing past 65535 records.
    const std::size_t copies = 1 + input.Below(8);
    const auto rest = input.Rest();
    CDrawing drawing(width, height);
    // A record is x, y and the character, low byte first: 05 01 00 00 gives 261. The top byte is
    // widened to unsigned before the shift, which keeps it out of the sign bit of an int. Fewer
    // than 9 bytes at the end are ignored.
    for (std::size_t c = 0; c < copies; ++c)
        for (std::size_t i = 0; i + 9 <= rest.size(); i += 9)
            drawing.AddDrawPos(static_cast<std::int32_t>(rest[i] | rest[i + 1] << 8 | rest[i + 2] << 16 |
                                                         static_cast<std::uint32_t>(rest[i + 3]) << 24),
                               static_cast<std::int32_t>(rest[i + 4] | rest[i + 5] << 8 | rest[i + 6] << 16 |
                                                         static_cast<std::uint32_t>(rest[i + 7]) << 24),
                               static_cast<char>(rest[i + 8]));

    std::vector<unsigned char> expected;
    if (WriteZvn(drawing, expected) != EZvnError::None)
        FuzzFail("a small drawing cannot be written");

    CFuzzRandom random(seed);
    // The blocks are views into this list, so it must stay alive and unchanged while they are in
    // use.
    const std::vector<CDrawPos> list(drawing.Records().begin(), drawing.Records().end());
    const std::span<const CDrawPos> records(list);
    std::vector<std::span<const CDrawPos>> blocks;
    for (std::size_t at = 0; at < records.size();) {
        // The draw gives 0 to 39. A zero adds an empty block and leaves the position where it is,
        // so the loop simply draws again.
        const std::size_t n = std::min(records.size() - at, random.Between1And(40) - 1); // empty blocks too
        blocks.push_back(records.subspan(at, n));
        at += n;
    }
    CZvnWriter writer(width, height, blocks);
    if (writer.Size() != expected.size())
        FuzzFail("Size is not the length written");
    std::vector<unsigned char> got;
    // As large as the largest capacity drawn below, so each capacity offered to Fill really
    // exists.
    std::vector<unsigned char> buffer(maxBuffer + CZvnWriter::kMinChunk);
    for (int stalls = 0; !writer.Done();) {
        // Capacities below kMinChunk may take nothing, and the loop then tries another; from
        // kMinChunk up, Fill has to move forward.
        const std::size_t capacity = random.Between1And(maxBuffer + CZvnWriter::kMinChunk);
        const std::size_t n = writer.Fill(buffer.data(), capacity);
        if (n > capacity)
            FuzzFail("Fill wrote past the buffer");
        if (n == 0 && capacity >= CZvnWriter::kMinChunk)
            FuzzFail("a buffer of kMinChunk took nothing");
        // Stalls are counted over the whole run, not in a row, so that a writer that never
        // finishes ends the loop.
        if (n == 0 && ++stalls > 100000)
            FuzzFail("no progress");
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Once Done, even the full buffer must get nothing.
    if (writer.Fill(buffer.data(), buffer.size()) != 0)
        FuzzFail("Fill wrote after Done");
    if (got != expected)
        FuzzFail("the pieces are not the file");
    return 0;
}
