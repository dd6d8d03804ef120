#pragma once

#include "Modal.h"

#include <QFileDialog>

// The program's open and save dialog for one request. It refuses a name the request does not
// allow (a folder that does not exist, where the request says it must) itself: it tells the user
// and stays open for another name, as the platform's dialogs do.
class CFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit CFileDialog(const SFileDialogRequest& request);

    // The real file chooser: shows the dialog through the modal service and gives the chosen path,
    // or an empty string when the user cancelled.
    static QString Choose(const SFileDialogRequest& request);

    // The chosen path; empty before the dialog is accepted.
    QString ChosenPath() const;

public slots:
    void accept() override;

private:
    // Why a path cannot be taken for this request; empty when it can.
    QString Refusal(const QString& path) const;

    bool m_bFolderMustExist;
};
