// Bringing a picture to a canvas: a tiny picture enlarged onto a large canvas of one-pixel cells
// (zorvane-cli picture --cell 1x1 --columns N), beside its anchor, Qt's own scaling of a grey
// picture to the same size without averaging: the least any scaler writes.
#include "picture/PictureFile.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

QImage Tiny() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(200, 120, 40));
    image.setPixel(1, 1, qRgb(0, 0, 0));
    return image;
}

PictureConvert::SGrid OnePixelCells(std::int32_t columns) { return PictureConvert::GridFor(3, 2, columns, 1, 1); }

void EnlargeTinyPicture(benchmark::State& state) {
    const QImage picture = Tiny();
    const PictureConvert::SGrid grid = OnePixelCells(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        const std::vector<std::uint8_t> grey = PictureFile::GreyFor(picture, grid);
        benchmark::DoNotOptimize(grey.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.Width() * grid.Height()));
    state.counters["target_pixels"] = static_cast<double>(grid.Width() * grid.Height());
}

void AnchorQtScaled(benchmark::State& state) {
    const QImage picture = Tiny().convertToFormat(QImage::Format_Grayscale8);
    const PictureConvert::SGrid grid = OnePixelCells(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        const QImage scaled = picture.scaled(static_cast<int>(grid.Width()), static_cast<int>(grid.Height()));
        benchmark::DoNotOptimize(scaled.constBits());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.Width() * grid.Height()));
}

} // namespace

BENCHMARK(EnlargeTinyPicture)->Arg(1024)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(AnchorQtScaled)->Arg(1024)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
