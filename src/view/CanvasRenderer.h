#pragma once

#include "core/GridStyle.h"

#include <QRect>

class CDrawing;
class QPainter;

// The grid as the settings give it now, read in one look at the store: painting asks at every paint.
SGridStyle GridStyleFromSettings();

// Renders part of a canvas. The painter's origin is the canvas's top-left pixel; area is the part
// to draw, in canvas pixels, and is cut to the canvas (0, 0, W, H) first. The pixel rules:
//  1. the area is filled white;
//  2. with the grid on, rows = H / cell height and cols = W / cell width (remainder dropped);
//     horizontal lines first, one pixel high, at y = k * cell height for 0 <= k < rows, across the
//     whole width; then vertical lines, one pixel wide, at x = k * cell width for 0 <= k < cols,
//     down the whole height; all black. So no line lies at y = rows * cell height or at
//     x = cols * cell width, and a canvas smaller than one cell in a direction has no lines in it;
//  3. then every record whose 8 x 16 block meets the area, in the drawing's order, as an opaque
//     copy of its glyph (DrawDrawPos), cut to the canvas: a later record covers an earlier one.
// Only what lies in the area is visited, so a small area costs little whatever the canvas and
// the drawing hold. The painter's clip is changed.
void RenderCanvas(QPainter& painter, const CDrawing& drawing, const QRect& area, const SGridStyle& grid);
