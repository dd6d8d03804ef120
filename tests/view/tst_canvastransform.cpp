#include "TestEnv.h"

#include "view/CanvasTransform.h"

#include <algorithm>
#include <limits>

// The mapping every part of the view uses: at each level a canvas pixel and the view pixels that
// show it find each other, rectangles cover what they stand for, and the levels run in their order.
class TestCanvasTransform : public QObject {
    Q_OBJECT
private slots:
    void pixelsFindEachOther_data() {
        QTest::addColumn<int>("percent");
        for (int level : CCanvasTransform::kLevels)
            QTest::newRow(qPrintable(QStringLiteral("%1%").arg(level))) << level;
    }
    void pixelsFindEachOther() {
        QFETCH(int, percent);
        const CCanvasTransform transform(percent);
        QCOMPARE(transform.Percent(), percent);
        // Two view pixels a canvas pixel at 200%, two canvas pixels a view pixel at 50%.
        const int viewPerCanvas = std::max(1, percent / 100);
        const int canvasPerView = std::max(1, 100 / percent);
        for (int y = -17; y <= 17; ++y)
            for (int x = -40; x <= 40; x += 3) {
                const QPoint canvas(x, y);
                const QRect shown = transform.ToView(QRect(canvas, QSize(1, 1)));
                QCOMPARE(shown.size(), QSize(1, 1) * viewPerCanvas);
                QCOMPARE(shown.topLeft(), transform.ToView(canvas));
                // Every view pixel that shows the canvas pixel leads back to it, or below 100% to
                // the first canvas pixel of the block the view pixel stands for.
                for (const QPoint& corner : {shown.topLeft(), shown.bottomRight()}) {
                    const QPoint back = transform.ToCanvas(corner);
                    QVERIFY(back.x() <= x && x - back.x() < canvasPerView);
                    QVERIFY(back.y() <= y && y - back.y() < canvasPerView);
                    QCOMPARE(transform.ToCanvas(QRect(corner, QSize(1, 1))).size(), QSize(1, 1) * canvasPerView);
                }
            }
        // The margin: canvas pixel (0, 0) begins at view pixel (10, 10) at every level.
        QCOMPARE(transform.ToView(QPoint(0, 0)), QPoint(10, 10));
        QCOMPARE(transform.ToCanvas(QPoint(9, 9)), QPoint(-canvasPerView, -canvasPerView));
    }

    // A rectangle's image covers it both ways, at every level, an odd size included.
    void rectanglesCover() {
        const QRect canvasRects[] = {{0, 0, 3000, 3000}, {5, 7, 1, 1}, {-3, 2, 9, 13}, {401, 33, 17, 3}};
        const QRect viewRects[] = {{0, 0, 800, 600}, {11, 13, 1, 1}, {3, 4, 5, 7}};
        for (int level : CCanvasTransform::kLevels) {
            const CCanvasTransform transform(level);
            for (const QRect& r : canvasRects)
                QVERIFY2(transform.ToCanvas(transform.ToView(r)).contains(r), qPrintable(QString::number(level)));
            for (const QRect& r : viewRects)
                QVERIFY2(transform.ToView(transform.ToCanvas(r)).contains(r), qPrintable(QString::number(level)));
            QCOMPARE(transform.ToView(QRect()), QRect());
        }
        QCOMPARE(CCanvasTransform(25).ToView(QRect(0, 0, 3001, 3)).size(), QSize(751, 1));
        QCOMPARE(CCanvasTransform(800).ViewLength(3000), 24000);
    }

    // Up from 25% to 800% and down again, one level at a time; a level off the list is the one
    // below it.
    void levelsInOrder() {
        QList<int> up{25};
        for (std::optional<int> next = CCanvasTransform(25).NextLevel(); next;
             next = CCanvasTransform(*next).NextLevel())
            up.append(*next);
        QCOMPARE(up, (QList<int>{25, 50, 100, 200, 300, 400, 600, 800}));
        QList<int> down{800};
        for (std::optional<int> previous = CCanvasTransform(800).PreviousLevel(); previous;
             previous = CCanvasTransform(*previous).PreviousLevel())
            down.append(*previous);
        QCOMPARE(down, (QList<int>{800, 600, 400, 300, 200, 100, 50, 25}));
        QCOMPARE(CCanvasTransform(150).Percent(), 100);
        QCOMPARE(CCanvasTransform(10).Percent(), 25);
        QCOMPARE(CCanvasTransform(5000).Percent(), 800);
    }

    // Points far off the canvas give the nearest the integers hold, not a wrapped number.
    void farPointsDoNotWrap() {
        const CCanvasTransform transform(800);
        const int big = std::numeric_limits<int>::max();
        QCOMPARE(transform.ToView(QPoint(big, -big)), QPoint(big, std::numeric_limits<int>::min()));
        QVERIFY(CCanvasTransform(25).ToCanvas(QPoint(big, big)).x() == big);
    }
};

ZORVANE_TEST_MAIN(TestCanvasTransform)
#include "tst_canvastransform.moc"
