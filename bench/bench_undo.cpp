// Undo beside the step it takes back: a document with its window, as a user has it, on large
// drawings. Each run makes a step, then takes it back; the counters give the two times side by side.
#include "BenchEnv.h"
#include "BenchWindow.h"
#include "core/Drawing.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// A drawing of the given number of records, one per 8 x 16 cell, row after row of 4000 cells.
CDrawing FilledDrawing(std::int64_t records) {
    constexpr int kColumns = 4000;
    const auto rows = static_cast<int>((records + kColumns - 1) / kColumns);
    CDrawing drawing(kColumns * 8, rows * 16);
    // As opening leaves it: headroom of an eighth, up to a million records, for the strokes that follow.
    drawing.Reserve(static_cast<std::size_t>(records + std::min<std::int64_t>(records / 8, 1'000'000)));
    for (std::int64_t i = 0; i < records; ++i)
        drawing.AddDrawPos(static_cast<int>(i % kColumns) * 8, static_cast<int>(i / kColumns) * 16,
                           static_cast<char>('!' + i % 94));
    drawing.BuildIndexes();
    return drawing;
}

// A step of cells typed over what was there (erase, then stamp), against its undo.
void BM_UndoBesideStep(benchmark::State& state) {
    const std::int64_t records = state.range(0);
    const auto cells = static_cast<int>(state.range(1));
    SBenchWindow window(FilledDrawing(records));
    CZorvaneDoc& doc = window.doc;

    double stepSeconds = 0;
    double undoSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        const char ch = static_cast<char>('a' + round++ % 26);
        const Clock::time_point start = Clock::now();
        {
            const CZorvaneDoc::CEdit edit(doc, QStringLiteral("Typing"));
            for (int i = 0; i < cells; ++i) {
                const int x = (i % 4000) * 8;
                const int y = (i / 4000) * 16;
                doc.RemoveDrawPos(x, y);
                doc.AddDrawPos(x, y, ch);
            }
        }
        const Clock::time_point stepped = Clock::now();
        doc.Undo();
        const Clock::time_point undone = Clock::now();
        stepSeconds += std::chrono::duration<double>(stepped - start).count();
        undoSeconds += std::chrono::duration<double>(undone - stepped).count();
        state.SetIterationTime(std::chrono::duration<double>(undone - start).count());
        QApplication::processEvents(); // the repaints both asked for
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["step_ms"] = stepSeconds / n * 1e3;
    state.counters["undo_ms"] = undoSeconds / n * 1e3;
    state.counters["undo/step"] = undoSeconds / stepSeconds;
    state.counters["records"] = static_cast<double>(doc.GetDrawPosCount());
}
BENCHMARK(BM_UndoBesideStep)
    ->Args({10'000'000, 1})
    ->Args({1'000'000, 100'000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
