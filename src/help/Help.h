#pragma once

#include <QString>

class QWidget;

// Help and the web link. Help Topics opens the program's help pages in the user's browser; Online
// opens the product's web site. Both hand the address to the desktop and do not wait.
namespace Help {

// The help pages' index. Nothing is reported when no browser can show it.
void OpenHelpTopics();
// Enters the "What's This?" mode: the next click names the control to explain.
void EnterContextHelp();
// The web site, from the setting "OnlineAddress" (an https address) or the built-in one. Shows
// "::ShellExecute failed to open this link!" when the desktop cannot open it.
void OpenOnline();

QString OnlineAddress();

} // namespace Help
