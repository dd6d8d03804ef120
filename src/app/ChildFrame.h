#pragma once

#include "framework/CmdTarget.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

class CDocumentWindowCommands;
class CZorvaneView;
class CZorvaneDoc;

// A document window: one view of a drawing inside the main frame's MDI area.
class CChildFrame : public QMdiSubWindow, public CCmdTarget {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);
    ~CChildFrame() override;

    void SetView(CZorvaneView* view);
    CZorvaneView* GetView() const;
    // The document window that shows a view, or null.
    static CChildFrame* OfView(const QWidget* view);
    // The window's commands beside its view; null before the view is set.
    const CDocumentWindowCommands* GetCommands() const { return m_pCommands.get(); }
    CZorvaneDoc* GetDocument() const;
    // The size that shows the whole canvas without scroll bars; the window's own size while it has
    // no view.
    QSize ContentSize() const;

    // Its window number among its document's windows (1, 2, ...), shown as ":n" when there are several.
    void SetWindowNumber(int number, int count);
    void UpdateTitle();

    // Closes without the save question (the document already answered it).
    void CloseWithoutAsking();

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // Tab and Shift+Tab go on through the main window's controls instead of staying in here.
    bool focusNextPrevChild(bool next) override;

private:
    // Gives the items of the window's own menu (Restore, Move, ... Close) their What's This notes.
    void ExplainSystemMenu();

    QPointer<CZorvaneView> m_pView; // a child widget: the window owns it
    std::unique_ptr<CDocumentWindowCommands> m_pCommands;
    int m_nWindow = 0;
    int m_nWindowCount = 1;
    bool m_bAsked = false;
};
