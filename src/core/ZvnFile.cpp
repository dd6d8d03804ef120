#include "ZvnFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Closes the descriptor on every way out.
class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    // Closes now, giving the errno of a failed close (which can report a lost write), or 0.
    int Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// 0, or the errno of the failure.
int ReadAll(int fd, unsigned char* out, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break; // the file shrank meanwhile: what was read is the file
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int WriteAll(int fd, const unsigned char* data, std::size_t size) {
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

std::unique_ptr<unsigned char[]> Allocate(std::size_t size) {
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size == 0 ? 1 : size]);
}

// Reads a pipe or a device, whose size is not known in advance.
SDocError ReadStream(int fd, SFileBytes& out) {
    std::vector<unsigned char> bytes;
    try {
        unsigned char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return SDocError::FromErrno(errno);
            }
            if (n == 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
    } catch (const std::bad_alloc&) {
        return SDocError::FromRead(EZvnError::NoMemory);
    }
    out.data = Allocate(bytes.size());
    if (!out.data)
        return SDocError::FromRead(EZvnError::NoMemory);
    std::copy(bytes.begin(), bytes.end(), out.data.get());
    out.size = bytes.size();
    return {};
}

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

// The file a save replaces: the target of a symbolic link, else the path itself.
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

SDocError WriteInto(int fd, const CDrawing& drawing) {
    CZvnWriter writer(drawing);
    if (const EZvnError error = writer.Check(); error != EZvnError::None)
        return SDocError::FromWrite(error);
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const auto buffer = Allocate(kChunk);
    if (!buffer)
        return SDocError::FromWrite(EZvnError::NoMemory);
    while (!writer.Done()) {
        const std::size_t n = writer.Fill(buffer.get(), kChunk);
        if (const int error = WriteAll(fd, buffer.get(), n); error != 0)
            return SDocError::FromErrno(error);
    }
    return {};
}

} // namespace

SDocError ReadWholeFile(const std::string& path, SFileBytes& out) {
    out = {};
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return SDocError::FromErrno(errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return SDocError::FromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return SDocError::FromErrno(EISDIR);
    if (!S_ISREG(st.st_mode))
        return ReadStream(fd.Get(), out);
    const auto size = static_cast<std::size_t>(st.st_size);
    out.data = Allocate(size);
    if (!out.data)
        return SDocError::FromRead(EZvnError::NoMemory);
    if (const int error = ReadAll(fd.Get(), out.data.get(), size, out.size); error != 0)
        return SDocError::FromErrno(error);
    return {};
}

namespace {

// A file read through the codec's window; remembers why a read failed.
class CFdSource : public IZvnByteSource {
public:
    CFdSource(int fd, std::uint64_t size) : m_fd(fd), m_nSize(size) {}
    std::ptrdiff_t Read(unsigned char* out, std::size_t capacity) override {
        for (;;) {
            const ssize_t n = ::read(m_fd, out, capacity);
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                m_nError = errno;
                return -1;
            }
        }
    }
    std::uint64_t SizeHint() const override { return m_nSize; }
    int Error() const { return m_nError; }

private:
    int m_fd;
    std::uint64_t m_nSize;
    int m_nError = 0;
};

// Checks a file just opened for reading: a folder is refused; size is 0 when not a plain file.
SDocError CheckOpened(const CFd& fd, std::uint64_t& size) {
    if (fd.Get() < 0)
        return SDocError::FromErrno(errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return SDocError::FromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return SDocError::FromErrno(EISDIR);
    size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    return {};
}

} // namespace

SZvnFileRead ReadZvnFile(const std::string& path) {
    SZvnFileRead result;
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::uint64_t size = 0;
    if ((result.error = CheckOpened(fd, size)))
        return result;
    CFdSource source(fd.Get(), size);
    SZvnRead read = ReadZvn(source);
    result.error = source.Error() != 0 ? SDocError::FromErrno(source.Error()) : SDocError::FromRead(read.error);
    result.drawing = std::move(read.drawing);
    return result;
}

SDocError ReadZvnFileInto(const std::string& path, IZvnRecordSink& sink) {
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::uint64_t size = 0;
    if (const SDocError error = CheckOpened(fd, size))
        return error;
    CFdSource source(fd.Get(), size);
    const EZvnError error = ReadZvnStream(source, sink);
    return source.Error() != 0 ? SDocError::FromErrno(source.Error()) : SDocError::FromRead(error);
}

SDocError WriteZvnFile(const std::string& path, const CDrawing& drawing) {
    const std::string target = ResolveTarget(path);
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0;

    std::string temporary;
    CFd fd(CreateTemporaryBeside(target, temporary));
    if (fd.Get() < 0)
        return SDocError::FromErrno(errno);
    const auto discard = [&](SDocError error) {
        if (fd.Get() >= 0)
            fd.Close();
        ::unlink(temporary.c_str());
        return error;
    };
    if (replacing)
        ::fchmod(fd.Get(), existing.st_mode & 07777); // best effort, as the old file had them

    if (SDocError error = WriteInto(fd.Get(), drawing))
        return discard(error);
    if (::fsync(fd.Get()) != 0)
        return discard(SDocError::FromErrno(errno));
    if (const int error = fd.Close(); error != 0)
        return discard(SDocError::FromErrno(error));
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return discard(SDocError::FromErrno(errno));
    return {};
}
