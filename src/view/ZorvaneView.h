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

    // Whether the canvas could be made; without it nothing is painted and the tools do nothing.
    bool HasCanvas() const { return m_bCanvas; }
    // The canvas in the view's coordinates; empty when there is none.
    QRect CanvasRect() const;
    // A canvas the view can show: no side below 0, and the frame around it within a widget's limits.
    static bool IsShowableCanvas(qint64 width, qint64 height);

    // The canvas measured in whole cells, for the export. A cell size below 1 gives 0.
    int GetColumnCount(int cellWidth) const;
    int GetRowCount(int cellHeight) const;

    // Whether the view holds the mouse: from a left press in it to the release or a loss of the mouse.
    bool HoldsCapture() const { return m_bCapture; }

    // The character the pen stamps, asked at every pen step. The main frame installs the palette's.
    using CharacterSource = std::function<char()>;
    static void SetCharacterSource(CharacterSource source);
    static char CurrentCharacter();

    // Shows a popup menu at a screen position and gives the action chosen (null for none).
    // Tests replace it to choose without a menu loop.
    using PopupRunner = std::function<QAction*(QMenu&, const QPoint&)>;
    static void SetPopupRunner(PopupRunner runner);

    // The right-button menu: "&SAVE" and "&Export as text", offered to this view and its document.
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
    void MapToolCommands();
    void MapHelpAndSkinCommands();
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
    int m_nTool = ToolNone;
    bool m_bCanvas = false;
    bool m_bCapture = false;
};
