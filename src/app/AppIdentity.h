#pragma once

#include <QIcon>
#include <QString>

// How the program names and pictures itself: the main window's title ("Zorvane v" and the version
// CMake gives), and its icon from the desktop's icon theme, or the bundled one when the theme has none.
namespace AppIdentity {

QString Title();
QIcon Icon();

} // namespace AppIdentity
