// The desktop opens drawings in the running program over the session bus (a private bus: the test
// command runs every test program on one of its own).
#include "AppFixture.h"
#include "FifoWatch.h"
#include "MessageRecorder.h"
#include "app/DBusOpen.h"
#include "framework/MessageBox.h"
#include "framework/Services.h"
#include "settings/Settings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace {

QStringList Titles(const CZorvaneApp& app) {
    QStringList titles;
    for (CZorvaneDoc* doc : app.GetDocuments())
        titles.append(doc->GetTitle());
    titles.sort();
    return titles;
}

} // namespace

class TestDBusOpen : public QObject {
    Q_OBJECT
    std::unique_ptr<ZorvaneTest::CAppFixture> m_fixture;
    CZorvaneApp& App() const { return m_fixture->App(); }

    // A caller of its own on the bus, as a file manager would be: its calls go through the bus.
    static QDBusConnection Caller() {
        static QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "caller");
        return caller;
    }
    static QDBusMessage OpenCall(const QStringList& uris) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(CDBusOpenAdaptor::ServiceName(), CDBusOpenAdaptor::ObjectPath(),
                                           QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
        call << uris << QVariantMap();
        return call;
    }

    // Calls Open as another program on the bus would, and gives whether the answer came.
    static bool Open(const QStringList& uris) {
        QDBusPendingCallWatcher watcher(Caller().asyncCall(OpenCall(uris)));
        for (int i = 0; i < 500 && !watcher.isFinished(); ++i)
            QTest::qWait(10);
        return watcher.isFinished() && !watcher.isError();
    }

private slots:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test command runs each test on a private bus");
        QVERIFY(Caller().isConnected());
    }
    void init() { m_fixture = std::make_unique<ZorvaneTest::CAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void serviceIsOnTheBus() {
        const auto owner = QDBusConnection::sessionBus().interface()->serviceOwner(CDBusOpenAdaptor::ServiceName());
        QCOMPARE(owner.value(), QDBusConnection::sessionBus().baseService());
        QCOMPARE(CDBusOpenAdaptor::ServiceName(), QStringLiteral("org.zorvane.Zorvane"));
    }

    void openTakesLocalFilesOnly() {
        const QString drawing = ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn"));
        const QStringList uris{QStringLiteral("https://example.org/x.zvn"), QUrl::fromLocalFile(drawing).toString()};
        QVERIFY(Open(uris));
        QTRY_COMPARE(App().GetDocuments().size(), 1);
        CZorvaneDoc* doc = App().GetDocuments().first();
        QCOMPARE(doc->GetTitle(), QStringLiteral("worked_example.zvn"));
        QCOMPARE(doc->GetDrawPosCount(), 2);
        // The same file again activates its window instead of reading it twice.
        QVERIFY(Open({QUrl::fromLocalFile(drawing).toString()}));
        QTest::qWait(50);
        QCOMPARE(App().GetDocuments().size(), 1);
    }

    // A damaged file's message is shown after the caller has its answer: the box, which stays up
    // until the answer arrives (or 10 s pass), never holds the call.
    void damagedFileAnswersBeforeItsMessage() {
        bool answered = false;
        bool answeredWhileShown = false;
        QStringList shown;
        const CServiceOverride<&CServices::messageBox> box([&](const SMessageBoxRequest& request) {
            shown.append(request.text);
            QEventLoop shownBox;
            QTimer::singleShot(10000, &shownBox, &QEventLoop::quit);
            QTimer poll;
            connect(&poll, &QTimer::timeout, &shownBox, [&] {
                if (answered)
                    shownBox.quit();
            });
            poll.start(5);
            shownBox.exec();
            answeredWhileShown = answered;
            return int(IDOK);
        });
        const QString damaged = ZorvaneTest::DataPath(QStringLiteral("cut_in_payload.zvn"));
        QDBusPendingCallWatcher watcher(Caller().asyncCall(OpenCall({QUrl::fromLocalFile(damaged).toString()})));
        connect(&watcher, &QDBusPendingCallWatcher::finished, this, [&] { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 1000);
        QVERIFY(!watcher.isError());
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first(), QStringLiteral("Unexpected file format."));
        QTRY_VERIFY(answeredWhileShown);
        QVERIFY(App().GetDocuments().isEmpty());
    }

    // Many files open one per turn of the event loop: a timer ticks between any two of them, and
    // the files that could not be opened are told in one message, which names a few. (bench_open
    // opens two thousand.)
    void manyFilesOpenOnePerTurnWithOneReport() {
        QFile source(ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn")));
        QFile damagedSource(ZorvaneTest::DataPath(QStringLiteral("cut_in_payload.zvn")));
        QVERIFY(source.open(QIODevice::ReadOnly) && damagedSource.open(QIODevice::ReadOnly));
        const QByteArray drawing = source.readAll();
        const QByteArray damaged = damagedSource.readAll();
        constexpr int kFiles = 600;
        QTemporaryDir dir;
        QStringList uris;
        int failing = 0;
        for (int i = 0; i < kFiles; ++i) {
            const QString path = dir.filePath(QStringLiteral("drawing%1.zvn").arg(i));
            uris.append(QUrl::fromLocalFile(path).toString());
            if (i % 100 == 7) { // missing
                ++failing;
                continue;
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const bool bad = i % 500 == 3;
            failing += bad ? 1 : 0;
            file.write(bad ? damaged : drawing);
        }
        CMessageRecorder messages;
        qsizetype seen = 0;
        qsizetype largestStep = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            const qsizetype now = App().GetDocuments().size();
            largestStep = std::max(largestStep, now - seen);
            seen = now;
        });
        tick.start(0);
        QVERIFY(Open(uris));
        QTRY_COMPARE_WITH_TIMEOUT(App().GetDocuments().size(), kFiles - failing, 120000);
        QTRY_COMPARE(messages.Texts().size(), 1);
        QCOMPARE(largestStep, 1);
        const QStringList lines = messages.Texts().first().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("%1 files could not be opened:").arg(failing));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("drawing3.zvn: ")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(1).endsWith(QStringLiteral("Unexpected file format.")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("drawing7.zvn: ")), qPrintable(lines.at(2)));
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.last(), QStringLiteral("and %1 more.").arg(failing - 5));
        // The recent files were written once, at the end: the last three files opened.
        QCOMPARE(Settings::RecentFiles(3), (QStringList{dir.filePath("drawing599.zvn"), dir.filePath("drawing598.zvn"),
                                                        dir.filePath("drawing597.zvn")}));
        for (CZorvaneDoc* doc : App().GetDocuments())
            doc->SetModifiedFlag(false);
    }

    // zorvane-open, the desktop file's command, hands its files to the running program: a file
    // name and a URI as a launcher's %U gives.
    void launcherOpensFilesInTheRunningProgram() {
        QProcess launcher;
        launcher.setProgram(QStringLiteral(ZORVANE_BINARY_DIR "/src/launcher/zorvane-open"));
        launcher.setArguments(
            {ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn")),
             QUrl::fromLocalFile(ZorvaneTest::DataPath(QStringLiteral("count_65535.zvn"))).toString()});
        launcher.start();
        QTRY_COMPARE(launcher.state(), QProcess::NotRunning);
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
        QTRY_COMPARE(Titles(App()), (QStringList{"count_65535.zvn", "worked_example.zvn"}));
    }

    // A FIFO, or a link to one, is refused at once, by Open and by the launcher; the other files
    // still open.
    void fifoIsRefusedAtOnce() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe.zvn"));
        const QString link = dir.filePath(QStringLiteral("link.zvn"));
        QVERIFY(ZorvaneTest::MakeFifo(fifo));
        QVERIFY(QFile::link(fifo, link));
        CMessageRecorder messages;
        {
            ZorvaneTest::CFifoWatch watch(fifo);
            QVERIFY(Open({QUrl::fromLocalFile(link).toString()}));
            QTRY_COMPARE(messages.Texts().size(), 1);
            QVERIFY2(!watch.Stop(), "the open waited for a writer");
        }
        QCOMPARE(messages.Texts(), QStringList{link + QStringLiteral(" is not a regular file.")});
        QVERIFY(App().GetDocuments().isEmpty());

        ZorvaneTest::CFifoWatch watch(fifo);
        QProcess launcher;
        launcher.start(QStringLiteral(ZORVANE_BINARY_DIR "/src/launcher/zorvane-open"),
                       {fifo, ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn"))});
        QTRY_COMPARE(launcher.state(), QProcess::NotRunning);
        QCOMPARE(launcher.exitCode(), 1);
        QCOMPARE(launcher.readAllStandardError(), "zorvane-open: " + fifo.toLocal8Bit() + " is not a regular file.\n");
        QTRY_COMPARE(Titles(App()), QStringList{"worked_example.zvn"});
        QVERIFY2(!watch.Stop(), "the program waited for a writer");
        QCOMPARE(messages.Texts().size(), 1);
    }

    // A name that is not UTF-8 is reported as it is, its odd byte escaped, instead of as another name.
    void launcherNamesANonUtf8FileAsItIs() {
        QTemporaryDir dir;
        const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xE9.zvn";
        QFile file(ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
        ::close(fd);
        // The argument's own bytes reach the launcher through the shell's printf.
        CMessageRecorder messages;
        QProcess launcher;
        launcher.start(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1/$(printf 'caf\\351.zvn')\""),
                        QStringLiteral(ZORVANE_BINARY_DIR "/src/launcher/zorvane-open"), dir.path()});
        QTRY_COMPARE(launcher.state(), QProcess::NotRunning);
        QCOMPARE(launcher.exitCode(), 1);
        QCOMPARE(launcher.readAllStandardError(),
                 "zorvane-open: " + QFile::encodeName(dir.path()) +
                     "/caf\\xE9.zvn: the name is not UTF-8, and Zorvane opens only files named in UTF-8\n");
        QTest::qWait(100);
        QVERIFY(messages.Texts().isEmpty());
        QVERIFY(App().GetDocuments().isEmpty());
    }

    // With no program running and none the bus can start, the launcher says so and fails.
    void launcherWithoutTheProgramFails() {
        QVERIFY(QDBusConnection::sessionBus().unregisterService(CDBusOpenAdaptor::ServiceName()));
        QProcess launcher;
        launcher.start(QStringLiteral(ZORVANE_BINARY_DIR "/src/launcher/zorvane-open"),
                       {ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn"))});
        QVERIFY(launcher.waitForFinished(30000));
        QCOMPARE(launcher.exitCode(), 1);
        QVERIFY(launcher.readAllStandardError().startsWith("zorvane-open: Zorvane did not answer"));
        QVERIFY(App().GetDocuments().isEmpty());
    }
};

ZORVANE_TEST_MAIN(TestDBusOpen)
#include "tst_dbusopen.moc"
