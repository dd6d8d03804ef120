#include "document/PictureConversion.h"

#include "TestEnv.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

// Conversions on the thread of their own, asked for one after another as the picture dialog asks.
class TestPictureConversion : public QObject {
    Q_OBJECT
private slots:
    // A grid given up while its picture was still being scaled, then the grid before it again: the
    // grey picture left half made is never taken for that grid's, and the result is the first one's.
    void backToAGridWhileAnotherIsScaled() {
        QImage picture(2400, 2400, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter(&picture).fillRect(0, 0, 1200, 2400, Qt::black);
        CPictureConversion conversion(picture, QSize(120, 120));
        QSignalSpy finished(&conversion, &CPictureConversion::finished);
        const PictureConvert::SGrid a{40, 20, 8, 16};
        const PictureConvert::SGrid b{300, 150, 8, 16};
        conversion.Start(a, {});
        QVERIFY(finished.wait(60000));
        const std::vector<CDrawPos> first = conversion.TakeResult()->records;
        QVERIFY(!first.empty());

        conversion.Start(b, {});
        conversion.Start(a, {}); // b stops as it scales
        QVERIFY(finished.wait(60000));
        QTRY_VERIFY(!conversion.IsBusy());
        QCOMPARE(finished.size(), 2);
        const CPictureConversion::SResult& again = *conversion.Result();
        QCOMPARE(again.grid.columns, a.columns);
        QVERIFY(again.records == first);
    }
};

ZORVANE_TEST_MAIN(TestPictureConversion)
#include "tst_pictureconversion.moc"
