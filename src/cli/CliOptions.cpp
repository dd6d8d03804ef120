/*
 * Turns the words of a command line into an SCliParse, or into a message saying what is wrong with
 * them. ParseCommandLine looks for help and version first, then finds the command in kCommands,
 * then sorts the remaining words into options and operands. Takes decides whether the command
 * accepts an option, and ParseDimension, ParseSize and ParseByteCount turn values into numbers.
 * The first mistake ends the parse, and the options filled until then stay in the result, so error
 * has to be looked at before options are used.
 */
#include "CliOptions.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>

namespace {

// picture --columns' largest value; the canvas limit may refuse fewer.
constexpr std::int32_t kMaxColumns = 65535;

// render --fit's largest picture side: far beyond any thumbnail, small enough for a row in memory.
constexpr std::int32_t kMaxFit = 65535;
// render --scale's largest enlargement, as the editor's largest zoom.
constexpr std::int32_t kMaxScale = 8;

struct SCommandName {
    std::string_view name;
    ECliCommand command;
};

// Help and Version have no row because they are reached through options, not as a first word. A
// new command needs a row here and its options in Takes.
constexpr SCommandName kCommands[] = {
    {"info", ECliCommand::Info},     {"export", ECliCommand::Export},   {"import", ECliCommand::Import},
    {"render", ECliCommand::Render}, {"picture", ECliCommand::Picture},
};

// Which options each command takes.
bool Takes(ECliCommand command, std::string_view option) {
    // The command is one of the kCommands rows by the time this is asked.
    if (option == "--json")
        return command == ECliCommand::Info;
    // Tested by exclusion, so a newly added command accepts both of these unless it is ruled out
    // here. The spelling --output never arrives, as the caller has already changed it to -o.
    if (option == "-o" || option == "--cell")
        return command != ECliCommand::Info;
    if (option == "--size")
        return command == ECliCommand::Import;
    if (option == "--no-grid" || option == "--fit" || option == "--scale")
        return command == ECliCommand::Render;
    if (option == "--columns" || option == "--style" || option == "--invert" || option == "--text")
        return command == ECliCommand::Picture;
    if (option == "--max-size")
        return command == ECliCommand::Export;
    // Export is left out: without -o it writes to standard output, so there is no file named after
    // the input to replace.
    if (option == "--force")
        return command == ECliCommand::Import || command == ECliCommand::Render || command == ECliCommand::Picture;
    // Unknown options end here as well, so a misspelt option and one that belongs to another
    // command get the same message.
    return false;
}

// Reads plain decimal digits. Empty text, a sign, a space or a point gives nullopt, a number above
// 2^31 - 1 gives -1, and anything else gives the value, which may be 0. Callers therefore have to
// test the lower bound themselves.
std::optional<std::int32_t> ParseDimension(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Testing after each digit keeps the 64-bit sum from overflowing, as value is at most
        // 2147483647 when the next digit is added. 2147483648 stops here at its tenth digit. What
        // follows is not looked at, so 99999999999x counts as too large and not as malformed.
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::int32_t{-1}; // too large: told apart from "not a number" by the caller
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

// Splits at the first x of either case, so 8x16 gives width 8 and height 16. A second x falls into
// the height, where it is no digit: 8x16x2 is refused as not WxH. error is written only when the
// result is nullopt.
std::optional<SCellSize> ParseSize(const std::string& text, std::string& error) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        error = "'" + text + "' is not WxH (two whole numbers such as 8x16)";
        return std::nullopt;
    }
    const auto width = ParseDimension(std::string_view(text).substr(0, x));
    const auto height = ParseDimension(std::string_view(text).substr(x + 1));
    // A missing side, as in 8x or x16, is empty text for ParseDimension and ends here too.
    if (!width || !height) {
        error = "'" + text + "' is not WxH (two whole numbers such as 8x16)";
        return std::nullopt;
    }
    // This has to come before the test for at least 1: the -1 that marks a number as too large
    // would fail that test as well and get the wrong message.
    if (*width < 0 || *height < 0) {
        error = "'" + text + "' is too large: width and height are at most 2147483647";
        return std::nullopt;
    }
    if (*width < 1 || *height < 1) {
        error = "'" + text + "': width and height must be at least 1";
        return std::nullopt;
    }
    return SCellSize{*width, *height};
}

// Takes off a unit letter, if there is one, and reads the rest as digits: 2K becomes 2 << 10 =
// 2048. Zero is accepted. error is written only when the result is nullopt.
std::optional<std::uint64_t> ParseByteCount(const std::string& text, std::string& error) {
    std::string_view digits = text;
    unsigned shift = 0;
    if (!digits.empty()) {
        const std::string_view units = "KMGT";
        // Clearing bit 0x20 makes a small letter a capital, so 2k and 2K are the same. A digit
        // turns into a control code, which is not among the units, and so stays part of the
        // number.
        if (const std::size_t unit = units.find(static_cast<char>(digits.back() & ~0x20));
            unit != std::string_view::npos) {
            // The order of the letters in units carries the meaning: K at position 0 gives a shift
            // of 10, T at position 3 gives 40.
            shift = 10 * static_cast<unsigned>(unit + 1);
            digits.remove_suffix(1);
        }
    }
    std::uint64_t value = 0;
    const auto [end, result] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is no digit, so an end short of the text means
    // something follows the number, as in 12x or 1KB. A lone K leaves digits empty, and a minus
    // sign is invalid for an unsigned value.
    if (digits.empty() || end != digits.data() + digits.size() || result == std::errc::invalid_argument) {
        error = "'" + text + "' is not a number of bytes (digits, then K, M, G or T if wanted)";
        return std::nullopt;
    }
    // On overflow from_chars leaves value as it was, so the result code has to be asked. The
    // second test catches numbers whose top bits the shift would push out: with T the limit is
    // 2^24 - 1, so 16777215T passes and 16777216T, which would be 2^64, is refused.
    if (result == std::errc::result_out_of_range || value > (std::numeric_limits<std::uint64_t>::max() >> shift)) {
        error = "'" + text + "' is too large";
        return std::nullopt;
    }
    return value << shift;
}

// args starts with the command, not with the program's name. Options and operands may follow it in
// any mix, and a value given twice keeps the later one.
SCliParse ParseCommandLine(const std::vector<std::string>& args) {
    SCliParse parse;
    SCliOptions& options = parse.options;
    // Gives back a copy of parse with the message set, so a mistake anywhere below ends the parse
    // in one return.
    const auto fail = [&](std::string message) {
        parse.error = std::move(message);
        return parse;
    };
    // --help and --version win wherever they stand, as users expect of them.
    for (const std::string& arg : args) {
        // Words after -- are operands, so "info -- --help" reads a file named --help.
        if (arg == "--")
            break;
        // This pass does not know which words are values of options, so "-o --help" asks for help
        // too.
        if (arg == "--help" || arg == "-h") {
            options.command = ECliCommand::Help;
            return parse;
        }
        if (arg == "--version") {
            options.command = ECliCommand::Version;
            return parse;
        }
    }
    // args[0] is read from here on, which needs at least one word.
    if (args.empty())
        return fail("no command given");
    // A name has to match in full. Without a match the command stays None, which the next test
    // reports.
    for (const auto& [name, command] : kCommands)
        if (args[0] == name)
            options.command = command;
    if (options.command == ECliCommand::None)
        return fail("unknown command '" + args[0] + "'");

    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // A copy, because the word is cut at its value and may be renamed below.
        std::string arg = args[i];
        // A lone "-" is an operand that stands for standard input, and an empty word is an operand
        // too. The size test also makes sure that there is a character after the dash for the code
        // below.
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --name=value and -oVALUE are the same as two words.
        std::string value;
        // Kept apart from value because a value may be given and be empty: "--fit=" has one, which
        // is then refused, and does not take the next word instead.
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                hasValue = true;
            }
        } else if (arg.size() > 2) {
            // Any single-dash word longer than two characters is split this way: -oart.txt becomes
            // -o with art.txt, and -json becomes -j, which no command takes.
            value = arg.substr(2);
            arg.resize(2);
            hasValue = true;
        }
        // Comes after the split, so that --output=art.txt is renamed as well.
        if (arg == "--output")
            arg = "-o";
        // Asked before a value is fetched, so a wrong option is named itself, even when it is the
        // last word.
        if (!Takes(options.command, arg))
            return fail("'" + arg + "' is not an option of " + args[0]);
        // An option that Takes accepts but that is missing from this list is handled as a flag, so
        // a new option with a value has to be added in both places.
        const bool needsValue = arg == "-o" || arg == "--cell" || arg == "--size" || arg == "--fit" ||
                                arg == "--scale" || arg == "--max-size" || arg == "--columns" || arg == "--style";
        if (!needsValue) {
            if (hasValue)
                return fail("'" + arg + "' takes no value");
            if (arg == "--json")
                options.json = true;
            else if (arg == "--no-grid")
                options.grid = false;
            else if (arg == "--invert")
                options.invert = true;
            else if (arg == "--text")
                options.text = true;
            else if (arg == "--force")
                options.force = true;
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= args.size())
                return fail("'" + arg + "' needs a value");
            // The next word is taken whatever it starts with, which is what lets "-o -" name
            // standard output. Advancing i keeps the loop from reading it again as an operand.
            value = args[++i];
        }
        if (arg == "-o") {
            if (value.empty())
                return fail("-o needs a file name");
            options.output = value;
            continue;
        }
        if (arg == "--fit") {
            const auto limit = ParseDimension(value);
            // A number too large for ParseDimension arrives as -1 and fails the lower bound, so it
            // gets the same message as 0 or a word. The limits of --scale and --columns work
            // alike.
            if (!limit || *limit < 1 || *limit > kMaxFit)
                return fail("--fit '" + value + "' is not a whole number from 1 to " + std::to_string(kMaxFit));
            options.fit = *limit;
            continue;
        }
        if (arg == "--scale") {
            const auto scale = ParseDimension(value);
            if (!scale || *scale < 1 || *scale > kMaxScale)
                return fail("--scale '" + value + "' is not a whole number from 1 to " + std::to_string(kMaxScale));
            options.scale = *scale;
            continue;
        }
        if (arg == "--columns") {
            const auto columns = ParseDimension(value);
            if (!columns || *columns < 1 || *columns > kMaxColumns)
                return fail("--columns '" + value + "' is not a whole number from 1 to " + std::to_string(kMaxColumns));
            options.columns = *columns;
            continue;
        }
        if (arg == "--style") {
            if (value == "shapes")
                options.style = EPictureStyle::Shapes;
            else if (value == "tones")
                options.style = EPictureStyle::Tones;
            else if (value == "lines")
                options.style = EPictureStyle::Lines;
            else
                return fail("--style '" + value + "' is none of shapes, tones and lines");
            continue;
        }
        std::string error;
        if (arg == "--max-size") {
            const auto bytes = ParseByteCount(value, error);
            if (!bytes)
                return fail("--max-size " + error);
            options.maxSize = *bytes;
            continue;
        }
        // Just --cell and --size are left at this point. The last else relies on that: a new
        // option with a value needs its own branch above, or it would be read as WxH and stored as
        // the size.
        const auto size = ParseSize(value, error);
        if (!size)
            return fail(arg + " " + error);
        if (arg == "--cell")
            options.cell = *size;
        else
            options.size = *size;
    }
    // Tested after the loop, so the order of the two options does not matter. Since 1 is also the
    // default, "--fit 100 --scale 1" passes.
    if (options.fit && options.scale != 1)
        return fail("--fit and --scale cannot be used together");
    if (operands.empty())
        return fail(args[0] + " needs a file");
    // The message names the second operand, the first one that is too many.
    if (operands.size() > 1)
        return fail("unexpected '" + operands[1] + "'");
    // Stored as given: a "-" is left for the code that reads the input to act on.
    options.input = operands[0];
    return parse;
}

// A string literal, so the caller must not free it. The synopsis lines are written by hand and
// have to follow changes to Takes.
const char* UsageText() {
    return "Usage: zorvane-cli info FILE [--json]\n"
           "       zorvane-cli export FILE [-o OUT] [--cell WxH] [--max-size BYTES]\n"
           "       zorvane-cli import TEXT [-o OUT.zvn | --force] [--cell WxH] [--size WxH]\n"
           "       zorvane-cli render FILE [-o OUT.png | --force] [--cell WxH] [--no-grid]\n"
           "                   [--fit N | --scale N]\n"
           "       zorvane-cli picture IMAGE [-o OUT.zvn | --force] [--columns N] [--cell WxH]\n"
           "                   [--style shapes|tones|lines] [--invert] [--text]\n"
           "Try 'zorvane-cli --help' for more information.\n";
}

// The limits and defaults in this text are typed in, not built from the constants: a new kMaxScale
// would change the error message of --scale by itself, but not the "N from 1 to 8" here.
const char* HelpText() {
    return "Usage: zorvane-cli COMMAND FILE [OPTIONS]\n"
           "Read, convert and picture Zorvane drawings (.zvn).\n"
           "\n"
           "Commands:\n"
           "  info FILE [--json]       canvas size and record count; --json prints\n"
           "                           {\"width\": W, \"height\": H, \"records\": [{\"x\": X, \"y\": Y, "
           "\"ch\": C}, ...]}\n"
           "  export FILE              the drawing as text, one byte per cell, CR LF lines,\n"
           "                           byte for byte what \"Export as text\" writes;\n"
           "                           to standard output unless -o is given\n"
           "  import TEXT              a drawing from a text file: each character 0x21 to 0x7E\n"
           "                           becomes a record in its cell, spaces stay empty;\n"
           "                           TEXT - reads standard input (then -o is needed);\n"
           "                           written to TEXT's name with .zvn unless -o is given\n"
           "                           (a file of that name is left alone; see --force)\n"
           "  render FILE              a one-bit PNG of the canvas as the window paints it;\n"
           "                           written to FILE's name with .png unless -o is given\n"
           "                           (a file of that name is left alone; see --force)\n"
           "  picture IMAGE            a drawing from a picture (PNG, JPEG, GIF, BMP, PPM...):\n"
           "                           each cell gets the character that looks most like it,\n"
           "                           cells like blank paper stay empty; IMAGE - reads\n"
           "                           standard input (then -o or --text is needed);\n"
           "                           written to IMAGE's name with .zvn unless -o is given\n"
           "                           (a file of that name is left alone; see --force)\n"
           "\n"
           "Options:\n"
           "  -o, --output OUT         write to OUT (- for standard output); a file OUT is\n"
           "                           replaced only once the new one is complete, a device\n"
           "                           or FIFO is written into; OUT may not be the input\n"
           "  --force                  import, render, picture: without -o, replace a file\n"
           "                           of the output's name; without --force such a file\n"
           "                           is left alone and nothing is written\n"
           "  --cell WxH               cell size in pixels (default 8x16)\n"
           "  --size WxH               import: the canvas size in pixels\n"
           "                           (default: the text's columns and lines in cells)\n"
           "  --no-grid                render: leave out the grid lines\n"
           "  --fit N                  render: a grey picture within N x N pixels, the\n"
           "                           canvas shrunk keeping its aspect (never enlarged)\n"
           "  --scale N                render: each pixel an N x N square (N from 1 to 8),\n"
           "                           the picture enlarged pixel for pixel\n"
           "  --columns N              picture: N cells across (default: the picture's\n"
           "                           width / cell width, at most 160); the rows keep\n"
           "                           the picture's aspect\n"
           "  --style shapes|tones|lines\n"
           "                           picture: match the shapes (default) or the tones,\n"
           "                           or draw the picture's strokes as line art\n"
           "  --invert                 picture: light parts become ink (for dark pictures)\n"
           "  --text                   picture: write plain text with LF line ends instead,\n"
           "                           to standard output unless -o is given\n"
           "  --max-size BYTES         export: the largest text written (default 1G); K, M,\n"
           "                           G and T multiply by 2^10, 2^20, 2^30 and 2^40. A larger\n"
           "                           text, or one larger than the free space, is refused\n"
           "                           before anything is written\n"
           "  --json                   info: print JSON\n"
           "  -h, --help               show this help and exit\n"
           "  --version                show the version and exit\n"
           "\n"
           "Exit status: 0 on success, 1 when a file cannot be read or written or an\n"
           "output named after its input exists (without --force),\n"
           "2 when the command line is wrong or an output is the input.\n";
}
