// The option parser over any command line (the input split at NUL bytes into words): it never
// crashes, gives a command or an error, never both, keeps what it accepts within its limits, and
// a size it accepts reads back the same when written out again.

#include "FuzzInput.h"

#include "cli/CliOptions.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    const SCliParse parse = ParseCommandLine(args);
    const SCliOptions& o = parse.options;
    if (!parse.error.empty())
        return 0;
    if (o.command == ECliCommand::None)
        FuzzFail("no error and no command");
    if (o.cell.width < 1 || o.cell.height < 1 || (o.size && (o.size->width < 1 || o.size->height < 1)))
        FuzzFail("a size below 1 accepted");
    if (o.output && o.output->empty())
        FuzzFail("an empty output name accepted");
    if (o.command != ECliCommand::Help && o.command != ECliCommand::Version) {
        const std::string cell = std::to_string(o.cell.width) + "x" + std::to_string(o.cell.height);
        std::string error;
        const auto again = ParseSize(cell, error);
        if (!again || again->width != o.cell.width || again->height != o.cell.height)
            FuzzFail("an accepted cell size does not read back");
    }
    const SCliParse twice = ParseCommandLine(args);
    if (twice.error != parse.error || twice.options.command != o.command || twice.options.input != o.input ||
        twice.options.output != o.output)
        FuzzFail("the same words parsed twice differ");
    return 0;
}
