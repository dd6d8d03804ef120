/*
 * Runs the pen and eraser strokes: a press opens a history step, each drag applies the tool to the
 * cells passed since the last position, and release or cancel closes the step. The base class
 * holds the step's id and the last cell between calls, while the derived tools supply what happens
 * to one cell.
 */
#include "FreehandTool.h"

#include "view/CellLine.h"
#include "view/ToolCursors.h"
#include "view/ZorvaneView.h"

#include "framework/CommandIds.h"
#include "framework/Services.h"

void CFreehandTool::Press(CZorvaneView& view, const SToolPoint& at) {
    // Closes a stroke still held from before; its id would otherwise be overwritten below and its
    // step never ended.
    End(view);
    CZorvaneDoc* doc = view.GetDocument();
    if (!doc)
        return;
    m_nStroke = doc->BeginEdit(StepLabel());
    // Kept even when the press is off the canvas, so the first drag walks in from there.
    m_ptLastCell = at.cell;
    if (at.corner) {
        ApplyAt(view, *at.corner);
        doc->FlushEdit();
    }
}

void CFreehandTool::Drag(CZorvaneView& view, const SToolPoint& at) {
    CZorvaneDoc* doc = view.GetDocument();
    if (!doc || m_nStroke == 0 || !WantsDrag(at))
        return;
    if (!doc->IsEditOpen(m_nStroke)) {
        m_nStroke = 0; // something else, an undo say, ended the stroke's step
        return;
    }
    const QPoint from = m_ptLastCell;
    m_ptLastCell = at.cell;
    // The pointer's own cell counts where the pointer is on the canvas, as a click does; a cell the
    // line passes on the way counts where its corner is on the canvas.
    const QRect canvas = view.CanvasBounds();
    const CZorvaneView::SCellGrid cells = view.StepOrCurrentGrid();
    WalkCellLine(from, at.cell, [&](const QPoint& cell) {
        const QPoint corner(cell.x() * cells.cellWidth, cell.y() * cells.cellHeight);
        // The pointer's cell is left to the code below, so it is not applied twice. With 8 by 16
        // cells, cell (4, 1) has its corner at (32, 16).
        if (cell != at.cell && canvas.contains(corner))
            ApplyAt(view, corner);
    });
    if (at.corner)
        ApplyAt(view, *at.corner);
    doc->FlushEdit();
}

void CFreehandTool::Release(CZorvaneView& view) { End(view); }

void CFreehandTool::Cancel(CZorvaneView& view) { End(view); }

void CFreehandTool::End(CZorvaneView& view) {
    if (CZorvaneDoc* doc = view.GetDocument(); doc && m_nStroke != 0)
        doc->EndEdit(m_nStroke);
    // Zero means no stroke, which makes a second End harmless and lets Drag ignore moves.
    m_nStroke = 0;
}

int CPenTool::CommandId() const { return ID_PEN; }

const QCursor& CPenTool::Cursor() const { return ToolCursors::Pen(); }

void CPenTool::ApplyAt(CZorvaneView& view, const QPoint& corner) {
    view.StampCell(corner, CServices::Current().character(), view.StepOrCurrentGrid());
}

int CEraserTool::CommandId() const { return ID_ERASER; }

const QCursor& CEraserTool::Cursor() const { return ToolCursors::Eraser(); }

void CEraserTool::ApplyAt(CZorvaneView& view, const QPoint& corner) {
    view.EraseCell(corner, view.StepOrCurrentGrid());
}
