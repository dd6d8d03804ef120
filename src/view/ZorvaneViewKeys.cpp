// Keyboard drawing on the canvas: the cell cursor, its keys, and what they place or erase.

#include "ZorvaneView.h"

#include "CanvasAccessible.h"
#include "CanvasScrollArea.h"
#include "framework/Services.h"
#include "settings/Settings.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// The frame of the cell cursor: a colour no glyph or grid line has, so it reads on white and on black.
const QColor kCellCursorColour(0, 96, 255);

// Keys with Ctrl, Alt or Meta belong to the accelerator table and the menus, never to the canvas.
bool IsPlainKey(Qt::KeyboardModifiers modifiers) {
    return (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == Qt::NoModifier;
}

bool IsUnshifted(Qt::KeyboardModifiers modifiers) { return (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier; }

bool IsCtrlOnly(Qt::KeyboardModifiers modifiers) { return (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier; }

} // namespace

CZorvaneView::SCellGrid CZorvaneView::GetCellGrid() const {
    const Settings::SGrid grid = Settings::Grid();
    SCellGrid cells{grid.CellWidth(), grid.CellHeight(), 0, 0, grid.shown};
    const QRect canvas = CanvasRect();
    cells.columns = canvas.width() / cells.cellWidth;
    cells.rows = canvas.height() / cells.cellHeight;
    return cells;
}

std::optional<QPoint> CZorvaneView::GetCellCursor(const SCellGrid& cells) const {
    if (cells.columns < 1 || cells.rows < 1)
        return std::nullopt;
    // The grid may have changed since the cursor last moved: it stays on the canvas all the same.
    return QPoint(std::clamp(m_ptCellCursor.x(), 0, cells.columns - 1),
                  std::clamp(m_ptCellCursor.y(), 0, cells.rows - 1));
}

std::optional<QPoint> CZorvaneView::CellCursorCorner(const SCellGrid& cells) const {
    const std::optional<QPoint> cell = GetCellCursor(cells);
    if (!cell)
        return std::nullopt;
    return QPoint(cell->x() * cells.cellWidth, cell->y() * cells.cellHeight);
}

QRect CZorvaneView::CellCursorRect(const SCellGrid& cells) const {
    const std::optional<QPoint> corner = CellCursorCorner(cells);
    if (!corner)
        return {};
    // One pixel around the cell, so the glyph inside stays whole.
    const QRect cell(CanvasRect().topLeft() + *corner, QSize(cells.cellWidth, cells.cellHeight));
    return cell.adjusted(-1, -1, 1, 1);
}

void CZorvaneView::SetCellCursor(int column, int row, const SCellGrid& cells) {
    m_nTypingColumn.reset(); // a move ends the run of typing; the typing keys start it again
    const QRect before = CellCursorRect(cells);
    m_ptCellCursor =
        QPoint(std::clamp(column, 0, std::max(cells.columns - 1, 0)), std::clamp(row, 0, std::max(cells.rows - 1, 0)));
    const QRect after = CellCursorRect(cells);
    if (after == before)
        return;
    update(before);
    update(after);
    if (after.isValid()) {
        QAccessibleTextCursorEvent event(this, CanvasAccessible::CellCursorOffset(this, cells));
        CanvasAccessible::Announce(event);
        QAccessibleEvent place(this, QAccessible::DescriptionChanged);
        CanvasAccessible::Announce(place);
        CanvasAccessible::AnnouncePlace(this);
    }
}

void CZorvaneView::ShowCellCursor(const SCellGrid& cells) {
    if (CCanvasScrollArea* area = CCanvasScrollArea::Of(this))
        area->ShowRect(CellCursorRect(cells));
}

void CZorvaneView::MoveCellCursorBy(int columns, int rows, const SCellGrid& cells) {
    if (const std::optional<QPoint> cell = GetCellCursor(cells))
        SetCellCursor(cell->x() + columns, cell->y() + rows, cells);
}

void CZorvaneView::DrawCellCursor(QPainter& painter, const SCellGrid& cells) const {
    const QRect frame = CellCursorRect(cells);
    if (!frame.isValid())
        return;
    // The painter counts from the canvas; the frame may reach one pixel into the view's margin.
    painter.setClipping(false);
    painter.setPen(QPen(kCellCursorColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.translated(-CanvasRect().topLeft()).adjusted(0, 0, -1, -1));
}

void CZorvaneView::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown(event->key(), event->modifiers(), event->text()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void CZorvaneView::focusInEvent(QFocusEvent* event) {
    update(CellCursorRect());
    QWidget::focusInEvent(event);
    // Back from a menu or another window, the window's activation reaches assistive technology
    // after the focus, and a screen reader would stay on the window: the canvas says it has the
    // focus once more when the activation is through.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        QTimer::singleShot(0, this, [this] {
            if (hasFocus()) {
                QAccessibleEvent focus(this, QAccessible::Focus);
                CanvasAccessible::Announce(focus);
            }
        });
}

void CZorvaneView::focusOutEvent(QFocusEvent* event) {
    update(CellCursorRect());
    QWidget::focusOutEvent(event);
}

bool CZorvaneView::OnKeyDown(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (key == Qt::Key_F10 && (modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        // The menu key itself reaches the view as a context-menu event.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
        contextMenuEvent(&event);
        return true;
    }
    const SCellGrid cells = GetCellGrid(); // one look for the whole key
    if (!GetCellCursor(cells))
        return false;
    if (IsCtrlOnly(modifiers) && (key == Qt::Key_Home || key == Qt::Key_End)) {
        if (key == Qt::Key_Home)
            SetCellCursor(0, 0, cells);
        else
            SetCellCursor(cells.columns - 1, cells.rows - 1, cells);
        ShowCellCursor(cells);
        return true;
    }
    if (!IsPlainKey(modifiers))
        return false;
    const bool handled = OnPlainKeyDown(key, modifiers, text, cells);
    if (handled)
        ShowCellCursor(cells);
    return handled;
}

bool CZorvaneView::OnPlainKeyDown(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                                  const SCellGrid& cells) {
    if (IsUnshifted(modifiers)) {
        const int page =
            std::max(1, visibleRegion().boundingRect().intersected(CanvasRect()).height() / cells.cellHeight);
        switch (key) {
        case Qt::Key_Left: MoveCellCursorBy(-1, 0, cells); return true;
        case Qt::Key_Right: MoveCellCursorBy(1, 0, cells); return true;
        case Qt::Key_Up: MoveCellCursorBy(0, -1, cells); return true;
        case Qt::Key_Down: MoveCellCursorBy(0, 1, cells); return true;
        case Qt::Key_Home: SetCellCursor(0, GetCellCursor(cells)->y(), cells); return true;
        case Qt::Key_End: SetCellCursor(cells.columns - 1, GetCellCursor(cells)->y(), cells); return true;
        case Qt::Key_PageUp: MoveCellCursorBy(0, -page, cells); return true;
        case Qt::Key_PageDown: MoveCellCursorBy(0, page, cells); return true;
        case Qt::Key_Insert:
        case Qt::Key_F2: ApplyToolAtCellCursor(cells); return true; // Insert is a screen reader's own key
        case Qt::Key_Space: TypeSpace(cells); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: StartNextLine(cells); return true;
        case Qt::Key_Delete: EraseAtCellCursor(cells); return true;
        case Qt::Key_Backspace: TypeBackspace(cells); return true;
        default: break;
        }
    }
    // Shift only makes capitals and symbols here.
    if (text.size() == 1 && text.at(0).unicode() >= 0x21 && text.at(0).unicode() <= 0x7E) {
        TypeCharacter(static_cast<char>(text.at(0).unicode()), cells);
        return true;
    }
    return false;
}

void CZorvaneView::ApplyToolAtCellCursor(const SCellGrid& cells) {
    const std::optional<QPoint> corner = CellCursorCorner(cells);
    if (!corner)
        return;
    const QPoint point = CanvasRect().topLeft() + *corner;
    OnLButtonDown(point, cells);
    OnLButtonUp();
}

int CZorvaneView::TypingColumn(const SCellGrid& cells) {
    if (!m_nTypingColumn)
        m_nTypingColumn = GetCellCursor(cells)->x();
    return *m_nTypingColumn;
}

void CZorvaneView::MoveTypingCursorTo(int column, int row, const SCellGrid& cells) {
    const int typingColumn = TypingColumn(cells);
    SetCellCursor(column, row, cells);
    // Moving back past where the typing began moves that place too, as in a line of text.
    m_nTypingColumn = std::min(typingColumn, GetCellCursor(cells)->x());
}

void CZorvaneView::TypeCharacter(char ch, const SCellGrid& cells) {
    const std::optional<QPoint> corner = CellCursorCorner(cells);
    if (!corner || !m_pDocument)
        return;
    TypingColumn(cells);
    CServices::Current().chooseCharacter(ch);
    // The new character replaces what the cell held: nothing stays hidden under it.
    EraseCell(*corner, cells);
    StampCell(*corner, ch, cells);
    MoveTypingCursorTo(GetCellCursor(cells)->x() + 1, GetCellCursor(cells)->y(), cells);
}

void CZorvaneView::TypeSpace(const SCellGrid& cells) {
    TypingColumn(cells);
    EraseAtCellCursor(cells);
    MoveTypingCursorTo(GetCellCursor(cells)->x() + 1, GetCellCursor(cells)->y(), cells);
}

void CZorvaneView::TypeBackspace(const SCellGrid& cells) {
    MoveTypingCursorTo(GetCellCursor(cells)->x() - 1, GetCellCursor(cells)->y(), cells);
    EraseAtCellCursor(cells);
}

void CZorvaneView::StartNextLine(const SCellGrid& cells) {
    MoveTypingCursorTo(TypingColumn(cells), GetCellCursor(cells)->y() + 1, cells);
}

void CZorvaneView::EraseAtCellCursor(const SCellGrid& cells) {
    const std::optional<QPoint> corner = CellCursorCorner(cells);
    if (corner && m_pDocument)
        EraseCell(*corner, cells);
}

void CZorvaneView::NotifyCellChanged(const QPoint& corner, char before, const SCellGrid& cells) {
    if (!CanvasAccessible::IsListened())
        return;
    const int offset = CanvasAccessible::CellOffset(cells, corner);
    if (offset < 0)
        return;
    const char after = CanvasAccessible::CellChanged(this, cells, corner);
    QAccessibleTextUpdateEvent event(this, offset, QString(QLatin1Char(before)), QString(QLatin1Char(after)));
    CanvasAccessible::Announce(event);
}
