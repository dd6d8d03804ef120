#pragma once

#include <QString>
#include <QStringList>

// The desktop's list of recently used files, shared by every program of the session:
// $XDG_DATA_HOME/recently-used.xbel (default ~/.local/share), an XBEL file whose bookmarks carry a
// MIME type and the programs that used each file (name, command, count, time). File choosers and
// launchers read it for their Recent places.
//
// Add() reads the file, updates or adds the bookmarks of the files given with this program as one
// of their applications, and replaces the file through the core's atomic writer: once for the
// whole batch, so that adding many files costs in proportion to their number. Everything else in it
// (other bookmarks, other programs, elements this program does not know) is copied as it is. A file
// that is not well-formed XBEL, not a regular file (a FIFO, a device) or larger than 16 MiB is left
// alone, and a file another program replaced while this one
// was writing is read again, so no writer's entry is lost to the other.
namespace DesktopRecentFiles {

struct SApplication {
    QString name; // as the desktop shows it: "Zorvane"
    QString exec; // the command that opens a file URI, with %u for it: "zorvane-open %u"
};

// paths: absolute file names. Gives false when the list was left as it was (a damaged file, a
// file system that refused).
bool Add(const QStringList& paths, const QString& mimeType, const SApplication& application);

// The file: $XDG_DATA_HOME/recently-used.xbel.
QString FilePath();

} // namespace DesktopRecentFiles
