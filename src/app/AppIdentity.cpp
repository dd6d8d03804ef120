/*
 * Supplies the program's title with its version, and its icon.
 */
#include "AppIdentity.h"

#include "zorvane/Version.h"

namespace AppIdentity {

QString Title() { return QStringLiteral("Zorvane v" ZORVANE_VERSION); }

QIcon Icon() {
    // Built on the first call and kept, so later calls only look up the theme.
    static const QIcon bundled = [] {
        QIcon icon;
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/" ZORVANE_APP_ID ".png").arg(size),
                         QSize(size, size));
        return icon;
    }();
    return QIcon::fromTheme(QStringLiteral(ZORVANE_APP_ID), bundled);
}

} // namespace AppIdentity
