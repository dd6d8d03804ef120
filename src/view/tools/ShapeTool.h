#pragma once

#include "Tool.h"

#include "core/CellShapes.h"

#include <QString>

#include <optional>
#include <vector>

// A tool that draws a shape from the cell of the press to the cell of the release, with a preview
// that follows the pointer; the shape goes into the drawing at the release, as one step, its lines
// joining the lines it meets. A gesture cancelled before the release draws nothing.
class CShapeTool : public CTool {
public:
    const QCursor& Cursor() const override;
    void Press(CZorvaneView& view, const SToolPoint& at) override;
    void Drag(CZorvaneView& view, const SToolPoint& at) override;
    void Release(CZorvaneView& view) override;
    void Cancel(CZorvaneView& view) override;
    void PaintOverlay(QPainter& painter, const CZorvaneView& view) const override;

protected:
    // The step's name in the history.
    virtual QString StepLabel() const = 0;
    // The shape between two cells (the press's and the pointer's) in the style in force.
    virtual std::vector<CellShapes::SStroke> Strokes(CellShapes::SCell from, CellShapes::SCell to,
                                                     Qt::KeyboardModifiers modifiers) const = 0;

private:
    std::vector<CellShapes::SStroke> CurrentStrokes() const;

    std::optional<QPoint> m_ptFrom; // while a gesture lasts: the press's cell
    QPoint m_ptTo;
    Qt::KeyboardModifiers m_modifiers;
};

// The line tool: - along a row, | along a column, \ and / on the diagonals, steps of those at
// other angles. Shift keeps it along the row, the column or a diagonal.
class CLineTool final : public CShapeTool {
public:
    int CommandId() const override;

protected:
    QString StepLabel() const override { return QStringLiteral("Line"); }
    std::vector<CellShapes::SStroke> Strokes(CellShapes::SCell from, CellShapes::SCell to,
                                             Qt::KeyboardModifiers modifiers) const override;
};

// The rectangle tool: the outline from corner to corner in the style in force.
class CRectangleTool final : public CShapeTool {
public:
    int CommandId() const override;

protected:
    QString StepLabel() const override { return QStringLiteral("Rectangle"); }
    std::vector<CellShapes::SStroke> Strokes(CellShapes::SCell from, CellShapes::SCell to,
                                             Qt::KeyboardModifiers modifiers) const override;
};
