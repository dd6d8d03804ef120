#include "Services.h"

#include "FileDialog.h"
#include "MessageBox.h"
#include "Modal.h"
#include "WindowActivation.h"
#include "core/CharacterOrders.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>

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

QMessageBox::StandardButtons ToQt(EMbButtons buttons) {
    switch (buttons) {
    case EMbButtons::Ok: return QMessageBox::Ok;
    case EMbButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case EMbButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case EMbButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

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

int ShowMessageBox(const SMessageBoxRequest& request) {
    QMessageBox box(ToQt(request.icon), request.caption, request.text, ToQt(request.buttons), request.owner);
    box.setAccessibleName(request.caption);
    const QList<QMessageBox::StandardButton> order = InOrder(request.buttons);
    for (qsizetype i = 0; i < request.buttonTexts.size() && i < order.size(); ++i)
        if (QAbstractButton* button = box.button(order.at(i)))
            button->setText(request.buttonTexts.at(i));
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
      activateWindow(ActivateWindowWithPermission) {}

CServices& CServices::Current() {
    if (g_pCurrent)
        return *g_pCurrent;
    static CServices real;
    return real;
}

CServices::CScope::CScope(CServices& services) : m_pPrevious(std::exchange(g_pCurrent, &services)) {}

CServices::CScope::~CScope() { g_pCurrent = m_pPrevious; }

QWidget* ZMainWindow() { return CServices::Current().mainWindow; }
