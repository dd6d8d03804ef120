#pragma once

#include "core/DocumentError.h"
#include "core/Drawing.h"

#include <QString>

// Reading and writing drawings for the program, with their failures turned into messages.

// Reads the drawing stored at path, a regular file (or a link to one); anything else is refused unread.
SDocError ReadDrawingFile(const QString& path, CDrawing& drawing);

// Writes the drawing to path through the core's atomic file (see CAtomicFile): a file there is
// replaced only once the new one is complete; on any failure it is untouched and nothing is left.
SDocError WriteDrawingFile(const QString& path, const CDrawing& drawing);

// The message for a failure of reading or writing path.
QString DocErrorText(const SDocError& error, const QString& path);
