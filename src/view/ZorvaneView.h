#pragma once

#include "framework/CmdTarget.h"

#include <QPointer>
#include <QRect>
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

    // The grid in force on this canvas, read from the settings in one look: the cell size, the
    // whole cells the export writes (a strip narrower than a cell at the right or bottom is no
    // column or row), and whether its lines show. A step of a tool reads it once and passes it on.
    struct SCellGrid {
        int cellWidth = 8;
        int cellHeight = 16;
        int columns = 0;
        int rows = 0;
        bool shown = true;
    };
    SCellGrid GetCellGrid() const;
    // The cell cursor of keyboard drawing, on the cells the export writes (whole cells only): its
    // column and row, or nothing when the canvas has no whole cell. It starts on the top-left cell.
    std::optional<QPoint> GetCellCursor() const { return GetCellCursor(GetCellGrid()); }
    std::optional<QPoint> GetCellCursor(const SCellGrid& cells) const;
    // The cell cursor's frame in the view's coordinates; empty when there is no cursor.
    QRect CellCursorRect() const { return CellCursorRect(GetCellGrid()); }
    QRect CellCursorRect(const SCellGrid& cells) const;
    // Moves the cell cursor, kept on the canvas, and announces the move.
    void SetCellCursor(int column, int row) { SetCellCursor(column, row, GetCellGrid()); }
    void SetCellCursor(int column, int row, const SCellGrid& cells);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A canvas the view can show: no side below 0, and the frame around it within a widget's limits.
    static bool IsShowableCanvas(qint64 width, qint64 height);
    void MapToolCommands();
    void SetTool(ETool tool);
    void OnPaint(const QRect& exposed);
    void OnLButtonDown(const QPoint& point);
    void OnLButtonDown(const QPoint& point, const SCellGrid& cells);
    void OnMouseMove(Qt::MouseButtons buttons, const QPoint& point);
    void OnLButtonUp();
    // The corner of the cell under a view point, or nothing when the point is off the canvas.
    std::optional<QPoint> CellCornerAt(const QPoint& point, const SCellGrid& cells) const;
    void PenStep(const QPoint& point, const SCellGrid& cells);
    void EraserStep(const QPoint& point, const SCellGrid& cells);
    // The two placement steps on a cell corner, shared by the mouse and the keys.
    void StampCell(const QPoint& corner, char ch, const SCellGrid& cells);
    void EraseCell(const QPoint& corner, const SCellGrid& cells);
    // Keyboard drawing; false for a key the view leaves to others.
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    // Space and Return: the current tool, exactly as a left click on the cursor cell's top-left pixel.
    void ApplyToolAtCellCursor(const SCellGrid& cells);
    void TypeCharacter(char ch, const SCellGrid& cells);
    void EraseAtCellCursor(const SCellGrid& cells);
    void MoveCellCursorBy(int columns, int rows, const SCellGrid& cells);
    // The cell cursor's corner in canvas pixels.
    std::optional<QPoint> CellCursorCorner(const SCellGrid& cells) const;
    void DrawCellCursor(QPainter& painter, const SCellGrid& cells) const;
    // Tells assistive technology that the text of the cell at a corner may have changed.
    void NotifyCellChanged(const QPoint& corner, char before, const SCellGrid& cells);
    // Repaints the 8 x 16 glyph block at a canvas position.
    void UpdateBlock(const QPoint& corner);

    QPointer<CZorvaneDoc> m_pDocument;
    ETool m_eTool = ToolNone;
    bool m_bCanvas = false;
    bool m_bCapture = false; // from a left press in the view to the release or a loss of the mouse
    QPoint m_ptCellCursor;   // column and row
};
