// zorvane-cli: Zorvane drawings from the shell, on the same core as the editor.

#include "CliOptions.h"
#include "Commands.h"
#include "OutputFile.h"
#include "zorvane/Version.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Standard output that cannot be written (closed, a full disk) is an error that says why.
int PrintText(const std::string& text) {
    COutputFile out;
    out.Open("-");
    out.Write(text);
    if (!out.Commit()) {
        PrintError(out.Error());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const SCliParse parse = ParseCommandLine(args);
    if (!parse.error.empty()) {
        PrintError(parse.error);
        std::fputs(UsageText(), stderr);
        return 2;
    }
    const SCliOptions& options = parse.options;
    switch (options.command) {
    case ECliCommand::Help: return PrintText(HelpText());
    case ECliCommand::Version: return PrintText(std::string("zorvane-cli ") + ZORVANE_VERSION + "\n");
    case ECliCommand::Info: return RunInfo(options);
    case ECliCommand::Export: return RunExport(options);
    case ECliCommand::Import: return RunImport(options);
    case ECliCommand::Render: return RunRender(options);
    case ECliCommand::Picture: return RunPicture(options);
    case ECliCommand::None: break;
    }
    return 2;
}
