#pragma once

#include <QDialog>

// The About box: the program's icon, name and version, a notice line, OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
