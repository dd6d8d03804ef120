#include "AppFixture.h"
#include "DocRecords.h"
#include "MessageRecorder.h"

#include "app/CharToolBar.h"
#include "core/Glyphs.h"
#include "framework/CommandIds.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "view/ZorvaneView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPaintEvent>
#include <QSet>

namespace {

void SetGrid(int width, int height) { Settings::SetGrid({true, width, height}); }

// The view point over canvas pixel (a, b).
QPoint Over(int a, int b) { return QPoint(CZorvaneView::kCanvasOffset + a, CZorvaneView::kCanvasOffset + b); }

// Gathers the areas a widget paints while it lives.
class CPaintRecorder : public QObject {
public:
    CPaintRecorder(QWidget* widget, QRegion& painted) : m_painted(painted) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion& m_painted;
};

} // namespace

class TestDrawingTools : public QObject, private ZorvaneTest::CAppTest {
    Q_OBJECT
private:
    CZorvaneDoc* m_pDoc = nullptr;

    void Choose(char ch) { m_fixture->ChooseCharacter(QString(QLatin1Char(ch))); }
    void Click(const QPoint& at) {
        QTest::mousePress(View(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, at);
    }
    void Drag(const QList<QPoint>& points) {
        QTest::mousePress(View(), Qt::LeftButton, {}, points.first());
        for (const QPoint& p : points.mid(1))
            QTest::mouseMove(View(), p);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, points.last());
    }
    void SendMouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, View()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(View(), &event);
    }
    QImage Canvas() const { return View()->grab(View()->CanvasRect()).toImage().convertToFormat(QImage::Format_RGB32); }
    static bool Shows(const QImage& image, int x, int y, char ch) {
        const Glyphs::Rows& rows = Glyphs::RowsOf(static_cast<unsigned char>(ch));
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 8; ++c) {
                const bool black = (rows[static_cast<std::size_t>(r)] >> (7 - c)) & 1;
                if (image.pixel(x + c, y + r) != (black ? qRgb(0, 0, 0) : qRgb(255, 255, 255)))
                    return false;
            }
        return true;
    }

private slots:
    void init() {
        m_fixture = std::make_unique<ZorvaneTest::CAppFixture>();
        m_pDoc = m_fixture->NewShownDrawing(100, 64);
        QVERIFY(m_pDoc);
    }
    void cleanup() { m_fixture.reset(); }

    // The same character twice in a cell is one record; another one stacks and shows at once.
    void penStampsOncePerCharacter() {
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('x');
        Click(Over(20, 20));
        Click(Over(23, 30));
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{16, 16, 'x'}}));
        QVERIFY(m_pDoc->IsModified());
        QTRY_VERIFY(Shows(Canvas(), 16, 16, 'x'));
        Choose('#');
        Click(Over(17, 17));
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{16, 16, 'x'}, {16, 16, '#'}}));
        QTRY_VERIFY(Shows(Canvas(), 16, 16, '#'));
    }

    // Dragging stamps the cells from one move to the next; moving without the button changes nothing.
    void penDragAndPlainMoves() {
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('o');
        Drag({Over(1, 1), Over(9, 1), Over(12, 5), Over(30, 1)});
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{0, 0, 'o'}, {8, 0, 'o'}, {16, 0, 'o'}, {24, 0, 'o'}}));
        QTest::mouseMove(View(), Over(50, 40));
        QTest::mouseMove(View(), Over(60, 40));
        QCOMPARE(m_pDoc->GetDrawPosCount(), 4);
        QCOMPARE(View()->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(View()->cursor().hotSpot(), QPoint(0, 0));
        QVERIFY(Frame()->OnCommand(ID_ERASER));
        QCOMPARE(View()->cursor().hotSpot(), QPoint(1, 1));
        QCOMPARE(View()->cursor().bitmap().size(), QSize(32, 32));
    }

    // However fast the drag, the pen stamps every cell on the line from one position to the next,
    // each once, in the order passed: 4 moves over 43 cells stamp all 43.
    void fastDragLeavesNoGap_data() {
        QTest::addColumn<QList<QPoint>>("cells"); // the press, then each move
        QTest::addColumn<int>("stamped");
        QTest::newRow("43 cells in 4 moves") << QList<QPoint>{{0, 0}, {10, 0}, {21, 0}, {32, 0}, {42, 0}} << 43;
        QTest::newRow("back to the left") << QList<QPoint>{{40, 1}, {3, 1}} << 38;
        QTest::newRow("down") << QList<QPoint>{{2, 0}, {2, 11}} << 12;
        QTest::newRow("steep, down and up") << QList<QPoint>{{0, 0}, {3, 11}, {9, 0}} << 23;
        QTest::newRow("shallow diagonal") << QList<QPoint>{{0, 0}, {45, 7}} << 46;
        QTest::newRow("from off the canvas to off it") << QList<QPoint>{{-5, 3}, {55, 3}} << 50;
    }
    void fastDragLeavesNoGap() {
        QFETCH(QList<QPoint>, cells);
        QFETCH(int, stamped);
        CZorvaneDoc* doc = m_fixture->NewDrawing(400, 192); // 50 x 12 cells
        QVERIFY(doc);
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('#');
        QList<QPoint> points;
        for (const QPoint& cell : cells)
            points.append(Over(cell.x() * 8 + 3, cell.y() * 16 + 5));
        Drag(points);
        const QList<SRecord> records = Records(doc);
        QCOMPARE(records.size(), stamped);
        QSet<QPoint> seen;
        for (qsizetype i = 0; i < records.size(); ++i) {
            const QPoint cell(records.at(i).x / 8, records.at(i).y / 16);
            QCOMPARE(records.at(i).ch, '#');
            QVERIFY2(!seen.contains(cell), "a cell stamped twice");
            seen.insert(cell);
            if (i > 0) { // each cell touches the one before: no gap
                const QPoint before(records.at(i - 1).x / 8, records.at(i - 1).y / 16);
                QVERIFY(std::abs(cell.x() - before.x()) <= 1 && std::abs(cell.y() - before.y()) <= 1);
            }
        }
        const QPoint first = cells.first().x() < 0 ? QPoint(0, cells.first().y()) : cells.first();
        QCOMPARE(QPoint(records.first().x / 8, records.first().y / 16), first);
    }

    // Moves that come one cell at a time stamp what they always did, in the same order: the cell
    // under each position, once per character.
    void slowDragMakesTheSameRecords() {
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('s');
        Drag({Over(1, 1), Over(9, 2), Over(17, 18), Over(18, 19), Over(10, 35), Over(2, 20), Over(-3, 20), Over(2, 21),
              Over(9, 33)});
        // At the partial column, the pointer must be on the canvas, as for a click.
        Drag({Over(97, 62), Over(99, 63), Over(101, 63), Over(99, 50)});
        QCOMPARE(Records(m_pDoc),
                 (QList<SRecord>{{0, 0, 's'}, {8, 0, 's'}, {16, 16, 's'}, {8, 32, 's'}, {0, 16, 's'}, {96, 48, 's'}}));
    }

    // The eraser clears every cell it passes over, and repaints only the cells it changed.
    void eraserDragLeavesNoGap() {
        for (const int column : {3, 7, 11})
            m_pDoc->AddDrawPos(column * 8, 16, 'e');
        m_pDoc->AddDrawPos(4 * 8, 32, 'k');
        QVERIFY(Frame()->OnCommand(ID_ERASER));
        Click(Over(1, 17)); // the cell cursor goes where the drag starts, so it does not move again
        QRegion painted;
        CPaintRecorder recorder(View(), painted);
        QTest::qWait(100);
        painted = QRegion();
        Drag({Over(1, 17), Over(50, 17), Over(99, 17)});
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{32, 32, 'k'}}));
        QTRY_VERIFY(!painted.isEmpty());
        QApplication::processEvents();
        QRegion expected;
        for (const int column : {3, 7, 11})
            expected += QRect(Over(column * 8, 16), QSize(8, 16)).intersected(View()->CanvasRect());
        QCOMPARE(painted, expected);
    }

    // The canvas pixel under the hot spot decides the cell: from pixel 0 up to W - 1 and H - 1.
    void canvasEdges_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("pixel (0, 0)") << 0 << 0 << true << 0 << 0;
        QTest::newRow("pixel (2, 2)") << 2 << 2 << true << 0 << 0;
        QTest::newRow("pixel (9, 17) is in cell (8, 16)") << 9 << 17 << true << 8 << 16;
        QTest::newRow("pixel (7, 15) is in cell (0, 0)") << 7 << 15 << true << 0 << 0;
        QTest::newRow("W - 1: partial column") << 99 << 0 << true << 96 << 0;
        QTest::newRow("H - 1") << 0 << 63 << true << 0 << 48;
        QTest::newRow("W refused") << 100 << 0 << false << 0 << 0;
        QTest::newRow("H refused") << 0 << 64 << false << 0 << 0;
        QTest::newRow("left of the canvas") << -1 << 5 << false << 0 << 0;
        QTest::newRow("above the canvas") << 5 << -1 << false << 0 << 0;
    }
    void canvasEdges() {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, placed);
        QFETCH(int, x);
        QFETCH(int, y);
        for (const int tool : {ID_PEN, ID_ERASER}) {
            if (tool == ID_ERASER)
                m_pDoc->AddDrawPos(x, y, 'q');
            const int before = m_pDoc->GetDrawPosCount();
            QVERIFY(Frame()->OnCommand(tool));
            Click(Over(a, b));
            if (tool == ID_PEN && placed)
                QCOMPARE(Records(m_pDoc).value(before), (SRecord{x, y, 'a'}));
            else if (tool == ID_PEN)
                QCOMPARE(m_pDoc->GetDrawPosCount(), before);
            else
                QCOMPARE(m_pDoc->IsDrawPosAt(x, y), !placed);
        }
    }

    // The eraser empties the cell of all its records, also while dragging, and marks the drawing modified.
    void eraserClearsStacks() {
        m_pDoc->AddDrawPos(8, 16, 'a');
        m_pDoc->AddDrawPos(8, 16, 'b');
        m_pDoc->AddDrawPos(16, 16, 'c');
        m_pDoc->AddDrawPos(40, 0, 'd');
        m_pDoc->SetModifiedFlag(false);
        QVERIFY(Frame()->OnCommand(ID_ERASER));
        QTest::mouseMove(View(), Over(9, 17)); // no press: nothing erased
        QCOMPARE(m_pDoc->GetDrawPosCount(), 4);
        QVERIFY(!m_pDoc->IsModified());
        Drag({Over(9, 17), Over(20, 20)});
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{40, 0, 'd'}}));
        QVERIFY(m_pDoc->IsModified());
        QTRY_COMPARE(Canvas().pixel(10, 20), qRgb(255, 255, 255));
        // Moving after the release erases nothing more.
        QTest::mouseMove(View(), Over(41, 1));
        QCOMPARE(m_pDoc->GetDrawPosCount(), 1);
    }

    // An erase-only change is asked about before the window closes.
    void saveQuestionAfterErasing() {
        m_pDoc->AddDrawPos(0, 0, 'a');
        m_pDoc->SetModifiedFlag(false);
        QVERIFY(Frame()->OnCommand(ID_ERASER));
        Click(Over(3, 3));
        QCOMPARE(m_pDoc->GetDrawPosCount(), 0);
        CMessageRecorder messages(IDCANCEL);
        QVERIFY(!Frame()->GetActiveFrame()->close());
        QCOMPARE(messages.Texts(), QStringList{"Save changes to Zorvane1?"});
        messages.QueueAnswers({IDNO});
        QVERIFY(Frame()->GetActiveFrame()->close());
    }

    // Records keep their pixels when the grid changes; the eraser then finds only corners of the new grid.
    void gridChangedBetweenStrokes() {
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Click(Over(9, 17)); // (8, 16) under 8 x 16 cells
        SetGrid(10, 10);
        Click(Over(25, 25)); // (20, 20) under 10 x 10 cells
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{8, 16, 'a'}, {20, 20, 'a'}}));
        QVERIFY(Frame()->OnCommand(ID_ERASER));
        Click(Over(9, 17)); // the cell (0, 10): the old record is not on it
        QCOMPARE(m_pDoc->GetDrawPosCount(), 2);
        SetGrid(0, -4); // below 1 reads as 8 x 16
        Click(Over(9, 17));
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{20, 20, 'a'}}));
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Click(Over(25, 25));
        QCOMPARE(Records(m_pDoc).last(), (SRecord{24, 16, 'a'}));
    }

    // Each step of a tool looks at the settings store once, for the grid, however many cells,
    // cursor frames and texts it works out; the repaint it asks for is a step of its own.
    void oneSettingsLookPerStep_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("records"); // after it, of the two there were
        QTest::newRow("pen click") << int(ID_PEN) << "click" << 3;
        QTest::newRow("pen drag onto a new cell") << int(ID_PEN) << "drag" << 4;
        QTest::newRow("eraser click") << int(ID_ERASER) << "click" << 1;
        QTest::newRow("eraser drag onto a new cell") << int(ID_ERASER) << "drag" << 0;
        QTest::newRow("pen by Insert") << int(ID_PEN) << "insert" << 3;
        QTest::newRow("typing a character") << int(ID_PEN) << "type" << 3;
        QTest::newRow("arrow key") << int(ID_PEN) << "right" << 2;
    }
    void oneSettingsLookPerStep() {
        QFETCH(int, tool);
        QFETCH(QString, step);
        QFETCH(int, records);
        QVERIFY(Frame()->OnCommand(tool));
        m_pDoc->AddDrawPos(16, 16, 'q');
        m_pDoc->AddDrawPos(24, 16, 'q');
        // Events sent straight to the view, so no repaint runs in between.
        const auto key = [this](int code) {
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, code == Qt::Key_X ? "x" : "");
            QApplication::sendEvent(View(), &press);
        };
        if (step == "drag")
            SendMouse(QEvent::MouseButtonPress, Over(17, 17), Qt::LeftButton, Qt::LeftButton);
        const unsigned long long before = SettingsStore::OpenCount();
        if (step == "click") {
            SendMouse(QEvent::MouseButtonPress, Over(17, 17), Qt::LeftButton, Qt::LeftButton);
            SendMouse(QEvent::MouseButtonRelease, Over(17, 17), Qt::LeftButton, Qt::NoButton);
        } else if (step == "drag") {
            SendMouse(QEvent::MouseMove, Over(25, 17), Qt::NoButton, Qt::LeftButton);
        } else if (step == "insert") {
            key(Qt::Key_Insert);
        } else if (step == "type") {
            key(Qt::Key_X);
        } else {
            key(Qt::Key_Right);
        }
        QCOMPARE(SettingsStore::OpenCount() - before, 1ULL);
        QCOMPARE(m_pDoc->GetDrawPosCount(), records);
    }

    // The second press of a double-click takes no capture: nothing placed, also by the moves after it.
    void doubleClickDoesNothing() {
        QVERIFY(Frame()->OnCommand(ID_PEN));
        SendMouse(QEvent::MouseButtonDblClick, Over(5, 5), Qt::LeftButton, Qt::LeftButton);
        SendMouse(QEvent::MouseMove, Over(30, 30), Qt::NoButton, Qt::LeftButton);
        SendMouse(QEvent::MouseButtonRelease, Over(30, 30), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(m_pDoc->GetDrawPosCount(), 0);
    }

    // A right press shows the view's menu, places nothing, and ends the drag it interrupts.
    void rightPressShowsTheContextMenu() {
        QStringList shown;
        const ZorvaneTest::CPopupAnswer popup([&shown](QMenu& menu, const QPoint&) -> QAction* {
            for (QAction* action : menu.actions())
                shown.append(action->isSeparator() ? QStringLiteral("|") : action->text());
            return nullptr;
        });
        QVERIFY(Frame()->OnCommand(ID_PEN));
        QTest::mousePress(View(), Qt::LeftButton, {}, Over(1, 1));
        QTest::mousePress(View(), Qt::RightButton, {}, Over(20, 1));
        QTest::mouseRelease(View(), Qt::RightButton, {}, Over(20, 1));
        QTest::mouseMove(View(), Over(40, 1));
        QTest::mouseRelease(View(), Qt::LeftButton, {}, Over(40, 1));
        QCOMPARE(shown, (QStringList{"Cu&t", "&Copy", "&Paste", "|", "Draw &Box Around Selection", "F&ill Selection",
                                     "Draw &Line", "|", "&SAVE", "|", "&Export as text"}));
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{0, 0, 'a'}}));
    }

    // The menu's two commands reach the view and the document: Save asks for a name for a new
    // drawing, Export asks for the text file.
    void contextMenuCommandsReachViewAndDocument_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialogTitle");
        QTest::addColumn<QString>("firstFilter");
        QTest::newRow("save") << "&SAVE"
                              << "Save As"
                              << "Zorvane Files (*.zvn)";
        QTest::newRow("export") << "&Export as text"
                                << ""
                                << "TEXT FILE(*.txt)";
    }
    void contextMenuCommandsReachViewAndDocument() {
        QFETCH(QString, item);
        QFETCH(QString, dialogTitle);
        QFETCH(QString, firstFilter);
        bool pickedEnabled = true;
        const ZorvaneTest::CPopupAnswer popup([&](QMenu& menu, const QPoint&) -> QAction* {
            QAction* pick = nullptr;
            for (QAction* action : menu.actions()) {
                if (action->isSeparator())
                    continue;
                if (action->text() == item) {
                    pickedEnabled = action->isEnabled();
                    pick = action;
                }
            }
            return pick;
        });
        QList<SFileDialogRequest> asked;
        const ZorvaneTest::CFileAnswer chooser([&asked](const SFileDialogRequest& request) {
            asked.append(request);
            return QString(); // the user cancels
        });
        QTest::mousePress(View(), Qt::RightButton, {}, Over(5, 5));
        QTest::mouseRelease(View(), Qt::RightButton, {}, Over(5, 5));
        QVERIFY(pickedEnabled);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, dialogTitle);
        QCOMPARE(asked.first().filters.value(0), firstFilter);
    }

    // Two windows of one drawing: each has its own tool; a stroke in one shows in the other at its next paint.
    void twoWindowsOfOneDrawing() {
        QVERIFY(Frame()->OnCommand(ID_PEN));
        CZorvaneView* first = View();
        QVERIFY(Frame()->OnCommand(ID_WINDOW_NEW));
        CZorvaneView* second = View();
        QVERIFY(first != second);
        QCOMPARE(second->GetDocument(), m_pDoc);
        QCOMPARE(second->GetTool(), 0);
        Click(Over(1, 1));
        QCOMPARE(m_pDoc->GetDrawPosCount(), 0);
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('Z');
        Click(Over(1, 1));
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{0, 0, 'Z'}}));
        const QImage other = first->grab(first->CanvasRect()).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(Shows(other, 0, 0, 'Z'));
    }
};

ZORVANE_TEST_MAIN(TestDrawingTools)
#include "tst_drawingtools.moc"
