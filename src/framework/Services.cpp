#include "Services.h"

#include "CheckListAccessible.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "Modal.h"
#include "WindowActivation.h"
#include "core/CharacterOrders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

CServices* g_pCurrent = nullptr;

QMessageBox::Icon ToQt(EMbIcon icon) {
    switch (icon) {
    case EMbIcon::Exclamation: return QMessageBox::Warning;
    case EMbIcon::Stop: return QMessageBox::Critical;
    case EMbIcon::Information: return QMessageBox::Information;
    case EMbIcon::Question: return QMessageBox::Question;
    case EMbIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The icon's name for assistive technology: what kind of message it marks.
QString IconName(EMbIcon icon) {
    switch (icon) {
    case EMbIcon::Exclamation: return QStringLiteral("Warning");
    case EMbIcon::Stop: return QStringLiteral("Error");
    case EMbIcon::Information: return QStringLiteral("Information");
    case EMbIcon::Question: return QStringLiteral("Question");
    case EMbIcon::None: break;
    }
    return {};
}

QMessageBox::StandardButtons ToQt(EMbButtons buttons) {
    switch (buttons) {
    case EMbButtons::Ok: return QMessageBox::Ok;
    case EMbButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case EMbButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case EMbButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton AnswerButton(int answer) {
    switch (answer) {
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDOK: return QMessageBox::Ok;
    default: return QMessageBox::NoButton;
    }
}

// A message box presses the button whose mnemonic is a plain letter typed anywhere in it: a word
// typed into the wrong window, or a letter meant for a list, would answer the question. Here the
// mnemonics need Alt, as in the desktop's own dialogs.
class CLettersNeedAlt : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
        const QString text = key->text();
        return plain && !text.isEmpty() && text.at(0).isLetterOrNumber();
    }
};

int FromQt(int button) {
    switch (button) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
    }
}

// The buttons of a set in the order their texts are given.
QList<QMessageBox::StandardButton> InOrder(EMbButtons buttons) {
    switch (buttons) {
    case EMbButtons::Ok: return {QMessageBox::Ok};
    case EMbButtons::OkCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
    case EMbButtons::YesNo: return {QMessageBox::Yes, QMessageBox::No};
    case EMbButtons::YesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    }
    return {};
}

// Lists the request's items with a check box each between the text and the buttons; Yes and No
// are offered only while an item is checked. The list reads the user's choices back as they change.
void AddItems(QMessageBox& box, const std::shared_ptr<QList<SMessageBoxItem>>& items, const QString& name,
              const QString& note) {
    auto* list = new CCheckList(&box);
    list->setAccessibleName(name.isEmpty() ? QStringLiteral("Items") : name);
    list->setWhatsThis(note);
    for (const SMessageBoxItem& item : std::as_const(*items)) {
        auto* row = new QListWidgetItem(item.text, list);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        row->setCheckState(item.checked ? Qt::Checked : Qt::Unchecked);
    }
    // Tall enough for a few rows, then it scrolls.
    list->setMaximumHeight(list->sizeHintForRow(0) * int(std::min<qsizetype>(items->size(), 8)) +
                           2 * list->frameWidth());
    const auto update = [&box, list, items] {
        bool any = false;
        for (int i = 0; i < list->count(); ++i) {
            (*items)[i].checked = list->item(i)->checkState() == Qt::Checked;
            any = any || (*items)[i].checked;
        }
        for (const QMessageBox::StandardButton which : {QMessageBox::Yes, QMessageBox::No})
            if (QAbstractButton* button = box.button(which))
                button->setEnabled(any);
    };
    QObject::connect(list, &QListWidget::itemChanged, &box, update);
    update();
    // The box's own grid: the list goes in a row of its own above the buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int buttonsRow = grid->rowCount() - 1;
        QLayoutItem* buttons = grid->itemAtPosition(buttonsRow, 0);
        if (buttons) {
            grid->removeItem(buttons);
            grid->addWidget(list, buttonsRow, 1, 1, grid->columnCount() - 1);
            grid->addItem(buttons, buttonsRow + 1, 0, 1, grid->columnCount());
        } else {
            grid->addWidget(list, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
}

int ShowMessageBox(const SMessageBoxRequest& request) {
    QMessageBox box(ToQt(request.icon), request.caption, QString(), ToQt(request.buttons), request.owner);
    // Texts name files, titles and paths from outside; as markup they could restyle the box or load
    // any file, so they are shown as they are, before the text is ever laid out.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    box.setAccessibleName(request.caption);
    if (auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(IconName(request.icon));
    const QList<QMessageBox::StandardButton> order = InOrder(request.buttons);
    for (qsizetype i = 0; i < order.size(); ++i) {
        QAbstractButton* button = box.button(order.at(i));
        if (!button)
            continue;
        if (i < request.buttonTexts.size())
            button->setText(request.buttonTexts.at(i));
        if (i < request.buttonNotes.size())
            button->setWhatsThis(request.buttonNotes.at(i));
        if (i < request.buttonIcons.size())
            button->setIcon(request.buttonIcons.at(i).isEmpty() ? QIcon()
                                                                : QIcon::fromTheme(request.buttonIcons.at(i)));
    }
    if (request.items && !request.items->isEmpty())
        AddItems(box, request.items, request.itemsName, request.itemsNote);
    if (QAbstractButton* button = box.button(AnswerButton(request.defaultAnswer)))
        box.setDefaultButton(qobject_cast<QPushButton*>(button));
    CLettersNeedAlt lettersNeedAlt;
    box.installEventFilter(&lettersNeedAlt);
    const int pressed = box.exec();
    // Escape on a Yes/No/Cancel box means Cancel, as the close box does.
    if (pressed == QMessageBox::Escape)
        return IDCANCEL;
    return FromQt(pressed);
}

} // namespace

CServices::CServices()
    : messageBox(ShowMessageBox), runModal([](QDialog& dialog) { return dialog.exec(); }),
      chooseFile(CFileDialog::Choose), popupMenu([](QMenu& menu, const QPoint& at) { return menu.exec(at); }),
      character([] { return CharacterOrders::kPalette.front(); }), chooseCharacter([](char) {}),
      activateWindow(ActivateWindowWithPermission), beep(QApplication::beep) {}

CServices& CServices::Current() {
    if (g_pCurrent)
        return *g_pCurrent;
    static CServices real;
    return real;
}

CServices::CScope::CScope(CServices& services) : m_pPrevious(std::exchange(g_pCurrent, &services)) {}

CServices::CScope::~CScope() { g_pCurrent = m_pPrevious; }

QWidget* ZMainWindow() { return CServices::Current().mainWindow; }
