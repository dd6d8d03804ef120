// The program starts on the defaults when its settings file is not a regular file.

#include "AppFixture.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Standard error into a file for as long as it lives.
class CCaptureStderr {
public:
    explicit CCaptureStderr(const QString& path) {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CCaptureStderr() {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    CCaptureStderr(const CCaptureStderr&) = delete;
    CCaptureStderr& operator=(const CCaptureStderr&) = delete;

private:
    int m_saved = -1;
};

} // namespace

class TestSettingsFifo : public QObject {
    Q_OBJECT
private slots:
    void startsOnTheDefaultsAndSaysSoOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
    }
    void startsOnTheDefaultsAndSaysSoOnce() {
        QFETCH(QString, kind);
        const QString path = SettingsStore::FilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile::remove(path);
        QDir().rmdir(path);
        const QByteArray native = QFile::encodeName(path);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(path));
        // Opening the FIFO for reading would wait for a writer forever: the alarm ends a hung start.
        ::alarm(60);

        QTemporaryDir scratch;
        const QString log = scratch.filePath(QStringLiteral("stderr.txt"));
        {
            CCaptureStderr capture(log);
            ZorvaneTest::CAppFixture fixture;
            CZorvaneDoc* doc = fixture.NewDrawing();
            QVERIFY(doc);
            QCOMPARE(doc->GetWidth(), 400);
            QCOMPARE(doc->GetHeight(), 208);
            QCOMPARE(Settings::Grid().CellWidth(), 8);
            // A write goes nowhere and says so to its caller; the file stays what it was.
            QVERIFY(!Settings::SetCanvasSize({99, 99}));
            QCOMPARE(Settings::CanvasSize().width, 400);
        }
        ::alarm(0);

        struct stat st {};
        QCOMPARE(::stat(native.constData(), &st), 0);
        QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Said once a run: by the first row.
        QCOMPARE(lines.count(QByteArray("zorvane: the settings file " + native +
                                        " is not a regular file; using the default settings")),
                 kind == QLatin1String("fifo") ? 1 : 0);
        QFile::remove(path);
        QDir().rmdir(path);
    }

    // A settings file far larger than any the program writes is not read, which would hold every
    // look at the settings for seconds: the program runs on the defaults, says so once, and leaves
    // the file as it is.
    void aHugeFileIsNotRead() {
        const QString path = SettingsStore::FilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QByteArray content = "[setting]\nwidth=123\nheight=77\n;" + QByteArray(2 << 20, 'x') + '\n';
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(content), content.size());
        }
        QTemporaryDir scratch;
        const QString log = scratch.filePath(QStringLiteral("stderr.txt"));
        {
            CCaptureStderr capture(log);
            ZorvaneTest::CAppFixture fixture;
            QVERIFY(fixture.NewDrawing());
            QCOMPARE(Settings::CanvasSize().width, 400);
            QVERIFY(!Settings::SetCanvasSize({99, 99}));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        QFile told(log);
        QVERIFY(told.open(QIODevice::ReadOnly));
        QCOMPARE(told.readAll().split('\n').count("zorvane: the settings file " + QFile::encodeName(path) +
                                                  " is larger than 1 MiB; using the default settings"),
                 1);
        QFile::remove(path);
    }
};

ZORVANE_TEST_MAIN(TestSettingsFifo)
#include "tst_settingsfifo.moc"
