#include "PictureFile.h"

#include "core/FileError.h"
#include "core/PictureScale.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace PictureFile {

namespace {

// Qt's limit for one decoded picture, in megabytes: 4 bytes for each of kMaxPixels.
constexpr int kAllocationLimitMB = static_cast<int>(kMaxPixels * 4 >> 20);

std::string FileError(int error, const std::string& name) { return FileErrorText(FileErrorFromErrno(error), name); }

// Formats whose look we know but this system's Qt may not read.
const char* KnownFormat(const QByteArray& b) {
    struct SMagic {
        qsizetype at;
        std::string_view bytes;
        const char* name;
    };
    using namespace std::string_view_literals;
    static constexpr SMagic kMagic[] = {
        {8, "WEBP"sv, "WebP"},        {0, "II*\0"sv, "TIFF"},
        {0, "MM\0*"sv, "TIFF"},       {4, "ftypavif"sv, "AVIF"},
        {4, "ftypavis"sv, "AVIF"},    {4, "ftypheic"sv, "HEIF"},
        {4, "ftypheix"sv, "HEIF"},    {4, "ftypmif1"sv, "HEIF"},
        {0, "\xFF\x0A"sv, "JPEG XL"}, {0, "\0\0\0\x0CJXL "sv, "JPEG XL"},
        {0, "8BPS"sv, "Photoshop"},   {0, "\x76\x2F\x31\x01"sv, "OpenEXR"},
        {0, "<svg"sv, "SVG"},
    };
    for (const SMagic& m : kMagic)
        if (b.size() >= m.at + static_cast<qsizetype>(m.bytes.size()) &&
            std::string_view(b.constData() + m.at, m.bytes.size()) == m.bytes && (m.at != 8 || b.startsWith("RIFF")))
            return m.name;
    return nullptr;
}

// The bytes of a picture as its decoder takes them: how far it has come is told to the control,
// and once the control says stop the decoder finds the end of its input.
class CWatchedBuffer : public QBuffer {
public:
    explicit CWatchedBuffer(SReadControl* control) : m_pControl(control) {}

protected:
    qint64 readData(char* data, qint64 size) override {
        if (!m_pControl)
            return QBuffer::readData(data, size);
        if (m_pControl->stop)
            return 0;
        const qint64 start = pos();
        const qint64 n = QBuffer::readData(data, size);
        if (const qint64 total = buffer().size(); total > 0 && n > 0)
            m_pControl->progress = static_cast<int>((start + n) * 1000 / total);
        return n;
    }

private:
    SReadControl* m_pControl;
};

// Real photographs have about ten scans; a progressive JPEG of thousands of empty scans costs a
// pass over the whole picture for each, minutes for a few kilobytes.
constexpr int kMaxJpegScans = 300;

// The scans in a JPEG's bytes, counted by walking its markers and skipping each scan's coded data;
// counting stops past limit. Linear in the bytes, nothing decoded.
int JpegScans(const QByteArray& bytes, int limit) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto n = static_cast<std::size_t>(bytes.size());
    if (n < 3 || p[0] != 0xFF || p[1] != 0xD8)
        return 0;
    const auto isRestart = [](unsigned char m) { return m >= 0xD0 && m <= 0xD7; };
    int scans = 0;
    std::size_t i = 2;
    while (i + 1 < n) {
        if (p[i] != 0xFF || p[i + 1] == 0xFF) { // bytes between segments and fill bytes
            ++i;
            continue;
        }
        const unsigned char marker = p[i + 1];
        i += 2;
        if (marker == 0xD9) // end of image
            break;
        if (marker == 0x01 || marker == 0x00 || isRestart(marker))
            continue; // markers without a length
        if (i + 1 >= n)
            break;
        const std::size_t length = std::size_t{p[i]} << 8 | p[i + 1];
        if (length < 2)
            break;
        i += length;
        if (marker != 0xDA)
            continue;
        if (++scans > limit)
            break;
        // The coded data runs to the next marker that is neither a stuffed zero nor a restart.
        while (i + 1 < n && !(p[i] == 0xFF && p[i + 1] != 0x00 && !isRestart(p[i + 1])))
            ++i;
    }
    return scans;
}

// The form Qt's reader decodes the picture into. Qt names a 16-bit PNG's form only as it decodes
// it; the header's bit depth says it.
QImage::Format DecodedFormat(QImageReader& reader, const QByteArray& file) {
    if (reader.format() == "png" && file.size() > 25 && static_cast<unsigned char>(file[24]) == 16)
        return file[25] == 0 ? QImage::Format_Grayscale16 : QImage::Format_RGBA64;
    const QImage::Format format = reader.imageFormat();
    return format == QImage::Format_Invalid ? QImage::Format_ARGB32 : format;
}

} // namespace

SPicture Read(const std::string& path, const std::string& name, SReadControl* control) {
    SPicture picture;
    // Opened without waiting (a FIFO would wait for a writer), then refused unless regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        picture.error = FileError(errno, name);
        return picture;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        picture.error = FileError(errno, name);
        ::close(fd);
        return picture;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        picture.error = FileErrorText(S_ISDIR(st.st_mode) ? EFileError::IsFolder : EFileError::NotRegular, name);
        return picture;
    }
    if (st.st_size > kMaxFileBytes) {
        ::close(fd);
        picture.error = name + ": too large to decode (" + std::to_string(st.st_size) + " bytes; at most " +
                        std::to_string(kMaxFileBytes) + ")";
        return picture;
    }
    QByteArray bytes;
    try {
        bytes.resize(static_cast<qsizetype>(st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        picture.error = name + ": not enough memory";
        return picture;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            picture.error = FileError(errno, name);
            ::close(fd);
            return picture;
        }
        if (n == 0)
            break; // shortened while read: what is there is decoded
        done += n;
    }
    ::close(fd);
    bytes.resize(done);
    return Decode(bytes, name, control);
}

bool LooksLikePicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

namespace {

// The signatures of the common picture formats that are long enough to be certain: read as a
// drawing's first field, each is a canvas width no real drawing has (negative, or millions of
// pixels). BMP's two bytes are certain only with the file's size after them, as its header has it;
// PBM/PGM/PPM's are left out: a drawing could begin with them.
bool IsSigned(const QByteArray& b, std::int64_t fileSize) {
    using namespace std::string_view_literals;
    static constexpr std::string_view kStarts[] = {
        "\x89PNG\r\n\x1A\n"sv, "\xFF\xD8\xFF"sv, "GIF87a"sv, "GIF89a"sv, "II*\0"sv, "MM\0*"sv,
    };
    const std::string_view head(b.constData(), static_cast<std::size_t>(b.size()));
    for (const std::string_view start : kStarts)
        if (head.starts_with(start))
            return true;
    if (head.size() >= 6 && head.starts_with("BM"sv)) {
        std::int64_t size = 0;
        for (int i = 5; i >= 2; --i)
            size = size << 8 | static_cast<unsigned char>(head[static_cast<std::size_t>(i)]);
        return size == fileSize;
    }
    return head.size() >= 12 && head.starts_with("RIFF"sv) && head.substr(8, 4) == "WEBP"sv;
}

} // namespace

EHead HeadOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return EHead::NotAPicture;
    struct stat st {};
    QByteArray head;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // The readers look at a header; a few kilobytes hold every one of them.
        head.resize(4096);
        qsizetype done = 0;
        while (done < head.size()) {
            const ssize_t n = ::read(fd, head.data() + done, static_cast<std::size_t>(head.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        head.resize(done);
    }
    ::close(fd);
    if (head.isEmpty() || !LooksLikePicture(head))
        return EHead::NotAPicture;
    return IsSigned(head, st.st_size) ? EHead::Signed : EHead::Picture;
}

std::vector<std::string> NamePatterns() {
    std::vector<std::string> patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.push_back("*." + format.toLower().toStdString());
    std::sort(patterns.begin(), patterns.end());
    patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
    return patterns;
}

SPicture Decode(const QByteArray& bytes, const std::string& name, SReadControl* control) {
    SPicture picture;
    CWatchedBuffer buffer(control);
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMB);
    if (bytes.isEmpty()) {
        picture.error = name + ": not a picture (the file is empty)";
        return picture;
    }
    if (!reader.canRead()) {
        if (const char* format = KnownFormat(bytes))
            picture.error = name + ": unsupported picture format (" + format + "): this system cannot decode it";
        else
            picture.error = name + ": not a picture, or in a format this system cannot decode";
        return picture;
    }
    const QSize size = reader.size();
    if (size.isValid() && std::int64_t{size.width()} * size.height() > kMaxPixels) {
        picture.error = name + ": too large to decode (" + std::to_string(size.width()) + " x " +
                        std::to_string(size.height()) + " pixels; at most " + std::to_string(kMaxPixels) + " pixels)";
        return picture;
    }
    // Within the pixels but not the allocation limit (16 bits a channel take twice the bytes): the
    // reader would fail as if the picture were damaged.
    const QImage::Format decoded = DecodedFormat(reader, bytes);
    if (size.isValid()) {
        const int bits = QImage::toPixelFormat(decoded).bitsPerPixel();
        if (std::int64_t{size.width()} * size.height() * bits / 8 > std::int64_t{kAllocationLimitMB} << 20) {
            picture.error = name + ": too large to decode (" + std::to_string(size.width()) + " x " +
                            std::to_string(size.height()) + " pixels of " + std::to_string(bits) + " bits; at most " +
                            std::to_string(std::int64_t{kAllocationLimitMB} << 20) + " bytes)";
            return picture;
        }
    }
    if (reader.format() == "jpeg") {
        if (const int scans = JpegScans(bytes, kMaxJpegScans); scans > kMaxJpegScans) {
            picture.error = name + ": too much work to decode (more than " + std::to_string(kMaxJpegScans) +
                            " scans in a progressive JPEG; a photograph has about 10)";
            return picture;
        }
    }
    QImage image;
    const bool read = reader.read(&image);
    if (control && control->stop)
        return {};
    if (!read || image.isNull()) {
        // A picture of that size that cannot be made now: the decoder ran out of memory, which
        // Qt's readers report as they report wrong bytes.
        if (size.isValid() && QImage(size, decoded).isNull())
            picture.error = name + ": not enough memory to decode it (" + std::to_string(size.width()) + " x " +
                            std::to_string(size.height()) + " pixels)";
        else
            picture.error =
                name + ": the picture is damaged and cannot be decoded (" + reader.errorString().toStdString() + ")";
        return picture;
    }
    if (std::int64_t{image.width()} * image.height() > kMaxPixels) {
        picture.error = name + ": too large to decode (" + std::to_string(image.width()) + " x " +
                        std::to_string(image.height()) + " pixels)";
        return picture;
    }
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        picture.error = name + ": not enough memory";
        return picture;
    }
    picture.image = std::move(image);
    return picture;
}

std::vector<std::uint8_t> GreyFor(const QImage& image, const PictureConvert::SGrid& grid,
                                  const std::function<bool(int rowsDone)>& progress) {
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();
    PictureScale::CAreaScaler scaler(width, height, grid.Width(), grid.Height());
    std::vector<float> light(static_cast<std::size_t>(width));
    const bool alpha = image.format() == QImage::Format_ARGB32;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (std::int64_t x = 0; x < width; ++x) {
            const QRgb p = row[x];
            const float grey = 0.2126F * PictureScale::LinearOf(static_cast<std::uint8_t>(qRed(p))) +
                               0.7152F * PictureScale::LinearOf(static_cast<std::uint8_t>(qGreen(p))) +
                               0.0722F * PictureScale::LinearOf(static_cast<std::uint8_t>(qBlue(p)));
            // Transparency shows the white paper behind.
            const float a = alpha ? static_cast<float>(qAlpha(p)) / 255.0F : 1.0F;
            light[static_cast<std::size_t>(x)] = a * grey + (1.0F - a);
        }
        scaler.AddRow(light.data());
        if (progress && y % 64 == 63 && !progress(y + 1))
            return {};
    }
    return scaler.Finish();
}

} // namespace PictureFile
