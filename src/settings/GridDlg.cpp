/*
 * Lets the user show or hide the grid and set its cell size, working on Settings::Grid.
 * OnInitDialog copies the stored values into the widgets, and OnCheckGrid ties the two edits to
 * the check box while the dialog is open. OnOK passes each edit through ExchangeCellSize, which
 * either gives a usable number or tells the user and keeps the dialog open. Settings are written
 * once, after both numbers pass.
 */
#include "GridDlg.h"

#include "Settings.h"

#include "core/IntegerField.h"
#include "framework/HelpTopic.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CGridDlg::CGridDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Dialog"));
    setProperty(kHelpTopicProperty, QStringLiteral("dialogs.html#grid")); // F1 opens it
    // The title bar reads only "Dialog", so the accessible name says which dialog this is.
    setAccessibleName(QStringLiteral("Grid"));

    m_pBtnOk = new QPushButton(QStringLiteral("OK"), this);
    m_pBtnOk->setDefault(true);
    m_pBtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCheckGrid = new QCheckBox(QStringLiteral("Show Grid"), this);
    auto* labelWidth = new QLabel(QStringLiteral("Widht:"), this);
    auto* labelHeight = new QLabel(QStringLiteral("Height:"), this);
    m_pEditWidth = new QLineEdit(this);
    m_pEditHeight = new QLineEdit(this);
    labelWidth->setBuddy(m_pEditWidth);
    labelHeight->setBuddy(m_pEditHeight);

    m_pBtnOk->setAccessibleName(QStringLiteral("OK"));
    m_pBtnCancel->setAccessibleName(QStringLiteral("Cancel"));
    m_pCheckGrid->setAccessibleName(QStringLiteral("Show Grid"));
    labelWidth->setAccessibleName(labelWidth->text());
    labelHeight->setAccessibleName(labelHeight->text());
    m_pEditWidth->setAccessibleName(QStringLiteral("Width"));
    m_pEditHeight->setAccessibleName(QStringLiteral("Height"));
    m_pCheckGrid->setWhatsThis(QStringLiteral(
        "Shows or hides the grid lines on every drawing. The cell size can be changed only while this is checked."));
    m_pEditWidth->setWhatsThis(QStringLiteral("The cell width in pixels, 1 or more."));
    m_pEditHeight->setWhatsThis(QStringLiteral("The cell height in pixels, 1 or more."));
    m_pBtnOk->setWhatsThis(QStringLiteral("Keeps these settings for every drawing window and for the next run."));
    m_pBtnCancel->setWhatsThis(QStringLiteral("Closes the dialog and keeps nothing."));

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_pCheckGrid, 0, 0, 1, 4);
    layout->addWidget(labelWidth, 1, 0);
    layout->addWidget(m_pEditWidth, 1, 1);
    layout->addWidget(labelHeight, 1, 2);
    layout->addWidget(m_pEditHeight, 1, 3);
    QHBoxLayout* buttons = ZCentredButtonRow(m_pBtnOk, m_pBtnCancel);
    layout->addLayout(buttons, 2, 0, 1, 4);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a modal frame without sizing borders
    ZFixedDialogFrame(*this);

    setTabOrder(m_pBtnOk, m_pBtnCancel);
    setTabOrder(m_pBtnCancel, m_pCheckGrid);
    setTabOrder(m_pCheckGrid, m_pEditWidth);
    setTabOrder(m_pEditWidth, m_pEditHeight);

    connect(m_pBtnOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Toggled, not clicked: assistive technology and the keyboard change the box without a click.
    connect(m_pCheckGrid, &QCheckBox::toggled, this, [this] { OnCheckGrid(); });

    // Runs after the connections, so checking the box here already reaches OnCheckGrid.
    OnInitDialog();
}

void CGridDlg::OnInitDialog() {
    const Settings::SGrid grid = Settings::Grid();
    const bool gridOn = grid.shown;
    m_pCheckGrid->setChecked(gridOn);
    m_nGridWidth = grid.width;
    m_nGridHeight = grid.height;
    m_pEditWidth->setText(QString::number(m_nGridWidth));
    m_pEditHeight->setText(QString::number(m_nGridHeight));
    // A new check box starts unchecked, so setChecked(false) changes nothing and toggled is not
    // emitted. OnCheckGrid then never runs, and the edits have to be disabled here.
    if (!gridOn) {
        m_pEditWidth->setEnabled(false);
        m_pEditHeight->setEnabled(false);
    }
    m_pBtnOk->setFocus();
}

// The edits are enabled exactly while the box is checked, however it came to change.
void CGridDlg::OnCheckGrid() {
    const bool enable = m_pCheckGrid->isChecked();
    m_pEditWidth->setEnabled(enable);
    m_pEditHeight->setEnabled(enable);
}

// Gives the field's number when it is 1 or more. Otherwise it shows one message, puts the focus
// back in the field with its text selected for retyping, and returns nothing, which the caller
// takes as the order to stop.
std::optional<int> CGridDlg::ExchangeCellSize(QLineEdit* edit) {
    // One byte per character, so the rule's character count is the field's.
    const QByteArray text = edit->text().toLatin1();
    // The view points into text's buffer, so text has to stay a named variable until the parse is
    // done.
    const std::optional<std::int32_t> value = ParseIntegerField(std::string_view(text.constData(), text.size()));
    const char* refusal = nullptr;
    // The missing value is tested first because the next test dereferences it. A parsed 0 gets the
    // range message and 1 passes; the upper bound named there is the largest 32-bit integer, which
    // the type itself enforces.
    if (!value)
        refusal = "Please enter an integer.";
    else if (*value < 1) // painting, the tools and the export all divide by the cell size
        refusal = "Please enter an integer between 1 and 2147483647.";
    if (!refusal)
        return *value;
    ZMessageBox(QString::fromLatin1(refusal));
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
}

// Width is checked before height and the first refusal returns, so the user sees one message at a
// time. With width 20 and height 0, the width passes, the height is refused, and neither the
// members nor Settings have changed.
bool CGridDlg::OnOK() {
    const std::optional<int> width = ExchangeCellSize(m_pEditWidth);
    if (!width)
        return false;
    const std::optional<int> height = ExchangeCellSize(m_pEditHeight);
    if (!height)
        return false;
    m_nGridWidth = *width;
    m_nGridHeight = *height;
    // The sizes are stored along with the box's state even when the grid is hidden, so they are
    // there when it is shown again.
    Settings::SetGrid({m_pCheckGrid->isChecked(), m_nGridWidth, m_nGridHeight});
    accept();
    return true;
}
