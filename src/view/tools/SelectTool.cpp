/*
 * Selects cells and moves the selected block. The press picks the gesture, drags act on it, and
 * release or cancel sets it back to None. The anchor is shared by both gestures, but its meaning
 * depends on which one is running.
 */
#include "SelectTool.h"

#include "view/ZorvaneView.h"

#include "framework/CommandIds.h"

#include <QCursor>

int CSelectTool::CommandId() const { return ID_SELECT; }

const QCursor& CSelectTool::Cursor() const {
    static const QCursor cross(Qt::CrossCursor);
    return cross;
}

void CSelectTool::Press(CZorvaneView& view, const SToolPoint& at) {
    const CZorvaneView::SCellGrid cells = view.StepOrCurrentGrid();
    if (!at.corner) {
        m_eGesture = EGesture::None;
        return;
    }
    const std::optional<QRect> selection = view.GetSelection();
    if (selection && selection->contains(at.cell)) {
        m_eGesture = EGesture::Moving;
        // The anchor is the grip within the block: with the selection at (4, 2), a press at (6, 3)
        // gives (2, 1), and a drag to (10, 5) moves the block's top-left to (8, 4).
        m_ptAnchor = at.cell - selection->topLeft();
        view.LiftSelection(at.modifiers & Qt::ControlModifier);
        return;
    }
    m_eGesture = EGesture::Selecting;
    m_ptAnchor = view.ClampCell(at.cell, cells);
    view.SetSelection(QRect(m_ptAnchor, QSize(1, 1)));
}

void CSelectTool::Drag(CZorvaneView& view, const SToolPoint& at) {
    const CZorvaneView::SCellGrid cells = view.StepOrCurrentGrid();
    if (m_eGesture == EGesture::Selecting)
        view.SetSelection(QRect(m_ptAnchor, view.ClampCell(at.cell, cells)).normalized());
    else if (m_eGesture == EGesture::Moving && view.GetFloating())
        view.MoveFloatingTo(at.cell - m_ptAnchor);
}

void CSelectTool::Release(CZorvaneView& view) {
    if (std::exchange(m_eGesture, EGesture::None) == EGesture::Moving && view.GetFloating())
        view.PlaceFloating();
}

void CSelectTool::Cancel(CZorvaneView& view) {
    // Only a move has a block to drop; a cancelled selecting drag keeps the selection reached so
    // far.
    if (std::exchange(m_eGesture, EGesture::None) == EGesture::Moving)
        view.DropFloating();
}
