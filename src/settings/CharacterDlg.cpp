/*
 * Builds a small modal dialog around an editable combo box and passes one text between it and
 * Settings. The constructor creates and wires the widgets, then OnInitDialog fills the list and
 * hands the stored text to ShowCharacter, which selects an item or puts the text in the edit
 * field. OK writes the field's text back through Settings; Cancel rejects and leaves Settings
 * untouched.
 */
#include "CharacterDlg.h"

#include "Settings.h"

#include "core/CharacterOrders.h"
#include "framework/ComboAccessible.h"
#include "framework/HelpTopic.h"
#include "framework/Modal.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CCharacterDlg::CCharacterDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Choose Character"));
    setProperty(kHelpTopicProperty, QStringLiteral("dialogs.html#character")); // F1 opens it
    setAccessibleName(windowTitle());

    m_pBtnOk = new QPushButton(QStringLiteral("OK"), this);
    m_pBtnOk->setDefault(true);
    m_pBtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* group = new QGroupBox(QStringLiteral("Config"), this);
    m_pComboCharacter = new CNamedComboBox(QStringLiteral("Character"), group);
    m_pComboCharacter->setEditable(true);
    // A typed text is what OK stores; it does not join the list.
    m_pComboCharacter->setInsertPolicy(QComboBox::NoInsert);
    m_pComboCharacter->setMaxVisibleItems(10);

    m_pBtnOk->setAccessibleName(QStringLiteral("OK"));
    m_pBtnCancel->setAccessibleName(QStringLiteral("Cancel"));
    group->setAccessibleName(QStringLiteral("Config"));
    m_pComboCharacter->lineEdit()->setAccessibleName(QStringLiteral("Character"));
    m_pComboCharacter->setWhatsThis(
        QStringLiteral("Pick one of the 94 printable characters, or type any text, to keep it for next time. The "
                       "pen's character does not change: it comes from the palette."));
    m_pBtnOk->setWhatsThis(QStringLiteral("Keeps the character and closes the dialog."));
    m_pBtnCancel->setWhatsThis(QStringLiteral("Closes the dialog and keeps nothing."));

    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addStretch();
    groupLayout->addWidget(m_pComboCharacter);
    groupLayout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pBtnOk);
    buttons->addWidget(m_pBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a modal frame without sizing borders
    ZFixedDialogFrame(*this);

    setTabOrder(m_pBtnOk, m_pBtnCancel);
    setTabOrder(m_pBtnCancel, m_pComboCharacter);

    connect(m_pBtnOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last, since it fills and focuses the widgets made above.
    OnInitDialog();
}

void CCharacterDlg::OnInitDialog() {
    for (const char ch : CharacterOrders::kDialog)
        m_pComboCharacter->addItem(QString(QLatin1Char(ch)));
    m_strCharacter = Settings::Character();
    // An empty text is a prefix of every item, so ShowCharacter would select whichever comes
    // first; "#" takes its place.
    if (m_strCharacter.isEmpty())
        m_strCharacter = QStringLiteral("#");
    ShowCharacter(m_strCharacter);
    m_pBtnOk->setFocus();
}

// Items hold one character each, so a stored "ab" matches none and goes into the edit field, while
// "a" stops at the first item that is a or A.
void CCharacterDlg::ShowCharacter(const QString& text) {
    for (int i = 0; i < m_pComboCharacter->count(); ++i) {
        if (m_pComboCharacter->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            m_pComboCharacter->setCurrentIndex(i);
            return;
        }
    }
    // Adding items made the first one current, and changing the index rewrites the edit field. The
    // selection is therefore cleared before the text is set; the other way round the text would be
    // lost.
    m_pComboCharacter->setCurrentIndex(-1);
    m_pComboCharacter->setEditText(text);
}

bool CCharacterDlg::OnOK() {
    // For an editable box this is the edit field's text, picked or typed; an emptied field is
    // passed on as it is.
    m_strCharacter = m_pComboCharacter->currentText();
    Settings::SetCharacter(m_strCharacter);
    accept();
    return true;
}
