#pragma once

#include <QPoint>

#include <cstdint>
#include <cstdlib>

// The cells on the straight line from one cell to another, as a line is drawn on a grid of pixels
// (Bresenham's walk): each step goes to one of the eight neighbours, so a stroke has no gaps.
// Calls visit(cell) for every cell after from, up to and including to; nothing when they are one.
template <class Visit> void WalkCellLine(const QPoint& from, const QPoint& to, Visit&& visit) {
    const std::int64_t dx = std::abs(std::int64_t{to.x()} - from.x());
    const std::int64_t dy = -std::abs(std::int64_t{to.y()} - from.y());
    const int stepX = from.x() < to.x() ? 1 : -1;
    const int stepY = from.y() < to.y() ? 1 : -1;
    std::int64_t error = dx + dy;
    QPoint cell = from;
    while (cell != to) {
        const std::int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cell.rx() += stepX;
        }
        if (twice <= dx) {
            error += dx;
            cell.ry() += stepY;
        }
        visit(cell);
    }
}
