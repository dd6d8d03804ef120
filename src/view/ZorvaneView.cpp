#include "ZorvaneView.h"

#include "CanvasAccessible.h"
#include "CanvasRenderer.h"
#include "CanvasScrollArea.h"
#include "CellLine.h"
#include "ToolCursors.h"
#include "core/Glyphs.h"
#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "framework/CommandRoute.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"
#include "framework/Services.h"
#include "help/Help.h"
#include "settings/Settings.h"
#include "tools/FillTool.h"
#include "tools/FreehandTool.h"
#include "tools/SelectTool.h"
#include "tools/ShapeTool.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

// The frame around the canvas: 10 pixels left and top, 30 and 50 more than the canvas in all.
constexpr qint64 kFrameExtraWidth = 30;
constexpr qint64 kFrameExtraHeight = 50;

// A reduced canvas is rendered at full size in bands of this many view rows, so a large exposed
// area never needs one image of its whole size.
constexpr int kReducedBandRows = 64;

// The right-button menu: its commands, texts, What's This notes and guide pages in order; a zero id
// for a separator.
struct SPopupItem {
    int id;
    const char* text;
    const char* whatsThis;
    const char* topic;
};
constexpr SPopupItem kPopupMenu[] = {
    {ID_EDIT_CUT, "Cu&t", "Puts the selected cells on the clipboard and clears them, as Edit > Cut does.",
     "clipboard.html#copy"},
    {ID_EDIT_COPY, "&Copy", "Puts the selected cells on the clipboard, as Edit > Copy does.", "clipboard.html#copy"},
    {ID_EDIT_PASTE, "&Paste", "Shows the clipboard's text over the drawing to be placed, as Edit > Paste does.",
     "clipboard.html#paste"},
    {0, nullptr, nullptr, nullptr},
    {ID_BOX_AROUND_SELECTION, "Draw &Box Around Selection",
     "Draws a rectangle in the style in force on the selection's outer cells, as Edit > Draw Box Around Selection "
     "does.",
     "tools.html#keyboard"},
    {ID_FILL_SELECTION, "F&ill Selection",
     "Gives every selected cell the palette's character, as Edit > Fill Selection does.", "tools.html#keyboard"},
    {ID_DRAW_LINE, "Draw &Line",
     "Draws a line along a selection one row high or one column wide, as Edit > Draw Line does.",
     "tools.html#keyboard"},
    {0, nullptr, nullptr, nullptr},
    {ID_FILE_SAVE, "&SAVE", "Saves this drawing, as File > Save does.", "commands.html#file-save"},
    {0, nullptr, nullptr, nullptr},
    {ID_EXPORT_TEXT, "&Export as text", "Writes this drawing as plain text, as File > Export as text does.",
     "commands.html#export"},
};

int ClampToWidget(qint64 size) { return static_cast<int>(std::clamp<qint64>(size, 0, QWIDGETSIZE_MAX)); }

} // namespace

CZorvaneView::CZorvaneView(CZorvaneDoc* doc, QWidget* parent) : QWidget(parent), m_pDocument(doc) {
    CanvasAccessible::Install(); // the canvas's name and text come from its document
    // The margin around the canvas is the window colour, which the current skin sets like every
    // other colour of the frames; the canvas itself paints white in every skin.
    setBackgroundRole(QPalette::Window);
    setFocusPolicy(Qt::StrongFocus); // a click or Tab gives the canvas the keys
    setAutoFillBackground(true);
    setMouseTracking(true);
    setWhatsThis(QStringLiteral(
        "The drawing. With the pen, a click or a drag stamps the palette's character into each cell under the "
        "pointer, and into every cell between two positions of a fast drag; with the eraser, it clears them. The "
        "right button opens a menu with Cut, Copy, Paste, SAVE and Export as text. With the Select tool, a drag "
        "selects cells, and a drag inside the selection moves them (with Ctrl, copies them). Where the window is "
        "smaller than the drawing, "
        "the scroll bars, the wheel and Shift+wheel (sideways) move it; Ctrl+wheel or a touchpad pinch zooms about "
        "the pointer. From the keyboard, the arrow keys, Home, "
        "End, Page Up, Page Down, Ctrl+Home and Ctrl+End move the cell cursor. Typing writes as in a text "
        "editor that overwrites: a character replaces the cell's content and moves right, Space clears the "
        "cell and moves right, Backspace clears the cell before, and Return goes to the next row below where "
        "the typing began, as typing past the last column does. Insert stamps or erases the cell under the cursor with "
        "the current tool, Delete "
        "clears it, or the selection. Shift with the cursor keys selects cells; Escape clears the selection or "
        "drops a floating paste, which the arrow keys move and Return places."));
    MapToolCommands();
    MapZoomCommands();
    MapEditCommands();
    MapShapeCommands();
    setAcceptDrops(true); // text dropped from another program pastes where it falls
    m_pAutoScroll = new QTimer(this);
    m_pAutoScroll->setInterval(30);
    connect(m_pAutoScroll, &QTimer::timeout, this, &CZorvaneView::OnAutoScroll);
    if (m_pDocument) {
        m_pDocument->AddView(this);
        connect(m_pDocument, &CZorvaneDoc::cellsAboutToChange, this,
                [this] { CanvasAccessible::KeepText(this, StepOrCurrentGrid()); });
        connect(m_pDocument, &CZorvaneDoc::cellsChanged, this, &CZorvaneView::OnCellsChanged);
    }
    MapCommand(ID_EXPORT_TEXT, [this] {
        if (m_pDocument)
            m_pDocument->ExportText();
    });
}

CZorvaneView::~CZorvaneView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CZorvaneView::MapToolCommands() {
    // Each command makes a fresh tool of its kind; no tool is chosen at the start.
    const auto map = [this](int id, auto make) {
        MapCommand(id, [this, make] { SetTool(make()); });
        MapUpdate(id, [this, id](CCmdUI& ui) {
            ui.Enable();
            ui.SetRadio(GetTool() == id);
        });
    };
    map(ID_PEN, [] { return std::make_unique<CPenTool>(); });
    map(ID_ERASER, [] { return std::make_unique<CEraserTool>(); });
    map(ID_SELECT, [] { return std::make_unique<CSelectTool>(); });
    map(ID_LINE, [] { return std::make_unique<CLineTool>(); });
    map(ID_RECTANGLE, [] { return std::make_unique<CRectangleTool>(); });
    map(ID_FILL, [] { return std::make_unique<CFillTool>(); });
}

int CZorvaneView::GetTool() const { return m_pTool ? m_pTool->CommandId() : 0; }

void CZorvaneView::SetTool(std::unique_ptr<CTool> tool) {
    CancelGesture();
    m_pTool = std::move(tool);
    m_nTypingColumn.reset(); // a tool change ends the run of typing
    setCursor(m_pTool->Cursor());
}

void CZorvaneView::MapZoomCommands() {
    MapCommand(ID_VIEW_ZOOM_IN, [this] {
        if (const std::optional<int> level = m_transform.NextLevel())
            ZoomTo(*level);
    });
    MapUpdate(ID_VIEW_ZOOM_IN, [this](CCmdUI& ui) {
        const std::optional<int> level = m_transform.NextLevel();
        ui.Enable(level && CanZoomTo(*level));
    });
    MapCommand(ID_VIEW_ZOOM_OUT, [this] {
        if (const std::optional<int> level = m_transform.PreviousLevel())
            ZoomTo(*level);
    });
    MapUpdate(ID_VIEW_ZOOM_OUT, [this](CCmdUI& ui) { ui.Enable(m_transform.PreviousLevel().has_value()); });
    MapCommand(ID_VIEW_ACTUAL_SIZE, [this] { ZoomTo(100); });
    MapUpdate(ID_VIEW_ACTUAL_SIZE, [this](CCmdUI& ui) { ui.Enable(GetZoom() != 100); });
    MapCommand(ID_VIEW_ZOOM_FIT, [this] {
        const CCanvasScrollArea* area = CCanvasScrollArea::Of(this);
        ZoomTo(FitZoom(area ? area->maximumViewportSize() : size()));
    });
    MapUpdate(ID_VIEW_ZOOM_FIT, [this](CCmdUI& ui) { ui.Enable(m_bCanvas); });
}

void CZorvaneView::ZoomTo(int percent) {
    if (!CanZoomTo(percent) || percent == GetZoom())
        return;
    if (CCanvasScrollArea* area = CCanvasScrollArea::Of(this))
        area->ZoomAbout(percent, area->viewport()->rect().center());
    else
        SetZoom(percent);
}

bool CZorvaneView::CanZoomTo(int percent) const {
    if (!m_pDocument || !m_bCanvas)
        return false;
    const CCanvasTransform zoomed(percent);
    return zoomed.Percent() == percent &&
           IsShowableCanvas(zoomed.ViewLength(m_pDocument->GetWidth()), zoomed.ViewLength(m_pDocument->GetHeight()));
}

void CZorvaneView::SetZoom(int percent) {
    if (!CanZoomTo(percent) || percent == GetZoom())
        return;
    m_transform = CCanvasTransform(percent);
    updateGeometry();
    update();
    emit zoomChanged(percent);
}

int CZorvaneView::FitZoom(const QSize& room) const {
    int fit = CCanvasTransform::kLevels.front();
    if (!m_pDocument)
        return fit;
    for (int level : CCanvasTransform::kLevels) {
        const CCanvasTransform zoomed(level);
        if (CanZoomTo(level) && zoomed.ViewLength(m_pDocument->GetWidth()) + 2 * kCanvasOffset <= room.width() &&
            zoomed.ViewLength(m_pDocument->GetHeight()) + 2 * kCanvasOffset <= room.height())
            fit = level;
    }
    return fit;
}

bool CZorvaneView::IsShowableCanvas(qint64 width, qint64 height) {
    return width >= 0 && height >= 0 && width + kFrameExtraWidth <= QWIDGETSIZE_MAX &&
           height + kFrameExtraHeight <= QWIDGETSIZE_MAX;
}

void CZorvaneView::OnInitialUpdate() {
    if (!m_pDocument)
        return;
    m_bCanvas = IsShowableCanvas(m_pDocument->GetWidth(), m_pDocument->GetHeight());
    if (!m_bCanvas)
        ZMessageBox(QStringLiteral("Don't create the canvas"), EMbButtons::Ok, EMbIcon::None, QStringLiteral("ERROR"),
                    this);
    updateGeometry(); // a scroll area around the view learns the canvas's size
    // The main frame places the window; its first size shows the whole canvas.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
            frame->resize(FrameSizeForCanvas());
            break;
        }
    update();
}

QSize CZorvaneView::FrameSizeForCanvas() const {
    if (!m_pDocument)
        return {};
    return QSize(ClampToWidget(m_transform.ViewLength(m_pDocument->GetWidth()) + kFrameExtraWidth),
                 ClampToWidget(m_transform.ViewLength(m_pDocument->GetHeight()) + kFrameExtraHeight));
}

QSize CZorvaneView::minimumSizeHint() const {
    const QRect canvas = CanvasRect();
    return QSize(ClampToWidget(qint64{canvas.width()} + 2 * kCanvasOffset),
                 ClampToWidget(qint64{canvas.height()} + 2 * kCanvasOffset));
}

QSize CZorvaneView::sizeHint() const { return minimumSizeHint(); }

QRect CZorvaneView::CanvasBounds() const {
    if (!m_bCanvas || !m_pDocument)
        return {};
    return QRect(0, 0, m_pDocument->GetWidth(), m_pDocument->GetHeight());
}

QRect CZorvaneView::CanvasRect() const { return m_transform.ToView(CanvasBounds()); }

bool CZorvaneView::event(QEvent* event) {
    // A touchpad pinch zooms about the point between the fingers, a level at a time.
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::BeginNativeGesture)
            m_dPinch = 1.0;
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            m_dPinch *= 1.0 + gesture->value();
            const std::optional<int> level = m_dPinch > 1.0 ? m_transform.NextLevel() : m_transform.PreviousLevel();
            // A step once the fingers have spread or closed by half the way to the next level.
            const double step = level ? double(*level) / GetZoom() : 1.0;
            if (level && CanZoomTo(*level) &&
                (step > 1.0 ? m_dPinch >= (1.0 + step) / 2 : m_dPinch <= (1.0 + step) / 2)) {
                m_dPinch = 1.0;
                if (CCanvasScrollArea* area = CCanvasScrollArea::Of(this))
                    area->ZoomAbout(*level, mapTo(area->viewport(), gesture->position().toPoint()));
                else
                    SetZoom(*level);
            }
        }
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void CZorvaneView::paintEvent(QPaintEvent* event) { OnPaint(event->rect()); }

void CZorvaneView::OnPaint(const QRect& exposed) {
    const QRect area = exposed.intersected(CanvasRect());
    if (area.isEmpty())
        return;
    const SCellGrid cells = GetCellGrid(); // read at every paint, never kept
    QPainter painter(this);
    if (m_transform.IsReduced()) {
        PaintReduced(painter, area, cells);
    } else {
        // Whole levels: each canvas pixel a square of view pixels, without smoothing.
        const int scale = GetZoom() / 100;
        painter.save();
        painter.translate(m_transform.ToView(QPoint(0, 0)));
        painter.scale(scale, scale);
        RenderCanvas(painter, m_pDocument->GetDrawing(), m_transform.ToCanvas(area),
                     SGridStyle{cells.shown, cells.cellWidth, cells.cellHeight});
        painter.restore();
    }
    PaintSelection(painter, cells);
    PaintFloating(painter, area, cells);
    if (m_pTool)
        m_pTool->PaintOverlay(painter, *this);
    if (hasFocus())
        DrawCellCursor(painter, cells);
}

void CZorvaneView::PaintReduced(QPainter& painter, const QRect& exposed, const SCellGrid& cells) {
    const qreal ratio = devicePixelRatioF();
    const SGridStyle grid{cells.shown, cells.cellWidth, cells.cellHeight};
    for (int top = exposed.top(); top <= exposed.bottom(); top += kReducedBandRows) {
        const QRect band(exposed.left(), top, exposed.width(), std::min(kReducedBandRows, exposed.bottom() + 1 - top));
        const QRect source = m_transform.ToCanvas(band);
        // A view pixel that the canvas's edge cuts takes the margin's colour for the part beyond it.
        QImage full(source.size(), QImage::Format_RGB32);
        full.fill(palette().color(backgroundRole()));
        {
            QPainter renderer(&full);
            renderer.translate(-source.topLeft());
            RenderCanvas(renderer, m_pDocument->GetDrawing(), source, grid);
        }
        QImage reduced =
            full.scaled((QSizeF(band.size()) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        reduced.setDevicePixelRatio(ratio);
        painter.drawImage(band.topLeft(), reduced);
    }
}

void CZorvaneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint(), event->modifiers());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(event->globalPosition().toPoint());
    event->accept();
}

void CZorvaneView::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->buttons(), event->position().toPoint());
    event->accept();
}

void CZorvaneView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp();
    event->accept();
}

// The second press of a double-click takes no capture and places nothing.
void CZorvaneView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void CZorvaneView::contextMenuEvent(QContextMenuEvent* event) {
    // The right press has shown the menu already; the menu key shows it under the cell cursor.
    if (event->reason() != QContextMenuEvent::Mouse) {
        const SCellGrid cells = GetCellGrid();
        ShowCellCursor(cells);
        const QRect cell = CellCursorRect(cells);
        OnRButtonDown(cell.isValid() ? mapToGlobal(cell.bottomLeft()) : QCursor::pos(), EMenuFrom::Keyboard);
    }
    event->accept();
}

void CZorvaneView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        CancelGesture(); // another window has the mouse now
    QWidget::changeEvent(event);
}

void CZorvaneView::hideEvent(QHideEvent* event) {
    CancelGesture();
    QWidget::hideEvent(event);
}

void CZorvaneView::CancelGesture() {
    const bool captured = std::exchange(m_bCapture, false);
    m_pAutoScroll->stop();
    m_ptFloatGrip.reset();
    if (captured && m_pTool)
        m_pTool->Cancel(*this);
}

SToolPoint CZorvaneView::ToolPointAt(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                     const SCellGrid& cells) const {
    return SToolPoint{CellAt(point, cells), CellCornerAt(point, cells), buttons, modifiers};
}

void CZorvaneView::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) {
    const SCellGrid cells = GetCellGrid();
    OnLButtonDown(ToolPointAt(point, Qt::LeftButton, modifiers, cells), cells);
}

void CZorvaneView::OnLButtonDown(const SToolPoint& at, const SCellGrid& cells) {
    const CStepGrid step(*this, cells);
    CancelGesture();
    if (at.corner)
        SetCellCursor(at.corner->x() / cells.cellWidth, at.corner->y() / cells.cellHeight, cells);
    if (m_floating) {
        // A press on the floating block takes hold of it; anywhere else it places it.
        const QRect block(m_floating->cell,
                          QSize(static_cast<int>(std::min<qint64>(m_floating->block.Columns(), INT_MAX)),
                                static_cast<int>(std::min<qint64>(m_floating->block.Rows(), INT_MAX))));
        if (block.contains(at.cell)) {
            m_bCapture = true;
            m_ptFloatGrip = at.cell - m_floating->cell;
        } else {
            PlaceFloating();
        }
        return;
    }
    // The capture holds with no tool too: a drag past the window's edge scrolls all the same.
    m_bCapture = true;
    if (m_pTool && m_pDocument)
        m_pTool->Press(*this, at);
}

void CZorvaneView::OnMouseMove(Qt::MouseButtons buttons, const QPoint& point) {
    // A move without the capture places nothing, and reads nothing.
    if (!m_bCapture || !m_pDocument)
        return;
    m_ptDragGlobal = mapToGlobal(point);
    m_dragButtons = buttons;
    FollowDrag(buttons, point);
}

void CZorvaneView::FollowDrag(Qt::MouseButtons buttons, const QPoint& point) {
    CCanvasScrollArea* area = CCanvasScrollArea::Of(this);
    // Cells hidden under the scroll bars or past the window's edge are never drawn on unseen.
    const QPoint at = area ? area->InSight(point) : point;
    if (area && !area->StepToward(point).isNull())
        m_pAutoScroll->start();
    const SCellGrid cells = GetCellGrid();
    const CStepGrid step(*this, cells);
    const SToolPoint toolPoint = ToolPointAt(at, buttons, QGuiApplication::keyboardModifiers(), cells);
    if (m_ptFloatGrip) {
        MoveFloatingTo(toolPoint.cell - *m_ptFloatGrip);
        return;
    }
    if (m_pTool)
        m_pTool->Drag(*this, toolPoint);
}

void CZorvaneView::OnAutoScroll() {
    CCanvasScrollArea* area = CCanvasScrollArea::Of(this);
    const QPoint step = area && m_bCapture ? area->StepToward(mapFromGlobal(m_ptDragGlobal)) : QPoint();
    if (step.isNull()) {
        m_pAutoScroll->stop();
        return;
    }
    const QPoint before = pos();
    area->ScrollBy(step);
    if (pos() == before) { // the bars are at their end
        m_pAutoScroll->stop();
        return;
    }
    // The pointer has stayed where it was on the screen while the view moved under it.
    FollowDrag(m_dragButtons, mapFromGlobal(m_ptDragGlobal));
}

void CZorvaneView::OnLButtonUp() {
    if (!std::exchange(m_bCapture, false))
        return;
    m_pAutoScroll->stop();
    // The grid is read only by a tool that needs it at the release: a click reads it once.
    if (std::exchange(m_ptFloatGrip, std::nullopt))
        return; // the floating block stays where it was let go, to be placed by a click or Return
    if (m_pTool)
        m_pTool->Release(*this);
}

QPoint CZorvaneView::CellAt(const QPoint& point, const SCellGrid& cells) const {
    const QPoint pixel = m_transform.ToCanvas(point);
    const auto floorDiv = [](int a, int b) { return a / b - (a % b < 0 ? 1 : 0); };
    return QPoint(floorDiv(pixel.x(), cells.cellWidth), floorDiv(pixel.y(), cells.cellHeight));
}

std::optional<QPoint> CZorvaneView::CellCornerAt(const QPoint& point, const SCellGrid& cells) const {
    const QRect canvas = CanvasBounds();
    // The canvas pixel under the cursor's hot spot.
    const QPoint pixel = m_transform.ToCanvas(point);
    const int cx = pixel.x();
    const int cy = pixel.y();
    if (!canvas.contains(pixel))
        return std::nullopt;
    return QPoint(cells.cellWidth * (cx / cells.cellWidth), cells.cellHeight * (cy / cells.cellHeight));
}

void CZorvaneView::StampCell(const QPoint& corner, char ch, const SCellGrid&) {
    if (!m_pDocument->IsCharAt(corner.x(), corner.y(), ch))
        m_pDocument->AddDrawPos(corner.x(), corner.y(), ch);
}

void CZorvaneView::EraseCell(const QPoint& corner, const SCellGrid&) {
    m_pDocument->RemoveDrawPos(corner.x(), corner.y());
}

void CZorvaneView::OnCellsChanged(const QRegion& corners, quint64 fromRevision) {
    // Only the glyph blocks of the changed records need painting again.
    for (const QRect& area : corners) {
        // The glyph blocks reach past the last corner; a canvas up to the largest size stays in range.
        const auto reach = [](int last, int glyph) {
            return static_cast<int>(std::min<qint64>(qint64{last} + glyph, std::numeric_limits<int>::max()));
        };
        UpdateCanvasArea(QRect(area.topLeft(), QPoint(reach(area.right(), Glyphs::kWidth - 1),
                                                      reach(area.bottom(), Glyphs::kHeight - 1))));
    }
    CanvasAccessible::CellsChanged(this, StepOrCurrentGrid(), corners, fromRevision);
}

void CZorvaneView::UpdateCanvasArea(const QRect& area) { update(m_transform.ToView(area.intersected(CanvasBounds()))); }

void CZorvaneView::OnRButtonDown(const QPoint& globalPos, EMenuFrom from) {
    CancelGesture(); // the menu takes the mouse
    const CCommandRoute route({this, m_pDocument.data()});
    QMenu menu(this);
    menu.setAccessibleName(QStringLiteral("POPMENU"));
    for (const SPopupItem& item : kPopupMenu) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        action->setWhatsThis(QString::fromLatin1(item.whatsThis));
        action->setProperty(Help::kTopicProperty, QString::fromLatin1(item.topic));
        action->setEnabled(route.QueryState(item.id).enabled);
    }
    QAction* chosen = ZPopupMenu(menu, globalPos, from);
    if (chosen)
        route.Dispatch(chosen->data().toInt());
}
