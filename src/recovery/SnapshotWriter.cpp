#include "SnapshotWriter.h"

#include <cerrno>
#include <new>

CSnapshotWriter::CSnapshotWriter(WriteFn write, RemoveFn remove, DoneFn done)
    : m_write(std::move(write)), m_remove(std::move(remove)), m_done(std::move(done)), m_thread([this] { Run(); }) {}

CSnapshotWriter::~CSnapshotWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CSnapshotWriter::Write(SJob job) {
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(job), false});
    }
    m_wake.notify_one();
}

void CSnapshotWriter::Remove(const QString& name) {
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back({{name, {}, {}}, true});
    }
    m_wake.notify_one();
}

void CSnapshotWriter::WaitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_bBusy; });
}

void CSnapshotWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
        if (m_queue.empty()) // stopping, with everything done
            return;
        SQueued next = std::move(m_queue.front());
        m_queue.pop_front();
        m_bBusy = true;
        lock.unlock();
        // Nothing thrown here may end the program: a failure is a result, told and tried again.
        if (next.remove) {
            try {
                m_remove(next.job.name);
            } catch (...) { // a removal that failed leaves a snapshot the next start offers
            }
        } else {
            SDocError error;
            try {
                error = m_write(next.job);
            } catch (const std::bad_alloc&) {
                error = SDocError::FromWrite(EZvnError::NoMemory);
            } catch (...) {
                error = SDocError::FromErrno(EIO);
            }
            next.job.copy->result = error;
            next.job.copy->finished.store(true, std::memory_order_release);
            next.job.copy.reset(); // the copy is free for the next snapshot before anyone hears of it
            try {
                m_done(next.job.name, error);
            } catch (...) { // unheard, the result is still found where the interface thread looks next
            }
        }
        lock.lock();
        m_bBusy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}
