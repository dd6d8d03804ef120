#include "Help.h"

#include "HelpWindow.h"
#include "framework/MessageBox.h"
#include "framework/Services.h"
#include "settings/Settings.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QWhatsThis>
#include <QWindow>

#include <algorithm>

namespace Help {

namespace {
const QString kDefaultAddress = QStringLiteral("https://zorvane.org");

QString& GuideFolder() {
    static QString folder = QStringLiteral(":/help");
    return folder;
}

QPointer<CHelpWindow>& TheWindow() {
    static QPointer<CHelpWindow> window;
    return window;
}

// The note of What's This: a small window beside the pointer that stays until the next click or
// key. Qt's own note does not show inside a modal dialog (its popup waits for the next click), so
// the program shows its own, everywhere alike. Assistive technology reads it as a notification,
// which a screen reader speaks as it appears.
class CWhatsThisNote : public QLabel {
    Q_OBJECT
public:
    CWhatsThisNote(const QString& text, const QPoint& at)
        : QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        static const bool installed = [] {
            QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className == QLatin1String(CWhatsThisNote::staticMetaObject.className()))
                    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
                return nullptr;
            });
            return true;
        }();
        Q_UNUSED(installed);
        setObjectName(QStringLiteral("whatsThisNote"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(QStringLiteral("What's This"));
        setAccessibleName(text);
        setAccessibleDescription(QStringLiteral("What's This"));
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(6);
        setMaximumWidth(360);
        adjustSize();
        // Below and right of the pointer, kept on its screen.
        QRect place(at + QPoint(8, 12), size());
        if (const QScreen* screen = QGuiApplication::screenAt(at)) {
            const QRect room = screen->availableGeometry();
            place.moveRight(std::min(place.right(), room.right()));
            place.moveBottom(std::min(place.bottom(), room.bottom()));
        }
        move(place.topLeft());
    }

protected:
    void showEvent(QShowEvent* event) override {
        QLabel::showEvent(event);
        // Qt tells assistive technology of no tooltip window shown; the note is to be spoken as it appears.
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
};

// Shows the notes in place of Qt's and closes the note shown at the next click or key. Shift+F1
// in a modal dialog, where the main window's keys do not reach, enters What's This mode too.
QString ModalDialogTopic();

class CWhatsThisFilter : public QObject {
public:
    // The mode, and at once the note of the control with the focus, for a keyboard user; a click
    // in the mode explains another control instead, and leaving the mode closes the note.
    void Enter() {
        Close();
        QWhatsThis::enterWhatsThisMode();
        QWidget* focus = QApplication::focusWidget();
        const QString text = focus ? NoteOf(focus) : QString();
        if (text.isEmpty())
            return;
        m_note = new CWhatsThisNote(text, focus->mapToGlobal(QPoint(0, focus->height())));
        m_note->show();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::ShiftModifier &&
                QApplication::activeModalWidget() && !QWhatsThis::inWhatsThisMode()) {
                Enter();
                return true;
            }
            // F1 in a modal dialog, where the main window's keys do not reach: the dialog's section.
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && QApplication::activeModalWidget() &&
                QApplication::activeModalWidget() != Window()) {
                Close();
                ShowTopic(ModalDialogTopic());
                return true;
            }
            if (m_note && watched->isWidgetType())
                Close();
            return false;
        }
        case QEvent::WhatsThis: {
            auto* widget = qobject_cast<QWidget*>(watched);
            const QString text = widget ? NoteOf(widget) : QString();
            if (text.isEmpty())
                return false;
            Close();
            // The note ends the mode, as Qt's own does.
            QWhatsThis::leaveWhatsThisMode();
            m_note = new CWhatsThisNote(text, static_cast<QHelpEvent*>(event)->globalPos());
            m_note->show();
            event->accept();
            return true;
        }
        case QEvent::MouseButtonPress:
            if (m_note && watched->isWidgetType())
                Close();
            return false;
        case QEvent::LeaveWhatsThisMode: Close(); return false;
        default: return false;
        }
    }

private:
    // A widget without a note of its own explains itself by its parent's, as Qt does.
    static QString NoteOf(QWidget* widget) {
        for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
            if (!widget->whatsThis().isEmpty())
                return widget->whatsThis();
        return {};
    }
    void Close() {
        if (m_note)
            m_note->close();
    }

    QPointer<CWhatsThisNote> m_note;
};

// The topic of the item highlighted in the menu now open, if any; closes the open menus.
QString TakeMenuTopic() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return {};
    // No menu of the program has a submenu: the open menu's highlighted item is the one.
    const QAction* item = menu->activeAction();
    const QString topic = item ? item->property(kTopicProperty).toString() : QString();
    while (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        open->close();
    return topic;
}
} // namespace

void OpenHelpTopics() { ShowTopic({}); }

namespace {

// The help window opens over the centre of the main window, kept on that window's screen, rather
// than where the window manager puts a window without a place (a corner of the screen).
void PlaceOverMainWindow(QWidget& window) {
    const QWidget* main = ZMainWindow();
    if (!main || !main->isVisible())
        return;
    QRect place(QPoint(), window.frameGeometry().size());
    place.moveCenter(main->frameGeometry().center());
    if (const QScreen* screen = main->screen()) {
        const QRect room = screen->availableGeometry();
        place.moveRight(std::min(place.right(), room.right()));
        place.moveBottom(std::min(place.bottom(), room.bottom()));
        place.moveLeft(std::max(place.left(), room.left()));
        place.moveTop(std::max(place.top(), room.top()));
    }
    window.move(place.topLeft());
}

// The help window asked for from a modal dialog belongs to it while it is open: a modal dialog blocks
// every other window of the program, the guide on it included.
void BelongToModalDialog(QWidget& window) {
    QWidget* modal = QApplication::activeModalWidget();
    window.createWinId();
    QWindow* owner = modal && modal != &window ? modal->windowHandle() : nullptr;
    if (window.windowHandle()->transientParent() == owner)
        return;
    if (window.isVisible())
        window.hide(); // whether a window is blocked is decided as it shows
    window.windowHandle()->setTransientParent(owner);
}

// The topic of the modal dialog open now, if any.
QString ModalDialogTopic() {
    for (QWidget* w = QApplication::activeModalWidget(); w; w = w->parentWidget())
        if (const QString topic = w->property(kTopicProperty).toString(); !topic.isEmpty())
            return topic;
    return {};
}
} // namespace

void ShowTopic(const QString& topic) {
    QPointer<CHelpWindow>& window = TheWindow();
    if (!window)
        window = new CHelpWindow(GuideFolder()); // no parent: a window of its own on the desktop
    window->ShowTopic(topic);
    if (!window->isVisible()) // opening, not raised: beside the main window wherever that is now
        PlaceOverMainWindow(*window);
    BelongToModalDialog(*window);
    window->show();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void HelpOnContext() { ShowTopic(TakeMenuTopic()); }

CHelpWindow* Window() { return TheWindow(); }

void CloseWindow() { delete TheWindow().data(); }

void SetGuideFolder(const QString& folder) { GuideFolder() = folder; }

namespace {
QPointer<CWhatsThisFilter>& TheFilter() {
    static QPointer<CWhatsThisFilter> filter;
    return filter;
}
} // namespace

void InstallContextHelp() {
    QPointer<CWhatsThisFilter>& filter = TheFilter();
    if (filter || !qApp)
        return;
    filter = new CWhatsThisFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

void EnterContextHelp() {
    InstallContextHelp();
    if (TheFilter())
        TheFilter()->Enter();
    else
        QWhatsThis::enterWhatsThisMode();
}

QString OnlineAddress() {
    const QString stored = Settings::OnlineAddress();
    const QUrl url(stored, QUrl::StrictMode);
    // Only a web address is handed to the desktop; anything else stored there is ignored.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
        !url.host().isEmpty())
        return stored;
    return kDefaultAddress;
}

CLinkLauncher::CLinkLauncher(const QString& address, QObject* parent)
    : QObject(parent), m_pProcess(new QProcess(this)) {
    connect(m_pProcess, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        Finish(status == QProcess::NormalExit && exitCode == 0);
    });
    connect(m_pProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Finish(false);
    });
    // The opener's own output is not the user's business.
    m_pProcess->setStandardOutputFile(QProcess::nullDevice());
    m_pProcess->setStandardErrorFile(QProcess::nullDevice());
    m_pProcess->start(QStringLiteral("xdg-open"), {address});
}

void CLinkLauncher::Finish(bool opened) {
    if (m_bDone)
        return;
    m_bDone = true;
    if (!opened)
        ZMessageBox(QStringLiteral("::ShellExecute failed to open this link!"));
    emit finished(opened);
    deleteLater();
}

CLinkLauncher* OpenOnline() { return new CLinkLauncher(OnlineAddress(), qApp); }

} // namespace Help

#include "Help.moc"
