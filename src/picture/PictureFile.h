#pragma once

#include "core/PictureConvert.h"

#include <QByteArray>
#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Pictures read for conversion into drawings: decoded by Qt's image reader within an allocation
// limit, the first frame only, turned upright as their EXIF orientation says; then brought to a
// grid's canvas in grey, transparency on white.
namespace PictureFile {

// A picture file is at most this many bytes, and a decoded picture at most this many pixels.
inline constexpr std::int64_t kMaxFileBytes = std::int64_t{256} << 20;
inline constexpr std::int64_t kMaxPixels = std::int64_t{64} << 20;

struct SPicture {
    QImage image;      // 32-bit (A)RGB, upright
    std::string error; // empty on success; otherwise "NAME: why" as a sentence
    explicit operator bool() const { return error.empty(); }
};

// How a reading on another thread is watched and stopped: progress goes from 0 to 1000 as the
// file's bytes are read and decoded; once stop is set the decoder is given no more bytes, so it
// ends soon, and the picture comes back empty with an empty error.
struct SReadControl {
    std::atomic<bool> stop = false;
    std::atomic<int> progress = 0;
};

// The picture in the file at path, named by name in messages. Anything but a regular file (a
// FIFO, a device, a folder) is refused before it is read, so nothing waits on it.
SPicture Read(const std::string& path, const std::string& name, SReadControl* control = nullptr);
// The picture in bytes already read.
SPicture Decode(const QByteArray& bytes, const std::string& name, SReadControl* control = nullptr);

// Whether the bytes look like a picture Qt can decode (its header only; nothing is decoded).
bool LooksLikePicture(const QByteArray& bytes);
// What the first bytes of a file say of it as a picture.
enum class EHead {
    NotAPicture, // or not a regular file (a FIFO, a device: not read at all)
    Picture,     // Qt's readers take it for a picture
    Signed,      // and it begins with the signature of PNG, JPEG, GIF, WebP, TIFF or BMP (with the
                 // file's size), which no drawing begins with
};
EHead HeadOf(const std::string& path);

// The file name patterns of the formats this system's Qt can decode ("*.png", ...), sorted.
std::vector<std::string> NamePatterns();

// The picture on the grid's canvas: Width() x Height() grey bytes (0 black, 255 white), each the
// mean of the picture's light over the area it covers. Throws std::bad_alloc. progress, when
// given, is called every few rows of the picture with the rows taken so far; when it answers false
// the work stops and the result is empty.
std::vector<std::uint8_t> GreyFor(const QImage& image, const PictureConvert::SGrid& grid,
                                  const std::function<bool(int rowsDone)>& progress = {});

} // namespace PictureFile
