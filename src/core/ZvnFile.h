#pragma once

#include "ByteSink.h"
#include "DocumentError.h"
#include "Drawing.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

// Reading and writing document files by path, for the program and the command-line companion
// alike. Paths are in the file system's own encoding; errors come back as values with the
// errno of the failing call mapped to its kind.

// The kinds of file a read by path takes. Every path is opened without waiting and checked before a
// byte is read, so a FIFO with no writer, which would block the open, is refused at once where it is
// not taken; a folder is always refused (as access denied), any other kind as not a regular file.
enum class EFileKinds {
    Regular,         // regular files (and links to them): what the program opens
    RegularOrDevice, // and character and block devices: a file named on the command line
    Any,             // and FIFOs and sockets: standard input, read on purpose whatever it is
};

// Reads the file at path a piece at a time (a quarter of a megabyte at most), handing each to take
// until the end or until take answers false; nothing else is held.
SDocError ReadFileInPieces(const std::string& path, EFileKinds kinds,
                           const std::function<bool(std::span<const unsigned char>)>& take);

struct SZvnFileRead {
    CDrawing drawing;
    SDocError error;
    explicit operator bool() const { return !error; }
};

// Reads the drawing stored at path, holding only a small window of the file's bytes at a time.
SZvnFileRead ReadZvnFile(const std::string& path, EFileKinds kinds = EFileKinds::Regular);

// Hands the header and records stored at path to a sink as they are read, holding nothing else:
// for whole-drawing passes that need no drawing in memory.
SDocError ReadZvnFileInto(const std::string& path, IZvnRecordSink& sink, EFileKinds kinds = EFileKinds::Regular);

// The one .zvn write loop: the writer's bytes go to sink a megabyte at a time. A drawing with too
// many records is refused before the first byte.
SDocError WriteZvnTo(CZvnWriter& writer, IByteSink& sink);

// Writes drawing to path through a CAtomicFile: a regular file is replaced only once the new one is
// complete on disk, and on any failure the old one stays as it was.
SDocError WriteZvnFile(const std::string& path, const CDrawing& drawing);
// The same for a canvas and records held outside a drawing.
SDocError WriteZvnFile(const std::string& path, std::int32_t width, std::int32_t height,
                       std::span<const CDrawPos> records);
