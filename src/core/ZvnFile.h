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

// A whole file's bytes.
struct SFileBytes {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
    std::span<const unsigned char> Bytes() const { return {data.get(), size}; }
};

// Reads the whole file at path into memory.
SDocError ReadWholeFile(const std::string& path, SFileBytes& out);

// Reads the file at path a piece at a time (a quarter of a megabyte at most), handing each to take
// until the end or until take answers false; nothing else is held. For any kind of file, pipes and
// devices included.
SDocError ReadFileInPieces(const std::string& path, const std::function<bool(std::span<const unsigned char>)>& take);

struct SZvnFileRead {
    CDrawing drawing;
    SDocError error;
    explicit operator bool() const { return !error; }
};

// Reads the drawing stored at path, holding only a small window of the file's bytes at a time.
SZvnFileRead ReadZvnFile(const std::string& path);

// Hands the header and records stored at path to a sink as they are read, holding nothing else:
// for whole-drawing passes that need no drawing in memory.
SDocError ReadZvnFileInto(const std::string& path, IZvnRecordSink& sink);

// The one .zvn write loop: the writer's bytes go to sink a megabyte at a time. A drawing with too
// many records is refused before the first byte.
SDocError WriteZvnTo(CZvnWriter& writer, IByteSink& sink);

// Writes drawing to path through a CAtomicFile: a regular file is replaced only once the new one is
// complete on disk, and on any failure the old one stays as it was.
SDocError WriteZvnFile(const std::string& path, const CDrawing& drawing);
// The same for a canvas and records held outside a drawing.
SDocError WriteZvnFile(const std::string& path, std::int32_t width, std::int32_t height,
                       std::span<const CDrawPos> records);
