// The program's command line: files named on it are not opened, and one line on standard error says
// how to open them. The program runs as a child process, with settings and state folders of its own.

#include "TestEnv.h"

#include <QProcess>
#include <QTemporaryDir>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void filesNamedAreNotOpenedAndTheUserIsTold_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("told");
        const QString drawing = ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn"));
        QTest::newRow("a file") << QStringList{drawing} << true;
        QTest::newRow("two files, one line") << QStringList{drawing, QStringLiteral("missing.zvn")} << true;
        QTest::newRow("a name after --") << QStringList{QStringLiteral("--"), QStringLiteral("-dash.zvn")} << true;
        QTest::newRow("nothing") << QStringList{} << false;
        QTest::newRow("an option") << QStringList{QStringLiteral("--verbose")} << false;
    }
    void filesNamedAreNotOpenedAndTheUserIsTold() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, told);
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A bus that leads nowhere: without an address the bus library looks for the desktop's own bus,
        // where the program would hand over to a Zorvane the user runs.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZORVANE_BINARY_DIR "/tests/zorvane-scripted"), arguments);
        QVERIFY(program.waitForStarted());
        // Once the program answers, its start is over: no document is open.
        program.write("dump\n");
        QByteArray out;
        while (!out.endsWith("ok\n") && program.waitForReadyRead(20000))
            out += program.readAllStandardOutput();
        QCOMPARE(out, QByteArray("ok\n"));
        program.kill();
        QVERIFY(program.waitForFinished());
        QStringList ours;
        for (const QByteArray& line : program.readAllStandardError().split('\n'))
            if (line.startsWith("zorvane"))
                ours.append(QString::fromLocal8Bit(line));
        QCOMPARE(ours, told ? QStringList{QStringLiteral("zorvane: files named on the command line are not opened; to "
                                                         "open them, run: zorvane-open FILE...")}
                            : QStringList{});
    }
};

ZORVANE_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
