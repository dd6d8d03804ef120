#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_bUnnamedAllowed{true};

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The link's text, or an errno.
int ReadLink(const std::string& path, std::string& out) {
    char text[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
    if (n < 0)
        return errno;
    if (static_cast<std::size_t>(n) == sizeof text)
        return ENAMETOOLONG;
    out.assign(text, static_cast<std::size_t>(n));
    return 0;
}

// Where an output at path goes. For a path that exists, st is filled: a non-regular file is written
// through path itself (the kernel follows links, /proc's included), a regular file is replaced at
// its real path. For a path that does not exist, a chain of links is followed by hand to the name
// at its dangling end, which is created.
int ChooseTarget(const std::string& path, std::string& target, bool& exists, struct stat& st) {
    if (::stat(path.c_str(), &st) == 0) {
        exists = true;
        struct stat own {};
        if (!S_ISREG(st.st_mode) || (::lstat(path.c_str(), &own) == 0 && !S_ISLNK(own.st_mode))) {
            target = path;
            return 0;
        }
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved))
            return errno;
        target = resolved;
        return 0;
    }
    if (errno != ENOENT)
        return errno;
    exists = false;
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat own {};
        if (::lstat(at.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) {
            target = at;
            return 0;
        }
        std::string link;
        if (const int error = ReadLink(at, link); error != 0)
            return error;
        at = link.starts_with('/') ? link : DirectoryOf(at) + "/" + link;
    }
    return ELOOP;
}

// A short name in folder that no file has yet: ".zvn-" and six letters or digits, so even a target
// name of the longest length allowed leaves room for it.
std::string TemporaryName(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(::getpid()) << 32) ^ (counter++ * 0x9E3779B97F4A7C15ULL);
    mix ^= mix >> 31;
    mix *= 0xBF58476D1CE4E5B9ULL;
    mix ^= mix >> 29;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = folder + "/.zvn-";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[mix % 36];
        mix /= 36;
    }
    return name;
}

bool ProcFdAvailable() { return ::access("/proc/self/fd", X_OK) == 0; }

} // namespace

void CAtomicFile::SetUnnamedTemporaryAllowed(bool allowed) { g_bUnnamedAllowed = allowed; }

int CAtomicFile::Open(const std::string& path) {
    Discard();
    std::string target;
    bool exists = false;
    struct stat st {};
    if (const int error = ChooseTarget(path, target, exists, st); error != 0)
        return error;
    if (exists && S_ISDIR(st.st_mode))
        return EISDIR;
    if (exists && !S_ISREG(st.st_mode)) {
        // A device, a FIFO or the like: written into, never replaced.
        do
            m_fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            return errno;
        m_bInPlace = true;
        m_bOwnsDescriptor = true;
        return 0;
    }
    // A file that may not be written is not replaced either, though its folder would allow it.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    m_bReplacing = exists;
    m_nMode = st.st_mode & 07777;
    m_nOwner = st.st_uid;
    m_nGroup = st.st_gid;
    return OpenReplacement(target);
}

int CAtomicFile::OpenReplacement(const std::string& target) {
    m_strFolder = DirectoryOf(target);
    const std::string& folder = m_strFolder;
    m_strTarget = target;
    m_bOwnsDescriptor = true;
    if (g_bUnnamedAllowed && ProcFdAvailable()) {
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_bUnnamed = true;
            return 0;
        }
        // Only a file system without unnamed files falls back; any other refusal is the answer.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName(folder);
        m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_strTemporary = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int CAtomicFile::OpenDescriptor(int fd) {
    Discard();
    m_fd = fd;
    m_bInPlace = true;
    m_bOwnsDescriptor = false;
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
    if (m_bInPlace) {
        if (m_bOwnsDescriptor && ::close(m_fd) != 0)
            error = errno;
        m_fd = -1;
        m_bInPlace = false;
        return error;
    }
    if (m_bReplacing) { // best effort: the owner first, as a change of owner clears set-id bits
        [[maybe_unused]] const int owned = ::fchown(m_fd, m_nOwner, m_nGroup);
        ::fchmod(m_fd, static_cast<mode_t>(m_nMode));
    }
    if (::fsync(m_fd) != 0)
        error = errno;
    bool inPlace = false; // the new file already has the target's name
    if (error == 0 && m_bUnnamed) {
        // The unnamed file gets a name at last: the target itself when there was none, else a short
        // temporary one that the rename below puts in place.
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        if (!m_bReplacing && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_strTarget.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            inPlace = true;
        } else if (!m_bReplacing && errno != EEXIST) {
            error = errno;
        } else {
            for (int attempt = 0; attempt < 100; ++attempt) {
                const std::string name = TemporaryName(m_strFolder);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                    m_strTemporary = name;
                    break;
                }
                if (errno != EEXIST) {
                    error = errno;
                    break;
                }
            }
            if (error == 0 && m_strTemporary.empty())
                error = EEXIST;
        }
    }
    // A failed close can report a lost write.
    if (::close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    if (error == 0 && !inPlace && ::rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0)
        error = errno;
    if (error != 0) {
        Discard();
        return error;
    }
    m_strTemporary.clear();
    // The new name is made durable too; a folder that cannot be synced loses nothing written.
    const int folder = ::open(m_strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    m_strTarget.clear();
    m_strFolder.clear();
    return 0;
}

void CAtomicFile::Discard() {
    if (m_fd >= 0 && m_bOwnsDescriptor)
        ::close(m_fd);
    m_fd = -1;
    m_bInPlace = false;
    m_bUnnamed = false;
    m_bReplacing = false;
    if (!m_strTemporary.empty()) {
        ::unlink(m_strTemporary.c_str());
        m_strTemporary.clear();
    }
    m_strTarget.clear();
    m_strFolder.clear();
}

bool IsSameRegularFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<std::uint64_t> FreeSpaceFor(const std::string& path) {
    struct stat st {};
    std::string where = path;
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return std::nullopt;
    } else {
        // A new file: its folder's file system (a dangling link's target is not looked for).
        const std::size_t slash = path.rfind('/');
        where = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    struct statvfs fs {};
    if (::statvfs(where.c_str(), &fs) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}
