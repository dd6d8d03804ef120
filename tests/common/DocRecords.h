#pragma once

// A document's records in list order as (x, y, character), the way the drawing tests compare them.

#include "document/ZorvaneDoc.h"

#include <QList>
#include <QString>
#include <QtTest>

struct SRecord {
    int x, y;
    char ch;
    bool operator==(const SRecord&) const = default;
};

inline QList<SRecord> Records(const CZorvaneDoc* doc) {
    QList<SRecord> list;
    for (const CDrawPos& p : doc->GetDrawing().Records())
        list.append({p.GetX(), p.GetY(), p.GetChar()});
    return list;
}

QT_BEGIN_NAMESPACE
namespace QTest {
template <> inline char* toString(const SRecord& r) {
    return qstrdup(QStringLiteral("(%1, %2, '%3')").arg(r.x).arg(r.y).arg(QChar(r.ch)).toUtf8().constData());
}
} // namespace QTest
QT_END_NAMESPACE
