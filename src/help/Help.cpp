#include "Help.h"

#include "HelpWindow.h"
#include "framework/MessageBox.h"
#include "settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <QWhatsThis>

namespace Help {

namespace {
const QString kDefaultAddress = QStringLiteral("https://zorvane.org");

QString& GuideFolder() {
    static QString folder = QStringLiteral(":/help");
    return folder;
}

QPointer<CHelpWindow>& TheWindow() {
    static QPointer<CHelpWindow> window;
    return window;
}

// The topic of the item highlighted in the menu now open, if any; closes the open menus.
QString TakeMenuTopic() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return {};
    // No menu of the program has a submenu: the open menu's highlighted item is the one.
    const QAction* item = menu->activeAction();
    const QString topic = item ? item->property(kTopicProperty).toString() : QString();
    while (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        open->close();
    return topic;
}
} // namespace

void OpenHelpTopics() { ShowTopic({}); }

void ShowTopic(const QString& topic) {
    QPointer<CHelpWindow>& window = TheWindow();
    if (!window)
        window = new CHelpWindow(GuideFolder()); // no parent: a window of its own on the desktop
    window->ShowTopic(topic);
    window->show();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void HelpOnContext() { ShowTopic(TakeMenuTopic()); }

CHelpWindow* Window() { return TheWindow(); }

void CloseWindow() { delete TheWindow().data(); }

void SetGuideFolder(const QString& folder) { GuideFolder() = folder; }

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

CLinkLauncher::CLinkLauncher(const QString& address, QObject* parent)
    : QObject(parent), m_pProcess(new QProcess(this)) {
    connect(m_pProcess, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        Finish(status == QProcess::NormalExit && exitCode == 0);
    });
    connect(m_pProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Finish(false);
    });
    // The opener's own output is not the user's business.
    m_pProcess->setStandardOutputFile(QProcess::nullDevice());
    m_pProcess->setStandardErrorFile(QProcess::nullDevice());
    m_pProcess->start(QStringLiteral("xdg-open"), {address});
}

void CLinkLauncher::Finish(bool opened) {
    if (m_bDone)
        return;
    m_bDone = true;
    if (!opened)
        ZMessageBox(QStringLiteral("::ShellExecute failed to open this link!"));
    emit finished(opened);
    deleteLater();
}

CLinkLauncher* OpenOnline() { return new CLinkLauncher(OnlineAddress(), qApp); }

} // namespace Help
