#pragma once

// A watch over a call that must not wait for a FIFO's writer. Were the call to wait, the watch
// opens the FIFO for writing after a while and closes it again, which lets the call go on, and
// remembers that it had to.

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ZorvaneTest {

// Makes a FIFO at path; false when the file system has none.
inline bool MakeFifo(const QString& path) { return ::mkfifo(path.toLocal8Bit().constData(), 0600) == 0; }

class CFifoWatch {
public:
    explicit CFifoWatch(const QString& fifo, std::chrono::seconds patience = std::chrono::seconds(20))
        : m_path(fifo.toLocal8Bit()), m_thread([this, patience] {
              std::unique_lock lock(m_mutex);
              if (m_done.wait_for(lock, patience, [this] { return m_bStop; }))
                  return;
              // Opening the writing end succeeds only while a reader has the FIFO open: the call is waiting.
              const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) {
                  m_bReleased = true;
                  ::close(fd);
              }
          }) {}
    ~CFifoWatch() { Stop(); }
    CFifoWatch(const CFifoWatch&) = delete;
    CFifoWatch& operator=(const CFifoWatch&) = delete;

    // Ends the watch; true when the call had to be let go on.
    bool Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_bReleased;
    }

private:
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bStop = false;
    std::atomic<bool> m_bReleased{false};
    std::thread m_thread;
};

} // namespace ZorvaneTest
