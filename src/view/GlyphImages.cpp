/*
 * Unpacks the glyph table's bit rows into one strip image on first use, then draws a record by
 * copying its block from that strip. Building and lookup must agree on the slot order.
 */
#include "GlyphImages.h"

#include "core/DrawPos.h"
#include "core/Glyphs.h"

#include <QPainter>

namespace {

constexpr int kPlaceholderSlot = Glyphs::kCount;

void PaintRows(QImage& image, int slot, const Glyphs::Rows& rows) {
    const int left = slot * Glyphs::kWidth;
    for (int y = 0; y < Glyphs::kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Glyphs::kWidth; ++x) {
            // The highest of the eight bits is the leftmost pixel: 0x81 blackens x = 0 and x = 7.
            const bool black = (rows[static_cast<std::size_t>(y)] >> (7 - x)) & 1;
            line[left + x] = black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
}

QImage MakeAtlas() {
    // QImage leaves new pixels uninitialised; the slots painted below cover them all.
    QImage image((Glyphs::kCount + 1) * Glyphs::kWidth, Glyphs::kHeight, QImage::Format_RGB32);
    for (int i = 0; i < Glyphs::kCount; ++i)
        PaintRows(image, i, Glyphs::Table()[static_cast<std::size_t>(i)].rows);
    PaintRows(image, kPlaceholderSlot, Glyphs::PlaceholderRows());
    return image;
}

} // namespace

namespace GlyphImages {

const QImage& Atlas() {
    static const QImage atlas = MakeAtlas();
    return atlas;
}

QRect SourceRect(unsigned char ch) {
    const int index = Glyphs::IndexOf(ch);
    // A negative index means no glyph: with 94 glyphs, slot 94 starts at x = 752.
    const int slot = index < 0 ? kPlaceholderSlot : index;
    return QRect(slot * Glyphs::kWidth, 0, Glyphs::kWidth, Glyphs::kHeight);
}

} // namespace GlyphImages

void DrawDrawPos(QPainter& painter, const CDrawPos& pos) {
    painter.drawImage(QPoint(pos.GetX(), pos.GetY()), GlyphImages::Atlas(), GlyphImages::SourceRect(pos.GetByte()));
}
