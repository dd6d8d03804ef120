#pragma once

#include <QScrollArea>

class CZorvaneView;

// The scrolling window onto a view: where the window is at least the view's canvas and its margin,
// it shows the whole view without scroll bars; where it is smaller, scroll bars appear and the
// wheel, Shift+wheel (sideways), the bars and a touchpad move the view under it; Ctrl+wheel zooms.
// The view keeps its own coordinates, the canvas at (10, 10), whatever the scroll position.
class CCanvasScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CCanvasScrollArea(CZorvaneView* view, QWidget* parent = nullptr);

    // The scroll area showing a view, or null when the view stands alone.
    static CCanvasScrollArea* Of(const QWidget* view);
    // Scrolls just enough to show a rectangle of the view, its top-left corner first where the
    // rectangle is larger than the window.
    void ShowRect(const QRect& rect);
    // Scrolls by a distance in pixels, as far as the bars go.
    void ScrollBy(const QPoint& distance);
    // A drag's pointer at a point of the view: the nearest point of the view in sight, on a side where
    // the view scrolls on (elsewhere the point as it is), and the step that scrolls toward it, larger
    // the further the pointer is past the window's edge (none while it is inside).
    QPoint InSight(const QPoint& point) const;
    QPoint StepToward(const QPoint& point) const;
    // Sets the view's zoom level, keeping the canvas point under a point of the viewport where it
    // was, as far as the scroll bars allow.
    void ZoomAbout(int percent, const QPoint& viewportPoint);
    // No more than the view's canvas and margin: a window never needs to be larger than that to
    // show them, however much room scroll bars would take.
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    // Qt's scroll area would bring the focused widget into view, centring the whole canvas when the
    // focus only passes through; the canvas shows its own cursor when it takes the focus.
    bool focusNextPrevChild(bool next) override;

private:
    // Ctrl+wheel: a level per notch, about the pointer.
    void ZoomByWheel(QWheelEvent* event);

    int m_nZoomWheel = 0; // eighths of a degree turned with Ctrl held, not yet a whole notch
};
