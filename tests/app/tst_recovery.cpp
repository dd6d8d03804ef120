#include "app/CharToolBar.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/ZorvaneApp.h"
#include "document/DocumentFile.h"
#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "framework/Modal.h"
#include "recovery/Recovery.h"
#include "view/ZorvaneView.h"

#include "MessageRecorder.h"
#include "RecordList.h"
#include "TestEnv.h"

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

namespace {

QString Folder() { return CRecoveryFolder::DefaultPath(); }

QStringList Snapshots() { return QDir(Folder()).entryList({QStringLiteral("*.zvn")}, QDir::Files); }

// A drawing left unsaved by a run that has ended.
void LeaveSnapshot(const QString& path, const QString& title, const Records& records) {
    CRecoveryFolder run(Folder());
    QCOMPARE(run.Open(), 0);
    CDrawing drawing(96, 48);
    for (const auto& [x, y, ch] : records)
        drawing.AddDrawPos(x, y, ch);
    SSnapshotInfo info{path, title, 96, 48, QDateTime::currentDateTimeUtc(), 1, {}};
    const std::vector<CDrawPos> list(drawing.Records().begin(), drawing.Records().end());
    QVERIFY(!run.Write(run.NewSnapshotName(), info, list));
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CZorvaneApp> m_app;
    QStringList m_chosen; // proposed names of the Save As dialogs asked for

    // The program with services that answer nothing, but for File New (the canvas size proposed)
    // and Save As (recorded, then cancelled).
    void Start(std::unique_ptr<CRecovery> recovery = {}) {
        auto services = ZorvaneTest::UnansweredServices();
        services->runModal = ZorvaneTest::PressOk;
        services->chooseFile = [this](const SFileDialogRequest& request) {
            m_chosen.append(request.proposedName);
            return QString();
        };
        m_app = std::make_unique<CZorvaneApp>(std::move(services), std::move(recovery));
        QVERIFY(m_app->InitInstance());
    }
    CZorvaneView* View() const { return m_app->GetMainFrame()->GetActiveFrame()->GetView(); }
    void Click(int x, int y) {
        QVERIFY(m_app->GetMainFrame()->OnCommand(ID_PEN));
        QComboBox* palette = m_app->GetMainFrame()->m_wndCharBar->m_wndPalette;
        palette->setCurrentIndex(palette->findText(QStringLiteral("x")));
        const QPoint at(CZorvaneView::kCanvasOffset + x, CZorvaneView::kCanvasOffset + y);
        QTest::mousePress(View(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, at);
    }

private slots:
    void init() {
        ZorvaneTest::ClearSettings();
        QFile::remove(Folder()); // a file in its place, left by a test of failures
        QDir(Folder()).removeRecursively();
        m_chosen.clear();
    }
    void cleanup() {
        if (m_app)
            m_app->GetServices().messageBox = [](const SMessageBoxRequest&) { return int(IDNO); }; // closing
        m_app.reset();
    }

    // A recovered drawing keeps its file only where that file is, as its description says, a plain
    // .zvn file of the user; anywhere else the description is not taken at its word: Save asks,
    // proposing that path, and nothing is written there meanwhile.
    void restoredAsModifiedWithFileAndTitle_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("drawing with a file") << "cat.zvn" << true;
        QTest::newRow("drawing never saved") << "" << false;
        QTest::newRow("file is not a drawing") << "notes.txt" << false;
        QTest::newRow("file is a link") << "link.zvn" << false;
        QTest::newRow("file is missing") << "gone.zvn" << false;
    }
    void restoredAsModifiedWithFileAndTitle() {
        QFETCH(QString, file);
        QFETCH(bool, trusted);
        QTemporaryDir dir;
        const QString path = file.isEmpty() ? QString() : dir.filePath(file);
        const QByteArray before = "the file as it was";
        QFile other(dir.filePath(QStringLiteral("other.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        QCOMPARE(other.write(before), before.size());
        other.close();
        if (file == QLatin1String("link.zvn")) {
            QVERIFY(QFile::link(other.fileName(), path));
        } else if (!path.isEmpty() && file != QLatin1String("gone.zvn")) {
            QFile target(path);
            QVERIFY(target.open(QIODevice::WriteOnly));
            QCOMPARE(target.write(before), before.size());
        }
        const QString title = file.isEmpty() ? QStringLiteral("Zorvane7") : file;
        const Records records{{16, 0, 'c'}, {0, 0, 'a'}, {8, 0, 'b'}, {0, 0, 'd'}};
        LeaveSnapshot(path, title, records);

        Start();
        CMessageRecorder messages(IDYES); // Recover, asked once the event loop runs
        QTRY_COMPARE(m_app->GetDocuments().size(), 1);
        QCOMPARE(messages.Texts(),
                 QStringList{QStringLiteral("Zorvane was closed while 1 drawing had unsaved changes. Recover it?")});
        CZorvaneDoc* doc = m_app->GetDocuments().constFirst();
        QCOMPARE(RecordsOf(doc->GetDrawing()), records);
        QCOMPARE(doc->GetWidth(), 96);
        QCOMPARE(doc->GetHeight(), 48);
        QVERIFY(doc->IsModified());
        QCOMPARE(doc->GetPathName(), trusted ? path : QString());
        QCOMPARE(doc->GetTitle(), title);
        QCOMPARE(m_app->GetMainFrame()->GetFrames().size(), 1);
        // The old run's snapshot has made way for this run's.
        QCOMPARE(Snapshots().size(), 1);

        // Save goes to the original file; a drawing without a trusted one asks for a name first.
        QVERIFY(m_app->GetMainFrame()->OnCommand(ID_FILE_SAVE));
        if (trusted) {
            QCOMPARE(m_chosen, QStringList());
            CDrawing written;
            QVERIFY(!ReadDrawingFile(path, written));
            QCOMPARE(RecordsOf(written), records);
            QVERIFY(!doc->IsModified());
            QTRY_COMPARE(Snapshots(), QStringList());
            return;
        }
        QCOMPARE(m_chosen, QStringList{path.isEmpty() ? QStringLiteral("Zorvane7.zvn") : path});
        QVERIFY(doc->IsModified());
        QCOMPARE(Bytes(other.fileName()), before);
        if (!path.isEmpty() && file != QLatin1String("gone.zvn"))
            QCOMPARE(Bytes(path), before);
        // The next new drawing is numbered after a recovered one.
        if (path.isEmpty())
            QCOMPARE(m_app->OnFileNew()->GetTitle(), QStringLiteral("Zorvane8"));
    }

    // A drawing made from a picture and recovered after its run ended still proposes the picture's
    // folder and name when it is first saved.
    void aDrawingFromAPictureKeepsTheNameSaveProposes() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("ball.png"));
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::black);
        QVERIFY(image.save(picture, "PNG"));
        Start(std::make_unique<CRecovery>(Folder(), 60000)); // no snapshot of its own accord
        {
            const ZorvaneTest::CModalAnswer answer([](QDialog& dialog) {
                dialog.show();
                ZorvaneTest::PressOk(dialog); // OK waits for the conversion on its way
                return QTest::qWaitFor([&dialog] { return dialog.result() == QDialog::Accepted; }, 20000)
                           ? int(QDialog::Accepted)
                           : int(QDialog::Rejected);
            });
            QVERIFY(m_app->OpenDocumentFile(picture));
        }
        QVERIFY(m_app->CommitData(false)); // no questions allowed: the drawing is kept as a snapshot
        QCOMPARE(Snapshots().size(), 1);
        cleanup();

        Start();
        CMessageRecorder messages(IDYES); // Recover
        QTRY_COMPARE(m_app->GetDocuments().size(), 1);
        QCOMPARE(m_app->GetDocuments().constFirst()->GetTitle(), QStringLiteral("ball"));
        QVERIFY(m_app->GetMainFrame()->OnCommand(ID_FILE_SAVE));
        QCOMPARE(m_chosen, QStringList{dir.filePath(QStringLiteral("ball.zvn"))});
    }

    // The copies the question at start left waiting are offered again from the File menu, by the same
    // question, without a restart; the item shows only while copies wait.
    void copiesLeftWaitingAreOfferedFromTheFileMenu_data() {
        QTest::addColumn<QList<int>>("answers"); // the question at start, and the confirmation of Discard
        QTest::addColumn<bool>("uncheckFirst");
        QTest::addColumn<int>("recovered");
        QTest::addColumn<int>("waiting");
        QTest::newRow("Later") << QList<int>{IDCANCEL} << false << 0 << 2;
        QTest::newRow("Discard, then Keep") << QList<int>{IDNO, IDNO} << false << 0 << 2;
        QTest::newRow("one unchecked, the other recovered") << QList<int>{IDYES} << true << 1 << 1;
        QTest::newRow("Recover") << QList<int>{IDYES} << false << 2 << 0;
        QTest::newRow("Discard, then Delete") << QList<int>{IDNO, IDYES} << false << 0 << 0;
    }
    void copiesLeftWaitingAreOfferedFromTheFileMenu() {
        QFETCH(QList<int>, answers);
        QFETCH(bool, uncheckFirst);
        QFETCH(int, recovered);
        QFETCH(int, waiting);
        LeaveSnapshot({}, QStringLiteral("Zorvane1"), {{0, 0, 'a'}});
        LeaveSnapshot({}, QStringLiteral("Zorvane2"), {{8, 0, 'b'}});
        Start();
        QStringList questions;
        const CServiceOverride<&CServices::messageBox> user(
            [&](const SMessageBoxRequest& request) {
                questions.append(request.text);
                if (request.items && uncheckFirst)
                    (*request.items)[0].checked = false;
                return answers.isEmpty() ? int(IDYES) : answers.takeFirst();
            },
            m_app->GetServices());
        QTRY_VERIFY(!questions.isEmpty());
        QCOMPARE(m_app->GetDocuments().size(), recovered);

        // R, the item's letter, in the open File menu.
        const auto chooseRecoverDrawings = [this] {
            CMainFrame* frame = m_app->GetMainFrame();
            QMenu* file = frame->menuBar()->actions().constFirst()->menu();
            file->popup(frame->mapToGlobal(QPoint(0, 0)));
            if (!QTest::qWaitForWindowExposed(file))
                return false;
            QAction* item = frame->GetAction(ID_FILE_RECOVER);
            const bool shown = item->isVisible() && item->isEnabled() && file->actions().contains(item);
            QTest::keyClick(file, Qt::Key_R);
            file->close();
            return shown;
        };
        uncheckFirst = false;
        questions.clear();
        QCOMPARE(chooseRecoverDrawings(), waiting > 0);
        if (waiting == 0) {
            QCOMPARE(questions, QStringList());
            return;
        }
        QCOMPARE(questions, QStringList{CRecovery::RestoreQuestion(waiting)});
        QCOMPARE(m_app->GetDocuments().size(), recovered + waiting);
        QCOMPARE(Snapshots().size(), recovered + waiting); // this run's copies of them, the old ones gone
        QVERIFY(!chooseRecoverDrawings());
        QCOMPARE(questions.size(), 1);
    }

    // The session ends: with questions, the save question per modified document; without, snapshots.
    void sessionEnds_data() {
        QTest::addColumn<bool>("interaction");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("snapshots");
        QTest::newRow("No to both") << true << QList<int>{IDNO, IDNO} << true << 2 << 0;
        QTest::newRow("Cancel") << true << QList<int>{IDCANCEL} << false << 1 << 0;
        QTest::newRow("no questions allowed") << false << QList<int>{} << true << 0 << 2;
    }
    void sessionEnds() {
        QFETCH(bool, interaction);
        QFETCH(QList<int>, answers);
        QFETCH(bool, goesOn);
        QFETCH(int, questions);
        QFETCH(int, snapshots);
        Start(std::make_unique<CRecovery>(Folder(), 60000)); // no snapshot of its own accord
        for (int i = 0; i < 2; ++i) {
            QVERIFY(m_app->OnFileNew());
            Click(1 + 8 * i, 1);
        }
        m_app->OnFileNew(); // unmodified: no question, no snapshot
        {
            CMessageRecorder messages;
            messages.QueueAnswers(answers);
            QCOMPARE(m_app->CommitData(interaction), goesOn);
            QVERIFY2(messages.Texts().size() == questions, qPrintable(messages.Texts().join(u'\n')));
            for (const QString& text : messages.Texts())
                QVERIFY(text.startsWith(QLatin1String("Save changes to Zorvane")));
            QCOMPARE(Snapshots().size(), snapshots);
        }
        // The orderly exit that follows keeps what the session end wrote.
        cleanup();
        QCOMPARE(Snapshots().size(), snapshots);
    }
};

ZORVANE_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
