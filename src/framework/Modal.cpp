/*
 * Small helpers for dialogs, menus and the wait cursor. Running a dialog, choosing a file and
 * showing a menu are passed to whichever services are current at the time of the call.
 */
#include "Modal.h"

#include "Services.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>

#include <algorithm>

int ZRunModal(QDialog& dialog) { return CServices::Current().runModal(dialog); }

void ZFixedDialogFrame(QDialog& dialog) {
    // Replaces the whole set of window flags; with the customize hint, only the title and close
    // button are asked for.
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

QAction* ZPopupMenu(QMenu& menu, const QPoint& globalPos, EMenuFrom from) {
    // Queued before the menu runs, because the service call below may not return until the menu
    // closes. With the menu as context, the call is dropped if the menu is destroyed first.
    if (from == EMenuFrom::Keyboard)
        // Once the menu shows: a menu about to show chooses no item of its own.
        QMetaObject::invokeMethod(
            &menu,
            [&menu] {
                const QList<QAction*> actions = menu.actions();
                const auto first = std::find_if(actions.cbegin(), actions.cend(), [](const QAction* action) {
                    return !action->isSeparator() && action->isEnabled() && action->isVisible();
                });
                // An item that is already active keeps its highlight.
                if (first != actions.cend() && !menu.activeAction())
                    menu.setActiveAction(*first);
            },
            Qt::QueuedConnection);
    return CServices::Current().popupMenu(menu, globalPos);
}

CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

// Qt stacks override cursors, so nested wait cursors each undo only their own.
CWaitCursor::~CWaitCursor() { QApplication::restoreOverrideCursor(); }
