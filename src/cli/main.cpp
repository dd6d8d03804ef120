// zorvane-cli: Zorvane drawings from the shell, on the same core as the editor.

#include "CliOptions.h"
#include "Commands.h"
#include "zorvane/Version.h"

#include <cstdio>
#include <string>
#include <vector>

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
    case ECliCommand::Help: std::fputs(HelpText(), stdout); return std::fflush(stdout) == 0 ? 0 : 1;
    case ECliCommand::Version:
        std::printf("zorvane-cli %s\n", ZORVANE_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case ECliCommand::Info: return RunInfo(options);
    case ECliCommand::Export: return RunExport(options);
    case ECliCommand::Import: return RunImport(options);
    case ECliCommand::Render: return RunRender(options);
    case ECliCommand::None: break;
    }
    return 2;
}
