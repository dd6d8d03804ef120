#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file replaced: the target of a symbolic link, else the path itself.
std::string ResolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Creates a new, empty file beside target; gives its descriptor or -1 with errno set.
int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = DirectoryOf(target) + "/." + FileNameOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%06x%04x", static_cast<unsigned>(now.tv_nsec) & 0xFFFFFFU,
                      (static_cast<unsigned>(::getpid()) * 31U + counter++) & 0xFFFFU);
        temporary = stem + suffix;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

int WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size != 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int CAtomicFile::Open(const std::string& path) {
    Discard();
    m_strTarget = ResolveTarget(path);
    struct stat existing {};
    const bool replacing = ::stat(m_strTarget.c_str(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode))
        return EISDIR;
    m_fd = CreateTemporaryBeside(m_strTarget, m_strTemporary);
    if (m_fd < 0) {
        const int error = errno;
        m_strTemporary.clear();
        return error;
    }
    if (replacing)
        ::fchmod(m_fd, existing.st_mode & 07777); // best effort, as the old file had them
    return 0;
}

int CAtomicFile::Write(const void* data, std::size_t size) {
    if (m_fd < 0)
        return EBADF;
    const int error = WriteAll(m_fd, data, size);
    if (error != 0)
        Discard();
    return error;
}

int CAtomicFile::Commit() {
    if (m_fd < 0)
        return EBADF;
    int error = 0;
    if (::fsync(m_fd) != 0)
        error = errno;
    const int fd = m_fd;
    m_fd = -1;
    // A failed close can report a lost write.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0)
        error = errno;
    if (error != 0) {
        Discard();
        return error;
    }
    m_strTemporary.clear();
    return 0;
}

void CAtomicFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_strTemporary.empty()) {
        ::unlink(m_strTemporary.c_str());
        m_strTemporary.clear();
    }
}
