// The drawing tools through the document, as a user's gesture runs them, with a window on the
// drawing: a fill of a whole empty canvas beside its anchor, erasing the same cells one by one in a
// single step; and lines of growing length, whose cost per cell should stay flat.
#include "BenchEnv.h"
#include "BenchWindow.h"
#include "core/CellShapes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCellWidth = 8; // the default grid
constexpr int kCellHeight = 16;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// An empty canvas of columns x rows cells in its window.
CDrawing EmptyCanvas(int columns, int rows) { return CDrawing(columns * kCellWidth, rows * kCellHeight); }

// A click of the fill tool on an empty canvas of side x side cells, then the anchor: every cell it
// filled erased one by one in one step, which leaves the canvas empty for the next round.
void BM_FillBesideErase(benchmark::State& state) {
    const auto side = static_cast<int>(state.range(0));
    SBenchWindow open(EmptyCanvas(side, side));
    CZorvaneDoc& doc = open.doc;
    double fillSeconds = 0;
    double eraseSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        {
            const CZorvaneDoc::CEdit edit(doc, QStringLiteral("Fill"));
            doc.FillCells(kCellWidth, kCellHeight, {side / 2, side / 2}, '#');
        }
        const Clock::time_point filled = Clock::now();
        if (doc.GetDrawPosCount() != side * side) {
            state.SkipWithError("the fill missed cells");
            break;
        }
        {
            const CZorvaneDoc::CEdit edit(doc, QStringLiteral("Eraser Stroke"));
            for (int row = 0; row < side; ++row)
                for (int column = 0; column < side; ++column)
                    doc.RemoveDrawPos(column * kCellWidth, row * kCellHeight);
        }
        const Clock::time_point erased = Clock::now();
        fillSeconds += Seconds(start, filled);
        eraseSeconds += Seconds(filled, erased);
        state.SetIterationTime(Seconds(start, filled));
        QApplication::processEvents(); // the repaints both asked for
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["cells"] = static_cast<double>(side) * side;
    state.counters["fill_ms"] = fillSeconds / n * 1e3;
    state.counters["erase_ms"] = eraseSeconds / n * 1e3;
    state.counters["fill/erase"] = fillSeconds / eraseSeconds;
}
BENCHMARK(BM_FillBesideErase)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A line of the line tool across a canvas that already holds it, so every cell meets a line
// (junctions looked up, old records replaced); undone between rounds.
void BM_Line(benchmark::State& state) {
    const auto cells = static_cast<int>(state.range(0));
    SBenchWindow open(EmptyCanvas(cells, cells / 3 + 1));
    CZorvaneDoc& doc = open.doc;
    const std::vector<CellShapes::SStroke> line = CellShapes::Line({0, 0}, {cells - 1, cells / 3});
    doc.DrawStrokes(kCellWidth, kCellHeight, line, true);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        {
            const CZorvaneDoc::CEdit edit(doc, QStringLiteral("Line"));
            doc.DrawStrokes(kCellWidth, kCellHeight, line, true);
        }
        state.SetIterationTime(Seconds(start, Clock::now()));
        doc.Undo();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_Line)->Arg(1000)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
