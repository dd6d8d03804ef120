#pragma once

#include "core/CellShapes.h"

#include <QPoint>

// The cells on the straight line from one cell to another (the core's walk, CellShapes::WalkLine):
// calls visit(cell) for every cell after from, up to and including to; nothing when they are one.
template <class Visit> void WalkCellLine(const QPoint& from, const QPoint& to, Visit&& visit) {
    CellShapes::WalkLine({from.x(), from.y()}, {to.x(), to.y()},
                         [&visit](CellShapes::SCell cell) { visit(QPoint(cell.column, cell.row)); });
}
