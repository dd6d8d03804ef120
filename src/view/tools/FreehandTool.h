#pragma once

#include "Tool.h"

#include <QString>
#include <QtGlobal>

// A tool that acts on every cell its stroke passes, from the press to the release: one step of the
// history. A fast drag walks every cell on the line between two positions, so it leaves no gaps.
class CFreehandTool : public CTool {
public:
    void Press(CZorvaneView& view, const SToolPoint& at) override;
    void Drag(CZorvaneView& view, const SToolPoint& at) override;
    void Release(CZorvaneView& view) override;
    void Cancel(CZorvaneView& view) override;

protected:
    // The step's name in the history.
    virtual QString StepLabel() const = 0;
    // The tool on one cell's corner.
    virtual void ApplyAt(CZorvaneView& view, const QPoint& corner) = 0;
    // Whether a move with these buttons goes on with the stroke.
    virtual bool WantsDrag(const SToolPoint&) const { return true; }

private:
    void End(CZorvaneView& view);

    quint64 m_nStroke = 0; // the stroke's step in the document's history
    QPoint m_ptLastCell;   // the cell of the stroke's last position, maybe off the canvas
};

class CPenTool final : public CFreehandTool {
public:
    int CommandId() const override;
    const QCursor& Cursor() const override;

protected:
    QString StepLabel() const override { return QStringLiteral("Pen Stroke"); }
    void ApplyAt(CZorvaneView& view, const QPoint& corner) override;
    // The pen stamps only while the left button is down; the eraser goes on whatever the buttons.
    bool WantsDrag(const SToolPoint& at) const override { return at.buttons & Qt::LeftButton; }
};

class CEraserTool final : public CFreehandTool {
public:
    int CommandId() const override;
    const QCursor& Cursor() const override;

protected:
    QString StepLabel() const override { return QStringLiteral("Eraser Stroke"); }
    void ApplyAt(CZorvaneView& view, const QPoint& corner) override;
};
