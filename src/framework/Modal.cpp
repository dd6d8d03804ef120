#include "Modal.h"

#include "Services.h"

#include <QApplication>
#include <QDialog>

int ZRunModal(QDialog& dialog) { return CServices::Current().runModal(dialog); }

void ZFixedDialogFrame(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

QString ZChooseFile(const SFileDialogRequest& request) { return CServices::Current().chooseFile(request); }

QAction* ZPopupMenu(QMenu& menu, const QPoint& globalPos) { return CServices::Current().popupMenu(menu, globalPos); }

CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

CWaitCursor::~CWaitCursor() { QApplication::restoreOverrideCursor(); }
