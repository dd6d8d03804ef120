#include "MessageBox.h"

#include "MainWindow.h"
#include "Modal.h"

#include <QMessageBox>

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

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

} // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

int ZMessageBox(const QString& text, EMbButtons buttons, EMbIcon icon, const QString& caption, QWidget* owner) {
    SMessageBoxRequest request{text, caption.isEmpty() ? QStringLiteral("Zorvane") : caption, icon, buttons,
                               owner ? owner : ZMainWindow()};
    if (Hook())
        return Hook()(request);
    if (TestsForbidModalLoops()) {
        qWarning("message \"%s\" shown with nobody to answer it", qPrintable(request.text));
        return IDCANCEL;
    }
    QMessageBox box(ToQt(request.icon), request.caption, request.text, ToQt(request.buttons), request.owner);
    box.setAccessibleName(request.caption);
    const int pressed = box.exec();
    // Escape on a Yes/No/Cancel box means Cancel, as the close box does.
    if (pressed == QMessageBox::Escape)
        return IDCANCEL;
    return FromQt(pressed);
}
