// The keyboard forms of the line, rectangle and fill tools: they act on the view's selection.
#include "ZorvaneView.h"

#include "framework/CommandIds.h"
#include "framework/MessageBox.h"
#include "framework/Services.h"
#include "tools/ShapeStyle.h"

#include <new>

// Each handler captures its id by value, since the loop variable is gone by the time a command
// runs.
void CZorvaneView::MapShapeCommands() {
    for (const int id : {ID_BOX_AROUND_SELECTION, ID_FILL_SELECTION, ID_DRAW_LINE})
        MapCommand(id, [this, id] { DrawOnSelection(id); });
    const auto selected = [this](CCmdUI& ui) { ui.Enable(m_selection.has_value() && !m_floating); };
    MapUpdate(ID_BOX_AROUND_SELECTION, selected);
    MapUpdate(ID_FILL_SELECTION, selected);
    // A line needs a selection one row high or one column wide to lie along.
    MapUpdate(ID_DRAW_LINE, [this](CCmdUI& ui) {
        ui.Enable(m_selection && !m_floating && (m_selection->width() == 1 || m_selection->height() == 1));
    });
}

void CZorvaneView::DrawOnSelection(int commandId) {
    // Tested here as well as in the update handlers, so everything below may dereference the
    // selection and the document.
    if (!m_selection || m_floating || !m_pDocument)
        return;
    const SCellGrid cells = GetCellGrid();
    const CStepGrid step(*this, cells);
    // Both corners are cells inside the selection: right() and bottom() are inclusive, so a
    // selection at column 2 that is 3 wide ends at column 4, not 5.
    const CellShapes::SCell first{m_selection->left(), m_selection->top()};
    const CellShapes::SCell last{m_selection->right(), m_selection->bottom()};
    const char ch = CServices::Current().character();
    const ShapeStyles::SStyle& style = ShapeStyles::Current();
    std::vector<CellShapes::SStroke> strokes;
    QString label;
    bool join = true;
    try {
        if (commandId == ID_BOX_AROUND_SELECTION) {
            strokes = ShapeStyles::Box(style, first, last, ch);
            label = QStringLiteral("Box");
        } else if (commandId == ID_FILL_SELECTION) {
            // The style in force plays no part in a fill: a filled box in the Character style puts
            // ch in the border and the inside alike.
            strokes = CellShapes::Box(first, last, CellShapes::EBoxStyle::Character, ch, true);
            label = QStringLiteral("Fill");
            // A fill is a block of characters, not an outline, so it is drawn without joining its
            // neighbours.
            join = false;
        } else if (m_selection->width() == 1 || m_selection->height() == 1) {
            strokes = ShapeStyles::Line(style, first, last, ch);
            label = QStringLiteral("Line");
        }
    } catch (const std::bad_alloc&) {
        ZMessageBox(QStringLiteral("out of memory"), EMbButtons::Ok, EMbIcon::Stop);
        return;
    }
    // A line command on a selection of, say, 3 by 2 cells matches no branch and ends here, before
    // a history step is opened.
    if (strokes.empty())
        return;
    const CZorvaneDoc::CEdit edit(*m_pDocument, label);
    m_pDocument->DrawStrokes(cells.cellWidth, cells.cellHeight, strokes, join);
}
