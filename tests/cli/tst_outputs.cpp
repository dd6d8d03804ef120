// Where zorvane-cli writes: every kind of output, refusals, kills at any moment, hostile inputs.
#include "CliRun.h"
#include "FileFaults.h"
#include "ScratchMount.h"

#include "core/ZvnCodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using ZorvaneTest::kCli;

// The effective user decides what the rows below can do: changing an owner, making a device and
// mounting need the superuser, and permission bits don't hold the superuser back.
bool RunAsRoot() { return ::geteuid() == 0; }

using ZorvaneTest::ReadAll;
using ZorvaneTest::Run;
using ZorvaneTest::SRun;
using ZorvaneTest::WriteAll;

// Hidden brings in names that start with a dot, and System brings in dangling links, FIFOs and
// devices, which QDir leaves out otherwise. Without them a leftover temporary file would go
// unseen. The list is sorted by name, so callers compare it with a sorted list.
QStringList FilesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Uses lstat, so a symbolic link reports itself and not its target. A path that can't be examined
// gives 0, which passes none of the S_IS tests.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

QByteArray WorkedExample() { return ReadAll(QStringLiteral(ZORVANE_TEST_DATA "/worked_example.zvn")); }

// The text export of the worked example: 13 lines of 50 cells, "a" and "b" on the second.
QByteArray ExampleText() {
    // A line is 50 cells and CR LF, 52 bytes, so 13 lines make the 676 bytes that the full disk
    // message names.
    QByteArray line(50, ' ');
    line.append("\r\n");
    QByteArray text = line.repeated(13);
    // Offset 52 starts the second line, so the letters lie in its second and third cells.
    text[52 + 1] = 'a';
    text[52 + 2] = 'b';
    return text;
}

// True where this folder's file system makes unnamed temporary files.
bool UnnamedFilesWork(const QString& dir) {
    // The file never gets a name, so closing the descriptor removes it and the probe leaves
    // nothing in the folder that the tests go on to list.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

// The tests start zorvane-cli as a process of its own and judge it from outside: by exit status,
// by the exact text of its messages and by the files found afterwards. Tests that write use a
// fresh temporary folder, so a listing of it shows anything left over.
class TestOutputs : public QObject {
    Q_OBJECT
private slots:
    // Each row exports the worked example to one kind of output. "out" is the output path in a
    // fresh folder (which holds the input d.zvn); the row's set-up makes what is there.
    void exportToEveryKindOfOutput_data() {
        // The kind selects a branch twice, first to set up the output and then to check it. A kind
        // without a set-up branch, such as "new file", starts with no output there; a new kind
        // usually needs both branches.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // %1: the output as given
        // An empty message means that standard error must be empty too, not that it goes
        // unchecked.
        for (const char* kind : {"new file", "regular file", "mode and owner kept", "symlink", "dangling symlink",
                                 "dangling chain", "250-byte name", "FIFO with a reader", "/dev/null",
                                 "character device", "/dev/stdout into a pipe", "stdout"})
            QTest::newRow(kind) << kind << 0 << QString();
        // The input is recognised as the output by what the file is and not by its spelling: a
        // link under another name and a redirected standard output are refused like the same path,
        // with status 2.
        for (const char* kind : {"same path", "symlink to the input", "hard link to the input", "stdout is the input"})
            QTest::newRow(kind) << kind << 2 << QStringLiteral("zorvane-cli: '%1' is also the input\n");
        QTest::newRow("folder") << "folder" << 1 << QStringLiteral("zorvane-cli: %1 is a folder.\n");
        QTest::newRow("missing folder") << "missing folder" << 1 << QStringLiteral("zorvane-cli: %1 was not found.\n");
        QTest::newRow("read-only target")
            << "read-only target" << 1 << QStringLiteral("zorvane-cli: Access to %1 was denied.\n");
        QTest::newRow("read-only folder")
            << "read-only folder" << 1 << QStringLiteral("zorvane-cli: Access to %1 was denied.\n");
        QTest::newRow("/dev/full") << "/dev/full" << 1
                                   << QStringLiteral("zorvane-cli: Disk full while accessing %1.\n");
        // Going over the process's file size limit is reported in the same words as a full disk.
        QTest::newRow("file size limit") << "file size limit" << 1
                                         << QStringLiteral("zorvane-cli: Disk full while accessing %1.\n");
        // A text larger than the free space is refused before a byte is written.
        QTest::newRow("full disk") << "full disk" << 1
                                   << QStringLiteral("zorvane-cli: %1: the text would take 676 bytes, more than the "
                                                     "0 bytes free where it would be written\n");
    }
    void exportToEveryKindOfOutput() {
        QFETCH(QString, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("d.zvn"));
        WriteAll(input, WorkedExample());
        QString out = dir.filePath(QStringLiteral("out.txt"));
        const QByteArray old = "the old text";
        const QByteArray text = ExampleText();
        // These are declared after dir and so destroyed before it: a mount or a running reader is
        // given up while the temporary folder still exists, and the folder is removed last.
        std::unique_ptr<CScratchMount> mount;
        std::unique_ptr<CFileFaults> faults;
        std::unique_ptr<QProcess> reader;
        qint64 sizeLimit = 0;
        // The set-up branches edit this list. Where nothing is to appear under out.txt, removeLast
        // drops that name, which works because it is still the last one at that point.
        QStringList expectedFiles{QStringLiteral("d.zvn"), QStringLiteral("out.txt")};

        if (kind == QLatin1String("regular file")) {
            WriteAll(out, old);
        } else if (kind == QLatin1String("mode and owner kept")) {
            WriteAll(out, old);
            // 0640 differs from the 0644 a new file gets under the common umask 022, so a mode
            // that was not carried over shows in the check.
            QCOMPARE(::chmod(QFile::encodeName(out).constData(), 0640), 0);
            if (RunAsRoot()) // another user's file: root's replacement stays theirs
                QCOMPARE(::chown(QFile::encodeName(out).constData(), 4321, 4322), 0);
        } else if (kind == QLatin1String("symlink") || kind == QLatin1String("symlink to the input")) {
            // Both link rows share this branch. Only the separate target holds old text and adds a
            // name to the list; writing it to the input would destroy the drawing to be exported.
            const QString target =
                kind == QLatin1String("symlink") ? dir.filePath(QStringLiteral("target.txt")) : input;
            if (target != input) {
                WriteAll(target, old);
                expectedFiles.append(QStringLiteral("target.txt"));
            }
            QVERIFY(QFile::link(target, out));
        } else if (kind == QLatin1String("dangling symlink")) {
            // The link is relative, so it has to be resolved from the folder that holds it and not
            // from the working directory. The folder sub exists, but new.txt does not yet.
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
            QCOMPARE(::symlink("sub/new.txt", QFile::encodeName(out).constData()), 0);
            expectedFiles.append(QStringLiteral("sub"));
        } else if (kind == QLatin1String("dangling chain")) {
            // Two hops lead to the missing file: out.txt points to link2 by a relative name, and
            // link2 points to end.txt by an absolute path. Both links must survive.
            QCOMPARE(::symlink("link2", QFile::encodeName(out).constData()), 0);
            QCOMPARE(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("end.txt"))).constData(),
                               QFile::encodeName(dir.filePath(QStringLiteral("link2"))).constData()),
                     0);
            expectedFiles.append({QStringLiteral("end.txt"), QStringLiteral("link2")});
        } else if (kind == QLatin1String("250-byte name")) {
            // 246 letters and ".txt" make 250 bytes. Common file systems allow 255, so a temporary
            // name made by adding more than five bytes to this one would be refused.
            out = dir.filePath(QString(246, QLatin1Char('n')) + QStringLiteral(".txt"));
            expectedFiles = QStringList{QStringLiteral("d.zvn"), QFileInfo(out).fileName()};
        } else if (kind == QLatin1String("FIFO with a reader")) {
            // Opening a FIFO for writing normally waits for a reader, so cat is started before the
            // export. It ends by itself when the writer closes the FIFO.
            QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
            reader = std::make_unique<QProcess>();
            reader->start(QStringLiteral("cat"), {out});
            QVERIFY(reader->waitForStarted());
        } else if (kind == QLatin1String("/dev/null") || kind == QLatin1String("/dev/full")) {
            // The kind is itself the path here. The output lies outside the folder, so out.txt is
            // taken off the list.
            out = kind;
            expectedFiles.removeLast();
        } else if (kind == QLatin1String("character device")) {
            if (!RunAsRoot())
                QSKIP("making a device needs the superuser");
            // Device 1, 3 is the null device on Linux, so the export can write to it and succeed.
            // Even the superuser may be refused here, for example in a container, which skips the
            // row.
            if (::mknod(QFile::encodeName(out).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("cannot make a device here");
        } else if (kind == QLatin1String("/dev/stdout into a pipe") || kind == QLatin1String("stdout")) {
            // Standard output is reached in two ways, by the "-" argument and by the device's
            // path. Both must deliver the text to the pipe.
            out = kind == QLatin1String("stdout") ? QStringLiteral("-") : QStringLiteral("/dev/stdout");
            expectedFiles.removeLast();
        } else if (kind == QLatin1String("same path")) {
            out = input;
            expectedFiles.removeLast();
        } else if (kind == QLatin1String("hard link to the input")) {
            // A hard link has a path of its own and is no symbolic link, so resolving paths would
            // not reveal it as the input.
            QVERIFY(::link(QFile::encodeName(input).constData(), QFile::encodeName(out).constData()) == 0);
        } else if (kind == QLatin1String("stdout is the input")) {
            out = QStringLiteral("-"); // standard output is set to the input below
            expectedFiles.removeLast();
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out.txt")));
        } else if (kind == QLatin1String("missing folder")) {
            // The folder "no" is never made, and the final listing shows that the export did not
            // make it either.
            out = dir.filePath(QStringLiteral("no/out.txt"));
            expectedFiles.removeLast();
        } else if (kind == QLatin1String("read-only target")) {
            WriteAll(out, old);
            faults = std::make_unique<CFileFaults>(QStringLiteral(ZORVANE_FILE_FAULTS_PRELOAD));
            faults->DenyWrite(out);
        } else if (kind == QLatin1String("read-only folder") || kind == QLatin1String("full disk")) {
            const QString folder = dir.filePath(QStringLiteral("sub"));
            QVERIFY(QDir().mkdir(folder));
            out = folder + QStringLiteral("/out.txt");
            // The full disk row always needs a mount. The read-only folder row needs one only for
            // the superuser and otherwise uses the folder's permission bits.
            if (kind == QLatin1String("full disk") || RunAsRoot()) {
                if (!RunAsRoot())
                    QSKIP("mounting a small file system needs the superuser; the file size limit row stands in");
                // Permissions do not hold the superuser back; a read-only mount does.
                const bool full = kind == QLatin1String("full disk");
                mount = std::make_unique<CScratchMount>(folder, QStringLiteral("size=16k"));
                if (!mount->IsMounted())
                    QSKIP("cannot mount a small file system here");
                // Written after mounting, because a mount hides what the folder held before, and
                // before the disk is filled or made read-only, because afterwards the text could
                // not be written.
                WriteAll(out, old);
                if (full)
                    FillUp(folder + QStringLiteral("/filler"));
                else
                    QCOMPARE(QProcess::execute(QStringLiteral("mount"),
                                               {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder}),
                             0);
            } else {
                WriteAll(out, old);
                // 0555 stops names from being added or replaced in the folder, while out.txt keeps
                // its own permissions. The row expects a refusal all the same, with the old text
                // in place.
                QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
            }
            // out.txt lies inside sub here, so the outer folder shows only these two names, and
            // the contents of sub are checked on their own.
            expectedFiles = QStringList{QStringLiteral("d.zvn"), QStringLiteral("sub")};
        } else if (kind == QLatin1String("file size limit")) {
            WriteAll(out, old);
            sizeLimit = 100; // below the 676 bytes of the text
        }

        SRun run;
        if (kind == QLatin1String("stdout is the input")) {
            QProcess process;
            // Append opens the input without emptying it. With Truncate the drawing would be gone
            // before the program started, and the test would harm the file it means to check.
            process.setStandardOutputFile(input, QIODevice::Append);
            process.start(kCli, {QStringLiteral("export"), input, QStringLiteral("-o"), out});
            QVERIFY(process.waitForFinished(60000));
            run.exitCode = process.exitCode();
            run.err = process.readAllStandardError();
        } else {
            run = Run({QStringLiteral("export"), input, QStringLiteral("-o"), out}, {}, {}, sizeLimit);
        }
        QByteArray fromReader;
        // cat ends once the export has closed its end of the FIFO. The time limit turns a writer
        // that never closes it into a failure instead of a hang.
        if (reader) {
            QVERIFY(reader->waitForFinished(60000));
            fromReader = reader->readAllStandardOutput();
        }
        // Messages call "-" by the words "standard output" in this row. In the other rows the path
        // appears just as it was given.
        const QString shown = kind == QLatin1String("stdout is the input") ? QStringLiteral("standard output") : out;
        // The message is compared before the status, so a failure shows the program's own words
        // and not just two numbers.
        QCOMPARE(run.err, message.isEmpty() ? QByteArray() : message.arg(shown).toLocal8Bit());
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(ReadAll(input), WorkedExample()); // the input is never harmed

        if (kind == QLatin1String("new file") || kind == QLatin1String("regular file") ||
            kind == QLatin1String("250-byte name")) {
            QCOMPARE(ReadAll(out), text);
            // umask can only be read by setting it, so it is set to 0 and put back at once. With a
            // mask of 022 the expected mode is 0666 & ~022 = 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            QCOMPARE(ModeOf(out) & 07777, mode_t{0666} & ~mask); // as any new file is made
        } else if (kind == QLatin1String("mode and owner kept")) {
            QCOMPARE(ReadAll(out), text);
            QCOMPARE(ModeOf(out) & 07777, mode_t{0640});
            struct stat st {};
            // The superuser's run must leave the file with user 4321, to whom the set-up gave it.
            // Any other user couldn't give the file away, so there it still belongs to the one
            // running the test.
            QCOMPARE(::stat(QFile::encodeName(out).constData(), &st), 0);
            QCOMPARE(st.st_uid, RunAsRoot() ? uid_t{4321} : ::geteuid());
        } else if (kind == QLatin1String("symlink")) {
            // The link itself must still be a link: renaming a new file over out.txt would have
            // replaced it and left target.txt with the old text.
            QVERIFY(S_ISLNK(ModeOf(out)));
            QCOMPARE(ReadAll(dir.filePath(QStringLiteral("target.txt"))), text);
        } else if (kind == QLatin1String("dangling symlink")) {
            QVERIFY(S_ISLNK(ModeOf(out)));
            QCOMPARE(ReadAll(dir.filePath(QStringLiteral("sub/new.txt"))), text);
            // sub holds the new file and nothing else, so a temporary file made next to the link's
            // target must be gone as well.
            QCOMPARE(FilesIn(dir.filePath(QStringLiteral("sub"))), QStringList{QStringLiteral("new.txt")});
        } else if (kind == QLatin1String("dangling chain")) {
            QVERIFY(S_ISLNK(ModeOf(out)));
            QVERIFY(S_ISLNK(ModeOf(dir.filePath(QStringLiteral("link2")))));
            QCOMPARE(ReadAll(dir.filePath(QStringLiteral("end.txt"))), text);
        } else if (kind == QLatin1String("FIFO with a reader")) {
            QCOMPARE(fromReader, text);
            // The reader got the text and the FIFO is still a FIFO, so the export wrote into it
            // and did not put a regular file in its place.
            QVERIFY(S_ISFIFO(ModeOf(out)));
        } else if (kind == QLatin1String("/dev/null") || kind == QLatin1String("/dev/full") ||
                   kind == QLatin1String("character device")) {
            // An export that replaced its output by renaming would leave a regular file here
            // instead of the device.
            QVERIFY(S_ISCHR(ModeOf(out)));
        } else if (kind == QLatin1String("/dev/stdout into a pipe") || kind == QLatin1String("stdout")) {
            QCOMPARE(run.out, text);
        } else if (kind == QLatin1String("symlink to the input") || kind == QLatin1String("hard link to the input")) {
            // Read through the link, the file is still the drawing and not the text, so the
            // refusal came before anything was written.
            QCOMPARE(ReadAll(out), WorkedExample());
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QFileInfo(out).isDir());
        } else if (kind == QLatin1String("read-only target") || kind == QLatin1String("file size limit")) {
            QCOMPARE(ReadAll(out), old);
        } else if (kind == QLatin1String("read-only folder") || kind == QLatin1String("full disk")) {
            // After a refusal the old text is whole and its folder holds no temporary file. The
            // filler is the one extra name, and only on the full disk.
            QCOMPARE(ReadAll(out), old);
            QCOMPARE(FilesIn(QFileInfo(out).path()),
                     kind == QLatin1String("full disk")
                         ? (QStringList{QStringLiteral("filler"), QStringLiteral("out.txt")})
                         : QStringList{QStringLiteral("out.txt")});
        }
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("sub"))).constData(), 0755);
        // Nothing else is left behind: no temporary file, no replaced link.
        QCOMPARE(FilesIn(dir.path()), [&] {
            // The names were added in the order of the set-up, while FilesIn returns them sorted,
            // so the list is sorted before the comparison.
            QStringList files = expectedFiles;
            files.sort();
            files.removeDuplicates();
            return files;
        }());
    }

    // SIGKILL at any moment while writing over an existing output: the old file or the whole new
    // one is there afterwards, and where unnamed files work, nothing else but rarely a whole copy.
    void killedAtAnyMomentLeavesOldOrNew_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("import") << "import";
        QTest::newRow("export") << "export";
        QTest::newRow("render") << "render";
    }
    void killedAtAnyMomentLeavesOldOrNew() {
        QFETCH(QString, command);
        QTemporaryDir dir;
        // Inputs that take a little while: 750 kB of text, a 2000 x 1600 canvas of 1 x 1 cells.
        const QString text = dir.filePath(QStringLiteral("in.txt"));
        QByteArray line;
        // The codes run from 0x21 to 0x21 + 93 = 0x7E and then repeat: printable ASCII without the
        // space, so the import accepts the line.
        for (int i = 0; i < 1500; ++i)
            line.append(char(0x21 + i % 94));
        WriteAll(text, (line + '\n').repeated(500));
        const QString drawing = dir.filePath(QStringLiteral("in.zvn"));
        QCOMPARE(Run({QStringLiteral("import"), text, QStringLiteral("-o"), drawing, QStringLiteral("--cell"),
                      QStringLiteral("1x1"), QStringLiteral("--size"), QStringLiteral("2000x1600")})
                     .exitCode,
                 0);
        const QString out = dir.filePath(QStringLiteral("out"));
        // import reads the text file; export and render both read the drawing made from it, with
        // the same 1 x 1 cell that it was imported with.
        const QStringList args =
            command == QLatin1String("import")
                ? QStringList{command, text, QStringLiteral("-o"), out}
                : QStringList{
                      command, drawing, QStringLiteral("-o"), out, QStringLiteral("--cell"), QStringLiteral("1x1")};
        QCOMPARE(Run(args).exitCode, 0);
        // This output is the measure for the killed runs, which are compared with it byte for
        // byte, so the command must give the same bytes each time.
        const QByteArray fresh = ReadAll(out);
        const QByteArray old = "the old output";
        const bool unnamed = UnnamedFilesWork(dir.path());

        QElapsedTimer timer;
        timer.start();
        // The second run is the one timed, because it writes over an existing output as the killed
        // runs do. At least 1 ms is assumed, so that the random delay has a range.
        QCOMPARE(Run(args).exitCode, 0);
        const qint64 duration = std::max<qint64>(timer.elapsed(), 1);
        int killed = 0;
        int leftBehind = 0;
        for (int i = 0; i < 100; ++i) {
            // Puts the old text back in each round, since the round before may have ended with the
            // new output in place.
            WriteAll(out, old);
            QProcess process;
            process.start(kCli, args);
            QVERIFY(process.waitForStarted());
            // The upper bound is exclusive, so the + 1 lets the delay reach the full duration: for
            // 30 ms it is 0 to 30000 microseconds. The kill can thus fall anywhere from the start
            // to about the end of the run.
            QThread::usleep(QRandomGenerator::global()->bounded(static_cast<quint64>(duration) * 1000 + 1));
            ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
            QVERIFY(process.waitForFinished(60000));
            // A run that finished before the signal exits normally and is not counted. Its output
            // still has to pass the checks below.
            killed += process.exitStatus() == QProcess::CrashExit ? 1 : 0;
            const QByteArray now = ReadAll(out);
            // A partly written output equals neither text and fails here, as does a missing one.
            QVERIFY2(now == old || now == fresh, qPrintable(QStringLiteral("a %1-byte output").arg(now.size())));
            if (unnamed) {
                // The finished file needs a short-lived name of its own before it is renamed over
                // the output (a file system cannot link an unnamed file over a name). A kill between
                // those two steps leaves that name, holding the whole new output; at no other moment
                // is a name left, so it is rare.
                QStringList files = FilesIn(dir.path());
                // The two inputs and the output must still be there. What remains in the list
                // after this loop was left behind by the killed run.
                for (const QString& name : {QStringLiteral("in.txt"), QStringLiteral("in.zvn"), QStringLiteral("out")})
                    QVERIFY(files.removeOne(name));
                for (const QString& name : files) {
                    // A leftover must carry the program's own prefix and hold the complete output.
                    // It is then deleted, so that the next round counts only its own leftovers.
                    QVERIFY2(name.startsWith(QLatin1String(".zvn-")), qPrintable(name));
                    QCOMPARE(ReadAll(dir.filePath(name)), fresh);
                    QVERIFY(QFile::remove(dir.filePath(name)));
                    ++leftBehind;
                }
            }
        }
        qInfo("%d of 100 runs killed before their end, %d left a named copy", killed, leftBehind);
        // Five in a hundred is the most tolerated. More would mean that the finished file keeps
        // its temporary name for longer than a brief moment.
        QVERIFY2(leftBehind <= 5, qPrintable(QStringLiteral("%1 of 100 runs left a named copy").arg(leftBehind)));
    }

    // A device that never ends is refused at its first byte, at once and in little memory.
    void endlessDevicesAreRefusedAtLineOne_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("/dev/zero") << "/dev/zero";
        QTest::newRow("/dev/urandom") << "/dev/urandom";
    }
    void endlessDevicesAreRefusedAtLineOne() {
        QFETCH(QString, device);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out.zvn"));
        QProcess process;
#ifndef ZORVANE_SANITIZED // the sanitizers' shadow memory alone is far larger
        // The modifier runs in the child before the program is loaded, so the limit binds the
        // child alone and the test keeps its own memory.
        process.setChildProcessModifier([] {
            // 16 << 20 is 16777216 bytes, set as both the soft and the hard limit. An import that
            // gathered the endless input before checking it would run out of memory here.
            const rlimit limit{rlim_t{16} << 20, rlim_t{16} << 20}; // refused well within 16 MB of data
            ::setrlimit(RLIMIT_DATA, &limit);
        });
#endif
        process.start(kCli, {QStringLiteral("import"), device, QStringLiteral("-o"), out});
        QVERIFY(process.waitForFinished(60000));
        const QByteArray err = process.readAllStandardError();
        QCOMPARE(process.exitCode(), 1);
        // The column is left open, because random data may begin with printable bytes and be
        // refused a little further along the line.
        QVERIFY2(err.startsWith("zorvane-cli: " + device.toLocal8Bit() + ": line 1, column ") &&
                     err.contains("is neither a printable character nor a space"),
                 err.constData());
        // The refusal must come before the output is made, under its own name or a temporary one;
        // the listing below must be empty because the input lies outside the folder.
        QVERIFY(!QFile::exists(out));
        QCOMPARE(FilesIn(dir.path()), QStringList());
    }

    // Names reach the terminal escaped; a long text is refused by its size, in words, not as a document.
    void messagesAreSafeAndWorded() {
        QTemporaryDir dir;
        // The name holds a real escape character followed by a colour sequence, which a terminal
        // would act on if it were printed as it is. The file is never made, so the message about
        // the missing file has to quote the name.
        const QString name = dir.filePath(QStringLiteral("a\x1b[31mb.zvn"));
        const SRun escaped = Run({QStringLiteral("info"), name});
        QCOMPARE(escaped.exitCode, 1);
        // Only the end is compared, since the temporary folder's path comes before the name.
        QVERIFY2(escaped.err.endsWith("a\\x1b[31mb.zvn was not found.\n"), escaped.err.constData());
        QVERIFY(!escaped.err.contains('\x1b'));

        const QString text = dir.filePath(QStringLiteral("wide.txt"));
        WriteAll(text, "abc\n");
        // Two columns of 1073741824 pixels make 2147483648, one more than the limit of 2147483647,
        // so "b" at column 2 is the first character that doesn't fit. In height one line takes
        // exactly the limit.
        const SRun wide = Run({QStringLiteral("import"), text, QStringLiteral("-o"), dir.filePath("w.zvn"),
                               QStringLiteral("--cell"), QStringLiteral("1073741824x2147483647")});
        QCOMPARE(wide.exitCode, 1);
        QCOMPARE(wide.err, "zorvane-cli: " + text.toLocal8Bit() +
                               ": line 1, column 2: the text does not fit a canvas of at most 2147483647 pixels "
                               "each way (at most 1 column and 1 line of 1073741824 x 2147483647 cells)\n");
        QVERIFY(!QFile::exists(dir.filePath("w.zvn")));
    }

    // Help and version on an output that cannot take them: the reason, and exit status 1.
    void helpAndVersionSayWhyTheyFailed_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("message");
        // /dev/full can be opened, but a write to it fails as on a full disk. The failure
        // therefore appears only when the text is written out, and has to be noticed there.
        QTest::newRow("--help to /dev/full")
            << "--help" << false << QByteArray("zorvane-cli: Disk full while accessing standard output.\n");
        QTest::newRow("--version closed") << "--version" << true
                                          << QByteArray("zorvane-cli: An invalid file handle was associated with "
                                                        "standard output.\n");
    }
    void helpAndVersionSayWhyTheyFailed() {
        QFETCH(QString, option);
        QFETCH(bool, closed);
        QFETCH(QByteArray, message);
        QProcess process;
        // Closing the descriptor in the child means the program starts with no standard output at
        // all, which is a different error from a write that fails.
        if (closed)
            process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        else
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(kCli, {option});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        // The message arrives on standard error, which is still a pipe in both rows, and must
        // match whole, so no part of the help text may stray into it.
        QCOMPARE(process.readAllStandardError(), message);
    }
};

// Runs without an application object. That suffices here because the tests use QProcess's blocking
// waits and need no event loop.
QTEST_APPLESS_MAIN(TestOutputs)
#include "tst_outputs.moc"
