#pragma once

#include <string>
#include <string_view>

// The kinds of file error the program tells apart, each with its own message.
enum class EFileError {
    Generic, // anything not listed below
    FileNotFound,
    BadPath,
    TooManyOpenFiles,
    AccessDenied,
    InvalidFile,
    DirectoryFull,
    BadSeek,
    HardIO,
    SharingViolation,
    LockViolation,
    DiskFull,
    EndOfFile,
    NotRegular, // a FIFO, socket or device where a file is wanted
    IsFolder,
    NoMemory,
};

// The kind of an errno value from a failed file operation.
EFileError FileErrorFromErrno(int error);

// The message for a file error; path stands where the text names the file.
std::string FileErrorText(EFileError kind, std::string_view path);

// Text as a terminal may show it: control bytes, DEL, C1 controls and bytes that are not UTF-8
// become \xHH; everything else, backslash included, stays as it is.
std::string PrintableText(std::string_view text);
