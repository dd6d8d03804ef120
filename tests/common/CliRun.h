#pragma once

// The built zorvane-cli run to its end, and the files it reads and writes.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>

namespace ZorvaneTest {

inline const QString kCli = QStringLiteral(ZORVANE_BINARY_DIR "/src/cli/zorvane-cli");

struct SRun {
    int exitCode = -1; // -1 when the program did not end normally
    QByteArray out;
    QByteArray err;
};

// Runs the program with input on its standard input, in folder when one is given;
// fileSizeLimit (bytes, 0: none) caps what it may write to a file, as a full disk would;
// memoryLimit (bytes, 0: none) caps its address space, so a larger need fails as no memory.
inline SRun Run(const QStringList& args, const QByteArray& input = {}, const QString& folder = {},
                qint64 fileSizeLimit = 0, qint64 memoryLimit = 0) {
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    if (fileSizeLimit > 0 || memoryLimit > 0)
        process.setChildProcessModifier([fileSizeLimit, memoryLimit] {
            if (fileSizeLimit > 0) {
                const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
            }
            if (memoryLimit > 0) {
                const rlimit limit{static_cast<rlim_t>(memoryLimit), static_cast<rlim_t>(memoryLimit)};
                ::setrlimit(RLIMIT_AS, &limit);
            }
        });
    process.start(kCli, args);
    if (!process.waitForStarted())
        qFatal("zorvane-cli did not start");
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    SRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace ZorvaneTest
