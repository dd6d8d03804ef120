#include "view/CanvasRenderer.h"
#include "view/GlyphImages.h"
#include "view/ZorvaneView.h"

#include "core/Drawing.h"
#include "core/Glyphs.h"
#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include "MessageRecorder.h"
#include "TestEnv.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kUntouched = qRgb(255, 0, 0);

// Renders the whole canvas into an image `margin` pixels larger on the right and bottom, first
// filled with a colour the renderer never uses, so that drawing outside the canvas shows.
QImage Render(const CDrawing& drawing, const SGridStyle& grid, int margin = 0, QRect area = {}) {
    QImage image(drawing.GetWidth() + margin, drawing.GetHeight() + margin, QImage::Format_RGB32);
    image.fill(kUntouched);
    QPainter painter(&image);
    RenderCanvas(painter, drawing, area.isNull() ? image.rect() : area, grid);
    return image;
}

QList<int> BlackRows(const QImage& image, int x) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == kBlack)
            rows.append(y);
    return rows;
}

QList<int> BlackColumns(const QImage& image, int y) {
    QList<int> cols;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == kBlack)
            cols.append(x);
    return cols;
}

QList<int> Steps(int first, int step, int count) {
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list.append(first + i * step);
    return list;
}

// Compares an 8 x 16 block of the image at (x, y) with glyph rows; columns from `fromCol` on.
bool BlockShows(const QImage& image, int x, int y, const Glyphs::Rows& rows, int columns = 8) {
    for (int r = 0; r < Glyphs::kHeight; ++r)
        for (int c = 0; c < columns; ++c) {
            const bool black = (rows[static_cast<std::size_t>(r)] >> (7 - c)) & 1;
            if (image.pixel(x + c, y + r) != (black ? kBlack : kWhite))
                return false;
        }
    return true;
}

} // namespace

class TestCanvasRender : public QObject {
    Q_OBJECT
private slots:
    void init() { ZorvaneTest::ClearSettings(); }

    // Lines run along the top and left edges of cells only; none at the far edges.
    void gridLines_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("cellHeight");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("cols");
        QTest::newRow("640 x 480") << 640 << 480 << 8 << 16 << Steps(0, 16, 30) << Steps(0, 8, 80);
        QTest::newRow("W = 100") << 100 << 64 << 8 << 16 << Steps(0, 16, 4) << Steps(0, 8, 12);
        QTest::newRow("narrower than a cell") << 7 << 40 << 8 << 16 << Steps(0, 16, 2) << QList<int>{};
        QTest::newRow("lower than a cell") << 40 << 15 << 8 << 16 << QList<int>{} << Steps(0, 8, 5);
        QTest::newRow("empty canvas") << 0 << 0 << 8 << 16 << QList<int>{} << QList<int>{};
        QTest::newRow("cells of 1 pixel") << 5 << 3 << 1 << 1 << Steps(0, 1, 3) << Steps(0, 1, 5);
        QTest::newRow("16 x 16 cells") << 50 << 50 << 16 << 16 << Steps(0, 16, 3) << Steps(0, 16, 3);
    }
    void gridLines() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, cellWidth);
        QFETCH(int, cellHeight);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, cols);
        const QImage image = Render(CDrawing(width, height), SGridStyle{true, cellWidth, cellHeight}, 3);
        // Every canvas pixel is either a line or white, and nothing lies outside the canvas.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool inside = x < width && y < height;
                const bool line = inside && (rows.contains(y) || cols.contains(x));
                QCOMPARE(image.pixel(x, y), inside ? (line ? kBlack : kWhite) : kUntouched);
            }
    }

    void noGridWhenSwitchedOff() {
        const QImage image = Render(CDrawing(64, 48), SGridStyle{false, 8, 16});
        QCOMPARE(BlackRows(image, 3), QList<int>{});
        QCOMPARE(BlackColumns(image, 3), QList<int>{});
        QCOMPARE(image.pixel(0, 0), kWhite);
    }

    // The settings decide the grid at every paint; a cell size below 1 reads as the default.
    void gridStyleFromSettings_data() {
        QTest::addColumn<int>("isGrid");
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("gridHeight");
        QTest::addColumn<bool>("show");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("cellHeight");
        QTest::newRow("stored") << 1 << 10 << 20 << true << 10 << 20;
        QTest::newRow("off") << 0 << 8 << 16 << false << 8 << 16;
        QTest::newRow("zero cells") << 1 << 0 << 0 << true << 8 << 16;
        QTest::newRow("negative cells") << 1 << -3 << -7 << true << 8 << 16;
    }
    void gridStyleFromSettings() {
        QFETCH(int, isGrid);
        QFETCH(int, gridWidth);
        QFETCH(int, gridHeight);
        QFETCH(bool, show);
        QFETCH(int, cellWidth);
        QFETCH(int, cellHeight);
        SettingsStore::WriteProfileInt(Settings::kSection, Settings::kKeyGridShown, isGrid);
        SettingsStore::WriteProfileInt(Settings::kSection, Settings::kKeyGridWidth, gridWidth);
        SettingsStore::WriteProfileInt(Settings::kSection, Settings::kKeyGridHeight, gridHeight);
        const SGridStyle style = GridStyleFromSettings();
        QCOMPARE(style.bShow, show);
        QCOMPARE(style.nCellWidth, cellWidth);
        QCOMPARE(style.nCellHeight, cellHeight);
    }

    // Every character's pixels are those of the table, and a byte without a glyph shows the placeholder.
    void glyphPixels_data() {
        QTest::addColumn<int>("byte");
        for (const Glyphs::SGlyph& glyph : Glyphs::Table())
            QTest::addRow("%c", glyph.ch) << int(static_cast<unsigned char>(glyph.ch));
        QTest::newRow("space") << 0x20;
        QTest::newRow("NUL") << 0x00;
        QTest::newRow("DEL") << 0x7F;
        QTest::newRow("0xE9") << 0xE9;
    }
    void glyphPixels() {
        QFETCH(int, byte);
        const auto ch = static_cast<unsigned char>(byte);
        CDrawing drawing(24, 32);
        drawing.AddDrawPos(5, 7, static_cast<char>(ch));
        const QImage image = Render(drawing, SGridStyle{true, 8, 16});
        QVERIFY(BlockShows(image, 5, 7, Glyphs::RowsOf(ch)));
        if (!Glyphs::HasGlyph(ch)) {
            // The placeholder is visible: some black inside the block, away from grid lines.
            QVERIFY(Glyphs::RowsOf(ch) == Glyphs::PlaceholderRows());
            QVERIFY(std::any_of(Glyphs::PlaceholderRows().begin(), Glyphs::PlaceholderRows().end(),
                                [](std::uint8_t row) { return row != 0; }));
        }
        // The atlas is made once: the same image every time.
        QCOMPARE(GlyphImages::Atlas().cacheKey(), GlyphImages::Atlas().cacheKey());
        QCOMPARE(GlyphImages::Atlas().format(), QImage::Format_RGB32);
    }

    // Opaque copies in the drawing's order: the later record wins inside its block, grid lines included.
    void laterRecordCoversEarlier_data() {
        QTest::addColumn<QString>("order");
        QTest::newRow("a then _") << "a_";
        QTest::newRow("_ then a") << "_a";
        QTest::newRow("@ then . then W") << "@.W";
    }
    void laterRecordCoversEarlier() {
        QFETCH(QString, order);
        CDrawing drawing(32, 32);
        for (QChar c : order)
            drawing.AddDrawPos(8, 16, c.toLatin1());
        const QImage image = Render(drawing, SGridStyle{true, 8, 16});
        QVERIFY(BlockShows(image, 8, 16, Glyphs::RowsOf(static_cast<unsigned char>(order.back().toLatin1()))));
        // Cells overlapping by half: the later block covers the earlier's right half.
        CDrawing overlap(32, 32);
        overlap.AddDrawPos(0, 0, '#');
        overlap.AddDrawPos(4, 0, 'W');
        const QImage both = Render(overlap, SGridStyle{false, 8, 16});
        QVERIFY(BlockShows(both, 4, 0, Glyphs::RowsOf('W')));
    }

    // A record at W - 4 shows its left 4 columns; nothing is drawn beyond the canvas.
    void clippedAtTheCanvasEdges() {
        CDrawing drawing(20, 24);
        drawing.AddDrawPos(16, 0, 'M');
        drawing.AddDrawPos(0, 16, 'g'); // rows 8 to 15 fall below the canvas
        drawing.AddDrawPos(-4, 2, 'H'); // possible from a file: its right half shows
        const QImage image = Render(drawing, SGridStyle{false, 8, 16}, 12);
        QVERIFY(BlockShows(image, 16, 0, Glyphs::RowsOf('M'), 4));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (x >= 20 || y >= 24)
                    QCOMPARE(image.pixel(x, y), kUntouched);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const bool black = (Glyphs::RowsOf('g')[static_cast<std::size_t>(r)] >> (7 - c)) & 1;
                QCOMPARE(image.pixel(c, 16 + r), black ? kBlack : kWhite);
            }
        for (int r = 0; r < 16; ++r)
            for (int c = 4; c < 8; ++c) {
                const bool black = (Glyphs::RowsOf('H')[static_cast<std::size_t>(r)] >> (7 - c)) & 1;
                QCOMPARE(image.pixel(c - 4, 2 + r), black ? kBlack : kWhite);
            }
    }

    // Painting part of the canvas gives the same pixels there as painting all of it, and touches nothing else.
    void partialAreaMatchesFullPaint_data() {
        QTest::addColumn<QRect>("area");
        QTest::newRow("one cell") << QRect(16, 16, 8, 16);
        QTest::newRow("odd strip") << QRect(3, 5, 29, 7);
        QTest::newRow("one pixel") << QRect(13, 21, 1, 1);
        QTest::newRow("beyond the canvas") << QRect(50, 50, 40, 40);
    }
    void partialAreaMatchesFullPaint() {
        QFETCH(QRect, area);
        CDrawing drawing(64, 64);
        for (int y = -8; y < 64; y += 6)
            for (int x = -4; x < 64; x += 5)
                drawing.AddDrawPos(x, y, static_cast<char>('!' + (x * 7 + y * 3 + 200) % 94));
        const SGridStyle grid{true, 8, 16};
        const QImage full = Render(drawing, grid);
        const QImage part = Render(drawing, grid, 0, area);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                QCOMPARE(part.pixel(x, y), area.contains(x, y) ? full.pixel(x, y) : kUntouched);
    }

    // The view paints the canvas at (10, 10) and sizes its frame around it; two views of one
    // document paint the same.
    void viewsPaintTheDocument() {
        CMessageRecorder messages;
        CZorvaneDoc doc;
        doc.SetCanvasSize(40, 32);
        doc.AddDrawPos(8, 16, 'x');
        QMdiArea area;
        area.resize(300, 300);
        QList<CZorvaneView*> views;
        for (int i = 0; i < 2; ++i) {
            auto* frame = new QMdiSubWindow;
            auto* view = new CZorvaneView(&doc, frame);
            frame->setWidget(view);
            area.addSubWindow(frame);
            view->OnInitialUpdate();
            views.append(view);
            QCOMPARE(frame->size(), QSize(70, 82));
            QCOMPARE(view->minimumSizeHint(), QSize(60, 52)); // the canvas and its margin
        }
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(messages.Texts().isEmpty());
        const QImage expected = Render(doc.GetDrawing(), SGridStyle{true, 8, 16});
        for (CZorvaneView* view : views) {
            view->clearFocus(); // a focused canvas also shows its cell cursor
            QCOMPARE(view->CanvasRect(), QRect(10, 10, 40, 32));
            const QImage shot = view->grab(QRect(10, 10, 40, 32)).toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shot, expected);
        }
    }

    // A canvas the view cannot show: one message owned by the view, then nothing painted or placed.
    void canvasThatCannotBeShown_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("shown");
        QTest::newRow("negative width") << -1 << 20 << false;
        QTest::newRow("negative height") << 20 << -5 << false;
        QTest::newRow("beyond a widget") << 16777215 << 20 << false;
        QTest::newRow("most negative") << std::numeric_limits<int>::min() << 20 << false;
        QTest::newRow("largest shown") << 16777215 - 30 << 16777215 - 50 << true;
        QTest::newRow("zero") << 0 << 0 << true;
    }
    void canvasThatCannotBeShown() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, shown);
        CMessageRecorder messages;
        CZorvaneDoc doc;
        doc.SetCanvasSize(width, height);
        QMdiArea area;
        auto* frame = new QMdiSubWindow;
        auto* view = new CZorvaneView(&doc, frame);
        frame->setWidget(view);
        area.addSubWindow(frame);
        view->OnInitialUpdate();
        QCOMPARE(view->HasCanvas(), shown);
        if (shown) {
            QVERIFY(messages.Texts().isEmpty());
            return;
        }
        QCOMPARE(messages.Texts(), QStringList{"Don't create the canvas"});
        QCOMPARE(messages.Requests().first().caption, QStringLiteral("ERROR"));
        QCOMPARE(messages.Requests().first().buttons, EMbButtons::Ok);
        QCOMPARE(messages.Requests().first().owner, view);
        QVERIFY(view->CanvasRect().isEmpty());
        area.resize(200, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        view->grab(); // paints without drawing a canvas, and without a crash
        view->RunCommand(ID_PEN);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(15, 15));
        QCOMPARE(doc.GetDrawPosCount(), 0);
    }
};

ZORVANE_TEST_MAIN(TestCanvasRender)
#include "tst_canvasrender.moc"
