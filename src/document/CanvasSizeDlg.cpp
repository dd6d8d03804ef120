/*
 * Lays out two text fields and two buttons, then fills the fields from the size held in the
 * settings. OK runs through OnOK, DoDataExchange and ExchangeField, and the dialog closes as
 * accepted only when both fields hold an integer within the limits. The members carry the numbers
 * out, so a caller should use them only after OnOK gave true. The settings are only read here;
 * nothing in this code stores the accepted size.
 */
#include "CanvasSizeDlg.h"

#include "core/IntegerField.h"
#include "framework/HelpTopic.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"
#include "settings/Settings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel* MakeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAccessibleName(text);
    return label;
}
} // namespace

CCanvasSizeDlg::CCanvasSizeDlg(QWidget* parent)
    : QDialog(parent), m_pEditWidth(new QLineEdit(this)), m_pEditHeight(new QLineEdit(this)),
      m_pBtnOk(new QPushButton(QStringLiteral("OK"), this)),
      m_pBtnCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Dialog"));
    setProperty(kHelpTopicProperty, QStringLiteral("dialogs.html#canvas-size")); // F1 opens it
    setAccessibleName(QStringLiteral("Canvas size"));                            // the caption alone says nothing

    auto* group = new QGroupBox(QStringLiteral("Canvas Size"), this);
    group->setAccessibleName(group->title());
    m_pEditWidth->setObjectName(QStringLiteral("width"));
    m_pEditWidth->setAccessibleName(QStringLiteral("Width"));
    m_pEditHeight->setObjectName(QStringLiteral("height"));
    m_pEditHeight->setAccessibleName(QStringLiteral("Height"));
    for (QLineEdit* edit : {m_pEditWidth, m_pEditHeight})
        edit->setFixedWidth(60);
    m_pBtnOk->setAccessibleName(m_pBtnOk->text());
    m_pBtnOk->setDefault(true);
    m_pBtnCancel->setAccessibleName(m_pBtnCancel->text());
    // In a QDialog a push button is auto-default and takes over the default role on focus; turning
    // that off leaves the role with OK.
    m_pBtnCancel->setAutoDefault(false);
    m_pEditWidth->setWhatsThis(QStringLiteral("The canvas width in pixels, a whole number from 0 to 3000."));
    m_pEditHeight->setWhatsThis(QStringLiteral("The canvas height in pixels, a whole number from 0 to 3000."));
    m_pBtnOk->setWhatsThis(QStringLiteral("Makes the drawing with this size and proposes the size again next time."));
    m_pBtnCancel->setWhatsThis(QStringLiteral("Closes the dialog without making a drawing."));

    auto* fields = new QGridLayout(group);
    QLabel* widthLabel = MakeLabel(QStringLiteral("Widht:"), group);
    QLabel* heightLabel = MakeLabel(QStringLiteral("Height:"), group);
    widthLabel->setBuddy(m_pEditWidth);
    heightLabel->setBuddy(m_pEditHeight);
    fields->addWidget(widthLabel, 0, 0);
    fields->addWidget(m_pEditWidth, 0, 1);
    fields->addWidget(MakeLabel(QStringLiteral("px"), group), 0, 2);
    fields->addWidget(heightLabel, 1, 0);
    fields->addWidget(m_pEditHeight, 1, 1);
    fields->addWidget(MakeLabel(QStringLiteral("px"), group), 1, 2);

    QHBoxLayout* buttons = ZCentredButtonRow(m_pBtnOk, m_pBtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Ties the dialog to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ZFixedDialogFrame(*this);

    // The group box was made after the fields; put the tab order back to width, height, OK, Cancel.
    setTabOrder(m_pEditWidth, m_pEditHeight);
    setTabOrder(m_pEditHeight, m_pBtnOk);
    setTabOrder(m_pBtnOk, m_pBtnCancel);

    // Goes to OnOK and not straight to accept, which would close the dialog with unchecked fields.
    connect(m_pBtnOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last because it writes into the fields and sets the focus, which needs the finished
    // layout and tab order.
    OnInitDialog();
}

void CCanvasSizeDlg::OnInitDialog() {
    // The proposal is shown without a range check here; the limits are applied when OK is pressed.
    const Settings::SCanvasSize proposed = Settings::CanvasSize();
    m_nWidth = proposed.width;
    m_nHeight = proposed.height;
    m_pEditWidth->setText(QString::number(m_nWidth));
    m_pEditHeight->setText(QString::number(m_nHeight));
    m_pEditWidth->setFocus();
}

// Both limits are inclusive: 0 and 3000 pass, while 3001 gets the range message. Text that does
// not parse gets the other message and leaves value as it was.
bool CCanvasSizeDlg::ExchangeField(QLineEdit* edit, std::int32_t& value) {
    const std::optional<std::int32_t> parsed = ParseIntegerField(edit->text().toStdString());
    QString message;
    if (!parsed)
        message = QStringLiteral("Please enter an integer.");
    else if (*parsed < kMinSize || *parsed > kMaxSize)
        message = QStringLiteral("Please enter an integer between %1 and %2.").arg(kMinSize).arg(kMaxSize);
    // Stored before the verdict is returned, so an out-of-range number such as 3001 reaches the
    // member although the result is false.
    if (parsed)
        value = *parsed;
    if (message.isEmpty())
        return true;
    ZMessageBox(message, EMbButtons::Ok, EMbIcon::Exclamation, QString(), this);
    edit->setFocus();
    edit->selectAll();
    return false;
}

bool CCanvasSizeDlg::DoDataExchange() {
    // The && stops at a bad height: the width is then not read, and the user sees one message, not
    // two. With a good height and a bad width, m_nHeight has already changed.
    return ExchangeField(m_pEditHeight, m_nHeight) && ExchangeField(m_pEditWidth, m_nWidth);
}

bool CCanvasSizeDlg::OnOK() {
    if (!DoDataExchange())
        return false;
    accept();
    return true;
}
