#include "DocumentFile.h"

#include "core/ZvnCodec.h"
#include "core/ZvnFile.h"

#include <QFile>

SDocError ReadDrawingFile(const QString& path, CDrawing& drawing) {
    SZvnFileRead read = ReadZvnFile(QFile::encodeName(path).toStdString());
    if (read)
        drawing = std::move(read.drawing);
    return read.error;
}

SDocError WriteDrawingFile(const QString& path, const CDrawing& drawing) {
    return WriteZvnFile(QFile::encodeName(path).toStdString(), drawing);
}

QString DocErrorText(const SDocError& error, const QString& path) {
    return QString::fromStdString(DocErrorMessage(error, path.toStdString()));
}
