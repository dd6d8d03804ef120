#pragma once

// Read-only files and folders for a test, whoever runs it: while a CFileFaults lives, the file
// calls of this program (when it links FileFaults.cpp) and of the programs it starts (through the
// preload library, when one is given) refuse with EACCES to write the files and to create in the
// folders it names. The superuser, whom permissions do not stop, sees the same refusals.

#include <QByteArray>
#include <QFile>
#include <QString>

class CFileFaults {
public:
    explicit CFileFaults(const QString& preloadLibrary = QString())
        : m_oldFaults(qgetenv(kVariable)), m_oldPreload(qgetenv("LD_PRELOAD")), m_oldAsan(qgetenv("ASAN_OPTIONS")),
          m_bHadFaults(qEnvironmentVariableIsSet(kVariable)), m_bHadPreload(qEnvironmentVariableIsSet("LD_PRELOAD")),
          m_bHadAsan(qEnvironmentVariableIsSet("ASAN_OPTIONS")) {
        if (preloadLibrary.isEmpty())
            return;
        qputenv("LD_PRELOAD", QFile::encodeName(preloadLibrary));
        // A sanitized program started with another library preloaded would refuse to run.
        qputenv("ASAN_OPTIONS", m_oldAsan + (m_oldAsan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    }
    ~CFileFaults() {
        Restore(kVariable, m_bHadFaults, m_oldFaults);
        Restore("LD_PRELOAD", m_bHadPreload, m_oldPreload);
        Restore("ASAN_OPTIONS", m_bHadAsan, m_oldAsan);
    }
    CFileFaults(const CFileFaults&) = delete;
    CFileFaults& operator=(const CFileFaults&) = delete;

    // The file may not be written: asking for write access or opening it for writing fails.
    void DenyWrite(const QString& file) { Add("write:", file); }
    // Nothing may be created in the folder: no new file, no link and no rename into it.
    void DenyCreate(const QString& folder) { Add("create:", folder); }

private:
    static constexpr const char* kVariable = "ZORVANE_TEST_FILE_FAULTS";

    void Add(const char* kind, const QString& path) {
        QByteArray faults = qgetenv(kVariable);
        if (!faults.isEmpty())
            faults += '\n';
        qputenv(kVariable, faults + kind + QFile::encodeName(path));
    }
    static void Restore(const char* name, bool had, const QByteArray& value) {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QByteArray m_oldFaults;
    QByteArray m_oldPreload;
    QByteArray m_oldAsan;
    bool m_bHadFaults;
    bool m_bHadPreload;
    bool m_bHadAsan;
};
