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

#include <QContextMenuEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The frame around the canvas: 10 pixels left and top, 30 and 50 more than the canvas in all.
constexpr qint64 kFrameExtraWidth = 30;
constexpr qint64 kFrameExtraHeight = 50;

// The right-button menu: its commands, texts, What's This notes and guide pages in order; a zero id
// for a separator.
struct SPopupItem {
    int id;
    const char* text;
    const char* whatsThis;
    const char* topic;
};
constexpr SPopupItem kPopupMenu[] = {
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
        "right button opens a menu with SAVE and Export as text. Where the window is smaller than the drawing, "
        "the scroll bars, the wheel and Shift+wheel (sideways) move it. From the keyboard, the arrow keys, Home, "
        "End, Page Up, Page Down, Ctrl+Home and Ctrl+End move the cell cursor. Typing writes as in a text "
        "editor that overwrites: a character replaces the cell's content and moves right, Space clears the "
        "cell and moves right, Backspace clears the cell before, and Return goes to the next row below where "
        "the typing began, as typing past the last column does. Insert stamps or erases the cell under the cursor with "
        "the current tool, Delete "
        "clears it."));
    MapToolCommands();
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
    MapCommand(ID_PEN, [this] { SetTool(ToolPen); });
    MapUpdate(ID_PEN, [this](CCmdUI& ui) {
        ui.Enable();
        ui.SetRadio(m_eTool == ToolPen);
    });
    MapCommand(ID_ERASER, [this] { SetTool(ToolEraser); });
    MapUpdate(ID_ERASER, [this](CCmdUI& ui) {
        ui.Enable();
        ui.SetRadio(m_eTool == ToolEraser);
    });
}

void CZorvaneView::SetTool(ETool tool) {
    m_eTool = tool;
    m_nTypingColumn.reset(); // a tool change ends the run of typing
    setCursor(tool == ToolPen ? ToolCursors::Pen() : ToolCursors::Eraser());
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
    return QSize(ClampToWidget(qint64{m_pDocument->GetWidth()} + kFrameExtraWidth),
                 ClampToWidget(qint64{m_pDocument->GetHeight()} + kFrameExtraHeight));
}

QSize CZorvaneView::minimumSizeHint() const {
    const QRect canvas = CanvasRect();
    return QSize(ClampToWidget(qint64{canvas.width()} + 2 * kCanvasOffset),
                 ClampToWidget(qint64{canvas.height()} + 2 * kCanvasOffset));
}

QSize CZorvaneView::sizeHint() const { return minimumSizeHint(); }

QRect CZorvaneView::CanvasRect() const {
    if (!m_bCanvas || !m_pDocument)
        return {};
    return QRect(kCanvasOffset, kCanvasOffset, m_pDocument->GetWidth(), m_pDocument->GetHeight());
}

void CZorvaneView::paintEvent(QPaintEvent* event) { OnPaint(event->rect()); }

void CZorvaneView::OnPaint(const QRect& exposed) {
    const QRect canvas = CanvasRect();
    const QRect area = exposed.intersected(canvas);
    if (area.isEmpty())
        return;
    const SCellGrid cells = GetCellGrid(); // read at every paint, never kept
    QPainter painter(this);
    painter.translate(canvas.topLeft());
    RenderCanvas(painter, m_pDocument->GetDrawing(), area.translated(-canvas.topLeft()),
                 SGridStyle{cells.shown, cells.cellWidth, cells.cellHeight});
    if (hasFocus())
        DrawCellCursor(painter, cells);
}

void CZorvaneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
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
        OnRButtonDown(cell.isValid() ? mapToGlobal(cell.bottomLeft()) : QCursor::pos());
    }
    event->accept();
}

void CZorvaneView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        EndStroke(); // another window has the mouse now
    QWidget::changeEvent(event);
}

void CZorvaneView::hideEvent(QHideEvent* event) {
    EndStroke();
    QWidget::hideEvent(event);
}

void CZorvaneView::BeginStroke() {
    EndStroke();
    m_bCapture = true;
    if (m_pDocument)
        m_nStroke = m_pDocument->BeginEdit(m_eTool == ToolEraser ? QStringLiteral("Eraser Stroke")
                                                                 : QStringLiteral("Pen Stroke"));
}

void CZorvaneView::EndStroke() {
    m_bCapture = false;
    m_pAutoScroll->stop();
    if (m_pDocument && m_nStroke != 0)
        m_pDocument->EndEdit(m_nStroke);
    m_nStroke = 0;
}

void CZorvaneView::OnLButtonDown(const QPoint& point) { OnLButtonDown(point, GetCellGrid()); }

void CZorvaneView::OnLButtonDown(const QPoint& point, const SCellGrid& cells) {
    const CStepGrid step(*this, cells);
    BeginStroke();
    m_ptStrokeCell = CellAt(point, cells);
    const std::optional<QPoint> corner = CellCornerAt(point, cells);
    if (corner)
        SetCellCursor(corner->x() / cells.cellWidth, corner->y() / cells.cellHeight, cells);
    if (corner && m_pDocument) {
        ApplyTool(*corner, cells);
        m_pDocument->FlushEdit();
    }
}

void CZorvaneView::OnMouseMove(Qt::MouseButtons buttons, const QPoint& point) {
    // A move without the capture places nothing, and reads nothing.
    if (!m_bCapture || !m_pDocument)
        return;
    if (!m_pDocument->IsEditOpen(m_nStroke)) {
        EndStroke(); // something else, an undo say, ended the stroke's step
        return;
    }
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
    if ((m_eTool == ToolPen && (buttons & Qt::LeftButton)) || m_eTool == ToolEraser) {
        const SCellGrid cells = GetCellGrid();
        const CStepGrid step(*this, cells);
        StrokeTo(at, cells);
        m_pDocument->FlushEdit();
    }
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
    if (m_pDocument && m_pDocument->IsEditOpen(m_nStroke))
        FollowDrag(m_dragButtons, mapFromGlobal(m_ptDragGlobal));
}

void CZorvaneView::OnLButtonUp() { EndStroke(); }

QPoint CZorvaneView::CellAt(const QPoint& point, const SCellGrid& cells) const {
    const QPoint pixel = point - CanvasRect().topLeft();
    const auto floorDiv = [](int a, int b) { return a / b - (a % b < 0 ? 1 : 0); };
    return QPoint(floorDiv(pixel.x(), cells.cellWidth), floorDiv(pixel.y(), cells.cellHeight));
}

std::optional<QPoint> CZorvaneView::CellCornerAt(const QPoint& point, const SCellGrid& cells) const {
    const QRect canvas = CanvasRect();
    // The canvas pixel under the cursor's hot spot.
    const int cx = point.x() - canvas.left();
    const int cy = point.y() - canvas.top();
    if (canvas.isEmpty() || cx < 0 || cy < 0 || cx >= canvas.width() || cy >= canvas.height())
        return std::nullopt;
    return QPoint(cells.cellWidth * (cx / cells.cellWidth), cells.cellHeight * (cy / cells.cellHeight));
}

void CZorvaneView::StrokeTo(const QPoint& point, const SCellGrid& cells) {
    const QPoint to = CellAt(point, cells);
    const QPoint from = m_ptStrokeCell.value_or(to);
    m_ptStrokeCell = to;
    // The pointer's own cell counts where the pointer is on the canvas, as a click does; a cell the
    // line passes on the way counts where its corner is on the canvas.
    const QRect canvas = CanvasRect();
    const auto onCanvas = [&canvas](const QPoint& corner) {
        return corner.x() >= 0 && corner.y() >= 0 && corner.x() < canvas.width() && corner.y() < canvas.height();
    };
    WalkCellLine(from, to, [&](const QPoint& cell) {
        const QPoint corner(cell.x() * cells.cellWidth, cell.y() * cells.cellHeight);
        if (cell != to && onCanvas(corner))
            ApplyTool(corner, cells);
    });
    if (const std::optional<QPoint> corner = CellCornerAt(point, cells))
        ApplyTool(*corner, cells);
}

void CZorvaneView::ApplyTool(const QPoint& corner, const SCellGrid& cells) {
    if (m_eTool == ToolPen)
        StampCell(corner, CServices::Current().character(), cells);
    else if (m_eTool == ToolEraser)
        EraseCell(corner, cells);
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
    const QRect canvas = CanvasRect();
    for (const QRect& area : corners)
        update(QRect(canvas.topLeft() + area.topLeft(), area.size() + QSize(Glyphs::kWidth - 1, Glyphs::kHeight - 1))
                   .intersected(canvas));
    CanvasAccessible::CellsChanged(this, StepOrCurrentGrid(), corners, fromRevision);
}

void CZorvaneView::OnRButtonDown(const QPoint& globalPos) {
    EndStroke(); // the menu takes the mouse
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
    QAction* chosen = ZPopupMenu(menu, globalPos);
    if (chosen)
        route.Dispatch(chosen->data().toInt());
}
