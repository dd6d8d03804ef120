#include "Modal.h"

#include "MainWindow.h"
#include "NameFilters.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>

namespace {
ModalRunner& Runner() {
    static ModalRunner runner;
    return runner;
}
FileChooser& Chooser() {
    static FileChooser chooser;
    return chooser;
}
} // namespace

bool TestsForbidModalLoops() { return qEnvironmentVariableIsSet("ZORVANE_TEST_NO_MODAL"); }

void SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

int ZRunModal(QDialog& dialog) {
    if (Runner())
        return Runner()(dialog);
    if (TestsForbidModalLoops()) {
        qWarning("modal dialog \"%s\" shown with nobody to answer it", qPrintable(dialog.windowTitle()));
        return QDialog::Rejected;
    }
    return dialog.exec();
}

void SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

QString ZChooseFile(const SFileDialogRequest& request) {
    if (Chooser())
        return Chooser()(request);
    if (TestsForbidModalLoops()) {
        qWarning("file dialog shown with nobody to answer it");
        return {};
    }
    QFileDialog dialog(request.owner ? request.owner : ZMainWindow(), request.title);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    SetNameFilters(dialog, request.filters);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

CWaitCursor::~CWaitCursor() { QApplication::restoreOverrideCursor(); }
