// Small broken pictures (cut short, damaged, lying about their size, empty) through the shared
// picture reader and on to a drawing: each is refused with a message that names it, or decoded
// within the limits and converted; nothing crashes. Qt's decoders are not ours to fuzz, so this
// is a replay of a fixed corpus only.

#include "FuzzInput.h"

#include "picture/PictureFile.h"

#include <QByteArray>
#include <QtGlobal>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const PictureFile::SPicture picture = PictureFile::Decode(bytes, "sample");
    if (!picture) {
        if (picture.error.rfind("sample: ", 0) != 0)
            FuzzFail("a refusal that does not name the picture");
        return 0;
    }
    if (picture.image.isNull() ||
        std::int64_t{picture.image.width()} * picture.image.height() > PictureFile::kMaxPixels)
        FuzzFail("a picture outside the limits");
    const auto grid = PictureConvert::GridFor(picture.image.width(), picture.image.height(), 12, 8, 16);
    if (!PictureConvert::CheckGrid(grid).empty())
        return 0;
    const auto grey = PictureFile::GreyFor(picture.image, grid);
    if (grey.size() != static_cast<std::size_t>(grid.Width() * grid.Height()))
        FuzzFail("a grey picture of another size");
    if (!PictureConvert::Convert(grey.data(), grid, {}))
        FuzzFail("stopped without a progress");
    return 0;
}
