#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

// The canvas-size dialog of File New: width and height in pixels, each 0 to 3000, proposed from
// the size of the last new drawing. Its logic runs without a modal loop: set the fields, call
// OnOK(), read the result and the members.
class CCanvasSizeDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr std::int32_t kMinSize = 0;
    static constexpr std::int32_t kMaxSize = 3000;

    explicit CCanvasSizeDlg(QWidget* parent = nullptr);

    // Takes the fields into the members and closes with Accepted; true when the dialog closed. On
    // a bad field it stays open (see DoDataExchange).
    bool OnOK();

    std::int32_t m_nHeight = 0;
    std::int32_t m_nWidth = 0;

private:
    // Reads the proposal from the settings into the members and shows it in the fields.
    void OnInitDialog();
    // Takes the fields into the members, height first; on the first bad field shows one message,
    // puts the focus on that field with its text selected, and gives false.
    bool DoDataExchange();
    bool ExchangeField(QLineEdit* edit, std::int32_t& value);

    QLineEdit* m_pEditWidth;
    QLineEdit* m_pEditHeight;
    QPushButton* m_pBtnOk;
    QPushButton* m_pBtnCancel;
};
