#pragma once

// Picture files made in the tests: PNGs of Qt's images, noise, and pictures that lie about
// themselves.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <random>
#include <zlib.h>

namespace ZorvaneTest::PictureBytes {

inline QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        qFatal("cannot make a PNG");
    return bytes;
}
inline QImage Filled(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}
// A PNG chunk: length, type, data, CRC.
inline QByteArray Chunk(const char* type, const QByteArray& data) {
    QByteArray chunk;
    const auto be32 = [&chunk](quint32 v) {
        for (int s = 24; s >= 0; s -= 8)
            chunk.append(static_cast<char>((v >> s) & 0xFF));
    };
    be32(static_cast<quint32>(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    chunk.append(body);
    be32(static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
    return chunk;
}
// A PNG of a few kilobytes whose header says a large size (60000 x 60000 grey unless told), a little
// data following; depthAndType: IHDR's bit depth and colour type bytes.
inline QByteArray Bomb(quint32 width = 60000, quint32 height = 60000, QByteArray depthAndType = {"\x08\x00", 2}) {
    QByteArray ihdr;
    for (const quint32 v : {width, height})
        for (int s = 24; s >= 0; s -= 8)
            ihdr.append(static_cast<char>((v >> s) & 0xFF));
    ihdr.append(depthAndType + QByteArray("\x00\x00\x00", 3));
    QByteArray zeros(60001 * 40, '\0');
    uLongf size = compressBound(static_cast<uLong>(zeros.size()));
    QByteArray idat(static_cast<qsizetype>(size), '\0');
    compress(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(zeros.constData()),
             static_cast<uLong>(zeros.size()));
    idat.resize(static_cast<qsizetype>(size));
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", idat) + Chunk("IEND", {});
}
inline QByteArray Noise(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    std::mt19937 random(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, static_cast<QRgb>(random()));
    return Png(image);
}

} // namespace ZorvaneTest::PictureBytes
