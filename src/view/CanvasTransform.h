#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <optional>

// The one mapping between the canvas's pixels and the view's: a margin of 10 view pixels, then the
// canvas at the zoom level. Painting, the tools, the cell cursor, scrolling and the accessible
// rectangles all go through it, so they agree on where a cell is at every level.
// Levels are percentages: 100 and above are whole multiples (a canvas pixel is a square of view
// pixels), 50 and 25 show two or four canvas pixels in a row as one view pixel.
class CCanvasTransform {
public:
    static constexpr int kMargin = 10;
    static constexpr std::array<int, 8> kLevels{25, 50, 100, 200, 300, 400, 600, 800};

    constexpr CCanvasTransform() = default;
    // A level off the list is taken as the nearest level below it, 25 at least.
    explicit CCanvasTransform(int percent);

    int Percent() const { return m_nPercent; }
    // Below 100%: several canvas pixels share one view pixel.
    bool IsReduced() const { return m_nPercent < 100; }
    // The next level up or down, or nothing at the end of the list.
    std::optional<int> NextLevel() const;
    std::optional<int> PreviousLevel() const;

    // The top-left corner of a canvas pixel in the view.
    QPoint ToView(const QPoint& canvas) const;
    // Every view pixel a canvas rectangle covers, wholly or in part.
    QRect ToView(const QRect& canvas) const;
    // The view's length for a canvas length, rounded up; 64 bits, as a canvas may be too large for
    // a widget at a high level.
    std::int64_t ViewLength(std::int64_t canvas) const;

    // The canvas pixel under a view point (off the canvas too).
    QPoint ToCanvas(const QPoint& view) const;
    // A view point in canvas pixels, fractions kept: what stays put under the pointer as the level changes.
    QPointF ToCanvasF(const QPointF& view) const;
    // The view point of a canvas point given with fractions.
    QPointF ToViewF(const QPointF& canvas) const;
    // Every canvas pixel a view rectangle shows, wholly or in part.
    QRect ToCanvas(const QRect& view) const;

private:
    int m_nPercent = 100;
};
