// The program's Save of a drawing of 1 and 10 million records (11 and 110 MB) through the core's
// atomic file, beside the same loop through QSaveFile, which saving used before: save throughput
// must not drop.

#include "BenchDrawings.h"

#include "core/ZvnCodec.h"
#include "document/DocumentFile.h"

#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

void Finish(benchmark::State& state, std::size_t n) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(CZvnWriter(DrawingOf(n)).Size()));
}

void BM_Save(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const QString path = Folder().filePath(QStringLiteral("saved.zvn"));
    const CDrawing& drawing = DrawingOf(n); // made once, before the timing
    for (auto _ : state)
        if (WriteDrawingFile(path, drawing))
            state.SkipWithError("save failed");
    Finish(state, n);
}

// The anchor: the same megabyte chunks through QSaveFile, flushed and committed.
void BM_SaveThroughQSaveFile(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const QString path = Folder().filePath(QStringLiteral("qsaved.zvn"));
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const auto buffer = std::make_unique<unsigned char[]>(kChunk);
    const CDrawing& drawing = DrawingOf(n);
    for (auto _ : state) {
        CZvnWriter writer(drawing);
        QSaveFile file(path);
        file.setDirectWriteFallback(false);
        bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        while (ok && !writer.Done()) {
            const auto size = static_cast<qint64>(writer.Fill(buffer.get(), kChunk));
            ok = file.write(reinterpret_cast<const char*>(buffer.get()), size) == size;
        }
        if (!ok || !file.flush() || !file.commit())
            state.SkipWithError("save failed");
    }
    Finish(state, n);
}

} // namespace

BENCHMARK(BM_Save)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveThroughQSaveFile)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
