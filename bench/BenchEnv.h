#pragma once

// The benchmarks' own per-user folders: settings, state (recovery snapshots), data (the desktop's list of
// recent files) and a session bus address that leads nowhere, all in a temporary folder that lives for the
// run. Set before the QApplication exists; the user's own files and session are never touched.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

inline void UsePrivateHome() {
    static QTemporaryDir home;
    const auto under = [](const char* name) { return QFile::encodeName(home.filePath(QString::fromLatin1(name))); };
    qputenv("XDG_CONFIG_HOME", under("config"));
    qputenv("XDG_STATE_HOME", under("state"));
    qputenv("XDG_DATA_HOME", under("data"));
    qputenv("XDG_CACHE_HOME", under("cache"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + under("no-bus"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The main of a benchmark of the program's windows: private folders, an application, the benchmarks.
inline int RunWindowBenchmarks(int argc, char** argv) {
    UsePrivateHome();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
