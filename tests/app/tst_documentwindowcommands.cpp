/*
 * Sends command ids to the main frame's OnCommand and checks the outcome: the class and owner of
 * the dialog run, the setting stored, the skin loaded, or false once no document window is left.
 * Before each test row init makes a new fixture with one exposed drawing, which Frame() and View()
 * reach. RunWithDialog answers the dialog of one command and records it in m_dialogs and m_owners
 * for the test to compare afterwards.
 */
#include "AppFixture.h"

#include "framework/CommandIds.h"
#include "framework/Skin.h"
#include "settings/CharacterDlg.h"
#include "settings/GridDlg.h"
#include "settings/Settings.h"
#include "view/ZorvaneView.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Counts the paints of a widget.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        // False passes the event on, so the widget still paints while it is counted.
        return false;
    }
};

} // namespace

// The document window's own commands, sent through the main frame as the menus send them: each
// reaches its dialog or skin, owned by the main window, and repaints the canvas where it shows.
class TestDocumentWindowCommands : public QObject {
    Q_OBJECT
    std::unique_ptr<ZorvaneTest::CAppFixture> m_fixture;
    // The dialogs run, by class, and their owners; the dialogs themselves are gone after the command.
    QStringList m_dialogs;
    QList<QWidget*> m_owners;

    CMainFrame* Frame() const { return m_fixture->Frame(); }
    CZorvaneView* View() const { return Frame()->GetActiveFrame()->GetView(); }
    // Runs a command whose dialog is answered by answer.
    void RunWithDialog(int id, const std::function<int(QDialog&)>& answer) {
        // The runner must outlive the OnCommand call below. Class name and owner are read here,
        // while the dialog still exists.
        const ZorvaneTest::CModalAnswer runner([&](QDialog& dialog) {
            m_dialogs.append(QString::fromLatin1(dialog.metaObject()->className()));
            m_owners.append(dialog.parentWidget());
            return answer(dialog);
        });
        QVERIFY(Frame()->OnCommand(id));
    }

private slots:
    void init() {
        m_fixture = std::make_unique<ZorvaneTest::CAppFixture>();
        QVERIFY(m_fixture->NewDrawing());
        QVERIFY(QTest::qWaitForWindowExposed(View()));
        // One test object serves all rows, so records of the row before would otherwise remain.
        m_dialogs.clear();
        m_owners.clear();
    }
    void cleanup() { m_fixture.reset(); }

    void gridRepaintsTheViewAfterOkOrCancel_data() {
        QTest::addColumn<bool>("pressOk");
        QTest::addColumn<int>("cellWidth");
        // Both rows type 12 as the width: OK stores it, while after Cancel the setting must still
        // read 8.
        QTest::newRow("OK") << true << 12;
        QTest::newRow("Cancel") << false << 8;
    }
    void gridRepaintsTheViewAfterOkOrCancel() {
        QFETCH(bool, pressOk);
        QFETCH(int, cellWidth);
        // Handles paints already pending from the window's opening, so they don't count as the
        // command's.
        QCoreApplication::processEvents();
        CPaintCounter paints(View());
        RunWithDialog(ID_GRID, [&](QDialog& dialog) {
            // A dialog of another class makes this cast throw instead of returning null.
            auto& grid = dynamic_cast<CGridDlg&>(dialog);
            ZorvaneTest::Find<QLineEdit>(grid, QStringLiteral("Width"))->setText(QStringLiteral("12"));
            // With pressOk false the && skips OnOK, so nothing typed is applied; an OnOK that
            // returns false also ends as Rejected.
            return pressOk && grid.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // Compared first because first() below needs a non-empty list.
        QCOMPARE(m_dialogs, QStringList{QStringLiteral("CGridDlg")});
        QCOMPARE(m_owners.first(), Frame());
        QCOMPARE(Settings::Grid().width, cellWidth);
        // A repaint may arrive only through the event loop, so this waits for it.
        QTRY_VERIFY(paints.m_nPaints > 0);
    }

    void charaterRunsTheCharacterDialog() {
        RunWithDialog(ID_CHARACTER, [](QDialog& dialog) {
            auto& chooser = dynamic_cast<CCharacterDlg&>(dialog);
            ZorvaneTest::Find<QComboBox>(chooser, QStringLiteral("Character"))->setEditText(QStringLiteral("@"));
            return chooser.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QCOMPARE(m_dialogs, QStringList{QStringLiteral("CCharacterDlg")});
        QCOMPARE(m_owners.first(), Frame());
        QCOMPARE(Settings::Character(), QStringLiteral("@"));
    }

    void skinCommandsLoadTheirSkin_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("skin");
        QTest::newRow("Devior") << int(ID_SKIN_DEVIOR) << "Devior";
        QTest::newRow("Futuralll") << int(ID_SKIN_FUTURALLL) << "Futuralll";
        QTest::newRow("Kromo") << int(ID_SKIN_KROMO) << "Kromo";
        QTest::newRow("Corona") << int(ID_SKIN_CORONA) << "Corona";
    }
    void skinCommandsLoadTheirSkin() {
        QFETCH(int, id);
        QFETCH(QString, skin);
        // Starts from a different skin, so the final comparison can't pass without a change: the
        // Corona row starts from Kromo, the other three from Corona.
        QVERIFY(Skin::LoadSkin(skin == QLatin1String("Corona") ? QStringLiteral("Kromo") : QStringLiteral("Corona")));
        QVERIFY(Frame()->OnCommand(id));
        QCOMPARE(Skin::Current().name, skin);
    }

    // The window's commands go with the window: with none left, nothing handles them.
    void commandsLeaveWithTheLastWindow() {
        Frame()->GetActiveFrame()->CloseWithoutAsking();
        // Waits until the frame list is empty, since the commands are expected to fail only from
        // then on.
        QTRY_VERIFY(Frame()->GetFrames().isEmpty());
        for (int id : {ID_GRID, ID_CHARACTER, ID_ONLINE, ID_HELP_BUTTON, ID_SKIN_KROMO})
            QVERIFY2(!Frame()->OnCommand(id), qPrintable(QString::number(id)));
        QVERIFY(m_dialogs.isEmpty());
    }
};

ZORVANE_TEST_MAIN(TestDocumentWindowCommands)
#include "tst_documentwindowcommands.moc"
