/*
 * Sorts read and write errors into the stage that failed, and words that stage for the user.
 */
#include "DocumentError.h"

SDocError SDocError::FromRead(EZvnError error) {
    if (error == EZvnError::None)
        return {};
    // Every read error that is not a format error becomes Open, which is reported as a lack of
    // memory.
    return {IsFormatError(error) ? EStage::Format : EStage::Open, EFileError::Generic, error};
}

SDocError SDocError::FromWrite(EZvnError error) {
    if (error == EZvnError::None)
        return {};
    return {EStage::Save, EFileError::Generic, error};
}

std::string DocErrorMessage(const SDocError& error, std::string_view path) {
    switch (error.stage) {
    // Leaves the switch for the empty string at the end. Only File uses path.
    case SDocError::EStage::None: break;
    case SDocError::EStage::File: return FileErrorText(error.file, path);
    case SDocError::EStage::Format: return "Unexpected file format.";
    // A read stops short of the end only when the records do not fit into memory.
    case SDocError::EStage::Open: return "Not enough memory to open the document.";
    case SDocError::EStage::Save: return "Failed to save document.";
    }
    return {};
}
