// The position index whatever the shape of the drawing: building it for records stacked in one
// cell beside the same number in distinct cells, erasing a deep stack beside one plain erase, and
// the first pen stamps after opening a big drawing beside stamps on a small one.
#include "core/Drawing.h"
#include "core/ZvnCodec.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<CDrawPos> Distinct(std::int64_t n) {
    std::vector<CDrawPos> records;
    records.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        records.emplace_back(static_cast<int>((i % 1000) * 8), static_cast<int>((i / 1000) * 16),
                             static_cast<char>('!' + i % 94));
    return records;
}

std::vector<CDrawPos> Stacked(std::int64_t n) {
    std::vector<CDrawPos> records;
    records.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        records.emplace_back(8, 16, static_cast<char>('!' + i % 94));
    return records;
}

// Builds the indexes of records taken over as from a file, as the program does when it opens one.
void BuildIndex(benchmark::State& state, const std::vector<CDrawPos>& records) {
    for (auto _ : state) {
        state.PauseTiming();
        CDrawing d(8000, 8000);
        d.AssignRecords(std::vector<CDrawPos>(records));
        state.ResumeTiming();
        d.BuildIndexes();
        benchmark::DoNotOptimize(d.IsDrawPosAt(8, 16));
    }
    state.counters["records"] = static_cast<double>(records.size());
}

void BM_BuildIndexDistinct(benchmark::State& state) { BuildIndex(state, Distinct(state.range(0))); }
void BM_BuildIndexOneCell(benchmark::State& state) { BuildIndex(state, Stacked(state.range(0))); }

// One eraser click at (8, 16) in a drawing of these records, indexed as the program keeps it.
void TimeEraseAt816(benchmark::State& state, const std::vector<CDrawPos>& records) {
    for (auto _ : state) {
        state.PauseTiming();
        CDrawing d(8000, 8000);
        d.AssignRecords(std::vector<CDrawPos>(records));
        d.BuildIndexes();
        state.ResumeTiming();
        benchmark::DoNotOptimize(d.RemoveDrawPos(8, 16));
    }
}

// One eraser click on a cell holding n stacked records, among 1,000 other records.
void BM_EraseStackedCell(benchmark::State& state) {
    std::vector<CDrawPos> records = Distinct(1000);
    const std::vector<CDrawPos> stack = Stacked(state.range(0));
    records.insert(records.begin() + 500, stack.begin(), stack.end());
    TimeEraseAt816(state, records);
}

// The anchor: one eraser click on a cell holding one record, in the same drawing without the stack.
void BM_ErasePlainCell(benchmark::State& state) { TimeEraseAt816(state, Distinct(1000)); }

// 100 pen stamps on fresh cells right after opening a file of n records (read, then indexed as
// the program does), so the first growth of the drawing is inside the timing.
void BM_First100StampsAfterOpen(benchmark::State& state) {
    CDrawing source(8000, 8000);
    source.AssignRecords(Distinct(state.range(0)));
    std::vector<unsigned char> bytes;
    WriteZvn(source, bytes);
    source = CDrawing();
    for (auto _ : state) {
        state.PauseTiming();
        SZvnRead read = ReadZvn(bytes);
        read.drawing.BuildIndexes();
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            if (!read.drawing.IsCharAt(8 * i, -16, 'q'))
                benchmark::DoNotOptimize(&read.drawing.AddDrawPos(8 * i, -16, 'q'));
        state.PauseTiming();
        read = SZvnRead();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_BuildIndexDistinct)->Arg(20000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndexOneCell)->Arg(20000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErasePlainCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EraseStackedCell)->Arg(80000)->Unit(benchmark::kMillisecond);
// The open around each timed step takes seconds at 10M records, and the step well under a
// millisecond: a fixed count of iterations keeps the run short.
BENCHMARK(BM_First100StampsAfterOpen)->Arg(10000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_First100StampsAfterOpen)->Arg(10000000)->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
