#pragma once

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The grid settings: grid lines on or off and the cell size in pixels, stored per user.
// OK checks both numbers and stores IsGrid, GridWidth and GridHeight; Cancel stores nothing.
class CGridDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGridDlg(QWidget* parent = nullptr);

    // Checks the fields and stores them; true when the dialog closed. On a refused field the
    // dialog stays open with that field focused and selected, and nothing is stored.
    bool OnOK();

private:
    void OnInitDialog();
    void OnCheckGrid();
    // The field's number, or nothing after the refusal has been shown.
    std::optional<int> ExchangeCellSize(QLineEdit* edit);

    QPushButton* m_pBtnOk;
    QPushButton* m_pBtnCancel;
    QCheckBox* m_pCheckGrid;
    QLineEdit* m_pEditWidth;
    QLineEdit* m_pEditHeight;
    int m_nGridWidth = 0;
    int m_nGridHeight = 0;
};
