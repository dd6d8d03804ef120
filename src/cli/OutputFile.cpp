#include "OutputFile.h"

#include "core/FileError.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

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

// A symbolic link keeps pointing where it did: its target is what gets replaced.
std::string ResolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
    const std::string stem = DirectoryOf(target) + "/." + FileNameOf(target) + ".";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%06lx%04x",
                      static_cast<unsigned long>(now.tv_nsec) & 0xFFFFFFUL,
                      (static_cast<unsigned>(::getpid()) * 31U + attempt) & 0xFFFFU);
        temporary = stem + suffix;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

int WriteAll(int fd, const char* data, std::size_t size) {
    while (size != 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

COutputFile::~COutputFile() {
    Discard();
}

bool COutputFile::Open(const std::string& path) {
    m_buffer = std::make_unique<char[]>(kBufferSize);
    if (IsStandardOutput(path)) {
        m_bStdout = true;
        m_strPath = "standard output";
        m_fd = STDOUT_FILENO;
        return true;
    }
    m_strPath = path;
    m_strTarget = ResolveTarget(path);
    struct stat existing {};
    const bool replacing = ::stat(m_strTarget.c_str(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode))
        return Fail(EISDIR);
    m_fd = CreateTemporaryBeside(m_strTarget, m_strTemporary);
    if (m_fd < 0) {
        m_strTemporary.clear();
        return Fail(errno);
    }
    if (replacing)
        ::fchmod(m_fd, existing.st_mode & 07777); // best effort: the new file keeps the old one's permissions
    return true;
}

void COutputFile::Write(const void* data, std::size_t size) {
    if (m_nWriteError != 0)
        return;
    const auto* bytes = static_cast<const char*>(data);
    if (m_nUsed + size > kBufferSize) {
        Flush();
        if (size >= kBufferSize) {
            if (m_nWriteError == 0)
                m_nWriteError = WriteAll(m_fd, bytes, size);
            return;
        }
    }
    std::memcpy(m_buffer.get() + m_nUsed, bytes, size);
    m_nUsed += size;
}

void COutputFile::Flush() {
    if (m_nWriteError == 0 && m_nUsed != 0)
        m_nWriteError = WriteAll(m_fd, m_buffer.get(), m_nUsed);
    m_nUsed = 0;
}

bool COutputFile::Commit() {
    Flush();
    if (m_nWriteError != 0)
        return Fail(m_nWriteError);
    if (m_bStdout)
        return true;
    if (::fsync(m_fd) != 0)
        return Fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail(errno);
    if (::rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0)
        return Fail(errno);
    m_strTemporary.clear();
    return true;
}

bool COutputFile::Fail(int error) {
    m_strError = FileErrorText(FileErrorFromErrno(error), m_strPath);
    Discard();
    return false;
}

void COutputFile::Discard() {
    if (m_bStdout)
        return;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_strTemporary.empty()) {
        ::unlink(m_strTemporary.c_str());
        m_strTemporary.clear();
    }
}
