#pragma once

#include "framework/HelpTopic.h"

#include <QObject>
#include <QString>

class CHelpWindow;
class QAction;
class QProcess;

// Help and the web link. Help Topics, the help button and F1 open Zorvane's own help window;
// Shift+F1 explains the next control clicked; Online opens the product's web site in the browser.
namespace Help {

// The property of an action or a dialog that names its page of the guide ("file.html#new"); F1 on
// a highlighted menu item, or in a dialog, opens that page.
inline constexpr const auto& kTopicProperty = kHelpTopicProperty;

// Opens the help window at its contents page. The window is made once and raised on later
// requests; it belongs to no other window of the program.
void OpenHelpTopics();
// Opens the help window at a page of the guide; an empty or unknown topic gives the contents. When
// not shown, it opens over the centre of the main window; asked for from a modal dialog, it is that dialog's
// own window for the while, so the dialog does not block it.
void ShowTopic(const QString& topic);
// F1: the page of the menu item now highlighted, or the contents when no menu is open.
void HelpOnContext();
// The help window, when one has been opened.
CHelpWindow* Window();
// Closes and destroys the help window; the program does so before it ends.
void CloseWindow();
// The folder the guide is read from: the program's resources unless a test points elsewhere.
// A window already open keeps its folder.
void SetGuideFolder(const QString& folder);

// Enters the "What's This?" mode: the next click explains the control clicked.
void EnterContextHelp();
// Makes What's This work in every window, modal dialogs included (Shift+F1 there enters the mode),
// with the program's own note; the main window calls it once it exists.
void InstallContextHelp();

// The web site, from the setting "OnlineAddress" (an https address) or the built-in one.
QString OnlineAddress();

// Starts the desktop's opener ("xdg-open") on an address and watches it without waiting: when it
// cannot be started or ends in failure, shows "::ShellExecute failed to open this link!" once.
class CLinkLauncher : public QObject {
    Q_OBJECT
public:
    explicit CLinkLauncher(const QString& address, QObject* parent = nullptr);

signals:
    // Sent once, when the opener has ended or could not be started; the launcher then goes.
    void finished(bool opened);

private:
    void Finish(bool opened);

    QProcess* m_pProcess;
    bool m_bDone = false;
};

// Opens the web site; gives the launcher watching the opener.
CLinkLauncher* OpenOnline();

} // namespace Help
