#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

enum class EMbIcon { Exclamation, Stop, Information, Question, None };
enum class EMbButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum EMbResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// One thing a question lists, with its check box.
struct SMessageBoxItem {
    QString text;
    bool checked = true;
};

struct SMessageBoxRequest {
    QString text;
    QString caption;
    EMbIcon icon = EMbIcon::Exclamation;
    EMbButtons buttons = EMbButtons::Ok;
    QWidget* owner = nullptr;
    // Texts that replace the buttons' own, in order (Yes, No, Cancel), for a question whose answers
    // are not yes and no; empty: the standard texts.
    QStringList buttonTexts;
    // Theme icon names that say what each button does, in the same order; an empty name gives the
    // button no icon. Empty: the standard icons.
    QStringList buttonIcons;
    // What's This notes of the buttons, in the same order; none where empty.
    QStringList buttonNotes;
    // Things the question is about, listed under the text with a check box each; the Yes and No
    // answers concern the checked ones, and are offered only while one is checked. The service
    // leaves the user's choices in the list.
    std::shared_ptr<QList<SMessageBoxItem>> items;
    QString itemsName; // what the items are, as assistive technology names their list
    QString itemsNote; // the list's What's This note
    // The answer Return gives (IDYES, IDNO, IDCANCEL or IDOK); 0: the first button's.
    int defaultAnswer = 0;
};

// Every message the program shows goes through here, to the message-box service in force (see
// Services.h): caption "Zorvane" and the exclamation icon unless the caller says otherwise; owned by
// the main window unless an owner is given. Gives the button pressed. A button's mnemonic needs Alt:
// a plain letter typed into a box presses nothing.
int ZMessageBox(const QString& text, EMbButtons buttons = EMbButtons::Ok, EMbIcon icon = EMbIcon::Exclamation,
                const QString& caption = QString(), QWidget* owner = nullptr);
// The same for a request made in full; caption and owner are filled in when empty.
int ZMessageBox(SMessageBoxRequest request);
