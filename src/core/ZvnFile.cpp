#include "ZvnFile.h"

#include "AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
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

} // namespace

namespace {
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

SDocError ReadWholeFile(const std::string& path, SFileBytes& out) {
    out = {};
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::uint64_t fileSize = 0;
    if (const SDocError error = CheckOpened(fd, fileSize))
        return error;
    if (fileSize == 0) // not a plain file (a pipe, say), or an empty one: read to the end
        return ReadStream(fd.Get(), out);
    const auto size = static_cast<std::size_t>(fileSize);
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

} // namespace

namespace {

// Opens path and runs read over it; a failure of the file itself outranks what the reader saw.
template <class Read> SDocError ReadThroughFile(const std::string& path, Read&& read) {
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::uint64_t size = 0;
    if (const SDocError error = CheckOpened(fd, size))
        return error;
    CFdSource source(fd.Get(), size);
    const EZvnError error = read(source);
    return source.Error() != 0 ? SDocError::FromErrno(source.Error()) : SDocError::FromRead(error);
}

} // namespace

SDocError ReadFileInPieces(const std::string& path, const std::function<bool(std::span<const unsigned char>)>& take) {
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::uint64_t size = 0;
    if (const SDocError error = CheckOpened(fd, size))
        return error;
    constexpr std::size_t kPiece = std::size_t{1} << 18;
    const auto buffer = Allocate(kPiece);
    if (!buffer)
        return SDocError::FromRead(EZvnError::NoMemory);
    CFdSource source(fd.Get(), size);
    for (;;) {
        const std::ptrdiff_t n = source.Read(buffer.get(), kPiece);
        if (n < 0)
            return SDocError::FromErrno(source.Error());
        if (n == 0 || !take({buffer.get(), static_cast<std::size_t>(n)}))
            return {};
    }
}

SZvnFileRead ReadZvnFile(const std::string& path) {
    SZvnFileRead result;
    result.error = ReadThroughFile(path, [&result](IZvnByteSource& source) {
        SZvnRead read = ReadZvn(source);
        result.drawing = std::move(read.drawing);
        return read.error;
    });
    return result;
}

SDocError ReadZvnFileInto(const std::string& path, IZvnRecordSink& sink) {
    return ReadThroughFile(path, [&sink](IZvnByteSource& source) { return ReadZvnStream(source, sink); });
}

SDocError WriteZvnTo(CZvnWriter& writer, IByteSink& sink) {
    if (const EZvnError error = writer.Check(); error != EZvnError::None)
        return SDocError::FromWrite(error);
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const auto buffer = Allocate(kChunk);
    if (!buffer)
        return SDocError::FromWrite(EZvnError::NoMemory);
    while (!writer.Done()) {
        const std::size_t n = writer.Fill(buffer.get(), kChunk);
        if (const int error = sink.Write(buffer.get(), n); error != 0)
            return SDocError::FromErrno(error);
    }
    return {};
}

namespace {

SDocError WriteThrough(const std::string& path, CZvnWriter& writer) {
    CAtomicFile file;
    if (const int error = file.Open(path); error != 0)
        return SDocError::FromErrno(error);
    if (SDocError error = WriteZvnTo(writer, file))
        return error;
    if (const int error = file.Commit(); error != 0)
        return SDocError::FromErrno(error);
    return {};
}

} // namespace

SDocError WriteZvnFile(const std::string& path, const CDrawing& drawing) {
    CZvnWriter writer(drawing);
    return WriteThrough(path, writer);
}

SDocError WriteZvnFile(const std::string& path, std::int32_t width, std::int32_t height,
                       std::span<const CDrawPos> records) {
    CZvnWriter writer(width, height, {records});
    return WriteThrough(path, writer);
}
