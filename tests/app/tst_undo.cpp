#include "AppFixture.h"
#include "DocRecords.h"
#include "MessageRecorder.h"

#include "framework/CommandIds.h"
#include "settings/Settings.h"
#include "view/CanvasAccessible.h"

#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The view point over canvas pixel (a, b).
QPoint Over(int a, int b) { return QPoint(CZorvaneView::kCanvasOffset + a, CZorvaneView::kCanvasOffset + b); }

} // namespace

class TestUndo : public QObject, private ZorvaneTest::CAppTest {
    Q_OBJECT
private:
    CZorvaneDoc* m_pDoc = nullptr;
    QTemporaryDir m_dir;

    void Choose(char ch) { m_fixture->ChooseCharacter(QString(QLatin1Char(ch))); }
    void Drag(const QList<QPoint>& points) {
        QTest::mousePress(View(), Qt::LeftButton, {}, points.first());
        for (const QPoint& p : points.mid(1))
            QTest::mouseMove(View(), p);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, points.last());
    }
    void Keys(const QString& text) {
        View()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(View(), text);
    }
    void Undo() { Press(QKeySequence(QStringLiteral("Ctrl+Z"))); }
    void Redo() { Press(QKeySequence(QStringLiteral("Ctrl+Shift+Z"))); }
    // File Save (Ctrl+S) to a file of the test's, then its bytes.
    QByteArray Saved(const QString& name) {
        const QString path = m_dir.filePath(name);
        const ZorvaneTest::CFileAnswer answer([&path](const SFileDialogRequest&) { return path; },
                                              m_fixture->Services());
        if (!Frame()->OnCommand(ID_FILE_SAVE_AS))
            return "(Save As refused)";
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nothing saved)");
    }
    QString MenuText(int id) {
        Frame()->UpdateCommandStates();
        QAction* action = Frame()->GetAction(id);
        return action->isEnabled() ? action->text() : QStringLiteral("(grayed) ") + action->text();
    }
    // A session of everything that changes a drawing by hand: strokes of both tools over stacked
    // cells, typing with Space, Backspace, Delete and Return, Insert.
    int DrawSession() {
        int steps = 0;
        if (!Frame()->OnCommand(ID_PEN))
            return 0;
        Choose('o');
        Drag({Over(1, 1), Over(40, 1), Over(40, 30)});
        ++steps;
        Choose('#');
        Drag({Over(20, 1), Over(20, 40)}); // over the first stroke: stacks
        ++steps;
        QTest::mouseClick(View(), Qt::LeftButton, {}, Over(60, 33)); // the cursor moves there
        ++steps;
        Keys(QStringLiteral("Ab c"));
        QTest::keyClick(View(), Qt::Key_Backspace);
        QTest::keyClick(View(), Qt::Key_Return);
        QTest::keyClicks(View(), QStringLiteral("xy"));
        ++steps;
        QTest::keyClick(View(), Qt::Key_Left);
        QTest::keyClick(View(), Qt::Key_Delete);
        ++steps;
        if (!Frame()->OnCommand(ID_ERASER))
            return 0;
        Drag({Over(1, 1), Over(30, 20), Over(30, 1)});
        ++steps;
        QTest::keyClick(View(), Qt::Key_Right);
        QTest::keyClick(View(), Qt::Key_Insert);
        ++steps;
        return steps;
    }

private slots:
    void init() {
        m_fixture = std::make_unique<ZorvaneTest::CAppFixture>();
        Settings::SetGrid({true, 8, 16});
        m_pDoc = m_fixture->NewShownDrawing(96, 64);
        QVERIFY(m_pDoc);
        // A drawing as read from a file, stacked records and all, as the session's start.
        CDrawing drawing(96, 64);
        drawing.AddDrawPos(16, 0, 'a');
        drawing.AddDrawPos(16, 0, 'b');
        drawing.AddDrawPos(3, 5, 'z');
        m_pDoc->SetDrawing(std::move(drawing));
    }
    void cleanup() { m_fixture.reset(); }

    // Undo to the start gives the bytes saved at the start; redo of all of it, those saved at the end.
    void undoAndRedoAreExact() {
        const QByteArray atStart = Saved(QStringLiteral("start.zvn"));
        const int steps = DrawSession();
        QVERIFY(steps > 0);
        const QByteArray atEnd = Saved(QStringLiteral("end.zvn"));
        QVERIFY(atEnd != atStart);
        for (int i = 0; i < steps; ++i)
            Undo();
        QCOMPARE(Saved(QStringLiteral("undone.zvn")), atStart);
        for (int i = 0; i < steps; ++i)
            Redo();
        QCOMPARE(Saved(QStringLiteral("redone.zvn")), atEnd);
        // Ctrl+Y and Alt+Backspace are the other keys.
        Press(QKeySequence(QStringLiteral("Alt+Backspace")));
        Press(QKeySequence(QStringLiteral("Ctrl+Y")));
        QCOMPARE(Saved(QStringLiteral("again.zvn")), atEnd);
    }

    // A drag is one step however many cells it crossed, a run of typing one step, each named in the
    // Edit menu; other keys and commands end a run.
    void stepsAsAUserCountsThem() {
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('o');
        const QList<SRecord> before = Records(m_pDoc);
        Drag({Over(1, 1), Over(90, 1), Over(90, 60)});
        QVERIFY(m_pDoc->GetDrawPosCount() > 15);
        QCOMPARE(MenuText(ID_EDIT_UNDO), QStringLiteral("&Undo Pen Stroke"));
        QCOMPARE(MenuText(ID_EDIT_REDO), QStringLiteral("(grayed) &Redo"));
        const QList<SRecord> drawn = Records(m_pDoc);
        Keys(QStringLiteral("Hi there"));
        QTest::keyClick(View(), Qt::Key_Backspace);
        QTest::keyClick(View(), Qt::Key_Return);
        QTest::keyClicks(View(), QStringLiteral("ok"));
        QCOMPARE(MenuText(ID_EDIT_UNDO), QStringLiteral("&Undo Typing"));
        Undo();
        QCOMPARE(Records(m_pDoc), drawn);
        QCOMPARE(MenuText(ID_EDIT_REDO), QStringLiteral("&Redo Typing"));
        Undo();
        QCOMPARE(Records(m_pDoc), before);
        QCOMPARE(MenuText(ID_EDIT_REDO), QStringLiteral("&Redo Pen Stroke"));
        Redo();
        Redo();
        // An arrow key ends a run: two runs are two steps.
        const QList<SRecord> typed = Records(m_pDoc);
        QTest::keyClicks(View(), QStringLiteral("ab"));
        const QList<SRecord> firstRun = Records(m_pDoc);
        QTest::keyClick(View(), Qt::Key_Down);
        QTest::keyClicks(View(), QStringLiteral("cd"));
        Undo();
        QCOMPARE(Records(m_pDoc), firstRun);
        Undo();
        QCOMPARE(Records(m_pDoc), typed);
        // So does a command between two keys.
        QTest::keyClicks(View(), QStringLiteral("e"));
        const QList<SRecord> beforeCommand = Records(m_pDoc);
        QVERIFY(Frame()->OnCommand(ID_PEN));
        QTest::keyClicks(View(), QStringLiteral("f"));
        Undo();
        QCOMPARE(Records(m_pDoc), beforeCommand);
    }

    // A new change after an undo drops what could have been redone.
    void newChangeDropsTheRedo() {
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('x');
        Drag({Over(1, 1), Over(20, 1)});
        Undo();
        QCOMPARE(MenuText(ID_EDIT_REDO), QStringLiteral("&Redo Pen Stroke"));
        Keys(QStringLiteral("q"));
        QCOMPARE(MenuText(ID_EDIT_REDO), QStringLiteral("(grayed) &Redo"));
        const QList<SRecord> now = Records(m_pDoc);
        Redo();
        QCOMPARE(Records(m_pDoc), now);
    }

    // Two windows on one drawing share one history: an undo in either takes back the other's step,
    // and both show it.
    void windowsShareTheHistory() {
        QWidget* first = View();
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('w');
        Drag({Over(1, 1), Over(30, 1)});
        QVERIFY(Frame()->OnCommand(ID_WINDOW_NEW));
        QVERIFY(Frame()->OnCommand(ID_WINDOW_TILE_HORZ)); // both windows in sight
        QVERIFY(View() != first);
        QVERIFY(QTest::qWaitForWindowExposed(View()));
        QCOMPARE(static_cast<CZorvaneView*>(View())->GetDocument(), m_pDoc);
        const QList<SRecord> drawn = Records(m_pDoc);
        QCOMPARE(MenuText(ID_EDIT_UNDO), QStringLiteral("&Undo Pen Stroke"));
        Undo();
        QCOMPARE(Records(m_pDoc).size(), drawn.size() - 4);
        // The first window repaints the cells it shows, though the undo came from the other.
        QRegion painted;
        struct SRecorder : QObject {
            QRegion& region;
            explicit SRecorder(QRegion& r) : region(r) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint)
                    region += static_cast<QPaintEvent*>(event)->region();
                return false;
            }
        } recorder(painted);
        first->installEventFilter(&recorder);
        Redo();
        QTRY_VERIFY(painted.contains(Over(25, 5)));
        first->removeEventFilter(&recorder);
        QCOMPARE(Records(m_pDoc), drawn);
    }

    // Undo back to where the drawing was saved leaves it unmodified: closing asks nothing. A step
    // away from there makes it modified again.
    void undoToTheSavedStateIsUnmodified() {
        Keys(QStringLiteral("x"));
        Saved(QStringLiteral("kept.zvn"));
        QVERIFY(!m_pDoc->IsModified());
        QTest::keyClick(View(), Qt::Key_Down);
        QTest::keyClicks(View(), QStringLiteral("abc"));
        QVERIFY(m_pDoc->IsModified());
        Undo();
        QVERIFY(!m_pDoc->IsModified());
        Redo();
        QVERIFY(m_pDoc->IsModified());
        Undo();
        QVERIFY(!m_pDoc->IsModified());
        Undo(); // before the save: modified again
        QVERIFY(m_pDoc->IsModified());
        Redo();
        QVERIFY(!m_pDoc->IsModified());
        CMessageRecorder messages(IDCANCEL);
        QVERIFY(Frame()->GetActiveFrame()->close());
        QCOMPARE(messages.Texts(), QStringList{});
    }

    // A drawing that never was saved stays modified however far back it is undone, as does one
    // made modified on purpose (from a picture, recovered).
    void neverCleanUntilSaved() {
        m_pDoc->SetModifiedFlag(true);
        Keys(QStringLiteral("a"));
        Undo();
        QVERIFY(m_pDoc->IsModified());
        CMessageRecorder messages(IDNO);
        QVERIFY(Frame()->GetActiveFrame()->close());
        QCOMPARE(messages.Texts().size(), 1);
    }

    // Assistive technology hears what an undo changed in each cell, whichever window made it.
    void undoIsAnnounced() {
        QStringList heard;
        CanvasAccessible::SetListener([&heard](QAccessibleEvent& event) {
            if (event.type() == QAccessible::TextUpdated) {
                const auto& update = static_cast<QAccessibleTextUpdateEvent&>(event);
                heard.append(QStringLiteral("%1:%2>%3")
                                 .arg(update.changePosition())
                                 .arg(update.textRemoved(), update.textInserted()));
            }
        });
        Keys(QStringLiteral("Hi"));
        heard.clear();
        Undo();
        CanvasAccessible::SetListener({});
        // The 'b' stacked over 'a' at column 2 stays; the typed cells go back to what they were.
        QCOMPARE(heard, (QStringList{"0:H>z", "1:i> "}));
    }

    // The history gives its memory back from the oldest step once it holds more than its bound:
    // Undo then stops at the oldest step it kept, and the drawing stays exact back to there.
    void historyIsBoundedByBytes() {
        CZorvaneDoc* big = m_fixture->NewShownDrawing(3000, 3000);
        QVERIFY(big);
        QVERIFY(Frame()->OnCommand(ID_PEN));
        Choose('+');
        // Each step stamps a band of cells; enough of them to pass the bound by half.
        const auto band = [big](int step) {
            const CZorvaneDoc::CEdit edit(*big, QStringLiteral("Band"));
            for (int x = 0; x < 3000; x += 8)
                for (int y = 0; y < 3000; y += 160)
                    big->AddDrawPos(x, y + (step % 10) * 16, char('!' + step % 90));
        };
        band(0);
        const std::size_t perStep = big->GetHistoryBytes();
        QVERIFY(perStep > 0);
        const int strokes = int(CZorvaneDoc::kHistoryBytes * 3 / 2 / perStep);
        for (int step = 1; step < strokes; ++step)
            band(step);
        QVERIFY(big->GetHistoryBytes() <= CZorvaneDoc::kHistoryBytes);
        QVERIFY(big->GetHistoryBytes() >= CZorvaneDoc::kHistoryBytes - 2 * perStep);
        int undone = 0;
        while (big->CanUndo() && undone <= strokes) {
            Undo();
            ++undone;
        }
        QVERIFY(undone > strokes / 2);
        QVERIFY(undone < strokes);
        Frame()->UpdateCommandStates();
        QVERIFY(!Frame()->GetAction(ID_EDIT_UNDO)->isEnabled());
    }
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
