#pragma once

#include "framework/CmdTarget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "document/ZorvaneDoc.h"

class QMenu;

// The view of a drawing: a white canvas of the document's size at (10, 10) of the view, the grid
// and the placed characters painted over it, and the pen and eraser. It is the first target of
// the command route while its window is active, with the tools and Export as text; the window's
// other commands are its CDocumentWindowCommands, next on the route.
class CZorvaneView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    enum ETool { ToolNone = 0, ToolPen = 1, ToolEraser = 2 };
    static constexpr int kCanvasOffset = 10;

    explicit CZorvaneView(CZorvaneDoc* doc, QWidget* parent = nullptr);
    ~CZorvaneView() override;

    CZorvaneDoc* GetDocument() const { return m_pDocument; }
    ETool GetTool() const { return m_eTool; }

    // Once, before the frame is first shown: makes the canvas and sizes the frame around it.
    virtual void OnInitialUpdate();

    // Whether the canvas could be made; without it nothing is painted and the tools do nothing.
    bool HasCanvas() const { return m_bCanvas; }
    // The canvas in the view's coordinates; empty when there is none.
    QRect CanvasRect() const;
    // The outer size of a frame that shows the whole canvas, as the initial update gives it.
    QSize FrameSizeForCanvas() const;

    // The right-button menu, built from its table: "&SAVE" and "&Export as text", offered to this
    // view and its document.
    void OnRButtonDown(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A canvas the view can show: no side below 0, and the frame around it within a widget's limits.
    static bool IsShowableCanvas(qint64 width, qint64 height);
    void MapToolCommands();
    void SetTool(ETool tool);
    void OnPaint(const QRect& exposed);
    void OnLButtonDown(const QPoint& point);
    void OnMouseMove(Qt::MouseButtons buttons, const QPoint& point);
    void OnLButtonUp();
    // The corner of the cell under a view point, or nothing when the point is off the canvas.
    std::optional<QPoint> CellCornerAt(const QPoint& point) const;
    void PenStep(const QPoint& point);
    void EraserStep(const QPoint& point);
    // Repaints the 8 x 16 glyph block at a canvas position.
    void UpdateBlock(const QPoint& corner);

    QPointer<CZorvaneDoc> m_pDocument;
    ETool m_eTool = ToolNone;
    bool m_bCanvas = false;
    bool m_bCapture = false; // from a left press in the view to the release or a loss of the mouse
};
