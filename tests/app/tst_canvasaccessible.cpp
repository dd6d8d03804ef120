#include "AppFixture.h"

#include "app/CharToolBar.h"
#include "app/ChildFrame.h"
#include "framework/CheckListAccessible.h"
#include "framework/CommandIds.h"
#include "framework/MessageBox.h"
#include "framework/Services.h"
#include "settings/Settings.h"
#include "view/CanvasAccessible.h"
#include "view/ZorvaneView.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTextInterface>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

namespace {

struct SPlaced {
    int x, y;
    char ch;
};
} // namespace
Q_DECLARE_METATYPE(QList<SPlaced>)
namespace {

// What assistive technology was told: caret moves and cell changes.
struct SHeard {
    QList<int> carets;
    QStringList changes; // "offset:removed>inserted"
    QStringList places;  // the description's first sentence at each change of it
    QStringList labels;  // the label's text at each change of it
};
SHeard* g_pHeard = nullptr;

void Listen(QAccessibleEvent& event) {
    if (!g_pHeard)
        return;
    if (event.type() == QAccessible::TextCaretMoved)
        g_pHeard->carets.append(static_cast<QAccessibleTextCursorEvent&>(event).cursorPosition());
    else if (event.type() == QAccessible::TextUpdated) {
        const auto* update = static_cast<QAccessibleTextUpdateEvent*>(&event);
        g_pHeard->changes.append(QStringLiteral("%1:%2>%3")
                                     .arg(update->changePosition())
                                     .arg(update->textRemoved(), update->textInserted()));
    } else if (event.type() == QAccessible::DescriptionChanged)
        g_pHeard->places.append(event.accessibleInterface()->text(QAccessible::Description).section(u'.', 0, 0));
    else if (event.type() == QAccessible::NameChanged)
        g_pHeard->labels.append(event.accessibleInterface()->text(QAccessible::Name));
}

} // namespace

class TestCanvasAccessible : public QObject, private ZorvaneTest::CAppTest {
    Q_OBJECT
private:
    SHeard m_heard;
    QAccessibleInterface* Canvas() const { return QAccessible::queryAccessibleInterface(View()); }
    QAccessibleTextInterface* Text() const { return Canvas()->textInterface(); }

    CZorvaneDoc* NewDrawing(int width, int height) { return m_fixture->NewDrawing(width, height); }

    // The same with LF line ends: every line of the export ends in CR LF, whose CR goes.
    QByteArray ExportedWithLf() {
        QByteArray text = Exported();
        for (qsizetype end = text.indexOf("\r\n"); end >= 0; end = text.indexOf("\r\n", end + 1))
            text.remove(end, 1);
        return text;
    }
    QByteArray WholeText() const { return Text()->text(0, Text()->characterCount()).toLatin1(); }

private slots:
    void initTestCase() {
        CanvasAccessible::SetListener(Listen);
        g_pHeard = &m_heard;
    }
    void cleanupTestCase() {
        g_pHeard = nullptr;
        CanvasAccessible::SetListener({});
    }
    void init() {
        m_fixture = std::make_unique<ZorvaneTest::CAppFixture>();
        m_heard = {};
    }
    void cleanup() { m_fixture.reset(); }

    // The canvas reads as the export writes it, with LF line ends, at the cell size in force.
    void textIsTheExport_data() {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<QList<SPlaced>>("records");
        QTest::newRow("empty") << QSize(24, 32) << QSize(8, 16) << QList<SPlaced>{};
        QTest::newRow("a word") << QSize(40, 32) << QSize(8, 16)
                                << QList<SPlaced>{{8, 16, 'H'}, {16, 16, 'i'}, {0, 0, '~'}};
        QTest::newRow("stacked cells: the last record wins")
            << QSize(24, 16) << QSize(8, 16) << QList<SPlaced>{{0, 0, 'a'}, {0, 0, 'b'}, {8, 0, 'c'}, {8, 0, 'a'}};
        QTest::newRow("records off the grid fall in their cell")
            << QSize(24, 32) << QSize(8, 16) << QList<SPlaced>{{3, 5, 'x'}, {15, 31, 'y'}, {0, 0, 'z'}, {9, 1, 'w'}};
        QTest::newRow("a corner left of the canvas counts in the first column")
            << QSize(16, 16) << QSize(8, 16) << QList<SPlaced>{{-3, 2, 'n'}};
        QTest::newRow("partial column and row are left out")
            << QSize(100, 40) << QSize(8, 16) << QList<SPlaced>{{96, 0, 'p'}, {0, 32, 'q'}, {88, 16, 'r'}};
        QTest::newRow("another cell size")
            << QSize(30, 30) << QSize(10, 10) << QList<SPlaced>{{20, 20, '#'}, {8, 16, 'o'}, {10, 0, '@'}};
        QTest::newRow("old grid corners under a new grid")
            << QSize(32, 32) << QSize(16, 16) << QList<SPlaced>{{8, 0, 'a'}, {0, 16, 'b'}, {24, 16, 'c'}};
        QTest::newRow("a record of byte 0x0D is a character like any other")
            << QSize(32, 32) << QSize(8, 16) << QList<SPlaced>{{8, 0, '\r'}, {24, 16, '\r'}, {16, 16, 'x'}};
    }
    void textIsTheExport() {
        QFETCH(QSize, canvas);
        QFETCH(QSize, cell);
        QFETCH(QList<SPlaced>, records);
        Settings::SetGrid({true, cell.width(), cell.height()});
        CZorvaneDoc* doc = NewDrawing(canvas.width(), canvas.height());
        QVERIFY(doc);
        for (const SPlaced& r : records)
            doc->AddDrawPos(r.x, r.y, r.ch);
        const QByteArray expected = ExportedWithLf();
        QVERIFY(Text());
        QCOMPARE(Text()->text(0, Text()->characterCount()).toLatin1(), expected);
        QCOMPARE(Text()->characterCount(), int(expected.size()));
        // A line at the caret is the row the cursor is on; a row with no character is an empty line.
        int start = -1;
        int end = -1;
        const QString line = Text()->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
        const QByteArray row = expected.left(expected.indexOf('\n') + 1);
        QCOMPARE(line.toLatin1(), row.count(' ') == row.size() - 1 ? QByteArray("\n") : row);
    }

    // The text follows every change, whichever way it came: a stamp, an erase that lays an older
    // record in the cell bare, a record added to the document, a new grid.
    void textFollowsEveryChange() {
        CZorvaneDoc* doc = NewDrawing(40, 32); // 5 columns, 6 places per line
        QVERIFY(doc);
        doc->AddDrawPos(9, 17, 'o'); // off the grid, in cell (1, 1)
        QCOMPARE(WholeText(), ExportedWithLf());
        const QPoint cell11 = View()->CanvasRect().topLeft() + QPoint(8, 16);
        QVERIFY(Frame()->OnCommand(ID_PEN));
        QTest::mouseClick(View(), Qt::LeftButton, {}, cell11);
        QCOMPARE(WholeText().at(6 + 1), 'a');
        QCOMPARE(WholeText(), ExportedWithLf());
        QVERIFY(Frame()->OnCommand(ID_ERASER));
        QTest::mouseClick(View(), Qt::LeftButton, {}, cell11);
        QCOMPARE(WholeText().at(6 + 1), 'o');
        QCOMPARE(WholeText(), ExportedWithLf());
        doc->AddDrawPos(0, 0, 'z');
        QCOMPARE(WholeText(), ExportedWithLf());
        Settings::SetGrid({true, 10, 10});
        QCOMPARE(WholeText(), ExportedWithLf());
    }

    // A step of more cells than are told one by one (a fill and its undo) is followed over its
    // whole area, every row of it.
    void textFollowsStepsOfManyCells() {
        CZorvaneDoc* doc = NewDrawing(96, 96); // 12 columns, 6 rows
        QVERIFY(doc);
        doc->AddDrawPos(40, 48, 'o');
        const QByteArray before = WholeText();
        QCOMPARE(before, ExportedWithLf());
        {
            const CZorvaneDoc::CEdit edit(*doc, QStringLiteral("Fill"));
            doc->FillCells(8, 16, {0, 0}, '#');
        }
        QCOMPARE(WholeText().count('#'), 71);
        QCOMPARE(WholeText(), ExportedWithLf());
        doc->Undo();
        QCOMPARE(WholeText(), before);
    }

    // Name, role and description; the caret is the cell cursor and its moves are announced.
    void nameDescriptionAndCaret() {
        QVERIFY(NewDrawing(100, 64)); // 12 columns of 8 and 4 rows of 16, 13 places per line
        View()->setFocus(Qt::TabFocusReason);
        QCOMPARE(Canvas()->text(QAccessible::Name), QStringLiteral("Zorvane1"));
        QCOMPARE(Canvas()->role(), QAccessible::EditableText);
        QVERIFY(Canvas()->text(QAccessible::Description).contains(QStringLiteral("12 columns and 4 rows")));
        QVERIFY(Canvas()->state().focusable);
        QCOMPARE(Text()->cursorPosition(), 0);
        m_heard = {};
        QTest::keyClick(View(), Qt::Key_Right);
        QTest::keyClick(View(), Qt::Key_Down);
        QTest::keyClick(View(), Qt::Key_End);
        QTest::keyClick(View(), Qt::Key_End); // no move, no news
        QCOMPARE(m_heard.carets, (QList<int>{1, 14, 24}));
        // Each move also says the row and column, in words a screen reader speaks.
        QCOMPARE(m_heard.places, (QStringList{"Row 1, column 2", "Row 2, column 2", "Row 2, column 12"}));
        QVERIFY(Canvas()->text(QAccessible::Description).endsWith(QStringLiteral("12 columns and 4 rows")));
        QCOMPARE(Text()->cursorPosition(), 24);
        // Assistive technology can move the cursor too; a line's end stands for its last cell.
        Text()->setCursorPosition(2 * 13 + 5);
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(QPoint(5, 2)));
        Text()->setCursorPosition(12);
        QCOMPARE(View()->GetCellCursor(), std::optional<QPoint>(QPoint(11, 0)));
        const QRect cellRect = Text()->characterRect(13 + 2);
        QCOMPARE(cellRect, QRect(View()->mapToGlobal(View()->CanvasRect().topLeft() + QPoint(16, 16)), QSize(8, 16)));
        // A line's LF sits just after its last cell, with no width of its own.
        QCOMPARE(Text()->characterRect(13 + 12),
                 QRect(View()->mapToGlobal(View()->CanvasRect().topLeft() + QPoint(96, 16)), QSize(0, 16)));
        QCOMPARE(Text()->offsetAtPoint(cellRect.center()), 13 + 2);
        QCOMPARE(Text()->offsetAtPoint(View()->mapToGlobal(QPoint(2, 2))), -1);
        // The name follows the document's title.
        View()->GetDocument()->SetTitle(QStringLiteral("Sketch.zvn"));
        QCOMPARE(Canvas()->text(QAccessible::Name), QStringLiteral("Sketch.zvn"));
    }

    // Assistive technology writes through the canvas as typing would, over the cells: a space
    // clears, an LF goes on under where the writing began; deleting erases the cells.
    void editableText() {
        QVERIFY(NewDrawing(40, 48)); // 5 columns, 3 rows, 6 places per line
        View()->setFocus(Qt::TabFocusReason);
        QVERIFY(Canvas()->state().editable);
        QAccessibleEditableTextInterface* edit = Canvas()->editableTextInterface();
        QVERIFY(edit);
        edit->insertText(6 + 1, QStringLiteral("ab c\nde"));
        QCOMPARE(WholeText(), QByteArray("     \n ab c\n de  \n"));
        edit->deleteText(6 + 2, 6 + 4);
        QCOMPARE(WholeText(), QByteArray("     \n a  c\n de  \n"));
        edit->replaceText(12 + 1, 12 + 3, QStringLiteral("X"));
        QCOMPARE(WholeText(), QByteArray("     \n a  c\n X   \n"));
        edit->deleteText(5, 12); // over a line's end
        QCOMPARE(WholeText(), QByteArray("     \n     \n X   \n"));
        QCOMPARE(WholeText(), ExportedWithLf());
    }

    // A row with no character reads as an empty line, by line and by character, as a screen reader
    // asks when the cursor comes to it; any other row reads as it is.
    void blankRowsAreEmptyLines_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("boundary");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("line of a blank row") << 2 << int(QAccessible::LineBoundary) << "\n" << 5 << 6;
        QTest::newRow("character of a blank row") << 0 << int(QAccessible::CharBoundary) << "\n" << 5 << 6;
        QTest::newRow("line of a row with a character") << 7 << int(QAccessible::LineBoundary) << "  q  \n" << 6 << 12;
        QTest::newRow("space on a row with a character") << 7 << int(QAccessible::CharBoundary) << " " << 7 << 8;
        QTest::newRow("the character") << 8 << int(QAccessible::CharBoundary) << "q" << 8 << 9;
        QTest::newRow("last blank row") << 16 << int(QAccessible::LineBoundary) << "\n" << 17 << 18;
    }
    void blankRowsAreEmptyLines() {
        QFETCH(int, offset);
        QFETCH(int, boundary);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        CZorvaneDoc* doc = NewDrawing(40, 48); // 5 columns, 3 rows, 6 places per line
        QVERIFY(doc);
        doc->AddDrawPos(16, 16, 'q'); // row 1, column 2
        int from = -1;
        int to = -1;
        QCOMPARE(Text()->textAtOffset(offset, QAccessible::TextBoundaryType(boundary), &from, &to), text);
        QCOMPARE(from, start);
        QCOMPARE(to, end);
    }

    // Where the cursor is, is the canvas's label: said with it, and when asked where one is.
    void placeIsTheLabel() {
        QVERIFY(NewDrawing(100, 64));
        View()->setFocus(Qt::TabFocusReason);
        const auto labels = Canvas()->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QAccessibleInterface* place = labels.first().first;
        QCOMPARE(labels.first().second, QAccessible::Label);
        QCOMPARE(place->text(QAccessible::Name), QStringLiteral("Zorvane1, row 1, column 1"));
        QCOMPARE(place->parent(), Canvas());
        m_heard = {};
        QTest::keyClick(View(), Qt::Key_Down);
        QTest::keyClick(View(), Qt::Key_Right);
        QTest::keyClick(View(), Qt::Key_Home);
        QCOMPARE(m_heard.labels,
                 (QStringList{"Zorvane1, row 2, column 1", "Zorvane1, row 2, column 2", "Zorvane1, row 2, column 1"}));
        QCOMPARE(place->text(QAccessible::Name), QStringLiteral("Zorvane1, row 2, column 1"));
    }

    // A drawing window is a pane of the main window, never the focus itself: a screen reader follows
    // the main window, whose name says which drawing is active.
    void drawingWindowIsAPaneOfTheMainWindow() {
        QVERIFY(NewDrawing(100, 64));
        CChildFrame* window = Frame()->GetActiveFrame();
        QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(window);
        QCOMPARE(pane->role(), QAccessible::Pane);
        QCOMPARE(pane->parent()->object(), window->mdiArea());
        QVERIFY(pane->parent()->indexOfChild(pane) >= 0);
        window->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), View());
        QVERIFY(!pane->state().focused);
        QVERIFY(!pane->state().focusable);
        QVERIFY(QAccessible::queryAccessibleInterface(Frame())->text(QAccessible::Name).contains(u"Zorvane1"));
    }

    // A question's items are check boxes to assistive technology, toggled by their action; its icon
    // is named, and its buttons and list carry the notes the request gives.
    void questionItemsAreCheckBoxes() {
        SMessageBoxRequest question;
        question.text = QStringLiteral("Which?");
        question.icon = EMbIcon::Question;
        question.buttons = EMbButtons::YesNoCancel;
        question.buttonNotes = {QStringLiteral("Takes them."), QStringLiteral("Drops them."), QStringLiteral("Later.")};
        question.items = std::make_shared<QList<SMessageBoxItem>>(
            QList<SMessageBoxItem>{{QStringLiteral("one"), true}, {QStringLiteral("two"), false}});
        question.itemsName = QStringLiteral("Drawings");
        question.itemsNote = QStringLiteral("The drawings.");
        QStringList seen;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            auto* list = box->findChild<CCheckList*>();
            QAccessibleInterface* iface = list ? QAccessible::queryAccessibleInterface(list) : nullptr;
            if (iface && iface->childCount() == 2) {
                QAccessibleInterface* two = iface->child(1);
                seen << QStringLiteral("%1 %2 %3 %4")
                            .arg(two->text(QAccessible::Name))
                            .arg(two->role() == QAccessible::CheckBox)
                            .arg(two->state().checkable)
                            .arg(two->state().checked);
                two->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                seen << QStringLiteral("%1 %2 %3")
                            .arg(two == iface->child(1))
                            .arg(two->state().checked)
                            .arg(iface->indexOfChild(two));
                seen << list->whatsThis();
            }
            if (auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
                seen << icon->accessibleName();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                seen << yes->whatsThis();
            box->done(QMessageBox::Cancel);
        });
        CServices services; // the real message box
        services.messageBox(question);
        QCOMPARE(seen, (QStringList{"two 1 1 0", "1 1 1", "The drawings.", "Question", "Takes them."}));
        QVERIFY(question.items->at(1).checked);
    }

    // Every stamp and erase announces the cell's text before and after, whichever way it was made.
    void stampsAndErasesAreAnnounced() {
        CZorvaneDoc* doc = NewDrawing(40, 32); // 5 columns, 6 places per line
        QVERIFY(doc);
        doc->AddDrawPos(9, 17, 'o'); // off the grid, in cell (1, 1)
        View()->setFocus(Qt::TabFocusReason);
        m_heard = {};
        QTest::keyClicks(View(), QStringLiteral("Hi"));
        QTest::keyClick(View(), Qt::Key_Down);
        QTest::keyClick(View(), Qt::Key_Left);
        QTest::keyClick(View(), 'X');
        QTest::keyClick(View(), Qt::Key_Backspace);
        QTest::keyClick(View(), Qt::Key_Up);
        QTest::keyClick(View(), Qt::Key_Delete);
        QTest::keyClick(View(), Qt::Key_Delete); // nothing left at the corner: nothing to announce
        QVERIFY(Frame()->OnCommand(ID_PEN));
        QTest::mouseClick(View(), Qt::LeftButton, {}, View()->CanvasRect().topLeft() + QPoint(33, 20));
        QCOMPARE(m_heard.changes, (QStringList{"0: >H", "1: >i", "7:o>X", "7:X>o", "1:i> ", "10: >X"}));
    }

    // The view's menu is the canvas's child while it is open; the menu key opens it at the cursor.
    void contextMenuIsExposed() {
        QVERIFY(NewDrawing(100, 64));
        View()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(View(), Qt::Key_Right);
        QTest::keyClick(View(), Qt::Key_Down);
        QPoint shownAt;
        QStringList items;
        QString chosen; // the item the menu starts on
        bool listed = false;
        const ZorvaneTest::CPopupAnswer answer(
            [&](QMenu& menu, const QPoint& at) -> QAction* {
                shownAt = at;
                menu.popup(at);
                QCoreApplication::processEvents();
                chosen = menu.activeAction() ? menu.activeAction()->text() : QString();
                QAccessibleInterface* canvas = Canvas();
                QAccessibleInterface* popup = canvas->child(canvas->childCount() - 1);
                if (popup && popup->role() == QAccessible::PopupMenu) {
                    listed = canvas->indexOfChild(popup) == canvas->childCount() - 1;
                    for (int i = 0; i < popup->childCount(); ++i)
                        items.append(popup->child(i)->text(QAccessible::Name));
                }
                menu.hide();
                return nullptr;
            },
            m_fixture->Services());
        // The menu key reaches the view as the platform's context-menu event; Shift+F10 as a key.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1), View()->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(View(), &menuKey);
        QCOMPARE(items, (QStringList{"Cut", "Copy", "Paste", "", "Draw Box Around Selection", "Fill Selection",
                                     "Draw Line", "", "SAVE", "", "Export as text"}));
        QVERIFY(listed);
        QCOMPARE(View()->mapFromGlobal(shownAt), View()->CellCursorRect().bottomLeft());
        // From the keyboard the menu starts on its first item that can act, which a screen reader
        // speaks: with nothing selected or copied, Save.
        QCOMPARE(chosen, QStringLiteral("&SAVE"));
        QCOMPARE(Canvas()->childCount(), 0); // closed: gone from the tree
        items.clear();
        QTest::keyClick(View(), Qt::Key_Right);
        QTest::keyClick(View(), Qt::Key_Right, Qt::ShiftModifier); // a selection: Cut can act
        QTest::keyClick(View(), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(items, (QStringList{"Cut", "Copy", "Paste", "", "Draw Box Around Selection", "Fill Selection",
                                     "Draw Line", "", "SAVE", "", "Export as text"}));
        QCOMPARE(View()->mapFromGlobal(shownAt), View()->CellCursorRect().bottomLeft());
        QCOMPARE(chosen, QStringLiteral("Cu&t"));
        // The mouse opens it on no item.
        items.clear();
        QTest::mouseClick(View(), Qt::RightButton, {}, View()->CellCursorRect().center());
        QVERIFY(!items.isEmpty());
        QCOMPARE(chosen, QString());
    }

    // The palette is named "Palette", gives the chosen character as its value, and is labelled.
    void paletteNameValueAndLabel() {
        QVERIFY(NewDrawing(100, 64));
        QComboBox* palette = Frame()->m_wndCharBar->m_wndPalette;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(palette);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Palette"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("a"));
        View()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(View(), '%');
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Palette"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("%"));
        // The closed list has the choice selected but no current item, which would read as focused.
        QCOMPARE(palette->view()->selectionModel()->selectedIndexes().size(), 1);
        QCOMPARE(palette->view()->selectionModel()->selectedIndexes().first().data().toString(), QStringLiteral("%"));
        QVERIFY(!palette->view()->currentIndex().isValid());
        const auto labels = iface->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Palette"));
        QCOMPARE(iface->childCount(), 1);
        QCOMPARE(iface->child(0)->object(), palette->view());
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(palette->view()->isVisible());
        iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(!palette->view()->isVisible());
        QTRY_VERIFY(!palette->view()->currentIndex().isValid());
        QCOMPARE(palette->view()->selectionModel()->selectedIndexes().first().data().toString(), QStringLiteral("%"));
    }
};

ZORVANE_TEST_MAIN(TestCanvasAccessible)
#include "tst_canvasaccessible.moc"
