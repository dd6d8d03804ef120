#include "ChildFrame.h"

#include "AppIdentity.h"
#include "DocumentWindowCommands.h"
#include "document/ZorvaneDoc.h"
#include "framework/Skin.h"
#include "view/ZorvaneView.h"

#include <QCloseEvent>
#include <QIcon>

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The view sizes its frame in its initial update; until then the frame is 10 x 10.
    resize(10, 10);
    setWindowIcon(AppIdentity::Icon());
    Skin::AttachWindow(this, QStringLiteral("MainFrame"));
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::SetView(CZorvaneView* view) {
    m_pView = view;
    m_pCommands = std::make_unique<CDocumentWindowCommands>(view);
    setWidget(view);
    UpdateTitle();
}

CZorvaneView* CChildFrame::GetView() const { return m_pView; }

CZorvaneDoc* CChildFrame::GetDocument() const { return m_pView ? m_pView->GetDocument() : nullptr; }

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
