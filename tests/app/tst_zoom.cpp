#include "AppFixture.h"
#include "DocRecords.h"

#include "app/ChildFrame.h"
#include "core/Glyphs.h"
#include "framework/CommandIds.h"
#include "view/CanvasScrollArea.h"
#include "view/ZorvaneView.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QtTest/qtestspontaneevent.h>

#include <cmath>

Q_DECLARE_METATYPE(QList<QKeyCombination>)

// Each drawing window zooms on its own: the keys, the View menu's items and Ctrl+wheel change
// what the canvas looks like on the screen and where every cell is, for the pointer, the cell
// cursor and assistive technology alike.
class TestZoom : public QObject, private ZorvaneTest::CAppTest {
    Q_OBJECT
    CCanvasScrollArea* Scroller() const { return CCanvasScrollArea::Of(View()); }
    CZorvaneDoc* NewDrawing(int width, int height) { return m_fixture->NewShownDrawing(width, height); }
    QRect Seen() const { return View()->visibleRegion().boundingRect(); }
    // The canvas as the screen shows it.
    QImage Shown() const { return View()->grab(View()->CanvasRect()).toImage().convertToFormat(QImage::Format_RGB32); }
    void Choose(char ch) { m_fixture->ChooseCharacter(QString(QLatin1Char(ch))); }
    // A View menu item chosen as the user chooses it: its action, enabled by the route.
    void Menu(int id) {
        Frame()->UpdateCommandStates();
        QAction* action = Frame()->GetAction(id);
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        action->trigger();
    }
    void ZoomTo(int percent) {
        if (View()->GetZoom() != 100)
            Menu(ID_VIEW_ACTUAL_SIZE);
        for (int level = 100; level < percent; level = View()->GetZoom())
            Menu(ID_VIEW_ZOOM_IN);
        for (int level = 100; level > percent; level = View()->GetZoom())
            Menu(ID_VIEW_ZOOM_OUT);
        QCOMPARE(View()->GetZoom(), percent);
    }
    // The view point over a canvas point at a level, worked out here from the margin and the level.
    static QPoint Over(const QPointF& canvas, int percent) {
        const QPointF at = QPointF(10, 10) + canvas * percent / 100.0;
        return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
    }
    // The canvas point under a point of the screen at the view's level.
    QPointF CanvasUnder(const QPoint& global) const {
        return QPointF(View()->mapFromGlobal(global) - QPoint(10, 10)) * 100.0 / View()->GetZoom();
    }
    void Wheel(const QPoint& inView, int angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(inView, View()->mapToGlobal(inView), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(View(), &event);
    }

private slots:
    void init() { m_fixture = std::make_unique<ZorvaneTest::CAppFixture>(); }
    void cleanup() {
        for (CZorvaneDoc* doc : m_fixture->App().GetDocuments())
            doc->SetModifiedFlag(false);
        m_fixture.reset();
    }

    // Ctrl++ and Ctrl+= double the canvas on the screen, every canvas pixel a square of four;
    // Ctrl+- halves it, two by two canvas pixels a grey of their average; Ctrl+0 brings back the
    // canvas as it was. The title shows the level while it is not 100%, and the cell cursor follows.
    void keysZoom_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<int>("percent");
        QTest::newRow("Ctrl++") << QKeyCombination(Qt::ControlModifier, Qt::Key_Plus) << 200;
        QTest::newRow("Ctrl+=") << QKeyCombination(Qt::ControlModifier, Qt::Key_Equal) << 200;
        QTest::newRow("Ctrl+-") << QKeyCombination(Qt::ControlModifier, Qt::Key_Minus) << 50;
    }
    void keysZoom() {
        QFETCH(QKeyCombination, key);
        QFETCH(int, percent);
        Frame()->resize(900, 700);
        CZorvaneDoc* doc = NewDrawing(96, 64);
        QVERIFY(doc);
        doc->AddDrawPos(8, 16, '#');
        doc->AddDrawPos(43, 21, 'W');
        QTest::keyClick(View(), Qt::Key_Right);
        View()->clearFocus(); // the cursor's frame, one pixel wide at every level, stays out of the pictures
        // On a screen of two device pixels per pixel, 100% is already two by two of them.
        const QImage actual = Shown();
        QCOMPARE(actual.size(), QSize(96, 64) * View()->devicePixelRatio());
        const QRect cursor = View()->CellCursorRect();

        QTest::keyClick(View(), key.key(), key.keyboardModifiers());
        QCOMPARE(View()->GetZoom(), percent);
        QCOMPARE(Frame()->GetActiveFrame()->windowTitle(), QStringLiteral("Zorvane1 (%1%)").arg(percent));
        QCoreApplication::processEvents();
        const QImage zoomed = Shown();
        QCOMPARE(zoomed.size(), actual.size() * percent / 100);
        if (percent > 100) {
            QCOMPARE(zoomed, actual.scaled(zoomed.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        } else {
            // Each screen pixel the average of the two by two it stands for.
            for (int y = 0; y < zoomed.height(); ++y)
                for (int x = 0; x < zoomed.width(); ++x) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            sum += qGray(actual.pixel(2 * x + dx, 2 * y + dy));
                    QVERIFY2(std::abs(qGray(zoomed.pixel(x, y)) - sum / 4) <= 2,
                             qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
                }
        }
        // The cell cursor frames its cell at the new size.
        QCOMPARE(View()->CellCursorRect().adjusted(1, 1, -1, -1).size(), QSize(8, 16) * percent / 100);
        QCOMPARE(View()->CellCursorRect().topLeft(), Over(QPointF(8, 0), percent) - QPoint(1, 1));

        QTest::keyClick(View(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(View()->GetZoom(), 100);
        QCOMPARE(Frame()->GetActiveFrame()->windowTitle(), QStringLiteral("Zorvane1"));
        QCoreApplication::processEvents();
        QCOMPARE(Shown(), actual);
        QCOMPARE(View()->CellCursorRect(), cursor);
    }

    // A click stamps the cell under the pointer at every level, wherever in the cell it lands;
    // the eraser clears it again.
    void clickHitsTheCellUnderThePointer_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QPointF>("canvas");
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("200%, middle of a cell") << 200 << QPointF(28.5, 40.5) << QPoint(24, 32);
        QTest::newRow("200%, last pixel of a cell") << 200 << QPointF(31.5, 47.5) << QPoint(24, 32);
        QTest::newRow("200%, first pixel of a cell") << 200 << QPointF(32.2, 48.2) << QPoint(32, 48);
        QTest::newRow("50%, middle of a cell") << 50 << QPointF(28, 40) << QPoint(24, 32);
        QTest::newRow("50%, last pixels of a cell") << 50 << QPointF(30, 46) << QPoint(24, 32);
        QTest::newRow("25%, middle of a cell") << 25 << QPointF(28, 40) << QPoint(24, 32);
        QTest::newRow("300%") << 300 << QPointF(17.5, 15.9) << QPoint(16, 0);
        QTest::newRow("800%, far corner") << 800 << QPointF(199.9, 111.9) << QPoint(192, 96);
    }
    void clickHitsTheCellUnderThePointer() {
        QFETCH(int, percent);
        QFETCH(QPointF, canvas);
        QFETCH(QPoint, corner);
        Frame()->resize(900, 700);
        CZorvaneDoc* doc = NewDrawing(200, 120);
        QVERIFY(doc);
        ZoomTo(percent);
        const QPoint at = Over(canvas, percent);
        Scroller()->ShowRect(QRect(at, QSize(1, 1)));
        QVERIFY(Seen().contains(at));
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('#');
        QTest::mouseClick(View(), Qt::LeftButton, {}, at);
        QCOMPARE(Records(doc), (QList<SRecord>{{corner.x(), corner.y(), '#'}}));
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(QPoint(corner.x() / 8, corner.y() / 16)));
        if (percent >= 100) {
            // The glyph on the screen, each of its pixels a square of the level's size in device pixels.
            const int scale = percent / 100 * qRound(View()->devicePixelRatio());
            const QRect cell(Over(corner, percent), QSize(8, 16) * (percent / 100));
            const QImage shown = View()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
            const Glyphs::Rows& glyph = Glyphs::RowsOf('#');
            for (int r = 0; r < 16 * scale; ++r)
                for (int c = 0; c < 8 * scale; ++c)
                    QCOMPARE(shown.pixel(c, r) == qRgb(0, 0, 0),
                             bool((glyph[std::size_t(r / scale)] >> (7 - c / scale)) & 1));
        }
        QVERIFY(Frame()->OnCommand(ID_ERASER));
        QTest::mouseClick(View(), Qt::LeftButton, {}, at);
        QCOMPARE(doc->GetDrawPosCount(), 0);
    }

    // A drag at 300% stamps every cell it passes once, as at 100%.
    void dragAtAWholeLevel() {
        Frame()->resize(900, 700);
        CZorvaneDoc* doc = NewDrawing(200, 120);
        QVERIFY(doc);
        ZoomTo(300);
        Scroller()->ShowRect(QRect(0, 0, 1, 1));
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('o');
        const QPoint from = Over(QPointF(4, 20), 300);
        const QPoint to = Over(QPointF(36, 20), 300);
        QTest::mousePress(View(), Qt::LeftButton, {}, from);
        QTest::mouseMove(View(), to);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, to);
        QCOMPARE(Records(doc),
                 (QList<SRecord>{{0, 16, 'o'}, {8, 16, 'o'}, {16, 16, 'o'}, {24, 16, 'o'}, {32, 16, 'o'}}));
    }

    // Ctrl+wheel zooms about the pointer: the canvas point under it stays under it, and a click
    // there afterwards stamps the cell under it. Without Ctrl the wheel scrolls.
    void ctrlWheelKeepsThePointUnderThePointer_data() {
        QTest::addColumn<QList<int>>("turns");
        QTest::addColumn<QPointF>("place"); // where in the window, as fractions of its width and height
        QTest::addColumn<int>("percent");
        QTest::newRow("a notch up") << QList<int>{120} << QPointF(0.3, 0.4) << 200;
        QTest::newRow("a notch down") << QList<int>{-120} << QPointF(0.7, 0.2) << 50;
        QTest::newRow("three notches up") << QList<int>{120, 120, 120} << QPointF(0.5, 0.5) << 400;
        QTest::newRow("a fine wheel's steps") << QList<int>{40, 40, 40, 40} << QPointF(0.9, 0.9) << 200;
        QTest::newRow("up, then down twice") << QList<int>{120, -120, -120} << QPointF(0.1, 0.6) << 50;
    }
    void ctrlWheelKeepsThePointUnderThePointer() {
        QFETCH(QList<int>, turns);
        QFETCH(QPointF, place);
        QFETCH(int, percent);
        Frame()->resize(800, 600);
        CZorvaneDoc* doc = NewDrawing(3000, 3000);
        QVERIFY(doc);
        QScrollBar* bars[] = {Scroller()->horizontalScrollBar(), Scroller()->verticalScrollBar()};
        bars[0]->setValue(1000);
        bars[1]->setValue(1200);
        const QSize room = Scroller()->viewport()->size();
        const QPoint global =
            Scroller()->viewport()->mapToGlobal(QPoint(int(room.width() * place.x()), int(room.height() * place.y())));
        const QPointF before = CanvasUnder(global);
        for (int turn : turns)
            Wheel(View()->mapFromGlobal(global), turn, Qt::ControlModifier);
        QCOMPARE(View()->GetZoom(), percent);
        const QPointF after = CanvasUnder(global);
        const double pixel = 100.0 / percent; // one screen pixel in canvas pixels
        QVERIFY2(std::abs(after.x() - before.x()) <= pixel && std::abs(after.y() - before.y()) <= pixel,
                 qPrintable(QStringLiteral("(%1, %2) moved to (%3, %4)")
                                .arg(before.x())
                                .arg(before.y())
                                .arg(after.x())
                                .arg(after.y())));
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('x');
        QTest::mouseClick(View(), Qt::LeftButton, {}, View()->mapFromGlobal(global));
        const QList<SRecord> stamped = Records(doc);
        QCOMPARE(stamped.size(), 1);
        QCOMPARE(QPoint(stamped.first().x / 8, stamped.first().y / 16),
                 QPoint(int(after.x()) / 8, int(after.y()) / 16));

        // The wheel alone still scrolls.
        const int top = bars[1]->value();
        Wheel(View()->mapFromGlobal(global), -120, {});
        QCOMPARE(View()->GetZoom(), percent);
        QVERIFY(bars[1]->value() > top || bars[1]->value() == bars[1]->maximum());
    }

    // A touchpad pinch zooms a level once the fingers have spread (or closed) half the way to it,
    // about the point between them, which stays put.
    void pinchZoomsAboutTheFingers_data() {
        QTest::addColumn<QList<qreal>>("steps"); // the scale changes the touchpad reports
        QTest::addColumn<int>("percent");
        QTest::newRow("spread a little: no step") << QList<qreal>{0.2} << 100;
        QTest::newRow("spread by half: one level") << QList<qreal>{0.3, 0.2} << 200;
        QTest::newRow("spread far: two levels") << QList<qreal>{0.6, 0.4} << 300;
        QTest::newRow("closed by a third: one level down") << QList<qreal>{-0.2, -0.2} << 50;
    }
    void pinchZoomsAboutTheFingers() {
        QFETCH(QList<qreal>, steps);
        QFETCH(int, percent);
        Frame()->resize(800, 600);
        QVERIFY(NewDrawing(3000, 3000));
        Scroller()->horizontalScrollBar()->setValue(700);
        Scroller()->verticalScrollBar()->setValue(900);
        const QPoint global = View()->mapToGlobal(Seen().topLeft() + QPoint(300, 200));
        const QPointF before = CanvasUnder(global);
        const auto send = [&](Qt::NativeGestureType type, qreal value) {
            const QPointF at = View()->mapFromGlobal(QPointF(global));
            QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, global, value,
                                      QPointF());
            QSpontaneKeyEvent::setSpontaneous(&event);
            qApp->notify(View(), &event);
        };
        send(Qt::BeginNativeGesture, 0);
        for (qreal step : steps)
            send(Qt::ZoomNativeGesture, step);
        send(Qt::EndNativeGesture, 0);
        QCOMPARE(View()->GetZoom(), percent);
        const QPointF after = CanvasUnder(global);
        const double pixel = 100.0 / percent;
        QVERIFY(std::abs(after.x() - before.x()) <= pixel && std::abs(after.y() - before.y()) <= pixel);
    }

    // The cell cursor's keys scroll just enough to keep its cell in sight at every level, and the
    // cell under the cursor is the one Insert stamps.
    void cursorStaysInSight_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QPoint>("cell");
        const QKeyCombination ctrlEnd(Qt::ControlModifier, Qt::Key_End);
        QTest::newRow("400%, Ctrl+End") << 400 << QList<QKeyCombination>{ctrlEnd} << QPoint(374, 186);
        QTest::newRow("800%, arrows") << 800 << QList<QKeyCombination>(30, Qt::Key_Right) << QPoint(30, 0);
        QTest::newRow("50%, Ctrl+End then up") << 50 << QList<QKeyCombination>{ctrlEnd, Qt::Key_Up} << QPoint(374, 185);
    }
    void cursorStaysInSight() {
        QFETCH(int, percent);
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QPoint, cell);
        Frame()->resize(800, 600);
        CZorvaneDoc* doc = NewDrawing(3000, 3000);
        QVERIFY(doc);
        ZoomTo(percent);
        View()->setFocus(Qt::TabFocusReason);
        for (const QKeyCombination& key : keys) {
            QTest::keyClick(View(), key.key(), key.keyboardModifiers());
            QVERIFY(Seen().contains(View()->CellCursorRect()));
        }
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(cell));
        QCOMPARE(View()->CellCursorRect().adjusted(1, 1, -1, -1),
                 QRect(Over(QPointF(cell.x() * 8, cell.y() * 16), percent), QSize(8, 16) * percent / 100));
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('+');
        QTest::keyClick(View(), Qt::Key_Insert);
        QCOMPARE(Records(doc), (QList<SRecord>{{cell.x() * 8, cell.y() * 16, '+'}}));
    }

    // The ends of the levels: Zoom In stops at 800%, Zoom Out at 25%; Actual Size is offered
    // only away from 100%.
    void levelsEndAt25And800() {
        Frame()->resize(900, 700);
        QVERIFY(NewDrawing(40, 32));
        const QList<int> up{200, 300, 400, 600, 800};
        for (int level : up) {
            Menu(ID_VIEW_ZOOM_IN);
            QCOMPARE(View()->GetZoom(), level);
        }
        Frame()->UpdateCommandStates();
        QVERIFY(!Frame()->GetAction(ID_VIEW_ZOOM_IN)->isEnabled());
        QTest::keyClick(View(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(View()->GetZoom(), 800);
        Menu(ID_VIEW_ACTUAL_SIZE);
        Frame()->UpdateCommandStates();
        QVERIFY(!Frame()->GetAction(ID_VIEW_ACTUAL_SIZE)->isEnabled());
        Menu(ID_VIEW_ZOOM_OUT);
        Menu(ID_VIEW_ZOOM_OUT);
        QCOMPARE(View()->GetZoom(), 25);
        Frame()->UpdateCommandStates();
        QVERIFY(!Frame()->GetAction(ID_VIEW_ZOOM_OUT)->isEnabled());
        QCOMPARE(View()->CanvasRect().size(), QSize(10, 8));
    }

    // Fit Drawing in Window takes the largest level that shows the whole canvas in the window.
    void fitDrawingInWindow_data() {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("percent");
        QTest::newRow("small: enlarged") << QSize(100, 50) << 600;
        QTest::newRow("wide: reduced") << QSize(1000, 400) << 50;
        QTest::newRow("huge: the smallest level") << QSize(3000, 3000) << 25;
    }
    void fitDrawingInWindow() {
        QFETCH(QSize, canvas);
        QFETCH(int, percent);
        Frame()->resize(800, 600);
        QVERIFY(NewDrawing(canvas.width(), canvas.height()));
        Frame()->GetActiveFrame()->resize(750, 500);
        QCoreApplication::processEvents();
        Menu(ID_VIEW_ZOOM_FIT);
        QCOMPARE(View()->GetZoom(), percent);
        QCoreApplication::processEvents();
        if (percent > 25) {
            QVERIFY(Seen().contains(View()->CanvasRect()));
            QVERIFY(!Scroller()->horizontalScrollBar()->isVisible());
            QVERIFY(!Scroller()->verticalScrollBar()->isVisible());
        }
    }

    // Each window has its own level: a second window on the drawing starts at 100% and keeps it
    // while the first zooms; both show the same drawing.
    void eachWindowHasItsOwnLevel() {
        Frame()->resize(900, 700);
        CZorvaneDoc* doc = NewDrawing(64, 32);
        QVERIFY(doc);
        CZorvaneView* first = View();
        QTest::keyClick(first, Qt::Key_Plus, Qt::ControlModifier);
        Menu(ID_WINDOW_NEW);
        CZorvaneView* second = View();
        QVERIFY(second != first);
        QCOMPARE(second->GetZoom(), 100);
        QCOMPARE(first->GetZoom(), 200);
        QTest::keyClick(second, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(second->GetZoom(), 50);
        QCOMPARE(first->GetZoom(), 200);
        QCOMPARE(Frame()->GetActiveFrame()->windowTitle(), QStringLiteral("Zorvane1:2 (50%)"));
    }

    // The canvas's character rectangles for assistive technology are the cells on the screen at
    // every level, and a point on the screen finds its cell.
    void accessibleRectanglesScale_data() {
        QTest::addColumn<int>("percent");
        QTest::newRow("200%") << 200;
        QTest::newRow("400%") << 400;
        QTest::newRow("50%") << 50;
        QTest::newRow("25%") << 25;
    }
    void accessibleRectanglesScale() {
        QFETCH(int, percent);
        Frame()->resize(900, 700);
        QVERIFY(NewDrawing(96, 64)); // 12 columns, 13 places per line
        QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(View());
        QVERIFY(canvas && canvas->textInterface());
        QAccessibleTextInterface* text = canvas->textInterface();
        const int offset = 2 * 13 + 3;
        QCOMPARE(text->characterRect(offset), QRect(View()->mapToGlobal(QPoint(34, 42)), QSize(8, 16)));
        ZoomTo(percent);
        Scroller()->ShowRect(QRect(0, 0, 1, 1));
        const QRect cell = text->characterRect(offset);
        QCOMPARE(cell, QRect(View()->mapToGlobal(Over(QPointF(24, 32), percent)), QSize(8, 16) * percent / 100));
        QCOMPARE(text->offsetAtPoint(cell.center()), offset);
        QCOMPARE(text->characterRect(13 + 12).size(), QSize(0, 16 * percent / 100)); // a line's end
    }
};

ZORVANE_TEST_MAIN(TestZoom)
#include "tst_zoom.moc"
