#include "AppFixture.h"
#include "MessageRecorder.h"
#include "framework/CommandIds.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTranslator>

// The document windows inside the main frame: the Window menu's Cascade and Tile, the window keys,
// the window menu of a document window, and the questions on the way out.
class TestDocumentWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<ZorvaneTest::CAppFixture> m_fixture;

    CMainFrame* Frame() const { return m_fixture->Frame(); }
    QMdiArea* Area() const { return Frame()->MdiArea(); }
    CZorvaneDoc* NewDrawing(const QSize& canvas) { return m_fixture->NewDrawing(canvas.width(), canvas.height()); }
    // A menu command, as the user chooses it.
    void Choose(int id) {
        Frame()->UpdateCommandStates();
        QVERIFY(Frame()->GetAction(id)->isEnabled());
        Frame()->GetAction(id)->trigger();
    }
    // The room the MDI area has for windows, once no scroll bar shows; empty while one does.
    QSize Room() const {
        const auto noScrollBars = [this] {
            return !Area()->horizontalScrollBar()->isVisible() && !Area()->verticalScrollBar()->isVisible();
        };
        return QTest::qWaitFor(noScrollBars) ? Area()->viewport()->size() : QSize();
    }
    // Chooses the nth window (from 1) from the Window menu's list, the menu open as the user opens it.
    void ChooseWindow(int number) {
        QMenu* windowMenu = nullptr;
        for (QAction* item : Frame()->menuBar()->actions())
            if (item->menu() && item->menu()->actions().contains(Frame()->GetAction(ID_WINDOW_NEW)))
                windowMenu = item->menu();
        QVERIFY(windowMenu);
        windowMenu->popup(Frame()->mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(windowMenu->isVisible());
        QAction* chosen = nullptr;
        for (QAction* item : windowMenu->actions())
            if (item->text().startsWith(QStringLiteral("&%1 ").arg(number)))
                chosen = item;
        QVERIFY(chosen);
        windowMenu->close();
        chosen->trigger();
    }
    // The height of a document window's title bar with its border: the view's place in its frame.
    static int TitleStep(const CChildFrame* frame) { return frame->widget()->y(); }

private slots:
    void init() { m_fixture = std::make_unique<ZorvaneTest::CAppFixture>(); }
    void cleanup() {
        for (CZorvaneDoc* doc : m_fixture->App().GetDocuments())
            doc->SetModifiedFlag(false);
        m_fixture.reset();
    }

    void cascade_data() {
        QTest::addColumn<QSize>("mainFrame");
        QTest::addColumn<QList<QSize>>("canvases");
        QTest::addColumn<int>("cut");          // the window cut to the area, or -1
        QTest::addColumn<bool>("newDiagonal"); // some window starts again at the top-left corner
        QTest::newRow("three drawings that fit keep their size")
            << QSize(900, 700) << QList<QSize>{{300, 120}, {300, 120}, {300, 120}} << -1 << false;
        QTest::newRow("a drawing larger than the area is cut to it")
            << QSize(640, 520) << QList<QSize>{{200, 100}, {2000, 1500}, {200, 100}} << 1 << false;
        QTest::newRow("more drawings than one diagonal holds")
            << QSize(520, 420) << QList<QSize>(9, QSize(200, 160)) << -1 << true;
        QTest::newRow("wide, short drawings start a new diagonal by their width")
            << QSize(640, 520) << QList<QSize>(6, QSize(560, 40)) << -1 << true;
    }
    // Cascade lays the windows diagonally from the top-left corner, the active one on top; none is
    // shrunk below its canvas while the area can show it.
    void cascade() {
        QFETCH(QSize, mainFrame);
        QFETCH(QList<QSize>, canvases);
        QFETCH(int, cut);
        QFETCH(bool, newDiagonal);
        Frame()->resize(mainFrame);
        for (const QSize& canvas : canvases)
            QVERIFY(NewDrawing(canvas));
        const QList<CChildFrame*> frames = Frame()->GetFrames();
        QCOMPARE(frames.size(), canvases.size());
        CChildFrame* active = Frame()->GetActiveFrame();
        // Each window somewhere else first, so the arrangement has something to do.
        for (qsizetype i = 0; i < frames.size(); ++i)
            frames.at(i)->move(static_cast<int>(7 + 3 * i), static_cast<int>(11 + 2 * i));

        Choose(ID_WINDOW_CASCADE);

        const QSize room = Room();
        const int step = TitleStep(frames.first());
        QVERIFY(step > 0);
        QCOMPARE(Frame()->GetActiveFrame(), active);
        QCOMPARE(Area()->subWindowList(QMdiArea::StackingOrder).constLast(), active);
        QPoint previous(-step, -step);
        bool restarted = false;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const QRect placed = frames.at(i)->geometry();
            const QSize content = canvases.at(i) + QSize(30, 50);
            const QString what = QStringLiteral("window %1 at %2,%3 %4x%5 in %6x%7")
                                     .arg(i)
                                     .arg(placed.x())
                                     .arg(placed.y())
                                     .arg(placed.width())
                                     .arg(placed.height())
                                     .arg(room.width())
                                     .arg(room.height());
            QVERIFY2(placed.topLeft() == previous + QPoint(step, step) || (i > 0 && placed.topLeft() == QPoint(0, 0)),
                     qPrintable(what));
            restarted = restarted || (i > 0 && placed.topLeft() == QPoint(0, 0));
            previous = placed.topLeft();
            QVERIFY2(QRect(QPoint(0, 0), room).contains(placed), qPrintable(what));
            if (i == cut)
                QCOMPARE(placed.size(), room - QSize(placed.x(), placed.y()));
            else
                QVERIFY2(placed.size() == content, qPrintable(what));
        }
        QCOMPARE(restarted, newDiagonal);
    }

    void tile_data() {
        QTest::addColumn<QList<double>>("heights"); // each window's content, as a part of the area's height
        QTest::addColumn<bool>("room");             // the contents fit the area together
        QTest::newRow("room for all, one of them tall") << QList<double>{0.2, 0.2, 0.5} << true;
        QTest::newRow("room for all, two of them low") << QList<double>{0.1, 0.45, 0.1, 0.3} << true;
        QTest::newRow("no room: the tall ones share what is left") << QList<double>{0.6, 0.1, 0.6} << false;
    }
    // Tile puts the windows one above the other across the whole area; where the area has room, no
    // window gets lower than its content.
    void tile() {
        QFETCH(QList<double>, heights);
        QFETCH(bool, room);
        Frame()->resize(700, 760);
        const QSize area = Room();
        QList<int> contents;
        for (double part : heights) {
            contents.append(static_cast<int>(part * area.height()));
            QVERIFY(NewDrawing(QSize(200, contents.last() - 50)));
        }
        Choose(ID_WINDOW_TILE_HORZ);

        QCOMPARE(Room(), area);
        int top = 0;
        int lowestOfTheTall = area.height();
        int highestOfTheTall = 0;
        const QList<CChildFrame*> frames = Frame()->GetFrames();
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const QRect placed = frames.at(i)->geometry();
            QCOMPARE(placed.topLeft(), QPoint(0, top));
            QCOMPARE(placed.width(), area.width());
            top = placed.bottom() + 1;
            if (room || contents.at(i) < area.height() / frames.size()) {
                QVERIFY2(placed.height() >= contents.at(i), qPrintable(QString::number(i)));
            } else {
                lowestOfTheTall = std::min(lowestOfTheTall, placed.height());
                highestOfTheTall = std::max(highestOfTheTall, placed.height());
            }
        }
        QCOMPARE(top, area.height());
        if (!room)
            QVERIFY(highestOfTheTall - lowestOfTheTall <= 1);
    }

    // Ctrl+F6 and Ctrl+Shift+F6 go round the windows; Ctrl+F4 closes the active one, and only a
    // document's last window asks about saving it.
    void windowKeys() {
        CZorvaneDoc* first = NewDrawing(QSize(100, 60));
        QVERIFY(NewDrawing(QSize(100, 60)));
        Choose(ID_WINDOW_NEW); // Zorvane2:2
        const QList<CChildFrame*> frames = Frame()->GetFrames();
        QCOMPARE(frames.size(), 3);
        QCOMPARE(Frame()->GetActiveFrame(), frames.at(2));

        QTest::keyClick(Frame(), Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(Frame()->GetActiveFrame(), frames.at(0));
        QTest::keyClick(Frame(), Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(Frame()->GetActiveFrame(), frames.at(1));
        QTest::keyClick(Frame(), Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Frame()->GetActiveFrame(), frames.at(0));
        QTest::keyClick(Frame(), Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Frame()->GetActiveFrame(), frames.at(2));

        // Zorvane2 has two windows: the first to go asks nothing.
        frames.at(1)->GetDocument()->AddDrawPos(0, 0, 'b');
        first->AddDrawPos(0, 0, 'a');
        CMessageRecorder messages(IDCANCEL);
        QTest::keyClick(Frame(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_COMPARE(Frame()->GetFrames().size(), 2);
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(Frame()->GetFrames(), (QList<CChildFrame*>{frames.at(0), frames.at(1)}));

        // Zorvane1's only window asks; Cancel keeps it, No closes it.
        Area()->setActiveSubWindow(frames.at(0));
        QTest::keyClick(Frame(), Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Save changes to Zorvane1?")});
        QCOMPARE(Frame()->GetFrames().size(), 2);
        messages.QueueAnswers({IDNO});
        QTest::keyClick(Frame(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_COMPARE(Frame()->GetFrames(), QList<CChildFrame*>{frames.at(1)});
        QCOMPARE(messages.Texts().size(), 2);
    }

    void newWindowsAreStaggered_data() {
        QTest::addColumn<QSize>("mainFrame");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("wraps"); // some window goes back to the top-left corner
        QTest::newRow("three") << QSize(900, 700) << QSize(200, 100) << 3 << false;
        QTest::newRow("more than one diagonal holds") << QSize(520, 420) << QSize(200, 160) << 9 << true;
    }
    // New windows go one title bar apart from the top-left corner, back to it where the next
    // would leave the area; each shows its whole canvas.
    void newWindowsAreStaggered() {
        QFETCH(QSize, mainFrame);
        QFETCH(QSize, canvas);
        QFETCH(int, count);
        QFETCH(bool, wraps);
        Frame()->resize(mainFrame);
        const QSize room = Room();
        for (int i = 0; i < count; ++i)
            QVERIFY(NewDrawing(canvas));
        const QList<CChildFrame*> frames = Frame()->GetFrames();
        const int step = TitleStep(frames.first());
        QVERIFY(step > 0);
        const QSize whole = canvas + QSize(30, 50);
        int diagonal = 0;
        bool wrapped = false;
        QSet<QPoint> places;
        for (CChildFrame* frame : frames) {
            if (!QRect(QPoint(0, 0), room).contains(QRect(QPoint(diagonal, diagonal), whole))) {
                diagonal = 0;
                wrapped = true;
            }
            QCOMPARE(frame->geometry(), QRect(QPoint(diagonal, diagonal), whole));
            places.insert(frame->pos());
            diagonal += step;
        }
        QCOMPARE(wrapped, wraps);
        if (!wraps)
            QCOMPARE(places.size(), frames.size());
    }

    // A drawing larger than the area opens in a window that fits the area, caption and all; the
    // canvas scrolls inside it.
    void aLargeDrawingFitsTheArea() {
        Frame()->resize(800, 600);
        const QSize room = Room();
        QVERIFY(NewDrawing(QSize(100, 60)));
        QVERIFY(NewDrawing(QSize(3000, 3000)));
        const QRect placed = Frame()->GetActiveFrame()->geometry();
        QCOMPARE(placed.topLeft(), QPoint(TitleStep(Frame()->GetActiveFrame()), TitleStep(Frame()->GetActiveFrame())));
        QCOMPARE(placed.bottomRight(), QPoint(room.width() - 1, room.height() - 1));
        QCOMPARE(Room(), room); // the area needs no scroll bars
    }

    // However small the canvas, the window is wide and high enough for its caption and buttons.
    void aTinyCanvasShowsItsCloseBox_data() {
        QTest::addColumn<QSize>("canvas");
        QTest::newRow("1 x 1") << QSize(1, 1);
        QTest::newRow("0 x 0") << QSize(0, 0);
        QTest::newRow("1 x 400") << QSize(1, 400);
    }
    void aTinyCanvasShowsItsCloseBox() {
        QFETCH(QSize, canvas);
        QVERIFY(NewDrawing(canvas));
        CChildFrame* window = Frame()->GetActiveFrame();
        QStyleOptionTitleBar title;
        title.initFrom(window);
        title.rect = QRect(0, 0, window->width(), TitleStep(window));
        title.titleBarFlags = window->windowFlags();
        title.titleBarState = window->windowState();
        title.subControls = QStyle::SC_All;
        title.text = window->windowTitle();
        QStyle* style = window->style();
        for (const QStyle::SubControl button : {QStyle::SC_TitleBarCloseButton, QStyle::SC_TitleBarMinButton,
                                                QStyle::SC_TitleBarMaxButton, QStyle::SC_TitleBarSysMenu}) {
            const QRect shown = style->subControlRect(QStyle::CC_TitleBar, &title, button, window);
            QVERIFY2(shown.isValid() && window->rect().contains(shown), qPrintable(QString::number(button)));
        }
        QVERIFY(style->subControlRect(QStyle::CC_TitleBar, &title, QStyle::SC_TitleBarLabel, window).width() >= 30);
        QVERIFY(window->height() > TitleStep(window));
    }

    // A minimised window chosen from the Window menu comes back at its size, active.
    void minimisedWindowRestoredFromTheWindowMenu() {
        QVERIFY(NewDrawing(QSize(200, 100)));
        QVERIFY(NewDrawing(QSize(200, 100)));
        CChildFrame* first = Frame()->GetFrames().at(0);
        const QSize size = first->size();
        first->showMinimized();
        QVERIFY(first->isMinimized());
        ChooseWindow(1);
        QVERIFY(!first->isMinimized());
        QCOMPARE(first->size(), size);
        QCOMPARE(Frame()->GetActiveFrame(), first);
    }

    // Choosing a window the area has scrolled out of sight scrolls it back into sight, caption first.
    void activatingScrollsTheAreaToTheWindow() {
        Frame()->resize(800, 600);
        QVERIFY(NewDrawing(QSize(200, 100)));
        QVERIFY(NewDrawing(QSize(200, 100)));
        const QList<CChildFrame*> frames = Frame()->GetFrames();
        frames.at(1)->move(1500, 1200);
        QTRY_VERIFY(Area()->verticalScrollBar()->isVisible());
        Area()->horizontalScrollBar()->setValue(Area()->horizontalScrollBar()->maximum());
        Area()->verticalScrollBar()->setValue(Area()->verticalScrollBar()->maximum());
        const QRect seen = Area()->viewport()->rect();
        QVERIFY(!seen.intersects(frames.at(0)->geometry()));
        ChooseWindow(1);
        QCOMPARE(Frame()->GetActiveFrame(), frames.at(0));
        QVERIFY(seen.contains(frames.at(0)->geometry()));
        QTest::keyClick(Frame(), Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(Frame()->GetActiveFrame(), frames.at(1));
        QVERIFY(seen.contains(frames.at(1)->geometry()));
    }

    // A drawing's name is shown as it is in the Window menu's list: its "&" is no shortcut.
    void windowListShowsNamesAsTheyAre() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("R&D.zvn"));
        QVERIFY(QFile::copy(QStringLiteral(ZORVANE_TEST_DATA "/worked_example.zvn"), path));
        QVERIFY(m_fixture->App().OpenDocumentFile(path));
        QMenu* windowMenu = nullptr;
        for (QAction* item : Frame()->menuBar()->actions())
            if (item->menu() && item->menu()->actions().contains(Frame()->GetAction(ID_WINDOW_NEW)))
                windowMenu = item->menu();
        QVERIFY(windowMenu);
        windowMenu->popup(Frame()->mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(windowMenu->isVisible());
        QStringList listed;
        for (QAction* item : windowMenu->actions())
            if (item->isCheckable())
                listed.append(item->text());
        windowMenu->close();
        QCOMPARE(listed, QStringList{QStringLiteral("&1 R&&D.zvn")});
    }

    // A document window's window menu holds the usual entries and no "Stay on Top".
    void windowMenuHasNoStayOnTop() {
        QVERIFY(NewDrawing(QSize(100, 60)));
        QMenu* menu = Frame()->GetActiveFrame()->systemMenu();
        QVERIFY(menu);
        QStringList items;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                items.append(action->text().remove(QLatin1Char('&')));
        QVERIFY2(!items.contains(QStringLiteral("Stay on Top")), qPrintable(items.join(QLatin1Char('|'))));
        for (const char* item : {"Restore", "Move", "Size", "Minimize", "Maximize", "Close"})
            QVERIFY2(items.contains(QLatin1String(item)), item);
    }

    // The window menu's items are explained in whatever language Qt shows them in.
    void windowMenuNotesInAnotherLanguage() {
        // A language whose texts for Qt's window menu are none of the English ones.
        class CTranslator : public QTranslator {
        public:
            bool isEmpty() const override { return false; }
            QString translate(const char* context, const char* source, const char*, int) const override {
                if (QByteArray(context) != "QMdiSubWindow")
                    return {};
                return QStringLiteral("~") + QString::fromLatin1(source).toUpper() + QStringLiteral("~");
            }
        } translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        CZorvaneDoc* doc = NewDrawing(QSize(100, 60));
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(doc);
        QStringList items;
        for (QAction* action : Frame()->GetActiveFrame()->systemMenu()->actions())
            if (!action->isSeparator()) {
                items.append(action->text());
                QVERIFY2(!action->whatsThis().isEmpty(), qPrintable(action->text()));
            }
        QCOMPARE(items.size(), 6);
        QVERIFY2(items.contains(QStringLiteral("~MI&NIMIZE~")), qPrintable(items.join(QLatin1Char('|'))));
    }

    // Exit asks document by document in the order they were opened or created, whatever the order
    // of their windows.
    void exitAsksInDocumentOrder() {
        CZorvaneDoc* first = NewDrawing(QSize(100, 60));
        CZorvaneDoc* second = NewDrawing(QSize(100, 60));
        Area()->setActiveSubWindow(Frame()->GetFrames().at(0));
        Choose(ID_WINDOW_NEW); // Zorvane1:2, made after Zorvane2's window
        Frame()->GetFrames().at(0)->close();
        QTRY_COMPARE(Frame()->GetFrames().size(), 2);
        first->AddDrawPos(0, 0, 'a');
        second->AddDrawPos(0, 0, 'b');

        CMessageRecorder messages(IDNO);
        Choose(ID_APP_EXIT);
        QCOMPARE(messages.Texts(), (QStringList{QStringLiteral("Save changes to Zorvane1?"),
                                                QStringLiteral("Save changes to Zorvane2?")}));
        QVERIFY(!Frame()->isVisible());
    }
};

ZORVANE_TEST_MAIN(TestDocumentWindows)
#include "tst_documentwindows.moc"
