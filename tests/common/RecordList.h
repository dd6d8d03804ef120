#pragma once

#include "core/Drawing.h"

#include <QList>

#include <tuple>

// A drawing's records in list order as (x, y, character), for comparing with what a test expects.
using Records = QList<std::tuple<int, int, char>>;

inline Records RecordsOf(const CDrawing& drawing) {
    Records list;
    for (const CDrawPos& p : drawing.Records())
        list.append({p.GetX(), p.GetY(), p.GetChar()});
    return list;
}
