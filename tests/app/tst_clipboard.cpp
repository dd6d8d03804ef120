#include "AppFixture.h"
#include "DocRecords.h"
#include "MessageRecorder.h"

#include "core/TextExport.h"
#include "framework/CommandIds.h"
#include "settings/Settings.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QClipboard>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

// The view point over the middle of cell (column, row) of the 8 x 16 grid.
QPoint OverCell(int column, int row) {
    return QPoint(CZorvaneView::kCanvasOffset + column * 8 + 4, CZorvaneView::kCanvasOffset + row * 16 + 8);
}

} // namespace

class TestClipboard : public QObject, private ZorvaneTest::CAppTest {
    Q_OBJECT
private:
    CZorvaneDoc* m_pDoc = nullptr;

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        View()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(View(), key, modifiers);
    }
    void Type(const QString& text) {
        View()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(View(), text);
    }
    // The drawing as its export's rows, without the line ends and trailing spaces.
    QStringList Rows() const {
        const TextExport::SResult text = TextExport::Build(m_pDoc->GetDrawing(), 8, 16);
        QStringList rows;
        for (const QString& row : QString::fromLatin1(text.text.c_str()).split(QStringLiteral("\r\n")))
            rows.append(row.trimmed().isEmpty() ? QString() : QString(row).remove(QRegularExpression("\\s+$")));
        while (!rows.isEmpty() && rows.last().isEmpty())
            rows.removeLast();
        return rows;
    }
    void SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    QString ClipboardText() const { return QGuiApplication::clipboard()->text(); }
    bool Enabled(int id) {
        Frame()->UpdateCommandStates();
        return Frame()->GetAction(id)->isEnabled();
    }
    // Selects the cells from (c0, r0) to (c1, r1) with the cursor and Shift+arrows.
    void SelectByKeys(int c0, int r0, int c1, int r1) {
        View()->SetCellCursor(c0, r0);
        for (int c = c0; c < c1; ++c)
            Key(Qt::Key_Right, Qt::ShiftModifier);
        for (int r = r0; r < r1; ++r)
            Key(Qt::Key_Down, Qt::ShiftModifier);
    }

private slots:
    void init() {
        m_fixture = std::make_unique<ZorvaneTest::CAppFixture>();
        Settings::SetGrid({true, 8, 16});
        m_pDoc = m_fixture->NewShownDrawing(96, 64); // 12 x 4 cells
        QVERIFY(m_pDoc);
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { m_fixture.reset(); }

    // A block selected with Shift and the arrows goes out as plain text, a line per row, and as
    // the private form; nothing changes in the drawing.
    void copiesTheSelectionAsText() {
        QVERIFY(!Enabled(ID_EDIT_COPY));
        Type(QStringLiteral("ABCx"));
        View()->SetCellCursor(0, 1);
        Type(QStringLiteral("DEF"));
        const QList<SRecord> before = Records(m_pDoc);
        const int steps = m_pDoc->GetHistory().count();
        SelectByKeys(0, 0, 2, 1);
        QVERIFY(Enabled(ID_EDIT_COPY));
        Press(QKeySequence(QStringLiteral("Ctrl+C")));
        QCOMPARE(ClipboardText(), QStringLiteral("ABC\nDEF\n"));
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-zorvane-block")));
        QCOMPARE(Records(m_pDoc), before);
        QCOMPARE(m_pDoc->GetHistory().count(), steps); // selecting and copying are no steps
        // An empty cell is a space, and every line the block's full width.
        View()->SetCellCursor(3, 0);
        Key(Qt::Key_Down, Qt::ShiftModifier);
        Press(QKeySequence(QStringLiteral("Ctrl+Insert")));
        QCOMPARE(ClipboardText(), QStringLiteral("x\n \n"));
        // Escape clears the selection, and the copy keys have nothing to act on.
        Key(Qt::Key_Escape);
        QVERIFY(!View()->GetSelection());
        QVERIFY(!Enabled(ID_EDIT_COPY));
    }

    // Text another program put on the clipboard floats at the cell cursor until Return places it.
    void pastesTextAtTheCursor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("lines") << QStringLiteral("ab\ncd\n")
                               << QStringList{QString(), QStringLiteral("  ab"), QStringLiteral("  cd")} << QString();
        QTest::newRow("CR LF and a lone CR")
            << QStringLiteral("a\r\nb\rc")
            << QStringList{QString(), QStringLiteral("  a"), QStringLiteral("  b"), QStringLiteral("  c")} << QString();
        QTest::newRow("tabs to the next eighth column")
            << QStringLiteral("a\tb") << QStringList{QString(), QStringLiteral("  a       b")} << QString();
        QTest::newRow("box drawing") << QStringLiteral("┌─┐\n│ ║\n╰═╯")
                                     << QStringList{QString(), QStringLiteral("  +-+"), QStringLiteral("  | |"),
                                                    QStringLiteral("  +-+")}
                                     << QString();
        QTest::newRow("look-alikes") << QStringLiteral("“a” ‘b’\nc—d←→\n↑↓\u00a0e")
                                     << QStringList{QString(), QStringLiteral("  \"a\" 'b'"), QStringLiteral("  c-d<>"),
                                                    QStringLiteral("  ^v e")}
                                     << QString();
        QTest::newRow("unknown characters said")
            << QStringLiteral("é☃x") << QStringList{QString(), QStringLiteral("  ??x")}
            << QStringLiteral("2 characters of the text had no place in a drawing and became \"?\".");
    }
    void pastesTextAtTheCursor() {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        CMessageRecorder messages;
        SetClipboardText(text);
        View()->SetCellCursor(2, 1);
        Press(QKeySequence(QStringLiteral("Ctrl+V")));
        QVERIFY(View()->GetFloating());
        QCOMPARE(m_pDoc->GetDrawPosCount(), 0); // floating: the drawing is as it was
        QCOMPARE(messages.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
        Key(Qt::Key_Return);
        QVERIFY(!View()->GetFloating());
        QCOMPARE(Rows(), rows);
        // One step, named in the Edit menu.
        QCOMPARE(m_pDoc->GetHistory().count(), 1);
        QCOMPARE(m_pDoc->GetHistory().undoText(), QStringLiteral("Paste"));
    }

    // The arrows move a floating paste; Escape drops it and nothing changes; Shift+Insert pastes too.
    void floatingPasteMovesAndDrops() {
        SetClipboardText(QStringLiteral("xy"));
        View()->SetCellCursor(0, 0);
        Press(QKeySequence(QStringLiteral("Shift+Insert")));
        Key(Qt::Key_Right);
        Key(Qt::Key_Down);
        Key(Qt::Key_Escape);
        QVERIFY(!View()->GetFloating());
        QCOMPARE(m_pDoc->GetDrawPosCount(), 0);
        QCOMPARE(m_pDoc->GetHistory().count(), 0);
        QVERIFY(!m_pDoc->IsModified());
        Press(QKeySequence(QStringLiteral("Ctrl+V")));
        Key(Qt::Key_Right);
        Key(Qt::Key_Down);
        // The cursor followed the block that was dropped: the paste floats there, and moves on.
        QCOMPARE(View()->GetFloating()->cell, QPoint(2, 2));
        // A drag on the block moves it; a click outside places it.
        QTest::mousePress(View(), Qt::LeftButton, {}, OverCell(3, 2));
        QTest::mouseMove(View(), OverCell(4, 3));
        QTest::mouseRelease(View(), Qt::LeftButton, {}, OverCell(4, 3));
        QCOMPARE(m_pDoc->GetDrawPosCount(), 0);
        QTest::mouseClick(View(), Qt::LeftButton, {}, OverCell(10, 0));
        QCOMPARE(Rows(), (QStringList{QString(), QString(), QString(), QStringLiteral("   xy")}));
    }

    // Spaces of a paste let what lies under them show, unless Paste Spaces Over is checked.
    void spacesAreTransparentUnlessChosen_data() {
        QTest::addColumn<bool>("spacesOver");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("transparent") << false << QStringList{QStringLiteral("a#c")};
        QTest::newRow("spaces over") << true << QStringList{QStringLiteral("a c")};
    }
    void spacesAreTransparentUnlessChosen() {
        QFETCH(bool, spacesOver);
        QFETCH(QStringList, rows);
        if (spacesOver)
            QVERIFY(Frame()->OnCommand(ID_EDIT_PASTE_SPACES));
        QCOMPARE(Settings::PasteSpacesOver(), spacesOver);
        Frame()->UpdateCommandStates();
        QCOMPARE(Frame()->GetAction(ID_EDIT_PASTE_SPACES)->isChecked(), spacesOver);
        Type(QStringLiteral("###"));
        SetClipboardText(QStringLiteral("a c"));
        View()->SetCellCursor(0, 0);
        Press(QKeySequence(QStringLiteral("Ctrl+V")));
        Key(Qt::Key_Return);
        QCOMPARE(Rows(), rows);
    }

    // Cut takes the block to the clipboard and clears it as one step; undo brings the records back
    // exactly, stacked ones included; the block pasted back on its place gives the same records.
    void cutUndoAndPasteBackAreExact() {
        CDrawing drawing(96, 64);
        drawing.AddDrawPos(8, 16, 'a');
        drawing.AddDrawPos(8, 16, 'b');  // stacked
        drawing.AddDrawPos(19, 20, 'c'); // off the grid's corners, in cell (2, 1)
        drawing.AddDrawPos(80, 48, 'z'); // outside the block
        m_pDoc->SetDrawing(std::move(drawing));
        const QList<SRecord> original = Records(m_pDoc);
        SelectByKeys(1, 1, 2, 2);
        Press(QKeySequence(QStringLiteral("Ctrl+X")));
        QCOMPARE(ClipboardText(), QStringLiteral("bc\n  \n"));
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{80, 48, 'z'}}));
        QCOMPARE(m_pDoc->GetHistory().count(), 1);
        Press(QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(Records(m_pDoc), original);
        // Cut again and paste back where the block was: the same records in the same order.
        Press(QKeySequence(QStringLiteral("Ctrl+X")));
        View()->SetCellCursor(1, 1);
        Key(Qt::Key_Escape); // no selection: the paste goes to the cursor
        Press(QKeySequence(QStringLiteral("Ctrl+V")));
        Key(Qt::Key_Return);
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{80, 48, 'z'}, {8, 16, 'a'}, {8, 16, 'b'}, {19, 20, 'c'}}));
        // Copied and pasted back onto its own place: nothing changes in what the cells hold.
        Press(QKeySequence(QStringLiteral("Ctrl+C")));
        Press(QKeySequence(QStringLiteral("Ctrl+V"))); // at the selection's corner
        Key(Qt::Key_Return);
        QCOMPARE(Records(m_pDoc), (QList<SRecord>{{80, 48, 'z'}, {8, 16, 'a'}, {8, 16, 'b'}, {19, 20, 'c'}}));
    }

    // Delete clears the selected cells only, as one step; with no selection it clears the cursor's cell.
    void deleteClearsTheSelection() {
        Type(QStringLiteral("abcd"));
        View()->SetCellCursor(1, 0);
        Key(Qt::Key_Right, Qt::ShiftModifier);
        const int steps = m_pDoc->GetHistory().count();
        Key(Qt::Key_Delete);
        QCOMPARE(Rows(), (QStringList{QStringLiteral("a  d")}));
        QCOMPARE(m_pDoc->GetHistory().count(), steps + 1);
        QVERIFY(Frame()->OnCommand(ID_EDIT_SELECT_ALL));
        QVERIFY(Frame()->OnCommand(ID_EDIT_DELETE));
        QCOMPARE(m_pDoc->GetDrawPosCount(), 0);
    }

    // With the Select tool, a drag selects; a drag inside the selection moves the block, and with
    // Ctrl copies it; each move is one step.
    void selectToolMovesAndCopies_data() {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("move") << false << QStringList{QString(), QString(), QStringLiteral("     ab")};
        QTest::newRow("copy") << true << QStringList{QStringLiteral("ab"), QString(), QStringLiteral("     ab")};
    }
    void selectToolMovesAndCopies() {
        QFETCH(bool, copy);
        QFETCH(QStringList, rows);
        Type(QStringLiteral("ab"));
        QVERIFY(Frame()->OnCommand(ID_SELECT));
        QTest::mousePress(View(), Qt::LeftButton, {}, OverCell(0, 0));
        QTest::mouseMove(View(), OverCell(1, 0));
        QTest::mouseRelease(View(), Qt::LeftButton, {}, OverCell(1, 0));
        QCOMPARE(View()->GetSelection(), std::optional<QRect>(QRect(0, 0, 2, 1)));
        const int steps = m_pDoc->GetHistory().count();
        const Qt::KeyboardModifiers modifiers = copy ? Qt::ControlModifier : Qt::NoModifier;
        QTest::mousePress(View(), Qt::LeftButton, modifiers, OverCell(1, 0));
        QTest::mouseMove(View(), OverCell(3, 1));
        QTest::mouseMove(View(), OverCell(6, 2));
        QTest::mouseRelease(View(), Qt::LeftButton, modifiers, OverCell(6, 2));
        QCOMPARE(Rows(), rows);
        QCOMPARE(View()->GetSelection(), std::optional<QRect>(QRect(5, 2, 2, 1)));
        QCOMPARE(m_pDoc->GetHistory().count(), steps + 1);
        Press(QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(Rows(), QStringList{QStringLiteral("ab")});
    }

    // A block that reaches past the canvas is cut at its edge, and a message says how much.
    void pasteCutAtTheEdge() {
        CMessageRecorder messages;
        SetClipboardText(QStringLiteral("abc\ndef\nghi"));
        View()->SetCellCursor(10, 2);
        Press(QKeySequence(QStringLiteral("Ctrl+V")));
        Key(Qt::Key_Return);
        QCOMPARE(Rows(),
                 (QStringList{QString(), QString(), QStringLiteral("          ab"), QStringLiteral("          de")}));
        QCOMPARE(messages.Texts(),
                 QStringList{QStringLiteral(
                     "The block reached past the edge of the drawing: 1 column and 1 row of it were left out.")});
    }

    // Text dropped from another program floats where it falls.
    void droppedTextFloats() {
        QMimeData mime;
        mime.setText(QStringLiteral("hi"));
        QDragEnterEvent enter(OverCell(4, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(View(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(OverCell(4, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(View(), &drop);
        QVERIFY(View()->GetFloating());
        Key(Qt::Key_Return);
        QCOMPARE(Rows(), (QStringList{QString(), QString(), QStringLiteral("    hi")}));
    }

    // A picture on the clipboard goes through the picture dialog; OK floats the art it made, and
    // Return places it.
    void pastedPictureFloatsItsArt() {
        QImage picture(48, 32, QImage::Format_ARGB32);
        picture.fill(Qt::transparent); // transparency is white paper
        for (int y = 8; y < 24; ++y)
            for (int x = 16; x < 32; ++x)
                picture.setPixel(x, y, qRgb(0, 0, 0));
        QGuiApplication::clipboard()->setImage(picture);
        QVERIFY(Enabled(ID_EDIT_PASTE));
        bool asked = false;
        const ZorvaneTest::CModalAnswer answer(
            [&asked](QDialog& dialog) {
                asked = true;
                dialog.show();
                ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("OK"))->click(); // waits for the art
                return QTest::qWaitFor([&dialog] { return dialog.result() == QDialog::Accepted; }, 20000)
                           ? int(QDialog::Accepted)
                           : int(QDialog::Rejected);
            },
            m_fixture->Services());
        View()->SetCellCursor(1, 1);
        Press(QKeySequence(QStringLiteral("Ctrl+V")));
        QVERIFY(asked);
        QVERIFY(View()->GetFloating());
        QCOMPARE(View()->GetFloating()->cell, QPoint(1, 1));
        QVERIFY(!View()->GetFloating()->block.Records().empty());
        QCOMPARE(m_pDoc->GetDrawPosCount(), 0);
        Key(Qt::Key_Return);
        QVERIFY(m_pDoc->GetDrawPosCount() > 0);
        QCOMPARE(m_pDoc->GetHistory().undoText(), QStringLiteral("Paste Picture"));
        // The art lies within the block's cells from the cursor on: the picture's middle is dark.
        const QStringList rows = Rows();
        QVERIFY2(rows.size() >= 2 && rows.at(1).size() > 1 && rows.at(1).at(0) == u' ', qPrintable(rows.join('|')));
    }

    // Assistive technology reads the selection as the text's selection: a range for each row.
    void selectionIsTheTextSelection() {
        SelectByKeys(2, 1, 4, 2);
        QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(View());
        QVERIFY(canvas && canvas->textInterface());
        QAccessibleTextInterface* text = canvas->textInterface();
        QCOMPARE(text->selectionCount(), 2);
        int start = -1;
        int end = -1;
        text->selection(1, &start, &end);
        QCOMPARE(text->text(start, end), QStringLiteral("   "));
        QCOMPARE(start, 2 * 13 + 2); // rows of 12 cells and an LF
        QCOMPARE(end, start + 3);
    }
};

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
