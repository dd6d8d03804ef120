#include "Commands.h"

#include "FitScaler.h"
#include "OutputFile.h"
#include "PngWriter.h"
#include "core/TextImport.h"

#include "core/AtomicFile.h"
#include "core/CanvasRaster.h"
#include "core/DocumentError.h"
#include "core/FileError.h"
#include "core/TextExport.h"
#include "core/ZvnCodec.h"
#include "core/ZvnFile.h"
#include "picture/PictureFile.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

bool IsStandardInput(const std::string& path) { return path == "-"; }

std::string DisplayName(const std::string& path) { return IsStandardInput(path) ? "standard input" : path; }

std::string PathToRead(const std::string& path) { return IsStandardInput(path) ? "/dev/stdin" : path; }

// Standard input is read whatever it is; a named FIFO or socket is refused at once (it could keep
// the command waiting for a writer for ever), a device is read as it is asked for.
EFileKinds KindsToRead(const std::string& path) {
    return IsStandardInput(path) ? EFileKinds::Any : EFileKinds::RegularOrDevice;
}

// A file error names its file in the text itself; the other messages do not, so the file goes first.
std::string DocMessage(const SDocError& error, const std::string& name) {
    const std::string text = DocErrorMessage(error, name);
    return error.stage == SDocError::EStage::File ? text : name + ": " + text;
}

// Reads a file through a sink, which sees the records as they come; nothing else is kept.
bool ReadThrough(const std::string& path, IZvnRecordSink& sink) {
    if (const SDocError error = ReadZvnFileInto(PathToRead(path), sink, KindsToRead(path))) {
        PrintError(DocMessage(error, DisplayName(path)));
        return false;
    }
    return true;
}

// The canvas size and the number of records.
class CCountSink : public IZvnRecordSink {
public:
    void OnHeader(std::int32_t width, std::int32_t height, std::uint32_t, std::size_t) override {
        m_nWidth = width;
        m_nHeight = height;
    }
    void OnRecords(std::span<const CDrawPos> records) override { m_nRecords += records.size(); }
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::uint64_t m_nRecords = 0;
};

// The most text the export holds at once; a larger text goes out in bands of rows.
constexpr std::size_t kExportBand = std::size_t{32} << 20;

// Takes the records of an export as they come: a text that fits in one band is built at once, with
// no drawing held; for a larger one the records are gathered (plainly, no index) for the bands.
class CExportSink : public IZvnRecordSink {
public:
    CExportSink(std::int32_t cellWidth, std::int32_t cellHeight) : m_nCellWidth(cellWidth), m_nCellHeight(cellHeight) {}
    void OnHeader(std::int32_t width, std::int32_t height, std::uint32_t, std::size_t roomHint) override {
        m_nWidth = width;
        m_nHeight = height;
        const auto layout = TextExport::Measure(width, height, m_nCellWidth, m_nCellHeight);
        m_nBytes = layout ? layout->bytes : 0;
        m_bBands = m_nBytes > kExportBand;
        if (m_bBands)
            m_records.reserve(roomHint);
        else
            m_error = m_builder.Start(width, height, m_nCellWidth, m_nCellHeight);
    }
    void OnRecords(std::span<const CDrawPos> records) override {
        if (m_bBands)
            m_records.insert(m_records.end(), records.begin(), records.end());
        else if (m_error == TextExport::EError::None)
            m_builder.Place(records);
    }
    // The size of the text (rows x (columns + 2)).
    std::uint64_t Bytes() const { return m_nBytes; }
    // The whole text to out; the errno of a failed write in writeError.
    TextExport::EError WriteTo(IByteSink& out, int& writeError) {
        writeError = 0;
        if (m_error != TextExport::EError::None)
            return m_error;
        if (m_bBands)
            return TextExport::WriteInBands(m_nWidth, m_nHeight, m_records, m_nCellWidth, m_nCellHeight, kExportBand,
                                            out, writeError);
        writeError = out.Write(m_builder.Text().data(), m_builder.Text().size());
        return writeError != 0 ? TextExport::EError::WriteFailed : TextExport::EError::None;
    }

private:
    std::int32_t m_nCellWidth;
    std::int32_t m_nCellHeight;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::uint64_t m_nBytes = 0;
    bool m_bBands = false;
    TextExport::CBuilder m_builder;
    TextExport::EError m_error = TextExport::EError::None;
    std::vector<CDrawPos> m_records;
};

// Paints the records into the whole canvas as they are read, in file order; nothing else is kept.
// The bound on the canvas holds for the picture as written, enlarged by the scale.
class CRenderSink : public IZvnRecordSink {
public:
    CRenderSink(const SGridStyle& grid, std::int32_t scale) : m_grid(grid), m_nScale(scale) {}
    void OnHeader(std::int32_t width, std::int32_t height, std::uint32_t, std::size_t) override {
        m_nWidth = width;
        m_nHeight = height;
        m_check = CanvasRaster::CheckCanvas(width, height);
        if (m_check == CanvasRaster::ESizeCheck::Fits &&
            CanvasRaster::BitmapBytes(std::int64_t{width} * m_nScale, std::int64_t{height} * m_nScale) >
                CanvasRaster::kMaxBytes)
            m_check = CanvasRaster::ESizeCheck::TooLarge;
        if (m_check == CanvasRaster::ESizeCheck::Fits)
            m_canvas.emplace(width, height, m_grid); // a lack of memory ends the read as such
    }
    void OnRecords(std::span<const CDrawPos> records) override {
        if (m_canvas)
            m_canvas->Place(records);
    }
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    CanvasRaster::ESizeCheck m_check = CanvasRaster::ESizeCheck::Empty;
    std::optional<CanvasRaster::CCanvasBits> m_canvas;

private:
    SGridStyle m_grid;
    std::int32_t m_nScale;
};

// One row of a one-bit picture enlarged pixel for pixel: each pixel scale pixels wide, the bits
// past the last pixel white.
void EnlargeRow(const std::uint8_t* row, std::int64_t width, std::int32_t scale, std::uint8_t* out,
                std::size_t outBytes) {
    std::memset(out, 0xFF, outBytes);
    for (std::int64_t x = 0; x < width; ++x) {
        if ((row[x / 8] >> (7 - x % 8)) & 1)
            continue; // white, as the row already is
        for (std::int64_t o = x * scale; o < (x + 1) * scale; ++o)
            out[o / 8] = static_cast<std::uint8_t>(out[o / 8] & ~(1u << (7 - o % 8)));
    }
}

bool ReadDrawing(const std::string& path, CDrawing& drawing) {
    SZvnFileRead read = ReadZvnFile(PathToRead(path), KindsToRead(path));
    if (read.error) {
        PrintError(DocMessage(read.error, DisplayName(path)));
        return false;
    }
    drawing = std::move(read.drawing);
    return true;
}

// Refuses, before anything is read or written, an output that is the input itself (the same file
// after following links, standard input and output included): true when refused.
bool OutputIsInput(const std::string& input, const std::string& output) {
    const std::string written = COutputFile::IsStandardOutput(output) ? "/dev/stdout" : output;
    if (!IsSameRegularFile(PathToRead(input), written))
        return false;
    PrintError("'" + (COutputFile::IsStandardOutput(output) ? std::string("standard output") : output) +
               "' is also the input");
    return true;
}

// The output beside the input: its name with the extension swapped. Nothing, with the exit status
// in status, when that would be the input itself, the input is standard input, or something of that
// name exists and --force was not given: it may be the user's own file (the picture a drawing was
// made from, say), which only a name given with -o or --force may replace.
std::optional<std::string> DefaultOutput(const SCliOptions& options, const char* extension, const char* command,
                                         int& status) {
    const std::string& input = options.input;
    status = kExitUsage;
    if (IsStandardInput(input)) {
        PrintError(std::string(command) + ": reading standard input needs -o OUT");
        std::fputs(UsageText(), stderr);
        return std::nullopt;
    }
    const std::size_t slash = input.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = input.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    const std::string output = (hasExtension ? input.substr(0, dot) : input) + extension;
    if (output == input) {
        PrintError(std::string(command) + ": " + input +
                   " would be replaced by its own output; name the output with -o");
        std::fputs(UsageText(), stderr);
        return std::nullopt;
    }
    struct stat st {};
    if (!options.force && ::lstat(output.c_str(), &st) == 0) {
        status = kExitError;
        PrintError(std::string(command) + ": " + output +
                   " already exists and is left as it is; name the output with -o, or replace it with --force");
        return std::nullopt;
    }
    return output;
}

// Opens the output, has fill write it and puts it in place, printing what fails; fill prints its
// own failure and answers false, and the output is then dropped unwritten.
template <class Fill> int WriteOutput(const std::string& path, Fill&& fill) {
    COutputFile out;
    if (!out.Open(path)) {
        PrintError(out.Error());
        return kExitError;
    }
    if (!fill(out))
        return kExitError;
    if (!out.Commit()) {
        PrintError(out.Error());
        return kExitError;
    }
    return 0;
}

template <typename T> void WriteNumber(COutputFile& out, T value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.Write(digits, static_cast<std::size_t>(end - digits));
}

void WriteJson(COutputFile& out, const CDrawing& drawing) {
    out.Write("{\"width\": ");
    WriteNumber(out, drawing.GetWidth());
    out.Write(", \"height\": ");
    WriteNumber(out, drawing.GetHeight());
    out.Write(", \"records\": [");
    bool first = true;
    for (const CDrawPos& pos : drawing.Records()) {
        out.Write(first ? "{\"x\": " : ", {\"x\": ");
        first = false;
        WriteNumber(out, pos.GetX());
        out.Write(", \"y\": ");
        WriteNumber(out, pos.GetY());
        out.Write(", \"ch\": ");
        WriteNumber(out, static_cast<unsigned>(pos.GetByte()));
        out.Write("}");
    }
    out.Write("]}\n");
}

} // namespace

// File names may hold any byte: what reaches the terminal is escaped.
void PrintError(const std::string& message) {
    std::fprintf(stderr, "zorvane-cli: %s\n", PrintableText(message).c_str());
}

int RunInfo(const SCliOptions& options) {
    if (options.json) {
        // The whole file is checked before the first byte goes out.
        CDrawing drawing;
        if (!ReadDrawing(options.input, drawing))
            return kExitError;
        return WriteOutput("-", [&drawing](COutputFile& out) {
            WriteJson(out, drawing);
            return true;
        });
    }
    CCountSink count;
    if (!ReadThrough(options.input, count))
        return kExitError;
    return WriteOutput("-", [&count](COutputFile& out) {
        out.Write("Canvas:  ");
        WriteNumber(out, count.m_nWidth);
        out.Write(" x ");
        WriteNumber(out, count.m_nHeight);
        out.Write(" pixels\nRecords: ");
        WriteNumber(out, count.m_nRecords);
        out.Write("\n");
        return true;
    });
}

int RunExport(const SCliOptions& options) {
    const std::string output = options.output.value_or("-");
    if (OutputIsInput(options.input, output))
        return kExitUsage;
    CExportSink sink(options.cell.width, options.cell.height);
    if (!ReadThrough(options.input, sink))
        return kExitError;
    // The text grows with the canvas, not with the file: one too large for the limit or for the
    // room where it goes is refused before a byte is written.
    const std::string written = COutputFile::IsStandardOutput(output) ? "/dev/stdout" : output;
    if (const std::string refusal = TextExport::RoomRefusal(sink.Bytes(), options.maxSize, FreeSpaceFor(written));
        !refusal.empty()) {
        // Over the limit the input is at fault, over the free space the place of the output.
        const bool overLimit = sink.Bytes() > options.maxSize;
        const std::string where = COutputFile::IsStandardOutput(output) ? "standard output" : output;
        PrintError((overLimit ? DisplayName(options.input) : where) + ": " + refusal +
                   (overLimit ? "; --max-size allows more" : ""));
        return kExitError;
    }
    return WriteOutput(output, [&](COutputFile& out) {
        int writeError = 0;
        switch (sink.WriteTo(out, writeError)) {
        case TextExport::EError::None:
        case TextExport::EError::WriteFailed: return true; // the output reports a failed write at its end
        case TextExport::EError::OutOfMemory: PrintError(DisplayName(options.input) + ": not enough memory"); break;
        case TextExport::EError::BadCellSize: PrintError("the cell size must be at least 1 x 1"); break;
        }
        return false;
    });
}

int RunImport(const SCliOptions& options) {
    int status = kExitUsage;
    const auto output = options.output ? options.output : DefaultOutput(options, ".zvn", "import", status);
    if (!output)
        return status;
    if (OutputIsInput(options.input, *output))
        return kExitUsage;
    std::optional<std::pair<std::int32_t, std::int32_t>> canvas;
    if (options.size)
        canvas = std::make_pair(options.size->width, options.size->height);
    // Every byte is checked as it is read; the first refused one ends the reading.
    TextImport::CImporter importer(options.cell.width, options.cell.height, canvas);
    if (const SDocError error = ReadFileInPieces(PathToRead(options.input), KindsToRead(options.input),
                                                 [&importer](auto bytes) { return importer.Take(bytes); })) {
        PrintError(DocMessage(error, DisplayName(options.input)));
        return kExitError;
    }
    if (!importer.Finish()) {
        PrintError(DisplayName(options.input) + ": " + importer.Error());
        return kExitError;
    }
    // The records go straight to the file's writer, written once now that their count is known.
    CZvnWriter writer(importer.Width(), importer.Height(), importer.Blocks());
    return WriteOutput(*output, [&](COutputFile& out) {
        if (const SDocError error = WriteZvnTo(writer, out)) {
            PrintError(DocMessage(error, COutputFile::IsStandardOutput(*output) ? "standard output" : *output));
            return false;
        }
        return true;
    });
}

int RunRender(const SCliOptions& options) {
    int status = kExitUsage;
    const auto output = options.output ? options.output : DefaultOutput(options, ".png", "render", status);
    if (!output)
        return status;
    if (OutputIsInput(options.input, *output))
        return kExitUsage;
    const std::int32_t scale = options.scale;
    CRenderSink sink(SGridStyle{options.grid, options.cell.width, options.cell.height}, scale);
    if (!ReadThrough(options.input, sink))
        return kExitError;
    const std::int64_t width = std::int64_t{sink.m_nWidth} * scale;
    const std::int64_t height = std::int64_t{sink.m_nHeight} * scale;
    const std::string size = std::to_string(sink.m_nWidth) + " x " + std::to_string(sink.m_nHeight);
    const std::string scaled = scale == 1 ? std::string()
                                          : ", " + std::to_string(width) + " x " + std::to_string(height) +
                                                " at scale " + std::to_string(scale);
    switch (sink.m_check) {
    case CanvasRaster::ESizeCheck::Fits: break;
    case CanvasRaster::ESizeCheck::Empty:
        PrintError(DisplayName(options.input) + ": the canvas is " + size + " pixels: there is nothing to render");
        return kExitError;
    case CanvasRaster::ESizeCheck::TooLarge:
        PrintError(DisplayName(options.input) + ": the canvas is " + size + " pixels" + scaled +
                   ", too large to render (its bitmap would take " +
                   std::to_string(CanvasRaster::BitmapBytes(width, height)) + " bytes, at most " +
                   std::to_string(CanvasRaster::kMaxBytes) + ")");
        return kExitError;
    }
    const CanvasRaster::CCanvasBits& canvas = *sink.m_canvas;

    // The rows go out in bands, each row behind its filter byte; enlarged, each canvas row goes out
    // scale times, scale times as wide.
    const std::size_t rowBytes = CanvasRaster::RowBytes(width);
    const std::size_t stride = rowBytes + 1;
    const std::int64_t band =
        std::clamp<std::int64_t>(static_cast<std::int64_t>((std::size_t{1} << 20) / stride), 1, height);
    std::vector<std::uint8_t> rows;
    try {
        rows.assign(static_cast<std::size_t>(band) * stride, 0);
    } catch (const std::bad_alloc&) {
        PrintError(DisplayName(options.input) + ": not enough memory");
        return kExitError;
    }
    // With --fit the rows pass through the scaler, which sends out grey rows of the smaller picture.
    std::int64_t pictureWidth = width;
    std::int64_t pictureHeight = height;
    if (options.fit)
        CFitScaler::FitSize(sink.m_nWidth, sink.m_nHeight, *options.fit, pictureWidth, pictureHeight);
    return WriteOutput(*output, [&](COutputFile& out) {
        CPngWriter png(out, static_cast<std::uint32_t>(pictureWidth), static_cast<std::uint32_t>(pictureHeight),
                       options.fit ? 8 : 1);
        std::optional<CFitScaler> scaler;
        if (options.fit)
            scaler.emplace(
                sink.m_nWidth, sink.m_nHeight, pictureWidth, pictureHeight,
                [&png](const std::uint8_t* row, std::size_t bytes) { return png.AddFilteredRows(row, bytes); });
        if (!png.Begin()) {
            PrintError(DisplayName(options.input) + ": not enough memory to compress the picture");
            return false;
        }
        bool ok = true;
        for (std::int64_t y = 0; ok && y < height; y += band) {
            const std::int64_t count = std::min(band, height - y);
            for (std::int64_t r = 0; r < count; ++r) {
                std::uint8_t* row = rows.data() + static_cast<std::size_t>(r) * stride + 1;
                const std::int64_t source = (y + r) / scale;
                if (scale == 1)
                    std::memcpy(row, canvas.Row(source), rowBytes);
                else if (r > 0 && (y + r - 1) / scale == source)
                    std::memcpy(row, row - stride, rowBytes);
                else
                    EnlargeRow(canvas.Row(source), sink.m_nWidth, scale, row, rowBytes);
            }
            ok = scaler ? scaler->AddRows(rows.data() + 1, stride, count)
                        : png.AddFilteredRows(rows.data(), static_cast<std::size_t>(count) * stride);
        }
        if (!ok || !png.Finish()) {
            PrintError(DisplayName(options.input) + ": the picture could not be compressed");
            return false;
        }
        return true;
    });
}

namespace {

// Standard input read whole, up to the largest picture file.
PictureFile::SPicture ReadStandardInput() {
    QByteArray bytes;
    char piece[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {{}, FileErrorText(FileErrorFromErrno(errno), "standard input")};
        if (n == 0)
            break;
        if (bytes.size() + n > PictureFile::kMaxFileBytes)
            return {{},
                    "standard input: too large to decode (more than " + std::to_string(PictureFile::kMaxFileBytes) +
                        " bytes)"};
        bytes.append(piece, n);
    }
    return PictureFile::Decode(bytes, "standard input");
}

// Qt's and the decoders' own warnings about a picture (a damaged chunk, an odd colour profile)
// are not for the shell: the command says what went wrong in its own words. Some decoders write
// to standard error themselves, so it is closed to them while they run.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

class CQuietStandardError {
public:
    CQuietStandardError() : m_nSaved(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_nSaved >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~CQuietStandardError() {
        if (m_nSaved >= 0) {
            ::dup2(m_nSaved, STDERR_FILENO);
            ::close(m_nSaved);
        }
    }
    CQuietStandardError(const CQuietStandardError&) = delete;
    CQuietStandardError& operator=(const CQuietStandardError&) = delete;

private:
    int m_nSaved;
};

} // namespace

int RunPicture(const SCliOptions& options) {
    PictureConvert::SGrid cellOnly;
    cellOnly.columns = 1;
    cellOnly.rows = 1;
    cellOnly.cellWidth = options.cell.width;
    cellOnly.cellHeight = options.cell.height;
    if (const std::string why = PictureConvert::CheckGrid(cellOnly); !why.empty()) {
        PrintError("picture: " + why);
        std::fputs(UsageText(), stderr);
        return kExitUsage;
    }
    int status = kExitUsage;
    std::optional<std::string> output = options.output;
    if (!output)
        output = options.text ? std::optional<std::string>("-") : DefaultOutput(options, ".zvn", "picture", status);
    if (!output)
        return status;
    if (OutputIsInput(options.input, *output))
        return kExitUsage;

    qInstallMessageHandler(QuietMessages);
    const PictureFile::SPicture picture = [&options] {
        const CQuietStandardError quiet;
        return IsStandardInput(options.input) ? ReadStandardInput()
                                              : PictureFile::Read(options.input, DisplayName(options.input));
    }();
    if (!picture) {
        PrintError(picture.error);
        return kExitError;
    }
    const PictureConvert::SGrid grid = PictureConvert::GridFor(
        picture.image.width(), picture.image.height(), options.columns, options.cell.width, options.cell.height);
    if (const std::string why = PictureConvert::CheckGrid(grid); !why.empty()) {
        PrintError(DisplayName(options.input) + ": " + why);
        return kExitError;
    }
    std::vector<CDrawPos> records;
    try {
        const std::vector<std::uint8_t> grey = PictureFile::GreyFor(picture.image, grid);
        PictureConvert::SOptions convert;
        convert.style = options.style == EPictureStyle::Tones   ? PictureConvert::EStyle::Tones
                        : options.style == EPictureStyle::Lines ? PictureConvert::EStyle::Lines
                                                                : PictureConvert::EStyle::Shapes;
        convert.invert = options.invert;
        records = std::move(*PictureConvert::Convert(grey.data(), grid, convert));
    } catch (const std::bad_alloc&) {
        PrintError(DisplayName(options.input) + ": not enough memory");
        return kExitError;
    }

    COutputFile out;
    if (!out.Open(*output)) {
        PrintError(out.Error());
        return kExitError;
    }
    if (options.text) {
        out.Write(PictureConvert::Text(records, grid));
    } else {
        CZvnWriter writer(static_cast<std::int32_t>(grid.Width()), static_cast<std::int32_t>(grid.Height()),
                          {std::span<const CDrawPos>(records)});
        if (const SDocError error = WriteZvnTo(writer, out)) {
            PrintError(DocMessage(error, COutputFile::IsStandardOutput(*output) ? "standard output" : *output));
            return kExitError;
        }
    }
    if (!out.Commit()) {
        PrintError(out.Error());
        return kExitError;
    }
    return 0;
}
