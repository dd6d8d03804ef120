/*
 * Drives the application's file handling from start to finish: opening, saving, dropping, the
 * recent files, the desktop's list and the questions asked at exit. Each test runs on a fixture of
 * its own, makes its files in a temporary directory, mostly as copies of a golden drawing, and
 * acts through App() or through commands given to Frame(). Scoped objects stand in for the user: a
 * recorder keeps message texts and can answer them, and others answer the file dialog or a modal
 * dialog. They must be alive when the command runs, because commands finish their dialogs before
 * they return.
 */
#include "AppFixture.h"
#include "MessageRecorder.h"

#include "core/Drawing.h"
#include "document/DocumentFile.h"
#include "framework/CommandIds.h"
#include "framework/FileDialog.h"
#include "settings/DesktopRecentFiles.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QSettings>

namespace {

// Tests that save over or delete a drawing work on a copy from CopiesIn, so the files behind these
// names stay as they are.
QString Golden(const QString& name) { return ZorvaneTest::DataPath(name); }

// Copies of the worked example under the given names in dir.
QStringList CopiesIn(const QTemporaryDir& dir, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // QFile::copy does not overwrite, so each name must be new to the directory.
        QFile::copy(Golden(QStringLiteral("worked_example.zvn")), path);
        paths.append(path);
    }
    // Same order as names; callers pick a path by its index.
    return paths;
}

// Keeps the order of GetFrames, which the tests expect to be the order of opening.
QStringList Titles(CMainFrame* frame) {
    QStringList titles;
    for (CChildFrame* child : frame->GetFrames())
        titles.append(child->GetDocument()->GetTitle());
    return titles;
}

} // namespace

// QtTest runs each private slot as a test, with init before it and cleanup after it.
class TestFileFlow : public QObject {
    Q_OBJECT
    std::unique_ptr<ZorvaneTest::CAppFixture> m_fixture;

    // Both accessors go through m_fixture, so they are valid only between init and cleanup.
    CZorvaneApp& App() const { return m_fixture->App(); }
    CMainFrame* Frame() const { return m_fixture->Frame(); }

private slots:
    void init() { m_fixture = std::make_unique<ZorvaneTest::CAppFixture>(); }
    // Dropped here and not by the next init, which would build the new application before the
    // assignment destroyed the old one.
    void cleanup() { m_fixture.reset(); }

    // Follows one list through its changes: after four opens it reads four, three, two; after a
    // save of two it reads two, four, three.
    void openPutsTheFileAtTheHeadOfTheRecentFiles() {
        QTemporaryDir dir;
        const QStringList paths = CopiesIn(dir, {"one.zvn", "two.zvn", "three.zvn", "four.zvn"});
        CMessageRecorder messages;
        for (const QString& p : paths)
            QVERIFY(App().OpenDocumentFile(p));
        // Three places, newest first: the fourth file pushed the first out.
        const CRecentFileList& recent = App().GetRecentFileList();
        // The checks after the save reuse recent, so it has to refer to the live list and not to a
        // snapshot.
        QCOMPARE(recent.GetCount(), 3);
        QCOMPARE(recent.GetPath(0), paths.at(3));
        QCOMPARE(recent.GetPath(1), paths.at(2));
        QCOMPARE(recent.GetPath(2), paths.at(1));
        // The number shown is the index plus one, and the ampersand makes the digit a menu key.
        // Given the file's own folder, the text is the bare name without a path.
        QCOMPARE(recent.GetMenuText(0, dir.path()), QStringLiteral("&1 four.zvn"));
        QCOMPARE(Titles(Frame()), (QStringList{"one.zvn", "two.zvn", "three.zvn", "four.zvn"}));

        // Opening it again reads nothing: its window is activated.
        QCOMPARE(App().OpenDocumentFile(paths.at(1)), Frame()->GetFrames().at(1)->GetDocument());
        // Still four windows: the call handed back the document already open and made no second
        // one.
        QCOMPARE(Frame()->GetFrames().size(), 4);

        // A save moves the saved file up to place 1; the others keep their order.
        CZorvaneDoc* second = Frame()->GetFrames().at(1)->GetDocument();
        // The document was opened from a file and so has a path; DoFileSave needs no file dialog,
        // and none is answered in this test.
        second->AddDrawPos(0, 0, 'x');
        QVERIFY(second->DoFileSave());
        QCOMPARE(recent.GetPath(0), paths.at(1));
        QCOMPARE(recent.GetPath(1), paths.at(3));
        QCOMPARE(recent.GetPath(2), paths.at(2));
        QVERIFY(messages.Texts().isEmpty());

        // Written back at exit.
        App().ExitInstance();
        const QSettings store = SettingsStore::Open();
        // The stored names count from 1, so File1 is place 0 of the list and File3 is place 2.
        QCOMPARE(store.value(QStringLiteral("Recent File List/File1")).toString(), paths.at(1));
        QCOMPARE(store.value(QStringLiteral("Recent File List/File3")).toString(), paths.at(2));
    }

    // Opening and saving put the drawing in the desktop's Recent list too, with this program as the
    // one that used it.
    void openedAndSavedDrawingsJoinTheDesktopsRecentList() {
        // Entries left by earlier tests would spoil the counts of two below. The result is
        // ignored, since the file may not exist yet.
        QFile::remove(DesktopRecentFiles::FilePath());
        QTemporaryDir dir;
        const QString opened = CopiesIn(dir, {"opened one.zvn"}).at(0);
        const QString saved = dir.filePath(QStringLiteral("saved.zvn"));
        // The new drawing has no path, so Save asks for one and gets this answer.
        const ZorvaneTest::CFileAnswer chooser([&](const SFileDialogRequest&) { return saved; });
        CMessageRecorder messages;
        QVERIFY(App().OpenDocumentFile(opened));
        CZorvaneDoc* doc = m_fixture->NewDrawing();
        QVERIFY(Frame()->OnCommand(ID_FILE_SAVE));
        QCOMPARE(doc->GetPathName(), saved);
        QFile list(DesktopRecentFiles::FilePath());
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QByteArray xml = list.readAll();
        // The list holds encoded addresses: the space in "opened one.zvn" has to appear as %20,
        // which toEncoded produces for the comparison.
        for (const QString& path : {opened, saved})
            QVERIFY2(xml.contains("<bookmark href=\"" + QUrl::fromLocalFile(path).toEncoded() + "\""), xml);
        // One entry for the opened drawing and one for the saved one; a higher count would mean
        // that a drawing was listed twice.
        QCOMPARE(xml.count("<bookmark:application name=\"Zorvane\""), 2);
        QCOMPARE(xml.count("<mime:mime-type type=\"application/x-zorvane\"/>"), 2);
        QVERIFY(messages.Texts().isEmpty());
    }

    // Linux tells Cat.zvn and cat.zvn apart: opening both lists both.
    void recentFilesTellNamesApartByCase() {
        QTemporaryDir dir;
        const QStringList paths = CopiesIn(dir, {"Cat.zvn", "cat.zvn"});
        CMessageRecorder messages;
        QVERIFY(App().OpenDocumentFile(paths.at(0)));
        QVERIFY(App().OpenDocumentFile(paths.at(1)));
        // Two documents show that the second open was not taken for a reopening of the first,
        // which would only have activated its window.
        QCOMPARE(App().GetDocuments().size(), 2);
        const CRecentFileList& recent = App().GetRecentFileList();
        QCOMPARE(recent.GetCount(), 2);
        QCOMPARE(recent.GetPath(0), paths.at(1));
        QCOMPARE(recent.GetPath(1), paths.at(0));
    }

    // Opens two files, closes their windows, deletes the newer file and then picks it from the
    // menu. The windows have to go first: a document still open would only be activated, and the
    // loss of its file would not show.
    void recentFileThatFailsToOpenIsRemoved() {
        QTemporaryDir dir;
        const QStringList paths = CopiesIn(dir, {"kept.zvn", "deleted.zvn"});
        CMessageRecorder messages;
        QVERIFY(App().OpenDocumentFile(paths.at(0)));
        QVERIFY(App().OpenDocumentFile(paths.at(1)));
        for (CChildFrame* child : Frame()->GetFrames())
            child->close();
        // Deletions posted by closing a window wait for the event loop, which does not run here,
        // so they are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QFile::remove(paths.at(1)));
        // Place 1 is deleted.zvn, the last one opened. The command returns true although the open
        // fails: it says that the command was handled, not that it succeeded.
        QVERIFY(Frame()->OnCommand(ID_FILE_MRU_FILE1));
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("%1 was not found.").arg(paths.at(1))});
        QCOMPARE(App().GetRecentFileList().GetCount(), 1);
        // With the failed entry gone, kept.zvn moves up from index 1 to index 0.
        QCOMPARE(App().GetRecentFileList().GetPath(0), paths.at(0));
        QVERIFY(Frame()->GetFrames().isEmpty());
    }

    // Tries two kinds of failure, a file that is there but is refused and a file that is absent,
    // while another document holds unsaved work.
    void failedOpenLeavesNoWindowAndTouchesNothingElse() {
        QTemporaryDir dir;
        const QString good = CopiesIn(dir, {"good.zvn"}).at(0);
        CMessageRecorder messages;
        CZorvaneDoc* open = App().OpenDocumentFile(good);
        QVERIFY(open);
        // The worked example has two positions, so this makes three. It also marks the document as
        // modified, which gives the checks below something that a failed open could disturb.
        open->AddDrawPos(40, 48, 'q');
        QVERIFY(!App().OpenDocumentFile(Golden(QStringLiteral("bad_schema_2.zvn"))));
        QVERIFY(!App().OpenDocumentFile(dir.filePath(QStringLiteral("missing.zvn"))));
        QCOMPARE(messages.Texts(), (QStringList{QStringLiteral("Unexpected file format."),
                                                QStringLiteral("%1 was not found.").arg(dir.filePath("missing.zvn"))}));
        QCOMPARE(Frame()->GetFrames().size(), 1);
        QCOMPARE(App().GetDocuments(), QList<CZorvaneDoc*>{open});
        QCOMPARE(open->GetDrawPosCount(), 3);
        QVERIFY(open->IsModified());
        // Only good.zvn is listed; neither failed path was added.
        QCOMPARE(App().GetRecentFileList().GetCount(), 1);
    }

    void openingNeverTouchesTheCanvasSizeSettings() {
        CMessageRecorder messages;
        QVERIFY(App().OpenDocumentFile(Golden(QStringLiteral("negative_and_high_bytes.zvn"))));
        // The last argument is what comes back when the key is not stored. No canvas is -7 wide,
        // so getting -7 shows that the open wrote nothing.
        QCOMPARE(SettingsStore::GetProfileInt(Settings::kSection, Settings::kKeyCanvasWidth, -7), -7);
        QCOMPARE(SettingsStore::GetProfileInt(Settings::kSection, Settings::kKeyCanvasHeight, -7), -7);
    }

    void fileOpenAsksForAFile() {
        QList<SFileDialogRequest> requests;
        // The request is copied out so that it can be checked once the command has returned.
        const ZorvaneTest::CFileAnswer chooser([&](const SFileDialogRequest& r) {
            requests.append(r);
            return Golden(QStringLiteral("worked_example.zvn"));
        });
        CMessageRecorder messages;
        QVERIFY(Frame()->OnCommand(ID_FILE_OPEN));
        // One request: the user is asked once per command.
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests.at(0).save);
        // The drawings' two filters come first, as they always did (the pictures' follow).
        QCOMPARE(requests.at(0).filters.mid(0, 2),
                 (QStringList{QStringLiteral("Zorvane Files (*.zvn)"), QStringLiteral("All Files (*.*)")}));
        QCOMPARE(Titles(Frame()), QStringList{QStringLiteral("worked_example.zvn")});
        CZorvaneDoc* doc = Frame()->GetFrames().at(0)->GetDocument();
        // Width and count come from the file, so they show that its contents were read and not
        // only its name.
        QCOMPARE(doc->GetWidth(), 400);
        QCOMPARE(doc->GetDrawPosCount(), 2);
        QVERIFY(!doc->IsModified());
    }

    // Rebuilds the worked example by hand and saves it, then compares the two files byte for byte.
    // The new drawing's default canvas therefore has to match the golden one as well as the two
    // characters.
    void saveCommandsReachTheDocument() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("saved.zvn"));
        const ZorvaneTest::CFileAnswer chooser([&](const SFileDialogRequest&) { return path; });
        CMessageRecorder messages;
        CZorvaneDoc* doc = m_fixture->NewDrawing();
        QVERIFY(doc);
        // Brings the actions in line with the drawing just made before their state is read.
        Frame()->UpdateCommandStates();
        QVERIFY(Frame()->GetAction(ID_FILE_SAVE)->isEnabled());
        QVERIFY(Frame()->GetAction(ID_FILE_SAVE_AS)->isEnabled());
        doc->AddDrawPos(8, 16, 'a');
        doc->AddDrawPos(16, 16, 'b');
        QVERIFY(Frame()->OnCommand(ID_FILE_SAVE));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QFile golden(Golden(QStringLiteral("worked_example.zvn")));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), golden.readAll());
        // The drawing takes its title from the file it was saved to.
        QCOMPARE(doc->GetTitle(), QStringLiteral("saved.zvn"));
        QCOMPARE(App().GetRecentFileList().GetPath(0), path);
    }

    void twoDroppedFilesOpenTwoWindows() {
        QTemporaryDir dir;
        const QStringList paths = CopiesIn(dir, {"left.zvn", "right.zvn"});
        CMessageRecorder messages;
        m_fixture->DropFiles(paths);
        // The dropped files are opened from a queue after the drop, so the check polls. The
        // windows come in the order of the drop, which makes right.zvn the newest recent file.
        QTRY_COMPARE(Titles(Frame()), (QStringList{QStringLiteral("left.zvn"), QStringLiteral("right.zvn")}));
        QCOMPARE(App().GetRecentFileList().GetPath(0), paths.at(1));
        QVERIFY(messages.Texts().isEmpty());

        // Something that is not a file is not taken.
        QMimeData text;
        text.setText(QStringLiteral("not a file"));
        // Built by hand and sent straight to the frame; its data holds plain text and no file
        // addresses, so the frame has to leave it unaccepted.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Frame(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    // The real Open dialog's box names every filter whole, pictures by their common kinds and an
    // ellipsis, and the pictures filter still lets every kind of picture through.
    void openDialogNamesItsFiltersWhole() {
        QTemporaryDir dir;
        for (const char* name : {"a.png", "b.bmp", "c.zvn", "d.txt"}) {
            // Empty files will do, because the dialog's filters go by the name alone.
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The handler stores what it sees here and the checks come later: QVERIFY returns without
        // a value, which a lambda returning int does not allow.
        QStringList shown;
        bool fits = false;
        QStringList listed;
        // The request is taken by value so that its proposed name can point into the temporary
        // folder, which the dialog then shows. Handing it on to Choose brings up the program's own
        // dialog.
        const ZorvaneTest::CFileAnswer programsDialog([&](SFileDialogRequest request) {
            request.proposedName = dir.filePath(QStringLiteral("a.png"));
            return CFileDialog::Choose(request);
        });
        const ZorvaneTest::CModalAnswer look([&](QDialog& dialog) {
            dialog.show();
            // These are the object names Qt gives to the parts of its own file dialog. If either
            // is not found, the handler gives up, shown stays empty and the comparison below
            // fails.
            auto* box = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* files = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
            if (!box || !files)
                return int(QDialog::Rejected);
            for (int i = 0; i < box->count(); ++i)
                shown.append(box->itemText(i));
            // Only the last entry is measured, the pictures filter.
            fits = box->fontMetrics().horizontalAdvance(shown.constLast()) < box->width();
            box->setFocus();
            QTest::keyClick(box, Qt::Key_End); // the pictures
            // The folder is read on a thread.
            if (!QTest::qWaitFor([files] { return files->model()->rowCount(files->rootIndex()) == 2; }, 5000))
                return int(QDialog::Rejected);
            // Two rows are left of the four files, as c.zvn and d.txt do not match. The view's
            // root index is passed throughout because the model's top level is not this folder.
            for (int row = 0; row < files->model()->rowCount(files->rootIndex()); ++row)
                listed.append(files->model()->index(row, 0, files->rootIndex()).data().toString());
            return int(QDialog::Rejected);
        });
        Frame()->UpdateCommandStates();
        // Returns once the handler has rejected the dialog, so shown, fits and listed are complete
        // afterwards.
        Frame()->GetAction(ID_FILE_OPEN)->trigger();
        QCOMPARE(shown, (QStringList{QStringLiteral("Zorvane Files (*.zvn)"), QStringLiteral("All Files (*.*)"),
                                     QStringLiteral("Pictures (*.png *.jpg *.gif \u2026)")}));
        QVERIFY(fits);
        // The order of the rows is not part of the check.
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("a.png"), QStringLiteral("b.bmp")}));
    }

    // A dropped drawing that opens but whose canvas no window can hold says so; its message is not
    // lost among those held back while the queue opens it.
    void droppedDrawingTooLargeForAWindowSaysSo() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wide.zvn"));
        // QWIDGETSIZE_MAX is the largest size Qt gives a widget. The file itself has to be written
        // without error, so that the trouble comes from the window and not from reading.
        QVERIFY(!WriteDrawingFile(path, CDrawing(QWIDGETSIZE_MAX, 16)));
        CMessageRecorder messages;
        m_fixture->DropFiles({path});
        // The window is expected in spite of the message, which is polled for separately.
        QTRY_COMPARE(Titles(Frame()), QStringList{QStringLiteral("wide.zvn")});
        QTRY_COMPARE(messages.Texts(), QStringList{QStringLiteral("Don't create the canvas")});
    }

    // Addresses that are not files on this machine get one message naming them; the files dropped
    // with them open.
    void droppedAddressesThatAreNotFilesGetOneMessage() {
        QTemporaryDir dir;
        const QStringList paths = CopiesIn(dir, {"local.zvn"});
        CMessageRecorder messages;
        // The local file stands between two remote addresses, so an address that is refused must
        // not stop the ones after it.
        m_fixture->Drop({QUrl(QStringLiteral("https://example.org/a.zvn")), QUrl::fromLocalFile(paths.at(0)),
                         QUrl(QStringLiteral("sftp://host/b.zvn"))});
        QTRY_COMPARE(Titles(Frame()), QStringList{QStringLiteral("local.zvn")});
        // Both addresses share one text, in the order of the drop.
        QCOMPARE(messages.Texts(),
                 QStringList{"https://example.org/a.zvn\nsftp://host/b.zvn\nZorvane opens local files only."});
    }

    // Save As refuses a name in a folder that does not exist: the dialog says so and stays open,
    // and nothing is written until a name in a real folder is given.
    void saveAsRefusesAFolderThatDoesNotExist() {
        CZorvaneDoc* doc = m_fixture->NewDrawing();
        QVERIFY(doc);
        doc->AddDrawPos(0, 0, 'a');
        QTemporaryDir dir;
        // The folder "missing" is never made.
        const QString missing = dir.filePath(QStringLiteral("missing/art.zvn"));
        const QString good = dir.filePath(QStringLiteral("art.zvn"));
        CMessageRecorder messages;
        bool openAfterRefusal = false;
        qsizetype messagesAfterRefusal = 0;
        const ZorvaneTest::CFileAnswer programsDialog(CFileDialog::Choose);
        const ZorvaneTest::CModalAnswer typeNames([&](QDialog& dialog) {
            dialog.show();
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name)
                return int(QDialog::Rejected);
            // Typed as a user types: into the name box of the active dialog, which has the focus.
            QApplication::setActiveWindow(&dialog);
            name->setFocus();
            name->clear();
            QTest::keyClicks(name, missing);
            // Return asks the dialog to accept the typed name.
            QTest::keyClick(name, Qt::Key_Return);
            // Taken between the two attempts: an accepted dialog would be hidden with the result
            // Accepted.
            openAfterRefusal = dialog.isVisible() && dialog.result() != QDialog::Accepted;
            messagesAfterRefusal = messages.Texts().size();
            name->clear();
            QTest::keyClicks(name, good);
            QTest::keyClick(name, Qt::Key_Return);
            // The second Return has closed the dialog by now, so its result is passed on as exec
            // would have returned it.
            return dialog.result();
        });
        Frame()->UpdateCommandStates();
        Frame()->GetAction(ID_FILE_SAVE_AS)->trigger();

        QVERIFY(openAfterRefusal);
        // One message after the refusal and still one at the end: the good name brought no further
        // message.
        QCOMPARE(messagesAfterRefusal, 1);
        QCOMPARE(messages.Texts().size(), 1);
        QVERIFY2(messages.Texts().constFirst().contains(QStringLiteral("Folder not found")),
                 qPrintable(messages.Texts().constFirst()));
        // The refusal must not create the folder either.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(QFileInfo(good).isFile());
        QCOMPARE(doc->GetPathName(), good);
        QVERIFY(!doc->IsModified());
    }

    // The untouched drawing lies between two modified ones and must not be asked about. Answering
    // No to the first and Cancel to the third has to call off the whole exit.
    void exitAsksAboutEachModifiedDocumentAndCancelStops() {
        CZorvaneDoc* first = m_fixture->NewDrawing();
        CZorvaneDoc* untouched = m_fixture->NewDrawing();
        CZorvaneDoc* third = m_fixture->NewDrawing();
        QVERIFY(first && untouched && third);
        first->AddDrawPos(0, 0, 'a');
        third->AddDrawPos(0, 0, 'c');
        CMessageRecorder messages;
        // Answers are used in order, one for each question.
        messages.QueueAnswers({IDNO, IDCANCEL});
        // QWidget::close returns false when the window refuses to close.
        QVERIFY(!Frame()->close());
        QCOMPARE(messages.Texts(), (QStringList{QStringLiteral("Save changes to %1?").arg(first->GetTitle()),
                                                QStringLiteral("Save changes to %1?").arg(third->GetTitle())}));
        QVERIFY(Frame()->isVisible());
        // Even the first drawing, answered with No, keeps its window: nothing is closed while a
        // question may still cancel the exit.
        QCOMPARE(Frame()->GetFrames().size(), 3);

        messages.Clear();
        // The cancelled exit forgot the earlier No, so the first drawing is asked about again and
        // two answers are needed.
        messages.QueueAnswers({IDNO, IDNO});
        QVERIFY(Frame()->close());
        QCOMPARE(messages.Texts().size(), 2);
    }
};

// The include that follows brings in the code moc generates, which a Q_OBJECT class defined in a
// source file needs.
ZORVANE_TEST_MAIN(TestFileFlow)
#include "tst_fileflow.moc"
