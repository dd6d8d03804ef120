// The drawing model's tool steps at 1,000 and 1,000,000 records, beside a plain linear scan of
// the same list, and the memory each record costs with its indexes.
#include "core/Drawing.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A drawing of n records on an 8 x 16 grid, a few cells stacked twice.
CDrawing MakeDrawing(std::int64_t n) {
    CDrawing d(3000, 3000);
    d.Reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        d.AddDrawPos(static_cast<int>((i % 1000) * 8), static_cast<int>((i / 1000) * 16),
                     static_cast<char>('a' + i % 26));
    return d;
}

// A pen step on a fresh cell at a drawing of n records: the duplicate test, then the append.
// Every 100 steps the stamps are taken away again, untimed, so the drawing keeps its size.
void BM_PenStep(benchmark::State& state) {
    CDrawing d = MakeDrawing(state.range(0));
    int step = 0;
    for (auto _ : state) {
        const int x = (step % 100) * 8;
        if (!d.IsCharAt(x, -16, 'q'))
            benchmark::DoNotOptimize(&d.AddDrawPos(x, -16, 'q'));
        if (++step % 100 == 0) {
            state.PauseTiming();
            for (int i = 0; i < 100; ++i)
                d.RemoveDrawPos(i * 8, -16);
            state.ResumeTiming();
        }
    }
    state.counters["records"] = static_cast<double>(d.GetDrawPosCount());
}

void BM_EraseStep(benchmark::State& state) {
    CDrawing d = MakeDrawing(state.range(0));
    std::int64_t i = 0;
    for (auto _ : state) {
        const int x = static_cast<int>((i % 1000) * 8), y = static_cast<int>((i / 1000) * 16);
        if (d.IsDrawPosAt(x, y))
            benchmark::DoNotOptimize(d.RemoveDrawPos(x, y));
        i = (i + 1) % state.range(0);
        if (d.GetDrawPosCount() == 0) {
            state.PauseTiming();
            d = MakeDrawing(state.range(0));
            state.ResumeTiming();
        }
    }
}

// The same query as a pen step, answered by walking the list from the start.
void BM_LinearScanQuery(benchmark::State& state) {
    std::vector<CDrawPos> list;
    const std::int64_t n = state.range(0);
    for (std::int64_t i = 0; i < n; ++i)
        list.emplace_back(static_cast<int>((i % 1000) * 8), static_cast<int>((i / 1000) * 16), 'a');
    for (auto _ : state) {
        bool found = false;
        for (const CDrawPos& r : list)
            if (r.GetX() == -8 && r.GetY() == -16 && r.GetChar() == 'q') {
                found = true;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

void BM_MemoryPerRecord(benchmark::State& state) {
    for (auto _ : state) {
        CDrawing d;
        for (std::int64_t i = 0; i < state.range(0); ++i)
            d.AddDrawPos(static_cast<int>((i % 1000) * 8), static_cast<int>((i / 1000) * 16), 'x');
        state.counters["bytes_per_record"] =
            static_cast<double>(d.MemoryUsed()) / static_cast<double>(d.GetDrawPosCount());
    }
}

} // namespace

BENCHMARK(BM_PenStep)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_EraseStep)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_LinearScanQuery)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_MemoryPerRecord)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
