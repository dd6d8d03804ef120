#include "FileError.h"

#include <cerrno>

EFileError FileErrorFromErrno(int error) {
    switch (error) {
    case ENOENT: return EFileError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EILSEQ: return EFileError::BadPath;
    case EMFILE:
    case ENFILE: return EFileError::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return EFileError::AccessDenied;
    case EBADF: return EFileError::InvalidFile;
    case EMLINK: return EFileError::DirectoryFull;
    case ESPIPE: return EFileError::BadSeek;
    case EIO:
    case ENXIO:
    case ENODEV: return EFileError::HardIO;
    case ETXTBSY:
    case EBUSY: return EFileError::SharingViolation;
    case EDEADLK:
    case ENOLCK: return EFileError::LockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return EFileError::DiskFull;
    default: return EFileError::Generic;
    }
}

namespace {

std::string_view TemplateOf(EFileError kind) {
    switch (kind) {
    case EFileError::Generic: break;
    case EFileError::FileNotFound: return "%1 was not found.";
    case EFileError::BadPath: return "%1 contains an invalid path.";
    case EFileError::TooManyOpenFiles: return "%1 could not be opened because there are too many open files.";
    case EFileError::AccessDenied: return "Access to %1 was denied.";
    case EFileError::InvalidFile: return "An invalid file handle was associated with %1.";
    case EFileError::DirectoryFull: return "%1 could not be created because the directory is full.";
    case EFileError::BadSeek: return "Seek failed on %1";
    case EFileError::HardIO: return "A hardware I/O error was reported while accessing %1.";
    case EFileError::SharingViolation: return "A sharing violation occurred while accessing %1.";
    case EFileError::LockViolation: return "A locking violation occurred while accessing %1.";
    case EFileError::DiskFull: return "Disk full while accessing %1.";
    case EFileError::EndOfFile: return "An attempt was made to access %1 past its end.";
    }
    return "An unknown error occurred while accessing %1.";
}

} // namespace

std::string FileErrorText(EFileError kind, std::string_view path) {
    const std::string_view text = TemplateOf(kind);
    const std::size_t at = text.find("%1");
    std::string message;
    message.reserve(text.size() + path.size());
    message.append(text.substr(0, at));
    message.append(path);
    message.append(text.substr(at + 2));
    return message;
}
