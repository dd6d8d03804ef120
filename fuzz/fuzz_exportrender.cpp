// Export and render of any readable drawing (small canvases, any cell size): no crash, and the
// text written in bands of any height is the text built whole, and the picture rendered in bands
// of rows is the picture rendered at once.

#include "FuzzInput.h"

#include "core/CanvasRaster.h"
#include "core/TextExport.h"
#include "core/ZvnCodec.h"

#include <string>
#include <vector>

namespace {

// Appends each chunk to one string and returns 0 every time, so the banded output can be compared
// as a single text with what Build returns.
class CStringSink : public IByteSink {
public:
    int Write(const void* data, std::size_t size) override {
        m_text.append(static_cast<const char*>(data), size);
        return 0;
    }
    std::string m_text;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CFuzzInput input(data, size);
    // The flag picks the range: cells of 1 to 20 pixels, or sizes up to the 32-bit limit. Adding 1
    // keeps zero out.
    const auto cw = static_cast<std::int32_t>(1 + input.Below(input.Flag() ? 0x7FFFFFFF : 20));
    const auto ch = static_cast<std::int32_t>(1 + input.Below(input.Flag() ? 0x7FFFFFFF : 20));
    const bool grid = input.Flag();
    // The text band may be 0, so that value is tried too. The render band is at least 1, because
    // the loop over the rows adds it to y and would never end with 0.
    const std::size_t band = input.Below(4096);
    const std::int64_t renderBand = 1 + input.Below(64);
    const SZvnRead read = ReadZvn(input.Rest());
    if (!read)
        return 0;
    const CDrawing& drawing = read.drawing;
    constexpr std::uint64_t kSmall = 1u << 20;

    // Measuring comes first, so that a text over 1 MiB is never built. What Measure accepts, Build
    // and WriteInBands must accept as well.
    const auto layout = TextExport::Measure(drawing.GetWidth(), drawing.GetHeight(), cw, ch);
    if (layout && layout->bytes <= kSmall) {
        const TextExport::SResult whole = TextExport::Build(drawing, cw, ch);
        CStringSink bands;
        int writeError = 0;
        const std::vector<CDrawPos> records(drawing.Records().begin(), drawing.Records().end());
        const TextExport::EError error =
            TextExport::WriteInBands(drawing.GetWidth(), drawing.GetHeight(), records, cw, ch, band, bands, writeError);
        if (!whole || error != TextExport::EError::None || writeError != 0)
            FuzzFail("a small text was refused");
        if (bands.m_text != whole.text)
            FuzzFail("the text in bands differs from the whole text");
    }

    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass as
    // small.
    if (CanvasRaster::CheckCanvas(drawing.GetWidth(), drawing.GetHeight()) == CanvasRaster::ESizeCheck::Fits &&
        static_cast<std::uint64_t>(drawing.GetWidth()) * static_cast<std::uint64_t>(drawing.GetHeight()) <= kSmall) {
        const SGridStyle style{grid, cw, ch};
        const std::size_t stride = CanvasRaster::RowBytes(drawing.GetWidth());
        const std::int64_t height = drawing.GetHeight();
        std::vector<std::uint8_t> once(stride * static_cast<std::size_t>(height));
        CanvasRaster::RenderRows(drawing, style, 0, height, once.data(), stride);
        std::vector<std::uint8_t> banded(once.size());
        // Each band is drawn at its own offset in the full picture, and the last one is cut to the
        // rows left: height 10 with bands of 4 gives rows 0-3, 4-7 and 8-9.
        for (std::int64_t y = 0; y < height; y += renderBand)
            CanvasRaster::RenderRows(drawing, style, y, std::min(renderBand, height - y),
                                     banded.data() + static_cast<std::size_t>(y) * stride, stride);
        // Both buffers start as zeros, so row padding that neither rendering touches compares
        // equal.
        if (banded != once)
            FuzzFail("the picture in bands differs from the whole picture");
    }
    return 0;
}
