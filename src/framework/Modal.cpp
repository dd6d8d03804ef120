#include "Modal.h"

#include "MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>

namespace {
ModalRunner& Runner() {
    static ModalRunner runner;
    return runner;
}
FileChooser& Chooser() {
    static FileChooser chooser;
    return chooser;
}
// "All Files (*.*)" means every file, also names without a dot, which the pattern alone would
// hide here. The dialog's own list follows the chosen filter, so it is widened after each choice.
void ListEveryFileForAllFiles(QFileDialog& dialog) {
    const auto widen = [&dialog] {
        if (!dialog.selectedNameFilter().endsWith(QLatin1String("(*.*)")))
            return;
        if (auto* model = dialog.findChild<QFileSystemModel*>())
            model->setNameFilters({QStringLiteral("*")});
    };
    if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        QObject::connect(types, &QComboBox::activated, &dialog, widen, Qt::QueuedConnection);
    widen();
}

} // namespace

void SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

int ZRunModal(QDialog& dialog) {
    if (Runner())
        return Runner()(dialog);
    return dialog.exec();
}

void SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

QString ZChooseFile(const SFileDialogRequest& request) {
    if (Chooser())
        return Chooser()(request);
    QFileDialog dialog(request.owner ? request.owner : ZMainWindow(), request.title);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);
    ListEveryFileForAllFiles(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

CWaitCursor::~CWaitCursor() { QApplication::restoreOverrideCursor(); }
