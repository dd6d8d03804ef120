#pragma once

#include "core/TextExport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line of zorvane-cli, parsed and checked before any file is touched.
enum class ECliCommand { None, Help, Version, Info, Export, Import, Render, Picture };

enum class EPictureStyle { Shapes, Tones, Lines };

struct SCellSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct SCliOptions {
    ECliCommand command = ECliCommand::None;
    std::string input;                 // FILE or TEXT; "-" reads standard input
    std::optional<std::string> output; // -o; "-" writes standard output
    SCellSize cell{8, 16};
    std::optional<SCellSize> size; // import's --size
    bool json = false;
    bool grid = true;
    std::optional<std::int32_t> fit;                      // render's --fit: the picture within fit x fit pixels
    std::int32_t scale = 1;                               // render's --scale: each pixel a scale x scale square
    std::uint64_t maxSize = TextExport::kDefaultMaxBytes; // export's --max-size: the largest text written
    std::optional<std::int32_t> columns;                  // picture's --columns
    EPictureStyle style = EPictureStyle::Shapes;
    bool invert = false; // picture's --invert
    bool text = false;   // picture's --text
    bool force = false;  // --force: an output named after the input may replace a file
};

struct SCliParse {
    SCliOptions options;
    std::string error; // set when the command line is wrong: exit status 2 with usage
};

SCliParse ParseCommandLine(const std::vector<std::string>& args);

// "WxH" with both at least 1 and at most 2^31 - 1; the error names what is wrong.
std::optional<SCellSize> ParseSize(const std::string& text, std::string& error);

// A number of bytes: digits with an optional K, M, G or T (2^10, 2^20, 2^30, 2^40); the error
// names what is wrong.
std::optional<std::uint64_t> ParseByteCount(const std::string& text, std::string& error);

// The short usage for a wrong command line, and the whole help.
const char* UsageText();
const char* HelpText();
