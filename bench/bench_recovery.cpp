// The interface thread's share of a recovery snapshot (copying the records and handing them to the
// writer) at 1e4, 1e6 and 1e7 records, beside its anchor: a bare copy of the same bytes into memory
// already in use. The writing itself runs on the writer's thread and is left out here (the writer
// given does nothing), since it never holds up drawing.
#include "document/ZorvaneDoc.h"
#include "recovery/Recovery.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

std::vector<CDrawPos> MakeRecords(std::int64_t n) {
    std::vector<CDrawPos> records;
    records.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        records.emplace_back(static_cast<int>((i % 1000) * 8), static_cast<int>((i / 1000) * 16),
                             static_cast<char>('a' + i % 26));
    return records;
}

void BM_SnapshotInterfaceThread(benchmark::State& state) {
    QTemporaryDir folder;
    CRecovery recovery(folder.path(), 3600 * 1000, [](const CSnapshotWriter::SJob&) { return SDocError{}; });
    CZorvaneDoc doc;
    CDrawing drawing(8000, 8000);
    drawing.AssignRecords(MakeRecords(state.range(0)));
    doc.SetDrawing(std::move(drawing));
    doc.SetModifiedFlag(true);
    recovery.Watch(&doc);
    for (auto _ : state) {
        if (!recovery.TakeSnapshot(&doc))
            state.SkipWithError("no snapshot taken");
        state.PauseTiming();
        recovery.WaitForWriter();
        QCoreApplication::processEvents(); // the writer's report: the document may be copied again
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(sizeof(CDrawPos)));
}

void BM_CopyAnchor(benchmark::State& state) {
    const std::vector<CDrawPos> records = MakeRecords(state.range(0));
    std::vector<CDrawPos> copy(records.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), records.data(), records.size() * sizeof(CDrawPos));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(sizeof(CDrawPos)));
}

} // namespace

BENCHMARK(BM_SnapshotInterfaceThread)->Arg(10'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAnchor)->Arg(10'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
