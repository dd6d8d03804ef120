/*
 * Paints one rectangle of a drawing in layers: white, then grid lines, then glyphs, each over the
 * one before. The area is cut to the canvas first, and that one clip bounds the fill, the grid
 * line indexes and the search for records. Grid settings come in as a plain value, so rendering
 * doesn't read the store itself.
 */
#include "CanvasRenderer.h"

#include "GlyphImages.h"
#include "core/Drawing.h"
#include "core/Glyphs.h"
#include "settings/Settings.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

SGridStyle GridStyleFromSettings() {
    const Settings::SGrid grid = Settings::Grid();
    return SGridStyle{grid.shown, grid.CellWidth(), grid.CellHeight()};
}

namespace {

// Indexes k with first <= k * step <= last and k < count, as [kFirst, kLast].
struct SLineRange {
    std::int64_t kFirst;
    std::int64_t kLast;
};

// Rounds first up and last down to multiples of step: 5 to 40 with step 16 gives k = 1 to 2, the
// lines at 16 and 32. A count of 0 makes kLast -1, below kFirst, so the caller's loop doesn't run.
SLineRange LinesIn(int first, int last, int step, std::int64_t count) {
    const std::int64_t kFirst = (std::int64_t{first} + step - 1) / step; // first >= 0
    const std::int64_t kLast = std::min<std::int64_t>(last / step, count - 1);
    return {kFirst, kLast};
}

} // namespace

void RenderCanvas(QPainter& painter, const CDrawing& drawing, const QRect& area, const SGridStyle& grid) {
    // A negative size counts as an empty canvas, which returns before the painter's clip is
    // touched.
    const int width = std::max(0, drawing.GetWidth());
    const int height = std::max(0, drawing.GetHeight());
    const QRect clip = area.intersected(QRect(0, 0, width, height));
    if (clip.isEmpty())
        return;
    painter.setClipRect(clip);
    painter.fillRect(clip, Qt::white);

    if (grid.bShow && grid.nCellWidth >= 1 && grid.nCellHeight >= 1) {
        const SLineRange rows = LinesIn(clip.top(), clip.bottom(), grid.nCellHeight, height / grid.nCellHeight);
        for (std::int64_t k = rows.kFirst; k <= rows.kLast; ++k)
            painter.fillRect(QRect(clip.left(), static_cast<int>(k * grid.nCellHeight), clip.width(), 1), Qt::black);
        const SLineRange cols = LinesIn(clip.left(), clip.right(), grid.nCellWidth, width / grid.nCellWidth);
        for (std::int64_t k = cols.kFirst; k <= cols.kLast; ++k)
            painter.fillRect(QRect(static_cast<int>(k * grid.nCellWidth), clip.top(), 1, clip.height()), Qt::black);
    }

    // A record's block reaches 7 pixels right and 15 down of its corner.
    drawing.ForEachCornerIn(std::int64_t{clip.left()} - (Glyphs::kWidth - 1),
                            std::int64_t{clip.top()} - (Glyphs::kHeight - 1), std::int64_t{clip.right()} + 1,
                            std::int64_t{clip.bottom()} + 1,
                            [&painter](const CDrawPos& pos) { DrawDrawPos(painter, pos); });
}
