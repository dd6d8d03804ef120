#include "AppFixture.h"
#include "DocRecords.h"

#include "core/Glyphs.h"
#include "framework/CommandIds.h"
#include "view/CanvasScrollArea.h"
#include "view/ZorvaneView.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/qtestspontaneevent.h>

// A drawing window smaller than its canvas scrolls; every tool, the cell cursor, the menu and the
// screen reader's rectangles keep to canvas coordinates whatever the scroll position.
class TestScrollingCanvas : public QObject, private ZorvaneTest::CAppTest {
    Q_OBJECT
    CCanvasScrollArea* Scroller() const { return CCanvasScrollArea::Of(View()); }
    QScrollBar* Bar(Qt::Orientation side) const {
        return side == Qt::Horizontal ? Scroller()->horizontalScrollBar() : Scroller()->verticalScrollBar();
    }
    CZorvaneDoc* NewDrawing(int width, int height) { return m_fixture->NewShownDrawing(width, height); }
    // What of the view the user sees, in the view's coordinates.
    QRect Seen() const { return View()->visibleRegion().boundingRect(); }
    // A wheel turn or a touchpad's swipe over the canvas, delivered as the desktop delivers it: to
    // the widget under the pointer, passed on to its parents while nobody takes it.
    void Wheel(const QPoint& angle, Qt::KeyboardModifiers modifiers = {}, const QPoint& pixels = {},
               Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        const QPointF at = Seen().center();
        QWheelEvent event(at, View()->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, phase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(View(), &event);
    }
    // Turns the wheel down (and with Shift, to the right) until the view's far corner shows.
    void WheelToTheFarCorner() {
        for (int turn = 0; turn < 200 && Bar(Qt::Vertical)->value() < Bar(Qt::Vertical)->maximum(); ++turn)
            Wheel(QPoint(0, -120));
        for (int turn = 0; turn < 200 && Bar(Qt::Horizontal)->value() < Bar(Qt::Horizontal)->maximum(); ++turn)
            Wheel(QPoint(0, -120), Qt::ShiftModifier);
    }
    void Choose(char ch) { m_fixture->ChooseCharacter(QString(QLatin1Char(ch))); }
    // The cell cursor's cell in the view's coordinates, without its frame.
    QRect CursorCell() const { return View()->CellCursorRect().adjusted(1, 1, -1, -1); }

private slots:
    void init() { m_fixture = std::make_unique<ZorvaneTest::CAppFixture>(); }
    void cleanup() {
        for (CZorvaneDoc* doc : m_fixture->App().GetDocuments())
            doc->SetModifiedFlag(false);
        m_fixture.reset();
    }

    // A window that shows the canvas and its margin has no scroll bars and the view as it always
    // was; one pixel less either way, and the bar of that side appears.
    void scrollBarsOnlyWhereTheWindowIsSmaller() {
        Frame()->resize(900, 700);
        QVERIFY(NewDrawing(200, 120));
        CChildFrame* window = Frame()->GetActiveFrame();
        QCOMPARE(window->size(), QSize(230, 170));
        QVERIFY(!Bar(Qt::Horizontal)->isVisible());
        QVERIFY(!Bar(Qt::Vertical)->isVisible());
        QCOMPARE(View()->CanvasRect(), QRect(10, 10, 200, 120));
        QVERIFY(Seen().contains(QRect(0, 0, 220, 140)));

        const QSize inner = Scroller()->size();
        const QSize least(220, 140);
        window->resize(window->size() - (inner - least));
        QTRY_COMPARE(Scroller()->size(), least);
        QVERIFY(!Bar(Qt::Horizontal)->isVisible());
        QVERIFY(!Bar(Qt::Vertical)->isVisible());
        window->resize(window->size() - QSize(1, 0));
        QTRY_VERIFY(Bar(Qt::Horizontal)->isVisible());
        window->resize(window->size() + QSize(1, 0) - QSize(0, 1));
        QTRY_VERIFY(Bar(Qt::Vertical)->isVisible());
        QVERIFY(!Bar(Qt::Horizontal)->isVisible() || Scroller()->viewport()->width() < 220);
    }

    // The wheel scrolls down, Shift+wheel and a sideways swipe to the right, a touchpad by its
    // pixels; the view keeps its coordinates.
    void wheelAndTouchpad_data() {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPoint>("pixels");
        QTest::addColumn<int>("phase");
        QTest::addColumn<Qt::Orientation>("side");
        QTest::newRow("wheel") << QPoint(0, -120) << 0 << QPoint() << int(Qt::NoScrollPhase) << Qt::Vertical;
        QTest::newRow("Shift+wheel") << QPoint(0, -120) << int(Qt::ShiftModifier) << QPoint() << int(Qt::NoScrollPhase)
                                     << Qt::Horizontal;
        QTest::newRow("a wheel that tilts")
            << QPoint(-120, 0) << 0 << QPoint() << int(Qt::NoScrollPhase) << Qt::Horizontal;
        QTest::newRow("two fingers down")
            << QPoint(0, -60) << 0 << QPoint(0, -40) << int(Qt::ScrollUpdate) << Qt::Vertical;
        QTest::newRow("two fingers sideways")
            << QPoint(-60, 0) << 0 << QPoint(-40, 0) << int(Qt::ScrollUpdate) << Qt::Horizontal;
    }
    void wheelAndTouchpad() {
        QFETCH(QPoint, angle);
        QFETCH(int, modifiers);
        QFETCH(QPoint, pixels);
        QFETCH(int, phase);
        QFETCH(Qt::Orientation, side);
        Frame()->resize(800, 600);
        QVERIFY(NewDrawing(3000, 3000));
        QTRY_VERIFY(Bar(Qt::Horizontal)->isVisible() && Bar(Qt::Vertical)->isVisible());
        const QRect before = Seen();
        Wheel(angle, Qt::KeyboardModifiers(modifiers), pixels, Qt::ScrollPhase(phase));
        const Qt::Orientation other = side == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
        QVERIFY(Bar(side)->value() > 0);
        QCOMPARE(Bar(other)->value(), 0);
        const QPoint moved = side == Qt::Horizontal ? QPoint(Bar(side)->value(), 0) : QPoint(0, Bar(side)->value());
        QCOMPARE(Seen(), before.translated(moved));
        QCOMPARE(View()->CanvasRect(), QRect(10, 10, 3000, 3000));
    }

    // Tile three drawings; in the one cut off, scroll to the far corner and stamp there: the
    // stamp lands in the corner cell, on screen and in the export.
    void stampInTheFarCornerOfATiledWindow() {
        Frame()->resize(800, 700);
        for (int i = 0; i < 3; ++i)
            QVERIFY(NewDrawing(1000, 400));
        CZorvaneDoc* doc = Frame()->GetFrames().at(2)->GetDocument();
        Frame()->UpdateCommandStates();
        Frame()->GetAction(ID_WINDOW_TILE_HORZ)->trigger();
        Frame()->MdiArea()->setActiveSubWindow(Frame()->GetFrames().at(2));
        QCOMPARE(View()->GetDocument(), doc);
        const QPoint corner = View()->CanvasRect().bottomRight(); // canvas pixel (999, 399)
        QVERIFY(!Seen().contains(corner));

        WheelToTheFarCorner();
        QVERIFY(Bar(Qt::Vertical)->value() > 0 && Bar(Qt::Horizontal)->value() > 0);
        QVERIFY(Seen().contains(corner));
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('#');
        QTest::mouseClick(View(), Qt::LeftButton, {}, corner);
        QCOMPARE(Records(doc), (QList<SRecord>{{992, 384, '#'}}));
        const QImage shown = View()
                                 ->grab(QRect(View()->CanvasRect().topLeft() + QPoint(992, 384), QSize(8, 16)))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const Glyphs::Rows& glyph = Glyphs::RowsOf('#');
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 8; ++c)
                QCOMPARE(shown.pixel(c, r) == qRgb(0, 0, 0), bool((glyph[std::size_t(r)] >> (7 - c)) & 1));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("corner.txt"));
        const ZorvaneTest::CFileAnswer chooser([&](const SFileDialogRequest&) { return path; }, m_fixture->Services());
        QVERIFY(Frame()->OnCommand(ID_EXPORT_TEXT));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.at(24), QByteArray(124, ' ') + "#\r");
    }

    // The cell cursor's keys scroll just enough to keep its cell in sight, whatever the key.
    void cursorStaysInView_data() {
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QPoint>("cell");
        const QKeyCombination ctrlEnd(Qt::ControlModifier, Qt::Key_End);
        const QKeyCombination ctrlHome(Qt::ControlModifier, Qt::Key_Home);
        QTest::newRow("End") << QList<QKeyCombination>{Qt::Key_End} << QPoint(374, 0);
        QTest::newRow("Ctrl+End") << QList<QKeyCombination>{ctrlEnd} << QPoint(374, 186);
        QTest::newRow("Ctrl+End, Ctrl+Home") << QList<QKeyCombination>{ctrlEnd, ctrlHome} << QPoint(0, 0);
        QTest::newRow("End, Home") << QList<QKeyCombination>{ctrlEnd, Qt::Key_Home} << QPoint(0, 186);
        QTest::newRow("arrows past the window's edge")
            << QList<QKeyCombination>(60, Qt::Key_Down) + QList<QKeyCombination>(120, Qt::Key_Right) << QPoint(120, 60);
        QTest::newRow("typing past the window's edge") << QList<QKeyCombination>(150, Qt::Key_A) << QPoint(150, 0);
    }
    void cursorStaysInView() {
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QPoint, cell);
        Frame()->resize(800, 600);
        QVERIFY(NewDrawing(3000, 3000));
        View()->setFocus(Qt::TabFocusReason);
        for (const QKeyCombination& key : keys) {
            QTest::keyClick(View(), key.key(), key.keyboardModifiers());
            const QRect shown = CursorCell();
            QVERIFY2(Seen().contains(shown),
                     qPrintable(QStringLiteral("cell at %1, %2 out of sight").arg(shown.x()).arg(shown.y())));
        }
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(cell));
        QVERIFY(Seen().contains(View()->CellCursorRect()));
        // Just enough: the cursor's frame touches the edge it came to.
        const QRect seen = Seen();
        const QRect frame = View()->CellCursorRect();
        QVERIFY(frame.top() == seen.top() || frame.bottom() == seen.bottom() || Bar(Qt::Vertical)->value() == 0);
        QVERIFY(frame.left() == seen.left() || frame.right() == seen.right() || Bar(Qt::Horizontal)->value() == 0);
    }

    // Page Down and Page Up move by the rows in sight, and scroll by as much.
    void pageKeysMoveByTheRowsInSight() {
        Frame()->resize(800, 600);
        QVERIFY(NewDrawing(3000, 3000));
        View()->setFocus(Qt::TabFocusReason);
        const auto rowsInSight = [this] { return Seen().intersected(View()->CanvasRect()).height() / 16; };
        int row = 0;
        for (int press = 0; press < 3; ++press) {
            const int page = rowsInSight();
            QVERIFY(page > 5);
            QTest::keyClick(View(), Qt::Key_PageDown);
            row += page;
            QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(QPoint(0, row)));
            QVERIFY(Seen().contains(CursorCell()));
        }
        QTest::keyClick(View(), Qt::Key_End, Qt::ControlModifier);
        const int page = rowsInSight();
        QTest::keyClick(View(), Qt::Key_PageUp);
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(QPoint(374, 186 - page)));
        QVERIFY(Seen().contains(CursorCell()));
    }

    // A drag held past the window's edge scrolls toward the pointer, with any tool, faster the further
    // out it is; the stroke goes on into the cells that come into sight, and never into cells unseen.
    void dragPastTheEdgeScrolls_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<Qt::Orientation>("side");
        QTest::newRow("pen, down") << int(ID_PEN) << Qt::Vertical;
        QTest::newRow("pen, to the right") << int(ID_PEN) << Qt::Horizontal;
        QTest::newRow("eraser, down") << int(ID_ERASER) << Qt::Vertical;
        QTest::newRow("no tool, to the right") << 0 << Qt::Horizontal;
    }
    void dragPastTheEdgeScrolls() {
        QFETCH(int, tool);
        QFETCH(Qt::Orientation, side);
        Frame()->resize(800, 600);
        CZorvaneDoc* doc = NewDrawing(3000, 3000);
        QVERIFY(doc);
        const bool down = side == Qt::Vertical;
        // The drag runs along column 30 or row 20; the cells along it hold an 'o' to erase.
        const auto along = [down](int x, int y) { return down ? y / 16 : x / 8; };
        for (int i = 0; i < (down ? 3000 / 16 : 3000 / 8); ++i)
            doc->AddDrawPos(down ? 8 * 30 : 8 * i, down ? 16 * i : 16 * 20, 'o');
        if (tool != 0)
            QVERIFY(Frame()->OnCommand(tool));
        Choose('#');
        const QRect seen = Seen();
        const QPoint canvas = View()->CanvasRect().topLeft();
        const QPoint start = down ? QPoint(canvas.x() + 8 * 30 + 4, seen.bottom() - 40)
                                  : QPoint(seen.right() - 40, canvas.y() + 16 * 20 + 8);
        const QPoint direction = down ? QPoint(0, 1) : QPoint(1, 0);
        const QPoint edge = down ? QPoint(start.x(), seen.bottom()) : QPoint(seen.right(), start.y());
        QScrollBar* bar = Bar(side);
        QTest::mousePress(View(), Qt::LeftButton, {}, start);
        QTest::mouseMove(View(), edge + 20 * direction); // over the scroll bar
        QTRY_VERIFY(bar->value() > 0);
        QTest::qWait(300);
        const int near = bar->value();
        // The pointer has stayed put on the screen while the view moved under it; now further out.
        const QPoint screenEdge = View()->mapToGlobal(edge) + bar->value() * direction;
        QTest::mouseMove(View(), View()->mapFromGlobal(screenEdge + 120 * direction));
        QTest::qWait(300);
        const int far = bar->value() - near;
        QTest::mouseRelease(View(), Qt::LeftButton, {}, View()->mapFromGlobal(screenEdge + 120 * direction));
        QVERIFY2(far > near, qPrintable(QStringLiteral("%1 pixels, then %2 further out").arg(near).arg(far)));
        const int reached = bar->value();
        QTest::qWait(100);
        QCOMPARE(bar->value(), reached); // the release stops it

        // Every cell from the press to the edge now in sight, and none past it.
        const QPoint lastSeen = (down ? QPoint(0, Seen().bottom()) : QPoint(Seen().right(), 0)) - canvas;
        const int first = along(start.x() - canvas.x(), start.y() - canvas.y());
        const int last = along(lastSeen.x(), lastSeen.y());
        QVERIFY(last > first + 20);
        QList<int> changed;
        for (int i = 0; i < (down ? 3000 / 16 : 3000 / 8); ++i) {
            const int x = down ? 8 * 30 : 8 * i;
            const int y = down ? 16 * i : 16 * 20;
            if (!doc->IsCharAt(x, y, 'o') || doc->IsCharAt(x, y, '#'))
                changed.append(i);
        }
        QList<int> expected;
        for (int i = first; tool != 0 && i <= last; ++i)
            expected.append(i);
        QCOMPARE(changed, expected);
    }

    // Page Down and Page Up scroll a page, as a text editor does: the cursor keeps its place on the
    // screen, from the first press on.
    void pageKeysKeepTheCursorsPlace() {
        Frame()->resize(800, 600);
        QVERIFY(NewDrawing(3000, 3000));
        View()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(View(), Qt::Key_Down);
        const QPoint place = CursorCell().topLeft() - Seen().topLeft();
        const int page = Seen().intersected(View()->CanvasRect()).height() / 16;
        for (const int key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp}) {
            const int before = Bar(Qt::Vertical)->value();
            QTest::keyClick(View(), Qt::Key(key));
            QCOMPARE(Bar(Qt::Vertical)->value(), before + (key == Qt::Key_PageDown ? page : -page) * 16);
            QCOMPARE(CursorCell().topLeft() - Seen().topLeft(), place);
        }
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(QPoint(0, 5 + page)));
    }

    // Ctrl+Home and the first column or row bring the margin before the canvas into view too.
    void ctrlHomeShowsTheMargin() {
        Frame()->resize(800, 600);
        QVERIFY(NewDrawing(3000, 3000));
        View()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(View(), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(Bar(Qt::Vertical)->value() > 0 && Bar(Qt::Horizontal)->value() > 0);
        QTest::keyClick(View(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(Bar(Qt::Horizontal)->value(), 0);
        QCOMPARE(Bar(Qt::Vertical)->value(), 0);
    }

    // The focus passing out of the canvas and back by Tab never moves the view; a canvas that takes
    // the focus from the keyboard brings its cursor into sight, a click takes it where it is.
    void focusNeverMovesTheView_data() {
        QTest::addColumn<QPoint>("wheel"); // turned before the focus goes out
        QTest::newRow("cursor in sight") << QPoint();
        QTest::newRow("cursor scrolled out of sight") << QPoint(0, -120 * 10);
    }
    void focusNeverMovesTheView() {
        QFETCH(QPoint, wheel);
        Frame()->resize(800, 600);
        QVERIFY(NewDrawing(3000, 3000));
        View()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), View());
        for (int turn = 0; turn < wheel.y() / -120; ++turn)
            Wheel(QPoint(0, -120));
        const QPoint scrolled(Bar(Qt::Horizontal)->value(), Bar(Qt::Vertical)->value());
        QCOMPARE(Seen().contains(CursorCell()), wheel.isNull());

        QTest::keyClick(View(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != View());
        QCOMPARE(QPoint(Bar(Qt::Horizontal)->value(), Bar(Qt::Vertical)->value()), scrolled);
        for (int i = 0; i < 20 && QApplication::focusWidget() != View(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), View());
        QVERIFY(Seen().contains(View()->CellCursorRect()));
        if (wheel.isNull())
            QCOMPARE(QPoint(Bar(Qt::Horizontal)->value(), Bar(Qt::Vertical)->value()), scrolled);

        // A click gives the focus where it lands, without a jump.
        QTest::keyClick(View(), Qt::Key_Tab);
        for (int turn = 0; turn < 10; ++turn)
            Wheel(QPoint(0, -120));
        const QPoint before(Bar(Qt::Horizontal)->value(), Bar(Qt::Vertical)->value());
        QTest::mouseClick(View(), Qt::LeftButton, {}, Seen().center());
        QCOMPARE(QApplication::focusWidget(), View());
        QCOMPARE(QPoint(Bar(Qt::Horizontal)->value(), Bar(Qt::Vertical)->value()), before);
    }

    // Scrolled to the far corner, the screen reader's rectangles, the menu key's menu and a click
    // all find the cells where they are on the screen.
    void canvasCoordinatesWhileScrolled() {
        Frame()->resize(800, 600);
        QVERIFY(NewDrawing(3000, 3000));
        View()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(View(), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(Bar(Qt::Vertical)->value() > 0 && Bar(Qt::Horizontal)->value() > 0);

        QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(View());
        QVERIFY(canvas && canvas->textInterface());
        const int offset = canvas->textInterface()->cursorPosition();
        QCOMPARE(offset, 186 * 376 + 374);
        const QRect reported = canvas->textInterface()->characterRect(offset);
        QCOMPARE(reported, QRect(View()->mapToGlobal(CursorCell().topLeft()), QSize(8, 16)));
        const QRect viewport(Scroller()->viewport()->mapToGlobal(QPoint(0, 0)), Scroller()->viewport()->size());
        QVERIFY(viewport.contains(reported));
        QCOMPARE(canvas->textInterface()->offsetAtPoint(reported.center()), offset);

        QPoint menuAt;
        const ZorvaneTest::CPopupAnswer popup(
            [&menuAt](QMenu&, const QPoint& at) -> QAction* {
                menuAt = at;
                return nullptr;
            },
            m_fixture->Services());
        QTest::keyClick(View(), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(menuAt, View()->mapToGlobal(View()->CellCursorRect().bottomLeft()));
        QVERIFY(viewport.contains(menuAt));

        QVERIFY(Frame()->OnCommand(ID_ERASER));
        CZorvaneDoc* doc = View()->GetDocument();
        doc->AddDrawPos(2992, 2976, 'e');
        QTest::mouseClick(View(), Qt::LeftButton, {}, CursorCell().center());
        QCOMPARE(doc->GetDrawPosCount(), 0);
    }
};

ZORVANE_TEST_MAIN(TestScrollingCanvas)
#include "tst_scrollingcanvas.moc"
