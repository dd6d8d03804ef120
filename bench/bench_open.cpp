// Opening many drawings at once through the desktop's Open call, beside its anchor: the same
// number of calls that each open one drawing into a program with no window open. The files open
// one per turn of the event loop in both; the goal is that the many cost at most 1.5 times the
// anchor, that is, that opening stays linear in the number of files and windows; three counts show
// how each grows. The method is called in process (the bus's transport is not what is measured) on
// the program's real windows.
#include "BenchEnv.h"
#include "app/ChildFrame.h"
#include "app/DBusOpen.h"
#include "app/MainFrame.h"
#include "app/ZorvaneApp.h"
#include "document/ZorvaneDoc.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

// A folder of small drawings, and their URIs.
struct SDrawings {
    QTemporaryDir folder;
    QStringList uris;
    explicit SDrawings(qsizetype files) {
        // 400 x 208 with two records, the size of a sketch.
        static const unsigned char kDrawing[] = {0x90, 0x01, 0x00, 0x00, 0xd0, 0x00, 0x00, 0x00, 0x02, 0x00, 0xff,
                                                 0xff, 0x01, 0x00, 0x08, 0x00, 'C',  'D',  'r',  'a',  'w',  'P',
                                                 'o',  's',  0x08, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 'A',
                                                 0x01, 0x80, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 'B'};
        for (qsizetype i = 0; i < files; ++i) {
            const QString path = folder.filePath(QStringLiteral("drawing%1.zvn").arg(i));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(reinterpret_cast<const char*>(kDrawing), sizeof kDrawing);
            uris.append(QUrl::fromLocalFile(path).toString());
        }
    }
};

void WaitForDocuments(const CZorvaneApp& app, qsizetype count) {
    while (app.GetDocuments().size() < count)
        QApplication::processEvents();
}

void CloseAll(CZorvaneApp& app) {
    for (CChildFrame* frame : app.GetMainFrame()->GetFrames())
        frame->CloseWithoutAsking();
    while (!app.GetDocuments().isEmpty())
        QApplication::processEvents();
}

// Every drawing in one call.
void BM_DBusOpenMany(benchmark::State& state) {
    const SDrawings drawings(state.range(0));
    CZorvaneApp app;
    app.InitInstance();
    auto* service = new CDBusOpenAdaptor(&app);
    for (auto _ : state) {
        service->Open(drawings.uris, {});
        WaitForDocuments(app, drawings.uris.size());
        state.PauseTiming();
        CloseAll(app);
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(drawings.uris.size());
}
BENCHMARK(BM_DBusOpenMany)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1);

// The anchor: one call per drawing, each into a program with no window open.
void BM_DBusOpenOneAtATime(benchmark::State& state) {
    const SDrawings drawings(state.range(0));
    CZorvaneApp app;
    app.InitInstance();
    auto* service = new CDBusOpenAdaptor(&app);
    for (auto _ : state) {
        for (const QString& uri : drawings.uris) {
            service->Open({uri}, {});
            WaitForDocuments(app, 1);
            state.PauseTiming();
            CloseAll(app);
            state.ResumeTiming();
        }
    }
    state.counters["files"] = static_cast<double>(drawings.uris.size());
}
BENCHMARK(BM_DBusOpenOneAtATime)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
