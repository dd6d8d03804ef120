#pragma once

#include "RecoveryFolder.h"
#include "SnapshotWriter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class CZorvaneDoc;

// Keeps a snapshot of every modified drawing in the recovery folder, so that a crash, a kill or a
// power cut loses at most the last seconds of work, and offers the snapshots of an ended run back
// at the next start.
//
// A change starts the snapshot delay; when it runs out the records of every changed document are
// copied on the interface thread, in runs of living records, into a buffer kept per document: once
// that buffer has grown to the drawing's size, a snapshot costs one copy of its bytes and no
// allocation. The snapshot writer's thread writes them. A document whose previous snapshot is
// still being written waits for it. Saving, closing and a clean exit remove the snapshots; the end
// of the run by a signal, or a session that ends without questions, writes them all at once instead
// and keeps them.
class CRecovery : public QObject {
    Q_OBJECT
public:
    // The longest time a change waits for its snapshot, in milliseconds.
    static constexpr int kDefaultDelay = 2000;
    // Snapshots older than this are removed at start.
    static constexpr int kMaxAgeDays = 30;

    // The way a snapshot reaches the disk; tests put a failing one in its place.
    using WriteFn = CSnapshotWriter::WriteFn;

    explicit CRecovery(const QString& folder = CRecoveryFolder::DefaultPath(), int delayMs = kDefaultDelay,
                       WriteFn write = {});
    ~CRecovery() override;

    CRecoveryFolder& Folder() { return m_folder; }

    // Follows a document for its whole life: snapshots while it is modified, none once it is saved,
    // answered "No" or closed.
    void Watch(CZorvaneDoc* doc);

    // Copies the records of doc now and hands them to the writer; the interface thread's whole share
    // of a snapshot. False when it waits for an earlier write of the same document, or failed.
    bool TakeSnapshot(CZorvaneDoc* doc);
    // Writes the snapshots of every modified document and returns once they are on disk.
    void WriteAllNow();
    // Returns once every snapshot handed to the writer so far is written.
    void WaitForWriter() { m_writer.WaitIdle(); }
    // The session ends without questions: writes every snapshot now and keeps them all, through
    // the exit that follows.
    void KeepAtExit();
    // A clean exit: removes this run's snapshots (unless they are to be kept) and its lock.
    void Finish();

    // Opens one recovered drawing as a document; gives null when that failed.
    using OpenFn = std::function<CZorvaneDoc*(SFoundSnapshot& snapshot)>;
    // At start: reports the damaged snapshots of ended runs, then asks whether to recover the others.
    // Asked again at the user's request while copies wait.
    void OfferRestore(const OpenFn& open);
    // True while the copies the last question offered wait, neither recovered nor deleted (Later,
    // an unchecked drawing, Keep, a drawing that could not be opened).
    bool CopiesWait() const { return m_bCopiesWait; }

    // The question asked at start when n drawings can be recovered, and how it lists each of them.
    static QString RestoreQuestion(qsizetype n);
    static QString RestoreItem(const SSnapshotInfo& info);

private:
    struct SDocState {
        QPointer<CZorvaneDoc> doc;
        QString name;                                 // the snapshot's name, made at the first one
        std::shared_ptr<CSnapshotWriter::SCopy> copy; // kept, so its memory serves the next snapshot
        bool dirty = false;                           // changed since the last copy
        bool busy = false;                            // a write of its records is queued or running
        bool onDisk = false;                          // a snapshot may exist
        bool failureReported = false;                 // its failure has been told and nothing has succeeded since
    };

    void OnChanged(CZorvaneDoc* doc);
    void OnSaved(CZorvaneDoc* doc);
    void OnDocumentGone(QObject* doc);
    void OnDelay();
    // Takes note of every write that has finished.
    void OnWritten();
    void Collect(SDocState& state);
    // True once the document's last snapshot is whole on disk.
    bool IsSafe(SDocState& state);
    bool Copy(SDocState& state);
    void RemoveSnapshot(SDocState& state);
    void ReportFailure(const SDocError& error, const QString& file, bool& reported);
    void ReportDamaged(const QList<SDamagedSnapshot>& damaged);
    // Opens the drawings; gives how many of them no longer wait (recovered, or set aside as damaged).
    qsizetype Recover(QList<SFoundSnapshot>& found, const OpenFn& open);
    // Asked before the checked drawings' copies are deleted, naming them; true to go ahead.
    static bool ConfirmDiscard(const QList<SFoundSnapshot>& chosen);

    CRecoveryFolder m_folder;
    QHash<QObject*, SDocState> m_docs;
    QTimer m_delay;
    bool m_bFolderFailureReported = false;
    bool m_bKeep = false; // the session has ended without questions
    bool m_bCopiesWait = false;
    CSnapshotWriter m_writer; // last: stopped before anything it reports to goes
};
