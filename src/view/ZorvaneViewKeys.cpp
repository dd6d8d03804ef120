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
#include <utility>

namespace {

// The frame of the cell cursor: a colour no glyph or grid line has, so it reads on white and on black.
const QColor kCellCursorColour(0, 96, 255);

// Keys with Ctrl, Alt or Meta belong to the accelerator table and the menus, never to the canvas.
bool IsPlainKey(Qt::KeyboardModifiers modifiers) {
    return (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == Qt::NoModifier;
}

bool IsUnshifted(Qt::KeyboardModifiers modifiers) { return (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier; }

bool IsCursorKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
    }
}

bool IsCtrlOnly(Qt::KeyboardModifiers modifiers) { return (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier; }

} // namespace

CZorvaneView::SCellGrid CZorvaneView::GetCellGrid() const {
    const Settings::SGrid grid = Settings::Grid();
    SCellGrid cells{grid.CellWidth(), grid.CellHeight(), 0, 0, grid.shown};
    const QRect canvas = CanvasBounds();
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
    return m_transform.ToView(QRect(*corner, QSize(cells.cellWidth, cells.cellHeight))).adjusted(-1, -1, 1, 1);
}

void CZorvaneView::SetCellCursor(int column, int row, const SCellGrid& cells) {
    m_nTypingColumn.reset(); // a move ends the run of typing; the typing keys start it again
    m_bTypedToEnd = false;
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
    CCanvasScrollArea* area = CCanvasScrollArea::Of(this);
    QRect shown = CellCursorRect(cells);
    if (!area || !shown.isValid())
        return;
    // On the first column or row the margin before it comes into view too: the canvas's edge shows.
    if (GetCellCursor(cells)->x() == 0)
        shown.setLeft(0);
    if (GetCellCursor(cells)->y() == 0)
        shown.setTop(0);
    area->ShowRect(shown);
}

void CZorvaneView::PageBy(int pages, const SCellGrid& cells) {
    const int page = std::max(
        1, m_transform.ToCanvas(visibleRegion().boundingRect().intersected(CanvasRect())).height() / cells.cellHeight);
    MoveCellCursorBy(0, pages * page, cells);
    // The view moves as far, so the cursor keeps its place on the screen, as in a text editor.
    if (CCanvasScrollArea* area = CCanvasScrollArea::Of(this))
        area->ScrollBy(
            QPoint(0, static_cast<int>(m_transform.ViewLength(std::int64_t{pages} * page * cells.cellHeight))));
}

void CZorvaneView::MoveCellCursorBy(int columns, int rows, const SCellGrid& cells) {
    if (const std::optional<QPoint> cell = GetCellCursor(cells))
        SetCellCursor(cell->x() + columns, cell->y() + rows, cells);
}

void CZorvaneView::DrawCellCursor(QPainter& painter, const SCellGrid& cells) const {
    const QRect frame = CellCursorRect(cells);
    if (!frame.isValid())
        return;
    // The frame may reach one pixel into the view's margin. Its four sides are filled, not stroked:
    // a stroke is centred on its line and would cover part of the cell at two device pixels a pixel.
    painter.setClipping(false);
    const QRect sides[] = {{frame.left(), frame.top(), frame.width(), 1},
                           {frame.left(), frame.bottom(), frame.width(), 1},
                           {frame.left(), frame.top(), 1, frame.height()},
                           {frame.right(), frame.top(), 1, frame.height()}};
    for (const QRect& side : sides)
        painter.fillRect(side, kCellCursorColour);
}

void CZorvaneView::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown(event->key(), event->modifiers(), event->text()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void CZorvaneView::focusInEvent(QFocusEvent* event) {
    update(CellCursorRect());
    // Focus from the keyboard shows where the keys will act; a click acts where it is, and a window
    // that comes back keeps the place its user scrolled to.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
        reason == Qt::OtherFocusReason)
        ShowCellCursor(GetCellGrid());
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
    const CStepGrid step(*this, cells);
    if (!GetCellCursor(cells))
        return false;
    if (IsUnshifted(modifiers) && OnFloatingKey(key, cells)) {
        ShowCellCursor(cells);
        return true;
    }
    if (m_floating && !IsUnshifted(modifiers) && key >= Qt::Key_Left && key <= Qt::Key_Down)
        return true; // a floating block moves with the plain arrows only
    if (OnSelectingKey(key, modifiers, cells)) {
        ShowCellCursor(cells);
        return true;
    }
    if (m_selection && IsUnshifted(modifiers)) {
        if (key == Qt::Key_Escape) {
            SetSelection(std::nullopt);
            return true;
        }
        if (key == Qt::Key_Delete) {
            ClearSelectedCells(QStringLiteral("Delete"), cells);
            return true;
        }
        if (IsCursorKey(key))
            SetSelection(std::nullopt); // the cursor moves on its own again
    }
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
        switch (key) {
        case Qt::Key_Left: MoveCellCursorBy(-1, 0, cells); return true;
        case Qt::Key_Right: MoveCellCursorBy(1, 0, cells); return true;
        case Qt::Key_Up: MoveCellCursorBy(0, -1, cells); return true;
        case Qt::Key_Down: MoveCellCursorBy(0, 1, cells); return true;
        case Qt::Key_Home: SetCellCursor(0, GetCellCursor(cells)->y(), cells); return true;
        case Qt::Key_End: SetCellCursor(cells.columns - 1, GetCellCursor(cells)->y(), cells); return true;
        case Qt::Key_PageUp: PageBy(-1, cells); return true;
        case Qt::Key_PageDown: PageBy(1, cells); return true;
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
    // The cell itself, not a view point: below 100% one view pixel may show parts of two cells.
    OnLButtonDown(SToolPoint{*GetCellCursor(cells), corner, Qt::LeftButton, Qt::NoModifier}, cells);
    OnLButtonUp();
}

int CZorvaneView::TypingColumn(const SCellGrid& cells) {
    if (!m_nTypingColumn) {
        m_nTypingColumn = GetCellCursor(cells)->x();
        static quint64 lastRun = 0; // runs of every view apart, so no two merge
        m_nTypingRun = ++lastRun;
    }
    return *m_nTypingColumn;
}

quint64 CZorvaneView::TypingRun(const SCellGrid& cells) {
    TypingColumn(cells);
    return m_nTypingRun;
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
    if (m_bTypedToEnd) { // the last cell holds what was typed last
        CServices::Current().beep();
        return;
    }
    CServices::Current().chooseCharacter(ch);
    {
        // The new character replaces what the cell held: nothing stays hidden under it.
        const CZorvaneDoc::CEdit edit(*m_pDocument, QStringLiteral("Typing"), TypingRun(cells));
        EraseCell(*corner, cells);
        StampCell(*corner, ch, cells);
    }
    AdvanceTyping(cells);
}

void CZorvaneView::TypeSpace(const SCellGrid& cells) {
    if (m_bTypedToEnd) {
        CServices::Current().beep();
        return;
    }
    EraseAtCellCursor(cells);
    AdvanceTyping(cells);
}

void CZorvaneView::AdvanceTyping(const SCellGrid& cells) {
    const QPoint cell = *GetCellCursor(cells);
    if (cell.x() + 1 < cells.columns)
        MoveTypingCursorTo(cell.x() + 1, cell.y(), cells);
    else if (cell.y() + 1 < cells.rows)
        MoveTypingCursorTo(TypingColumn(cells), cell.y() + 1, cells); // wraps as Return does
    else
        m_bTypedToEnd = true; // the cursor stays on the last cell, which the next key must not overwrite
}

void CZorvaneView::TypeBackspace(const SCellGrid& cells) {
    if (std::exchange(m_bTypedToEnd, false)) { // the cell typed last is the one under the cursor
        EraseAtCellCursor(cells);
        return;
    }
    MoveTypingCursorTo(GetCellCursor(cells)->x() - 1, GetCellCursor(cells)->y(), cells);
    EraseAtCellCursor(cells);
}

void CZorvaneView::StartNextLine(const SCellGrid& cells) {
    const int row = GetCellCursor(cells)->y() + 1;
    if (row >= cells.rows) {
        CServices::Current().beep();
        return;
    }
    MoveTypingCursorTo(TypingColumn(cells), row, cells);
}

void CZorvaneView::EraseAtCellCursor(const SCellGrid& cells) {
    const std::optional<QPoint> corner = CellCursorCorner(cells);
    if (!corner || !m_pDocument)
        return;
    // Space, Backspace and Delete belong to the run of typing.
    const CZorvaneDoc::CEdit edit(*m_pDocument, QStringLiteral("Typing"), TypingRun(cells));
    EraseCell(*corner, cells);
}

bool CZorvaneView::OnSelectingKey(int key, Qt::KeyboardModifiers modifiers, const SCellGrid& cells) {
    if ((modifiers & ~Qt::KeypadModifier) != Qt::ShiftModifier)
        return false;
    if (!IsCursorKey(key))
        return false;
    // The selection grows from where it began while the cursor is at its other corner; a cursor
    // moved elsewhere since begins a new one.
    const QPoint cursor = *GetCellCursor(cells);
    const bool grows =
        m_selection && m_ptSelectionAnchor && QRect(*m_ptSelectionAnchor, cursor).normalized() == *m_selection;
    const QPoint anchor = grows ? *m_ptSelectionAnchor : cursor;
    switch (key) {
    case Qt::Key_Left: MoveCellCursorBy(-1, 0, cells); break;
    case Qt::Key_Right: MoveCellCursorBy(1, 0, cells); break;
    case Qt::Key_Up: MoveCellCursorBy(0, -1, cells); break;
    case Qt::Key_Down: MoveCellCursorBy(0, 1, cells); break;
    case Qt::Key_Home: SetCellCursor(0, GetCellCursor(cells)->y(), cells); break;
    case Qt::Key_End: SetCellCursor(cells.columns - 1, GetCellCursor(cells)->y(), cells); break;
    case Qt::Key_PageUp: PageBy(-1, cells); break;
    case Qt::Key_PageDown: PageBy(1, cells); break;
    default: break;
    }
    SetSelection(QRect(anchor, *GetCellCursor(cells)).normalized());
    m_ptSelectionAnchor = anchor;
    return true;
}
