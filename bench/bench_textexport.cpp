// Building the export text: a large canvas with many records, in the default cells.
#include "core/TextExport.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

CDrawing MakeDrawing(std::int32_t width, std::int32_t height, std::size_t records) {
    CDrawing drawing(width, height);
    drawing.Reserve(records);
    // The fixed seed gives the same cells on each run with the same standard library, so timings
    // stay comparable.
    std::mt19937 random(7);
    // Whole cells only: width 400 gives columns 0 to 49, so x ends at 392. A width under 8 would
    // make the upper bound -1, which the distribution does not allow.
    std::uniform_int_distribution<std::int32_t> col(0, width / 8 - 1);
    std::uniform_int_distribution<std::int32_t> row(0, height / 16 - 1);
    for (std::size_t i = 0; i < records; ++i)
        drawing.AddDrawPos(col(random) * 8, row(random) * 16, static_cast<char>('!' + i % 94));
    return drawing;
}

void BuildText(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const CDrawing drawing = MakeDrawing(side, side, static_cast<std::size_t>(state.range(1)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const TextExport::SResult result = TextExport::Build(drawing, 8, 16);
        bytes = result.text.size();
        benchmark::DoNotOptimize(result.text.data());
    }
    // The drawing is const, so the last build's size stands for each iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["text_bytes"] = static_cast<double>(bytes);
}

} // namespace

// Side in pixels, then records: the 20000 pair differs only in records, setting their cost apart
// from that of the canvas's 2500 x 1250 cells.
BENCHMARK(BuildText)
    ->Args({400, 0})
    ->Args({20000, 0})
    ->Args({20000, 1000000})
    ->Args({60000, 1000000})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
