// The window and the command line picture a drawing with two renderers, one on the window
// system's painter and one without it: they must agree on every pixel.
#include "TestEnv.h"
#include "core/CanvasRaster.h"
#include "view/CanvasRenderer.h"

#include <QImage>
#include <QPainter>

#include <random>

class TestRenderAgreement : public QObject {
    Q_OBJECT
private slots:
    void samePixels_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("cellHeight");
        QTest::addColumn<bool>("grid");
        QTest::newRow("default cells") << 200 << 144 << 8 << 16 << true;
        QTest::newRow("no grid") << 200 << 144 << 8 << 16 << false;
        QTest::newRow("odd canvas, wide cells") << 203 << 150 << 16 << 16 << true;
        QTest::newRow("small cells, glyphs overlap") << 97 << 61 << 5 << 7 << true;
        QTest::newRow("one-pixel cells") << 40 << 30 << 1 << 1 << true;
        QTest::newRow("cells larger than the canvas") << 30 << 20 << 64 << 64 << true;
    }
    void samePixels() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, cellWidth);
        QFETCH(int, cellHeight);
        QFETCH(bool, grid);
        CDrawing drawing(width, height);
        // The seed depends only on the row's sizes, 200 * 31 + 8 = 6208 for the first, so a
        // failing row draws the same glyphs when it is run again.
        std::mt19937 rng(static_cast<unsigned>(width * 31 + cellWidth));
        // The ranges pass the canvas on all four sides, so both renderers must also agree on what
        // they clip.
        std::uniform_int_distribution<int> x(-12, width + 4), y(-20, height + 4), byte(0, 255);
        for (int i = 0; i < 400; ++i) {
            // Corners on and off the grid, every byte value (those without a glyph show a box).
            const int px = i % 3 == 0 ? x(rng) : x(rng) / cellWidth * cellWidth;
            // Integer division rounds toward zero: with a height of 16, -20 becomes -16 and -12
            // becomes 0.
            const int py = i % 3 == 0 ? y(rng) : y(rng) / cellHeight * cellHeight;
            drawing.AddDrawPos(px, py, static_cast<char>(byte(rng)));
        }

        QImage painted(width, height, QImage::Format_RGB32);
        // Red is neither of the two expected colours, so a pixel the painter leaves untouched
        // fails the comparison.
        painted.fill(Qt::red);
        {
            // The painter lives in its own block so that painting has ended before the pixels are
            // read.
            QPainter painter(&painted);
            RenderCanvas(painter, drawing, QRect(0, 0, width, height), SGridStyle{grid, cellWidth, cellHeight});
        }
        const std::size_t stride = CanvasRaster::RowBytes(width);
        std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(height));
        CanvasRaster::RenderRows(drawing, SGridStyle{grid, cellWidth, cellHeight}, 0, height, bits.data(), stride);
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                // One bit a pixel, the leftmost in the highest bit, and a set bit is white: px 10
                // is in byte 1 under the mask 0x80 >> 2 = 0x20.
                const bool white =
                    bits[static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px / 8)] & (0x80 >> (px % 8));
                const QRgb expected = white ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                // The first differing pixel ends the row's test, because QFAIL returns from the
                // function.
                if (painted.pixel(px, py) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) differs").arg(px).arg(py)));
            }
    }
};

ZORVANE_TEST_MAIN(TestRenderAgreement)
#include "tst_renderagreement.moc"
