// Painting and tool speed of the canvas view, offscreen.
#include "BenchDrawings.h"
#include "BenchEnv.h"
#include "BenchWindow.h"
#include "core/CanvasRaster.h"
#include "core/Drawing.h"
#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "framework/Services.h"
#include "settings/SettingsStore.h"
#include "view/CanvasAccessible.h"
#include "view/CanvasRenderer.h"
#include "view/CanvasScrollArea.h"
#include "view/ZorvaneView.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A W x H drawing with every 8 x 16 cell filled.
CDrawing FilledDrawing(int width, int height) {
    CDrawing drawing(width, height);
    drawing.Reserve(static_cast<std::size_t>(width / 8 + 1) * static_cast<std::size_t>(height / 16 + 1));
    int i = 0;
    for (int y = 0; y < height; y += 16)
        for (int x = 0; x < width; x += 8)
            drawing.AddDrawPos(x, y, static_cast<char>('!' + i++ % 94));
    return drawing;
}

void BM_FullRepaint3000(benchmark::State& state) {
    const CDrawing drawing = FilledDrawing(3000, 3000);
    QImage image(3000, 3000, QImage::Format_RGB32);
    const SGridStyle grid{true, 8, 16};
    for (auto _ : state) {
        QPainter painter(&image);
        RenderCanvas(painter, drawing, image.rect(), grid);
    }
    state.counters["records"] = static_cast<double>(drawing.GetDrawPosCount());
}
BENCHMARK(BM_FullRepaint3000)->Unit(benchmark::kMillisecond);

// One 8 x 16 cell of a drawing of 1,000,000 records (8000 x 125 cells, every one filled).
void BM_OneCellRepaintMillion(benchmark::State& state) {
    const CDrawing drawing = FilledDrawing(8000 * 8, 125 * 16);
    QImage image(8, 16, QImage::Format_RGB32);
    const SGridStyle grid{true, 8, 16};
    int i = 0;
    for (auto _ : state) {
        const int x = (i * 37 % 8000) * 8;
        const int y = (i * 11 % 125) * 16;
        ++i;
        QPainter painter(&image);
        painter.translate(-x, -y);
        RenderCanvas(painter, drawing, QRect(x, y, 8, 16), grid);
    }
    state.counters["records"] = static_cast<double>(drawing.GetDrawPosCount());
}
BENCHMARK(BM_OneCellRepaintMillion)->Unit(benchmark::kMicrosecond);

// The same one-cell repaint drawn from the core's raster instead: the rows under the cell rendered
// as bits (the raster renders whole rows), wrapped in a one-bit image and drawn by the painter.
void BM_OneCellRepaintMillionFromRaster(benchmark::State& state) {
    const CDrawing drawing = FilledDrawing(8000 * 8, 125 * 16);
    QImage image(8, 16, QImage::Format_RGB32);
    const SGridStyle grid{true, 8, 16};
    const std::size_t stride = (CanvasRaster::RowBytes(drawing.GetWidth()) + 3) / 4 * 4;
    std::vector<std::uint8_t> bits(stride * 16);
    const QList<QRgb> kColours{qRgb(0, 0, 0), qRgb(255, 255, 255)}; // a set bit is white
    int i = 0;
    for (auto _ : state) {
        const int x = (i * 37 % 8000) * 8;
        const int y = (i * 11 % 125) * 16;
        ++i;
        CanvasRaster::RenderRows(drawing, grid, y, 16, bits.data(), stride);
        QImage rows(bits.data(), drawing.GetWidth(), 16, static_cast<qsizetype>(stride), QImage::Format_Mono);
        rows.setColorTable(kColours); // a one-bit image is drawn through its colour table
        QPainter painter(&image);
        painter.drawImage(QPoint(0, 0), rows, QRect(x, 0, 8, 16));
    }
}
BENCHMARK(BM_OneCellRepaintMillionFromRaster)->Unit(benchmark::kMicrosecond);

// The same one-cell repaint as the window does it: through CZorvaneView::repaint, with the grid
// read from the real settings store. Its anchor is the renderer alone above.
void BM_ViewOneCellRepaintMillion(benchmark::State& state) {
    CZorvaneDoc doc;
    doc.SetCanvasSize(8000 * 8, 125 * 16);
    for (int i = 0; i < 1000000; ++i)
        doc.AddDrawPos((i % 8000) * 8, (i / 8000) * 16, static_cast<char>('!' + i % 94));
    CZorvaneView view(&doc);
    view.OnInitialUpdate();
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const int x = (i * 37 % 90) * 8;
        const int y = (i * 11 % 30) * 16;
        ++i;
        view.repaint(QRect(CZorvaneView::kCanvasOffset + x, CZorvaneView::kCanvasOffset + y, 8, 16));
    }
    state.counters["records"] = static_cast<double>(doc.GetDrawPosCount());
}
BENCHMARK(BM_ViewOneCellRepaintMillion)->Unit(benchmark::kMicrosecond);

// The parts of that repaint: the grid read from the settings store (one look at the file), and the
// same repaint of an empty drawing, which leaves the widget's own paint cycle.
void BM_ReadGridSettings(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GridStyleFromSettings());
}
BENCHMARK(BM_ReadGridSettings)->Unit(benchmark::kMicrosecond);

void BM_ViewOneCellRepaintEmpty(benchmark::State& state) {
    CZorvaneDoc doc;
    doc.SetCanvasSize(8000 * 8, 125 * 16);
    CZorvaneView view(&doc);
    view.OnInitialUpdate();
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    for (auto _ : state)
        view.repaint(QRect(CZorvaneView::kCanvasOffset, CZorvaneView::kCanvasOffset, 8, 16));
}
BENCHMARK(BM_ViewOneCellRepaintEmpty)->Unit(benchmark::kMicrosecond);

// A small part of a 16,000-pixel-wide canvas with cells of 1 pixel: only the exposed lines are drawn.
void BM_SmallAreaOnePixelCells(benchmark::State& state) {
    const CDrawing drawing(16000, 3000);
    QImage image(64, 64, QImage::Format_RGB32);
    const SGridStyle grid{true, 1, 1};
    for (auto _ : state) {
        QPainter painter(&image);
        painter.translate(-8000, -1500);
        RenderCanvas(painter, drawing, QRect(8000, 1500, 64, 64), grid);
    }
}
BENCHMARK(BM_SmallAreaOnePixelCells)->Unit(benchmark::kMicrosecond);

void SendMouse(QWidget* view, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, view->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// A pen drag of 1,000 moves, each over a new cell, through the view over a drawing of 1,000,000
// One drag of 1,000 moves with the left button held, across rows of full cells.
void Drag(CZorvaneView& view) {
    SendMouse(&view, QEvent::MouseButtonPress, QPoint(12, 12), Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 1000; ++i)
        SendMouse(&view, QEvent::MouseMove, QPoint(12 + (i % 90) * 8, 12 + (i / 90) * 16), Qt::NoButton,
                  Qt::LeftButton);
    SendMouse(&view, QEvent::MouseButtonRelease, QPoint(12, 12), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
}

// records, with the repaints that follow it.
void BM_PenDragMillion(benchmark::State& state) {
    CZorvaneDoc doc;
    doc.SetCanvasSize(3000, 3000);
    for (int i = 0; i < 1000000; ++i)
        doc.AddDrawPos((i % 375) * 8, (i / 375 % 187) * 16, static_cast<char>('!' + i % 94));
    CZorvaneView view(&doc);
    view.OnInitialUpdate();
    view.resize(800, 600);
    view.show();
    view.RunCommand(ID_PEN);
    char ch = '!';
    const CServiceOverride<&CServices::character> pen([&ch] { return ch; });
    for (auto _ : state) {
        ch = static_cast<char>(ch == '~' ? '!' : ch + 1); // a new character each round, so each cell takes one
        Drag(view);
    }
    state.counters["records"] = static_cast<double>(doc.GetDrawPosCount());
}
BENCHMARK(BM_PenDragMillion)->Unit(benchmark::kMillisecond);

// One pen click on a drawing of 1,000,000 records with the repaint that follows it: with nobody
// listening (the anchor), and while assistive technology listens and hears of the changed cell.
// The counter gives how often the click itself looked at the settings store.
void BM_PenStampMillion(benchmark::State& state) {
    const bool listening = state.range(0) != 0;
    CZorvaneDoc doc;
    doc.SetCanvasSize(3000, 3000);
    for (int i = 0; i < 1000000; ++i)
        doc.AddDrawPos((i % 375) * 8, (i / 375 % 187) * 16, static_cast<char>('!' + i % 94));
    CZorvaneView view(&doc);
    view.OnInitialUpdate();
    view.resize(800, 600);
    view.show();
    view.RunCommand(ID_PEN);
    QApplication::processEvents();
    char ch = '!';
    const CServiceOverride<&CServices::character> pen([&ch] { return ch; });
    qint64 heard = 0;
    CanvasAccessible::SetListener(listening ? CanvasAccessible::Listener([&heard](QAccessibleEvent& event) {
        if (event.type() == QAccessible::TextUpdated)
            heard += static_cast<QAccessibleTextUpdateEvent&>(event).textInserted().size();
    })
                                            : CanvasAccessible::Listener());
    unsigned long long opens = 0;
    int i = 0;
    const auto click = [&] {
        ch = static_cast<char>(ch == '~' ? '!' : ch + 1); // a new character each time, so the cell takes it
        const QPoint at(12 + (i % 90) * 8, 12 + (i / 90 % 30) * 16);
        ++i;
        const unsigned long long before = SettingsStore::OpenCount();
        SendMouse(&view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(&view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        opens += SettingsStore::OpenCount() - before;
        QApplication::processEvents();
    };
    click(); // the text for assistive technology is made once, at the first question
    opens = 0;
    i = 0;
    for (auto _ : state)
        click();
    CanvasAccessible::SetListener({});
    state.counters["settings-store opens per pen click"] = static_cast<double>(opens) / double(state.iterations());
    state.counters["cells heard"] = static_cast<double>(heard);
}
BENCHMARK(BM_PenStampMillion)->ArgName("listening")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An eraser drag of 1,000 moves over full cells of a drawing of 1,000,000 records.
void BM_EraserDragMillion(benchmark::State& state) {
    CZorvaneDoc doc;
    doc.SetCanvasSize(3000, 3000);
    CZorvaneView view(&doc);
    view.OnInitialUpdate();
    view.resize(800, 600);
    view.show();
    view.RunCommand(ID_ERASER);
    for (auto _ : state) {
        state.PauseTiming();
        if (doc.GetDrawPosCount() < 990000)
            for (int i = doc.GetDrawPosCount(); i < 1000000; ++i)
                doc.AddDrawPos((i % 375) * 8, (i / 375 % 187) * 16, static_cast<char>('!' + i % 94));
        state.ResumeTiming();
        Drag(view);
    }
}
BENCHMARK(BM_EraserDragMillion)->Unit(benchmark::kMillisecond);

// A 3000 x 3000 drawing with every cell filled (70,125 records) in a drawing window of 800 x 600,
// as the program scrolls it.
struct SScrolledWindow : SBenchWindow {
    SScrolledWindow() : SBenchWindow(FilledDrawing(3000, 3000)) {
        area->verticalScrollBar()->setValue(1000);
        area->horizontalScrollBar()->setValue(1000);
        QApplication::processEvents();
    }
    // Paints what is waiting to be painted, now.
    static void Paint() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }
};

// One wheel step over the canvas, up and down in turn, with the repaint it causes: the view is
// moved and only the strip it uncovers is painted.
void BM_WheelStep3000(benchmark::State& state) {
    SScrolledWindow window;
    int turn = 0;
    for (auto _ : state) {
        // As the desktop delivers it: the canvas passes the wheel on to the window around it.
        QWidget* viewport = window.area->viewport();
        const QPointF at(400, 300);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, (turn++ % 2) ? 120 : -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        SScrolledWindow::Paint();
    }
    state.counters["records"] = static_cast<double>(window.doc.GetDrawPosCount());
}
BENCHMARK(BM_WheelStep3000)->Unit(benchmark::kMicrosecond);

// Its anchor: a repaint of everything the window shows.
void BM_VisibleRepaint3000(benchmark::State& state) {
    SScrolledWindow window;
    for (auto _ : state) {
        window.view->update(window.view->visibleRegion().boundingRect());
        SScrolledWindow::Paint();
    }
    state.counters["records"] = static_cast<double>(window.doc.GetDrawPosCount());
}
BENCHMARK(BM_VisibleRepaint3000)->Unit(benchmark::kMicrosecond);

// The whole 3000 x 3000 drawing (70,125 records) on the screen at a zoom level, painted through the
// view: 3020 pixels square at 100%, the anchor, and 770 at 25%. Below 100% the view renders the
// canvas area at full size and reduces it by averaging, so the same canvas area costs its repaint
// at 100% and the reduction.
void BM_WholeDrawingRepaint3000(benchmark::State& state) {
    CZorvaneDoc doc;
    doc.SetDrawing(FilledDrawing(3000, 3000));
    CZorvaneView view(&doc);
    view.OnInitialUpdate();
    view.SetZoom(static_cast<int>(state.range(0)));
    view.resize(view.minimumSizeHint());
    view.show();
    QApplication::processEvents();
    for (auto _ : state)
        view.repaint(view.CanvasRect());
    state.counters["records"] = static_cast<double>(doc.GetDrawPosCount());
    state.counters["screen pixels"] = static_cast<double>(view.CanvasRect().width()) * view.CanvasRect().height();
}
BENCHMARK(BM_WholeDrawingRepaint3000)->ArgName("percent")->Arg(100)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond);

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    long long m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};

// A zoom step in the 800 x 600 window, between 100% and a level in turn, about the window's middle,
// with everything it causes until the event loop is idle. The counter gives the view's repaints
// per step; its anchor is BM_VisibleRepaint3000, one repaint of everything the window shows.
void BM_ZoomStep3000(benchmark::State& state) {
    SScrolledWindow window;
    CPaintCounter counter(window.view);
    const int level = static_cast<int>(state.range(0));
    const QPoint middle = window.area->viewport()->rect().center();
    int turn = 0;
    for (auto _ : state) {
        window.area->ZoomAbout((turn++ % 2) ? 100 : level, middle);
        QApplication::processEvents();
    }
    state.counters["repaints per step"] = static_cast<double>(counter.m_nPaints) / double(state.iterations());
}
BENCHMARK(BM_ZoomStep3000)->ArgName("percent")->Arg(200)->Arg(800)->Arg(50)->Arg(25)->Unit(benchmark::kMicrosecond);

// A pen drag of 200 moves, each 5 cells on from the one before, through the view of a drawing of
// n records; a new character each round, so every cell passed takes a record.
void BM_PenDrag200Moves(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    CZorvaneDoc doc;
    CDrawing drawing = DrawingOf(n);
    drawing.Reserve(n + 1000000); // headroom, as opening leaves it
    doc.SetDrawing(std::move(drawing));
    CZorvaneView view(&doc);
    view.OnInitialUpdate();
    view.resize(800, 600);
    view.show();
    view.RunCommand(ID_PEN);
    char ch = '!';
    const CServiceOverride<&CServices::character> pen([&ch] { return ch; });
    for (auto _ : state) {
        ch = static_cast<char>(ch == '~' ? '!' : ch + 1);
        SendMouse(&view, QEvent::MouseButtonPress, QPoint(12, 12), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 200; ++i) {
            const int step = i % 36; // to and fro across the window, 5 cells and one row a move
            const QPoint at(12 + 8 * 5 * (step < 18 ? step : 36 - step), 12 + 16 * (i % 30));
            SendMouse(&view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        }
        SendMouse(&view, QEvent::MouseButtonRelease, QPoint(12, 12), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    state.counters["records"] = static_cast<double>(doc.GetDrawPosCount());
}
BENCHMARK(BM_PenDrag200Moves)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
