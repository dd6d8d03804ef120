#include "CanvasSizeDlg.h"

#include "core/IntegerField.h"
#include "framework/MessageBox.h"
#include "settings/SettingsStore.h"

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
    : QDialog(parent), m_editWidth(new QLineEdit(this)), m_editHeight(new QLineEdit(this)),
      m_btnOK(new QPushButton(QStringLiteral("OK"), this)),
      m_btnCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Dialog"));
    setAccessibleName(windowTitle());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* group = new QGroupBox(QStringLiteral("Canvas Size"), this);
    group->setAccessibleName(group->title());
    m_editWidth->setObjectName(QStringLiteral("width"));
    m_editWidth->setAccessibleName(QStringLiteral("Width"));
    m_editHeight->setObjectName(QStringLiteral("height"));
    m_editHeight->setAccessibleName(QStringLiteral("Height"));
    for (QLineEdit* edit : {m_editWidth, m_editHeight})
        edit->setFixedWidth(60);
    m_btnOK->setAccessibleName(m_btnOK->text());
    m_btnOK->setDefault(true);
    m_btnCancel->setAccessibleName(m_btnCancel->text());
    m_btnCancel->setAutoDefault(false);

    auto* fields = new QGridLayout(group);
    QLabel* widthLabel = MakeLabel(QStringLiteral("Widht:"), group);
    QLabel* heightLabel = MakeLabel(QStringLiteral("Height:"), group);
    widthLabel->setBuddy(m_editWidth);
    heightLabel->setBuddy(m_editHeight);
    fields->addWidget(widthLabel, 0, 0);
    fields->addWidget(m_editWidth, 0, 1);
    fields->addWidget(MakeLabel(QStringLiteral("px"), group), 0, 2);
    fields->addWidget(heightLabel, 1, 0);
    fields->addWidget(m_editHeight, 1, 1);
    fields->addWidget(MakeLabel(QStringLiteral("px"), group), 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The group box was made after the fields; put the tab order back to width, height, OK, Cancel.
    setTabOrder(m_editWidth, m_editHeight);
    setTabOrder(m_editHeight, m_btnOK);
    setTabOrder(m_btnOK, m_btnCancel);

    connect(m_btnOK, &QPushButton::clicked, this, &CCanvasSizeDlg::OnOK);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    OnInitDialog();
}

bool CCanvasSizeDlg::OnInitDialog() {
    m_nWidth = Settings::CanvasWidth();
    m_nHeight = Settings::CanvasHeight();
    m_editWidth->setText(QString::number(m_nWidth));
    m_editHeight->setText(QString::number(m_nHeight));
    m_editWidth->setFocus();
    return true;
}

bool CCanvasSizeDlg::ExchangeField(QLineEdit* edit, std::int32_t& value) {
    const std::optional<std::int32_t> parsed = ParseIntegerField(edit->text().toStdString());
    QString message;
    if (!parsed)
        message = QStringLiteral("Please enter an integer.");
    else if (*parsed < kMinSize || *parsed > kMaxSize)
        message = QStringLiteral("Please enter an integer between %1 and %2.").arg(kMinSize).arg(kMaxSize);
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
    return ExchangeField(m_editHeight, m_nHeight) && ExchangeField(m_editWidth, m_nWidth);
}

void CCanvasSizeDlg::OnOK() {
    if (DoDataExchange())
        accept();
}
