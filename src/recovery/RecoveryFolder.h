#pragma once

#include "core/DocumentError.h"
#include "core/Drawing.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <span>

// What a snapshot's companion file records about the drawing it holds.
struct SSnapshotInfo {
    QString path;  // the document's file, empty for a drawing never saved
    QString title; // the document's title, for a drawing without a file
    int width = 0;
    int height = 0;
    QDateTime time; // when the snapshot was taken (UTC)
    qint64 pid = 0; // the process that wrote it

    // The companion file's bytes, and back; false on anything that is not such a file.
    QByteArray ToBytes() const;
    static bool FromBytes(const QByteArray& bytes, SSnapshotInfo& info);
};

// A snapshot found at start-up: its name (the base of its two files) and, once read, its drawing.
struct SFoundSnapshot {
    QString name;
    SSnapshotInfo info;
    CDrawing drawing;
};

// A snapshot that could not be read, and why, in the reader's own words.
struct SDamagedSnapshot {
    QString name;
    QString message;
};

// The folder of recovery snapshots, $XDG_STATE_HOME/Zorvane/recovery (mode 0700), and this run's
// place in it.
//
// Each run of the program takes a run name ("<pid>-<random>") and holds an exclusive lock on the
// file "<run>.lock" for as long as it lives. Its snapshots are the pairs "<run>-<n>.zvn" (the
// drawing) and "<run>-<n>.info" (the companion file); every name is made here, never from user
// input. A snapshot whose run no longer holds its lock belongs to a run that has ended without
// cleaning up: only those are ever read, offered or removed by another run.
class CRecoveryFolder {
public:
    // The folder under the user's state folder ($XDG_STATE_HOME, usually ~/.local/state).
    static QString DefaultPath();

    explicit CRecoveryFolder(QString path = DefaultPath());
    ~CRecoveryFolder();
    CRecoveryFolder(const CRecoveryFolder&) = delete;
    CRecoveryFolder& operator=(const CRecoveryFolder&) = delete;

    QString Path() const { return m_strPath; }

    // Creates the folder (0700) and takes this run's lock; 0 or the errno of what failed. Until it
    // has succeeded no snapshot is written. Calling it again after success does nothing.
    int Open();
    bool IsOpen() const { return m_nLockFd >= 0; }
    // Removes this run's lock file and lets the lock go; the snapshots stay as they are.
    void Close();

    QString RunName() const { return m_strRun; }
    // A new snapshot name of this run.
    QString NewSnapshotName();
    QString DrawingFile(const QString& name) const { return m_strPath + u'/' + name + QStringLiteral(".zvn"); }
    QString InfoFile(const QString& name) const { return m_strPath + u'/' + name + QStringLiteral(".info"); }

    // Writes a snapshot's two files, each through a new file renamed over the old one: the companion
    // first, then the drawing. Safe to call from any thread.
    SDocError Write(const QString& name, const SSnapshotInfo& info, std::span<const CDrawPos> records) const;
    // True when the snapshot's drawing file reads back whole with that many records.
    bool IsWhole(const QString& name, std::size_t records) const;
    // Removes a snapshot's files. Safe to call from any thread.
    void Remove(const QString& name) const;

    // Removes every snapshot of this run (a clean exit).
    void RemoveOwnSnapshots() const;

    // True while the run that wrote the snapshot called name still holds its lock.
    bool IsOwnerAlive(const QString& name) const;

    // The snapshots of ended runs, read, oldest first. Those that cannot be read are moved into
    // "damaged/" and listed in damaged; a companion without its drawing is removed. Snapshots, temporary files and lock
    // files of ended runs older than maxAgeDays are removed first, and lock files of ended runs with nothing left.
    QList<SFoundSnapshot> CollectOrphans(QList<SDamagedSnapshot>& damaged, int maxAgeDays = 30);
    // Removes the named snapshots of ended runs, and any lock files of ended runs left bare.
    void Discard(const QList<SFoundSnapshot>& snapshots);
    // Lets go of the ended runs taken by CollectOrphans, so a later start can offer them again.
    void ReleaseOrphans();

private:
    QStringList OrphanNames() const;
    void RemoveExpired(int maxAgeDays);
    void RemoveBareLocks();
    void SetAside(const QString& name);
    static QString RunOf(const QString& name);
    QString LockFile(const QString& run) const { return m_strPath + u'/' + run + QStringLiteral(".lock"); }
    // Takes the lock of an ended run, so that no other run offers its snapshots meanwhile; false
    // while its owner lives (or another run has taken it).
    bool Claim(const QString& run);

    QString m_strPath;
    QString m_strRun;
    int m_nLockFd = -1;
    int m_nNext = 0;
    QHash<QString, int> m_claims; // ended runs taken by this one: run name -> lock descriptor
};
