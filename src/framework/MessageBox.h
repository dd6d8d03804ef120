#pragma once

#include <QString>

#include <functional>

class QWidget;

enum class EMbIcon { Exclamation, Stop, Information, Question, None };
enum class EMbButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum EMbResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct SMessageBoxRequest {
    QString text;
    QString caption;
    EMbIcon icon = EMbIcon::Exclamation;
    EMbButtons buttons = EMbButtons::Ok;
    QWidget* owner = nullptr;
};

// Every message the program shows goes through here: caption "Zorvane" and the exclamation icon
// unless the caller says otherwise; owned by the main window unless an owner is given.
int ZMessageBox(const QString& text, EMbButtons buttons = EMbButtons::Ok, EMbIcon icon = EMbIcon::Exclamation,
                const QString& caption = QString(), QWidget* owner = nullptr);

// Tests record messages instead of showing them; the hook's result is the button "pressed".
using MessageBoxHook = std::function<int(const SMessageBoxRequest&)>;
void SetMessageBoxHook(MessageBoxHook hook);
