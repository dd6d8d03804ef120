#include "FifoWatch.h"
#include "FileFaults.h"
#include "MessageRecorder.h"
#include "TestEnv.h"

#include "document/ZorvaneDoc.h"
#include "framework/Modal.h"

#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSignalSpy>

#include <unistd.h>

namespace {

// An unreadable golden file gives an empty array here, whereas FileBytes gives a marker text. The
// two failures therefore can't compare equal and let a test pass with both files absent.
QByteArray Golden(const QString& name) {
    QFile file(ZorvaneTest::DataPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY and QCOMPARE return from this helper only; the calling test is marked as failed but runs
// on. The file is closed, and its buffer written out, when the function returns.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The worked example as a document a user drew: 400 x 208, "a" at (8, 16), "b" at (16, 16).
void DrawExample(CZorvaneDoc& doc) {
    // The document ends up modified, which the save question and the Save As cancel test depend
    // on. The bytes it saves are those of worked_example.zvn.
    doc.SetDrawing(CDrawing(400, 208));
    doc.SetTitle(QStringLiteral("Zorvane1"));
    doc.AddDrawPos(8, 16, 'a');
    doc.AddDrawPos(16, 16, 'b');
}

// Answers file dialogs with a fixed path and remembers what they asked.
class CChooser {
public:
    explicit CChooser(QString answer)
        : m_answer(std::move(answer)), m_override([this](const SFileDialogRequest& r) {
              m_requests.append(r);
              return m_answer;
          }) {}
    // The callback holds this, so a copy would answer through the object it was copied from and
    // add its requests there.
    CChooser(const CChooser&) = delete;
    CChooser& operator=(const CChooser&) = delete;
    const QList<SFileDialogRequest>& Requests() const { return m_requests; }

private:
    QString m_answer;
    QList<SFileDialogRequest> m_requests;
    // Declared last so that it is built after the answer and the request list its callback uses,
    // and destroyed before them.
    ZorvaneTest::CFileAnswer m_override;
};

// Hidden and system entries are included so that a temporary file left behind by a save shows up
// even if its name starts with a dot.
QStringList FilesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestDocumentFile : public QObject {
    Q_OBJECT
private slots:
    void saveWritesTheFileAndTakesItsPath() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.zvn"));
        CZorvaneDoc doc;
        DrawExample(doc);
        // A spy records only signals sent after it is connected, so it has to be set up before the
        // save.
        QSignalSpy recent(&doc, &CZorvaneDoc::addToRecentFileList);
        CChooser chooser(path);
        CMessageRecorder messages;
        QVERIFY(doc.DoFileSave()); // no file yet: Save goes through Save As
        QCOMPARE(chooser.Requests().size(), 1);
        QCOMPARE(FileBytes(path), Golden(QStringLiteral("worked_example.zvn")));
        QVERIFY(!doc.IsModified());
        QCOMPARE(doc.GetPathName(), path);
        QCOMPARE(doc.GetTitle(), QStringLiteral("picture.zvn"));
        QCOMPARE(recent.size(), 1);
        QCOMPARE(recent.at(0).at(0).toString(), path);
        QVERIFY(messages.Texts().isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor()); // the wait cursor is gone again
        QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("picture.zvn")});

        // Saved again to its own file without a dialog.
        doc.AddDrawPos(24, 16, 'c');
        // The request count stays at 1 because the document now has a path and the file exists.
        // Reading the file back into a second document shows that the third record reached the
        // disk.
        QVERIFY(doc.DoFileSave());
        QCOMPARE(chooser.Requests().size(), 1);
        CZorvaneDoc reopened;
        QVERIFY(reopened.OnOpenDocument(path));
        QCOMPARE(reopened.GetDrawPosCount(), 3);
    }

    void saveAsDialog() {
        CZorvaneDoc doc;
        DrawExample(doc);
        // Only builds the request, without showing a dialog. Without a path the proposal comes
        // from the title; once a path is set, the whole path is proposed, as the second check
        // shows.
        const SFileDialogRequest request = doc.SaveAsRequest();
        QVERIFY(request.save);
        QCOMPARE(request.title, QStringLiteral("Save As"));
        QCOMPARE(request.filters,
                 (QStringList{QStringLiteral("Zorvane Files (*.zvn)"), QStringLiteral("All Files (*.*)")}));
        QCOMPARE(request.defaultSuffix, QStringLiteral("zvn"));
        QCOMPARE(request.proposedName, QStringLiteral("Zorvane1.zvn"));
        doc.SetPathName(QStringLiteral("/somewhere/else/old.zvn"));
        QCOMPARE(doc.SaveAsRequest().proposedName, QStringLiteral("/somewhere/else/old.zvn"));

        // Cancel saves nothing and keeps the document as it was.
        CChooser cancel{QString()};
        CMessageRecorder messages;
        // With an empty path DoSave asks for a name; the other tests pass a path and it writes
        // straight there. A null answer from the chooser stands for Cancel.
        QVERIFY(!doc.DoSave(QString()));
        QVERIFY(doc.IsModified());
        QCOMPARE(doc.GetPathName(), QStringLiteral("/somewhere/else/old.zvn"));
        QVERIFY(messages.Texts().isEmpty());
    }

    void proposedNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("new drawing") << "Zorvane1"
                                     << "Zorvane1.zvn";
        QTest::newRow("space") << "my drawing"
                               << "my.zvn";
        QTest::newRow("hash") << "a#b"
                              << "a.zvn";
        QTest::newRow("percent") << "50%off"
                                 << "50.zvn";
        QTest::newRow("semicolon") << "x;y"
                                   << "x.zvn";
        QTest::newRow("slash") << "dir/f"
                               << "dir.zvn";
        QTest::newRow("backslash") << "back\\slash"
                                   << "back.zvn";
        // The title is cut at whichever separator comes first, not at the first of one particular
        // kind: the semicolon at index 1 wins over the later blank and hash, which leaves "a".
        QTest::newRow("first of several") << "a;b c#d"
                                          << "a.zvn";
        // A dot doesn't end the name and an existing suffix isn't recognised, so the suffix is
        // added a second time.
        QTest::newRow("dot kept") << "old.zvn"
                                  << "old.zvn.zvn";
    }
    void proposedNames() {
        QFETCH(QString, title);
        QFETCH(QString, proposed);
        QCOMPARE(CZorvaneDoc::ProposedFileName(title), proposed);
    }

    void saveQuestion_data() {
        QTest::addColumn<QString>("path");  // the document's file, or empty
        QTest::addColumn<QString>("title"); // for a document without a file
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("chosen"); // what the Save As dialog gives ("" = Cancel)
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<bool>("saved");
        QTest::newRow("No closes unsaved") << ""
                                           << "Zorvane1" << int(IDNO) << ""
                                           << "Save changes to Zorvane1?" << true << false;
        QTest::newRow("Cancel keeps it open") << ""
                                              << "Zorvane2" << int(IDCANCEL) << ""
                                              << "Save changes to Zorvane2?" << false << false;
        QTest::newRow("Yes saves through Save As") << ""
                                                   << "Zorvane3" << int(IDYES) << "out.zvn"
                                                   << "Save changes to Zorvane3?" << true << true;
        // Cancelling the second dialog cancels the closing too: SaveModified returns false and the
        // drawing stays modified.
        QTest::newRow("Yes, then Save As cancelled") << ""
                                                     << "Zorvane4" << int(IDYES) << ""
                                                     << "Save changes to Zorvane4?" << false << false;
        QTest::newRow("empty title") << ""
                                     << "" << int(IDNO) << ""
                                     << "Save changes to Untitled?" << true << false;
        // The question names the file without its folder. The chooser would answer Cancel here, so
        // a successful save shows that the document wrote to its own file without asking.
        QTest::newRow("file name without folder") << "mine.zvn"
                                                  << "" << int(IDYES) << ""
                                                  << "Save changes to mine.zvn?" << true << true;
    }
    void saveQuestion() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(int, answer);
        QFETCH(QString, chosen);
        QFETCH(QString, question);
        QFETCH(bool, mayClose);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        CZorvaneDoc doc;
        DrawExample(doc);
        doc.SetTitle(title);
        if (!path.isEmpty()) {
            // The file has to exist, since saving to a path that has vanished asks for a new name.
            // Its content differs from the golden bytes, so the comparison below shows that it was
            // replaced.
            WriteBytes(dir.filePath(path), "old");
            doc.SetPathName(dir.filePath(path));
        }
        // An empty choice must be passed on as an empty string: dir.filePath("") would give the
        // folder itself, which is an answer and not Cancel.
        CChooser chooser(chosen.isEmpty() ? QString() : dir.filePath(chosen));
        CMessageRecorder messages(answer);
        QCOMPARE(doc.SaveModified(), mayClose);
        QCOMPARE(messages.Texts(), QStringList{question});
        QCOMPARE(messages.Requests().at(0).buttons, EMbButtons::YesNoCancel);
        QCOMPARE(messages.Requests().at(0).icon, EMbIcon::Exclamation);
        QCOMPARE(doc.IsModified(), !saved);
        const QString target = dir.filePath(path.isEmpty() ? chosen : path);
        if (saved)
            QCOMPARE(FileBytes(target), Golden(QStringLiteral("worked_example.zvn")));

        // An unmodified document closes without a question.
        messages.Clear();
        // The flag is cleared by hand because the rows that don't save leave the document
        // modified.
        doc.SetModifiedFlag(false);
        QVERIFY(doc.SaveModified());
        QVERIFY(messages.Texts().isEmpty());
    }

    // A path whose file doesn't exist sends Save to the Save As dialog instead of quietly creating
    // the file again. The old path is proposed, and the document takes the path that was chosen.
    void saveOfVanishedFileAsksForAName() {
        QTemporaryDir dir;
        CZorvaneDoc doc;
        DrawExample(doc);
        doc.SetPathName(dir.filePath(QStringLiteral("gone.zvn"))); // never written, or deleted since
        CChooser chooser(dir.filePath(QStringLiteral("new.zvn")));
        CMessageRecorder messages;
        QVERIFY(doc.DoFileSave());
        QCOMPARE(chooser.Requests().size(), 1);
        QCOMPARE(chooser.Requests().at(0).proposedName, dir.filePath(QStringLiteral("gone.zvn")));
        QCOMPARE(doc.GetPathName(), dir.filePath(QStringLiteral("new.zvn")));
    }

    void saveOfReadOnlyFileAsksForAName() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("locked.zvn"));
        WriteBytes(path, "old");
        CFileFaults faults;
        // Set after the file has been prepared, so that the denial meets the document's save and
        // not WriteBytes.
        faults.DenyWrite(path);
        CZorvaneDoc doc;
        DrawExample(doc);
        doc.SetPathName(path);
        // Cancel is the answer, so the save has to return false. The one request shows that the
        // user was asked, and "old" that the locked file wasn't touched.
        CChooser chooser{QString()};
        CMessageRecorder messages;
        QVERIFY(!doc.DoFileSave());
        QCOMPARE(chooser.Requests().size(), 1);
        QCOMPARE(FileBytes(path), QByteArray("old"));
    }

    // No rights on the folder: the new file cannot be made beside the old one, so nothing is
    // written and the old file stays whole, even though the file itself could be written in place.
    void saveIntoReadOnlyFolderKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("drawing.zvn"));
        WriteBytes(path, Golden(QStringLiteral("worked_example.zvn")));
        CFileFaults faults;
        faults.DenyCreate(dir.path());
        CZorvaneDoc doc;
        doc.SetDrawing(CDrawing(400, 208));
        // A drawing unlike the golden one, so that any write to the old file would change the
        // bytes compared below.
        doc.AddDrawPos(0, 0, 'z');
        CMessageRecorder messages;
        QVERIFY(!doc.DoSave(path));
        // DoSave is given the path, so no name is asked for. The message names the drawing the
        // user knows, not the new file that couldn't be made beside it.
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Access to %1 was denied.").arg(path)});
        QCOMPARE(FileBytes(path), Golden(QStringLiteral("worked_example.zvn")));
        QVERIFY(doc.IsModified());
        QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("drawing.zvn")});
    }

    // A real full disk: the new drawing does not fit, the save fails with its message, and the
    // old file keeps every byte.
    void saveOnFullDiskKeepsTheOldFile() {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir dir;
        const QString mountPoint = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mountPoint));
        // execute returns the exit code, or a negative value if mount can't be started or crashes.
        // Either way the test is skipped rather than failed, for instance in a container without
        // mount rights.
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint}) != 0)
            QSKIP("cannot mount a small file system here");
        // Declared after dir, so it runs first and the file system is unmounted before
        // QTemporaryDir removes the folder. It also runs when a failed check leaves the test
        // early.
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });

        const QString path = mountPoint + QStringLiteral("/drawing.zvn");
        WriteBytes(path, Golden(QStringLiteral("worked_example.zvn")));
        CZorvaneDoc doc;
        doc.SetDrawing(CDrawing(400, 208));
        doc.SetPathName(path);
        // Every record gets a position of its own, 50 to a row: i = 57 gives (56, 16) and i = 9999
        // gives (392, 3184). Most lie below the 208 high canvas; only the number of records
        // matters for filling the disk.
        for (int i = 0; i < 10000; ++i) // 110 000 bytes: more than the 64 KiB the disk holds
            doc.AddDrawPos(8 * (i % 50), 16 * (i / 50), '#');
        CMessageRecorder messages;
        QVERIFY(!doc.DoFileSave());
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Disk full while accessing %1.").arg(path)});
        QCOMPARE(FileBytes(path), Golden(QStringLiteral("worked_example.zvn")));
        // The partly written new file must be gone as well, or it would go on taking up the little
        // space there is.
        QCOMPARE(FilesIn(mountPoint), QStringList{QStringLiteral("drawing.zvn")});
        QVERIFY(doc.IsModified());
        QCOMPARE(doc.GetPathName(), path);
        QVERIFY(!QGuiApplication::overrideCursor());

        // A drawing that fits still saves over it.
        CZorvaneDoc small;
        // The same size and records as DrawExample, so the file must again match the golden bytes.
        // The title differs, which the comparison shows isn't part of the file.
        small.SetDrawing(CDrawing(400, 208));
        small.AddDrawPos(8, 16, 'a');
        small.AddDrawPos(16, 16, 'b');
        messages.Clear();
        QVERIFY(small.DoSave(path));
        QCOMPARE(FileBytes(path), Golden(QStringLiteral("worked_example.zvn")));
        QVERIFY(messages.Texts().isEmpty());
    }

    void openReadsOrShowsOneMessage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message"); // %1: the path
        QTest::addColumn<int>("records");
        QTest::newRow("worked example") << ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn")) << "" << 2;
        // A file without any bytes is accepted as an empty drawing, not reported as a bad format.
        QTest::newRow("zero length") << ZorvaneTest::DataPath(QStringLiteral("zero_length.zvn")) << "" << 0;
        QTest::newRow("missing") << ZorvaneTest::DataPath(QStringLiteral("no_such_file.zvn")) << "%1 was not found."
                                 << 0;
        QTest::newRow("lower-case class")
            << ZorvaneTest::DataPath(QStringLiteral("bad_class_lowercase.zvn")) << "Unexpected file format." << 0;
        QTest::newRow("cut in a payload")
            << ZorvaneTest::DataPath(QStringLiteral("cut_in_payload.zvn")) << "Unexpected file format." << 0;
        // The data folder itself is passed as the path, to get the message for folders.
        QTest::newRow("a folder") << QString(ZORVANE_TEST_DATA) << "%1 is a folder." << 0;
    }
    void openReadsOrShowsOneMessage() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(int, records);
        CMessageRecorder messages;
        CZorvaneDoc doc;
        QCOMPARE(doc.OnOpenDocument(file), message.isEmpty());
        // An empty message column means that the open must succeed. Where the text has no %1, arg
        // returns it unchanged and Qt logs a warning, so such a warning in the test output is
        // expected.
        QCOMPARE(messages.Texts(), message.isEmpty() ? QStringList() : QStringList{message.arg(file)});
        // A failed open leaves no records, even for the file cut in a payload: what was read
        // before the error isn't kept.
        QCOMPARE(doc.GetDrawPosCount(), records);
        QVERIFY(!doc.IsModified());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A FIFO, or a link to one, is refused without waiting for a writer that may never come.
    void openRefusesAFifoAtOnce() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe.zvn"));
        const QString link = dir.filePath(QStringLiteral("link.zvn"));
        QVERIFY(ZorvaneTest::MakeFifo(fifo));
        QVERIFY(QFile::link(fifo, link));
        // The link has to be followed to find out what it leads to; checking only the type of the
        // entry itself would let it through.
        for (const QString& path : {fifo, link}) {
            CMessageRecorder messages;
            CZorvaneDoc doc;
            // Watches the pipe itself in both rounds, since the link ends there too. It has to be
            // running before the open, because opening a FIFO for reading normally blocks until
            // something opens it for writing.
            ZorvaneTest::CFifoWatch watch(fifo);
            // The result is kept in a variable so that the watch is stopped and asked first. An
            // open that waited is then reported as such, whatever it returned.
            const bool opened = doc.OnOpenDocument(path);
            QVERIFY2(!watch.Stop(), "the open waited for a writer");
            QVERIFY(!opened);
            // The message carries the path as it was passed in, so for the link it names the link
            // and not the pipe.
            QCOMPARE(messages.Texts(), QStringList{path + QStringLiteral(" is not a regular file.")});
        }
    }
};

ZORVANE_TEST_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
