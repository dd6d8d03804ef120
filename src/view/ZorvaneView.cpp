#include "ZorvaneView.h"

#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "framework/MainWindow.h"
#include "framework/Modal.h"
#include "settings/CharacterDlg.h"
#include "settings/GridDlg.h"

#include <QPainter>
#include <QPaintEvent>

CZorvaneView::CZorvaneView(CZorvaneDoc* doc, QWidget* parent) : QWidget(parent), m_pDocument(doc) {
    setAccessibleName(QStringLiteral("Drawing"));
    if (m_pDocument)
        m_pDocument->AddView(this);
    MapCommand(ID_EXPORT_TEXT, [this] {
        if (m_pDocument)
            m_pDocument->ExportText();
    });
    MapCommand(ID_GRID, [this] {
        CGridDlg dialog(ZMainWindow());
        ZRunModal(dialog);
        update(); // OK or Cancel: this view shows the grid as the settings now stand
    });
    MapCommand(ID_CHARACTER, [] {
        CCharacterDlg dialog(ZMainWindow());
        ZRunModal(dialog);
    });
}

CZorvaneView::~CZorvaneView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CZorvaneView::OnInitialUpdate() {
    if (!m_pDocument)
        return;
    if (QWidget* frame = parentWidget()) {
        frame->move(kCanvasOffset, kCanvasOffset);
        frame->resize(m_pDocument->m_nWidth + 30, m_pDocument->m_nHeight + 50);
    }
    update();
}

void CZorvaneView::paintEvent(QPaintEvent* event) {
    if (!m_pDocument)
        return;
    QPainter painter(this);
    const QRect canvas(kCanvasOffset, kCanvasOffset, m_pDocument->m_nWidth, m_pDocument->m_nHeight);
    painter.fillRect(canvas.intersected(event->rect()), Qt::white);
}
