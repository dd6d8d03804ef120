#pragma once

#include "CliOptions.h"

// The commands. Each returns the exit status: 0, 1 for a file that cannot be read or
// written (the message is on standard error), 2 for a command line that cannot be carried out.
int RunInfo(const SCliOptions& options);
int RunExport(const SCliOptions& options);
int RunImport(const SCliOptions& options);
int RunRender(const SCliOptions& options);
int RunPicture(const SCliOptions& options);

// Prints "zorvane-cli: message" on standard error.
void PrintError(const std::string& message);
