/*
 * Sends commands to a view and checks what they leave behind: the dialog run and its owner, the
 * stored settings, a repaint or a written file. A modal runner installed once for the whole class
 * stands in for the user: it records each dialog and hands it to the answer the current test has
 * set. That answer therefore has to be in place before the command runs. Settings and records are
 * cleared before each test.
 */
#include "MessageRecorder.h"
#include "TestEnv.h"

#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "framework/MainWindow.h"
#include "framework/Modal.h"
#include "settings/CharacterDlg.h"
#include "settings/GridDlg.h"
#include "settings/SettingsStore.h"
#include "view/ZorvaneView.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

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
        // False lets the event go on to the widget, which still paints as usual.
        return false;
    }
};

} // namespace

// The view's Export, Grid and Charater commands: each reaches its document or dialog.
class TestViewOptionCommands : public QObject {
    Q_OBJECT
private:
    QWidget m_mainWindow;
    // The dialogs run, by class, and their owners; the dialogs themselves are gone after the command.
    QStringList m_dialogs;
    // Kept only to be compared with the main window's address.
    QList<QWidget*> m_owners;
    // An answer may hold references to a test's locals, so each test that opens a dialog sets its
    // own; calling an empty function would throw.
    std::function<int(QDialog&)> m_answer;

private slots:
    void initTestCase() {
        SetZMainWindow(&m_mainWindow);
        SetModalRunner([this](QDialog& dialog) {
            m_dialogs.append(QString::fromLatin1(dialog.metaObject()->className()));
            m_owners.append(dialog.parentWidget());
            return m_answer(dialog);
        });
    }
    // The runner captures this object and the main window is its member, so both are withdrawn
    // before the object goes away.
    void cleanupTestCase() {
        SetModalRunner({});
        SetFileChooser({});
        SetZMainWindow(nullptr);
    }
    void init() {
        ZorvaneTest::ClearSettings();
        m_dialogs.clear();
        m_owners.clear();
    }

    void gridRepaintsTheViewAfterOkOrCancel_data() {
        QTest::addColumn<bool>("pressOk");
        QTest::addColumn<int>("storedWidth");
        QTest::newRow("OK") << true << 12;
        // -999 is the fallback passed when reading the setting back, so here it means that no
        // width was stored.
        QTest::newRow("Cancel") << false << -999;
    }
    void gridRepaintsTheViewAfterOkOrCancel() {
        QFETCH(bool, pressOk);
        QFETCH(int, storedWidth);
        CZorvaneDoc doc;
        doc.SetDrawing(CDrawing(400, 208));
        CZorvaneView view(&doc);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        // Counting starts once the window is exposed and pending events are handled, so the paints
        // of the first showing are left out.
        CPaintCounter paints(&view);
        m_answer = [&](QDialog& dialog) {
            auto* grid = qobject_cast<CGridDlg*>(&dialog);
            if (!grid)
                return int(QDialog::Rejected);
            grid->WidthEdit()->setText(QStringLiteral("12"));
            // On Cancel the && stops before OnOK, so the typed 12 is dropped; a refused OnOK also
            // ends as Rejected.
            return pressOk && grid->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        QVERIFY(view.HasCommandHandler(ID_GRID));
        view.RunCommand(ID_GRID);
        QCOMPARE(m_dialogs, QStringList{QStringLiteral("CGridDlg")});
        QCOMPARE(m_owners.first(), &m_mainWindow);
        QCOMPARE(SettingsStore::GetProfileInt(SettingsStore::kSection, QStringLiteral("GridWidth"), -999), storedWidth);
        // A requested repaint may arrive only through the event loop, so this keeps processing
        // events until one is counted or the time runs out.
        QTRY_VERIFY(paints.m_nPaints > 0);
    }

    void characterRunsTheDialog() {
        CZorvaneDoc doc;
        doc.SetDrawing(CDrawing(400, 208));
        CZorvaneView view(&doc);
        m_answer = [](QDialog& dialog) {
            auto* chooser = qobject_cast<CCharacterDlg*>(&dialog);
            if (!chooser)
                return int(QDialog::Rejected);
            chooser->CharacterCombo()->setEditText(QStringLiteral("@"));
            chooser->OnOK();
            return int(QDialog::Accepted);
        };
        view.RunCommand(ID_CHARACTER);
        QCOMPARE(m_dialogs, QStringList{QStringLiteral("CCharacterDlg")});
        QCOMPARE(m_owners.first(), &m_mainWindow);
        QCOMPARE(SettingsStore::GetProfileString(SettingsStore::kSection, QStringLiteral("character")),
                 QStringLiteral("@"));
    }

    void exportGoesToTheDocument() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("view.txt"));
        SetFileChooser([&](const SFileDialogRequest&) { return path; });
        CZorvaneDoc doc;
        doc.SetDrawing(CDrawing(400, 208));
        doc.AddDrawPos(0, 0, 'v');
        CZorvaneView view(&doc);
        CMessageRecorder messages;
        view.RunCommand(ID_EXPORT_TEXT);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The glyph at (0, 0) fills the first cell, and the empty cells after it are written as
        // spaces.
        QCOMPARE(file.read(3), QByteArray("v  "));
        QCOMPARE(file.size(), qint64(13 * 52));
        QVERIFY(messages.Texts().isEmpty());
    }
};

ZORVANE_TEST_MAIN(TestViewOptionCommands)
#include "tst_viewoptioncommands.moc"
