#pragma once

#include <QPoint>
#include <Qt>

#include <optional>

class CZorvaneView;
class QCursor;
class QPainter;

// Where a tool's gesture is: the cell under the pointer (column and row, maybe off the canvas), its
// top-left corner in canvas pixels when the pointer is on the canvas, and the buttons and keys held.
struct SToolPoint {
    QPoint cell;
    std::optional<QPoint> corner;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

// A tool of the canvas: what a left press, the moves with the button held and the release do. The
// view keeps the capture, the scrolling of a drag past the window's edge and the grid of the
// moment (CZorvaneView::StepOrCurrentGrid); a tool makes its changes through the document's edit
// scope, so each gesture is one step of the history.
class CTool {
public:
    virtual ~CTool() = default;

    // The command that chooses the tool.
    virtual int CommandId() const = 0;
    virtual const QCursor& Cursor() const = 0;
    virtual void Press(CZorvaneView& view, const SToolPoint& at) = 0;
    // A move with the button held, to a point in sight.
    virtual void Drag(CZorvaneView& view, const SToolPoint& at) = 0;
    virtual void Release(CZorvaneView& view) = 0;
    // The gesture ends before its release: a loss of activation, hiding, a right press, Escape.
    // What it had made stays; a gesture that makes its change at the release makes none.
    virtual void Cancel(CZorvaneView& view) = 0;
    // Over the painted canvas, in the view's coordinates: a preview, a selection's frame.
    virtual void PaintOverlay(QPainter&, const CZorvaneView&) const {}
};
