#include "MessageBox.h"

#include "Services.h"

int ZMessageBox(const QString& text, EMbButtons buttons, EMbIcon icon, const QString& caption, QWidget* owner) {
    const SMessageBoxRequest request{text, caption.isEmpty() ? QStringLiteral("Zorvane") : caption, icon, buttons,
                                     owner ? owner : ZMainWindow()};
    return CServices::Current().messageBox(request);
}
