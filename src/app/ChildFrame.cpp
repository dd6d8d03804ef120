#include "ChildFrame.h"

#include "AppIdentity.h"
#include "DocumentWindowCommands.h"
#include "document/ZorvaneDoc.h"
#include "framework/Skin.h"
#include "view/CanvasScrollArea.h"
#include "view/ZorvaneView.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>

#include <utility>

namespace {

// A drawing window inside the main window is a pane of it to assistive technology, not a frame: a
// screen reader follows only the active top-level window, and the window manager never activates a
// window inside another, so a frame of its own would take the reader away from the canvas.
// Its parent is the window area itself, whose child it is read as, not the area's inner viewport,
// which the area does not list as a child: a screen reader walking up from the canvas would stop
// there and never reach the main window.
class CChildFrameAccessible : public QAccessibleWidget {
public:
    explicit CChildFrameAccessible(CChildFrame* frame) : QAccessibleWidget(frame, QAccessible::Pane) {}
    // The focus never stays on the window itself (see focusInEvent).
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        st.focusable = false;
        st.focused = false;
        return st;
    }
    QAccessibleInterface* parent() const override {
        QMdiArea* area = static_cast<CChildFrame*>(widget())->mdiArea();
        return area ? QAccessible::queryAccessibleInterface(area) : QAccessibleWidget::parent();
    }
};

QAccessibleInterface* ChildFrameFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(CChildFrame::staticMetaObject.className()))
        return new CChildFrameAccessible(static_cast<CChildFrame*>(object));
    return nullptr;
}

} // namespace

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(ChildFrameFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The window itself has nothing to do with the keys: Tab passes it by, and the focus it takes as
    // it is activated goes on to the canvas (a screen reader would land on the window).
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_DeleteOnClose);
    // The view sizes its frame in its initial update; until then the frame is 10 x 10.
    resize(10, 10);
    setWindowIcon(AppIdentity::Icon());
    Skin::AttachWindow(this, QStringLiteral("MainFrame"));
    // The window menu offers what a document window's menu usually offers: restore, move, size,
    // minimise, maximise and close. Qt's "Stay on Top", its only check item, is not among them.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions())
            if (action->isCheckable())
                menu->removeAction(action);
    ExplainSystemMenu();
}

void CChildFrame::ExplainSystemMenu() {
    // Qt's own texts for its items, which it shows translated: each is found by its translation.
    static const std::pair<const char*, const char*> notes[] = {
        {"&Restore", "Gives this drawing window back its size and place from before it was minimized or maximized."},
        {"&Move", "Moves this drawing window with the arrow keys; Return ends the move."},
        {"&Size", "Changes the size of this drawing window with the arrow keys; Return ends it."},
        {"Mi&nimize", "Shrinks this drawing window to its title bar."},
        {"Ma&ximize", "Lets this drawing window fill the main window."},
        {"&Close", "Closes this drawing window; closing a drawing's last window asks about unsaved changes."},
    };
    if (!systemMenu())
        return;
    for (QAction* action : systemMenu()->actions())
        for (const auto& [text, note] : notes)
            if (action->text() == QCoreApplication::translate("QMdiSubWindow", text))
                action->setWhatsThis(QString::fromLatin1(note));
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::SetView(CZorvaneView* view) {
    m_pView = view;
    m_pCommands = std::make_unique<CDocumentWindowCommands>(view);
    setWidget(new CCanvasScrollArea(view));
    connect(view, &CZorvaneView::zoomChanged, this, [this] { UpdateTitle(); });
    UpdateTitle();
}

CChildFrame* CChildFrame::OfView(const QWidget* view) {
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CChildFrame*>(w))
            return frame;
    return nullptr;
}

CZorvaneView* CChildFrame::GetView() const { return m_pView; }

CZorvaneDoc* CChildFrame::GetDocument() const { return m_pView ? m_pView->GetDocument() : nullptr; }

QSize CChildFrame::ContentSize() const {
    if (!m_pView)
        return size();
    // Where the frame's borders and title bar take more than the usual room, the window grows by
    // the difference, so the whole canvas still shows without scroll bars.
    const QMargins borders = contentsMargins();
    const QSize decorated =
        m_pView->minimumSizeHint() + QSize(borders.left() + borders.right(), borders.top() + borders.bottom());
    return m_pView->FrameSizeForCanvas().expandedTo(decorated);
}

void CChildFrame::SetWindowNumber(int number, int count) {
    m_nWindow = number;
    m_nWindowCount = count;
    UpdateTitle();
}

void CChildFrame::UpdateTitle() {
    const CZorvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    QString title = doc->GetTitle();
    if (m_nWindowCount > 1)
        title += QStringLiteral(":%1").arg(m_nWindow);
    // The zoom level shows where it is not the actual size.
    if (m_pView && m_pView->GetZoom() != 100)
        title += QStringLiteral(" (%1%)").arg(m_pView->GetZoom());
    setWindowTitle(title);
    setAccessibleName(title);
}

void CChildFrame::CloseWithoutAsking() {
    m_bAsked = true;
    close();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    CZorvaneDoc* doc = GetDocument();
    // Only the last window of a document asks about saving it.
    if (!m_bAsked && doc && doc->GetViews().size() == 1 && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    // The window is going: from now on it no longer counts among the document's views.
    if (event->isAccepted() && doc)
        doc->RemoveView(m_pView);
}

void CChildFrame::focusInEvent(QFocusEvent* event) {
    QMdiSubWindow::focusInEvent(event);
    if (m_pView && m_pView->isVisible())
        m_pView->setFocus(event->reason());
}

bool CChildFrame::focusNextPrevChild(bool next) {
    // A document window is a window of its own to Qt, whose Tab would go round its view alone.
    QWidget* from = QApplication::focusWidget();
    if (!from || !isAncestorOf(from))
        from = this;
    const auto step = [next](QWidget* w) { return next ? w->nextInFocusChain() : w->previousInFocusChain(); };
    for (QWidget* w = step(from); w && w != from; w = step(w)) {
        const bool takesTab = (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        if (takesTab && w->isVisible() && w->isEnabled() && !w->focusProxy() && w->window() == window()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}
