/*
 * Drives the main frame the way its user would and checks menus, command states, shortcuts,
 * dialogs and child windows. A fixture holds the application, and the tests reach the app, the
 * frame and new drawings through it. Commands go in through OnCommand, a triggered action or a
 * call on the app, and results are read back from the menu bar, the command route and the
 * document. A modal dialog would block the test, so its answer object has to exist before the
 * command that opens it. Menus are sent aboutToShow before their texts are read.
 */
#include "AppFixture.h"
#include "MessageRecorder.h"
#include "app/Commands.h"
#include "framework/CommandIds.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

namespace {

// The menus on the menu bar, in order.
QList<QMenu*> Menus(CMainFrame* frame) {
    // Positions in this list count only actions that carry a menu, and a test picks the Window
    // menu by its index. The menus still belong to the frame.
    QList<QMenu*> menus;
    for (QAction* action : frame->menuBar()->actions())
        if (action->menu())
            menus.append(action->menu());
    return menus;
}

// Compares only the number of menus, not their titles. That is enough to tell the two bars apart
// while their lengths differ: the main one has 3 menus, the document one 7.
bool ShowsDocumentMenu(CMainFrame* frame) { return Menus(frame).size() == qsizetype(DocumentMenu().size()); }

// The menu bar as text: "&File: &New|&Open...|-|...".
QStringList MenuText(CMainFrame* frame) {
    QStringList menus;
    for (QMenu* menu : Menus(frame)) {
        QStringList items;
        for (QAction* a : menu->actions()) {
            // Hidden actions are left out, so the text matches what a user would see. Separators
            // stay, even at the end of a menu, which is why the document's File menu reads
            // "...|E&xit|-".
            if (!a->isVisible())
                continue;
            items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        menus.append(menu->title() + QStringLiteral(": ") + items.join(QLatin1Char('|')));
    }
    return menus;
}

} // namespace

// Qt Test calls init and cleanup around each test function and around each data row, so no
// drawing, window number or command state carries over from one to the next.
class TestMainFrame : public QObject {
    Q_OBJECT
    std::unique_ptr<ZorvaneTest::CAppFixture> m_fixture;

    CZorvaneApp& App() const { return m_fixture->App(); }
    CMainFrame* Frame() const { return m_fixture->Frame(); }
    CZorvaneDoc* NewDrawing() const { return m_fixture->NewDrawing(); }
    // Asks the command route directly, so the answer does not depend on when the QAction was last
    // updated.
    SCommandState State(int id) const { return Frame()->GetRoute().QueryState(id); }

private slots:
    void init() {
        // A real drawing named on the command line: it is not opened.
        m_fixture = std::make_unique<ZorvaneTest::CAppFixture>(
            QStringList{QStringLiteral("zorvane"), ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn"))});
    }
    // The old fixture must be gone before the next init: make_unique there builds the new one
    // before the assignment would delete the old, and two would exist at once.
    void cleanup() { m_fixture.reset(); }

    void startsWithNoDocumentAndTheMainMenu() {
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0"));
        QVERIFY(App().GetDocuments().isEmpty());
        QVERIFY(Frame()->GetFrames().isEmpty());
        QVERIFY(!ShowsDocumentMenu(Frame()));
        // Qt emits this signal just before a menu opens. Emitting it by hand runs whatever is
        // connected to it without putting a popup on the screen.
        for (QMenu* menu : Menus(Frame()))
            emit menu->aboutToShow();
        QCOMPARE(MenuText(Frame()), (QStringList{
                                        QStringLiteral("&File: &New|&Open...|-|Recent File|-|E&xit"),
                                        QStringLiteral("&View: &Toolbar|&Status Bar"),
                                        QStringLiteral("&Help: &Help Topics|-|&About Zorvane..."),
                                    }));
        QCOMPARE(Frame()->GetAction(ID_FILE_NEW)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        // Save is not in the main menu, yet its action and shortcut can be had from the frame with
        // no document open.
        QCOMPARE(Frame()->GetAction(ID_FILE_SAVE)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    }

    void documentWindowShowsTheDocumentMenuAndClosingBringsBackTheMain() {
        QVERIFY(NewDrawing());
        QVERIFY(ShowsDocumentMenu(Frame()));
        for (QMenu* menu : Menus(Frame()))
            emit menu->aboutToShow();
        QCOMPARE(
            MenuText(Frame()),
            (QStringList{
                QStringLiteral(
                    "&File: &New|&Open...|&Close|&Save|Save &As...|-|Export as text|-|Recent File|-|E&xit|-"),
                QStringLiteral("&Edit: &Undo|&Redo|-|Cu&t|&Copy|&Paste|&Delete|-|Select &All|-|Draw &Box Around "
                               "Selection|F&ill Selection|Draw &Line|-|Paste &Spaces Over"),
                QStringLiteral("&View: &Toolbar|&Status Bar|-|Zoom &In|Zoom &Out|&Actual Size|&Fit Drawing in Window"),
                QStringLiteral("&Window: &New Window|&Cascade|&Tile|&Arrange Icons|-|&1 Zorvane1"),
                QStringLiteral("&Option: Charater|Grid"),
                QStringLiteral("&Skin: Devior|Futuralll|Corona|Kromo|-|&Load"),
                QStringLiteral("&Help: &Help Topics|-|&Online|-|&About Zorvane..."),
            }));
        Frame()->GetActiveFrame()->close();
        // Lets events posted during the close be delivered before the menu bar and title are
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(!ShowsDocumentMenu(Frame()));
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0"));
    }

    void newDrawingsAreNumbered() {
        QCOMPARE(NewDrawing()->GetTitle(), QStringLiteral("Zorvane1"));
        QCOMPARE(NewDrawing()->GetTitle(), QStringLiteral("Zorvane2"));
        // A cancelled New makes no drawing and uses no number.
        {
            // The inner block limits the rejecting answer and the recorder to this one New, so
            // neither is still in place when the third drawing is made below.
            const ZorvaneTest::CModalAnswer cancel([](QDialog& dialog) {
                dialog.reject();
                return dialog.result();
            });
            CMessageRecorder messages;
            QCOMPARE(App().OnFileNew(), nullptr);
            QVERIFY(messages.Texts().isEmpty());
        }
        QCOMPARE(App().GetDocuments().size(), 2);
        QCOMPARE(Frame()->GetFrames().size(), 2);
        // Three, not four: the cancelled attempt between the second and third drawings left the
        // counter alone.
        QCOMPARE(NewDrawing()->GetTitle(), QStringLiteral("Zorvane3"));
    }

    // The two flags are the expected enabled state before and after a drawing is made. A command
    // that needs a document reads false, true; one that does not care reads true, true.
    void updateRule_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("withoutDocument");
        QTest::addColumn<bool>("withDocument");
        QTest::newRow("New") << int(ID_FILE_NEW) << true << true;
        QTest::newRow("Open") << int(ID_FILE_OPEN) << true << true;
        QTest::newRow("Close") << int(ID_FILE_CLOSE) << false << true;
        QTest::newRow("Exit") << int(ID_APP_EXIT) << true << true;
        QTest::newRow("Toolbar") << int(ID_VIEW_TOOLBAR) << true << true;
        QTest::newRow("Status Bar") << int(ID_VIEW_STATUS_BAR) << true << true;
        QTest::newRow("Zoom In") << int(ID_VIEW_ZOOM_IN) << false << true;
        QTest::newRow("Zoom Out") << int(ID_VIEW_ZOOM_OUT) << false << true;
        // False in both columns because the row covers a view at 100% only; it says nothing about
        // other zoom levels.
        QTest::newRow("Actual Size at 100%") << int(ID_VIEW_ACTUAL_SIZE) << false << false;
        QTest::newRow("Fit Drawing in Window") << int(ID_VIEW_ZOOM_FIT) << false << true;
        QTest::newRow("New Window") << int(ID_WINDOW_NEW) << true << true;
        QTest::newRow("Help Topics") << int(ID_HELP_FINDER) << true << true;
        QTest::newRow("About") << int(ID_APP_ABOUT) << true << true;
        QTest::newRow("Export as text") << int(ID_EXPORT_TEXT) << true << true;
        QTest::newRow("Save") << int(ID_FILE_SAVE) << false << true;
        QTest::newRow("Save As") << int(ID_FILE_SAVE_AS) << false << true;
        QTest::newRow("Pen") << int(ID_PEN) << false << true;
        QTest::newRow("Eraser") << int(ID_ERASER) << false << true;
        QTest::newRow("Help button") << int(ID_HELP_BUTTON) << false << true;
        QTest::newRow("Online") << int(ID_ONLINE) << false << true;
        QTest::newRow("Devior") << int(ID_SKIN_DEVIOR) << false << true;
        QTest::newRow("Futuralll") << int(ID_SKIN_FUTURALLL) << false << true;
        QTest::newRow("Corona") << int(ID_SKIN_CORONA) << false << true;
        QTest::newRow("Kromo") << int(ID_SKIN_KROMO) << false << true;
        QTest::newRow("Charater, grayed in the menu table") << int(ID_CHARACTER) << false << true;
        QTest::newRow("Grid") << int(ID_GRID) << false << true;
        QTest::newRow("Load skin is never enabled") << int(ID_SKIN_LOAD) << false << false;
        QTest::newRow("Recent File placeholder with an empty list") << int(ID_FILE_MRU_FILE1) << false << false;
        QTest::newRow("Undo, with nothing to take back") << int(ID_EDIT_UNDO) << false << false;
        QTest::newRow("Redo, with nothing to bring back") << int(ID_EDIT_REDO) << false << false;
        // This and the next three rows stay disabled even with a drawing open;
        // keysWithoutHandlerDoNothing checks that sending these commands anyway has no effect.
        QTest::newRow("Cut key") << int(ID_EDIT_CUT) << false << false;
        QTest::newRow("Copy key") << int(ID_EDIT_COPY) << false << false;
        QTest::newRow("Paste key") << int(ID_EDIT_PASTE) << false << false;
        QTest::newRow("F6") << int(ID_NEXT_PANE) << false << false;
    }
    void updateRule() {
        QFETCH(int, id);
        QFETCH(bool, withoutDocument);
        QFETCH(bool, withDocument);
        // Has to come before NewDrawing, as this is the only moment without a document. For Close
        // the three checks expect false, true, true.
        QCOMPARE(State(id).enabled, withoutDocument);
        QVERIFY(NewDrawing());
        QCOMPARE(State(id).enabled, withDocument);
        // Copies the route's state to the QActions. Without this call the last check could read a
        // state from before the drawing existed.
        Frame()->UpdateCommandStates();
        QCOMPARE(Frame()->GetAction(id)->isEnabled(), withDocument);
    }

    void keysWithoutHandlerDoNothing() {
        QVERIFY(NewDrawing());
        CZorvaneDoc* doc = App().GetDocuments().first();
        // Gives the drawing one character, so a command that wrongly removed or added something
        // would change the count from 1.
        doc->AddDrawPos(0, 0, 'a');
        for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_NEXT_PANE, ID_PREV_PANE})
            QVERIFY(!Frame()->OnCommand(id));
        QCOMPARE(doc->GetDrawPosCount(), 1);
    }

    void aboutBox() {
        QString caption;
        QStringList labels;
        bool hasIcon = false;
        // Runs while the box is open and only collects values; the comparisons wait until
        // OnCommand has returned, when the dialog may no longer exist.
        const ZorvaneTest::CModalAnswer answer([&](QDialog& dialog) {
            caption = dialog.windowTitle();
            for (QLabel* l : dialog.findChildren<QLabel*>()) {
                labels.append(l->text());
                // One label with a picture is enough, and later labels without one do not reset
                // the flag.
                hasIcon = hasIcon || !l->pixmap().isNull();
            }
            return ZorvaneTest::PressOk(dialog);
        });
        QVERIFY(Frame()->OnCommand(ID_APP_ABOUT));
        QCOMPARE(caption, QStringLiteral("About Zorvane v3.0"));
        QVERIFY(labels.contains(QStringLiteral("Zorvane v3.0")));
        QVERIFY(hasIcon);
        // With no icon theme to give it, the window's icon is the program's own, sharp up to 256 px.
        QCOMPARE(Frame()->windowIcon().actualSize(QSize(256, 256)), QSize(256, 256));
    }

    // About, Grid and Choose Character have modal frames without sizing borders: a fixed size.
    void dialogsHaveAFixedSize_data() {
        QTest::addColumn<int>("id");
        QTest::newRow("About") << int(ID_APP_ABOUT);
        QTest::newRow("Grid") << int(ID_GRID);
        QTest::newRow("Charater") << int(ID_CHARACTER);
    }
    void dialogsHaveAFixedSize() {
        QFETCH(int, id);
        // Grid and Charater are disabled without a document, so their dialogs could not be opened
        // otherwise.
        QVERIFY(NewDrawing());
        bool shown = false;
        QSize before;
        QSize after;
        QSize least;
        QSize most;
        const ZorvaneTest::CModalAnswer answer([&](QDialog& dialog) {
            shown = true;
            // Shown first so that the layout has settled the size before it is measured.
            dialog.show();
            before = dialog.size();
            least = dialog.minimumSize();
            most = dialog.maximumSize();
            // Qt clamps a resize to the minimum and maximum size. With both equal to the current
            // size, asking for 80 x 60 pixels more changes nothing.
            dialog.resize(before + QSize(80, 60));
            after = dialog.size();
            dialog.reject();
            return int(QDialog::Rejected);
        });
        // Triggering a disabled QAction does nothing, so the actions must learn of the new drawing
        // first.
        Frame()->UpdateCommandStates();
        Frame()->GetAction(id)->trigger();
        // Must be checked before the sizes: if no dialog had opened, all four would still be
        // default QSize values, equal to each other, and the comparisons below would pass.
        QVERIFY(shown);
        QCOMPARE(least, before);
        QCOMPARE(most, before);
        QCOMPARE(after, before);
    }

    void windowMenuListsWindowsAndNewWindowNumbersThem() {
        CZorvaneDoc* doc = NewDrawing();
        QVERIFY(Frame()->OnCommand(ID_WINDOW_NEW));
        QCOMPARE(doc->GetViews().size(), 2);
        // Index 3 is Window in the document menu: File, Edit, View, Window. The drawing has to be
        // open, since the main menu has only three entries.
        QMenu* window = Menus(Frame()).at(3);
        emit window->aboutToShow();
        QStringList items;
        for (QAction* a : window->actions())
            if (!a->isSeparator())
                items.append(a->text());
        // With a second window on the same drawing, the entry "&1 Zorvane1" becomes "&1
        // Zorvane1:1" and the new window is listed as ":2".
        QVERIFY(items.contains(QStringLiteral("&1 Zorvane1:1")));
        QVERIFY(items.contains(QStringLiteral("&2 Zorvane1:2")));
    }

    void closingOneOfTwoWindowsAsksNothing() {
        CZorvaneDoc* doc = NewDrawing();
        // Modifies the drawing, so there is something to ask about when its last window closes.
        doc->AddDrawPos(0, 0, 'a');
        Frame()->OnCommand(ID_WINDOW_NEW);
        // Answers Cancel to any message from here on. It spans both closes, so the first must
        // leave the list empty and the second must add exactly one text.
        CMessageRecorder messages(IDCANCEL);
        Frame()->GetActiveFrame()->close();
        QCoreApplication::processEvents();
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(doc->GetViews().size(), 1);
        // The last window asks, and Cancel keeps it.
        Frame()->GetActiveFrame()->close();
        QCOMPARE(messages.Texts().size(), 1);
        // The frame is still there because the Cancel answer stopped the close.
        QCOMPARE(Frame()->GetFrames().size(), 1);
    }
};

ZORVANE_TEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
