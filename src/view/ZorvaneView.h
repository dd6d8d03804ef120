#pragma once

#include "framework/CmdTarget.h"

#include <QPointer>
#include <QWidget>

#include "document/ZorvaneDoc.h"

// The view of a drawing: a white canvas of the document's size at (10, 10) of the view, the grid
// and the placed characters painted over it, and the pen and eraser. It is the first target of
// the command route while its window is active.
class CZorvaneView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    enum ETool { ToolNone = 0, ToolPen = 1, ToolEraser = 2 };
    static constexpr int kCanvasOffset = 10;

    explicit CZorvaneView(CZorvaneDoc* doc, QWidget* parent = nullptr);
    ~CZorvaneView() override;

    CZorvaneDoc* GetDocument() const { return m_pDocument; }
    int GetTool() const { return m_nTool; }

    // Once, before the frame is first shown: makes the canvas and sizes the frame around it.
    virtual void OnInitialUpdate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CZorvaneDoc> m_pDocument;
    int m_nTool = ToolNone;
};
