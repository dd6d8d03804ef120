// The program started as a child process, ended the hard way, and started again.

#include "core/ZvnFile.h"
#include "document/DocumentFile.h"

#include "TestEnv.h"

#include <QProcess>
#include <QSettings>
#include <QUrl>

#include <csignal>

namespace {

const QString kProgram = QStringLiteral(ZORVANE_BINARY_DIR "/tests/zorvane-scripted");

// One run of the scripted program, with its own settings and state folders.
class CChild {
public:
    CChild(const QString& home, const QString& answer) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A bus that leads nowhere: without an address the bus library looks for the desktop's own bus,
        // where the program would hand over to a Zorvane the user runs.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(kProgram, {QStringLiteral("--answer"), answer});
    }
    ~CChild() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool Started() { return m_process.waitForStarted(); }
    qint64 Pid() const { return m_process.processId(); }

    // The lines the program printed up to its "ok" for the command.
    QStringList Send(const QString& command) {
        m_process.write((command + u'\n').toLocal8Bit());
        QStringList lines;
        for (QString line = NextLine(); !line.isNull() && line != QLatin1String("ok"); line = NextLine())
            lines.append(line);
        return lines;
    }
    QStringList Documents() { return Send(QStringLiteral("dump")).filter(QRegularExpression(QStringLiteral("^doc "))); }
    // The next line that starts with prefix; null after a long wait.
    QString WaitFor(const QString& prefix) {
        for (QString line = NextLine(); !line.isNull(); line = NextLine())
            if (line.startsWith(prefix))
                return line;
        return {};
    }
    QStringList Messages() const { return m_messages; }

    void Signal(int signalNumber) { ::kill(static_cast<pid_t>(Pid()), signalNumber); }
    bool Finished() { return m_process.waitForFinished(20000); }
    QProcess::ExitStatus Status() const { return m_process.exitStatus(); }

private:
    QString NextLine() {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(20000))
                return {};
        QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        if (line.startsWith(QLatin1String("message: ")))
            m_messages.append(line);
        return line;
    }

    QProcess m_process;
    QStringList m_messages;
};

// The drawings of the snapshots in the recovery folder, by their records.
QStringList SnapshotDrawings(const QString& home) {
    const QString folder = home + QStringLiteral("/state/Zorvane/recovery");
    QStringList drawings;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.zvn")}, QDir::Files)) {
        CDrawing drawing;
        if (ReadDrawingFile(folder + u'/' + name, drawing))
            continue;
        QStringList records;
        for (const CDrawPos& p : drawing.Records())
            records.append(QStringLiteral("%1,%2,%3").arg(p.GetX()).arg(p.GetY()).arg(QChar(p.GetChar())));
        drawings.append(records.join(u';'));
    }
    return drawings;
}

const QString kQuestion =
    QStringLiteral("message: Zorvane was closed while 1 drawing had unsaved changes. Recover it?");

} // namespace

class TestCrashRecovery : public QObject {
    Q_OBJECT
private slots:
    void killedThenRestored() {
        QTemporaryDir home;
        const QString userFile = home.filePath(QStringLiteral("kept.zvn"));
        QVERIFY(QFile::copy(ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn")), userFile));
        QByteArray userBytes;
        {
            QFile file(userFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            userBytes = file.readAll();
        }
        QString drawn;
        {
            CChild first(home.path(), QStringLiteral("later"));
            QVERIFY(first.Started());
            first.Send(QStringLiteral("open ") + userFile);
            first.Send(QStringLiteral("new"));
            first.Send(QStringLiteral("char Q"));
            first.Send(QStringLiteral("click 9 17"));
            first.Send(QStringLiteral("char z"));
            first.Send(QStringLiteral("click 40 2"));
            const QStringList docs = first.Documents();
            QCOMPARE(docs.size(), 2);
            drawn = docs.at(1);
            QVERIFY2(drawn.startsWith(QLatin1String("doc Zorvane1||1|")), qPrintable(drawn));
            const QString records = drawn.section(u'|', 3);
            QCOMPARE(records.count(u';'), 1);
            // Within seconds the change is on disk; the unmodified file has no snapshot.
            QTRY_COMPARE_WITH_TIMEOUT(SnapshotDrawings(home.path()), QStringList{records}, 10000);
            first.Signal(SIGKILL);
            QVERIFY(first.Finished());
            QCOMPARE(first.Messages(), QStringList());
        }
        // The recent files made before the kill are kept.
        QSettings store(home.path() + QStringLiteral("/config/Zorvane/Zorvane.ini"), QSettings::IniFormat);
        QCOMPARE(store.value(QStringLiteral("Recent File List/File1")).toString(), userFile);

        CChild second(home.path(), QStringLiteral("recover"));
        QVERIFY(second.Started());
        QCOMPARE(second.WaitFor(QStringLiteral("message: ")), kQuestion);
        QCOMPARE(second.Documents(), QStringList{drawn});
        QFile file(userFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), userBytes);
    }

    // Ended by the system or the terminal: the snapshots are written at once, no question is asked,
    // and the next start offers them.
    void endedBySignal_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void endedBySignal() {
        QFETCH(int, signalNumber);
        QTemporaryDir home;
        QString drawn;
        {
            CChild first(home.path(), QStringLiteral("later"));
            QVERIFY(first.Started());
            first.Send(QStringLiteral("new"));
            first.Send(QStringLiteral("char x"));
            first.Send(QStringLiteral("click 1 1"));
            drawn = first.Documents().value(0);
            // At once, well before the snapshot delay runs out.
            first.Signal(signalNumber);
            QVERIFY(first.Finished());
            QCOMPARE(first.Status(), QProcess::CrashExit);
            QCOMPARE(first.Messages(), QStringList());
        }
        QCOMPARE(SnapshotDrawings(home.path()), QStringList{drawn.section(u'|', 3)});

        CChild second(home.path(), QStringLiteral("discard"));
        QVERIFY(second.Started());
        QCOMPARE(second.WaitFor(QStringLiteral("message: ")), kQuestion);
        QCOMPARE(second.Documents(), QStringList());
        QCOMPARE(SnapshotDrawings(home.path()), QStringList());
    }

    // Ended by a signal while a batch of files handed over together opens: the files opened so far
    // stay in the program's and the desktop's recent lists, which the batch writes only once done.
    void endedDuringABatchOfOpens() {
        QTemporaryDir home;
        QStringList paths;
        for (int i = 0; i < 2000; ++i) {
            paths.append(home.filePath(QStringLiteral("drawing%1.zvn").arg(i)));
            QVERIFY(QFile::copy(ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn")), paths.last()));
        }
        CChild child(home.path(), QStringLiteral("later"));
        QVERIFY(child.Started());
        child.Send(QStringLiteral("queue ") + paths.join(u'|'));
        QTRY_VERIFY_WITH_TIMEOUT(!child.Documents().isEmpty(), 20000);
        QVERIFY(child.Documents().size() < paths.size()); // the batch is under way
        child.Signal(SIGTERM);
        QVERIFY(child.Finished());

        QSettings store(home.path() + QStringLiteral("/config/Zorvane/Zorvane.ini"), QSettings::IniFormat);
        const QString newest = store.value(QStringLiteral("Recent File List/File1")).toString();
        QVERIFY2(paths.contains(newest), qPrintable(newest));
        QFile desktopList(home.path() + QStringLiteral("/data/recently-used.xbel"));
        QVERIFY(desktopList.open(QIODevice::ReadOnly));
        QVERIFY(desktopList.readAll().contains(QUrl::fromLocalFile(newest).toEncoded()));
    }
};

ZORVANE_TEST_MAIN(TestCrashRecovery)
#include "tst_crashrecovery.moc"
