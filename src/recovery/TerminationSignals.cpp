#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The end the handler writes to; -1 while there is none. Atomic, as the handler may run on any
// thread while the object goes.
std::atomic<int> g_writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
int g_readFd = -1;
constexpr int kSignals[] = {SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(kSignals)];
bool g_installed[std::size(kSignals)] = {};

void OnSignal(int signalNumber) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: when the event loop has not read the earlier ones yet, this one is dropped; one
    // is enough to end the program.
    if (const int fd = g_writeFd.load(); fd >= 0) [[maybe_unused]]
        const ssize_t n = ::write(fd, &byte, 1);
    errno = saved;
}

} // namespace

CTerminationSignals::CTerminationSignals(QObject* parent) : QObject(parent) {
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    g_readFd = fds[1];
    g_writeFd = fds[0];
    m_pNotifier = new QSocketNotifier(g_readFd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CTerminationSignals::OnReadable);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        // A signal the program was started with ignored (nohup) stays ignored.
        if (::sigaction(kSignals[i], nullptr, &g_previous[i]) != 0 || g_previous[i].sa_handler == SIG_IGN)
            continue;
        g_installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

CTerminationSignals::~CTerminationSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (g_installed[i]) {
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
            g_installed[i] = false;
        }
    delete m_pNotifier;
    if (const int fd = g_writeFd.exchange(-1); fd >= 0)
        ::close(fd);
    if (g_readFd >= 0) {
        ::close(g_readFd);
        g_readFd = -1;
    }
}

void CTerminationSignals::OnReadable() {
    unsigned char bytes[64];
    const ssize_t n = ::read(g_readFd, bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i)
        emit received(bytes[i]);
}

void CTerminationSignals::EndBy(int signalNumber) {
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
    std::_Exit(128 + signalNumber); // in case the signal is blocked
}
