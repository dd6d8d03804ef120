// The picture conversion fed any grey pixels on any grid it takes: every record lies on a cell's
// corner inside the canvas, holds a printable character, and the records come in reading order,
// at most one per cell. Inverting converts the negative.

#include "FuzzInput.h"

#include "core/PictureConvert.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CFuzzInput input(data, size);
    PictureConvert::SGrid grid;
    grid.cellWidth = static_cast<std::int32_t>(1 + input.Below(PictureConvert::kMaxCell));
    grid.cellHeight = static_cast<std::int32_t>(1 + input.Below(PictureConvert::kMaxCell));
    grid.columns = static_cast<std::int32_t>(1 + input.Below(24));
    grid.rows = static_cast<std::int32_t>(1 + input.Below(24));
    PictureConvert::SOptions options;
    options.style = input.Flag() ? PictureConvert::EStyle::Tones : PictureConvert::EStyle::Shapes;
    options.invert = input.Flag();
    if (!PictureConvert::CheckGrid(grid).empty())
        FuzzFail("a small grid refused");
    // The rest of the input, repeated over the canvas (white when there is none).
    const auto rest = input.Rest();
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(grid.Width() * grid.Height()), 255);
    for (std::size_t i = 0; !rest.empty() && i < grey.size(); ++i)
        grey[i] = rest[i % rest.size()];

    const auto records = PictureConvert::Convert(grey.data(), grid, options);
    if (!records)
        FuzzFail("stopped without a progress");
    std::int64_t last = -1;
    for (const CDrawPos& pos : *records) {
        if (pos.GetX() < 0 || pos.GetY() < 0 || pos.GetX() >= grid.Width() || pos.GetY() >= grid.Height())
            FuzzFail("a record outside the canvas");
        if (pos.GetX() % grid.cellWidth != 0 || pos.GetY() % grid.cellHeight != 0)
            FuzzFail("a record off its cell's corner");
        if (pos.GetByte() < 0x21 || pos.GetByte() > 0x7E)
            FuzzFail("a record without a printable character");
        const std::int64_t cell =
            std::int64_t{pos.GetY() / grid.cellHeight} * grid.columns + pos.GetX() / grid.cellWidth;
        if (cell <= last)
            FuzzFail("records out of reading order, or two in a cell");
        last = cell;
    }
    std::vector<std::uint8_t> negative(grey.size());
    for (std::size_t i = 0; i < grey.size(); ++i)
        negative[i] = static_cast<std::uint8_t>(255 - grey[i]);
    PictureConvert::SOptions flipped = options;
    flipped.invert = !options.invert;
    if (PictureConvert::Convert(negative.data(), grid, flipped) != records)
        FuzzFail("inverting is not converting the negative");
    return 0;
}
