/*
 * Presents the canvas to assistive programs as one editable text, a line per row of cells with an
 * LF after it, and turns offsets in that text into cells and back. Questions arrive at
 * CCanvasAccessible, which asks the view for grid, selection and cell cursor and takes the
 * characters from a kept copy of the text. Changes go the other way through the CanvasAccessible
 * functions, which send events while someone listens. KeepText has to run before a change and
 * CellsChanged after it, because the differences are found against the kept copy. Edits requested
 * from outside become key presses sent to the view.
 */
#include "CanvasAccessible.h"

#include "ZorvaneView.h"
#include "core/CellText.h"
#include "document/ZorvaneDoc.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRegion>

#include <algorithm>
#include <new>

namespace {

// The object's type decides, not the class name Qt passes. A null result lets Qt go on to its
// other factories; an interface made here belongs to Qt's cache from then on.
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
    // With 3 columns and 2 rows a line is 4 long and the size is 8: offsets 0 to 2 are the first
    // row, 3 its LF, 4 to 6 the second row, 7 its LF. Without the test, a grid of no columns would
    // still count its LFs.
    int Size() const { return columns < 1 ? 0 : rows * LineLength(); }
};

SLines LinesOf(const CZorvaneView::SCellGrid& cells) {
    SLines lines{cells.columns, cells.rows};
    // A grid lacking either dimension becomes 0 by 0. Its size is then 0 and its line length 1, so
    // dividing by the line length stays defined.
    if (lines.columns < 1 || lines.rows < 1)
        lines = {};
    return lines;
}

// The const_cast is there because Qt takes a plain QObject pointer. The result is null when Qt has
// no interface for the view or one of another class, so callers test it.
CCanvasAccessible* AccessibleOf(const CZorvaneView* view) {
    // Made by the factory below for every view; the same object while the view lives.
    return dynamic_cast<CCanvasAccessible*>(QAccessible::queryAccessibleInterface(const_cast<CZorvaneView*>(view)));
}

// The whole text: every cell as the export shows it, an LF at each line's end.
std::string MakeText(const CDrawing& drawing, const CZorvaneView::SCellGrid& cells, const SLines& lines) {
    const auto lineLength = static_cast<std::size_t>(lines.LineLength());
    std::string text(static_cast<std::size_t>(lines.Size()), ' ');
    // For 3 columns and 2 rows the LFs go to 3 and 7. The caller makes sure that the size is above
    // 0.
    for (std::size_t end = lineLength - 1; end < text.size(); end += lineLength)
        text[end] = '\n';
    CellText::Read(drawing, {0, 0, lines.columns, lines.rows, cells.cellWidth, cells.cellHeight, lineLength},
                   text.data());
    return text;
}

// The canvas's label: where the cell cursor is. It has no widget; the canvas answers for it.
class CCanvasPlace : public QAccessibleInterface {
public:
    explicit CCanvasPlace(CCanvasAccessible* canvas) : m_canvas(canvas) {}
    bool isValid() const override { return true; }
    // With no object behind it, Qt cannot find this interface by itself; the canvas registers it
    // by hand and removes it again.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_canvas; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        // Built from the cursor at the moment of the question, so nothing here has to be updated
        // when the cursor moves.
        return t == QAccessible::Name ? m_canvas->PlaceText() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State st;
        st.invisible = true;
        return st;
    }

private:
    CCanvasAccessible* m_canvas;
};

// One listener for the whole process, empty until set. As a function's static it is constructed at
// the first use, whatever the order in which other globals are initialised.
CanvasAccessible::Listener& InstalledListener() {
    static CanvasAccessible::Listener listener;
    return listener;
}

} // namespace

namespace CanvasAccessible {

// The functions that tell of changes ask this first, so that an edit costs no text building while
// nobody would hear of it.
bool IsListened() { return InstalledListener() || QAccessible::isActive(); }

// An installed listener gets the event in place of Qt, not in addition. The callers below pass a
// local event, so a listener must copy what it wants to keep.
void Announce(QAccessibleEvent& event) {
    if (InstalledListener())
        InstalledListener()(event);
    else
        QAccessible::updateAccessibility(&event);
}

// Setting an empty listener sends the events to Qt again.
void SetListener(Listener listener) { InstalledListener() = std::move(listener); }

void Install() {
    // The static's initialiser runs once, so further calls do not install the factory again. The
    // first call has to come before a view's interface is asked for: Qt keeps the interface it
    // made first, and AccessibleOf would not find a CCanvasAccessible there.
    static const bool installed = [] {
        QAccessible::installFactory(CanvasFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString Text(const CZorvaneView* view) {
    const CCanvasAccessible* canvas = AccessibleOf(view);
    if (!canvas)
        return {};
    const std::string& text = canvas->KeptText(view->GetCellGrid());
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void AnnouncePlace(const CZorvaneView* view) {
    // The listening test comes first, so without a listener no interface is even created.
    if (CCanvasAccessible* canvas = IsListened() ? AccessibleOf(view) : nullptr)
        canvas->PlaceChanged();
}

// With cells of 8 by 16 and 80 columns, the point (20, 40) is column 2, row 2, offset 2 * 81 + 2 =
// 164. A point past the whole cells gives -1. The cell size must not be 0, as the division comes
// before the range check.
int CellOffset(const CZorvaneView::SCellGrid& cells, const QPoint& corner) {
    const SLines lines = LinesOf(cells);
    // The export's truncating division decides the cell.
    const int column = corner.x() / cells.cellWidth;
    const int row = corner.y() / cells.cellHeight;
    if (column < 0 || column >= lines.columns || row < 0 || row >= lines.rows)
        return -1;
    return row * lines.LineLength() + column;
}

void SelectionChanged(const CZorvaneView* view, const CZorvaneView::SCellGrid& cells) {
    if (!IsListened())
        return;
    const std::optional<QRect> selection = view->GetSelection();
    const SLines lines = LinesOf(cells);
    // Without a selection the event carries an empty range at the cell cursor.
    int start = CellCursorOffset(view, cells);
    int end = start;
    if (selection) {
        start = selection->top() * lines.LineLength() + selection->left();
        // right() is the last selected column itself, and the event's end lies one past it. With
        // 80 columns, columns 2 to 4 of rows 1 and 2 give 83 to 167. This one range also spans the
        // unselected cells between the rows; selection() gives the rows separately.
        end = selection->bottom() * lines.LineLength() + selection->right() + 1;
    }
    QAccessibleTextSelectionEvent event(const_cast<CZorvaneView*>(view), start, end);
    Announce(event);
}

int CellCursorOffset(const CZorvaneView* view, const CZorvaneView::SCellGrid& cells) {
    const std::optional<QPoint> cell = view->GetCellCursor(cells);
    // No cell cursor reads as offset 0, the same as a cursor in the first cell.
    return cell ? cell->y() * LinesOf(cells).LineLength() + cell->x() : 0;
}

void KeepText(const CZorvaneView* view, const CZorvaneView::SCellGrid& cells) {
    if (!IsListened())
        return;
    // Called for its effect: the copy made now holds the characters that CellsChanged will later
    // report as the old ones.
    if (const CCanvasAccessible* canvas = AccessibleOf(view))
        canvas->KeptText(cells);
}

void CellsChanged(const CZorvaneView* view, const CZorvaneView::SCellGrid& cells, const QRegion& corners,
                  quint64 fromRevision) {
    CCanvasAccessible* canvas = IsListened() ? AccessibleOf(view) : nullptr;
    if (!canvas)
        return;
    // By the time the events go out, the kept text already holds all of these changes, so a
    // listener that asks for the text gets the new one.
    const std::vector<CCanvasAccessible::SChange> changes = canvas->CellsChanged(cells, corners, fromRevision);
    // Many cells at once (a large undo) are told as one change of the text between the first and
    // the last of them.
    constexpr std::size_t kOneByOne = 64;
    // An empty list leaves here too, which is why front() and back() below always have an element.
    if (changes.size() <= kOneByOne) {
        for (const CCanvasAccessible::SChange& change : changes) {
            QAccessibleTextUpdateEvent event(const_cast<CZorvaneView*>(view), change.offset,
                                             QString(QLatin1Char(change.before)), QString(QLatin1Char(change.after)));
            Announce(event);
        }
        return;
    }
    // The changes come sorted by offset, so the first and last of them bound the span.
    const int first = changes.front().offset;
    const int last = changes.back().offset;
    const std::string& text = canvas->KeptText(cells);
    // The old text is rebuilt from the new: copy the span, then put the old characters back. With
    // changes from offset 10 to 200 the span has 191 characters, and the old character of offset
    // 15 goes to place 5.
    QString before = QString::fromLatin1(text.data() + first, last - first + 1);
    for (const CCanvasAccessible::SChange& change : changes)
        before[change.offset - first] = QLatin1Char(change.before);
    QAccessibleTextUpdateEvent event(const_cast<CZorvaneView*>(view), first, before,
                                     QString::fromLatin1(text.data() + first, last - first + 1));
    Announce(event);
}

} // namespace CanvasAccessible

CCanvasAccessible::CCanvasAccessible(CZorvaneView* view)
    : QAccessibleWidget(view, QAccessible::EditableText), m_place(new CCanvasPlace(this)) {
    // Registration hands the label to Qt's cache, which owns it from here on.
    QAccessible::registerAccessibleInterface(m_place);
}

// Deleting by id also takes the label out of the cache; a plain delete would leave an entry
// pointing at freed memory.
CCanvasAccessible::~CCanvasAccessible() { QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(m_place)); }

CZorvaneView* CCanvasAccessible::View() const { return static_cast<CZorvaneView*>(widget()); }

// The result travels as a void pointer, so the cast to the exact base has to happen here: with
// several bases, that part of the object can lie at another address than the object itself.
void* CCanvasAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString CCanvasAccessible::text(QAccessible::Text t) const {
    const CZorvaneDoc* doc = View()->GetDocument();
    switch (t) {
    case QAccessible::Name: return doc ? doc->GetTitle() : QStringLiteral("Drawing");
    case QAccessible::Description: {
        const SLines lines = LinesOf(View()->GetCellGrid());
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
    st.editable = true;
    return st;
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
CCanvasAccessible::relations(QAccessible::Relation match) const {
    auto found = QAccessibleWidget::relations(match);
    // match is a set of flags, so the label is added to whatever the widget itself relates to, and
    // just when labels are asked for.
    if (match & QAccessible::Label)
        found.append({m_place, QAccessible::Label});
    return found;
}

QString CCanvasAccessible::PlaceText() const {
    const QString name = text(QAccessible::Name);
    const std::optional<QPoint> cell = View()->GetCellCursor();
    // Counted from 1, as a reader says it.
    return cell ? QStringLiteral("%1, row %2, column %3").arg(name).arg(cell->y() + 1).arg(cell->x() + 1) : name;
}

// The event names the label, not the canvas. Whoever then asks for the label's name gets
// PlaceText, so the view must have moved its cursor before this call.
void CCanvasAccessible::PlaceChanged() {
    QAccessibleEvent event(m_place, QAccessible::NameChanged);
    CanvasAccessible::Announce(event);
}

// A menu counts as a child while it is visible, so the child count changes as menus open and
// close.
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

// The widget's own children come first and the open menus after them: with 2 own children and one
// menu, index 2 is the menu and index 3 gives null.
QAccessibleInterface* CCanvasAccessible::child(int index) const {
    const int own = QAccessibleWidget::childCount();
    if (index < own)
        return QAccessibleWidget::child(index);
    const QList<QWidget*> menus = OpenMenus();
    return index - own < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index - own)) : nullptr;
}

// The inverse of child(), with the same order. The label has no object, so it is not found among
// the menus and gives -1, although it names the canvas as its parent.
int CCanvasAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const int index = QAccessibleWidget::indexOfChild(child);
    if (index >= 0 || !child)
        return index;
    const int menu = static_cast<int>(OpenMenus().indexOf(child->object()));
    return menu < 0 ? -1 : QAccessibleWidget::childCount() + menu;
}

// A block of cells is not one run of the text, so every selected row counts as a selection of its
// own.
int CCanvasAccessible::selectionCount() const {
    const std::optional<QRect> selection = View()->GetSelection();
    return selection ? selection->height() : 0;
}

void CCanvasAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    const std::optional<QRect> selection = View()->GetSelection();
    if (!selection || selectionIndex < 0 || selectionIndex >= selection->height())
        return;
    const SLines lines = LinesOf(View()->GetCellGrid());
    // For columns 2 to 4 of rows 1 and 2 on 80 columns, index 1 starts at (1 + 1) * 81 + 2 = 164
    // and ends at 167. An index out of range has already left with 0 and 0.
    const int first = (selection->top() + selectionIndex) * lines.LineLength() + selection->left();
    *startOffset = first;
    *endOffset = first + selection->width();
}

int CCanvasAccessible::cursorPosition() const {
    return CanvasAccessible::CellCursorOffset(View(), View()->GetCellGrid());
}

void CCanvasAccessible::setCursorPosition(int position) {
    const CZorvaneView::SCellGrid cells = View()->GetCellGrid();
    const SLines lines = LinesOf(cells);
    if (lines.Size() == 0)
        return;
    // An offset past the end lands on the last LF and so on the last cell. With 80 columns,
    // position 80 is the first line's LF: 80 % 81 is 80, cut to column 79 of row 0. The test for
    // an empty text above keeps the upper bound from falling below 0.
    position = std::clamp(position, 0, lines.Size() - 1);
    // A line's LF stands for the line's last cell.
    View()->SetCellCursor(std::min(position % lines.LineLength(), lines.columns - 1), position / lines.LineLength(),
                          cells);
}

QString CCanvasAccessible::text(int startOffset, int endOffset) const {
    const std::string& all = KeptText(View()->GetCellGrid());
    // The kept text's own length counts here, not characterCount(): without a document, or after a
    // failed allocation, the text is empty though the grid has cells.
    const int size = static_cast<int>(all.size());
    startOffset = std::clamp(startOffset, 0, size);
    // A negative end means the end of the text, and an end before the start gives an empty string.
    endOffset = endOffset < 0 ? size : std::clamp(endOffset, startOffset, size);
    return QString::fromLatin1(all.data() + startOffset, endOffset - startOffset);
}

bool CCanvasAccessible::SKept::Holds(const CZorvaneDoc* document, quint64 atRevision,
                                     const CZorvaneView::SCellGrid& cells) const {
    // The cell size is compared as well as the counts, since another size reads other pixels into
    // the same number of cells.
    return made && doc == document && revision == atRevision && cellWidth == cells.cellWidth &&
           cellHeight == cells.cellHeight && columns == cells.columns && rows == cells.rows;
}

// Returns the copy itself, so the reference shows later changes and its character data may move
// when the text is made again. Take what is needed before the next change.
const std::string& CCanvasAccessible::KeptText(const CZorvaneView::SCellGrid& cells) const {
    const CZorvaneDoc* doc = View()->GetDocument();
    const quint64 revision = doc ? doc->GetRevision() : 0;
    if (m_kept.Holds(doc, revision, cells))
        return m_kept.text;
    // The key is set with made still false, so a failed allocation leaves an empty text that Holds
    // refuses.
    m_kept = SKept{doc, revision, cells.cellWidth, cells.cellHeight, cells.columns, cells.rows, false, {}};
    const SLines lines = LinesOf(cells);
    if (doc && lines.Size() > 0) {
        try {
            m_kept.text = MakeText(doc->GetDrawing(), cells, lines);
        } catch (const std::bad_alloc&) {
            return m_kept.text; // empty, and made again at the next question
        }
    }
    // An empty text for a missing document or a grid without cells counts as made too, and is not
    // tried again until the key changes.
    m_kept.made = true;
    return m_kept.text;
}

// Compares the cells under the given areas with the kept text, brings that text up to date and
// returns what differed. An empty result means either no difference or a copy that could not be
// compared.
std::vector<CCanvasAccessible::SChange> CCanvasAccessible::CellsChanged(const CZorvaneView::SCellGrid& cells,
                                                                        const QRegion& corners, quint64 fromRevision) {
    std::vector<SChange> changes;
    const CZorvaneDoc* doc = View()->GetDocument();
    const SLines lines = LinesOf(cells);
    // The copy must not be older than fromRevision: with 7 given, a copy of revision 6 has missed
    // something these areas need not cover. Holds gets the copy's own revision here, so it tests
    // just the document and the grid.
    if (!doc || !m_kept.made || m_kept.revision < fromRevision || !m_kept.Holds(doc, m_kept.revision, cells) ||
        lines.Size() == 0)
        return changes; // made afresh when next asked
    try {
        // The export's truncating division decides the cells; a cell in two of the areas is
        // looked at twice, and changes once.
        for (const QRect& area : corners) {
            const int c0 = std::clamp(area.left() / cells.cellWidth, 0, lines.columns - 1);
            // right() and bottom() are the last pixels inside the area: with 8-pixel cells, an
            // area from 8 to 15 is column 1 alone. Clamping keeps an area that reaches past the
            // whole cells within the text.
            const int c1 = std::clamp(area.right() / cells.cellWidth, 0, lines.columns - 1);
            const int r0 = std::clamp(area.top() / cells.cellHeight, 0, lines.rows - 1);
            const int r1 = std::clamp(area.bottom() / cells.cellHeight, 0, lines.rows - 1);
            // The area's cells read in one pass over the tiles under it, not one look-up per cell.
            const std::string after =
                CellText::Read(doc->GetDrawing(), cells.cellWidth, cells.cellHeight, c0, r0, c1 - c0 + 1, r1 - r0 + 1);
            for (int row = r0; row <= r1; ++row)
                for (int column = c0; column <= c1; ++column) {
                    const auto offset = static_cast<std::size_t>(row * lines.LineLength() + column);
                    // This piece has no LFs and is as wide as the area, unlike the kept text. For
                    // columns 2 to 4 from row 1, the cell at column 3, row 2 is at 1 * 3 + 1 = 4.
                    const char ch = after[static_cast<std::size_t>(row - r0) * static_cast<std::size_t>(c1 - c0 + 1) +
                                          static_cast<std::size_t>(column - c0)];
                    if (ch != m_kept.text[offset]) {
                        changes.push_back({static_cast<int>(offset), m_kept.text[offset], ch});
                        m_kept.text[offset] = ch;
                    }
                }
        }
    } catch (const std::bad_alloc&) {
        // Some characters may already be overwritten while the list of them is lost, so the copy
        // can no longer serve for comparing.
        m_kept.made = false; // made afresh when next asked
        return {};
    }
    // The areas need not deliver their cells in text order, and the caller takes the first and
    // last entries as the ends of the span.
    std::sort(changes.begin(), changes.end(), [](const SChange& a, const SChange& b) { return a.offset < b.offset; });
    // With the new revision on it, the updated copy answers the next KeptText without reading the
    // whole drawing again.
    m_kept.revision = doc->GetRevision();
    return changes;
}

int CCanvasAccessible::characterCount() const { return LinesOf(View()->GetCellGrid()).Size(); }

QRect CCanvasAccessible::characterRect(int offset) const {
    const CZorvaneView::SCellGrid cells = View()->GetCellGrid();
    const SLines lines = LinesOf(cells);
    // The offset just past the text has no character and gives an empty rectangle, as does a
    // negative one.
    if (offset < 0 || offset >= lines.Size())
        return {};
    const int column = offset % lines.LineLength();
    const int row = offset / lines.LineLength();
    // A line's LF has no width: it sits just after the line's last cell.
    const QRect cell(QPoint(column * cells.cellWidth, row * cells.cellHeight),
                     QSize(column < lines.columns ? cells.cellWidth : 0, cells.cellHeight));
    // An LF's rectangle is lent one pixel of width for the transform, then gets width 0 back
    // below. On 80 columns of 8 pixels the first LF is thus placed from canvas x 640.
    const QRect shown = View()->Transform().ToView(cell.isEmpty() ? cell.adjusted(0, 0, 1, 0) : cell);
    return QRect(View()->mapToGlobal(shown.topLeft()), QSize(cell.isEmpty() ? 0 : shown.width(), shown.height()));
}

int CCanvasAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint pixel = View()->Transform().ToCanvas(View()->mapFromGlobal(point));
    // The sign is tested before the division, which truncates towards 0: x -5 with 8-pixel cells
    // would otherwise count as column 0.
    if (pixel.x() < 0 || pixel.y() < 0)
        return -1;
    return CanvasAccessible::CellOffset(View()->GetCellGrid(), pixel);
}

QString CCanvasAccessible::attributes(int, int* startOffset, int* endOffset) const {
    // One run without attributes over the whole text.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

bool CCanvasAccessible::IsBlankRow(int offset) const {
    const CZorvaneView::SCellGrid cells = View()->GetCellGrid();
    const SLines lines = LinesOf(cells);
    if (offset < 0 || offset >= lines.Size())
        return false;
    const std::string& all = KeptText(cells);
    // Dividing first drops the column: with 80 columns, offset 90 gives 1 * 81 = 81, the start of
    // row 1.
    const auto first = static_cast<std::size_t>(offset / lines.LineLength() * lines.LineLength());
    // The kept text can be shorter than the grid promises, as when there is no document; such a
    // row does not count as blank.
    if (first + static_cast<std::size_t>(lines.columns) > all.size())
        return false;
    return std::all_of(all.begin() + static_cast<std::ptrdiff_t>(first),
                       all.begin() + static_cast<std::ptrdiff_t>(first) + lines.columns,
                       [](char c) { return c == ' '; });
}

QString CCanvasAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                        int* endOffset) const {
    // Words, sentences and the other boundaries keep Qt's own handling. With 80 columns and row 1
    // blank, offsets 81 to 161 all give the range 161 to 162.
    if ((boundaryType == QAccessible::CharBoundary || boundaryType == QAccessible::LineBoundary) &&
        IsBlankRow(offset)) {
        // An empty line, as a text editor has it: the line and the character at any of its cells are
        // its LF alone, which a screen reader speaks as "blank".
        const SLines lines = LinesOf(View()->GetCellGrid());
        *startOffset = offset / lines.LineLength() * lines.LineLength() + lines.columns;
        *endOffset = *startOffset + 1;
        return QStringLiteral("\n");
    }
    return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
}

void CCanvasAccessible::PressKey(int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent returns after the view has handled the key, so the next cursor move or key meets
    // the finished result. It also leaves the event with the caller, which lets it live on the
    // stack.
    QCoreApplication::sendEvent(View(), &press);
}

void CCanvasAccessible::deleteText(int startOffset, int endOffset) {
    const SLines lines = LinesOf(View()->GetCellGrid());
    startOffset = std::clamp(startOffset, 0, lines.Size());
    endOffset = endOffset < 0 ? lines.Size() : std::clamp(endOffset, startOffset, lines.Size());
    for (int offset = startOffset; offset < endOffset; ++offset) {
        // setCursorPosition would take the LF for the line's last cell, so a range holding just
        // the LF would press Delete on a cell outside it.
        if (offset % lines.LineLength() == lines.columns)
            continue; // a line's LF: no cell
        setCursorPosition(offset);
        PressKey(Qt::Key_Delete);
    }
}

void CCanvasAccessible::insertText(int offset, const QString& text) {
    if (characterCount() == 0)
        return;
    // The cursor is placed once; after that, each character goes wherever the view's handling of
    // the key before it left the cursor.
    setCursorPosition(offset);
    // Line feeds, spaces and the characters 0x21 to 0x7E become keys, and others, such as a tab or
    // an accented letter, are skipped. The plain characters travel in the event's text, with no
    // key code of their own.
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n'))
            PressKey(Qt::Key_Return);
        else if (ch == QLatin1Char(' '))
            PressKey(Qt::Key_Space, QStringLiteral(" "));
        else if (ch.unicode() > 0x20 && ch.unicode() < 0x7F)
            PressKey(Qt::Key_unknown, QString(ch));
    }
}

// The start offset still fits after the deletion because offsets depend on the grid, not on what
// the cells hold. insertText sets the cursor anew, since deleting has moved it along the range.
void CCanvasAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    deleteText(startOffset, endOffset);
    insertText(startOffset, text);
}
