#include "Help.h"

#include "framework/MessageBox.h"
#include "settings/Settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <QWhatsThis>

namespace Help {

namespace {
const QString kDefaultAddress = QStringLiteral("https://zorvane.org");

// The browser needs the pages on disk: copy them out of the program at every call, so that the
// copy is always this version's and a copy removed or damaged since is made again.
QString HelpIndexOnDisk() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    QDir().mkpath(dir);
    const QString target = dir + QStringLiteral("/index.html");
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(":/help/index.html"), target))
        return {};
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}
} // namespace

void OpenHelpTopics() {
    const QString index = HelpIndexOnDisk();
    if (!index.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(index));
}

void EnterContextHelp() { QWhatsThis::enterWhatsThisMode(); }

QString OnlineAddress() {
    const QString stored = Settings::OnlineAddress();
    const QUrl url(stored, QUrl::StrictMode);
    // Only a web address is handed to the desktop; anything else stored there is ignored.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
        !url.host().isEmpty())
        return stored;
    return kDefaultAddress;
}

void OpenOnline() {
    if (!QDesktopServices::openUrl(QUrl(OnlineAddress())))
        ZMessageBox(QStringLiteral("::ShellExecute failed to open this link!"));
}

} // namespace Help
