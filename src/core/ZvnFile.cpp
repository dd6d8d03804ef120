#include "ZvnFile.h"

#include "AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
class CFd {
public:
    CFd() = default;
    ~CFd() { Reset(-1); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

std::unique_ptr<unsigned char[]> Allocate(std::size_t size) {
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size == 0 ? 1 : size]);
}

bool Accepts(EFileKinds kinds, mode_t mode) {
    if (S_ISREG(mode))
        return true;
    switch (kinds) {
    case EFileKinds::Regular: return false;
    case EFileKinds::RegularOrDevice: return S_ISCHR(mode) || S_ISBLK(mode);
    case EFileKinds::Any: return true;
    }
    return false;
}

// Opens path to read without waiting (a FIFO with no writer would block the open itself) and
// checks what it is before a byte is read: a folder, and a kind of file the caller does not take,
// is refused. size is 0 when it is not a regular file.
SDocError OpenToRead(const std::string& path, EFileKinds kinds, CFd& fd, std::uint64_t& size) {
    fd.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (fd.Get() < 0) {
        const int error = errno;
        // A socket cannot be opened at all; it is told apart from a failing device by its kind.
        if (error == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            return SDocError::FromFile(EFileError::NotRegular);
        return SDocError::FromErrno(error);
    }
    if (::fstat(fd.Get(), &st) != 0)
        return SDocError::FromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return SDocError::FromErrno(EISDIR);
    if (!Accepts(kinds, st.st_mode))
        return SDocError::FromFile(EFileError::NotRegular);
    // What is read on purpose is then read as any file is: a read waits for its bytes.
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return SDocError::FromErrno(errno);
    size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    return {};
}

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

// Opens path and runs read over it; a failure of the file itself outranks what the reader saw.
template <class Read> SDocError ReadThroughFile(const std::string& path, EFileKinds kinds, Read&& read) {
    CFd fd;
    std::uint64_t size = 0;
    if (const SDocError error = OpenToRead(path, kinds, fd, size))
        return error;
    CFdSource source(fd.Get(), size);
    const EZvnError error = read(source);
    return source.Error() != 0 ? SDocError::FromErrno(source.Error()) : SDocError::FromRead(error);
}

} // namespace

SDocError ReadFileInPieces(const std::string& path, EFileKinds kinds,
                           const std::function<bool(std::span<const unsigned char>)>& take) {
    return ReadThroughFile(path, kinds, [&take](IZvnByteSource& source) {
        constexpr std::size_t kPiece = std::size_t{1} << 18;
        const auto buffer = Allocate(kPiece);
        if (!buffer)
            return EZvnError::NoMemory;
        for (;;) {
            // A failed read is the file's failure, which the caller sees first.
            const std::ptrdiff_t n = source.Read(buffer.get(), kPiece);
            if (n <= 0 || !take({buffer.get(), static_cast<std::size_t>(n)}))
                return EZvnError::None;
        }
    });
}

SZvnFileRead ReadZvnFile(const std::string& path, EFileKinds kinds) {
    SZvnFileRead result;
    result.error = ReadThroughFile(path, kinds, [&result](IZvnByteSource& source) {
        SZvnRead read = ReadZvn(source);
        result.drawing = std::move(read.drawing);
        return read.error;
    });
    return result;
}

SDocError ReadZvnFileInto(const std::string& path, IZvnRecordSink& sink, EFileKinds kinds) {
    return ReadThroughFile(path, kinds, [&sink](IZvnByteSource& source) { return ReadZvnStream(source, sink); });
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
