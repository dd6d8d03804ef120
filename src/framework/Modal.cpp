#include "Modal.h"

#include "Services.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>

int ZRunModal(QDialog& dialog) { return CServices::Current().runModal(dialog); }

void ZFixedDialogFrame(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

QHBoxLayout* ZCentredButtonRow(QWidget* first, QWidget* second) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch();
    return row;
}

QString ZChooseFile(const SFileDialogRequest& request) { return CServices::Current().chooseFile(request); }

QAction* ZPopupMenu(QMenu& menu, const QPoint& globalPos) { return CServices::Current().popupMenu(menu, globalPos); }

CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

CWaitCursor::~CWaitCursor() { QApplication::restoreOverrideCursor(); }
