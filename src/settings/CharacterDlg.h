#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// Choose a character: the 94 printable characters in a list, or any text typed into its edit
// field. OK stores the text as "character"; the dialog offers it again next time.
class CCharacterDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCharacterDlg(QWidget* parent = nullptr);

    // Stores the edit field's text and closes; true when the dialog closed, which is always:
    // nothing is refused.
    bool OnOK();

private:
    void OnInitDialog();
    // Selects the first item that begins with the text, letters in either case; else shows the text as it is.
    void ShowCharacter(const QString& text);

    QPushButton* m_pBtnOk;
    QPushButton* m_pBtnCancel;
    QComboBox* m_pComboCharacter;
    QString m_strCharacter;
};
