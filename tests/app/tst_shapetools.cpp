/*
 * Drives the shape tools of a running program by mouse, keys and menu, then checks the text it
 * exports, its undo history and the painted canvas. init builds a fresh program with a small empty
 * drawing and '#' as the palette's character before each row, and cleanup takes it down. The tests
 * turn cells into view points with OverCell, play input through Perform or SelectByKeys, and read
 * the outcome with ExportedRows. Where a shape is still a preview, Canvas and Shows compare screen
 * pixels with the glyph expected in a cell.
 */
#include "AppFixture.h"

#include "app/CharToolBar.h"
#include "app/MainFrame.h"
#include "core/Glyphs.h"
#include "framework/CommandIds.h"
#include "settings/Settings.h"
#include "view/ZorvaneView.h"
#include "view/tools/ShapeStyle.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// With cells of 8 by 16 pixels these give the 96 by 112 canvas that init asks for. The expected
// pictures are padded to this size, but the cells named in the tests, up to column 10 and row 6,
// have to stay inside it.
constexpr int kColumns = 12;
constexpr int kRows = 7;

// A gesture of a tool, from cell to cell; a click where they are one.
struct SGesture {
    // The command id that Perform sends to the frame before the button goes down, such as ID_LINE.
    int tool;
    QPoint from;
    QPoint to;
};

// The view point in the middle of a cell of the default grid.
QPoint OverCell(const QPoint& cell) {
    // Cell (2, 1) gives the offset plus 19 across and plus 23 down. Aiming at the middle keeps a
    // point clear of the cell's edges, where a shift of one pixel would hit a neighbour.
    return QPoint(CZorvaneView::kCanvasOffset + cell.x() * 8 + 3, CZorvaneView::kCanvasOffset + cell.y() * 16 + 7);
}

} // namespace

using Gestures = QList<SGesture>;
// QTest keeps table values in a QVariant, so the list type needs a meta type. The macro has to
// stand at global scope, which is why the alias is outside the unnamed namespace.
Q_DECLARE_METATYPE(Gestures)

class TestShapeTools : public QObject, private ZorvaneTest::CAppTest {
    Q_OBJECT
private:
    // Set anew by init for each row and never deleted here.
    CZorvaneDoc* m_pDoc = nullptr;

    void Choose(char ch) { m_fixture->ChooseCharacter(QString(QLatin1Char(ch))); }
    QComboBox* StyleList() const { return Frame()->m_wndCharBar->m_wndStyle; }
    void Perform(const SGesture& gesture) {
        // The tool is chosen before the press, so that the press already belongs to it.
        QVERIFY(Frame()->OnCommand(gesture.tool));
        QTest::mousePress(View(), Qt::LeftButton, {}, OverCell(gesture.from));
        // A click has equal ends and sends no move: the fill rows press and release on one cell.
        if (gesture.to != gesture.from)
            QTest::mouseMove(View(), OverCell(gesture.to));
        QTest::mouseRelease(View(), Qt::LeftButton, {}, OverCell(gesture.to));
    }
    void SelectByKeys(const QRect& cells) {
        // The view needs the focus before keys can reach it. The cursor starts at the top left
        // cell, and Shift with the arrows then stretches the selection from there.
        View()->setFocus(Qt::TabFocusReason);
        View()->SetCellCursor(cells.left(), cells.top());
        // QRect's right and bottom are the last cells inside it, so columns 1 to 8 take seven
        // presses to cover eight columns; rows work the same way.
        for (int c = cells.left(); c < cells.right(); ++c)
            QTest::keyClick(View(), Qt::Key_Right, Qt::ShiftModifier);
        for (int r = cells.top(); r < cells.bottom(); ++r)
            QTest::keyClick(View(), Qt::Key_Down, Qt::ShiftModifier);
    }
    // The rows of the file Export as text writes, line ends taken off.
    QStringList ExportedRows() const {
        // The text ends with a line end, so seven rows split into eight pieces, the last one
        // empty.
        QStringList rows = QString::fromLatin1(Exported()).split(QStringLiteral("\r\n"));
        rows.removeLast(); // after the last line end
        return rows;
    }
    // RGB32 gives the pixels full alpha, as qRgb does, so Shows can compare them directly.
    QImage Canvas() const { return View()->grab(View()->CanvasRect()).toImage().convertToFormat(QImage::Format_RGB32); }
    static bool Shows(const QImage& image, const QPoint& cell, char ch) {
        const Glyphs::Rows& rows = Glyphs::RowsOf(static_cast<unsigned char>(ch));
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 8; ++c) {
                // The top bit of a glyph row is its leftmost pixel: column 0 reads bit 7 and
                // column 7 reads bit 0.
                const bool black = (rows[static_cast<std::size_t>(r)] >> (7 - c)) & 1;
                const QRgb pixel = image.pixel(cell.x() * 8 + c, cell.y() * 16 + r);
                if (c > 0 && r > 0 && pixel != (black ? qRgb(0, 0, 0) : qRgb(255, 255, 255)))
                    return false; // row and column 0 are the grid's
            }
        return true;
    }

private slots:
    // QTest calls this before each data row, so a style, selection or history entry of one row's
    // program is not carried over in its objects to the next.
    void init() {
        m_fixture = std::make_unique<ZorvaneTest::CAppFixture>();
        m_pDoc = m_fixture->NewShownDrawing(kColumns * 8, kRows * 16);
        QVERIFY(m_pDoc);
        Choose('#');
    }
    void cleanup() { m_fixture.reset(); }

    // Gestures with the mouse, each one step: the export after all of them, and one Ctrl+Z after
    // another takes them back one at a time.
    void gestures_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<Gestures>("gestures");
        QTest::addColumn<QStringList>("rows");
        const QString blank(kColumns, QLatin1Char(' '));
        // Lets a row list only the lines that matter: each is padded to 12 characters and blank
        // lines are added up to 7. The rounded box gives three lines and gets four blank ones.
        const auto picture = [&blank](QStringList rows) {
            for (QString& row : rows)
                row = row.leftJustified(kColumns, QLatin1Char(' '));
            while (rows.size() < kRows)
                rows << blank;
            return rows;
        };
        // Shared by two rows, since a drag from (8,1) to (1,4) spans the same cells as one from
        // (1,1) to (8,4).
        const QStringList box = picture({"", " +------+", " |      |", " |      |", " +------+"});
        QTest::newRow("a box from (1,1) to (8,4)") << 0 << Gestures{{ID_RECTANGLE, {1, 1}, {8, 4}}} << box;
        QTest::newRow("a box dragged from its other corner") << 0 << Gestures{{ID_RECTANGLE, {8, 1}, {1, 4}}} << box;
        QTest::newRow("a rounded box") << 1 << Gestures{{ID_RECTANGLE, {0, 0}, {3, 2}}}
                                       << picture({".--.", "|  |", "'--'"});
        // In this style the border keeps its own characters and only the inside takes the '#' set
        // by init.
        QTest::newRow("a box of the palette's character, filled")
            << 5 << Gestures{{ID_RECTANGLE, {0, 0}, {3, 2}}} << picture({"+--+", "|##|", "+--+"});
        QTest::newRow("a horizontal line")
            << 0 << Gestures{{ID_LINE, {1, 2}, {9, 2}}} << picture({"", "", " ---------"});
        QTest::newRow("a vertical line") << 0 << Gestures{{ID_LINE, {3, 4}, {3, 1}}}
                                         << picture({"", "   |", "   |", "   |", "   |"});
        QTest::newRow("a diagonal line") << 0 << Gestures{{ID_LINE, {0, 0}, {3, 3}}}
                                         << picture({"\\", " \\", "  \\", "   \\"});
        QTest::newRow("a rising diagonal line")
            << 0 << Gestures{{ID_LINE, {1, 3}, {4, 0}}} << picture({"    /", "   /", "  /", " /"});
        QTest::newRow("a line of the palette's character")
            << 4 << Gestures{{ID_LINE, {0, 1}, {4, 1}}} << picture({"", "#####"});
        // The line runs over columns 0 to 10 of row 2 and meets the box's '|' at columns 1 and 8;
        // those two cells become '+', the others '-'.
        QTest::newRow("a line across a box leaves + at both crossings")
            << 0 << Gestures{{ID_RECTANGLE, {1, 1}, {8, 4}}, {ID_LINE, {0, 2}, {10, 2}}}
            << picture({"", " +------+", "-+------+--", " |      |", " +------+"});
        // The fill starts at (4,2) and has to stop at the border, so it covers columns 2 to 7 of
        // rows 2 and 3, twelve cells.
        QTest::newRow("a fill inside a box stays inside")
            << 0 << Gestures{{ID_RECTANGLE, {1, 1}, {8, 4}}, {ID_FILL, {4, 2}, {4, 2}}}
            << picture({"", " +------+", " |######|", " |######|", " +------+"});
        QTest::newRow("a fill of the empty canvas fills it all")
            << 0 << Gestures{{ID_FILL, {5, 5}, {5, 5}}} << QStringList(kRows, QString(kColumns, QLatin1Char('#')));
    }
    void gestures() {
        QFETCH(int, style);
        QFETCH(Gestures, gestures);
        QFETCH(QStringList, rows);
        StyleList()->setCurrentIndex(style);
        // Holds the export before the first gesture and after each one, so after[n] is the drawing
        // with n gestures done.
        QList<QStringList> after{ExportedRows()};
        for (const SGesture& gesture : gestures) {
            Perform(gesture);
            after.append(ExportedRows());
        }
        QCOMPARE(after.last(), rows);
        QCOMPARE(m_pDoc->GetHistory().count(), gestures.size());
        // Undo walks the list backwards. For a box and a line, the first Ctrl+Z must give
        // after[1], the box alone, and the second after[0], the empty drawing. The index is
        // signed, so the loop can end below zero.
        for (qsizetype step = gestures.size() - 1; step >= 0; --step) {
            Press(QKeySequence(QStringLiteral("Ctrl+Z")));
            QCOMPARE(ExportedRows(), after[step]);
        }
    }

    // Shift keeps a line along the row, the column or the diagonal nearest the pointer.
    void shiftKeepsTheLineStraight() {
        QVERIFY(Frame()->OnCommand(ID_LINE));
        QTest::mousePress(View(), Qt::LeftButton, Qt::ShiftModifier, OverCell({1, 2}));
        // A move with Shift held (QTest's moves carry no keys).
        QMouseEvent move(QEvent::MouseMove, OverCell({9, 3}), View()->mapToGlobal(OverCell({9, 3})), Qt::NoButton,
                         Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(View(), &move);
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::ShiftModifier, OverCell({9, 3}));
        // The pointer ends 8 columns and 1 row away, nearest to the row, so all nine cells stay on
        // row 2 and row 3 is blank.
        QCOMPARE(ExportedRows().mid(2, 2), (QStringList{" ---------  ", "            "}));
        // Without Shift the same drag steps down a row.
        QTest::mousePress(View(), Qt::LeftButton, {}, OverCell({1, 5}));
        QTest::mouseMove(View(), OverCell({9, 6}));
        QTest::mouseRelease(View(), Qt::LeftButton, {}, OverCell({9, 6}));
        // One cell for each column from 1 to 9: the line leaves row 5 with a backslash at column 4
        // and goes on along row 6.
        QCOMPARE(ExportedRows().mid(5, 2), (QStringList{" ---\\       ", "     -----  "}));
    }

    // The shape follows the pointer on the screen and reaches the drawing only at the release; a
    // right press cancels it, drawing nothing.
    void previewUntilTheRelease() {
        QVERIFY(Frame()->OnCommand(ID_RECTANGLE));
        QTest::mousePress(View(), Qt::LeftButton, {}, OverCell({1, 1}));
        QTest::mouseMove(View(), OverCell({5, 3}));
        QTRY_VERIFY(Shows(Canvas(), {5, 3}, '+'));
        QVERIFY(Shows(Canvas(), {3, 1}, '-'));
        // The corner is already on the screen, yet no cell of the document is taken.
        QCOMPARE(m_pDoc->GetDrawPosCount(), 0);
        QTest::mouseMove(View(), OverCell({4, 2}));
        QTRY_VERIFY(Shows(Canvas(), {4, 2}, '+'));
        // The preview has to be redrawn, not added to: the corner shown for the larger box must be
        // gone.
        QVERIFY(!Shows(Canvas(), {5, 3}, '+'));
        QTest::mouseRelease(View(), Qt::LeftButton, {}, OverCell({4, 2}));
        // The box from (1,1) to (4,2) is 4 by 2 cells, so all 8 belong to its border.
        QCOMPARE(m_pDoc->GetDrawPosCount(), 8);
        QCOMPARE(m_pDoc->GetHistory().count(), 1);

        QVERIFY(Frame()->OnCommand(ID_LINE));
        QTest::mousePress(View(), Qt::LeftButton, {}, OverCell({0, 5}));
        QTest::mouseMove(View(), OverCell({9, 5}));
        QTRY_VERIFY(Shows(Canvas(), {9, 5}, '-'));
        // The left button is still down here. Its later release must not draw the cancelled line,
        // so the counts stay at the 8 cells and one step of the box.
        QTest::mousePress(View(), Qt::RightButton, {}, OverCell({9, 5}));
        QTest::mouseRelease(View(), Qt::RightButton, {}, OverCell({9, 5}));
        QTest::mouseRelease(View(), Qt::LeftButton, {}, OverCell({9, 5}));
        QTRY_VERIFY(!Shows(Canvas(), {9, 5}, '-'));
        QCOMPARE(m_pDoc->GetDrawPosCount(), 8);
        QCOMPARE(m_pDoc->GetHistory().count(), 1);
    }

    // The keyboard forms on a selection made with Shift and the arrows: each by its key, one step.
    void keyboardForms_data() {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("Draw Box Around Selection")
            << QRect(QPoint(1, 1), QPoint(8, 4)) << "Ctrl+B"
            << QStringList{"", " +------+", " |      |", " |      |", " +------+"};
        QTest::newRow("Fill Selection") << QRect(QPoint(2, 1), QPoint(4, 2)) << "Ctrl+Shift+F"
                                        << QStringList{"", "  ###", "  ###"};
        QTest::newRow("Draw Line along a row")
            << QRect(QPoint(1, 3), QPoint(6, 3)) << "Ctrl+L" << QStringList{"", "", "", " ------"};
        QTest::newRow("Draw Line down a column")
            << QRect(QPoint(2, 0), QPoint(2, 2)) << "Ctrl+L" << QStringList{"  |", "  |", "  |"};
    }
    void keyboardForms() {
        QFETCH(QRect, selection);
        QFETCH(QString, keys);
        QFETCH(QStringList, rows);
        const QStringList empty = ExportedRows();
        SelectByKeys(selection);
        Press(QKeySequence(keys));
        // Starts from the blank export and replaces only the rows listed, so a mark anywhere else
        // fails the comparison too.
        QStringList expected = empty;
        for (int r = 0; r < rows.size(); ++r)
            expected[r] = rows[r].leftJustified(kColumns, QLatin1Char(' '));
        QCOMPARE(ExportedRows(), expected);
        QCOMPARE(m_pDoc->GetHistory().count(), 1);
        Press(QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(ExportedRows(), empty);
    }

    // Draw Line wants a selection one row high or one column wide; the canvas's right-button menu
    // carries the three forms, greyed as the Edit menu's are.
    void rightButtonMenu_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("enabled");
        // The text is compared with QAction::text(), which keeps the '&' of the shortcut letter.
        QTest::newRow("box") << "Draw &Box Around Selection" << true;
        QTest::newRow("fill") << "F&ill Selection" << true;
        QTest::newRow("line, on a block of two rows") << "Draw &Line" << false;
    }
    void rightButtonMenu() {
        QFETCH(QString, item);
        QFETCH(bool, enabled);
        const QStringList empty = ExportedRows();
        // Three columns by two rows: good for a box or a fill, but neither one row high nor one
        // column wide.
        SelectByKeys(QRect(QPoint(0, 0), QPoint(2, 1)));
        bool found = false;
        bool shownEnabled = false;
        // Has to exist before the right press that opens the menu. The lambda notes the item's
        // state and returns it as the choice, even when greyed; both flags are declared earlier,
        // so they outlive it.
        const ZorvaneTest::CPopupAnswer popup([&](QMenu& menu, const QPoint&) -> QAction* {
            for (QAction* action : menu.actions())
                if (action->text() == item) {
                    found = true;
                    shownEnabled = action->isEnabled();
                    return action;
                }
            return nullptr;
        });
        QTest::mousePress(View(), Qt::RightButton, {}, OverCell({5, 5}));
        QTest::mouseRelease(View(), Qt::RightButton, {}, OverCell({5, 5}));
        QVERIFY(found);
        QCOMPARE(shownEnabled, enabled);
        // Choosing the greyed item must change neither the drawing nor the history, while an
        // enabled one makes exactly one step.
        QCOMPARE(ExportedRows() != empty, enabled);
        QCOMPARE(m_pDoc->GetHistory().count(), enabled ? 1 : 0);
    }

    // The style list is a named drop-down a screen reader reads; the choice is kept and in force.
    void styleListIsNamedAndKept() {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(StyleList());
        QVERIFY(list);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Style"));
        QCOMPARE(list->role(), QAccessible::ComboBox);
        StyleList()->setCurrentIndex(2);
        QCOMPARE(list->text(QAccessible::Value), QStringLiteral("# double"));
        QVERIFY(!StyleList()->whatsThis().isEmpty());
        // Read back through the settings rather than the list, with the number of styles as the
        // argument.
        QCOMPARE(Settings::ToolStyle(int(ShapeStyles::kStyles.size())), 2); // kept for the next run
        // The style in force draws: # all round.
        QVERIFY(Frame()->OnCommand(ID_RECTANGLE));
        QTest::mousePress(View(), Qt::LeftButton, {}, OverCell({0, 0}));
        QTest::mouseMove(View(), OverCell({2, 1}));
        QTest::mouseRelease(View(), Qt::LeftButton, {}, OverCell({2, 1}));
        // The box is 3 by 2 cells, all border, so both rows show three '#'.
        QCOMPARE(ExportedRows().mid(0, 2), (QStringList{"###         ", "###         "}));
    }
};

ZORVANE_TEST_MAIN(TestShapeTools)
#include "tst_shapetools.moc"
