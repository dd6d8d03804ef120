#pragma once

#include <QStringList>

class QFileDialog;

// Gives the dialog its name filters, shown exactly as written, but for a filter that carries the
// text to show before its patterns ("Pictures (*.png …) (*.png *.bmp)"), shown as that text. A "*.*" pattern means
// every file to the user, but on Linux it matches only names with a dot; the dialog gets "*" for it instead.
void SetNameFilters(QFileDialog& dialog, const QStringList& filters);
