#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QDialog;
class QHBoxLayout;
class QMenu;
class QPoint;
class QWidget;

// The modal steps of the program, each through its service in force (see Services.h), so that
// tests can set fields, press OK and read the result without a modal loop.

// Runs a dialog modally and gives QDialog::Accepted or Rejected.
int ZRunModal(QDialog& dialog);

// Gives a dialog the frame that suits it: a title and a close button, no minimise, maximise or help
// button. A dialog whose layout lets it grow (the picture dialog) can still be resized by its borders.
void ZFixedDialogFrame(QDialog& dialog);

// A dialog's row of buttons (OK and Cancel), centred under its fields.
QHBoxLayout* ZCentredButtonRow(QWidget* first, QWidget* second);

// A request for a file name from the platform's open or save dialog.
struct SFileDialogRequest {
    bool save = false;
    QString title;                // empty: the platform's own title
    QStringList filters;          // "Zorvane Files (*.zvn)", ...
    QString defaultSuffix;        // added to a typed name without one
    QString proposedName;         // path or bare file name
    bool folderMustExist = false; // the dialog refuses a name in a folder that does not exist
    QWidget* owner = nullptr;
};

// The chosen path, or an empty string when the user cancelled. The dialog is owned by the main
// window unless the request names an owner.
QString ZChooseFile(const SFileDialogRequest& request);

// How a popup menu was asked for.
enum class EMenuFrom { Mouse, Keyboard };

// Shows a popup menu at a screen position and gives the action chosen (null for none). Opened from
// the keyboard, the menu starts on its first item that can act, as the desktop's menus do: a screen
// reader speaks it and the arrows go on from there. Opened by the mouse, no item is chosen.
QAction* ZPopupMenu(QMenu& menu, const QPoint& globalPos, EMenuFrom from = EMenuFrom::Mouse);

// Shows the wait cursor for the life of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
