#pragma once

#include "RecoveryFolder.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Writes and removes snapshots on a thread of its own, one job after the other in the order they
// were given, so the interface thread only ever copies records, and two writes of one snapshot, or
// a write and the removal that follows it, never overlap.
class CSnapshotWriter {
public:
    // The records of one document copied on the interface thread, and what became of their last
    // write. The interface thread reads result only once finished is true.
    struct SCopy {
        std::vector<CDrawPos> records;
        SDocError result;
        std::atomic<bool> finished{true};
    };
    // One snapshot to write: the copy and its companion file.
    struct SJob {
        QString name;
        SSnapshotInfo info;
        std::shared_ptr<SCopy> copy;
    };
    using WriteFn = std::function<SDocError(const SJob& job)>;
    using RemoveFn = std::function<void(const QString& name)>;
    // Told on the writer's thread of every write finished, with its error (none on success). What
    // the write or this call throw is caught: running out of memory is a write's failure.
    using DoneFn = std::function<void(const QString& name, const SDocError& error)>;

    CSnapshotWriter(WriteFn write, RemoveFn remove, DoneFn done);
    // Finishes every job given, then stops the thread.
    ~CSnapshotWriter();
    CSnapshotWriter(const CSnapshotWriter&) = delete;
    CSnapshotWriter& operator=(const CSnapshotWriter&) = delete;

    void Write(SJob job);
    void Remove(const QString& name);
    // Returns once every job given so far is done.
    void WaitIdle();

private:
    struct SQueued {
        SJob job;
        bool remove = false;
    };
    void Run();

    WriteFn m_write;
    RemoveFn m_remove;
    DoneFn m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake; // a job arrived, or the thread is to stop
    std::condition_variable m_idle; // the queue ran empty
    std::deque<SQueued> m_queue;
    bool m_bBusy = false;
    bool m_bStop = false;
    std::thread m_thread;
};
