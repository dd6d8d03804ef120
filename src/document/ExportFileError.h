#pragma once

#include <QString>

// The message for a file the export could not create, from the system's error number.
// Kept in one place so it can give way to the program-wide file-error texts.
namespace ExportFileError {

QString OpenFailureText(int errorNumber, const QString& path);

} // namespace ExportFileError
