/*
 * Carries a shape from press to release. Press and Drag only record the two end cells and the
 * modifiers and ask for a repaint; PaintOverlay and Release both build the strokes from that state
 * through CurrentStrokes, so the preview and the drawn shape come from the same input. The derived
 * tools decide what strokes lie between the cells. The document changes at Release alone, and an
 * empty m_ptFrom means that no gesture is running.
 */
#include "ShapeTool.h"

#include "ShapeStyle.h"
#include "view/GlyphImages.h"
#include "view/ZorvaneView.h"

#include "framework/CommandIds.h"
#include "framework/Services.h"

#include <QCursor>
#include <QPainter>

#include <new>

namespace {

CellShapes::SCell CellOf(const QPoint& cell) { return {cell.x(), cell.y()}; }

} // namespace

const QCursor& CShapeTool::Cursor() const {
    static const QCursor cross(Qt::CrossCursor);
    return cross;
}

void CShapeTool::Press(CZorvaneView& view, const SToolPoint& at) {
    if (!at.corner || !view.GetDocument()) {
        // Forgets any earlier start, so the drags and the release that follow do nothing.
        m_ptFrom.reset();
        return;
    }
    m_ptFrom = at.cell;
    m_ptTo = at.cell;
    m_modifiers = at.modifiers;
    view.update();
}

void CShapeTool::Drag(CZorvaneView& view, const SToolPoint& at) {
    if (!m_ptFrom)
        return;
    // The pointer may leave the canvas during a drag, so the end cell is clamped; the press needs
    // no clamp because it was accepted only on the canvas.
    m_ptTo = view.ClampCell(at.cell, view.StepOrCurrentGrid());
    m_modifiers = at.modifiers;
    view.update();
}

void CShapeTool::Release(CZorvaneView& view) {
    if (!m_ptFrom)
        return;
    std::vector<CellShapes::SStroke> strokes;
    try {
        // Has to come before the reset below, since CurrentStrokes dereferences m_ptFrom.
        strokes = CurrentStrokes();
    } catch (const std::bad_alloc&) {
        strokes.clear(); // a shape too large to list is drawn by nobody: the gesture ends
    }
    // Cleared before the repaint is asked for, so the preview is gone whether or not a shape gets
    // drawn.
    m_ptFrom.reset();
    view.update();
    CZorvaneDoc* doc = view.GetDocument();
    if (!doc || strokes.empty())
        return;
    const CZorvaneView::SCellGrid cells = view.StepOrCurrentGrid();
    const CZorvaneDoc::CEdit edit(*doc, StepLabel());
    doc->DrawStrokes(cells.cellWidth, cells.cellHeight, strokes, true);
}

void CShapeTool::Cancel(CZorvaneView& view) {
    if (m_ptFrom) {
        m_ptFrom.reset();
        view.update();
    }
}

std::vector<CellShapes::SStroke> CShapeTool::CurrentStrokes() const {
    // Callers check m_ptFrom first. The modifiers are those of the last press or drag, as Release
    // receives none.
    return Strokes(CellOf(*m_ptFrom), CellOf(m_ptTo), m_modifiers);
}

void CShapeTool::PaintOverlay(QPainter& painter, const CZorvaneView& view) const {
    const CZorvaneDoc* doc = view.GetDocument();
    if (!m_ptFrom || !doc)
        return;
    const CZorvaneView::SCellGrid cells = view.StepOrCurrentGrid();
    std::vector<CDrawPos> records;
    try {
        // Takes the same grid and join flag as Release gives DrawStrokes, so the preview includes
        // the joins with lines already there.
        records = doc->StrokeCells(cells.cellWidth, cells.cellHeight, CurrentStrokes(), true);
    } catch (const std::bad_alloc&) {
        return; // no preview; the release says what memory allows
    }
    // The cells as the drawing will show them: the cell cleared, then its new glyph.
    painter.save();
    painter.setClipRect(view.CanvasRect());
    const CCanvasTransform& transform = view.Transform();
    for (const CDrawPos& r : records) {
        const QPoint corner(r.GetX(), r.GetY());
        // The clearing covers the whole grid cell but the glyph is always 8 by 16: in a 10 by 20
        // cell, a strip 2 wide on the right and 4 high at the bottom stays white.
        painter.fillRect(transform.ToView(QRect(corner, QSize(cells.cellWidth, cells.cellHeight))), Qt::white);
        painter.drawImage(transform.ToView(QRect(corner, QSize(8, 16))), GlyphImages::Atlas(),
                          GlyphImages::SourceRect(r.GetByte()));
    }
    painter.restore();
}

int CLineTool::CommandId() const { return ID_LINE; }

std::vector<CellShapes::SStroke> CLineTool::Strokes(CellShapes::SCell from, CellShapes::SCell to,
                                                    Qt::KeyboardModifiers modifiers) const {
    // Applied to the end cell each time the strokes are built, so pressing or letting go of Shift
    // takes effect with the next drag.
    if (modifiers & Qt::ShiftModifier)
        to = CellShapes::Constrain(from, to);
    return ShapeStyles::Line(ShapeStyles::Current(), from, to, CServices::Current().character());
}

int CRectangleTool::CommandId() const { return ID_RECTANGLE; }

std::vector<CellShapes::SStroke> CRectangleTool::Strokes(CellShapes::SCell from, CellShapes::SCell to,
                                                         Qt::KeyboardModifiers) const {
    // The modifiers are ignored: Shift does not constrain a rectangle.
    return ShapeStyles::Box(ShapeStyles::Current(), from, to, CServices::Current().character());
}
