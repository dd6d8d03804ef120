#pragma once

#include <QString>

namespace ZorvaneTest {

// A file of tests/data.
inline QString DataPath(const QString& name) { return QStringLiteral(ZORVANE_TEST_DATA "/") + name; }

} // namespace ZorvaneTest
