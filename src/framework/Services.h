#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QAction;
class QDialog;
class QMenu;
class QPoint;
struct SFileDialogRequest;
struct SMessageBoxRequest;
struct SActivation;

// What the program asks of the user and the desktop outside its own painting: message boxes,
// running a dialog modally, the platform's file dialog, popup menus, bringing a window forward at the
// desktop's request, and the character the pen
// stamps (read, and chosen by typing on a canvas); and the main window, owner of the dialogs that name no owner of
// their own.
//
// The application owns one CServices and puts it in force (CServices::CScope) for its life; it
// hands the object to its main frame, which attaches the character palette to it. ZMessageBox,
// ZRunModal, ZChooseFile, ZPopupMenu, ZMainWindow and the pen speak to the services in force.
// Tests give the application services that answer nothing and replace single services with
// CServiceOverride, which puts the previous one back.
class CServices {
public:
    using MessageBoxFn = std::function<int(const SMessageBoxRequest&)>;
    using RunModalFn = std::function<int(QDialog&)>;
    using ChooseFileFn = std::function<QString(const SFileDialogRequest&)>;
    using PopupMenuFn = std::function<QAction*(QMenu&, const QPoint&)>;
    using CharacterFn = std::function<char()>;
    using ChooseCharacterFn = std::function<void(char)>;
    using ActivateWindowFn = std::function<void(QWidget&, const SActivation&)>;

    // The real services: Qt's message box, the dialog's own modal loop, the platform's file
    // dialog, the menu's own loop; the pen stamps the palette's first character until a palette
    // is attached.
    CServices();
    CServices(const CServices&) = delete;
    CServices& operator=(const CServices&) = delete;

    MessageBoxFn messageBox;
    RunModalFn runModal;
    ChooseFileFn chooseFile;
    PopupMenuFn popupMenu;
    CharacterFn character;
    ChooseCharacterFn chooseCharacter; // a character typed on a canvas becomes the palette's choice
    ActivateWindowFn activateWindow;   // brings a window forward with the desktop's permission (WindowActivation.h)
    std::function<void()> beep;        // the desktop's beep, for a key that can do nothing
    QPointer<QWidget> mainWindow;      // observed, not owned

    // The services in force: those of the innermost live scope, else a real set made on first use.
    static CServices& Current();

    // Puts services in force for the scope's life; the ones before come back after it.
    class CScope {
    public:
        explicit CScope(CServices& services);
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        CServices* m_pPrevious;
    };
};

// Replaces one service of a services object (by default the one in force) for the guard's life,
// then puts the one before back: CServiceOverride<&CServices::runModal> pressOk(PressOk).
template <auto Member> class CServiceOverride {
public:
    using Value = std::remove_cvref_t<decltype(std::declval<CServices&>().*Member)>;

    explicit CServiceOverride(Value value, CServices& services = CServices::Current())
        : m_services(services), m_saved(std::exchange(services.*Member, std::move(value))) {}
    ~CServiceOverride() { m_services.*Member = std::move(m_saved); }
    CServiceOverride(const CServiceOverride&) = delete;
    CServiceOverride& operator=(const CServiceOverride&) = delete;

private:
    CServices& m_services;
    Value m_saved;
};

// The main window of the services in force; null before it exists.
QWidget* ZMainWindow();
