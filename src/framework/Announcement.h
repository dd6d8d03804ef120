#pragma once

#include <QString>

class QWidget;

// A sentence the program says to assistive technology without moving the focus: a notification
// inside a window, which a screen reader speaks as it appears. (Qt sends a change of a name or a
// description without its new text, so a screen reader cannot speak those.)
namespace Announcement {

// Says text in window; a newer sentence in the same window replaces one not yet gone.
void Say(QWidget* window, const QString& text);

} // namespace Announcement
