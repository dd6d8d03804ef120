/*
 * Turns a failed file operation into a message and makes text fit for a terminal. An errno value
 * becomes a kind, and the kind picks a template into which the path is put. PrintableText works
 * apart from that path: FileErrorText inserts the path unchanged, so escaping is a separate call.
 * The functions share no state and can be called in any order.
 */
#include "FileError.h"

#include <cerrno>
#include <cstdint>

// No errno value leads to EndOfFile, so code that meets an early end has to choose that kind
// itself. Unlisted values, 0 included, become Generic.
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
    case EROFS: return EFileError::AccessDenied;
    case EISDIR: return EFileError::IsFolder;
    case ENOMEM: return EFileError::NoMemory;
    case EBADF: return EFileError::InvalidFile;
    case EMLINK: return EFileError::DirectoryFull;
    case ESPIPE: return EFileError::BadSeek;
    case ENXIO: return EFileError::NotRegular; // a socket, or a device without its driver
    case EIO:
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

// Each template must contain %1, because FileErrorText cuts there without checking that it was
// found. Generic, or a value outside the enumeration, falls through to the last return.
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
    case EFileError::NotRegular: return "%1 is not a regular file.";
    case EFileError::IsFolder: return "%1 is a folder.";
    case EFileError::NoMemory: return "Not enough memory to work with %1.";
    }
    return "An unknown error occurred while accessing %1.";
}

} // namespace

std::string FileErrorText(EFileError kind, std::string_view path) {
    const std::string_view text = TemplateOf(kind);
    const std::size_t at = text.find("%1");
    std::string message;
    message.reserve(text.size() + path.size());
    // Joining the parts around the marker, rather than replacing in a loop, keeps a "%1" inside
    // the path as it is.
    message.append(text.substr(0, at));
    message.append(path);
    message.append(text.substr(at + 2));
    return message;
}

namespace {

// The length of the UTF-8 sequence at the start of text that encodes a printable character, or 0.
std::size_t PrintableSequence(std::string_view text) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and miss
    // the ranges below. The text must not be empty, which the loop in PrintableText ensures.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80)
        return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only codes past
    // 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07U;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(i) & 0x3FU);
    }
    // The lead byte alone cannot rule these out: E0 80 AF has the right shape but decodes to 0x2F.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1 = code >= 0x80 && code <= 0x9F;
    return overlong || surrogate || c1 || code > 0x10FFFF ? 0 : length;
}

} // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        if (const std::size_t n = PrintableSequence(text); n != 0) {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
            continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        const auto c = static_cast<unsigned char>(text.front());
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
        // Only one byte is dropped, so a broken sequence does not swallow what follows: E2 41
        // becomes \xe2A.
        text.remove_prefix(1);
    }
    return out;
}
