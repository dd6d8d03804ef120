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
        rewritten.append(filter + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    if (!anyAllFiles) {
        dialog.setNameFilters(filters);
        return;
    }
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(rewritten);
}
