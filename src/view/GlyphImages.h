#pragma once

#include <QImage>
#include <QRect>

class CDrawPos;
class QPainter;

// The glyph pictures for painting, made once for the run from the glyph table: one RGB32 image
// with the 94 glyphs side by side in table order, 8 x 16 each, then the placeholder for bytes
// that have no glyph. Black strokes on white, fully opaque.
namespace GlyphImages {

const QImage& Atlas();
// The 8 x 16 block of a byte's picture in the atlas; the placeholder's for a byte without a glyph.
QRect SourceRect(unsigned char ch);

} // namespace GlyphImages

// Draws one record: an opaque copy of its glyph's 8 x 16 block with the top-left corner at the
// record's position in the painter's coordinates (the canvas's own, origin at its top-left pixel).
// White pixels cover whatever lay under them, as black ones do.
void DrawDrawPos(QPainter& painter, const CDrawPos& pos);
