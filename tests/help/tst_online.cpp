#include "MessageRecorder.h"
#include "TestEnv.h"
#include "help/Help.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Puts a stand-in for the desktop's opener first on PATH: a shell script with the given body,
// which also writes the address it was given beside itself.
void InstallOpener(const QString& folder, const QByteArray& body) {
    const QString path = folder + QStringLiteral("/xdg-open");
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nPATH=/usr/bin:/bin\nd=$(dirname \"$0\")\nprintf '%s' \"$1\" > \"$d/address\"\n" + body +
                 "\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestOnline : public QObject {
    Q_OBJECT
    QByteArray m_path;

private slots:
    void initTestCase() { m_path = qgetenv("PATH"); }
    void init() { ZorvaneTest::ClearSettings(); }
    void cleanup() { qputenv("PATH", m_path); }

    void theOpenersEndDecidesTheMessage_data() {
        QTest::addColumn<QByteArray>("body"); // empty: no opener on PATH at all
        QTest::addColumn<bool>("opened");
        QTest::newRow("opener succeeds") << QByteArray("exit 0") << true;
        QTest::newRow("opener fails") << QByteArray("exit 3") << false;
        // The shell kills itself, so the opener ends by a signal and has no exit code to report.
        QTest::newRow("opener killed") << QByteArray("kill -9 $$") << false;
        QTest::newRow("no opener") << QByteArray() << false;
    }
    void theOpenersEndDecidesTheMessage() {
        QFETCH(QByteArray, body);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        if (!body.isEmpty())
            InstallOpener(bin.path(), body);
        qputenv("PATH", bin.path().toLocal8Bit()); // nothing else to find
        CMessageRecorder messages;
        QPointer<Help::CLinkLauncher> launcher = Help::OpenOnline();
        // The spy is attached before the event loop runs again, so the signal cannot be missed
        // even when the opener ends at once.
        QSignalSpy finished(launcher.data(), &Help::CLinkLauncher::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), opened);
        QCoreApplication::processEvents();
        QTRY_VERIFY(!launcher); // it goes once it has reported
        const QStringList expected =
            opened ? QStringList() : QStringList{QStringLiteral("::ShellExecute failed to open this link!")};
        QCOMPARE(messages.Texts(), expected);
        if (!opened) {
            QCOMPARE(messages.Requests().first().icon, EMbIcon::Exclamation);
            QCOMPARE(messages.Requests().first().caption, QStringLiteral("Zorvane"));
        }
        if (!body.isEmpty())
            QCOMPARE(ReadAll(bin.filePath(QStringLiteral("address"))), QByteArray("https://zorvane.org"));
    }

    void theStoredAddressIsOpened() {
        QTemporaryDir bin;
        InstallOpener(bin.path(), "exit 0");
        qputenv("PATH", bin.path().toLocal8Bit());
        // The address has to be stored before the call below, as there is no later chance to hand
        // it over.
        SettingsStore::WriteProfileString(Settings::kSection, Settings::kKeyOnlineAddress,
                                          QStringLiteral("https://example.org/zorvane"));
        QSignalSpy finished(Help::OpenOnline(), &Help::CLinkLauncher::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(ReadAll(bin.filePath(QStringLiteral("address"))), QByteArray("https://example.org/zorvane"));
    }

    void theProgramDoesNotWaitForTheOpener() {
        // The opener fails only once the test lets it go: until then the program carries on.
        QTemporaryDir bin;
        const QString gate = bin.filePath(QStringLiteral("gate"));
        InstallOpener(bin.path(), "while [ ! -e \"$d/gate\" ]; do sleep 0.05; done\nexit 1");
        qputenv("PATH", bin.path().toLocal8Bit());
        CMessageRecorder messages;
        QSignalSpy finished(Help::OpenOnline(), &Help::CLinkLauncher::finished);
        QTest::qWait(200); // the event loop runs meanwhile
        QCOMPARE(finished.count(), 0);
        QVERIFY(messages.Texts().isEmpty());
        // Creating the file ends the script's loop at its next look, at most about 0.05 s later.
        // The script then exits with 1, and only now may the message appear.
        QFile opening(gate);
        QVERIFY(opening.open(QIODevice::WriteOnly));
        QVERIFY(finished.wait(10000));
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("::ShellExecute failed to open this link!")});
    }
};

ZORVANE_TEST_MAIN(TestOnline)
#include "tst_online.moc"
