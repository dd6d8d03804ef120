// Which canvases the command line renders whole: the bound is on the bitmap's bytes.
#include "core/CanvasRaster.h"

#include <QtTest>

Q_DECLARE_METATYPE(CanvasRaster::ESizeCheck)

class TestCanvasRaster : public QObject {
    Q_OBJECT
private slots:
    void sizeCheck_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<CanvasRaster::ESizeCheck>("check");
        using enum CanvasRaster::ESizeCheck;
        QTest::newRow("400 x 208") << 400 << 208 << Fits;
        // At one bit a pixel a row takes 16384 / 8 = 2048 bytes, and 16384 rows make 2^25 bytes,
        // the largest bitmap that fits; one row more is refused.
        QTest::newRow("16384 x 16384, 32 MiB") << 16384 << 16384 << Fits;
        QTest::newRow("16384 x 16385") << 16384 << 16385 << TooLarge;
        QTest::newRow("8 x 2^25") << 8 << (1 << 25) << Fits;
        QTest::newRow("1 x 2^25: a byte a row") << 1 << (1 << 25) << Fits;
        // Addition binds tighter than the stream operator, so the height here is 2^25 + 1.
        QTest::newRow("1 x 2^25 + 1") << 1 << (1 << 25) + 1 << TooLarge;
        QTest::newRow("7 x 2^25 + 1") << 7 << (1 << 25) + 1 << TooLarge;
        // The ninth pixel starts a second byte, so 2 x 2^24 lands exactly on the bound; rows
        // padded to four bytes would exceed it.
        QTest::newRow("9 x 2^24: two bytes a row") << 9 << (1 << 24) << Fits;
        QTest::newRow("9 x 2^24 + 1") << 9 << (1 << 24) + 1 << TooLarge;
        QTest::newRow("1 x 2^31 - 1") << 1 << 0x7FFFFFFF << TooLarge;
        // Rounding this width up to whole bytes, or multiplying by the height, overflows 32 bits,
        // yet TooLarge is still expected.
        QTest::newRow("2^31 - 1 x 2^31 - 1") << 0x7FFFFFFF << 0x7FFFFFFF << TooLarge;
        // A side of zero or less gives Empty, not Fits for a bitmap of no bytes.
        QTest::newRow("zero width") << 0 << 208 << Empty;
        QTest::newRow("negative height") << 400 << -1 << Empty;
    }
    void sizeCheck() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(CanvasRaster::ESizeCheck, check);
        QCOMPARE(CanvasRaster::CheckCanvas(width, height), check);
    }
};

QTEST_APPLESS_MAIN(TestCanvasRaster)
#include "tst_canvasraster.moc"
