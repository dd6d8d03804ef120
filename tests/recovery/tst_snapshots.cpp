/*
 * Exercises crash recovery: the copies kept of changed drawings, and what the next start does with
 * the copies an ended run left. A CRecovery watches documents and writes each changed one, after a
 * delay, to a .zvn drawing and an .info description. OfferRestore then collects the copies whose
 * run no longer holds its lock, asks the user, and recovers, discards or keeps them. Tests stage
 * ended runs with MakeOrphan or by dropping a CRecovery without Finish, and read the questions
 * asked from a CMessageRecorder. Each test has a fresh state folder.
 */
#include "core/AtomicFile.h"
#include "core/ZvnFile.h"
#include "document/DocumentFile.h"
#include "document/ZorvaneDoc.h"
#include "recovery/Recovery.h"

#include "FifoWatch.h"
#include "MessageRecorder.h"
#include "RecordList.h"
#include "ScratchMount.h"
#include "TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The records go in as changes to the document, so one made with at least one record counts as
// modified and is due for a snapshot as soon as it is watched. With no records there is nothing to
// save until the test draws.
std::unique_ptr<CZorvaneDoc> MakeDoc(const QString& title, const Records& records) {
    auto doc = std::make_unique<CZorvaneDoc>();
    doc->SetCanvasSize(320, 160);
    doc->SetTitle(title);
    for (const auto& [x, y, ch] : records)
        doc->AddDrawPos(x, y, ch);
    return doc;
}

// Offers the snapshots found, opening each one recovered as a document, as the program does.
std::vector<std::unique_ptr<CZorvaneDoc>> OfferAndOpen(CRecovery& recovery) {
    std::vector<std::unique_ptr<CZorvaneDoc>> docs;
    // The callback hands back a plain pointer while docs keeps ownership. Callers hold the result
    // after their CRecovery, so the documents are destroyed first, which closes them while the
    // recovery is still there to hear of it.
    recovery.OfferRestore([&docs](SFoundSnapshot& snapshot) {
        docs.push_back(MakeDoc(snapshot.info.title, RecordsOf(snapshot.drawing)));
        return docs.back().get();
    });
    return docs;
}

QStringList TitlesOf(const std::vector<std::unique_ptr<CZorvaneDoc>>& docs) {
    QStringList titles;
    for (const auto& doc : docs)
        titles.append(doc->GetTitle());
    return titles;
}

// The snapshots (drawing files) in a recovery folder, by name.
QStringList Snapshots(const QString& folder) {
    // Without QDir::Hidden the listing skips names that start with a dot, so the temporary file of
    // a write in progress is not taken for a snapshot. Chopping 4 characters removes ".zvn".
    QStringList names = QDir(folder).entryList({QStringLiteral("*.zvn")}, QDir::Files);
    for (QString& name : names)
        name.chop(4);
    return names;
}

// A missing or unreadable description gives a default one, so a comparison of its title fails in
// the test instead of the helper stopping it.
SSnapshotInfo InfoOf(const QString& folder, const QString& name) {
    QFile file(folder + u'/' + name + QStringLiteral(".info"));
    SSnapshotInfo info;
    if (!file.open(QIODevice::ReadOnly) || !SSnapshotInfo::FromBytes(file.readAll(), info))
        return {};
    return info;
}

// The error of the read is dropped on purpose of polling: a QTRY comparison can call this again
// and again while the writer is still at work.
CDrawing DrawingOf(const QString& folder, const QString& name) {
    CDrawing drawing;
    ReadDrawingFile(folder + u'/' + name + QStringLiteral(".zvn"), drawing);
    return drawing;
}

// A snapshot left by a run that has ended: written under a run of its own, whose lock then goes.
QString MakeOrphan(const QString& folder, const QString& title, const Records& records,
                   const QDateTime& time = QDateTime::currentDateTimeUtc()) {
    // The lock lasts as long as this object. When the function returns the run counts as ended,
    // and its copy may be offered to another.
    CRecoveryFolder run(folder);
    if (run.Open() != 0)
        return {};
    const QString name = run.NewSnapshotName();
    CDrawing drawing(64, 32);
    for (const auto& [x, y, ch] : records)
        drawing.AddDrawPos(x, y, ch);
    SSnapshotInfo info;
    info.title = title;
    info.width = 64;
    info.height = 32;
    info.time = time;
    // Process 1 is running on any Linux system, yet the tests expect these copies to be offered.
    // What tells a live run from an ended one is its lock, not this number.
    info.pid = 1;
    run.Write(name, info, std::vector<CDrawPos>(drawing.Records().begin(), drawing.Records().end()));
    return name;
}

// The files of a folder with their sizes, modes and times, to tell that nothing in it changed.
QStringList Listing(const QString& folder) {
    // Hidden entries are listed too, so a stray temporary or lock file shows up as a difference.
    // The time is taken in milliseconds, which lets a rewrite with the same size and mode show as
    // well.
    QStringList lines;
    for (const QFileInfo& file :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        lines.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(file.fileName())
                         .arg(file.size())
                         .arg(int(file.permissions()), 0, 16)
                         .arg(file.lastModified().toMSecsSinceEpoch()));
    return lines;
}

// Writes bytes to a new file.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The wording for exactly one drawing. Comparing with it also checks the number offered, since two
// or more are asked about in the plural.
const QString kQuestion1 = QStringLiteral("Zorvane was closed while 1 drawing had unsaved changes. Recover it?");

} // namespace

class TestSnapshots : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_pState;
    // The fixture does not create this folder. Making it, with the right mode, is left to the code
    // under test, and tests that need it beforehand make it themselves.
    QString Folder() const { return m_pState->path() + QStringLiteral("/recovery"); }

private slots:
    // Replacing the pointer deletes the previous test's folder with its contents, so no snapshot
    // or lock is carried from one test to the next.
    void init() { m_pState = std::make_unique<QTemporaryDir>(); }

    void snapshotReadsBackAsTheDrawing() {
        // The second argument is the delay between a change and its snapshot. Tests that wait for
        // a snapshot keep it short, while 60000 in later tests keeps timed snapshots out of the
        // way.
        CRecovery recovery(Folder(), 20);
        auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{8, 16, 'a'}, {0, 0, 'b'}});
        recovery.Watch(doc.get());
        // The snapshot is written on another thread after a timer, so the test polls with the
        // event loop running instead of looking once.
        QTRY_COMPARE(Snapshots(Folder()).size(), 1);
        const QString name = Snapshots(Folder()).constFirst();
        QTRY_COMPARE(RecordsOf(DrawingOf(Folder(), name)), (Records{{8, 16, 'a'}, {0, 0, 'b'}}));
        // A snapshot is two files. Waiting for the writer makes sure that neither is still being
        // written when both are read below.
        recovery.WaitForWriter();
        const CDrawing drawing = DrawingOf(Folder(), name);
        QCOMPARE(drawing.GetWidth(), 320);
        QCOMPARE(drawing.GetHeight(), 160);
        const SSnapshotInfo info = InfoOf(Folder(), name);
        QCOMPARE(info.title, QStringLiteral("Zorvane1"));
        QCOMPARE(info.path, QString());
        QCOMPARE(info.width, 320);
        QCOMPARE(info.pid, qint64(::getpid()));
        QVERIFY(qAbs(info.time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        // A later change, an erase among them, reaches the same snapshot.
        doc->AddDrawPos(24, 16, 'c');
        // The erase removes 'a', so 'b' and the new 'c' are left in the order they were drawn.
        doc->RemoveDrawPos(8, 16);
        QTRY_COMPARE(RecordsOf(DrawingOf(Folder(), name)), (Records{{0, 0, 'b'}, {24, 16, 'c'}}));
        // Still one name, the same as before: later writes replace the document's snapshot and do
        // not add another.
        QCOMPARE(Snapshots(Folder()), QStringList{name});
        // The folder is the user's alone.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(Folder()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
    }

    // Changes that come faster than the delay never put the snapshot off: drawing without a pause
    // gets its copy all the same.
    void changesWithoutAPauseGetTheirSnapshot() {
        // The changes come about 40 apart against a delay of 200. A timer started anew by each
        // change would not fire while the loop runs, so the delay has to count from an earlier
        // change.
        CRecovery recovery(Folder(), 200);
        auto doc = MakeDoc(QStringLiteral("busy"), {});
        recovery.Watch(doc.get());
        QElapsedTimer drawing;
        drawing.start();
        // The loop ends with the first snapshot or after 3 seconds. The column wraps at 320, the
        // width of the canvas.
        for (int x = 0; Snapshots(Folder()).isEmpty() && drawing.elapsed() < 3000; x += 8) {
            doc->AddDrawPos(x % 320, 0, 'b');
            QTest::qWait(40);
        }
        QVERIFY2(!Snapshots(Folder()).isEmpty(), "no snapshot after 3 s of changes");
    }

    void snapshotGoes_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved") << "save";
        QTest::newRow("closed after No") << "close";
        QTest::newRow("clean exit") << "exit";
        QTest::newRow("undone back to where it was unmodified") << "undo";
    }
    void snapshotGoes() {
        QFETCH(QString, how);
        const QString userFile = m_pState->filePath(QStringLiteral("mine.zvn"));
        // Held by pointer beside the document, so that each row can end things its own way:
        // saving, closing, undoing, or finishing the whole run.
        auto recovery = std::make_unique<CRecovery>(Folder(), 20);
        auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{8, 16, 'a'}});
        recovery->Watch(doc.get());
        QTRY_COMPARE(Snapshots(Folder()).size(), 1);
        if (how == QLatin1String("save")) {
            QVERIFY(doc->OnSaveDocument(userFile));
        } else if (how == QLatin1String("close")) {
            // Closing without saving is staged by destroying the document while it is watched. Its
            // snapshot has to go, because the user has given up the changes.
            doc.reset();
        } else if (how == QLatin1String("undo")) {
            // The document has one change, so one undo brings it back to its unmodified state and
            // leaves nothing to recover.
            doc->Undo();
            QVERIFY(!doc->IsModified());
        } else {
            // The clean end of a run. It has to take the lock file away as well as the snapshots,
            // so hidden files are listed too.
            recovery->Finish();
            QVERIFY(QDir(Folder()).entryList(QDir::Files | QDir::Hidden).isEmpty()); // no lock either
        }
        QTRY_VERIFY(Snapshots(Folder()).isEmpty());
        QVERIFY(!QFileInfo::exists(m_pState->filePath(QStringLiteral(".mine.zvn")))); // nothing beside the user's file
    }

    void documentsWithTheSameTitle() {
        CRecovery recovery(Folder(), 20);
        auto first = MakeDoc(QStringLiteral("Zorvane1"), {{1, 1, 'a'}});
        auto second = MakeDoc(QStringLiteral("Zorvane1"), {{2, 2, 'b'}, {3, 3, 'c'}});
        recovery.Watch(first.get());
        recovery.Watch(second.get());
        QTRY_COMPARE(Snapshots(Folder()).size(), 2);
        recovery.WaitForWriter();
        QList<Records> stored;
        for (const QString& name : Snapshots(Folder())) {
            QCOMPARE(InfoOf(Folder(), name).title, QStringLiteral("Zorvane1"));
            stored.append(RecordsOf(DrawingOf(Folder(), name)));
        }
        // The order of the file names says nothing about which document was watched first, so the
        // contents are sorted before comparing. {1, 1, 'a'} sorts before a list that starts with
        // {2, 2, 'b'}.
        std::sort(stored.begin(), stored.end());
        QCOMPARE(stored, (QList<Records>{{{1, 1, 'a'}}, {{2, 2, 'b'}, {3, 3, 'c'}}}));
    }

    // A slow disk: changes go on during a write, and no second write of the drawing starts meanwhile.
    void oneWriteOfADocumentAtATime() {
        // Both counters are atomic because the write function below runs on the writer's thread
        // while the test reads them on its own. They are declared before the recovery and so
        // outlive it.
        std::atomic<int> writing{0};
        std::atomic<int> most{0};
        // The write function has to be passed to the constructor, before there is a folder to
        // point to. The pointer is set right after, and no document is watched until then, so no
        // write can find it null.
        CRecoveryFolder* folder = nullptr;
        CRecovery recovery(Folder(), 5, [&](const CSnapshotWriter::SJob& job) {
            // Counts itself in before it notes the highest number seen, so two writes that overlap
            // would leave 2 here.
            most = std::max(most.load(), ++writing);
            // A write lasts at least 60 ms while changes come about every 7 ms, so several changes
            // arrive during each write.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            const SDocError error = folder->Write(job.name, job.info, job.copy->records);
            --writing;
            return error;
        });
        folder = &recovery.Folder();
        auto doc = MakeDoc(QStringLiteral("Zorvane1"), {});
        recovery.Watch(doc.get());
        Records expected;
        for (int i = 0; i < 40; ++i) {
            doc->AddDrawPos(i, i, 'x');
            expected.append({i, i, 'x'});
            QTest::qWait(7);
        }
        QTRY_VERIFY(!Snapshots(Folder()).isEmpty());
        // Changes made during a write may not be lost: the last snapshot has to hold all 40
        // records, in order.
        QTRY_COMPARE(RecordsOf(DrawingOf(Folder(), Snapshots(Folder()).constFirst())), expected);
        QCOMPARE(most.load(), 1);
    }

    void secondRunLeavesLiveSnapshotsAlone() {
        auto live = std::make_unique<CRecovery>(Folder(), 20);
        auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{1, 2, 'a'}});
        live->Watch(doc.get());
        QTRY_COMPARE(Snapshots(Folder()).size(), 1);
        const QString name = Snapshots(Folder()).constFirst();

        CMessageRecorder messages(IDNO); // "Discard", were it asked
        // The first answer chooses Discard and the second confirms it. They must still be queued
        // after the first offer, which may not ask anything while the other run is alive.
        messages.QueueAnswers({IDNO, IDYES});
        CRecovery second(Folder(), 20);
        int opened = 0;
        const auto open = [&opened](SFoundSnapshot&) {
            // Counts the drawings handed over and opens none. A null result tells the recovery
            // that there is no document to go on with.
            ++opened;
            return static_cast<CZorvaneDoc*>(nullptr);
        };
        second.OfferRestore(open);
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(Snapshots(Folder()), QStringList{name});
        QCOMPARE(RecordsOf(DrawingOf(Folder(), name)), (Records{{1, 2, 'a'}}));

        // Once the first run has ended without cleaning up, its snapshot is offered.
        live->WaitForWriter();
        // Dropping the recovery without Finish leaves the snapshot in place and lets go of the
        // lock, as a crash would. The document is disconnected first, so that it no longer reports
        // to the recovery that goes.
        doc->disconnect(live.get());
        live.reset();
        second.OfferRestore(open);
        QCOMPARE(messages.Texts().constFirst(), kQuestion1);
        // Discarding must not read out or open the drawing on its way to deleting it.
        QCOMPARE(opened, 0);
        QVERIFY(Snapshots(Folder()).isEmpty()); // discarded
    }

    // Discard asks once more, and deletes only on a second yes; any other answer keeps them all.
    void answers_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("kept");
        // IDYES stands for Recover, IDNO for Discard and IDCANCEL for Later in the first question.
        // In the second one only IDYES deletes.
        QTest::newRow("Recover") << QList<int>{IDYES} << QStringList{"older", "newer"} << false;
        QTest::newRow("Discard, sure") << QList<int>{IDNO, IDYES} << QStringList{} << false;
        QTest::newRow("Discard, then not") << QList<int>{IDNO, IDNO} << QStringList{} << true;
        QTest::newRow("Discard, then closed") << QList<int>{IDNO, IDCANCEL} << QStringList{} << true;
        QTest::newRow("Later") << QList<int>{IDCANCEL} << QStringList{} << true;
    }
    void answers() {
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, opened);
        QFETCH(bool, kept);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The newer copy is made first, so an order taken from the files' creation or names would
        // differ from the expected one, which goes by the time in the description.
        const QStringList old{MakeOrphan(Folder(), QStringLiteral("newer"), {{1, 1, 'n'}}, now),
                              MakeOrphan(Folder(), QStringLiteral("older"), {{2, 2, 'o'}}, now.addSecs(-60))};
        // IDCANCEL answers whatever is asked once the queue is empty, so a question too many would
        // delete nothing; the count of messages shows it.
        CMessageRecorder messages(IDCANCEL);
        messages.QueueAnswers(answers);
        CRecovery recovery(Folder(), 20);
        const auto docs = OfferAndOpen(recovery);
        QCOMPARE(messages.Texts().constFirst(),
                 QStringLiteral("Zorvane was closed while 2 drawings had unsaved changes. Recover them?"));
        QCOMPARE(messages.Requests().constFirst().buttonTexts,
                 (QStringList{QStringLiteral("&Recover"), QStringLiteral("&Discard"), QStringLiteral("&Later")}));
        // One message for each queued answer: no answer is left over and no further question was
        // asked.
        QCOMPARE(messages.Texts().size(), answers.size());
        const QLocale locale;
        if (answers.size() > 1)
            QCOMPARE(messages.Texts().at(1),
                     QStringLiteral("Delete the recovery copies of these 2 drawings? Their unsaved changes will be "
                                    "lost for good.\n\nolder, %1\nnewer, %2")
                         .arg(locale.toString(now.addSecs(-60).toLocalTime(), QLocale::ShortFormat),
                              locale.toString(now.toLocalTime(), QLocale::ShortFormat)));
        QCOMPARE(TitlesOf(docs), opened);
        for (const QString& name : old)
            QCOMPARE(Snapshots(Folder()).contains(name), kept);
        // Recovered drawings are kept safe under this run's own names.
        QCOMPARE(Snapshots(Folder()).size(), opened.size() + (kept ? old.size() : 0));

        // Asked again at the next start only when put off.
        messages.Clear();
        // The first recovery and its documents are still alive here. After Recover the new copies
        // therefore belong to a live run, and this start has nothing to ask about.
        CRecovery next(Folder(), 20);
        next.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts().size(), kept ? 1 : 0);
    }

    // The real question lists the drawings, oldest first as they open, all checked; Recover opens the checked
    // ones, and an unchecked one stays, offered again at the next start.
    void uncheckedDrawingKeptForLater() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString newer = MakeOrphan(Folder(), QStringLiteral("newer"), {{1, 1, 'n'}}, now);
        const QString older = MakeOrphan(Folder(), QStringLiteral("older"), {{2, 2, 'o'}}, now.addSecs(-3600));
        CServices real;
        // The real message box is put in place here, because the list, its check boxes and the
        // buttons are what this test drives.
        const CServiceOverride<&CServices::messageBox> shown(real.messageBox);
        QStringList listed;
        QStringList checked;
        QString sentence;
        bool recoverEnabledWithNone = true;
        bool named = false;
        // The box blocks its caller until it is answered, so the steps are queued beforehand and
        // run in the box's own event loop. The locals they fill stay alive for as long as the
        // offer is blocked.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            sentence = box->text();
            auto* list = box->findChild<QListWidget*>();
            QPushButton* recover = nullptr;
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text() == QLatin1String("&Recover"))
                    recover = button;
            // When the box is not as expected it is put off at once, or the test would stay in the
            // modal box. The comparisons after the offer then report the failure.
            if (!list || list->count() != 2 || !recover) {
                box->reject(); // Later
                return;
            }
            named = list->accessibleName() == QLatin1String("Drawings");
            for (int i = 0; i < list->count(); ++i) {
                listed.append(list->item(i)->text());
                // The state is read before the key press below changes it, so the list holds what
                // was checked when the box opened.
                if (list->item(i)->checkState() == Qt::Checked)
                    checked.append(list->item(i)->text());
                list->setCurrentRow(i);
                QTest::keyClick(list, Qt::Key_Space); // unchecked from the keyboard
            }
            // At this point both rows have been unchecked, and with nothing chosen there must be
            // nothing to recover.
            recoverEnabledWithNone = recover->isEnabled();
            // Row 1 is the newer drawing, as the list starts with the oldest.
            list->setCurrentRow(1);
            QTest::keyClick(list, Qt::Key_Space); // the newer one only
            recover->click();
        });
        CRecovery recovery(Folder(), 20);
        const auto docs = OfferAndOpen(recovery);
        QCOMPARE(sentence, QStringLiteral("Zorvane was closed while 2 drawings had unsaved changes. Recover them?"));
        QCOMPARE(listed.size(), 2);
        QVERIFY(named);
        // Equal lists mean that both drawings were checked when the box opened.
        QCOMPARE(checked, listed);
        const QLocale locale;
        QCOMPARE(
            listed.at(0),
            QStringLiteral("older, %1").arg(locale.toString(now.addSecs(-3600).toLocalTime(), QLocale::ShortFormat)));
        QCOMPARE(listed.at(1),
                 QStringLiteral("newer, %1").arg(locale.toString(now.toLocalTime(), QLocale::ShortFormat)));
        QVERIFY(!recoverEnabledWithNone);
        // The checked drawing opens and its old copy goes, since it now has a snapshot under this
        // run's own name. The unchecked one keeps its files, with the drawing unharmed.
        QCOMPARE(TitlesOf(docs), QStringList{QStringLiteral("newer")});
        QVERIFY(!Snapshots(Folder()).contains(newer));
        QVERIFY(Snapshots(Folder()).contains(older));
        QCOMPARE(RecordsOf(DrawingOf(Folder(), older)), (Records{{2, 2, 'o'}}));

        // The next start offers the one left, and only that one.
        recovery.WaitForWriter();
        // Without the link to the recovery, destroying the documents later does not count as
        // closing them, which would remove their snapshots.
        for (auto& doc : docs)
            doc->disconnect(&recovery); // ended without cleaning up
        CMessageRecorder messages(IDCANCEL);
        // The first recovery is still alive and holds its lock, so the snapshot of the newer
        // drawing is not offered to this run.
        CRecovery next(Folder(), 20);
        next.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts(), QStringList{kQuestion1});
        QVERIFY(messages.Requests().constFirst().items);
        QCOMPARE(messages.Requests().constFirst().items->size(), 1);
        QVERIFY(messages.Requests().constFirst().items->constFirst().text.startsWith(QLatin1String("older, ")));
    }

    // Keys typed into the real question as it opens, or once the list has the focus, a pause between them
    // as a person types: a plain letter presses no button (mnemonics need Alt), and Discard's confirmation
    // names the drawings and keeps them on Return. No two keys lose a copy.
    void typedKeysLoseNoCopy_data() {
        QTest::addColumn<bool>("inList");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("confirmed"); // the confirmation was asked
        QTest::newRow("d, Return") << false << QStringList{"d", "Return"} << false;
        QTest::newRow("d, Return in the list") << true << QStringList{"d", "Return"} << false;
        QTest::newRow("l, Return") << false << QStringList{"l", "Return"} << false;
        QTest::newRow("Alt+d, Return") << false << QStringList{"Alt+d", "Return"} << true;
        QTest::newRow("Alt+d, d") << true << QStringList{"Alt+d", "d"} << true;
    }
    void typedKeysLoseNoCopy() {
        QFETCH(bool, inList);
        QFETCH(QStringList, keys);
        QFETCH(bool, confirmed);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QStringList old{MakeOrphan(Folder(), QStringLiteral("newer"), {{1, 1, 'n'}}, now),
                              MakeOrphan(Folder(), QStringLiteral("older"), {{2, 2, 'o'}}, now.addSecs(-60))};
        CServices real;
        const CServiceOverride<&CServices::messageBox> shown(real.messageBox);
        // The boxes seen so far. The pointers are only compared, never followed, since a box may
        // be gone by the next tick.
        QList<QMessageBox*> boxes;
        QString confirmation;
        QString confirmationDefault;
        QTimer typist;
        // At most one key is sent per tick, so a box has 250 ms to open or close before the next
        // one.
        typist.setInterval(250);
        QObject::connect(&typist, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // A box is looked at once, on the first tick that finds it. The question has a list of
            // drawings and the confirmation has none, which is how the two are told apart.
            if (!boxes.contains(box)) {
                boxes.append(box);
                auto* list = box->findChild<QListWidget*>();
                if (list && inList)
                    list->setFocus();
                if (!list) {
                    confirmation = box->text();
                    confirmationDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
                }
            }
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
            // When the keys have run out Escape goes to whatever box is open, so that the offer
            // returns and the test can end. Escape keeps the copies in both boxes.
            const QString key = keys.isEmpty() ? QStringLiteral("Escape") : keys.takeFirst(); // Escape: put off
            if (key == QLatin1String("Return") || key == QLatin1String("Escape"))
                QTest::keyClick(target, key == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
            else
                QTest::keyClick(target, key.back().toLatin1(),
                                key.startsWith(QLatin1String("Alt+")) ? Qt::AltModifier : Qt::NoModifier);
        });
        typist.start();
        CRecovery recovery(Folder(), 20);
        // This call blocks while the typist's ticks arrive through the event loops of the boxes,
        // and it returns when the last of them has closed.
        const auto docs = OfferAndOpen(recovery);
        typist.stop();
        qsizetype kept = 0;
        for (const QString& name : old)
            kept += Snapshots(Folder()).contains(name);
        // Each old copy has to be either open as a document or still in the folder. Recovering
        // gives 2 + 0 and putting off gives 0 + 2; any other sum means that a copy was lost or
        // counted twice.
        QCOMPARE(qsizetype(docs.size()) + kept, old.size());
        QCOMPARE(!confirmation.isEmpty(), confirmed);
        if (confirmed) {
            QVERIFY2(confirmation.contains(QLatin1String("older, ")) && confirmation.contains(QLatin1String("newer, ")),
                     qPrintable(confirmation));
            // Return presses the default button, so this is what makes a hasty Return after Alt+d
            // harmless.
            QCOMPARE(confirmationDefault, QStringLiteral("&Keep"));
        }
    }

    void damagedSnapshotSetAside_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("drawing cut short") << "cut"
                                           << "Unexpected file format.";
        QTest::newRow("description missing") << "no description"
                                             << "description of the drawing is missing";
        QTest::newRow("description garbage") << "bad description"
                                             << "description of the drawing is missing";
    }
    void damagedSnapshotSetAside() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        const QString good = MakeOrphan(Folder(), QStringLiteral("good"), {{1, 1, 'g'}});
        const QString bad = MakeOrphan(Folder(), QStringLiteral("bad"), {{2, 2, 'b'}});
        const QString drawingFile = Folder() + u'/' + bad + QStringLiteral(".zvn");
        const QString infoFile = Folder() + u'/' + bad + QStringLiteral(".info");
        if (damage == QLatin1String("cut")) {
            // QFile::copy does not overwrite an existing file, so the sound drawing has to be
            // removed before the damaged one can take its name.
            QFile::remove(drawingFile);
            QVERIFY(QFile::copy(ZorvaneTest::DataPath(QStringLiteral("cut_in_payload.zvn")), drawingFile));
        } else if (damage == QLatin1String("no description")) {
            QVERIFY(QFile::remove(infoFile));
        } else {
            QFile file(infoFile);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("\x01{{{ not a description");
        }
        // A drawing is read only once it is to be recovered; its description before the question.
        const bool atRecover = damage == QLatin1String("cut");
        // A damaged drawing is found only after Recover, so that row has to answer yes. With a bad
        // description the fault is known before the question, and putting off is enough.
        CMessageRecorder messages(atRecover ? IDYES : IDCANCEL);
        CRecovery recovery(Folder(), 20);
        // No document is opened for the sound drawing, so its copy has to stay, which the list of
        // snapshots below confirms.
        recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts().size(), 2);
        // With the cut drawing the question about 2 comes first and the report second. With a bad
        // description the report comes first, and the question then speaks of the 1 drawing left.
        const QString report = messages.Texts().at(atRecover ? 1 : 0);
        QVERIFY2(report.contains(bad + QStringLiteral(": ")), qPrintable(report));
        QVERIFY2(report.contains(message), qPrintable(report));
        QCOMPARE(messages.Texts().at(atRecover ? 0 : 1),
                 atRecover ? QStringLiteral("Zorvane was closed while 2 drawings had unsaved changes. Recover them?")
                           : kQuestion1);
        QCOMPARE(Snapshots(Folder()), QStringList{good});
        QVERIFY(!QFileInfo::exists(infoFile));
        QVERIFY(!QFileInfo::exists(drawingFile));
        // What remains of the bad snapshot is moved to this subfolder under its own name, so both
        // of its files are gone from the main folder.
        const QStringList aside = QDir(Folder() + QStringLiteral("/damaged")).entryList(QDir::Files);
        QVERIFY(!aside.isEmpty());
        for (const QString& file : aside)
            QVERIFY(file.startsWith(bad + u'.'));
    }

    // The disk fills up while a recovered drawing is written under this run's name: the old copy
    // stays, whole, and is offered again at the next start.
    void recoverOntoAFullDiskKeepsTheOldCopy() {
        // A small file system of its own lets the disk really fill up without touching the one the
        // test runs on. It covers the state folder, so the recovery folder is created inside it.
        CScratchMount mount(m_pState->path(), QStringLiteral("size=256k,mode=0700"));
        if (!mount.IsMounted())
            QSKIP("needs the superuser, to mount a small file system");
        // 12000 records fill 40 columns of 8 and 300 rows of 16; the last, number 11999, lands at
        // 312, 4784. That makes the drawing far larger than the space left free below.
        Records records;
        for (int i = 0; i < 12000; ++i)
            records.append({(i % 40) * 8, (i / 40) * 16, char('a' + i % 26)});
        const QString old = MakeOrphan(Folder(), QStringLiteral("big"), records);
        QVERIFY(!old.isEmpty());
        const QString filler = m_pState->filePath(QStringLiteral("filler"));
        FillUp(filler);
        QVERIFY(QFile::resize(filler, QFileInfo(filler).size() - 8192)); // room for a description, not a drawing
        {
            CMessageRecorder messages(IDYES);
            // With this long delay no timed snapshot falls into the test, so the write that fails
            // is the one made for the recovery itself.
            CRecovery recovery(Folder(), 60000);
            const auto docs = OfferAndOpen(recovery);
            // The drawing is opened even though its new copy could not be written. The old copy
            // has to stay, as it is the only one on the disk.
            QCOMPARE(docs.size(), std::size_t(1));
            QVERIFY(Snapshots(Folder()).contains(old));
            QCOMPARE(RecordsOf(DrawingOf(Folder(), old)), records);
            QTRY_VERIFY2(messages.Texts().join(u'\n').contains(QStringLiteral("Disk full")),
                         qPrintable(messages.Texts().join(u'\n')));
            recovery.WaitForWriter();
            for (auto& doc : docs)
                doc->disconnect(&recovery); // ended without cleaning up, as by a crash
        }
        CMessageRecorder messages(IDCANCEL);
        CRecovery next(Folder(), 60000);
        // One drawing is offered: the whole old copy, and nothing for the attempt that failed.
        next.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts(), QStringList{kQuestion1});
    }

    // Another run keeps its snapshots in the same folder: a temporary file of its write in progress
    // is left alone by a run that starts meanwhile, and the write then succeeds.
    void twoLiveRunsWithALeftoverTemporary() {
        CRecoveryFolder first(Folder());
        QCOMPARE(first.Open(), 0);
        CAtomicFile::SetUnnamedTemporaryAllowed(false); // so the write in progress has a name
        CAtomicFile file;
        const QString name = first.NewSnapshotName();
        QCOMPARE(first.OpenFile(file, name + QStringLiteral(".zvn")), 0);
        // The setting is shared by the whole process, so it is put back as soon as the file has
        // been opened.
        CAtomicFile::SetUnnamedTemporaryAllowed(true);
        const QStringList before = QDir(Folder()).entryList(QDir::Files | QDir::Hidden);
        // The temporary file is the one name that starts with a dot. This check makes sure the
        // test has something for the second run to find.
        QVERIFY2(before.filter(QRegularExpression(QStringLiteral("^\\."))).size() == 1, qPrintable(before.join(u' ')));
        QCOMPARE(file.Write("x", 1), 0);
        {
            CRecoveryFolder second(Folder());
            QCOMPARE(second.Open(), 0);
            QList<SDamagedSnapshot> damaged;
            // The first run holds its lock, so the second finds nothing to offer, although a
            // temporary file lies in the folder.
            QVERIFY(second.CollectOrphans(damaged).isEmpty());
            // Nothing is named for deletion, and this call may not sweep up the other run's
            // temporary file either.
            second.Discard({});
        }
        // The commit gives the temporary file its final name and would fail if the second run had
        // deleted it.
        QCOMPARE(file.Commit(), 0);
        QVERIFY(QFileInfo::exists(Folder() + u'/' + name + QStringLiteral(".zvn")));
    }

    // The recovery folder is a link: neither it nor the folder it points to is touched.
    void linkedFolderLeftAlone() {
        const QString target = m_pState->filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(target));
        // Mode 0755 is one that a recovery folder would be narrowed from, so a change made through
        // the link would show in the comparison below.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
        QVERIFY(WriteFile(target + QStringLiteral("/.hidden"), "mine"));
        QVERIFY(WriteFile(target + QStringLiteral("/notes.txt"), "old notes"));
        // This name has the form of a snapshot's, so code that followed the link would have
        // something to collect, report or delete.
        QVERIFY(WriteFile(target + QStringLiteral("/1-0000abcd-1.zvn"), "not a drawing"));
        {
            QFile old(target + QStringLiteral("/notes.txt"));
            QVERIFY(old.open(QIODevice::ReadWrite));
            // 40 days is past the age at which old snapshots are removed, so a clean-up that
            // followed the link would take this file.
            QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addDays(-40), QFileDevice::FileModificationTime));
        }
        QVERIFY(QFile::link(target, Folder()));
        const QStringList before = Listing(target);
        const QFile::Permissions mode = QFileInfo(target).permissions();
        {
            CMessageRecorder messages(IDYES);
            CRecovery recovery(Folder(), 10);
            recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
            auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{1, 1, 'a'}});
            recovery.Watch(doc.get());
            // The offer and the watched document both need the folder, yet the user is told once
            // that no copies can be kept.
            QTRY_COMPARE(messages.Texts().size(), 1);
            QVERIFY2(messages.Texts().constFirst().contains(QStringLiteral("cannot keep recovery copies")),
                     qPrintable(messages.Texts().constFirst()));
            recovery.Finish();
        }
        // Names, sizes, modes and times are as before, so nothing was read into place, rewritten
        // or removed behind the link.
        QCOMPARE(Listing(target), before);
        QCOMPARE(QFileInfo(target).permissions(), mode);
        QVERIFY(QFileInfo(Folder()).isSymLink());
    }

    // A snapshot's file that is not a plain file of the folder (a link to a file elsewhere, a
    // device, a FIFO) is never read, never offered and never followed.
    void foreignFilesNotOffered_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("kind");
        QTest::newRow("drawing links to a drawing elsewhere") << ".zvn"
                                                              << "link";
        QTest::newRow("drawing links to /dev/zero") << ".zvn"
                                                    << "zero";
        QTest::newRow("description links to one elsewhere") << ".info"
                                                            << "link";
        QTest::newRow("drawing is a FIFO") << ".zvn"
                                           << "fifo";
        QTest::newRow("description is a FIFO") << ".info"
                                               << "fifo";
        QTest::newRow("drawing links to a FIFO") << ".zvn"
                                                 << "fifo link";
    }
    void foreignFilesNotOffered() {
        QFETCH(QString, which);
        QFETCH(QString, kind);
        const QString name = MakeOrphan(Folder(), QStringLiteral("bait"), {{1, 1, 'b'}});
        const QString file = Folder() + u'/' + name + which;
        const QString elsewhere = m_pState->filePath(QStringLiteral("elsewhere") + which);
        // The genuine file is moved out of the folder and something else takes its name. It stays
        // readable in its new place, so following the link would succeed and the offer would
        // betray it.
        QVERIFY(QFile::rename(file, elsewhere));
        const QString fifo = m_pState->filePath(QStringLiteral("pipe"));
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, file));
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(ZorvaneTest::MakeFifo(file));
        } else {
            // In this case the FIFO lies outside the folder and the snapshot's name is a link to
            // it, so opening through the link would wait for the FIFO's other end.
            QVERIFY(ZorvaneTest::MakeFifo(fifo));
            QVERIFY(QFile::link(fifo, file));
        }
        const QStringList before = Listing(m_pState->path());
        // Were the start to wait on a FIFO, these let it go on after a while, and tell.
        std::optional<ZorvaneTest::CFifoWatch> watch;
        // The watch has to sit on the FIFO itself, which is the snapshot's file in one case and
        // the pipe beside the folder in the other.
        if (kind.startsWith(QLatin1String("fifo")))
            watch.emplace(kind == QLatin1String("fifo") ? file : fifo, std::chrono::seconds(3));
        // The answer is yes, so a snapshot that was offered by mistake would also be opened and
        // counted.
        CMessageRecorder messages(IDYES);
        CRecovery recovery(Folder(), 20);
        int opened = 0;
        recovery.OfferRestore([&opened](SFoundSnapshot&) {
            ++opened;
            return static_cast<CZorvaneDoc*>(nullptr);
        });
        // Stop tells whether something had to be let go from the FIFO. Opening one for reading
        // normally waits for a writer, which at a start would hang the program.
        QVERIFY(!watch || !watch->Stop());
        QCOMPARE(opened, 0);
        QVERIFY2(!messages.Texts().contains(kQuestion1), qPrintable(messages.Texts().join(u'\n')));
        // Only the files outside the recovery folder are compared, because a foreign entry inside
        // it may rightly be moved away.
        QCOMPARE(Listing(m_pState->path()).filter(QStringLiteral("elsewhere")),
                 before.filter(QStringLiteral("elsewhere")));
        // The entry is either gone or still the link or FIFO it was; it has not been replaced by a
        // plain file.
        QVERIFY(!QFileInfo::exists(file) || QFileInfo(file).isSymLink() || kind == QLatin1String("fifo"));
    }

    // Starting up reads the descriptions alone: a drawing too large for the memory left is still
    // offered, and never called damaged.
    void offeredUnderAMemoryLimit() {
#ifdef ZORVANE_SANITIZED
        QSKIP("the sanitizer's shadow memory does not fit under an address-space limit");
#else
        // Four million records in 1000 columns of 8 and 4000 rows of 16. The last lands at 7992,
        // 63984, which fits the size of 8000 by 64000 given in the description.
        std::vector<CDrawPos> records;
        records.reserve(4'000'000);
        for (int i = 0; i < 4'000'000; ++i)
            records.emplace_back((i % 1000) * 8, (i / 1000) * 16, char('a' + i % 26));
        QString name;
        {
            CRecoveryFolder run(Folder());
            QCOMPARE(run.Open(), 0);
            name = run.NewSnapshotName();
            SSnapshotInfo info{{}, QStringLiteral("big"), 8000, 64000, QDateTime::currentDateTimeUtc(), 1, {}, {}};
            QVERIFY(!run.Write(name, info, records));
        }
        records = {};
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_AS, &old), 0);
        QFile status(QStringLiteral("/proc/self/status"));
        QVERIFY(status.open(QIODevice::ReadOnly));
        // VmSize is the process's present address space in kB. The limit has to be set relative to
        // it, because a fixed one could lie below what is already in use.
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("VmSize:\\s*(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
        QVERIFY(size.hasMatch());
        rlimit tight = old;
        // The present size plus 24 MiB, turned from kB into bytes. Only the soft limit is lowered,
        // so the process may raise it again afterwards.
        tight.rlim_cur = (size.captured(1).toULongLong() + 24 * 1024) * 1024; // far less than the drawing needs
        CMessageRecorder messages(IDCANCEL);
        {
            CRecovery recovery(Folder(), 60000);
            // The limit holds for the offer alone: the recovery exists before it is set, and it is
            // lifted before results are compared, since those steps need memory of their own.
            QCOMPARE(::setrlimit(RLIMIT_AS, &tight), 0);
            recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
            QCOMPARE(::setrlimit(RLIMIT_AS, &old), 0);
        }
        QCOMPARE(messages.Texts(), QStringList{kQuestion1});
        // The copy is still in place under its own name, so running short of memory did not have
        // it set aside.
        QCOMPARE(Snapshots(Folder()), QStringList{name});
#endif
    }

    // Thousands of damaged snapshots: one message that names a few and counts the rest.
    void manyDamagedSnapshotsOneShortMessage() {
        // The folder is made by hand, since here no run has written to it before the files are put
        // in.
        QVERIFY(QDir().mkpath(Folder()));
        for (int i = 1; i <= 2000; ++i) {
            const QString base = Folder() + QStringLiteral("/1-0000abcd-%1").arg(i);
            QVERIFY(WriteFile(base + QStringLiteral(".zvn"), "ZVN?"));
            QVERIFY(WriteFile(base + QStringLiteral(".info"), "{ not json"));
        }
        CMessageRecorder messages(IDCANCEL);
        CRecovery recovery(Folder(), 60000);
        recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        // None of the 2000 is fit to be offered, so the report is the only message and no question
        // follows.
        QCOMPARE(messages.Texts().size(), 1);
        const QString text = messages.Texts().constFirst();
        // At most 12 line breaks, so 13 lines, however many copies are damaged. A message box with
        // a line for each would not fit on a screen.
        QVERIFY2(text.count(u'\n') <= 12, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("2000")), qPrintable(text));
        QVERIFY(Snapshots(Folder()).isEmpty());
    }

    // A lock file another run has just made, and not yet locked, is not taken for a bare one.
    void freshLockFileKept() {
        QVERIFY(QDir().mkpath(Folder()));
        const QString lock = Folder() + QStringLiteral("/7-0000beef.lock");
        // The file exists but nobody holds a lock on it, which is how another run looks between
        // creating its lock file and locking it.
        QVERIFY(WriteFile(lock, {}));
        MakeOrphan(Folder(), QStringLiteral("ended"), {{1, 1, 'e'}});
        CMessageRecorder messages(IDCANCEL);
        // Discarding takes the path that deletes files, which is where a lock file without
        // snapshots could be swept away with the rest.
        messages.QueueAnswers({IDNO, IDYES}); // Discard, and sure
        CRecovery recovery(Folder(), 60000);
        recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts().constFirst(), kQuestion1);
        QVERIFY(QFileInfo::exists(lock));
        // The fresh lock is the sole file left: both files of the ended run's snapshot and its
        // lock are gone.
        QCOMPARE(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("7-0000beef.lock")});
    }

    // Killed during the first write of a drawing: its description is there, the drawing is not.
    void unfinishedFirstWriteLeavesNothing() {
        const QString name = MakeOrphan(Folder(), QStringLiteral("cut"), {{1, 1, 'c'}});
        // The description is written before the drawing, so this pair of one present and one
        // absent is an ordinary trace of a kill. A drawing without its description is treated as
        // damage and reported, while this is cleared away without a word.
        QVERIFY(QFile::remove(Folder() + u'/' + name + QStringLiteral(".zvn")));
        CMessageRecorder messages(IDCANCEL);
        CRecovery recovery(Folder(), 20);
        recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The two ages lie on either side of the limit for keeping a copy: after 29 days it is still
    // offered, after 31 it is removed with no question.
    void oldSnapshotsRemoved_data() {
        QTest::addColumn<int>("ageDays");
        QTest::addColumn<bool>("offered");
        QTest::newRow("29 days") << 29 << true;
        QTest::newRow("31 days") << 31 << false;
    }
    void oldSnapshotsRemoved() {
        QFETCH(int, ageDays);
        QFETCH(bool, offered);
        const QDateTime then = QDateTime::currentDateTimeUtc().addDays(-ageDays);
        const QString name = MakeOrphan(Folder(), QStringLiteral("old"), {{1, 1, 'o'}}, then);
        // The time in the description and the times of both files are set back alike, so the copy
        // is equally old whichever of them is looked at. setFileTime works on an open file, hence
        // the open.
        for (const QString& suffix : {QStringLiteral(".zvn"), QStringLiteral(".info")}) {
            QFile file(Folder() + u'/' + name + suffix);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(then, QFileDevice::FileModificationTime));
        }
        CMessageRecorder messages(IDCANCEL);
        CRecovery recovery(Folder(), 20);
        recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts(), offered ? QStringList{kQuestion1} : QStringList());
        // After 29 days the copy outlives the answer Later; after 31 days its drawing is gone from
        // the folder.
        QCOMPARE(Snapshots(Folder()).size(), offered ? 1 : 0);
    }

    // Writing fails at every attempt: the user hears of it once, while drawing and saving go on and
    // the user's own files are never touched by the attempts. A healthy drawing beside the failing
    // one does not bring the message back.
    void writeFailureToldOnce_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("disk full") << "all";
        QTest::newRow("folder is a file") << "folder";
        QTest::newRow("one failing beside a healthy one") << "one";
    }
    void writeFailureToldOnce() {
        QFETCH(QString, failing);
        std::atomic<int> attempts{0};
        CRecoveryFolder* folder = nullptr;
        // A plain file stands where the recovery folder should be, so the folder cannot be opened.
        // This row is therefore left out of the checks on the number of attempts and on the text
        // "Disk full".
        if (failing == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(m_pState->path()));
            QFile blocker(Folder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        CMessageRecorder messages;
        CRecovery recovery(Folder(), 10, [&](const CSnapshotWriter::SJob& job) {
            // With "all" every write fails; otherwise the title decides, so Zorvane1 fails while
            // Zorvane2 is really written.
            if (failing == QLatin1String("all") || job.info.title == QLatin1String("Zorvane1")) {
                ++attempts;
                return SDocError::FromErrno(ENOSPC);
            }
            return folder->Write(job.name, job.info, job.copy->records);
        });
        folder = &recovery.Folder();
        auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{1, 1, 'a'}});
        auto healthy = MakeDoc(QStringLiteral("Zorvane2"), {{2, 2, 'h'}});
        recovery.Watch(doc.get());
        // The healthy document is watched in this row alone. Its successful writes must not be
        // taken as a sign that the trouble is over, which would bring the message back at the next
        // failure.
        if (failing == QLatin1String("one"))
            recovery.Watch(healthy.get());
        QTRY_COMPARE(messages.Texts().size(), 1);
        // Five changes about 30 ms apart with a delay of 10, so further attempts are made and fail
        // after the first message.
        for (int i = 0; i < 5; ++i) {
            doc->AddDrawPos(i, 2, 'b');
            healthy->AddDrawPos(i, 3, 'h');
            QTest::qWait(30);
        }
        if (failing != QLatin1String("folder"))
            QTRY_VERIFY(attempts >= 3);
        if (failing == QLatin1String("one"))
            QTRY_COMPARE(Snapshots(Folder()).size(), 1);
        // Still the one message, after at least three failed attempts in the rows that count them.
        QCOMPARE(messages.Texts().size(), 1);
        QVERIFY2(messages.Texts().constFirst().contains(QStringLiteral("cannot keep recovery copies")),
                 qPrintable(messages.Texts().constFirst()));
        if (failing != QLatin1String("folder"))
            QVERIFY2(messages.Texts().constFirst().contains(QStringLiteral("Disk full")),
                     qPrintable(messages.Texts().constFirst()));
        // One record from the start and five drawn since, so the failing copies did not hold up
        // the drawing.
        QCOMPARE(doc->GetDrawPosCount(), 6);
        // Saving is not affected, and leaves nothing beside the file saved.
        QTemporaryDir user;
        const QString saved = user.filePath(QStringLiteral("new.zvn"));
        QVERIFY(doc->OnSaveDocument(saved));
        CDrawing written;
        // The error converts to false when the read succeeded, so the negation checks that the
        // saved file is sound.
        QVERIFY(!ReadDrawingFile(saved, written));
        QCOMPARE(RecordsOf(written), RecordsOf(doc->GetDrawing()));
        QCOMPARE(QDir(user.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("new.zvn")});
    }

    // Running out of memory on the writer's thread is a failure like any other: told, and tried again.
    void writerOutOfMemoryReported() {
        std::atomic<int> attempts{0};
        CRecoveryFolder* folder = nullptr;
        CMessageRecorder messages;
        CRecovery recovery(Folder(), 10, [&](const CSnapshotWriter::SJob& job) {
            // The first two attempts throw and the third writes. An exception that left the
            // thread's function would end the program, so it has to be caught there and turned
            // into an error to report.
            if (++attempts <= 2)
                throw std::bad_alloc();
            return folder->Write(job.name, job.info, job.copy->records);
        });
        folder = &recovery.Folder();
        auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{1, 1, 'a'}});
        recovery.Watch(doc.get());
        // No change is made after the failures, so the snapshot can only come from the recovery
        // trying again by itself.
        QTRY_COMPARE(Snapshots(Folder()).size(), 1);
        QTRY_COMPARE(RecordsOf(DrawingOf(Folder(), Snapshots(Folder()).constFirst())), (Records{{1, 1, 'a'}}));
        // Two attempts failed, but one message is shown.
        QCOMPARE(messages.Texts().size(), 1);
        QVERIFY2(messages.Texts().constFirst().contains(QStringLiteral("not enough memory")),
                 qPrintable(messages.Texts().constFirst()));
    }

    // Only a save takes the snapshot away: a modified flag cleared otherwise, or a save that failed,
    // leaves it.
    void onlyASaveRemovesTheSnapshot_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("kept");
        QTest::newRow("flag cleared") << "clear" << true;
        QTest::newRow("save failed") << "fail" << true;
        QTest::newRow("saved") << "save" << false;
    }
    void onlyASaveRemovesTheSnapshot() {
        QFETCH(QString, how);
        QFETCH(bool, kept);
        CRecovery recovery(Folder(), 20);
        auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{8, 16, 'a'}});
        recovery.Watch(doc.get());
        QTRY_COMPARE(Snapshots(Folder()).size(), 1);
        // The first write is finished before the document is touched, so what is seen later is the
        // effect of the row's action and not of a late write.
        recovery.WaitForWriter();
        CMessageRecorder messages;
        if (how == QLatin1String("clear"))
            doc->SetModifiedFlag(false);
        else if (how == QLatin1String("fail"))
            QVERIFY(!doc->OnSaveDocument(m_pState->filePath(QStringLiteral("missing/mine.zvn"))));
        else
            QVERIFY(doc->OnSaveDocument(m_pState->filePath(QStringLiteral("mine.zvn"))));
        // Longer than the delay of 20, so work put off by the timer has had its turn before the
        // count is taken.
        QTest::qWait(50);
        recovery.WaitForWriter();
        QCOMPARE(Snapshots(Folder()).size(), kept ? 1 : 0);
    }
    // More ended runs than the process may hold descriptors: every drawing is still offered and read.
    void manyEndedRunsUnderTheDescriptorLimit() {
        // Each call makes a run of its own with its own lock, so this is 76 more than the 1024
        // descriptors allowed below. Keeping every lock file open at once would run out.
        constexpr int kRuns = 1100;
        for (int i = 0; i < kRuns; ++i)
            QVERIFY(!MakeOrphan(Folder(), QStringLiteral("d%1").arg(i), {{1, 1, 'x'}}).isEmpty());
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
        rlimit tight = old;
        // A soft limit may not exceed the hard one, so the smaller of the two is taken.
        tight.rlim_cur = std::min<rlim_t>(old.rlim_max, 1024);
        CMessageRecorder messages(IDYES);
        int opened = 0;
        {
            CRecovery recovery(Folder(), 60000);
            // Lowered only now, after the copies were made, and raised again straight after the
            // offer, so the limit weighs on the offer alone.
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
            recovery.OfferRestore([&opened](SFoundSnapshot& snapshot) {
                // Counts a drawing only when its record was read back, so a copy that was offered
                // but could not be read shows in the total.
                if (RecordsOf(snapshot.drawing) == Records{{1, 1, 'x'}})
                    ++opened;
                return static_cast<CZorvaneDoc*>(nullptr);
            });
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &old), 0);
        }
        QCOMPARE(
            messages.Texts(),
            QStringList{
                QStringLiteral("Zorvane was closed while %1 drawings had unsaved changes. Recover them?").arg(kRuns)});
        QCOMPARE(opened, kRuns);
        // Running out of descriptors must not be mistaken for damage, which would move sound
        // copies to this folder. No document was opened for them, so they all stay where they are.
        QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/damaged")));
        QCOMPARE(Snapshots(Folder()).size(), kRuns);
    }

    // Descriptors run out while the folder is opened or listed, or, with three free, as a drawing is
    // read to be recovered: the copies stay where they are, none is called damaged, and a message says why.
    void shortOfDescriptorsKeepsCopies_data() {
        QTest::addColumn<int>("free");
        for (int free = 0; free <= 3; ++free)
            QTest::addRow("%d free", free) << free;
    }
    void shortOfDescriptorsKeepsCopies() {
        QFETCH(int, free);
        const QString name = MakeOrphan(Folder(), QStringLiteral("kept"), {{1, 1, 'k'}});
        QVERIFY(!name.isEmpty());
        CMessageRecorder messages(IDYES);
        {
            CRecovery recovery(Folder(), 60000);
            rlimit old{};
            QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
            rlimit tight = old;
            // A low limit keeps the number of descriptors to use up small.
            tight.rlim_cur = 256;
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
            std::vector<int> taken;
            // Duplicates descriptor 0 until the system refuses, which takes every one still free.
            // The loop below then gives back exactly as many as the row asks for.
            for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
                taken.push_back(fd);
            for (int i = 0; i < free && !taken.empty(); ++i) {
                ::close(taken.back());
                taken.pop_back();
            }
            // The recovery was built while descriptors were still plentiful, so the shortage hits
            // the opening, listing and reading done by this call.
            recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
            // The descriptors are given back before the checks, which list the folder and need
            // some themselves.
            for (const int fd : taken)
                ::close(fd);
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &old), 0);
        }
        // With 0 to 2 free the folder cannot be opened and listed, so the reason is the only
        // message. With 3 free the question is asked first, and the reason follows when the
        // drawing itself cannot be read.
        QCOMPARE(messages.Texts().size(), free == 3 ? 2 : 1);
        QVERIFY2(messages.Texts().constLast().contains(free == 3 ? QStringLiteral("too many open files to recover kept")
                                                                 : QStringLiteral("too many open files")),
                 qPrintable(messages.Texts().join(u'\n')));
        QCOMPARE(Snapshots(Folder()), QStringList{name});
        QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/damaged")));

        // Offered again once descriptors are there.
        messages.Clear();
        messages.QueueAnswers({IDCANCEL});
        CRecovery next(Folder(), 60000);
        next.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        // The question about one drawing is the only message, so nothing remains of the earlier
        // shortage.
        QCOMPARE(messages.Texts(), QStringList{kQuestion1});
    }

    // The program is killed while it recovers: the next start offers each drawing once, whether it was
    // recovered before the kill or not.
    void killDuringRecoveryOffersEachOnce() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The times are one second apart, which fixes the order of recovery as d0, d1, d2, d3.
        for (int i = 0; i < 4; ++i)
            QVERIFY(!MakeOrphan(Folder(), QStringLiteral("d%1").arg(i), {{i, 1, 'x'}}, now.addSecs(i)).isEmpty());
        const QString afterKill = m_pState->filePath(QStringLiteral("after-kill"));
        std::vector<std::unique_ptr<CZorvaneDoc>> docs;
        CMessageRecorder messages(IDYES);
        {
            CRecovery recovery(Folder(), 60000);
            recovery.OfferRestore([&](SFoundSnapshot& snapshot) {
                // True on the third call, when d0 and d1 have been opened and d2 is about to be.
                // The copy of the folder may hold old and new snapshots side by side.
                if (docs.size() == 2) { // the folder as a kill now would leave it
                    QDir().mkpath(afterKill);
                    for (const QString& file : QDir(Folder()).entryList(QDir::Files | QDir::Hidden))
                        QFile::copy(Folder() + u'/' + file, afterKill + u'/' + file);
                }
                docs.push_back(MakeDoc(snapshot.info.title, RecordsOf(snapshot.drawing)));
                return docs.back().get();
            });
            recovery.WaitForWriter();
            // The documents outlive this recovery, so they are disconnected before it goes and do
            // not report to it when they are destroyed.
            for (auto& doc : docs)
                doc->disconnect(&recovery);
        }
        QCOMPARE(docs.size(), std::size_t(4));
        messages.Clear();
        // A lock belongs to the open file and not to its contents, so the copied lock files are
        // held by nobody and their runs count as ended.
        CRecovery next(afterKill, 60000);
        next.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QVERIFY(!messages.Requests().isEmpty() && messages.Requests().constFirst().items);
        QStringList titles;
        // An item reads as title, comma and time, so the part before the first ", " is the title.
        // The list is sorted because which copy of d0 or d1 is offered may change the order.
        for (const SMessageBoxItem& item : *messages.Requests().constFirst().items)
            titles.append(item.text.section(QStringLiteral(", "), 0, 0));
        titles.sort();
        // A drawing offered from both its old and its new copy would appear twice, and one lost
        // between the two would be absent.
        QCOMPARE(titles, (QStringList{"d0", "d1", "d2", "d3"}));
    }

    // Killed after a recovered drawing's new snapshot was written and before the old one went: the
    // new one names the old one, which goes at the next start instead of being offered beside it.
    void newSnapshotReplacesTheOneItRecovers() {
        const QString old = MakeOrphan(Folder(), QStringLiteral("drawn"), {{1, 1, 'o'}});
        QString recovered;
        {
            // The block ends this run and lets go of its lock, so the new copy also belongs to an
            // ended run when the next start looks.
            CRecoveryFolder run(Folder());
            QCOMPARE(run.Open(), 0);
            recovered = run.NewSnapshotName();
            SSnapshotInfo info;
            info.title = QStringLiteral("drawn");
            info.width = 64;
            info.height = 32;
            info.time = QDateTime::currentDateTimeUtc();
            // The link between the two copies. The old one may be deleted only because the new
            // one, which names it here, is there and complete.
            info.replaces = old;
            const CDrawPos record(1, 1, 'o');
            QVERIFY(!run.Write(recovered, info, std::span(&record, 1)));
        }
        CMessageRecorder messages(IDCANCEL);
        CRecovery recovery(Folder(), 60000);
        recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        // The question speaks of 1 drawing, although two copies lay in the folder when the offer
        // began.
        QCOMPARE(messages.Texts(), QStringList{kQuestion1});
        QCOMPARE(Snapshots(Folder()), QStringList{recovered});
    }

    // A link anywhere on the way to the folder is not followed: nothing is made where it points.
    void linkInTheParentPathNotFollowed() {
        const QString decoy = m_pState->filePath(QStringLiteral("decoy"));
        QVERIFY(QDir().mkpath(decoy));
        QVERIFY(WriteFile(decoy + QStringLiteral("/notes.txt"), "mine"));
        QVERIFY(QDir().mkpath(m_pState->filePath(QStringLiteral("state"))));
        // The last folder of the path is not the link but its parent is, so checking the recovery
        // folder alone would miss it and create "recovery" inside the decoy.
        QVERIFY(QFile::link(decoy, m_pState->filePath(QStringLiteral("state/Zorvane"))));
        const QStringList before = Listing(decoy);
        CMessageRecorder messages(IDYES);
        {
            CRecovery recovery(m_pState->filePath(QStringLiteral("state/Zorvane/recovery")), 10);
            recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
            auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{1, 1, 'a'}});
            recovery.Watch(doc.get());
            // A snapshot asked for directly has to report that it was not taken, and not wait for
            // a timer.
            QVERIFY(!recovery.TakeSnapshot(doc.get()));
            recovery.Finish();
        }
        // The offer, the watched document and the direct request all meet the same obstacle, and
        // together they give one message.
        QCOMPARE(messages.Texts().size(), 1);
        QVERIFY2(messages.Texts().constFirst().contains(QStringLiteral("cannot keep recovery copies")),
                 qPrintable(messages.Texts().constFirst()));
        QCOMPARE(Listing(decoy), before);
    }

    // An existing folder of ours keeps its mode unless it lets others in.
    void existingFolderMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("expected");
        // The values are octal. 0755 and 0770 let the group or others in and lose those bits; 0500
        // and 0300 shut others out already, so they stay, even though the owner lacks the right to
        // write or to read.
        QTest::newRow("0700") << 0700 << 0700;
        QTest::newRow("0755 narrowed") << 0755 << 0700;
        QTest::newRow("0770 narrowed") << 0770 << 0700;
        QTest::newRow("0500 left alone") << 0500 << 0500;
        QTest::newRow("0300 left alone") << 0300 << 0300;
    }
    void existingFolderMode() {
        QFETCH(int, mode);
        QFETCH(int, expected);
        QCOMPARE(::mkdir(QFile::encodeName(Folder()).constData(), 0700), 0);
        // mkdir applies the process's umask to the mode it is given, so chmod sets the exact one.
        // At the end of the test the mode goes back to 0700, because files cannot be deleted from
        // a folder that may not be written to.
        QCOMPARE(::chmod(QFile::encodeName(Folder()).constData(), mode_t(mode)), 0);
        CMessageRecorder messages(IDCANCEL);
        {
            CRecovery recovery(Folder(), 60000);
            auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{1, 1, 'a'}});
            recovery.Watch(doc.get());
            // Takes the snapshot at once, since the delay of 60000 would not run out during the
            // test. The folder has to be opened for it, and that is when its mode is looked at.
            recovery.TakeSnapshot(doc.get());
            recovery.WaitForWriter();
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(Folder()).constData(), &st), 0);
            // The mask 07777 also covers the set-id and sticky bits, so the comparison is with the
            // whole mode.
            QCOMPARE(int(st.st_mode & 07777), expected);
            ::chmod(QFile::encodeName(Folder()).constData(), 0700);
        }
    }

    // A damaged copy that cannot be set aside is deleted, and the report says so.
    void damagedCopyDeletedIsToldSo() {
        const QString bad = MakeOrphan(Folder(), QStringLiteral("bad"), {{2, 2, 'b'}});
        // The description is overwritten with text that does not parse, so the damage is found
        // before any question and the report is the only message.
        QVERIFY(WriteFile(Folder() + u'/' + bad + QStringLiteral(".info"), "{ not a description"));
        // A plain file has the name of the folder that damaged copies are moved to, so that folder
        // cannot be made and the move fails.
        QVERIFY(WriteFile(Folder() + QStringLiteral("/damaged"), "a file in the way"));
        CMessageRecorder messages(IDCANCEL);
        CRecovery recovery(Folder(), 60000);
        recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts().size(), 1);
        const QString report = messages.Texts().constFirst();
        QVERIFY2(report.contains(QStringLiteral("have been deleted")), qPrintable(report));
        // The report may not claim a move that did not happen, or the user would look for the copy
        // in vain.
        QVERIFY2(!report.contains(QStringLiteral("moved")), qPrintable(report));
        QVERIFY2(report.contains(bad + QStringLiteral(": ")), qPrintable(report));
        QVERIFY(Snapshots(Folder()).isEmpty());
    }
};

ZORVANE_TEST_MAIN(TestSnapshots)
#include "tst_snapshots.moc"
