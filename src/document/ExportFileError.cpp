/*
 * Turns an errno value into a sentence for the user by choosing a template and putting the path
 * into it.
 */
#include "ExportFileError.h"

#include <cerrno>

namespace ExportFileError {

QString OpenFailureText(int errorNumber, const QString& path) {
    // Stays in force for every number the switch does not list.
    const char* text = "An unknown error occurred while accessing %1.";
    switch (errorNumber) {
    case ENOENT: // creating a file: only a missing folder on the way gives this
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: text = "%1 contains an invalid path."; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: text = "Access to %1 was denied."; break;
    case EMFILE:
    case ENFILE: text = "%1 could not be opened because there are too many open files."; break;
    case ENOSPC:
    case EDQUOT: text = "Disk full while accessing %1."; break;
    case EIO: text = "A hardware I/O error was reported while accessing %1."; break;
    case EBUSY:
    case ETXTBSY: text = "A sharing violation occurred while accessing %1."; break;
    default: break;
    }
    // Each template holds %1 exactly once. The path goes in with a single arg call, so a percent
    // sign within it is not expanded again.
    return QString::fromLatin1(text).arg(path);
}

} // namespace ExportFileError
