#pragma once

#include "FileError.h"
#include "ZvnCodec.h"

#include <string>
#include <string_view>

// A failed read or write of a document file, as the user is told of it. Every message about
// opening or saving a drawing is made here, from this value.
struct SDocError {
    enum class EStage { None, File, Format, Open, Save };

    EStage stage = EStage::None;
    EFileError file = EFileError::Generic; // which file error, for stage File
    EZvnError format = EZvnError::None;    // the codec's reason, for stages Format, Open and Save

    explicit operator bool() const { return stage != EStage::None; }

    static SDocError FromFile(EFileError kind) { return {EStage::File, kind, EZvnError::None}; }
    static SDocError FromErrno(int error) { return FromFile(FileErrorFromErrno(error)); }
    // A codec error while reading: bad format (stage Format), or the records did not fit into
    // memory (stage Open).
    static SDocError FromRead(EZvnError error);
    // A codec error while writing.
    static SDocError FromWrite(EZvnError error);
};

// The one message for a failure; path is the file's path as the user should see it.
std::string DocErrorMessage(const SDocError& error, std::string_view path);
