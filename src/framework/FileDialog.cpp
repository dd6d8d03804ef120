/*
 * Sets up a Qt file dialog from a request, runs it through the modal service and hands back the
 * first selected path. Pressing the accept button arrives in accept(), which asks Refusal() about
 * the path before the base class may close the dialog. Choose() reads the path while its local
 * dialog still exists.
 */
#include "FileDialog.h"

#include "MessageBox.h"
#include "NameFilters.h"
#include "Services.h"

#include <QDir>
#include <QFileInfo>

CFileDialog::CFileDialog(const SFileDialogRequest& request)
    : QFileDialog(request.owner ? request.owner : ZMainWindow(), request.title),
      m_bFolderMustExist(request.folderMustExist) {
    setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A desktop's own dialog has closed before the program could refuse its answer: the refusal
    // needs the dialog that stays open.
    if (m_bFolderMustExist)
        setOption(QFileDialog::DontUseNativeDialog);
    SetNameFilters(*this, request.filters);
    if (!request.defaultSuffix.isEmpty())
        setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedName.isEmpty())
        selectFile(request.proposedName);
}

QString CFileDialog::Choose(const SFileDialogRequest& request) {
    CFileDialog dialog(request);
    if (ZRunModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.ChosenPath();
}

QString CFileDialog::ChosenPath() const {
    if (result() != QDialog::Accepted || selectedFiles().isEmpty())
        return {};
    return selectedFiles().constFirst();
}

QString CFileDialog::Refusal(const QString& path) const {
    // For "/data/new/a.txt" the folder tested is "/data/new"; a relative path is first resolved
    // against the current directory.
    const QString folder = QFileInfo(path).absolutePath();
    if (m_bFolderMustExist && !QFileInfo(folder).isDir())
        return QStringLiteral("%1\nFolder not found.\nPlease verify the correct folder name was given.")
            .arg(QDir::toNativeSeparators(folder));
    return {};
}

void CFileDialog::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        if (const QString refusal = Refusal(files.constFirst()); !refusal.isEmpty()) {
            ZMessageBox(refusal, EMbButtons::Ok, EMbIcon::Exclamation, QString(), this);
            // Returning without the base call leaves the dialog open and its result unset.
            return;
        }
    }
    QFileDialog::accept();
}
