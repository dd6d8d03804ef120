// The desktop opens drawings in the running program over the session bus (a private bus: the test
// command runs every test program on one of its own).
#include "AppFixture.h"
#include "FifoWatch.h"
#include "MessageRecorder.h"
#include "PictureBytes.h"
#include "app/DBusOpen.h"
#include "framework/MessageBox.h"
#include "framework/Services.h"
#include "framework/WindowActivation.h"
#include "settings/Settings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEventLoop>
#include <QLabel>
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

    // Files on this machine open, whether named by a file URI or a path; any other address gets one
    // message naming it, and the files beside it in the call still open.
    void openTakesLocalFilesOnly_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("refused"); // as the message names it; empty: the drawing opens
        const QString drawing = ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn"));
        QTest::newRow("https") << "https://example.org/x.zvn"
                               << "https://example.org/x.zvn";
        QTest::newRow("sftp, password hidden") << "sftp://ann:secret@host/x.zvn"
                                               << "sftp://ann@host/x.zvn";
        QTest::newRow("relative path") << "worked_example.zvn"
                                       << "worked_example.zvn";
        QTest::newRow("file URI") << QUrl::fromLocalFile(drawing).toString() << "";
        QTest::newRow("path") << drawing << "";
    }
    void openTakesLocalFilesOnly() {
        QFETCH(QString, address);
        QFETCH(QString, refused);
        CMessageRecorder messages;
        const QString other = ZorvaneTest::DataPath(QStringLiteral("count_65535.zvn"));
        QVERIFY(Open({address, QUrl::fromLocalFile(other).toString()}));
        const QStringList opened =
            refused.isEmpty() ? QStringList{"count_65535.zvn", "worked_example.zvn"} : QStringList{"count_65535.zvn"};
        QTRY_COMPARE(Titles(App()), opened);
        if (refused.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(messages.Texts().isEmpty());
        } else {
            QTRY_COMPARE(messages.Texts(), QStringList{refused + "\nZorvane opens local files only."});
        }
        // The same file again activates its window instead of reading it twice.
        QVERIFY(Open({QUrl::fromLocalFile(other).toString()}));
        QTest::qWait(50);
        QCOMPARE(Titles(App()), opened);
    }

    // The desktop's startup id (X11) and activation token (Wayland) reach the window system's call
    // that brings the main window forward, for Activate and for Open.
    void platformDataReachesTheWindowSystem_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantMap>("platformData");
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<QByteArray>("token");
        const QVariantMap both{{"desktop-startup-id", "launcher-1234_TIME5678"}, {"activation-token", "tok-9"}};
        QTest::newRow("Activate, both") << "Activate" << both << QByteArray("launcher-1234_TIME5678")
                                        << QByteArray("tok-9");
        QTest::newRow("Open, both") << "Open" << both << QByteArray("launcher-1234_TIME5678") << QByteArray("tok-9");
        QTest::newRow("Open, token only")
            << "Open" << QVariantMap{{"activation-token", "tok-10"}} << QByteArray() << QByteArray("tok-10");
        QTest::newRow("Activate, none") << "Activate" << QVariantMap() << QByteArray() << QByteArray();
    }
    void platformDataReachesTheWindowSystem() {
        QFETCH(QString, method);
        QFETCH(QVariantMap, platformData);
        QFETCH(QByteArray, startupId);
        QFETCH(QByteArray, token);
        QList<std::pair<QWidget*, SActivation>> calls;
        const CServiceOverride<&CServices::activateWindow> windowSystem(
            [&](QWidget& window, const SActivation& activation) {
                calls.append({&window, activation});
            });
        QDBusMessage call =
            QDBusMessage::createMethodCall(CDBusOpenAdaptor::ServiceName(), CDBusOpenAdaptor::ObjectPath(),
                                           QStringLiteral("org.freedesktop.Application"), method);
        if (method == QLatin1String("Open"))
            call << QStringList{
                QUrl::fromLocalFile(ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn"))).toString()};
        call << platformData;
        QDBusPendingCallWatcher watcher(Caller().asyncCall(call));
        QTRY_VERIFY(watcher.isFinished());
        QVERIFY(!watcher.isError());
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().first, static_cast<QWidget*>(App().GetMainFrame()));
        QCOMPARE(calls.first().second.startupId, startupId);
        QCOMPARE(calls.first().second.activationToken, token);
        if (method == QLatin1String("Open"))
            QTRY_COMPARE(Titles(App()), QStringList{"worked_example.zvn"});
    }

    void startupIdTime_data() {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<quint32>("time");
        QTest::newRow("with a time") << QByteArray("host;1;2_TIME123456") << quint32(123456);
        QTest::newRow("the last _TIME") << QByteArray("a_TIME1_TIME77") << quint32(77);
        QTest::newRow("none") << QByteArray("abc") << quint32(0);
        QTest::newRow("not a number") << QByteArray("a_TIMEx") << quint32(0);
        QTest::newRow("too large") << QByteArray("a_TIME4294967297") << quint32(0);
    }
    void startupIdTime() {
        QFETCH(QByteArray, id);
        QFETCH(quint32, time);
        QCOMPARE(StartupIdTime(id), time);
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

    // Many files open one per turn of the event loop, whether the desktop's Open call or a drop
    // hands them over: a timer ticks between any two of them, and the files that could not be
    // opened are told in one message, which names a few. (bench_open times two thousand.)
    void manyFilesOpenOnePerTurnWithOneReport_data() {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<int>("files");
        QTest::newRow("desktop's Open") << false << 2000;
        QTest::newRow("dropped") << true << 600;
    }
    void manyFilesOpenOnePerTurnWithOneReport() {
        QFETCH(bool, dropped);
        QFETCH(int, files);
        QFile source(ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn")));
        QFile damagedSource(ZorvaneTest::DataPath(QStringLiteral("cut_in_payload.zvn")));
        QVERIFY(source.open(QIODevice::ReadOnly) && damagedSource.open(QIODevice::ReadOnly));
        const QByteArray drawing = source.readAll();
        const QByteArray damaged = damagedSource.readAll();
        QTemporaryDir dir;
        QStringList uris;
        int failing = 0;
        for (int i = 0; i < files; ++i) {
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
        if (dropped) {
            QList<QUrl> urls;
            for (const QString& uri : std::as_const(uris))
                urls.append(QUrl(uri));
            m_fixture->Drop(urls);
        } else {
            QVERIFY(Open(uris));
        }
        QTRY_COMPARE_WITH_TIMEOUT(App().GetDocuments().size(), files - failing, 600000);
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
        QCOMPARE(Settings::RecentFiles(3), (QStringList{dir.filePath(QStringLiteral("drawing%1.zvn").arg(files - 1)),
                                                        dir.filePath(QStringLiteral("drawing%1.zvn").arg(files - 2)),
                                                        dir.filePath(QStringLiteral("drawing%1.zvn").arg(files - 3))}));
        for (CZorvaneDoc* doc : App().GetDocuments())
            doc->SetModifiedFlag(false);
    }

    // The program ends while a batch opens: the files opened so far stay in the recent files, which
    // the batch would have written only once done.
    void endingDuringABatchKeepsTheRecentFiles() {
        QTemporaryDir dir;
        QStringList uris;
        for (int i = 0; i < 300; ++i) {
            const QString path = dir.filePath(QStringLiteral("drawing%1.zvn").arg(i));
            QVERIFY(QFile::copy(ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn")), path));
            uris.append(QUrl::fromLocalFile(path).toString());
        }
        QVERIFY(Open(uris));
        QTRY_VERIFY(!App().GetDocuments().isEmpty());
        QVERIFY(App().GetDocuments().size() < uris.size());
        m_fixture.reset();
        const QString newest = Settings::RecentFiles(3).value(0);
        QVERIFY2(uris.contains(QUrl::fromLocalFile(newest).toString()), qPrintable(newest));
    }

    // One program per user session: the program started again brings the running one to the front,
    // with the desktop's permission for its launch, and ends at once with success, having made
    // nothing of its own (no settings, no recovery folder).
    void secondStartRaisesTheFirst() {
        QList<std::pair<QWidget*, SActivation>> calls;
        const CServiceOverride<&CServices::activateWindow> windowSystem(
            [&](QWidget& window, const SActivation& activation) {
                calls.append({&window, activation});
            });
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // this test's private bus
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
            env.insert(QString::fromLatin1(folder), home.filePath(QString::fromLatin1(folder)));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("second-start_TIME4242"));
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("tok-second"));
        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(ZORVANE_BINARY_DIR "/src/app/zorvane"));
        QVERIFY(second.waitForStarted());
        // The test's own event loop answers the call, as the running program's does.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().first, static_cast<QWidget*>(App().GetMainFrame()));
        QCOMPARE(calls.first().second.startupId, QByteArray("second-start_TIME4242"));
        QCOMPARE(calls.first().second.activationToken, QByteArray("tok-second"));
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // The first keeps the name.
        const auto owner = QDBusConnection::sessionBus().interface()->serviceOwner(CDBusOpenAdaptor::ServiceName());
        QCOMPARE(owner.value(), QDBusConnection::sessionBus().baseService());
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

    // A picture handed over by zorvane-open goes through the picture dialog and becomes a drawing;
    // a damaged one is told in the report, and the drawing beside them opens as ever.
    void launcherTurnsPicturesIntoDrawings() {
        using namespace ZorvaneTest::PictureBytes;
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("art.png"));
        const QString damaged = dir.filePath(QStringLiteral("cut.png"));
        const QByteArray noise = Noise(64, 32);
        for (const auto& [path, bytes] :
             {std::pair{picture, noise}, std::pair{damaged, noise.left(noise.size() / 2)}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        CMessageRecorder messages;
        int dialogs = 0;
        const ZorvaneTest::CModalAnswer answer([&dialogs](QDialog& dialog) {
            ++dialogs;
            dialog.show();
            auto* preview = ZorvaneTest::Find<QLabel>(dialog, QStringLiteral("Preview"));
            if (!QTest::qWaitFor([preview] { return !preview->pixmap().isNull(); }, 20000))
                return int(QDialog::Rejected);
            return ZorvaneTest::PressOk(dialog);
        });
        QProcess launcher;
        launcher.setProgram(QStringLiteral(ZORVANE_BINARY_DIR "/src/launcher/zorvane-open"));
        launcher.setArguments({picture, damaged, ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn"))});
        launcher.start();
        QTRY_COMPARE(launcher.state(), QProcess::NotRunning);
        QCOMPARE(launcher.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(Titles(App()), (QStringList{"art", "worked_example.zvn"}), 30000);
        QTRY_COMPARE(messages.Texts().size(), 1);
        QVERIFY2(messages.Texts().first().startsWith(damaged + QStringLiteral(": the picture is damaged")),
                 qPrintable(messages.Texts().first()));
        QCOMPARE(dialogs, 1);
        for (CZorvaneDoc* doc : App().GetDocuments())
            doc->SetModifiedFlag(false);
    }

    // An address that is not a local file is named on standard error and left out, and the launcher
    // fails; the files beside it are handed over all the same.
    void launcherRefusesAddressesThatAreNotLocalFiles_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        QTest::newRow("https") << "https://example.org/x.zvn" << false;
        QTest::newRow("sftp") << "sftp://host/x.zvn" << false;
        QTest::newRow("file URI")
            << QUrl::fromLocalFile(ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn"))).toString() << true;
    }
    void launcherRefusesAddressesThatAreNotLocalFiles() {
        QFETCH(QString, address);
        QFETCH(bool, local);
        CMessageRecorder messages;
        QProcess launcher;
        launcher.start(QStringLiteral(ZORVANE_BINARY_DIR "/src/launcher/zorvane-open"),
                       {address, ZorvaneTest::DataPath(QStringLiteral("count_65535.zvn"))});
        QTRY_COMPARE(launcher.state(), QProcess::NotRunning);
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), local ? 0 : 1);
        const QString error = QString::fromLocal8Bit(launcher.readAllStandardError());
        QCOMPARE(error, local ? QString() : "zorvane-open: " + address + ": Zorvane opens local files only\n");
        const QStringList opened =
            local ? QStringList{"count_65535.zvn", "worked_example.zvn"} : QStringList{"count_65535.zvn"};
        QTRY_COMPARE(Titles(App()), opened);
        QVERIFY(messages.Texts().isEmpty());
    }

    // Nothing to hand over: the launcher fails without starting the program.
    void launcherWithOnlyRemoteAddressesStartsNothing() {
        QVERIFY(QDBusConnection::sessionBus().unregisterService(CDBusOpenAdaptor::ServiceName()));
        QProcess launcher;
        launcher.start(QStringLiteral(ZORVANE_BINARY_DIR "/src/launcher/zorvane-open"),
                       {QStringLiteral("sftp://host/x.zvn")});
        QVERIFY(launcher.waitForFinished(30000));
        QCOMPARE(launcher.exitCode(), 1);
        QCOMPARE(launcher.readAllStandardError(), "zorvane-open: sftp://host/x.zvn: Zorvane opens local files only\n");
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
                     "/caf\\xe9.zvn: the name is not UTF-8, and Zorvane opens only files named in UTF-8\n");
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
