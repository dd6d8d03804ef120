#include "ToolCursors.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <initializer_list>

namespace {

constexpr int kSize = 32;

// A point given along the diagonal (u, from the top-left corner) and across it (v).
QPointF Diagonal(double u, double v) {
    static const double kHalfRoot2 = std::sqrt(0.5);
    return QPointF((u - v) * kHalfRoot2, (u + v) * kHalfRoot2);
}

QPolygonF Band(double u0, double u1, double halfWidth0, double halfWidth1) {
    return QPolygonF(
        {Diagonal(u0, -halfWidth0), Diagonal(u1, -halfWidth1), Diagonal(u1, halfWidth1), Diagonal(u0, halfWidth0)});
}

// Black where the picture is black, white where it is white, transparent elsewhere: split into the
// cursor's bitmap (1 = black) and mask (1 = shown).
QCursor MakeCursor(const QImage& picture, int hotX, int hotY) {
    QImage bits(kSize, kSize, QImage::Format_Mono);
    QImage mask(kSize, kSize, QImage::Format_Mono);
    bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const bool shown = qAlpha(pixel) != 0;
            bits.setPixel(x, y, shown && qGray(pixel) < 128 ? 1 : 0);
            mask.setPixel(x, y, shown ? 1 : 0);
        }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotX, hotY);
}

QImage BlankPicture() {
    QImage picture(kSize, kSize, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    return picture;
}

void DrawShape(QPainter& painter, const QPolygonF& shape, const QColor& fill) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(fill);
    painter.drawPolygon(shape);
}

QCursor MakePenCursor() {
    QImage picture = BlankPicture();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawShape(painter, Band(6, 26, 3.5, 3.5), Qt::white);  // the wooden body
    DrawShape(painter, Band(26, 30, 3.5, 3.5), Qt::black); // the end cap
    DrawShape(painter, Band(0, 6, 0, 3.5), Qt::white);     // the sharpened cone
    DrawShape(painter, Band(0, 2.5, 0, 1.5), Qt::black);   // the lead
    painter.end();
    picture.setPixel(0, 0, qRgba(0, 0, 0, 255)); // the point is the hot spot
    return MakeCursor(picture, 0, 0);
}

QCursor MakeEraserCursor() {
    QImage picture = BlankPicture();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawShape(painter, Band(1.5, 12, 5.5, 5.5), Qt::white); // the rubber
    DrawShape(painter, Band(12, 26, 5.5, 5.5), Qt::black);  // the sleeve
    painter.end();
    for (const QPoint p : {QPoint(1, 1), QPoint(2, 1), QPoint(1, 2)})
        picture.setPixel(p, qRgba(0, 0, 0, 255)); // the working corner is the hot spot
    return MakeCursor(picture, 1, 1);
}

} // namespace

namespace ToolCursors {

const QCursor& Pen() {
    static const QCursor cursor = MakePenCursor();
    return cursor;
}

const QCursor& Eraser() {
    static const QCursor cursor = MakeEraserCursor();
    return cursor;
}

} // namespace ToolCursors
