// Export as text: the command that turns the drawing into a text file.

#include "ZorvaneDoc.h"

#include "core/AtomicFile.h"
#include "core/FileError.h"
#include "core/TextExport.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"
#include "framework/Services.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace {

// As much as a file stream holds back before it writes.
constexpr std::size_t kStreamBuffer = 16384;

// A text larger than the machine's memory would only end in swapping or the kernel killing us.
std::uint64_t TextSizeLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return TextExport::kNoLimit;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void ShowStop(EFileError kind, const QString& path) {
    ZMessageBox(QString::fromStdString(FileErrorText(kind, path.toStdString())), EMbButtons::Ok, EMbIcon::Stop);
}

// Writes the text through the core's atomic file, which replaces an existing file only when every
// byte is on disk: a failure at any step leaves it as it was. Writes are buffered as a stream's
// are, so a failure on the way is a failed write and one at the end a failed close, each with its
// own message.
void WriteText(const QString& path, const std::string& text) {
    const QString shownPath = QDir::toNativeSeparators(path);
    CAtomicFile file;
    if (const int error = file.Open(QFile::encodeName(path).toStdString()); error != 0) {
        // Creating a file, "no such file" can only mean a folder on the way is missing.
        ShowStop(error == ENOENT ? EFileError::BadPath : FileErrorFromErrno(error), shownPath);
        return;
    }
    CBufferedSink stream(file, kStreamBuffer);
    if (stream.Write(text.data(), text.size()) != 0) {
        file.Discard();
        ShowStop(EFileError::Generic, shownPath);
        return;
    }
    if (stream.Flush() != 0 || file.Commit() != 0) {
        file.Discard();
        ShowStop(EFileError::DiskFull, shownPath);
    }
}

// The text is refused, naming its size, when it is larger than the limit or the room where it goes.
bool RefusedForRoom(std::uint64_t bytes, const std::optional<std::uint64_t>& free) {
    std::string refusal = TextExport::RoomRefusal(bytes, TextExport::kDefaultMaxBytes, free);
    if (refusal.empty())
        return false;
    refusal[0] = 'T';
    ZMessageBox(QString::fromStdString(refusal + "."));
    return true;
}

} // namespace

void CZorvaneDoc::ExportText() {
    const Settings::SGrid grid = Settings::Grid();
    const CDrawing& drawing = GetDrawing();
    const auto layout =
        TextExport::Measure(drawing.GetWidth(), drawing.GetHeight(), grid.CellWidth(), grid.CellHeight());
    if (layout && RefusedForRoom(layout->bytes, std::nullopt))
        return;
    TextExport::SResult result = TextExport::Build(drawing, grid.CellWidth(), grid.CellHeight(), TextSizeLimit());
    if (!result) {
        ZMessageBox(QStringLiteral("Out of memory."));
        return;
    }

    SFileDialogRequest request;
    request.save = true;
    request.filters = {QStringLiteral("TEXT FILE(*.txt)"), QStringLiteral("ALL FILE(*.*)")};
    request.defaultSuffix = QStringLiteral("txt");
    request.owner = ZMainWindow();
    const QString path = ZChooseFile(request);
    if (path.isEmpty() || RefusedForRoom(result.text.size(), FreeSpaceFor(QFile::encodeName(path).toStdString())))
        return;

    CWaitCursor wait;
    WriteText(path, result.text);
}
