#pragma once

#include "Commands.h"
#include "WindowArrange.h"
#include "framework/CmdTarget.h"
#include "framework/CommandRoute.h"
#include "framework/Services.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>

#include <functional>
#include <memory>

class CCharToolBar;
class CChildFrame;
class CZorvaneApp;
class QAction;
class QMdiSubWindow;
class QMenu;
class QToolBar;

// The program's top-level window: the MDI area with the document windows, the menus, the
// toolbars. Menus, accelerators and toolbar buttons send command ids here; the frame offers each
// along the route view -> the window's commands -> document -> child frame -> application -> main
// frame.
class CMainFrame : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    // The pen of every view stamps the character palette's selection through services while the
    // frame lives.
    CMainFrame(CZorvaneApp* app, CServices& services);
    ~CMainFrame() override;

    QMdiArea* MdiArea() const { return m_pMdiArea; }
    CChildFrame* GetActiveFrame() const;
    QList<CChildFrame*> GetFrames() const;

    // Adds a new document window to the MDI area, shows and activates it.
    void AddFrame(CChildFrame* frame);

    CCommandRoute GetRoute() const;
    // Offers a command along the route; false when no target took it.
    bool OnCommand(int id);
    // Sets the enabled, checked, pressed and shown states of every action by the update rule.
    void UpdateCommandStates();

    QAction* GetAction(int id) const { return m_actions.value(id); }

    QToolBar* m_wndToolBar = nullptr;     // the main toolbar: file, export and help
    CCharToolBar* m_wndCharBar = nullptr; // pen, eraser and the character palette

protected:
    void closeEvent(QCloseEvent* event) override;
    // Files dropped onto the window open one after the other, as File Open opens them; addresses that
    // are not local files get one message.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateWindowKeys(const QList<QKeySequence>& taken);
    void OnWindowKey(EWindowKey key);
    void LeaveWindowKeysToFrame(CChildFrame* frame) const;
    void PlaceNewFrame(CChildFrame* frame);
    static int TitleBarStep(const QMdiSubWindow* window);
    void ShowFrame(QMdiSubWindow* window);
    void CreateToolBars(CServices& services);
    QList<QMenu*> BuildMenus(bool forDocument);
    void ShowMenusFor(bool forDocument);
    void UpdateMenuStates(QMenu* menu);
    static void ApplyState(QAction* action, const SCommandState& state);
    void ClearDynamicItems(QMenu* menu);
    void FillRecentFiles(QMenu* menu);
    void FillWindowList(QMenu* menu);
    void OnActiveFrameChanged();
    void UpdateTitle();
    // The document windows that are not minimised, in that order, none of them maximised.
    QList<QMdiSubWindow*> RestoredWindows(QMdiArea::WindowOrder order) const;
    using Arrangement = std::function<QList<QRect>(const QSize&, const QList<WindowArrange::SWindow>&)>;
    void Arrange(const QList<QMdiSubWindow*>& windows, const Arrangement& arrange);
    void Cascade();
    void TileOneAboveTheOther();
    void ArrangeMinimized();

    CZorvaneApp* m_pApp;
    QMdiArea* m_pMdiArea;
    QHash<int, QAction*> m_actions;
    QList<QKeySequence> m_windowKeys;                // the window keys in force
    QList<QMenu*> m_mainMenus;                       // no document window active
    QList<QMenu*> m_documentMenus;                   // a document window active
    QHash<QMenu*, QList<QAction*>> m_dynamicActions; // recent files, window list
    int m_nNextOffset = 0;                           // where the next new window goes, from the area's top-left corner
    bool m_bDocumentMenu = false;
    bool m_bClosing = false;
    bool m_bDestroying = false;
    std::unique_ptr<CServiceOverride<&CServices::character>> m_paletteCharacter;
    std::unique_ptr<CServiceOverride<&CServices::chooseCharacter>> m_paletteChoice;
};
