#include "CanvasAccessible.h"

#include "ZorvaneView.h"
#include "core/TextExport.h"
#include "document/ZorvaneDoc.h"

#include <QMenu>

#include <algorithm>

namespace {

QAccessibleInterface* CanvasFactory(const QString&, QObject* object) {
    if (auto* view = qobject_cast<CZorvaneView*>(object))
        return new CCanvasAccessible(view);
    return nullptr;
}

// The text's lines: the export's whole cells, one more place on each line for its LF.
struct SLines {
    int columns = 0;
    int rows = 0;
    int LineLength() const { return columns + 1; }
    int Size() const { return columns < 1 ? 0 : rows * LineLength(); }
};

SLines LinesOf(const CZorvaneView* view) {
    const CZorvaneView::SCellGrid cells = view->GetCellGrid();
    SLines lines{cells.columns, cells.rows};
    if (lines.columns < 1 || lines.rows < 1)
        lines = {};
    return lines;
}

CanvasAccessible::Listener& InstalledListener() {
    static CanvasAccessible::Listener listener;
    return listener;
}

} // namespace

namespace CanvasAccessible {

bool IsListened() { return InstalledListener() || QAccessible::isActive(); }

void Announce(QAccessibleEvent& event) {
    if (InstalledListener())
        InstalledListener()(event);
    else
        QAccessible::updateAccessibility(&event);
}

void SetListener(Listener listener) { InstalledListener() = std::move(listener); }

void Install() {
    static const bool installed = [] {
        QAccessible::installFactory(CanvasFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString Text(const CZorvaneView* view) {
    const CZorvaneDoc* doc = view->GetDocument();
    if (!doc || LinesOf(view).Size() == 0)
        return {};
    const CZorvaneView::SCellGrid cells = view->GetCellGrid();
    TextExport::SResult result = TextExport::Build(doc->GetDrawing(), cells.cellWidth, cells.cellHeight);
    if (!result)
        return {};
    std::string& text = result.text;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

int CellOffset(const CZorvaneView* view, const QPoint& corner) {
    const SLines lines = LinesOf(view);
    const CZorvaneView::SCellGrid cells = view->GetCellGrid();
    // The export's truncating division decides the cell.
    const int column = corner.x() / cells.cellWidth;
    const int row = corner.y() / cells.cellHeight;
    if (column < 0 || column >= lines.columns || row < 0 || row >= lines.rows)
        return -1;
    return row * lines.LineLength() + column;
}

int CellCursorOffset(const CZorvaneView* view) {
    const std::optional<QPoint> cell = view->GetCellCursor();
    return cell ? cell->y() * LinesOf(view).LineLength() + cell->x() : 0;
}

char CellText(const CZorvaneView* view, const QPoint& corner) {
    if (!IsListened())
        return 0;
    const int offset = CellOffset(view, corner);
    const QString text = offset < 0 ? QString() : Text(view);
    return offset >= 0 && offset < text.size() ? text.at(offset).toLatin1() : char(0);
}

} // namespace CanvasAccessible

CCanvasAccessible::CCanvasAccessible(CZorvaneView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

CZorvaneView* CCanvasAccessible::View() const { return static_cast<CZorvaneView*>(widget()); }

void* CCanvasAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString CCanvasAccessible::text(QAccessible::Text t) const {
    const CZorvaneDoc* doc = View()->GetDocument();
    switch (t) {
    case QAccessible::Name: return doc ? doc->GetTitle() : QStringLiteral("Drawing");
    case QAccessible::Description: {
        const SLines lines = LinesOf(View());
        const QString size = QStringLiteral("Canvas of %1 columns and %2 rows").arg(lines.columns).arg(lines.rows);
        // Where the cell cursor is comes first, counted from 1 as a reader says it.
        const std::optional<QPoint> cell = View()->GetCellCursor();
        return cell ? QStringLiteral("Row %1, column %2. ").arg(cell->y() + 1).arg(cell->x() + 1) + size : size;
    }
    default: return QAccessibleWidget::text(t);
    }
}

QAccessible::State CCanvasAccessible::state() const {
    QAccessible::State st = QAccessibleWidget::state();
    st.multiLine = true;
    return st;
}

QList<QWidget*> CCanvasAccessible::OpenMenus() const {
    QList<QWidget*> menus;
    for (QMenu* menu : View()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        if (menu->isVisible())
            menus.append(menu);
    return menus;
}

int CCanvasAccessible::childCount() const {
    return QAccessibleWidget::childCount() + static_cast<int>(OpenMenus().size());
}

QAccessibleInterface* CCanvasAccessible::child(int index) const {
    const int own = QAccessibleWidget::childCount();
    if (index < own)
        return QAccessibleWidget::child(index);
    const QList<QWidget*> menus = OpenMenus();
    return index - own < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index - own)) : nullptr;
}

int CCanvasAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const int index = QAccessibleWidget::indexOfChild(child);
    if (index >= 0 || !child)
        return index;
    const int menu = static_cast<int>(OpenMenus().indexOf(child->object()));
    return menu < 0 ? -1 : QAccessibleWidget::childCount() + menu;
}

void CCanvasAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

int CCanvasAccessible::cursorPosition() const { return CanvasAccessible::CellCursorOffset(View()); }

void CCanvasAccessible::setCursorPosition(int position) {
    const SLines lines = LinesOf(View());
    if (lines.Size() == 0)
        return;
    position = std::clamp(position, 0, lines.Size() - 1);
    // A line's LF stands for the line's last cell.
    View()->SetCellCursor(std::min(position % lines.LineLength(), lines.columns - 1), position / lines.LineLength());
}

QString CCanvasAccessible::text(int startOffset, int endOffset) const {
    const QString all = CanvasAccessible::Text(View());
    startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    endOffset = endOffset < 0 ? static_cast<int>(all.size()) : std::clamp(endOffset, startOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int CCanvasAccessible::characterCount() const { return LinesOf(View()).Size(); }

QRect CCanvasAccessible::characterRect(int offset) const {
    const SLines lines = LinesOf(View());
    if (offset < 0 || offset >= lines.Size())
        return {};
    const int column = offset % lines.LineLength();
    const int row = offset / lines.LineLength();
    const CZorvaneView::SCellGrid cells = View()->GetCellGrid();
    const int cellWidth = cells.cellWidth;
    const int cellHeight = cells.cellHeight;
    const QPoint corner = View()->CanvasRect().topLeft() + QPoint(column * cellWidth, row * cellHeight);
    // A line's LF has no width: it sits just after the line's last cell.
    return QRect(View()->mapToGlobal(corner), QSize(column < lines.columns ? cellWidth : 0, cellHeight));
}

int CCanvasAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint pixel = View()->mapFromGlobal(point) - View()->CanvasRect().topLeft();
    if (pixel.x() < 0 || pixel.y() < 0)
        return -1;
    return CanvasAccessible::CellOffset(View(), pixel);
}

QString CCanvasAccessible::attributes(int, int* startOffset, int* endOffset) const {
    // One run without attributes over the whole text.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
