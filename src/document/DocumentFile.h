#pragma once

#include "core/DocumentError.h"
#include "core/Drawing.h"

#include <QFileDevice>
#include <QString>

// Reading and writing drawings for the program, with their failures turned into messages.

// Reads the drawing stored at path.
SDocError ReadDrawingFile(const QString& path, CDrawing& drawing);

// Writes the drawing to path through a new file that replaces the old one only once it is complete;
// on any failure the old file is untouched and no new file is left behind.
SDocError WriteDrawingFile(const QString& path, const CDrawing& drawing);

// The kind of a file error from a Qt file's error and the errno of the call that failed (0: unknown).
SDocError FileErrorOf(QFileDevice::FileError error, int savedErrno);

// The message for a failure of reading or writing path.
QString DocErrorText(const SDocError& error, const QString& path);
