// A paste as a user makes it, beside the command line's import of the same text: a block of
// 1000 x 1000 cells of text on the clipboard, pasted (Ctrl+V, Return) into a drawing of a million
// records with its window, then taken back by undo. The anchor, in the same run, is what
// `zorvane-cli import` does with the text: read it into records and write the drawing's bytes.
#include "BenchEnv.h"
#include "BenchWindow.h"
#include "core/ByteSink.h"
#include "core/Drawing.h"
#include "core/TextImport.h"
#include "core/ZvnCodec.h"
#include "core/ZvnFile.h"
#include "framework/CommandIds.h"
#include "framework/CommandRoute.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSide = 1000; // cells each way

// Lines of printable characters, every cell taken.
std::string BlockText() {
    std::string text;
    text.reserve(std::size_t{kSide} * (kSide + 1));
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column)
            text.push_back(static_cast<char>('!' + (row + column) % 94));
        text.push_back('\n');
    }
    return text;
}

// A million records, one in each cell the paste covers, as opening leaves them.
CDrawing FilledDrawing() {
    CDrawing drawing(kSide * 8, kSide * 16);
    drawing.Reserve(std::size_t{kSide} * kSide + 1'000'000);
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
            drawing.AddDrawPos(column * 8, row * 16, 'o');
    drawing.BuildIndexes();
    return drawing;
}

class CNullSink : public IByteSink {
public:
    int Write(const void*, std::size_t size) override {
        m_nBytes += size;
        return 0;
    }
    std::size_t m_nBytes = 0;
};

void BM_PasteBesideImport(benchmark::State& state) {
    const std::string text = BlockText();
    SBenchWindow window(FilledDrawing());
    CZorvaneDoc& doc = window.doc;
    CZorvaneView* view = window.view;
    QApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    const CCommandRoute route({view, &doc});

    double pasteSeconds = 0;
    double undoSeconds = 0;
    double importSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        view->SetCellCursor(0, 0);
        route.Dispatch(ID_EDIT_PASTE);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        const Clock::time_point pasted = Clock::now();
        doc.Undo();
        const Clock::time_point undone = Clock::now();
        {
            TextImport::CImporter importer(8, 16, std::nullopt);
            importer.Take(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
            importer.Finish();
            CZvnWriter writer(importer.Width(), importer.Height(), importer.Blocks());
            CNullSink sink;
            WriteZvnTo(writer, sink);
            benchmark::DoNotOptimize(sink.m_nBytes);
        }
        const Clock::time_point imported = Clock::now();
        pasteSeconds += std::chrono::duration<double>(pasted - start).count();
        undoSeconds += std::chrono::duration<double>(undone - pasted).count();
        importSeconds += std::chrono::duration<double>(imported - undone).count();
        state.SetIterationTime(std::chrono::duration<double>(undone - start).count());
        QApplication::processEvents(); // the repaints the paste and the undo asked for
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["paste_ms"] = pasteSeconds / n * 1e3;
    state.counters["undo_ms"] = undoSeconds / n * 1e3;
    state.counters["import_ms"] = importSeconds / n * 1e3;
    state.counters["paste/import"] = pasteSeconds / importSeconds;
    state.counters["undo/import"] = undoSeconds / importSeconds;
}
BENCHMARK(BM_PasteBesideImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
