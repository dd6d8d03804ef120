/*
 * Converts points, rectangles and lengths between canvas and view by scaling with a percentage and
 * shifting by the margin. Integer conversions multiply in 64 bits, round through FloorDiv and
 * CeilDiv, and are clamped to int where they become a QPoint or QRect. Points round down;
 * rectangles round their near edges down and their far edges up.
 */
#include "CanvasTransform.h"

#include <algorithm>
#include <limits>

namespace {

// Rounds toward minus infinity where plain division goes toward zero: -5 / 2 gives -3, not -2.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

int ToInt(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// Relies on kLevels ascending: the last level not above percent wins, so 250 gives 200.
CCanvasTransform::CCanvasTransform(int percent) : m_nPercent(kLevels.front()) {
    for (int level : kLevels)
        if (level <= percent)
            m_nPercent = level;
}

std::optional<int> CCanvasTransform::NextLevel() const {
    const auto it = std::upper_bound(kLevels.begin(), kLevels.end(), m_nPercent);
    return it == kLevels.end() ? std::nullopt : std::optional<int>(*it);
}

// lower_bound finds the current level itself, so the one before it is the answer.
std::optional<int> CCanvasTransform::PreviousLevel() const {
    const auto it = std::lower_bound(kLevels.begin(), kLevels.end(), m_nPercent);
    return it == kLevels.begin() ? std::nullopt : std::optional<int>(*(it - 1));
}

QPoint CCanvasTransform::ToView(const QPoint& canvas) const {
    return QPoint(ToInt(kMargin + FloorDiv(std::int64_t{canvas.x()} * m_nPercent, 100)),
                  ToInt(kMargin + FloorDiv(std::int64_t{canvas.y()} * m_nPercent, 100)));
}

QRect CCanvasTransform::ToView(const QRect& canvas) const {
    if (canvas.isEmpty())
        return {};
    const QPoint topLeft = ToView(canvas.topLeft());
    // The far edge is left + width, one past the last pixel. At 50%, x = 3 with width 2 covers
    // view pixels 11 and 12.
    const std::int64_t right = kMargin + CeilDiv((std::int64_t{canvas.left()} + canvas.width()) * m_nPercent, 100);
    const std::int64_t bottom = kMargin + CeilDiv((std::int64_t{canvas.top()} + canvas.height()) * m_nPercent, 100);
    return QRect(topLeft, QSize(ToInt(right - topLeft.x()), ToInt(bottom - topLeft.y())));
}

std::int64_t CCanvasTransform::ViewLength(std::int64_t canvas) const { return CeilDiv(canvas * m_nPercent, 100); }

// Rounding down keeps the margin off the canvas: at 200%, view x = 9 gives -1, where truncation
// would give pixel 0.
QPoint CCanvasTransform::ToCanvas(const QPoint& view) const {
    return QPoint(ToInt(FloorDiv((std::int64_t{view.x()} - kMargin) * 100, m_nPercent)),
                  ToInt(FloorDiv((std::int64_t{view.y()} - kMargin) * 100, m_nPercent)));
}

QPointF CCanvasTransform::ToCanvasF(const QPointF& view) const {
    return (view - QPointF(kMargin, kMargin)) * 100.0 / m_nPercent;
}

QPointF CCanvasTransform::ToViewF(const QPointF& canvas) const {
    return canvas * m_nPercent / 100.0 + QPointF(kMargin, kMargin);
}

QRect CCanvasTransform::ToCanvas(const QRect& view) const {
    if (view.isEmpty())
        return {};
    const QPoint topLeft = ToCanvas(view.topLeft());
    // At 200%, view x = 11 with width 2 ends at 1.5, rounded up to 2, so canvas pixels 0 and 1 are
    // both included.
    const std::int64_t right = CeilDiv((std::int64_t{view.left()} + view.width() - kMargin) * 100, m_nPercent);
    const std::int64_t bottom = CeilDiv((std::int64_t{view.top()} + view.height() - kMargin) * 100, m_nPercent);
    return QRect(topLeft, QSize(ToInt(right - topLeft.x()), ToInt(bottom - topLeft.y())));
}
