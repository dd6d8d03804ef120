#include "DocumentFile.h"

#include "core/ZvnCodec.h"
#include "core/ZvnFile.h"

#include <QFile>

SDocError ReadDrawingFile(const QString& path, CDrawing& drawing) {
    // Only a regular file is read: a FIFO or a device could hold the interface for ever.
    SZvnFileRead read = ReadZvnFile(QFile::encodeName(path).toStdString(), EFileKinds::Regular);
    if (read)
        drawing = std::move(read.drawing);
    return read.error;
}

SDocError WriteDrawingFile(const QString& path, const CDrawing& drawing) {
    return WriteZvnFile(QFile::encodeName(path).toStdString(), drawing);
}

QString DocErrorText(const SDocError& error, const QString& path) {
    // The name goes in as the file system spells it, and the message comes back the same way.
    return QFile::decodeName(QByteArray::fromStdString(DocErrorMessage(error, QFile::encodeName(path).toStdString())));
}
