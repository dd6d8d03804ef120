#pragma once

#include "core/DocumentError.h"
#include "core/Drawing.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <span>

// What a snapshot's companion file records about the drawing it holds.
struct SSnapshotInfo {
    QString path;  // the document's file, empty for a drawing never saved
    QString title; // the document's title, for a drawing without a file
    int width = 0;
    int height = 0;
    QDateTime time;   // when the snapshot was taken (UTC)
    qint64 pid = 0;   // the process that wrote it
    QString proposed; // where Save As proposes to keep a drawing without a file, if anywhere
    QString replaces; // the ended run's snapshot this one recovers, which goes once this one is whole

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
    bool deleted = false; // could not be moved aside, so deleted instead
};

class CAtomicFile;

// The folder of recovery snapshots, $XDG_STATE_HOME/Zorvane/recovery (mode 0700), and this run's
// place in it.
//
// Each run of the program takes a run name ("<pid>-<8 hex digits>") and holds an exclusive lock on
// the file "<run>.lock" for as long as it lives. Its snapshots are the pairs "<run>-<n>.zvn" (the
// drawing) and "<run>-<n>.info" (the companion file), and its writes in progress the temporary
// files ".<run>.<6 letters or digits>". A snapshot whose run no longer holds its lock belongs to a
// run that has ended without cleaning up: only those are ever read, offered or removed by another
// run, and only while this run holds the folder's claim lock ("claims.lock"), taken once for all the
// ended runs it has found: an ended run's own lock is only tried and let go at once, so no descriptor
// is held per ended run.
//
// Nothing in the folder is trusted beyond its name: the folder itself must be a real folder of this
// user (a link, or a folder of somebody else, is refused and left as it is), reached from the state
// folder's parent (or from /) without following a link on the way, every file is reached
// through the folder's descriptor without following links, files that are not plain files are never
// read, and only names of the forms above are ever removed or moved.
class CRecoveryFolder {
public:
    // The folder under the user's state folder ($XDG_STATE_HOME, usually ~/.local/state).
    static QString DefaultPath();

    explicit CRecoveryFolder(QString path = DefaultPath());
    ~CRecoveryFolder();
    CRecoveryFolder(const CRecoveryFolder&) = delete;
    CRecoveryFolder& operator=(const CRecoveryFolder&) = delete;

    QString Path() const { return m_strPath; }

    // Creates the folder (0700; an existing one of ours is only narrowed to 0700 when it lets others in)
    // and takes this run's lock; 0 or the errno of what failed. Until it
    // has succeeded no snapshot is written. Calling it again after success does nothing.
    int Open();
    bool IsOpen() const { return m_nLockFd >= 0; }
    // Removes this run's lock file and lets the lock go; the snapshots stay as they are.
    void Close();

    // A new snapshot name of this run.
    QString NewSnapshotName();
    // The paths of a snapshot's files, as messages name them.
    QString DrawingFile(const QString& name) const { return m_strPath + u'/' + name + QStringLiteral(".zvn"); }
    QString InfoFile(const QString& name) const { return m_strPath + u'/' + name + QStringLiteral(".info"); }

    // Opens the output for the file of the open folder called fileName, its temporary files named
    // for this run; 0 or the errno. Safe to call from any thread.
    int OpenFile(CAtomicFile& file, const QString& fileName) const;
    // Writes a snapshot's two files, each through a new file renamed over the old one: the companion
    // first, then the drawing. Safe to call from any thread.
    SDocError Write(const QString& name, const SSnapshotInfo& info, std::span<const CDrawPos> records) const;
    // True when the snapshot's drawing file reads back whole with that many records.
    bool IsWhole(const QString& name, std::size_t records) const;
    // Removes a snapshot's files. Safe to call from any thread.
    void Remove(const QString& name) const;

    // Removes every snapshot of this run (a clean exit).
    void RemoveOwnSnapshots() const;

    // The snapshots of ended runs, their companion files read, oldest first; their drawings are
    // read only by ReadDrawing. Those whose companion cannot be read, or whose files are not plain
    // files, are moved into "damaged/" and listed in damaged; a companion without its drawing is
    // removed. Before that, the temporary files of ended runs are removed, and their snapshots older
    // than maxAgeDays; lock files of ended runs with nothing left go, and so do bare lock files older
    // than maxAgeDays (a younger one may belong to a run that is just starting).
    // A lack of descriptors or memory is never damage: what could not be listed or read stays, and
    // ShortOf tells why.
    QList<SFoundSnapshot> CollectOrphans(QList<SDamagedSnapshot>& damaged, int maxAgeDays = 30);
    // EMFILE, ENFILE or ENOMEM when the last CollectOrphans could not open, list or read everything
    // for lack of it, else 0.
    int ShortOf() const { return m_nShortOf; }
    // Reads the drawing of a snapshot found by CollectOrphans.
    SDocError ReadDrawing(const QString& name, CDrawing& drawing) const;
    // Moves a snapshot of an ended run into "damaged/", or removes it where that fails; true when moved.
    bool SetAside(const QString& name);
    // Removes a snapshot of an ended run taken by CollectOrphans.
    void RemoveOrphan(const QString& name);
    // Removes the named snapshots of ended runs, and the lock files of ended runs left bare, then
    // lets go of the ended runs.
    void Discard(const QList<SFoundSnapshot>& snapshots);
    // Lets go of the ended runs taken by CollectOrphans, so a later start can offer them again.
    void ReleaseOrphans();

private:
    // Opens the folder (creating it when asked); 0 or the errno.
    int OpenFolder(bool create);
    // The names in the folder; on failure none, and the errno in error.
    QStringList Entries(int* error = nullptr) const;
    // Takes an ended run, so that no other run offers its snapshots meanwhile: the folder's claim lock
    // held, and the run's own lock free. False while its owner lives (or another run has taken it).
    bool Claim(const QString& run);
    bool IsClaimed(const QString& run) const { return m_claims.contains(run); }
    // Notes an errno that means a lack of descriptors or memory; true when it was one.
    bool NoteShortage(int error);
    void RemoveExpired(int maxAgeDays);
    void RemoveBareLocks(int maxAgeDays);
    // The path of a file of the open folder, through its descriptor.
    std::string At(const QString& fileName) const;

    QString m_strPath;
    QString m_strRun;
    int m_nFolderFd = -1;
    int m_nLockFd = -1;
    int m_nNext = 0;
    int m_nMaxAgeDays = 30;
    int m_nClaimFd = -1;    // the folder's claim lock, held while m_claims is not empty
    int m_nShortOf = 0;     // see ShortOf
    QSet<QString> m_claims; // ended runs taken by this one
};
