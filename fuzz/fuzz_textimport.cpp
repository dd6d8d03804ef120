// The text importer, fed in pieces the fuzzer chooses, against a plain whole-text reading of the
// same rules: it accepts exactly the texts that have only printable bytes, spaces and LF or CR LF
// line ends and fit the canvas limits, gives then the same canvas and records in reading order,
// and names the first refused byte's line and column when that is what stops it.

#include "FuzzInput.h"

#include "cli/TextImport.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

struct SExpected {
    bool ok = true;
    std::string badByte; // "line L, column C: byte 0xHH" of the first refused byte, if any
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<CDrawPos> records;
};

SExpected Expect(std::span<const std::uint8_t> text, std::int64_t cw, std::int64_t ch,
                 std::optional<std::pair<std::int32_t, std::int32_t>> canvas) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    SExpected e;
    std::int64_t line = 0;
    std::int64_t col = 0;
    std::int64_t cols = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t c = text[i];
        const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (c == '\n' || crlf) {
            i += crlf ? 1 : 0;
            cols = std::max(cols, col);
            ++line;
            col = 0;
            continue;
        }
        if (c != ' ' && (c < 0x21 || c > 0x7E)) {
            char where[80];
            std::snprintf(where, sizeof where, "line %lld, column %lld: byte 0x%02X", static_cast<long long>(line + 1),
                          static_cast<long long>(col + 1), c);
            e.ok = false;
            e.badByte = where;
            return e;
        }
        if (c != ' ')
            e.records.emplace_back(static_cast<std::int32_t>(col * cw), static_cast<std::int32_t>(line * ch),
                                   static_cast<char>(c));
        ++col;
    }
    const std::int64_t rows = line + (col != 0 ? 1 : 0);
    cols = std::max(cols, col);
    const bool fits = (cols == 0 || (cols - 1) * cw <= kMax) && (rows == 0 || (rows - 1) * ch <= kMax) &&
                      (canvas || (cols * cw <= kMax && rows * ch <= kMax));
    e.ok = fits;
    e.width = canvas ? canvas->first : cols * cw;
    e.height = canvas ? canvas->second : rows * ch;
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CFuzzInput input(data, size);
    // Small cells mostly; huge ones reach the canvas limits with a few lines.
    const auto cellSize = [&input]() -> std::int32_t {
        return input.Flag() ? static_cast<std::int32_t>(1 + input.Below(0x7FFFFFFF))
                            : static_cast<std::int32_t>(1 + input.Below(16));
    };
    const std::int32_t cw = cellSize();
    const std::int32_t ch = cellSize();
    std::optional<std::pair<std::int32_t, std::int32_t>> canvas;
    if (input.Flag())
        canvas = std::make_pair(static_cast<std::int32_t>(1 + input.Below(0x7FFFFFFF)),
                                static_cast<std::int32_t>(1 + input.Below(0x7FFFFFFF)));
    CFuzzRandom random(input.Take(4));
    const std::size_t maxPiece = 1 + input.Below(64);
    const auto text = input.Rest();

    const SExpected expected = Expect(text, cw, ch, canvas);
    TextImport::CImporter importer(cw, ch, canvas);
    bool ok = true;
    for (std::size_t at = 0; ok && at < text.size();) {
        const std::size_t n = std::min(text.size() - at, random.Between1And(maxPiece));
        ok = importer.Take(text.subspan(at, n));
        at += n;
    }
    ok = ok && importer.Finish();
    if (ok != expected.ok)
        FuzzFail(ok ? "a text was imported that should be refused" : "a text was refused that should be imported");
    if (!ok) {
        if (importer.Error().empty())
            FuzzFail("a refusal without a message");
        // A refused byte before any limit is reached is the one named.
        const bool limit = importer.Error().find("does not fit") != std::string::npos;
        if (!expected.badByte.empty() && !limit && importer.Error().rfind(expected.badByte, 0) != 0)
            FuzzFail("the refusal names another byte");
        return 0;
    }
    if (importer.Width() != expected.width || importer.Height() != expected.height)
        FuzzFail("another canvas");
    std::vector<CDrawPos> records;
    for (const auto block : importer.Blocks())
        records.insert(records.end(), block.begin(), block.end());
    if (records != expected.records)
        FuzzFail("other records");
    return 0;
}
