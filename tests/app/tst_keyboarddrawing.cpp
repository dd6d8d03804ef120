/*
 * Drives the drawing canvas from the keyboard and checks the records, cell cursor, palette and
 * beeps that result. A test starts from a fresh application fixture and a shown 100 by 64 drawing,
 * finds its widgets through the main frame, sends real key and mouse events, and reads the
 * document back as a list of records. Most tests are data driven: a _data slot fills a table of
 * key names and expected outcomes, and the slot of the same name runs once per row. Cells are 8
 * wide and 16 high unless a test changes the grid, so column and row in the tables become record
 * positions by those factors. Focus must be on the canvas before keys are typed, because the key
 * events are sent there.
 */
#include "AppFixture.h"
#include "DocRecords.h"

#include "app/CharToolBar.h"
#include "framework/CommandIds.h"
#include "framework/Services.h"
#include "settings/Settings.h"
#include "view/ZorvaneView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QToolBar>

namespace {

// A key by name, as the tables write it: "Left", "PgDn", "Space", "Ins", "Ctrl+Z", or one character.
QKeyCombination KeyOf(const QString& name) {
    // Only the names that need a fixed key are listed; the keypad Enter needs its modifier to
    // differ from Return. Names such as "F2" or "Ctrl+X" are absent here and go through
    // QKeySequence below.
    static const QHash<QString, QKeyCombination> named{
        {"Left", Qt::Key_Left},
        {"Right", Qt::Key_Right},
        {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},
        {"Home", Qt::Key_Home},
        {"End", Qt::Key_End},
        {"PgUp", Qt::Key_PageUp},
        {"PgDn", Qt::Key_PageDown},
        {"Space", Qt::Key_Space},
        {"Ins", Qt::Key_Insert},
        {"Return", Qt::Key_Return},
        {"Enter", Qt::KeypadModifier | Qt::Key_Enter},
        {"Del", Qt::Key_Delete},
        {"Backspace", Qt::Key_Backspace},
        {"Shift+Left", Qt::ShiftModifier | Qt::Key_Left},
        {"Ctrl+Home", Qt::ControlModifier | Qt::Key_Home},
        {"Ctrl+End", Qt::ControlModifier | Qt::Key_End},
    };
    if (named.contains(name))
        return named.value(name);
    // Portable text is parsed the same in each locale and platform. A name that yields no sequence
    // returns a default QKeyCombination, whose key is Qt::Key_unknown, and Type turns that into a
    // test failure naming the bad entry.
    const QKeySequence sequence(name, QKeySequence::PortableText);
    return sequence.isEmpty() ? QKeyCombination() : sequence[0];
}

} // namespace

Q_DECLARE_METATYPE(QList<SRecord>)

class TestKeyboardDrawing : public QObject, private ZorvaneTest::CAppTest {
    Q_OBJECT
private:
    // Set again by init before each test row and not deleted here. It stays on the first drawing
    // even when a test opens a second one.
    CZorvaneDoc* m_pDoc = nullptr;

    // Types keys on the canvas, as a user would: each one a press and a release at the focused canvas.
    void Type(const QStringList& keys) {
        for (const QString& name : keys) {
            // One character is sent as a character, not looked up by KeyOf, because a key code
            // alone loses the case: "h" and "H" would both become Qt::Key_H. Names of two or more
            // characters go through the table.
            if (name.size() == 1) {
                QTest::keyClick(View(), name.at(0).toLatin1());
                continue;
            }
            const QKeyCombination key = KeyOf(name);
            // A failure here leaves only this helper, so the remaining keys are not sent while the
            // calling test runs on, already marked as failed.
            QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(name));
            QTest::keyClick(View(), key.key(), key.keyboardModifiers());
        }
    }
    void Click(int column, int row) {
        // The point is the top-left corner of the cell, counted from where the canvas begins
        // inside the view. Column 2, row 1 gives the offset (16, 16), which is also the position
        // of a record placed in that cell.
        const QPoint at = View()->CanvasRect().topLeft() + QPoint(column * 8, row * 16);
        QTest::mouseClick(View(), Qt::LeftButton, {}, at);
    }
    // The same placements made with the mouse: "pen c col row", "eraser col row", "none col row".
    void Replay(const QStringList& clicks) {
        // Each entry is split at blanks, so "pen H 0 0" gives the character in part 1 and the cell
        // in parts 2 and 3, while "eraser 1 0" has its cell in parts 1 and 2. A blank therefore
        // cannot be the pen's character.
        for (const QString& click : clicks) {
            const QStringList part = click.split(QLatin1Char(' '));
            if (part.first() == QLatin1String("pen")) {
                QVERIFY(Frame()->OnCommand(ID_PEN));
                m_fixture->ChooseCharacter(part.at(1));
                Click(part.at(2).toInt(), part.at(3).toInt());
            } else if (part.first() == QLatin1String("eraser")) {
                QVERIFY(Frame()->OnCommand(ID_ERASER));
                Click(part.at(1).toInt(), part.at(2).toInt());
            } else {
                // The "none" form chooses nothing and clicks with whatever tool is current, so it
                // stands for no tool only if no earlier entry in the list chose one.
                Click(part.at(1).toInt(), part.at(2).toInt());
            }
        }
    }
    void Seed(CZorvaneDoc* doc) {
        // Two records share cell (1, 0), so erasing there has to clear a stack, and one lies in
        // cell (0, 1). This is why the tables put "eraser 1 0" before a pen click on that cell,
        // yet use no eraser before typing at (0, 0) or (2, 0).
        doc->AddDrawPos(8, 0, 'q');
        doc->AddDrawPos(8, 0, 'r');
        doc->AddDrawPos(0, 16, 's');
        doc->AddDrawPos(3, 5, 't'); // off the grid: in cell (0, 0) for the export, on no corner
    }

private slots:
    void init() {
        m_fixture = std::make_unique<ZorvaneTest::CAppFixture>();
        // 100 / 8 leaves a partial column 4 pixels wide from x = 96, so the tests can show that
        // the cursor stops at column 11.
        m_pDoc = m_fixture->NewShownDrawing(100, 64); // 12 whole columns and 4 rows of 8 x 16 cells
        QVERIFY(m_pDoc);
    }
    void cleanup() { m_fixture.reset(); }

    // Tab from the main window walks the toolbars, then the canvas, and round again; Shift+Tab
    // walks back. The tool buttons take the focus and Space presses them.
    void tabReachesTheCanvas() {
        QToolBar* main = Frame()->m_wndToolBar;
        QToolBar* chars = Frame()->m_wndCharBar;
        // A toolbar makes its own widget for each action, so the button is looked up through the
        // bar that holds it.
        const auto button = [this](QToolBar* bar, int id) { return bar->widgetForAction(Frame()->GetAction(id)); };
        const QList<QWidget*> chain{button(main, ID_FILE_NEW),
                                    button(main, ID_FILE_OPEN),
                                    button(main, ID_FILE_SAVE),
                                    button(main, ID_EXPORT_TEXT),
                                    button(main, ID_HELP_BUTTON),
                                    button(chars, ID_PEN),
                                    button(chars, ID_ERASER),
                                    button(chars, ID_SELECT),
                                    button(chars, ID_LINE),
                                    button(chars, ID_RECTANGLE),
                                    button(chars, ID_FILL),
                                    chars->findChild<QComboBox*>(QStringLiteral("toolStyle")),
                                    Palette(),
                                    View()};
        // Keyboard focus needs an active window, and activation may take effect only after events
        // are processed, hence the waiting comparison before the first Tab.
        Frame()->activateWindow();
        chain.first()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), chain.first());
        // The index runs from 1 to the size, and the modulo turns the last step into a Tab from
        // the canvas back to the first button. Both rounds therefore end at chain.first(), which
        // is where the walk back has to start.
        for (int round = 0; round < 2; ++round)
            for (qsizetype i = 1; i <= chain.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), chain.at(i % chain.size()));
            }
        // The first Shift+Tab wraps from the first button to the canvas, the last entry, and the
        // loop then goes down to entry 0. Qt reports Shift+Tab as Key_Backtab with the Shift
        // modifier, so both are sent.
        for (qsizetype i = chain.size() - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), chain.at(i));
        }
        // Space on the focused pen and eraser buttons chooses the tool.
        button(chars, ID_PEN)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button(chars, ID_PEN), Qt::Key_Space);
        QCOMPARE(View()->GetTool(), int(ID_PEN));
        // This Tab carries the focus from the pen button to the eraser button, the next in the
        // chain, so the following Space is pressed on a focused button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(button(chars, ID_ERASER), Qt::Key_Space);
        QCOMPARE(View()->GetTool(), int(ID_ERASER));
    }

    // With a drawing open the palette opens and chooses from the keyboard; the pen then uses it.
    void paletteFromTheKeyboard() {
        // The pen is chosen first because the Insert at the end applies the current tool, and with
        // no tool it would place nothing.
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Palette()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), Palette());
        QTest::keyClick(Palette(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(Palette()->view()->isVisible());
        // The keys go to the popup's list, not to the combo box, while it is open. The palette
        // starts at "a", so two steps down reach "c", and Return takes it and closes the list.
        QTest::keyClick(Palette()->view(), Qt::Key_Down);
        QTest::keyClick(Palette()->view(), Qt::Key_Down);
        QTest::keyClick(Palette()->view(), Qt::Key_Return);
        QTRY_VERIFY(!Palette()->view()->isVisible());
        QCOMPARE(Palette()->currentText(), QStringLiteral("c"));
        QTest::keyClick(Palette(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), View());
        QTest::keyClick(View(), Qt::Key_Insert);
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{0, 0, 'c'}}));
    }

    // Every key sequence places and erases exactly what the same clicks place and erase, in the
    // same order: typing is choosing, then an eraser click and a pen click (the typed character
    // replaces what the cell held), Space an eraser click, Delete an eraser click, Insert a click
    // with the current tool.
    void keysMakeTheRecordsClicksMake_data() {
        // A tool of 0 means that no tool command is sent. The keys start with the cursor at (0, 0)
        // on the seeded drawing, and the clicks must lead to the same records on a second drawing
        // seeded alike.
        QTest::addColumn<int>("tool");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("clicks");
        QTest::newRow("a word") << 0 << QStringList{"H", "i", "!"}
                                << QStringList{"pen H 0 0", "eraser 1 0", "pen i 1 0", "pen ! 2 0"};
        QTest::newRow("the first and the last printable characters")
            << 0 << QStringList{"Right", "!", "~"} << QStringList{"eraser 1 0", "pen ! 1 0", "pen ~ 2 0"};
        QTest::newRow("typing with the eraser chosen")
            << int(ID_ERASER) << QStringList{"D", "o", "t"}
            << QStringList{"pen D 0 0", "eraser 1 0", "pen o 1 0", "pen t 2 0"};
        // After each typed character the cursor is one cell to the right, so Left brings it back
        // to (1, 0). The first eraser click removes the seeded stack, the later ones the "x" typed
        // before.
        QTest::newRow("typing over a cell replaces what it holds")
            << 0 << QStringList{"Right", "x", "Left", "x", "Left", "y"}
            << QStringList{"eraser 1 0", "pen x 1 0", "eraser 1 0", "pen x 1 0", "eraser 1 0", "pen y 1 0"};
        QTest::newRow("Space clears the cell and moves on")
            << int(ID_PEN) << QStringList{"Right", "Space", "z", "Space"}
            << QStringList{"eraser 1 0", "pen z 2 0", "eraser 3 0"};
        QTest::newRow("Return places nothing") << int(ID_PEN) << QStringList{"Return", "Enter"} << QStringList{};
        // Insert neither clears the cell nor moves the cursor: "a" goes on top of the seeded
        // record at (0, 1), and the two Ins in a row both hit (1, 1). That is the difference from
        // typing a character.
        QTest::newRow("Insert with the pen stamps the palette's character")
            << int(ID_PEN) << QStringList{"Down", "Ins", "Right", "Ins", "Ins"}
            << QStringList{"pen a 0 1", "pen a 1 1", "pen a 1 1"};
        QTest::newRow("Insert with the eraser erases a stack")
            << int(ID_ERASER) << QStringList{"Right", "Ins", "Down", "Left", "Ins"}
            << QStringList{"eraser 1 0", "eraser 0 1"};
        QTest::newRow("Insert with no tool does nothing")
            << 0 << QStringList{"Ins", "Right", "Ins"} << QStringList{"none 0 0", "none 1 0"};
        QTest::newRow("F2 applies the tool as Insert does")
            << int(ID_PEN) << QStringList{"Down", "F2", "Right", "Ins", "F2"}
            << QStringList{"pen a 0 1", "pen a 1 1", "pen a 1 1"};
        QTest::newRow("Delete erases whatever the tool")
            << int(ID_PEN) << QStringList{"Right", "Del", "Right", "Del"} << QStringList{"eraser 1 0", "eraser 2 0"};
        // The typed "b" replaces the stack in cell (1, 0), while the clicks put "b" on top of it.
        // No eraser click is needed first, because the last one empties that cell in both
        // drawings.
        QTest::newRow("Backspace erases the cell before")
            << 0 << QStringList{"a", "b", "c", "Backspace", "Backspace"}
            << QStringList{"pen a 0 0", "pen b 1 0", "pen c 2 0", "eraser 2 0", "eraser 1 0"};
        QTest::newRow("Backspace at the first column erases that cell")
            << 0 << QStringList{"Down", "Backspace"} << QStringList{"eraser 0 1"};
        // The run of typing begins at column 11 here, so the next row is entered at column 11 too:
        // "z" lands at (11, 1), not at the start of the row.
        QTest::newRow("typing past the last column goes on at the next row")
            << 0 << QStringList{"End", "y", "z"} << QStringList{"pen y 11 0", "pen z 11 1"};
        QTest::newRow("the record off the grid is no corner: the eraser leaves it")
            << 0 << QStringList{"Del"} << QStringList{"eraser 0 0"};
        // The pen is chosen, so a chord wrongly taken for Insert or for text would add a record.
        // The empty list of clicks also turns on the palette check at the end of the test.
        QTest::newRow("keys of the accelerator table and chords place nothing")
            << int(ID_PEN) << QStringList{"Ctrl+X",   "Ctrl+C", "Ctrl+V", "Shift+Del",  "Shift+Ins",
                                          "Ctrl+Ins", "Ctrl+A", "Alt+K",  "Shift+Left", "Ctrl+Right"}
            << QStringList{};
    }
    void keysMakeTheRecordsClicksMake() {
        QFETCH(int, tool);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, clicks);
        Seed(m_pDoc);
        if (tool != 0)
            QVERIFY(Frame()->OnCommand(tool));
        View()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), View());
        const QString chosen = Palette()->currentText();
        Type(keys);
        // Records and palette are read before the second drawing is opened and clicked, since
        // ChooseCharacter in the replay changes the palette.
        const QList<SRecord> typed = Records(m_pDoc);
        const QString chosenByKeys = Palette()->currentText();

        CZorvaneDoc* clicked = m_fixture->NewShownDrawing(100, 64);
        // Were both pointers the same document, the final comparison would set the records against
        // themselves and prove nothing.
        QVERIFY(clicked && clicked != m_pDoc);
        Seed(clicked);
        // Typing chooses each typed character in the palette, so the character shown before typing
        // is put back and the replay starts from the same state as the keys did.
        m_fixture->ChooseCharacter(chosen);
        if (tool != 0)
            QVERIFY(Frame()->OnCommand(tool));
        Replay(clicks);
        QCOMPARE(typed, Records(clicked));
        // With no clicks expected, none of the keys may count as typed text. Typed text would show
        // in the palette even if the records came out equal.
        if (clicks.isEmpty())
            QCOMPARE(chosenByKeys, chosen);
    }

    // The cursor moves by cell, row end and screenful, and never leaves the canvas.
    void cursorMoves_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QPoint>("cell");
        QTest::newRow("starts top-left") << QStringList{} << QPoint(0, 0);
        // Traced from (0, 0): two steps right to (2, 0), down to (2, 1), left to (1, 1), down to
        // (1, 2) and up to (1, 1).
        QTest::newRow("arrows") << QStringList{"Right", "Right", "Down", "Left", "Down", "Up"} << QPoint(1, 1);
        QTest::newRow("left edge") << QStringList{"Left", "Up"} << QPoint(0, 0);
        QTest::newRow("End, then right edge") << QStringList{"Down", "End", "Right"} << QPoint(11, 1);
        QTest::newRow("Home") << QStringList{"End", "Down", "Home"} << QPoint(0, 1);
        QTest::newRow("bottom edge") << QStringList{"Down", "Down", "Down", "Down", "Down"} << QPoint(0, 3);
        QTest::newRow("a screenful is the whole canvas here") << QStringList{"Right", "PgDn"} << QPoint(1, 3);
        QTest::newRow("Page Up") << QStringList{"PgDn", "PgUp"} << QPoint(0, 0);
        QTest::newRow("typing moves right, Backspace left") << QStringList{"a", "b", "Backspace"} << QPoint(1, 0);
        QTest::newRow("Space moves right") << QStringList{"Space", "Space"} << QPoint(2, 0);
        // The run starts at column 1 and the Space belongs to it, so the cursor reaches column 4
        // and Return still goes back to column 1, one row down.
        QTest::newRow("Return goes below where the typing began")
            << QStringList{"Right", "a", "Space", "b", "Return"} << QPoint(1, 1);
        QTest::newRow("Return twice") << QStringList{"Right", "a", "b", "Return", "c", "Return"} << QPoint(1, 2);
        QTest::newRow("Return with nothing typed goes down") << QStringList{"Right", "Right", "Return"} << QPoint(2, 1);
        // Right moves from column 2 to 3 and ends the run, "c" begins a new one there, and Return
        // lands below the "c" at column 3, not below the "a".
        QTest::newRow("a cursor key ends the run of typing")
            << QStringList{"a", "b", "Right", "c", "Return"} << QPoint(3, 1);
        // The run starts at column 2, but the second Backspace goes back to column 1, and Return
        // then uses column 1: the start of the run follows the cursor when it is moved back past
        // it.
        QTest::newRow("Backspace before the start of the typing")
            << QStringList{"Right", "Right", "a", "Backspace", "Backspace", "Return"} << QPoint(1, 1);
        // Return with no row below leaves the column alone as well: the cursor stays at 2 after
        // the "a" and does not go back to column 1.
        QTest::newRow("Return on the last row stays on it")
            << QStringList{"PgDn", "Right", "a", "Return"} << QPoint(2, 3);
        QTest::newRow("Ctrl+End") << QStringList{"Ctrl+End"} << QPoint(11, 3);
        QTest::newRow("Ctrl+Home") << QStringList{"Ctrl+End", "Ctrl+Home"} << QPoint(0, 0);
        QTest::newRow("Shift and Ctrl arrows do not move it")
            << QStringList{"Shift+Left", "Ctrl+Right"} << QPoint(0, 0);
    }
    void cursorMoves() {
        QFETCH(QStringList, keys);
        QFETCH(QPoint, cell);
        View()->setFocus(Qt::TabFocusReason);
        Type(keys);
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(cell));
        // The frame lies one pixel outside the cell on each side, so an 8 by 16 cell gets a 10 by
        // 18 frame. For cell (1, 1) it starts at offset (7, 15) from the canvas.
        const QRect frame(View()->CanvasRect().topLeft() + QPoint(cell.x() * 8 - 1, cell.y() * 16 - 1), QSize(10, 18));
        QCOMPARE(View()->CellCursorRect(), frame);
    }

    // At the canvas's edges typing reads on as text does: past the last column it goes on at the
    // run's first column on the next row, as after Return; past the last cell, and at Return on the
    // last row, it stops with the desktop's beep. Nothing typed is overwritten.
    void typingAtTheEdges_data() {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<SRecord>>("typed");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QPoint>("cursor");
        // The run starts at column 9: "X", "Y" and "Z" fill columns 9 to 11 at x = 72, 80 and 88,
        // and "W" goes to x = 72 on the next row, which leaves the cursor at column 10.
        QTest::newRow("XYZW at the last column")
            << QPoint(9, 0) << QStringList{"X", "Y", "Z", "W"}
            << QList<SRecord>{{72, 0, 'X'}, {80, 0, 'Y'}, {88, 0, 'Z'}, {72, 16, 'W'}} << 0 << QPoint(10, 1);
        QTest::newRow("Return on the last row")
            << QPoint(0, 3) << QStringList{"l", "a", "s", "t", "Return", "m", "o", "r", "e"}
            << QList<SRecord>{{0, 48, 'l'},  {8, 48, 'a'},  {16, 48, 's'}, {24, 48, 't'},
                              {32, 48, 'm'}, {40, 48, 'o'}, {48, 48, 'r'}, {56, 48, 'e'}}
            << 1 << QPoint(8, 3);
        // "b" fills the last cell and the cursor stays on it. "c", Space and "d" then each beep
        // and change nothing, so Space does not clear the "b" either.
        QTest::newRow("past the last cell") << QPoint(10, 3) << QStringList{"a", "b", "c", "Space", "d"}
                                            << QList<SRecord>{{80, 48, 'a'}, {88, 48, 'b'}} << 3 << QPoint(11, 3);
        QTest::newRow("the last column of the row before the last")
            << QPoint(11, 2) << QStringList{"a", "b", "Return"} << QList<SRecord>{{88, 32, 'a'}, {88, 48, 'b'}} << 1
            << QPoint(11, 3);
        // Once the last cell has been typed in, Backspace clears that cell itself, not the one
        // before it, and typing works again without a beep.
        QTest::newRow("Backspace after the last cell clears it")
            << QPoint(10, 3) << QStringList{"a", "b", "Backspace", "c"} << QList<SRecord>{{80, 48, 'a'}, {88, 48, 'c'}}
            << 0 << QPoint(11, 3);
        // The two moves end on the same cell but lift the stop, so "b" replaces "a" instead of
        // beeping.
        QTest::newRow("a move after the last cell types there again")
            << QPoint(11, 3) << QStringList{"a", "Left", "Right", "b"} << QList<SRecord>{{88, 48, 'b'}} << 0
            << QPoint(11, 3);
    }
    void typingAtTheEdges() {
        QFETCH(QPoint, start);
        QFETCH(QStringList, keys);
        QFETCH(QList<SRecord>, typed);
        QFETCH(int, beeps);
        QFETCH(QPoint, cursor);
        int beeped = 0;
        // The lambda counts into beeped by reference, so beeped is declared first and is destroyed
        // after the override. The override has to be in place before the first key is typed.
        const CServiceOverride<&CServices::beep> beep([&beeped] { ++beeped; }, m_fixture->Services());
        // No tool is chosen in this test, so the click only puts the cursor on the starting cell
        // and adds no record to the expected list.
        Click(start.x(), start.y());
        Type(keys);
        QCOMPARE(Records(m_pDoc), typed);
        QCOMPARE(beeped, beeps);
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(cursor));
    }

    // Typing reads as text: a space between words, Return to the next row under the first letter.
    void typingReadsLikeText() {
        Click(2, 1);
        QTest::keyClicks(View(), QStringLiteral("Hi there"));
        QTest::keyClick(View(), Qt::Key_Return);
        QTest::keyClicks(View(), QStringLiteral("ok"));
        // The start is x = 16, y = 16. The blank takes the cell at x = 32 and leaves no record, so
        // "t" follows at x = 40, and Return brings "o" back to x = 16 on the row at y = 32.
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{16, 16, 'H'},
                                                  {24, 16, 'i'},
                                                  {40, 16, 't'},
                                                  {48, 16, 'h'},
                                                  {56, 16, 'e'},
                                                  {64, 16, 'r'},
                                                  {72, 16, 'e'},
                                                  {16, 32, 'o'},
                                                  {24, 32, 'k'}}));
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(QPoint(4, 2)));
        QCOMPARE(Palette()->currentText(), QStringLiteral("k"));
    }

    // A click moves the cursor to the clicked cell, with or without a tool; the cursor stays on
    // whole cells, and follows a grid change.
    void clickMovesTheCursor() {
        const QPoint canvas = View()->CanvasRect().topLeft();
        // The point is inside a cell, not on its corner: (43, 39) divided by 8 and 16 gives cell
        // (5, 2), the remainders being dropped.
        QTest::mouseClick(View(), Qt::LeftButton, {}, canvas + QPoint(8 * 5 + 3, 16 * 2 + 7));
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(QPoint(5, 2)));
        QCOMPARE(QApplication::focusWidget(), View());
        // 99 / 8 would give column 12, which is not whole, so the cursor takes the last whole
        // column, 11. 63 / 16 gives row 3.
        QTest::mouseClick(View(), Qt::LeftButton, {}, canvas + QPoint(99, 63)); // the partial column
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(QPoint(11, 3)));
        QCOMPARE(m_pDoc->GetDrawPosCount(), 0);
        // With cells 50 wide the canvas has two columns, so column 11 no longer exists and the
        // cursor has to be at column 1. The row height is unchanged, and so is row 3.
        Settings::SetGrid({true, 50, 16});
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(QPoint(1, 3)));
        QTest::keyClick(View(), Qt::Key_Left);
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(QPoint(0, 3)));
    }

    // A canvas narrower or lower than one cell has no cursor; keys do nothing there.
    void noWholeCellNoCursor_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // 5 / 8 gives no whole column, and 15 / 16 in the last row gives no whole row. Either one
        // alone is enough to leave no cell for the cursor.
        QTest::newRow("zero columns") << 5 << 64;
        QTest::newRow("no width") << 0 << 64;
        QTest::newRow("zero rows") << 100 << 15;
    }
    void noWholeCellNoCursor() {
        QFETCH(int, width);
        QFETCH(int, height);
        CZorvaneDoc* doc = m_fixture->NewShownDrawing(width, height);
        QVERIFY(doc);
        QVERIFY(Frame()->OnCommand(ID_PEN));
        View()->setFocus(Qt::TabFocusReason);
        Type({"b", "Space", "Right", "Down", "End", "Del", "Backspace"});
        QCOMPARE(View()->GetCellCursor(), std::nullopt);
        QVERIFY(View()->CellCursorRect().isEmpty());
        QCOMPARE(doc->GetDrawPosCount(), 0);
        // The typed "b" must not be chosen in the palette either, so it still shows the "a" it
        // starts with.
        QCOMPARE(Palette()->currentText(), QStringLiteral("a"));
    }

    // The cursor's frame shows while the canvas has the focus, over the canvas; it never reaches
    // the drawing.
    void cursorIsPaintedWhileFocused() {
        m_pDoc->AddDrawPos(8, 16, 'M');
        View()->setFocus(Qt::TabFocusReason);
        // The cursor goes to cell (1, 1), the cell of the record at (8, 16), so the frame is drawn
        // around a character and the last check has something to compare.
        Type({"Right", "Down"});
        const auto grab = [this] { return View()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        const QRect frame = View()->CellCursorRect();
        const QImage focused = grab();
        // The two corner pixels belong to the frame itself, as QRect::bottomRight is the last
        // pixel inside the rectangle. The conversion to RGB32 makes the pixels of both images
        // comparable.
        QCOMPARE(QColor(focused.pixel(frame.topLeft())), QColor(0, 96, 255));
        QCOMPARE(QColor(focused.pixel(frame.bottomRight())), QColor(0, 96, 255));
        Frame()->m_wndCharBar->m_wndPalette->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!View()->hasFocus());
        const QImage unfocused = grab();
        QVERIFY(QColor(unfocused.pixel(frame.topLeft())) != QColor(0, 96, 255));
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{8, 16, 'M'}}));
        // Taking one pixel off each side leaves exactly the 8 by 16 cell. It has to look the same
        // with and without the focus, so the frame must not cover any part of the character.
        QVERIFY(focused.copy(frame.adjusted(1, 1, -1, -1)) == unfocused.copy(frame.adjusted(1, 1, -1, -1)));
    }
};

// The test class is declared in a source file, so the code moc generates for it is included at the
// end, where the class is already complete.
ZORVANE_TEST_MAIN(TestKeyboardDrawing)
#include "tst_keyboarddrawing.moc"
