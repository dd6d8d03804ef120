#pragma once

#include "framework/CmdTarget.h"
#include "framework/Modal.h"

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "CanvasTransform.h"
#include "core/CellBlock.h"
#include "tools/Tool.h"

#include <functional>
#include <memory>
#include <optional>

#include "document/ZorvaneDoc.h"

class QMenu;
class QMimeData;
class CTool;

// The view of a drawing: a white canvas of the document's size at (10, 10) of the view, the grid
// and the placed characters painted over it, and the pen and eraser. The canvas is shown at the
// view's own zoom level, and every mapping between view and canvas pixels goes through its one
// CCanvasTransform. The view is as large as its zoomed canvas and margin, or its window where that
// is larger; a CCanvasScrollArea around it scrolls it where the window is smaller, so the mapping
// holds whatever the scroll position. It is the first target of the command route while its window
// is active, with the tools, the zoom and Export as text; the window's other commands are its
// CDocumentWindowCommands, next on the route.
class CZorvaneView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    static constexpr int kCanvasOffset = CCanvasTransform::kMargin;

    explicit CZorvaneView(CZorvaneDoc* doc, QWidget* parent = nullptr);
    ~CZorvaneView() override;

    CZorvaneDoc* GetDocument() const { return m_pDocument; }
    // The command of the current tool (ID_PEN, ID_ERASER, ...), 0 while none is chosen.
    int GetTool() const;

    // Once, before the frame is first shown: makes the canvas and sizes the frame around it.
    virtual void OnInitialUpdate();

    // Whether the canvas could be made; without it nothing is painted and the tools do nothing.
    bool HasCanvas() const { return m_bCanvas; }
    // The canvas in the view's coordinates, at the zoom level; empty when there is none.
    QRect CanvasRect() const;
    // The canvas in its own pixels, (0, 0, width, height); empty when there is none.
    QRect CanvasBounds() const;

    // The mapping between the view's pixels and the canvas's at the current zoom level.
    const CCanvasTransform& Transform() const { return m_transform; }
    int GetZoom() const { return m_transform.Percent(); }
    // Whether the view could show its canvas at a level within a widget's limits.
    bool CanZoomTo(int percent) const;
    // Sets the level as it is; the scroll area around the view keeps a point in place
    // (CCanvasScrollArea::ZoomAbout), which the zoom commands use.
    void SetZoom(int percent);
    // The largest level at which the whole canvas and its margin fit in a room; 25% at least.
    int FitZoom(const QSize& room) const;
    // The outer size of a frame that shows the whole canvas, as the initial update gives it.
    QSize FrameSizeForCanvas() const;
    // The canvas with its margin of 10 on every side: less than that and the window scrolls.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The right-button menu, built from its table: Cut, Copy, Paste, "&SAVE" and "&Export as text", offered to this
    // view and its document.
    void OnRButtonDown(const QPoint& globalPos, EMenuFrom from = EMenuFrom::Mouse);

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
    // Moves the cell cursor, kept on the canvas, and announces the move; a run of typing ends here.
    void SetCellCursor(int column, int row) { SetCellCursor(column, row, GetCellGrid()); }
    void SetCellCursor(int column, int row, const SCellGrid& cells);

    // The grid a step of this view read, while the step lasts; otherwise the settings' now.
    SCellGrid StepOrCurrentGrid() const { return m_pStepCells ? *m_pStepCells : GetCellGrid(); }
    // The two placement steps on a cell corner, shared by the tools and the keys.
    void StampCell(const QPoint& corner, char ch, const SCellGrid& cells);
    void EraseCell(const QPoint& corner, const SCellGrid& cells);
    // A cell (column and row) kept on the canvas's whole cells.
    QPoint ClampCell(const QPoint& cell, const SCellGrid& cells) const;
    // Cells (columns and rows) as the view pixels they cover at the zoom level.
    QRect CellsToView(const QRect& cellArea, const SCellGrid& cells) const;

    // The selection: a rectangle of whole cells (columns and rows), or nothing. It is the view's
    // own: it never makes the drawing modified, and other windows on the drawing have their own.
    std::optional<QRect> GetSelection() const { return m_selection; }
    void SetSelection(const std::optional<QRect>& cellArea);

    // A block that floats over the drawing without changing it yet: a paste, or a selection being
    // moved. Placing it is one step of the history; dropping it changes nothing.
    struct SFloating {
        CCellBlock block;
        QPoint cell;                // where its top-left cell lies, on the canvas
        std::optional<QRect> moved; // a selection lifted to move: its cells clear at the placing
        QString stepLabel;
    };
    const SFloating* GetFloating() const { return m_floating ? &*m_floating : nullptr; }
    void Float(SFloating floating);
    void MoveFloatingTo(const QPoint& cell);
    void PlaceFloating();
    void DropFloating();
    // Lifts the selection's block to move it (its cells clear where it is placed), or to copy it.
    void LiftSelection(bool copy);

signals:
    // The zoom level changed: the window's title shows it.
    void zoomChanged(int percent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A canvas the view can show: no side below 0, and the frame around it within a widget's limits.
    static bool IsShowableCanvas(qint64 width, qint64 height);
    void MapToolCommands();
    void MapZoomCommands();
    // A zoom command: the new level about the middle of what the window shows.
    void ZoomTo(int percent);
    // Below 100%: the exposed part rendered at full size, then reduced by averaging.
    void PaintReduced(QPainter& painter, const QRect& exposed, const SCellGrid& cells);
    void SetTool(std::unique_ptr<CTool> tool);
    void MapEditCommands();
    // The keyboard forms of the shape tools on the selection: a box around it, a fill of it, a line
    // along it; each one step.
    void MapShapeCommands();
    void DrawOnSelection(int commandId);
    // The clipboard's content as a floating block at the selection's corner or the cell cursor.
    void OnPaste();
    void PasteFrom(const QMimeData& mime, const QPoint& cell);
    // A picture becomes a drawing through the picture dialog, then floats.
    void PastePicture(const QImage& image, const QPoint& cell);
    void OnCopy();
    void OnCut();
    void OnDelete();
    // Puts the selection's block on the clipboard; false, after a message, when it cannot.
    bool CopySelection(const SCellGrid& cells);
    void ClearSelectedCells(const QString& label, const SCellGrid& cells);
    void ClearSelectedCellsIn(const QRect& cellArea, const SCellGrid& cells);
    void UpdateCellArea(const std::optional<QRect>& cellArea, const SCellGrid& cells);
    // Keys while a block floats: the arrows move it, Return places it, Escape drops it.
    bool OnFloatingKey(int key, const SCellGrid& cells);
    // Shift and a cursor key: the selection grows from where it began to the cursor.
    bool OnSelectingKey(int key, Qt::KeyboardModifiers modifiers, const SCellGrid& cells);
    void PaintSelection(QPainter& painter, const SCellGrid& cells) const;
    void PaintFloating(QPainter& painter, const QRect& exposed, const SCellGrid& cells) const;
    SToolPoint ToolPointAt(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                           const SCellGrid& cells) const;
    void OnPaint(const QRect& exposed);
    void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers);
    // A press on a cell (maybe off the canvas) and its corner (only on the canvas).
    void OnLButtonDown(const SToolPoint& at, const SCellGrid& cells);
    void OnMouseMove(Qt::MouseButtons buttons, const QPoint& point);
    void OnLButtonUp();
    // A drag past the window's edge scrolls toward the pointer while the button is held, and the
    // stroke follows into the cells that come into sight.
    void FollowDrag(Qt::MouseButtons buttons, const QPoint& point);
    void OnAutoScroll();
    // The cell (column and row) under a view point, counted from the canvas's top-left cell; off
    // the canvas too.
    QPoint CellAt(const QPoint& point, const SCellGrid& cells) const;
    // The corner of the cell under a view point, or nothing when the point is off the canvas.
    std::optional<QPoint> CellCornerAt(const QPoint& point, const SCellGrid& cells) const;
    // Keyboard drawing; false for a key the view leaves to others. A key taken scrolls the cell
    // cursor into view.
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    bool OnPlainKeyDown(int key, Qt::KeyboardModifiers modifiers, const QString& text, const SCellGrid& cells);
    // Scrolls the window just enough to show the cell cursor.
    void ShowCellCursor(const SCellGrid& cells);
    // Page Up (-1) and Page Down (1): the cursor moves by the rows in sight and the view scrolls as far.
    void PageBy(int pages, const SCellGrid& cells);
    // Insert: the current tool, exactly as a left click on the cursor cell's top-left pixel.
    void ApplyToolAtCellCursor(const SCellGrid& cells);
    // Typing, as in a text editor that overwrites: a character replaces the cell's content and
    // moves right, Space clears and moves right, Backspace clears the cell before and moves there,
    // Return goes to the next row at the column where the run of typing began. Past the last column
    // typing goes on as after Return; past the last cell, and at Return on the last row, it stops
    // with the desktop's beep.
    void TypeCharacter(char ch, const SCellGrid& cells);
    void TypeSpace(const SCellGrid& cells);
    void TypeBackspace(const SCellGrid& cells);
    void StartNextLine(const SCellGrid& cells);
    // After a cell typed: on to the next cell of the run.
    void AdvanceTyping(const SCellGrid& cells);
    // Where the current run of typing began, the cursor's column when none has begun.
    int TypingColumn(const SCellGrid& cells);
    void MoveTypingCursorTo(int column, int row, const SCellGrid& cells);
    void EraseAtCellCursor(const SCellGrid& cells);
    void MoveCellCursorBy(int columns, int rows, const SCellGrid& cells);
    // The cell cursor's corner in canvas pixels.
    std::optional<QPoint> CellCursorCorner(const SCellGrid& cells) const;
    void DrawCellCursor(QPainter& painter, const SCellGrid& cells) const;
    // The document changed records with corners in a region: repaint their glyph blocks and tell
    // assistive technology what the cells' text became.
    void OnCellsChanged(const QRegion& corners, quint64 fromRevision);
    // The grid a step of this view read, while the step lasts; the changes it makes use it too.
    class CStepGrid {
    public:
        CStepGrid(CZorvaneView& view, const SCellGrid& cells) : m_view(view), m_pBefore(view.m_pStepCells) {
            view.m_pStepCells = &cells;
        }
        ~CStepGrid() { m_view.m_pStepCells = m_pBefore; }
        CStepGrid(const CStepGrid&) = delete;
        CStepGrid& operator=(const CStepGrid&) = delete;

    private:
        CZorvaneView& m_view;
        const SCellGrid* m_pBefore;
    };
    // A gesture of a tool, from the press to what ends it: the release, or a loss of activation,
    // hiding, a right press, which cancel it.
    void CancelGesture();
    // The run of typing that the next typed key belongs to: one step of the history.
    quint64 TypingRun(const SCellGrid& cells);
    // Repaints what shows a canvas area.
    void UpdateCanvasArea(const QRect& area);

    QPointer<CZorvaneDoc> m_pDocument;
    CCanvasTransform m_transform;
    double m_dPinch = 1.0; // a touchpad pinch's scale since its last zoom step
    std::unique_ptr<CTool> m_pTool;
    bool m_bCanvas = false;
    bool m_bCapture = false; // from a left press in the view to the release or a loss of the mouse
    std::optional<QRect> m_selection;
    std::optional<QPoint> m_ptSelectionAnchor; // where a selection made by keys began
    std::optional<SFloating> m_floating;
    std::optional<QPoint> m_ptFloatGrip; // a drag of the floating block: the pointer's cell in it
    const SCellGrid* m_pStepCells = nullptr;
    QPoint m_ptCellCursor;              // column and row
    QPoint m_ptDragGlobal;              // where a drag's pointer is on the screen
    Qt::MouseButtons m_dragButtons;     // and the buttons it holds
    QTimer* m_pAutoScroll = nullptr;    // steps the scrolling of a drag past the window's edge
    std::optional<int> m_nTypingColumn; // where the current run of typing began
    quint64 m_nTypingRun = 0;           // and its run in the history, while it lasts
    bool m_bTypedToEnd = false;         // the run has typed into the canvas's last cell
};
