#include "CanvasScrollArea.h"

#include "ZorvaneView.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

CCanvasScrollArea::CCanvasScrollArea(CZorvaneView* view, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame); // the view paints its margin to the window's edge, as it always has
    setFocusPolicy(Qt::NoFocus);    // the keys belong to the canvas; Tab goes from it to the next control
    setAccessibleName(QStringLiteral("Drawing area"));
    horizontalScrollBar()->setAccessibleName(QStringLiteral("Horizontal scroll bar"));
    verticalScrollBar()->setAccessibleName(QStringLiteral("Vertical scroll bar"));
    // The view grows with the window and never shrinks below its canvas and margin.
    setWidgetResizable(true);
    setWidget(view);
}

CCanvasScrollArea* CCanvasScrollArea::Of(const QWidget* view) {
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* area = qobject_cast<CCanvasScrollArea*>(w))
            return area->widget() == view ? area : nullptr;
    return nullptr;
}

QSize CCanvasScrollArea::minimumSizeHint() const {
    const QSize bars = QScrollArea::minimumSizeHint();
    return widget() ? widget()->minimumSizeHint().boundedTo(bars) : bars;
}

void CCanvasScrollArea::ShowRect(const QRect& rect) {
    if (!rect.isValid())
        return;
    // The far edge first, then the near one, so a rectangle larger than the window shows its corner.
    QScrollBar* bars[] = {horizontalScrollBar(), verticalScrollBar()};
    const int nearEdge[] = {rect.left(), rect.top()};
    const int farEdge[] = {rect.right() + 1, rect.bottom() + 1};
    const int room[] = {viewport()->width(), viewport()->height()};
    for (int i = 0; i < 2; ++i) {
        int value = bars[i]->value();
        value = std::max(value, farEdge[i] - room[i]);
        value = std::min(value, nearEdge[i]);
        bars[i]->setValue(value);
    }
}

void CCanvasScrollArea::ScrollBy(const QPoint& distance) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + distance.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + distance.y());
}

QPoint CCanvasScrollArea::InSight(const QPoint& point) const {
    const QRect seen(-widget()->pos(), viewport()->size());
    QPoint clamped = point;
    if (horizontalScrollBar()->maximum() > 0)
        clamped.setX(std::clamp(point.x(), seen.left(), seen.right()));
    if (verticalScrollBar()->maximum() > 0)
        clamped.setY(std::clamp(point.y(), seen.top(), seen.bottom()));
    return clamped;
}

QPoint CCanvasScrollArea::StepToward(const QPoint& point) const {
    const QPoint past = point - InSight(point);
    // A few pixels a step just past the edge, half the distance a step further out.
    const auto pace = [](int distance) {
        return distance == 0 ? 0 : (distance > 0 ? 1 : -1) * (4 + std::abs(distance) / 2);
    };
    return QPoint(pace(past.x()), pace(past.y()));
}

bool CCanvasScrollArea::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void CCanvasScrollArea::ZoomAbout(int percent, const QPoint& viewportPoint) {
    auto* view = qobject_cast<CZorvaneView*>(widget());
    if (!view || !view->CanZoomTo(percent) || percent == view->GetZoom())
        return;
    const QPointF kept = view->Transform().ToCanvasF(view->mapFrom(viewport(), QPointF(viewportPoint)));
    view->SetZoom(percent);
    // The view takes its new size at once, so the bars are set before anything is painted and the
    // step costs one repaint.
    QCoreApplication::sendPostedEvents(viewport(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    const QPointF at = view->Transform().ToViewF(kept);
    horizontalScrollBar()->setValue(qRound(at.x() - viewportPoint.x()));
    verticalScrollBar()->setValue(qRound(at.y() - viewportPoint.y()));
}

void CCanvasScrollArea::ZoomByWheel(QWheelEvent* event) {
    auto* view = qobject_cast<CZorvaneView*>(widget());
    event->accept();
    if (!view)
        return;
    m_nZoomWheel += event->angleDelta().y();
    const QPoint at = event->position().toPoint();
    for (; m_nZoomWheel >= 120; m_nZoomWheel -= 120)
        if (const std::optional<int> level = view->Transform().NextLevel())
            ZoomAbout(*level, at);
    for (; m_nZoomWheel <= -120; m_nZoomWheel += 120)
        if (const std::optional<int> level = view->Transform().PreviousLevel())
            ZoomAbout(*level, at);
}

void CCanvasScrollArea::wheelEvent(QWheelEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) && event->angleDelta().y() != 0) {
        ZoomByWheel(event);
        return;
    }
    // Shift turns the wheel sideways, as on the rest of the desktop; Qt alone would page down.
    if ((event->modifiers() & Qt::ShiftModifier) && event->angleDelta().x() == 0 && event->pixelDelta().x() == 0) {
        const QPoint angle(event->angleDelta().y(), 0);
        const QPoint pixels(event->pixelDelta().y(), 0);
        QWheelEvent sideways(event->position(), event->globalPosition(), pixels, angle, event->buttons(),
                             event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted(),
                             event->source(), event->pointingDevice());
        QCoreApplication::sendEvent(horizontalScrollBar(), &sideways);
        event->setAccepted(sideways.isAccepted());
        return;
    }
    QScrollArea::wheelEvent(event);
}
