#include "core/ZvnFile.h"
#include "document/DocumentFile.h"
#include "document/ZorvaneDoc.h"
#include "recovery/Recovery.h"

#include "MessageRecorder.h"
#include "RecordList.h"
#include "ScratchMount.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::unique_ptr<CZorvaneDoc> MakeDoc(const QString& title, const Records& records) {
    auto doc = std::make_unique<CZorvaneDoc>();
    doc->SetCanvasSize(320, 160);
    doc->SetTitle(title);
    for (const auto& [x, y, ch] : records)
        doc->AddDrawPos(x, y, ch);
    return doc;
}

// The snapshots (drawing files) in a recovery folder, by name.
QStringList Snapshots(const QString& folder) {
    QStringList names = QDir(folder).entryList({QStringLiteral("*.zvn")}, QDir::Files);
    for (QString& name : names)
        name.chop(4);
    return names;
}

SSnapshotInfo InfoOf(const QString& folder, const QString& name) {
    QFile file(folder + u'/' + name + QStringLiteral(".info"));
    SSnapshotInfo info;
    if (!file.open(QIODevice::ReadOnly) || !SSnapshotInfo::FromBytes(file.readAll(), info))
        return {};
    return info;
}

CDrawing DrawingOf(const QString& folder, const QString& name) {
    CDrawing drawing;
    ReadDrawingFile(folder + u'/' + name + QStringLiteral(".zvn"), drawing);
    return drawing;
}

// A snapshot left by a run that has ended: written under a run of its own, whose lock then goes.
QString MakeOrphan(const QString& folder, const QString& title, const Records& records,
                   const QDateTime& time = QDateTime::currentDateTimeUtc()) {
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
    info.pid = 1;
    run.Write(name, info, std::vector<CDrawPos>(drawing.Records().begin(), drawing.Records().end()));
    return name;
}

const QString kQuestion1 = QStringLiteral("Zorvane was closed while 1 drawing had unsaved changes. Recover it?");

} // namespace

class TestSnapshots : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_pState;
    QString Folder() const { return m_pState->path() + QStringLiteral("/recovery"); }

private slots:
    void init() { m_pState = std::make_unique<QTemporaryDir>(); }

    void snapshotReadsBackAsTheDrawing() {
        CRecovery recovery(Folder(), 20);
        auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{8, 16, 'a'}, {0, 0, 'b'}});
        recovery.Watch(doc.get());
        QTRY_COMPARE(Snapshots(Folder()).size(), 1);
        const QString name = Snapshots(Folder()).constFirst();
        QTRY_COMPARE(RecordsOf(DrawingOf(Folder(), name)), (Records{{8, 16, 'a'}, {0, 0, 'b'}}));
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
        doc->RemoveDrawPos(8, 16);
        QTRY_COMPARE(RecordsOf(DrawingOf(Folder(), name)), (Records{{0, 0, 'b'}, {24, 16, 'c'}}));
        QCOMPARE(Snapshots(Folder()), QStringList{name});
        // The folder is the user's alone.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(Folder()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
    }

    void snapshotGoes_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved") << "save";
        QTest::newRow("closed after No") << "close";
        QTest::newRow("clean exit") << "exit";
    }
    void snapshotGoes() {
        QFETCH(QString, how);
        const QString userFile = m_pState->filePath(QStringLiteral("mine.zvn"));
        auto recovery = std::make_unique<CRecovery>(Folder(), 20);
        auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{8, 16, 'a'}});
        recovery->Watch(doc.get());
        QTRY_COMPARE(Snapshots(Folder()).size(), 1);
        if (how == QLatin1String("save")) {
            QVERIFY(doc->OnSaveDocument(userFile));
        } else if (how == QLatin1String("close")) {
            doc.reset();
        } else {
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
        std::sort(stored.begin(), stored.end());
        QCOMPARE(stored, (QList<Records>{{{1, 1, 'a'}}, {{2, 2, 'b'}, {3, 3, 'c'}}}));
    }

    // A slow disk: changes go on during a write, and no second write of the drawing starts meanwhile.
    void oneWriteOfADocumentAtATime() {
        std::atomic<int> writing{0};
        std::atomic<int> most{0};
        CRecoveryFolder* folder = nullptr;
        CRecovery recovery(Folder(), 5, [&](const CSnapshotWriter::SJob& job) {
            most = std::max(most.load(), ++writing);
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
        CRecovery second(Folder(), 20);
        int opened = 0;
        const auto open = [&opened](SFoundSnapshot&) {
            ++opened;
            return static_cast<CZorvaneDoc*>(nullptr);
        };
        second.OfferRestore(open);
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(Snapshots(Folder()), QStringList{name});
        QCOMPARE(RecordsOf(DrawingOf(Folder(), name)), (Records{{1, 2, 'a'}}));

        // Once the first run has ended without cleaning up, its snapshot is offered.
        live->WaitForWriter();
        doc->disconnect(live.get());
        live.reset();
        second.OfferRestore(open);
        QCOMPARE(messages.Texts(), QStringList{kQuestion1});
        QCOMPARE(opened, 0);
        QVERIFY(Snapshots(Folder()).isEmpty()); // discarded
    }

    void answers_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Recover") << int(IDYES) << QStringList{"older", "newer"} << false;
        QTest::newRow("Discard") << int(IDNO) << QStringList{} << false;
        QTest::newRow("Later") << int(IDCANCEL) << QStringList{} << true;
    }
    void answers() {
        QFETCH(int, answer);
        QFETCH(QStringList, opened);
        QFETCH(bool, kept);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QStringList old{MakeOrphan(Folder(), QStringLiteral("newer"), {{1, 1, 'n'}}, now),
                              MakeOrphan(Folder(), QStringLiteral("older"), {{2, 2, 'o'}}, now.addSecs(-60))};
        CMessageRecorder messages(answer);
        CRecovery recovery(Folder(), 20);
        QStringList titles;
        std::vector<std::unique_ptr<CZorvaneDoc>> docs;
        recovery.OfferRestore([&](SFoundSnapshot& snapshot) {
            titles.append(snapshot.info.title);
            docs.push_back(MakeDoc(snapshot.info.title, RecordsOf(snapshot.drawing)));
            return docs.back().get();
        });
        QCOMPARE(messages.Texts(),
                 QStringList{QStringLiteral("Zorvane was closed while 2 drawings had unsaved changes. Recover them?")});
        QCOMPARE(messages.Requests().constFirst().buttonTexts,
                 (QStringList{QStringLiteral("&Recover"), QStringLiteral("&Discard"), QStringLiteral("&Later")}));
        QCOMPARE(titles, opened);
        for (const QString& name : old)
            QCOMPARE(Snapshots(Folder()).contains(name), kept);
        // Recovered drawings are kept safe under this run's own names.
        QCOMPARE(Snapshots(Folder()).size(), opened.size() + (kept ? old.size() : 0));

        // Asked again at the next start only when put off.
        messages.Clear();
        CRecovery next(Folder(), 20);
        next.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts().size(), kept ? 1 : 0);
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
            QFile::remove(drawingFile);
            QVERIFY(QFile::copy(ZorvaneTest::DataPath(QStringLiteral("cut_in_payload.zvn")), drawingFile));
        } else if (damage == QLatin1String("no description")) {
            QVERIFY(QFile::remove(infoFile));
        } else {
            QFile file(infoFile);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("\x01{{{ not a description");
        }
        CMessageRecorder messages(IDCANCEL);
        CRecovery recovery(Folder(), 20);
        recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts().size(), 2);
        QVERIFY2(messages.Texts().at(0).contains(bad + QStringLiteral(": ")), qPrintable(messages.Texts().at(0)));
        QVERIFY2(messages.Texts().at(0).contains(message), qPrintable(messages.Texts().at(0)));
        QCOMPARE(messages.Texts().at(1), kQuestion1);
        QCOMPARE(Snapshots(Folder()), QStringList{good});
        QVERIFY(!QFileInfo::exists(infoFile));
        QVERIFY(!QFileInfo::exists(drawingFile));
        const QStringList aside = QDir(Folder() + QStringLiteral("/damaged")).entryList(QDir::Files);
        QVERIFY(!aside.isEmpty());
        for (const QString& file : aside)
            QVERIFY(file.startsWith(bad + u'.'));
    }

    // The disk fills up while a recovered drawing is written under this run's name: the old copy
    // stays, whole, and is offered again at the next start.
    void recoverOntoAFullDiskKeepsTheOldCopy() {
        CScratchMount mount(m_pState->path(), QStringLiteral("size=256k,mode=0700"));
        if (!mount.IsMounted())
            QSKIP("needs the superuser, to mount a small file system");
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
            CRecovery recovery(Folder(), 60000);
            std::vector<std::unique_ptr<CZorvaneDoc>> docs;
            recovery.OfferRestore([&](SFoundSnapshot& snapshot) {
                docs.push_back(MakeDoc(snapshot.info.title, RecordsOf(snapshot.drawing)));
                return docs.back().get();
            });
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
        next.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts(), QStringList{kQuestion1});
    }

    // Killed during the first write of a drawing: its description is there, the drawing is not.
    void unfinishedFirstWriteLeavesNothing() {
        const QString name = MakeOrphan(Folder(), QStringLiteral("cut"), {{1, 1, 'c'}});
        QVERIFY(QFile::remove(Folder() + u'/' + name + QStringLiteral(".zvn")));
        CMessageRecorder messages(IDCANCEL);
        CRecovery recovery(Folder(), 20);
        recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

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
        for (const QString& suffix : {QStringLiteral(".zvn"), QStringLiteral(".info")}) {
            QFile file(Folder() + u'/' + name + suffix);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(then, QFileDevice::FileModificationTime));
        }
        CMessageRecorder messages(IDCANCEL);
        CRecovery recovery(Folder(), 20);
        recovery.OfferRestore([](SFoundSnapshot&) { return static_cast<CZorvaneDoc*>(nullptr); });
        QCOMPARE(messages.Texts(), offered ? QStringList{kQuestion1} : QStringList());
        QCOMPARE(Snapshots(Folder()).size(), offered ? 1 : 0);
    }

    // Writing fails at every attempt: the user hears of it once, and the drawing goes on.
    void writeFailureToldOnce_data() {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("disk full") << false;
        QTest::newRow("folder is a file") << true;
    }
    void writeFailureToldOnce() {
        QFETCH(bool, folderIsAFile);
        std::atomic<int> attempts{0};
        CRecovery::WriteFn write;
        if (folderIsAFile) {
            QVERIFY(QDir().mkpath(m_pState->path()));
            QFile blocker(Folder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            write = [&attempts](const CSnapshotWriter::SJob&) {
                ++attempts;
                return SDocError::FromErrno(ENOSPC);
            };
        }
        CMessageRecorder messages;
        CRecovery recovery(Folder(), 10, write);
        auto doc = MakeDoc(QStringLiteral("Zorvane1"), {{1, 1, 'a'}});
        recovery.Watch(doc.get());
        QTRY_COMPARE(messages.Texts().size(), 1);
        for (int i = 0; i < 5; ++i) {
            doc->AddDrawPos(i, 2, 'b');
            QTest::qWait(30);
        }
        if (!folderIsAFile)
            QTRY_VERIFY(attempts >= 3);
        QCOMPARE(messages.Texts().size(), 1);
        QVERIFY2(messages.Texts().constFirst().contains(QStringLiteral("cannot keep recovery copies")),
                 qPrintable(messages.Texts().constFirst()));
        QCOMPARE(doc->GetDrawPosCount(), 6);
    }
};

ZORVANE_TEST_MAIN(TestSnapshots)
#include "tst_snapshots.moc"
