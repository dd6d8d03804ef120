// Export as text: the command that turns the drawing into a text file.

#include "ZorvaneDoc.h"

#include "core/FileError.h"
#include "core/TextExport.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"
#include "framework/Services.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace {

// A text larger than the machine's memory would only end in swapping or the kernel killing us.
std::uint64_t TextSizeLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return TextExport::kNoLimit;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void ShowStop(const char* text, const QString& path) {
    ZMessageBox(QString::fromLatin1(text).arg(path), EMbButtons::Ok, EMbIcon::Stop);
}

// Why a file could not be created: the system's answer, or what the file and its folder show
// when the refusal came before any system call.
int OpenFailureNumber(const QString& path, int errorNumber) {
    if (errorNumber != 0)
        return errorNumber;
    const QFileInfo target(path);
    if (target.isDir() || (target.exists() && !target.isWritable()))
        return EACCES;
    if (!target.absoluteDir().exists())
        return ENOENT;
    return 0;
}

// Writes the text through a file beside the target, which replaces the target only when every
// byte is on disk: a failure at any step leaves an existing file as it was.
void WriteText(const QString& path, const std::string& text) {
    const QString shownPath = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int errorNumber = OpenFailureNumber(path, errno);
        // Creating a file, "no such file" can only mean a folder on the way is missing.
        const EFileError kind = errorNumber == ENOENT ? EFileError::BadPath : FileErrorFromErrno(errorNumber);
        ZMessageBox(QString::fromStdString(FileErrorText(kind, shownPath.toStdString())), EMbButtons::Ok,
                    EMbIcon::Stop);
        return;
    }
    const auto size = static_cast<qint64>(text.size());
    if (size > 0 && file.write(text.data(), size) != size) {
        file.cancelWriting();
        ShowStop("An unknown error occurred while accessing %1.", shownPath);
        return;
    }
    // commit() does not report a failed final flush, so the flush is checked on its own.
    if (!file.flush()) {
        file.cancelWriting();
        ShowStop("Disk full while accessing %1.", shownPath);
        return;
    }
    if (!file.commit())
        ShowStop("Disk full while accessing %1.", shownPath);
}

} // namespace

void CZorvaneDoc::ExportText() {
    const Settings::SGrid grid = Settings::Grid();
    TextExport::SResult result = TextExport::Build(GetDrawing(), grid.CellWidth(), grid.CellHeight(), TextSizeLimit());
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
    if (path.isEmpty())
        return;

    CWaitCursor wait;
    WriteText(path, result.text);
}
