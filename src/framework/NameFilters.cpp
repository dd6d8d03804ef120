#include "NameFilters.h"

#include <QFileDialog>
#include <QRegularExpression>

void SetNameFilters(QFileDialog& dialog, const QStringList& filters) {
    // The dialog takes the last bracketed list of a filter as its patterns and, with the details
    // hidden, shows the text before it: "ALL FILE(*.*) (*)" shows "ALL FILE(*.*)" and matches "*".
    static const QRegularExpression withPatterns(QStringLiteral(R"(^(.*)\(([^()]*)\)$)"));
    QStringList rewritten;
    bool anyAllFiles = false;
    for (const QString& filter : filters) {
        const QRegularExpressionMatch match = withPatterns.match(filter);
        if (!match.hasMatch()) {
            dialog.setNameFilters(filters);
            return;
        }
        QStringList patterns = match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
                anyAllFiles = true;
            }
        }
        // A filter that carries the text to show before its patterns ("Pictures (*.png …) (*.png *.bmp)")
        // shows that text; any other shows itself whole.
        const QString before = match.captured(1).trimmed();
        const QString shown = before.endsWith(QLatin1Char(')')) ? before : filter;
        rewritten.append(shown + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    if (!anyAllFiles) {
        dialog.setNameFilters(filters);
        return;
    }
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(rewritten);
}
