/*
 * Turns a press on the canvas into one region fill by the document, held in a single history step.
 */
#include "FillTool.h"

#include "view/ZorvaneView.h"

#include "framework/CommandIds.h"
#include "framework/Services.h"

#include <QCursor>

int CFillTool::CommandId() const { return ID_FILL; }

const QCursor& CFillTool::Cursor() const {
    static const QCursor hand(Qt::PointingHandCursor);
    return hand;
}

void CFillTool::Press(CZorvaneView& view, const SToolPoint& at) {
    CZorvaneDoc* doc = view.GetDocument();
    // Without a corner the press was off the canvas; leaving here keeps an empty step from being
    // opened.
    if (!at.corner || !doc)
        return;
    const CZorvaneView::SCellGrid cells = view.StepOrCurrentGrid();
    const CZorvaneDoc::CEdit edit(*doc, QStringLiteral("Fill"));
    doc->FillCells(cells.cellWidth, cells.cellHeight, {at.cell.x(), at.cell.y()}, CServices::Current().character());
}
