/*
 * Both overloads meet in the request form, which fills in an empty caption and a null owner before
 * it calls the current message-box service.
 */
#include "MessageBox.h"

#include "Services.h"

int ZMessageBox(const QString& text, EMbButtons buttons, EMbIcon icon, const QString& caption, QWidget* owner) {
    return ZMessageBox(SMessageBoxRequest{text, caption, icon, buttons, owner, {}, {}, {}, {}, {}, {}, 0});
}

int ZMessageBox(SMessageBoxRequest request) {
    if (request.caption.isEmpty())
        request.caption = QStringLiteral("Zorvane");
    if (!request.owner)
        request.owner = ZMainWindow();
    return CServices::Current().messageBox(request);
}
