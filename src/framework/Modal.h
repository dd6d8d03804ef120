#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// Runs a dialog modally and gives QDialog::Accepted or Rejected. Tests replace the runner to set
// fields, press OK and read the result without a modal loop.
int ZRunModal(QDialog& dialog);
using ModalRunner = std::function<int(QDialog&)>;
void SetModalRunner(ModalRunner runner);

// A request for a file name from the platform's open or save dialog.
struct SFileDialogRequest {
    bool save = false;
    QString title;         // empty: the platform's own title
    QStringList filters;   // "Zorvane Files (*.zvn)", ...
    QString defaultSuffix; // added to a typed name without one
    QString proposedName;  // path or bare file name
    QWidget* owner = nullptr;
};

// The chosen path, or an empty string when the user cancelled. Tests replace the chooser.
QString ZChooseFile(const SFileDialogRequest& request);
using FileChooser = std::function<QString(const SFileDialogRequest&)>;
void SetFileChooser(FileChooser chooser);

// True in test programs: a dialog that no test answers is refused with a warning instead of
// waiting forever for a user who is not there.
bool TestsForbidModalLoops();

// Shows the wait cursor for the life of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
