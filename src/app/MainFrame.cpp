#include "MainFrame.h"

#include "Addresses.h"
#include "AppIdentity.h"
#include "CharToolBar.h"
#include "ChildFrame.h"
#include "Commands.h"
#include "DocumentWindowCommands.h"
#include "OpenQueue.h"
#include "ToolBars.h"
#include "WindowArrange.h"
#include "ZorvaneApp.h"
#include "document/ZorvaneDoc.h"
#include "help/Help.h"
#include "view/ZorvaneView.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QToolBar>

#include <algorithm>

namespace {
QString StripMnemonic(QString text) {
    text = text.section(QLatin1Char('\t'), 0, 0);
    return text.remove(QLatin1Char('&'));
}
} // namespace

CMainFrame::CMainFrame(CZorvaneApp* app, CServices& services) : m_pApp(app), m_pMdiArea(new QMdiArea(this)) {
    setWindowTitle(AppIdentity::Title());
    setWindowIcon(AppIdentity::Icon());
    m_pMdiArea->setAccessibleName(QStringLiteral("Documents"));
    menuBar()->setAccessibleName(QStringLiteral("Menu bar"));
    Help::InstallContextHelp();
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdiArea);
    setAcceptDrops(true); // files dropped here open as File Open opens them

    CreateActions();
    m_mainMenus = BuildMenus(false);
    m_documentMenus = BuildMenus(true);
    ShowMenusFor(false);

    CreateToolBars(services);

    MapCommand(ID_VIEW_TOOLBAR, [this] { m_wndToolBar->setVisible(!m_wndToolBar->isVisible()); });
    MapUpdate(ID_VIEW_TOOLBAR, [this](CCmdUI& ui) { ui.SetCheck(m_wndToolBar->isVisibleTo(this)); });
    // There is no status bar: the item is enabled, never checked, and does nothing.
    MapCommand(ID_VIEW_STATUS_BAR, [] {});
    MapCommand(ID_WINDOW_NEW, [this] {
        if (CChildFrame* frame = GetActiveFrame())
            m_pApp->NewWindow(frame->GetDocument());
    });
    MapCommand(ID_WINDOW_CASCADE, [this] { Cascade(); });
    MapCommand(ID_WINDOW_TILE_HORZ, [this] { TileOneAboveTheOther(); });
    MapCommand(ID_WINDOW_ARRANGE, [this] { ArrangeMinimized(); });
    // Export with no document window: the frame has no active document, so nothing happens.
    MapCommand(ID_EXPORT_TEXT, [] {});
    MapUpdate(ID_EXPORT_TEXT, [](CCmdUI&) {});
    MapCommand(ID_HELP_FINDER, [] { Help::OpenHelpTopics(); });
    MapCommand(ID_HELP, [] { Help::HelpOnContext(); });
    MapCommand(ID_DEFAULT_HELP, [] { Help::OpenHelpTopics(); });
    MapCommand(ID_CONTEXT_HELP, [] { Help::EnterContextHelp(); });

    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        ShowFrame(window);
        OnActiveFrameChanged();
    });
    // Toolbar buttons and shortcuts follow the update rule whenever the program falls idle.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { UpdateCommandStates(); });
}

CMainFrame::~CMainFrame() {
    m_bDestroying = true;
    // Document windows still open go with the MDI area after this body: they must not call back
    // into a frame that is half gone.
    for (CChildFrame* frame : m_pMdiArea->findChildren<CChildFrame*>()) // closed ones included
        frame->disconnect(this);
    m_pMdiArea->disconnect(this);
    QAbstractEventDispatcher::instance()->disconnect(this);
}

void CMainFrame::CreateToolBars(CServices& services) {
    const ToolBars::ActionLookup actions = [this](int id) { return m_actions.value(id); };
    m_wndToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    ToolBars::SetUp(m_wndToolBar, QStringLiteral("MainToolBar"));
    ToolBars::AddButtons(m_wndToolBar, MainToolBar(), actions);
    m_wndCharBar = new CCharToolBar(QStringLiteral("Character"), this, actions);
    ToolBars::SetUp(m_wndCharBar, QStringLiteral("CharToolBar"));
    m_wndCharBar->AddButtonsAndPalette();
    m_wndCharBar->SetPaletteSel(0);
    // Both at the top in one row, the main toolbar first; no layout is restored from an earlier run.
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    addToolBar(Qt::TopToolBarArea, m_wndCharBar);
    // The pen asks the palette for its character at every step.
    m_paletteCharacter = std::make_unique<CServiceOverride<&CServices::character>>(
        [bar = m_wndCharBar] { return bar->CurrentCharacter(); }, services);
    // A character typed on a canvas becomes the palette's choice.
    m_paletteChoice = std::make_unique<CServiceOverride<&CServices::chooseCharacter>>(
        [bar = m_wndCharBar](char ch) { bar->SelectCharacter(ch); }, services);
}

void CMainFrame::CreateActions() {
    for (const SCommandInfo& info : AllCommands()) {
        auto* action = new QAction(QString::fromUtf8(info.text).section(QLatin1Char('\t'), 0, 0), this);
        action->setObjectName(QStringLiteral("command%1").arg(info.id));
        action->setCheckable(info.checkable);
        action->setToolTip(info.toolTip ? QString::fromUtf8(info.toolTip) : QString());
        action->setIconText(QString::fromUtf8(info.name));
        action->setWhatsThis(QString::fromUtf8(info.whatsThis));
        action->setProperty(Help::kTopicProperty, QString::fromUtf8(info.topic));
        action->setData(info.id);
        action->setEnabled(false);
        const int id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions.insert(id, action);
        addAction(action); // shortcuts work whichever menu is shown
    }
    QHash<int, QList<QKeySequence>> keys;
    for (const SAccelerator& accel : Accelerators())
        keys[accel.id].append(QKeySequence(QString::fromUtf8(accel.keys), QKeySequence::PortableText));
    QList<QKeySequence> taken;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        QAction* action = m_actions.value(it.key());
        action->setShortcuts(it.value());
        action->setShortcutContext(Qt::ApplicationShortcut);
        taken.append(it.value());
    }
    CreateWindowKeys(taken);
}

void CMainFrame::CreateWindowKeys(const QList<QKeySequence>& taken) {
    for (const SWindowKey& entry : WindowKeys()) {
        const QKeySequence keys(QString::fromUtf8(entry.keys), QKeySequence::PortableText);
        if (taken.contains(keys))
            continue; // the accelerator table comes first
        m_windowKeys.append(keys);
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
        const EWindowKey key = entry.key;
        connect(action, &QAction::triggered, this, [this, key] { OnWindowKey(key); });
        addAction(action);
    }
}

void CMainFrame::OnWindowKey(EWindowKey key) {
    switch (key) {
    case EWindowKey::Close:
        // As the window's close box: only a document's last window asks about saving it.
        if (CChildFrame* frame = GetActiveFrame())
            frame->close();
        break;
    case EWindowKey::Next: m_pMdiArea->activateNextSubWindow(); break;
    case EWindowKey::Previous: m_pMdiArea->activatePreviousSubWindow(); break;
    }
}

QList<QMenu*> CMainFrame::BuildMenus(bool forDocument) {
    QList<QMenu*> menus;
    for (const SMenuInfo& info : forDocument ? DocumentMenu() : MainMenu()) {
        const QString title = QString::fromUtf8(info.title);
        auto* menu = new QMenu(title, this);
        menu->setAccessibleName(StripMnemonic(title));
        menu->menuAction()->setWhatsThis(QString::fromUtf8(info.whatsThis));
        menu->setSeparatorsCollapsible(false);
        for (int id : info.items) {
            if (id == kSeparator)
                menu->addSeparator();
            else
                menu->addAction(m_actions.value(id));
        }
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            FillRecentFiles(menu);
            FillWindowList(menu);
            UpdateMenuStates(menu);
        });
        menus.append(menu);
    }
    return menus;
}

void CMainFrame::ShowMenusFor(bool forDocument) {
    m_bDocumentMenu = forDocument;
    menuBar()->clear();
    for (QMenu* menu : forDocument ? m_documentMenus : m_mainMenus)
        menuBar()->addMenu(menu);
}

CChildFrame* CMainFrame::GetActiveFrame() const {
    // currentSubWindow(), unlike activeSubWindow(), still answers while the main window is inactive.
    return qobject_cast<CChildFrame*>(m_pMdiArea->currentSubWindow());
}

QList<CChildFrame*> CMainFrame::GetFrames() const {
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* frame = qobject_cast<CChildFrame*>(w))
            frames.append(frame);
    return frames;
}

void CMainFrame::AddFrame(CChildFrame* frame) {
    m_pMdiArea->addSubWindow(frame);
    PlaceNewFrame(frame);
    LeaveWindowKeysToFrame(frame);
    connect(frame, &QObject::destroyed, this, [this] { OnActiveFrameChanged(); });
    // The main title follows the active window's caption (":2" and so on) and its maximised state.
    connect(frame, &QWidget::windowTitleChanged, this, [this] { UpdateTitle(); });
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this] { UpdateTitle(); });
    frame->show();
    m_pMdiArea->setActiveSubWindow(frame);
    OnActiveFrameChanged();
}

void CMainFrame::PlaceNewFrame(CChildFrame* frame) {
    // Each new window one title bar right of and below the one before, from the top-left corner;
    // back to the corner where the next would leave the area, or when no other window is open.
    if (GetFrames().size() <= 1)
        m_nNextOffset = 0;
    const QSize room = m_pMdiArea->contentsRect().size();
    const WindowArrange::SWindow window{frame->size(), frame->ContentSize(), frame->minimumSizeHint()};
    frame->setGeometry(WindowArrange::PlaceNew(room, window, m_nNextOffset));
    m_nNextOffset += TitleBarStep(frame);
}

int CMainFrame::TitleBarStep(const QMdiSubWindow* window) {
    // The height of a title bar with its border: the content's place in its frame.
    return std::max({window->widget() ? window->widget()->y() : 0, window->contentsMargins().top(), 1});
}

void CMainFrame::ShowFrame(QMdiSubWindow* window) {
    // Scrolls the area just enough to show the window, its title bar first where it is larger.
    if (!window || window->isMaximized())
        return;
    const QRect placed = window->geometry();
    const QSize room = m_pMdiArea->viewport()->size();
    QScrollBar* horizontal = m_pMdiArea->horizontalScrollBar();
    QScrollBar* vertical = m_pMdiArea->verticalScrollBar();
    horizontal->setValue(horizontal->value() +
                         WindowArrange::ScrollToShow(placed.left(), placed.right() + 1, room.width()));
    vertical->setValue(vertical->value() +
                       WindowArrange::ScrollToShow(placed.top(), placed.bottom() + 1, room.height()));
}

void CMainFrame::LeaveWindowKeysToFrame(CChildFrame* frame) const {
    // Where the platform binds a window key in the document window's own menu too (Ctrl+F4 to its
    // Close on some desktops), the key would fire neither: the window menu keeps its other keys.
    if (QMenu* menu = frame->systemMenu())
        for (QAction* action : menu->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeIf([this](const QKeySequence& key) { return m_windowKeys.contains(key); }) > 0)
                action->setShortcuts(keys);
        }
}

CCommandRoute CMainFrame::GetRoute() const {
    const CChildFrame* frame = GetActiveFrame();
    if (!frame || !frame->GetView())
        return CCommandRoute({m_pApp, this});
    const CZorvaneView* view = frame->GetView();
    return CCommandRoute({view, frame->GetCommands(), view->GetDocument(), frame, m_pApp, this});
}

bool CMainFrame::OnCommand(int id) {
    // Any command ends a run of typing: the next key typed is a step of its own.
    if (const CChildFrame* frame = GetActiveFrame(); frame && frame->GetView() && frame->GetView()->GetDocument())
        frame->GetView()->GetDocument()->EndRun();
    const bool handled = GetRoute().Dispatch(id);
    UpdateCommandStates();
    return handled;
}

void CMainFrame::UpdateCommandStates() {
    if (m_bDestroying)
        return;
    const CCommandRoute route = GetRoute();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        ApplyState(it.value(), route.QueryState(it.key()));
}

void CMainFrame::ApplyState(QAction* action, const SCommandState& state) {
    action->setEnabled(state.enabled);
    if (state.visible)
        action->setVisible(*state.visible);
    if (state.text && action->text() != *state.text) {
        action->setText(*state.text);
        action->setIconText(StripMnemonic(*state.text));
    }
    if (action->isCheckable())
        action->setChecked(state.checked.value_or(false));
}

void CMainFrame::UpdateMenuStates(QMenu* menu) {
    const CCommandRoute route = GetRoute();
    for (QAction* action : menu->actions()) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (!ok || action->isSeparator())
            continue;
        ApplyState(action, route.QueryState(id));
    }
}

void CMainFrame::ClearDynamicItems(QMenu* menu) {
    for (QAction* action : m_dynamicActions.take(menu)) {
        menu->removeAction(action);
        action->deleteLater();
    }
}

void CMainFrame::FillRecentFiles(QMenu* menu) {
    // The placeholder "Recent File" stays in the menu; while the list has entries they stand
    // before it and it is hidden.
    QAction* placeholder = m_actions.value(ID_FILE_MRU_FILE1);
    if (!menu->actions().contains(placeholder))
        return;
    ClearDynamicItems(menu);
    const CRecentFileList& list = m_pApp->GetRecentFileList();
    placeholder->setVisible(list.GetCount() == 0);
    QList<QAction*> added;
    for (int i = 0; i < list.GetCount(); ++i) {
        const int id = ID_FILE_MRU_FILE1 + i;
        auto* action = new QAction(list.GetMenuText(i, QDir::currentPath()), menu);
        action->setData(id);
        action->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
        action->setWhatsThis(placeholder->whatsThis());
        action->setProperty(Help::kTopicProperty, placeholder->property(Help::kTopicProperty));
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        menu->insertAction(placeholder, action);
        added.append(action);
    }
    m_dynamicActions.insert(menu, added);
}

void CMainFrame::FillWindowList(QMenu* menu) {
    if (!menu->actions().contains(m_actions.value(ID_WINDOW_NEW)))
        return;
    ClearDynamicItems(menu);
    const QList<CChildFrame*> frames = GetFrames();
    if (frames.isEmpty())
        return;
    QList<QAction*> added{menu->addSeparator()};
    int number = 1;
    for (CChildFrame* frame : frames) {
        // A title's "&" is a character of its name, not a shortcut.
        QString title = frame->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(number++).arg(title), menu);
        action->setCheckable(true);
        action->setChecked(frame == GetActiveFrame());
        action->setWhatsThis(QStringLiteral("Brings this drawing window to the front."));
        action->setProperty(Help::kTopicProperty, QStringLiteral("commands.html#window-list"));
        QPointer<CChildFrame> target(frame);
        connect(action, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_pMdiArea->setActiveSubWindow(target);
            ShowFrame(target);
        });
        menu->addAction(action);
        added.append(action);
    }
    m_dynamicActions.insert(menu, added);
}

void CMainFrame::OnActiveFrameChanged() {
    if (m_bDestroying)
        return;
    const bool hasDocument = GetActiveFrame() != nullptr;
    if (hasDocument != m_bDocumentMenu)
        ShowMenusFor(hasDocument);
    UpdateTitle();
    UpdateCommandStates();
}

void CMainFrame::UpdateTitle() {
    const CChildFrame* frame = GetActiveFrame();
    if (frame && !frame->isMaximized())
        setWindowTitle(AppIdentity::Title() + QStringLiteral(" - ") + frame->windowTitle());
    else
        setWindowTitle(AppIdentity::Title());
}

QList<QMdiSubWindow*> CMainFrame::RestoredWindows(QMdiArea::WindowOrder order) const {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList(order))
        if (!w->isMinimized())
            windows.append(w);
    // A maximised window takes the others with it; arranging starts from their normal sizes.
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized())
            w->showNormal();
    return windows;
}

void CMainFrame::Arrange(const QList<QMdiSubWindow*>& windows, const Arrangement& arrange) {
    QList<WindowArrange::SWindow> sizes;
    for (QMdiSubWindow* w : windows) {
        const auto* frame = qobject_cast<CChildFrame*>(w);
        sizes.append({w->size(), frame ? frame->ContentSize() : w->size(), w->minimumSizeHint()});
    }
    // The room the area has without scroll bars: those shown now may go once the windows are placed.
    const QSize room = m_pMdiArea->contentsRect().size();
    const QList<QRect> placed = arrange(room, sizes);
    for (qsizetype i = 0; i < windows.size(); ++i)
        windows.at(i)->setGeometry(placed.at(i));
}

void CMainFrame::Cascade() {
    // Bottom of the stack first, so the windows keep their order and the active one ends on top.
    const QList<QMdiSubWindow*> windows = RestoredWindows(QMdiArea::StackingOrder);
    if (windows.isEmpty())
        return;
    const int step = TitleBarStep(windows.first());
    Arrange(windows, [step](const QSize& area, const QList<WindowArrange::SWindow>& sizes) {
        return WindowArrange::Cascade(area, sizes, step);
    });
}

void CMainFrame::TileOneAboveTheOther() {
    Arrange(RestoredWindows(QMdiArea::CreationOrder), WindowArrange::TileOneAboveTheOther);
}

void CMainFrame::ArrangeMinimized() {
    const QRect area = m_pMdiArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList()) {
        if (!w->isMinimized())
            continue;
        w->move(x, area.height() - w->height());
        x += w->width();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_bClosing) {
        if (!m_pApp->SaveAllModified()) {
            event->ignore();
            return;
        }
        m_bClosing = true;
        for (CChildFrame* frame : GetFrames())
            frame->CloseWithoutAsking();
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    if (!event->mimeData() || !event->mimeData()->hasUrls())
        return;
    const SAddresses addresses = SortAddresses(event->mimeData()->urls());
    event->acceptProposedAction();
    activateWindow();
    ReportRefusedAddresses(addresses.refused);
    m_pApp->GetOpenQueue().Append(addresses.localFiles);
}
