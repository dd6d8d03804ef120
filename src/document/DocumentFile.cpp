#include "DocumentFile.h"

#include "core/ZvnCodec.h"
#include "core/ZvnFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <memory>
#include <new>

SDocError ReadDrawingFile(const QString& path, CDrawing& drawing) {
    SZvnFileRead read = ReadZvnFile(QFile::encodeName(path).toStdString());
    if (read)
        drawing = std::move(read.drawing);
    return read.error;
}

SDocError FileErrorOf(QFileDevice::FileError error, int savedErrno) {
    if (savedErrno != 0)
        return SDocError::FromErrno(savedErrno);
    switch (error) {
    case QFileDevice::ResourceError: return SDocError::FromFile(EFileError::DiskFull);
    case QFileDevice::PermissionsError: return SDocError::FromFile(EFileError::AccessDenied);
    case QFileDevice::PositionError: return SDocError::FromFile(EFileError::BadSeek);
    case QFileDevice::ReadError: return SDocError::FromFile(EFileError::HardIO);
    default: return SDocError::FromFile(EFileError::Generic);
    }
}

namespace {

// The error of the last failed call on file; errno is taken before anything else can change it.
SDocError Failure(const QSaveFile& file) {
    const int savedErrno = errno;
    return FileErrorOf(file.error(), savedErrno);
}

} // namespace

SDocError WriteDrawingFile(const QString& path, const CDrawing& drawing) {
    CZvnWriter writer(drawing);
    if (const EZvnError error = writer.Check(); error != EZvnError::None)
        return SDocError::FromWrite(error);
    constexpr qint64 kChunk = qint64{1} << 20;
    const std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kChunk]);
    if (!buffer)
        return SDocError::FromWrite(EZvnError::NoMemory);

    QSaveFile file(path);
    // Writing in place would put the old drawing at risk: without a new file beside it, fail.
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure(file);
    // Every write and the flush are checked, and any failure cancels before commit: commit alone
    // can report success after a failed last flush and put a truncated file in place.
    while (!writer.Done()) {
        const auto n = static_cast<qint64>(writer.Fill(buffer.get(), kChunk));
        errno = 0;
        if (file.write(reinterpret_cast<const char*>(buffer.get()), n) != n) {
            const SDocError error = Failure(file);
            file.cancelWriting();
            return error;
        }
    }
    errno = 0;
    if (!file.flush()) {
        const SDocError error = Failure(file);
        file.cancelWriting();
        return error;
    }
    errno = 0;
    if (!file.commit())
        return Failure(file);
    return {};
}

QString DocErrorText(const SDocError& error, const QString& path) {
    return QString::fromStdString(DocErrorMessage(error, path.toStdString()));
}
