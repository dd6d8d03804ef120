/*
 * Keeps a drawing together with its undo history, its saved state and the views that show it, and
 * reads and writes its file. Cell changes pass through Record, which logs them in a step of the
 * open edit or of one opened just for them; they raise m_nRevision and gather in m_dirty until
 * FlushEdit emits cellsChanged. EndEdit flushes, then trims old steps and compacts removed
 * records. Undo and Redo close the open edit first and run a step's log through RunStep. Logs name
 * removed records by place, so the drawing and the logs must be compacted together.
 */
#include "ZorvaneDoc.h"

#include "CanvasSizeDlg.h"
#include "DocumentFile.h"
#include "core/CellText.h"
#include "core/TextExport.h"
#include "framework/CommandIds.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"
#include "framework/Services.h"
#include "picture/PictureFile.h"
#include "settings/Settings.h"

#include <QFileInfo>

#include <algorithm>
#include <new>
#include <stdexcept>

// One step of the history: the log of what it did, pushed onto the history as already done.
class CZorvaneDoc::CStep : public QUndoCommand {
public:
    CStep(CZorvaneDoc& doc, const QString& label, quint64 run, CEditLog&& log)
        : QUndoCommand(label), m_doc(doc), m_log(std::move(log)), m_nRun(run) {
        Count();
    }
    ~CStep() override {
        // Takes back just what this step last added to the document's sums, which is why Count
        // remembers both numbers. The stack deletes undone steps when a new one is pushed, so this
        // also runs in the middle of editing.
        m_doc.m_nHistoryBytes -= m_nCountedBytes;
        m_doc.m_nPinned -= m_nCountedPinned;
    }
    CStep(const CStep&) = delete;
    CStep& operator=(const CStep&) = delete;

    void undo() override {
        // Set before Count: once undone, the records this step removed are living again and no
        // longer count as pinned.
        m_bDone = false;
        m_doc.RunStep(m_log, false);
        Count();
    }
    void redo() override {
        if (m_bDone)
            return; // pushed as already done
        m_bDone = true;
        m_doc.RunStep(m_log, true);
        Count();
    }

    CEditLog& Log() { return m_log; }
    quint64 Run() const { return m_nRun; }
    // Run 0 means no run, so a later edit can no longer be added to this step.
    void EndRun() { m_nRun = 0; }
    bool IsDropped() const { return m_bDropped; }
    bool IsDone() const { return m_bDone; }
    // Brings the document's sums up to date with the log.
    void Count() {
        // A dropped step counts for nothing, and only a step that is done pins the records it
        // removed. The sums move by the difference from the last count. When that is negative the
        // unsigned subtraction wraps, and the addition wraps back: from 500 to 300 takes 200 off.
        const std::size_t bytes = m_bDropped ? 0 : m_log.Bytes();
        const std::size_t pinned = m_bDone && !m_bDropped ? m_log.RemovedCount() : 0;
        m_doc.m_nHistoryBytes += bytes - m_nCountedBytes;
        m_doc.m_nPinned += pinned - m_nCountedPinned;
        m_nCountedBytes = bytes;
        m_nCountedPinned = pinned;
    }
    // Gives the log's memory back; the step can no longer be undone.
    void Drop() {
        // The step itself stays in the stack, where it keeps its index; m_nFloor is what stops
        // Undo from reaching it.
        m_bDropped = true;
        m_log.Release();
        Count();
    }

private:
    CZorvaneDoc& m_doc;
    CEditLog m_log;
    quint64 m_nRun;
    bool m_bDone = true;
    bool m_bDropped = false;
    std::size_t m_nCountedBytes = 0;
    std::size_t m_nCountedPinned = 0;
};

CZorvaneDoc::CZorvaneDoc() {
    m_drawing.HoldCompaction(true); // the history names removed records by their place
    MapCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
    MapCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { DoSave(QString()); });
    MapCommand(ID_EDIT_UNDO, [this] { Undo(); });
    MapUpdate(ID_EDIT_UNDO, [this](CCmdUI& ui) {
        // Asks CanUndo, not the stack alone, which would still offer and name a step whose log has
        // been dropped.
        ui.Enable(CanUndo());
        const QString step = CanUndo() ? m_history.undoText() : QString();
        ui.SetText(step.isEmpty() ? QStringLiteral("&Undo") : QStringLiteral("&Undo %1").arg(step));
    });
    MapCommand(ID_EDIT_REDO, [this] { Redo(); });
    MapUpdate(ID_EDIT_REDO, [this](CCmdUI& ui) {
        ui.Enable(CanRedo());
        const QString step = CanRedo() ? m_history.redoText() : QString();
        ui.SetText(step.isEmpty() ? QStringLiteral("&Redo") : QStringLiteral("&Redo %1").arg(step));
    });
    // A save makes the history clean too, so backToSaved is emitted only while Undo or Redo is
    // running, when a step has led back to the saved state.
    connect(&m_history, &QUndoStack::cleanChanged, this, [this](bool clean) {
        emit modifiedChanged(!clean);
        if (clean && m_bRunningStep)
            emit backToSaved();
    });
}

CZorvaneDoc::~CZorvaneDoc() = default;

// Opens an edit that gathers the following changes in one step. No step is made yet: Record pushes
// it with the first real change, so an edit that changes nothing leaves no trace in the history.
// An edit still open is ended first, as edits do not nest. A run other than 0 lets the edit go on
// in the last step if that has the same run.
quint64 CZorvaneDoc::BeginEdit(const QString& label, quint64 run) {
    EndEdit();
    m_open = SOpenEdit{++m_nLastEdit, label, run, nullptr};
    return m_open->edit;
}

// The number guards against ending someone else's edit: if another has been opened since, the call
// does nothing.
void CZorvaneDoc::EndEdit(quint64 edit) {
    if (m_open && m_open->edit == edit)
        EndEdit();
}

void CZorvaneDoc::EndEdit() {
    if (!m_open)
        return;
    CStep* step = m_open->step;
    // Closed before the flush, so a change made by a listener of cellsChanged does not join this
    // edit.
    m_open.reset();
    FlushEdit();
    if (!step)
        return;
    // The step was last counted when it was pushed or continued; its log may have grown with each
    // change since. The sums must be right before trimming and compacting, which decide by them.
    step->Count();
    TrimHistory();
    CompactIfWorthIt();
}

// Tells the views of all changes since the last flush in one signal. It carries the revision they
// started from: with 4 flushed and 7 reached, the region covers revisions 5 to 7. Nothing is sent
// when the revision has not moved.
void CZorvaneDoc::FlushEdit() {
    if (m_nFlushedRevision == m_nRevision)
        return;
    const QRegion corners = m_dirty.Region();
    const quint64 from = m_nFlushedRevision;
    // The state is reset before the signal, so a listener that changes the drawing starts a fresh
    // set of changes instead of having its own wiped out afterwards.
    m_dirty = {};
    m_nFlushedRevision = m_nRevision;
    if (!corners.isEmpty())
        emit cellsChanged(corners, from);
}

// Remembers single corners up to kFew; one more and only the box around them all is kept. That
// bounds the memory and the cost of the region, at the price of repainting more than changed.
void CZorvaneDoc::SDirty::Add(std::int32_t x, std::int32_t y) {
    box.Add(x, y);
    if (many)
        return;
    if (corners.size() == kFew) {
        many = true;
        corners = {};
        return;
    }
    corners.emplace_back(x, y);
}

void CZorvaneDoc::SDirty::Add(const CEditLog::SBox& area) {
    box.Add(area);
    many = true;
    corners = {};
}

QRegion CZorvaneDoc::SDirty::Region() const {
    if (box.IsEmpty())
        return {};
    // The box's right and bottom are inclusive, as in a QRect made from two points: left 0 and
    // right 7 is 8 pixels wide.
    if (many)
        return QRect(QPoint(box.left, box.top), QPoint(box.right, box.bottom));
    QRegion region;
    for (const QPoint& corner : corners)
        region += QRect(corner, QSize(1, 1));
    return region;
}

// Ends the run of the last step done. The stack hands out its commands as const, hence the casts;
// the history holds CStep objects, as Record pushes nothing else.
void CZorvaneDoc::EndRun() {
    if (const int index = m_history.index(); index > 0)
        static_cast<CStep*>(const_cast<QUndoCommand*>(m_history.command(index - 1)))->EndRun();
}

// The test against cleanIndex matters for saving: adding to the step at the saved position would
// change the drawing while the history still called it saved. A step below the top is ruled out
// too, since undone steps would still follow it. A dropped step has lost its log and cannot take
// more.
CZorvaneDoc::CStep* CZorvaneDoc::StepToContinue() const {
    // A run goes on in the last step while nothing came after it: no undo, no save since.
    const int index = m_history.index();
    if (m_open->run == 0 || index == 0 || index != m_history.count() || index == m_history.cleanIndex())
        return nullptr;
    auto* last = static_cast<CStep*>(const_cast<QUndoCommand*>(m_history.command(index - 1)));
    return last->Run() == m_open->run && !last->IsDropped() ? last : nullptr;
}

// Emitted once for each batch, before its first change: after that the revision is ahead of the
// flushed one until FlushEdit brings them level.
void CZorvaneDoc::AboutToChange() {
    if (m_nFlushedRevision == m_nRevision)
        emit cellsAboutToChange();
}

// The path a logged change takes: it announces the change, opens an edit when none is open, lets
// the change write to the right log, and ends the edit if it opened it. The change must return a
// value, since the result is held while the edit ends. std::bad_alloc passes through to the
// caller.
template <class Change> auto CZorvaneDoc::Record(const char* label, Change&& change) {
    AboutToChange();
    const bool own = !m_open;
    if (own)
        BeginEdit(QString::fromLatin1(label));
    // Looked up only at the edit's first change; later ones find the step already set.
    if (!m_open->step)
        m_open->step = StepToContinue();
    if (m_open->step) {
        auto result = change(m_open->step->Log());
        if (own)
            EndEdit();
        return result;
    }
    // The step's first change goes into a log of its own, so that a failure pushes no empty step.
    CEditLog log;
    auto result = change(log);
    if (!log.IsEmpty()) {
        m_open->step = new CStep(*this, m_open->label, m_open->run, std::move(log));
        // The stack calls redo() on a pushed command. The step starts out as done, so that call
        // changes nothing and the records are not added twice.
        m_history.push(m_open->step);
    }
    if (own)
        EndEdit();
    return result;
}

// Gives null when memory ran out, after telling the user; PlaceBlock relies on that to stop at the
// first failure.
const CDrawPos* CZorvaneDoc::AddDrawPos(int x, int y, char ch) {
    try {
        return Record("Drawing", [&](CEditLog& log) -> const CDrawPos* {
            const CDrawPos* added = &log.Add(m_drawing, x, y, ch);
            ++m_nRevision;
            m_dirty.Add(x, y);
            return added;
        });
    } catch (const std::bad_alloc&) {
        OnOutOfMemory();
        return nullptr;
    }
}

bool CZorvaneDoc::RemoveDrawPos(int x, int y) {
    try {
        return Record("Erasing", [&](CEditLog& log) {
            if (!log.Remove(m_drawing, x, y))
                return false;
            ++m_nRevision;
            m_dirty.Add(x, y);
            return true;
        });
    } catch (const std::bad_alloc&) {
        OnOutOfMemory();
        return false;
    }
}

// Replaces what lies at each corner by the cell given, all as one step. The inner catch lets
// Record finish normally, so the cells placed before a failure are still pushed and can be undone.
// The outer one takes a failure in Record itself. The message waits until Record is done.
void CZorvaneDoc::PutCells(std::span<const CDrawPos> cells) {
    if (cells.empty())
        return;
    bool outOfMemory = false;
    try {
        Record("Drawing", [&](CEditLog& log) {
            // Each change leaves drawing and log as they were when it fails, so the log stays true to
            // the drawing whatever cell it stops at.
            try {
                for (const CDrawPos& cell : cells) {
                    log.Remove(m_drawing, cell.GetX(), cell.GetY());
                    log.Add(m_drawing, cell.GetX(), cell.GetY(), cell.GetChar());
                    ++m_nRevision;
                    m_dirty.Add(cell.GetX(), cell.GetY());
                }
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
            // The value means nothing; Record needs one to hold.
            return true;
        });
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (outOfMemory)
        OnOutOfMemory();
}

// Turns strokes into records at the corners of their cells: column 3, row 2 on 8 x 16 cells is
// (24, 32). Strokes off the grid are left out. With join, each character is merged with the one
// the drawing has there now, so two strokes in one cell are both joined to the old character, and
// PutCells lets the later one win.
std::vector<CDrawPos> CZorvaneDoc::StrokeCells(int cellWidth, int cellHeight,
                                               std::span<const CellShapes::SStroke> strokes, bool join) const {
    std::vector<CDrawPos> cells;
    const auto layout = TextExport::Measure(GetWidth(), GetHeight(), cellWidth, cellHeight);
    if (!layout)
        return cells;
    cells.reserve(strokes.size());
    for (const CellShapes::SStroke& stroke : strokes) {
        const CellShapes::SCell cell = stroke.cell;
        if (cell.column < 0 || cell.row < 0 || cell.column >= layout->cols || cell.row >= layout->rows)
            continue;
        const char ch =
            join ? CellShapes::Join(CellText::At(m_drawing, cellWidth, cellHeight, cell.column, cell.row), stroke.ch)
                 : stroke.ch;
        cells.emplace_back(cell.column * cellWidth, cell.row * cellHeight, ch);
    }
    return cells;
}

void CZorvaneDoc::DrawStrokes(int cellWidth, int cellHeight, std::span<const CellShapes::SStroke> strokes, bool join) {
    std::vector<CDrawPos> cells;
    try {
        cells = StrokeCells(cellWidth, cellHeight, strokes, join);
    } catch (const std::bad_alloc&) {
        OnOutOfMemory();
        return;
    }
    PutCells(cells);
}

// Reads the canvas as text, finds the region around the start cell in it and puts ch in each of
// its cells. The start is checked against the grid first because it is used as an index into the
// text: column 3, row 2 on 10 columns is 23.
void CZorvaneDoc::FillCells(int cellWidth, int cellHeight, CellShapes::SCell start, char ch) {
    const auto layout = TextExport::Measure(GetWidth(), GetHeight(), cellWidth, cellHeight);
    if (!layout || start.column < 0 || start.row < 0 || start.column >= layout->cols || start.row >= layout->rows)
        return;
    std::vector<CDrawPos> cells;
    try {
        const auto columns = static_cast<std::int32_t>(layout->cols);
        const auto rows = static_cast<std::int32_t>(layout->rows);
        const std::string text = CellText::Read(m_drawing, cellWidth, cellHeight, 0, 0, columns, rows);
        if (text[static_cast<std::size_t>(start.row) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(start.column)] == ch)
            return;
        const std::vector<CellShapes::SCell> region = CellShapes::FillRegion(text, columns, rows, start);
        cells.reserve(region.size());
        for (const CellShapes::SCell cell : region)
            cells.emplace_back(cell.column * cellWidth, cell.row * cellHeight, ch);
    } catch (const std::bad_alloc&) {
        OnOutOfMemory();
        return;
    } catch (const std::length_error&) { // the canvas's text is longer than a string can be
        OnOutOfMemory();
        return;
    }
    PutCells(cells);
}

namespace {

// The cells of a block's part on the canvas that a paste clears: all of them, or those its records
// lie in. A map of bits where the part is of a reasonable size, a sorted list of cells otherwise.
class CCellsTaken {
public:
    // Either way a cell becomes one number, row x columns + column. The list may hold a number
    // twice when records share a cell, which does not matter to the binary search.
    CCellsTaken(const CCellBlock& block, qint64 columns, qint64 rows, bool all) : m_nColumns(columns), m_bAll(all) {
        if (all)
            return;
        m_bMapped = columns * rows <= kMaxMapped;
        if (m_bMapped)
            m_map.assign(static_cast<std::size_t>(columns * rows), false);
        for (const CCellBlock::SRecord& r : block.Records()) {
            // Besides being cut off by the canvas, a column past the end would be taken for a cell
            // of the next row: column 12, row 0 of 10 columns gives 12, which is column 2, row 1.
            if (r.column >= columns || r.row >= rows)
                continue;
            if (m_bMapped)
                m_map[static_cast<std::size_t>(r.row * columns + r.column)] = true;
            else
                m_list.push_back(r.row * columns + r.column);
        }
        std::sort(m_list.begin(), m_list.end());
    }
    bool Holds(qint64 column, qint64 row) const {
        if (m_bAll)
            return true;
        const qint64 key = row * m_nColumns + column;
        return m_bMapped ? m_map[static_cast<std::size_t>(key)] : std::binary_search(m_list.begin(), m_list.end(), key);
    }

private:
    static constexpr qint64 kMaxMapped = qint64{1} << 28; // 32 MiB of bits
    qint64 m_nColumns;
    bool m_bAll;
    bool m_bMapped = false;
    std::vector<bool> m_map;
    std::vector<qint64> m_list;
};

} // namespace

bool CZorvaneDoc::RemoveDrawPosIn(const QRect& area) {
    std::vector<QPoint> corners;
    try {
        // The corners are collected first and removed afterwards, so the drawing does not change
        // while it is being walked. QRect's right and bottom are inclusive and the walk's end is
        // not, hence the 1, added in 64 bits so that it cannot overflow.
        m_drawing.ForEachCornerIn(area.left(), area.top(), qint64{area.right()} + 1, qint64{area.bottom()} + 1,
                                  [&](const CDrawPos& r) { corners.emplace_back(r.GetX(), r.GetY()); });
    } catch (const std::bad_alloc&) {
        OnOutOfMemory();
        return false;
    }
    // Groups the removals in one step; without it each would open an edit of its own and need its
    // own undo. Nothing is opened when there is nothing to remove.
    std::optional<CEdit> own;
    if (!m_open && !corners.empty())
        own.emplace(*this, QStringLiteral("Erasing"));
    // The removal stands before the || in the loop below, so it runs for each corner even after
    // one has succeeded.
    bool removed = false;
    // A stacked cell names its corner once for each record; the first removal takes them all.
    for (const QPoint& corner : corners)
        removed = RemoveDrawPos(corner.x(), corner.y()) || removed;
    return removed;
}

// Clears the cells the block covers, then adds its records, as one step. Gives the columns and
// rows that did not fit.
CZorvaneDoc::SPlaced CZorvaneDoc::PlaceBlock(const CCellBlock& block, const QPoint& cell, const QSize& cellSize,
                                             const QSize& gridCells, bool spacesOver) {
    // A block of 10 columns put at column 75 of an 80-column grid keeps 5, and 5 are reported as
    // cut off. A start beyond the edge gives a negative number, held to 0.
    const qint64 columns = std::clamp<qint64>(qint64{gridCells.width()} - cell.x(), 0, block.Columns());
    const qint64 rows = std::clamp<qint64>(qint64{gridCells.height()} - cell.y(), 0, block.Rows());
    const SPlaced placed{block.Columns() - columns, block.Rows() - rows};
    if (columns == 0 || rows == 0 || cell.x() < 0 || cell.y() < 0)
        return placed;
    const qint64 cw = cellSize.width();
    const qint64 ch = cellSize.height();
    const auto inside = [&](const CCellBlock::SRecord& r) { return r.column < columns && r.row < rows; };
    std::optional<CEdit> own;
    if (!m_open)
        own.emplace(*this, QStringLiteral("Paste"));
    try {
        // The cells under the block's records, or under all of it, are cleared first.
        const CCellsTaken taken(block, columns, rows, spacesOver);
        const qint64 x0 = cell.x() * cw;
        const qint64 y0 = cell.y() * ch;
        // Records can lie anywhere within a cell, so each is brought back to its cell by division:
        // with x0 = 80 and cells 8 wide, x = 93 is column 1. As in RemoveDrawPosIn, removal waits
        // until the walk is over.
        std::vector<QPoint> corners;
        m_drawing.ForEachCornerIn(x0, y0, x0 + columns * cw, y0 + rows * ch, [&](const CDrawPos& r) {
            if (taken.Holds((r.GetX() - x0) / cw, (r.GetY() - y0) / ch))
                corners.emplace_back(r.GetX(), r.GetY());
        });
        for (const QPoint& corner : corners)
            RemoveDrawPos(corner.x(), corner.y());
    } catch (const std::bad_alloc&) {
        OnOutOfMemory();
        return placed;
    }
    for (const CCellBlock::SRecord& r : block.Records()) {
        if (!inside(r))
            continue;
        // A record from a larger grid keeps to its cell here.
        const qint64 x = (cell.x() + r.column) * cw + std::min<qint64>(r.dx, cw - 1);
        const qint64 y = (cell.y() + r.row) * ch + std::min<qint64>(r.dy, ch - 1);
        if (!AddDrawPos(static_cast<int>(x), static_cast<int>(y), r.ch))
            break; // out of memory, told once
    }
    return placed;
}

void CZorvaneDoc::OnOutOfMemory() { ZMessageBox(QStringLiteral("out of memory"), EMbButtons::Ok, EMbIcon::Stop); }

// Steps below m_nFloor have lost their logs. With 5 steps and a floor of 2, undo stops at index 2,
// though the stack itself could go on.
bool CZorvaneDoc::CanUndo() const { return m_history.index() > m_nFloor; }

bool CZorvaneDoc::CanRedo() const { return m_history.canRedo(); }

// The open edit is ended first, so its changes are undone as a whole and its step is fully
// counted. m_bRunningStep is on only around the stack's call, for the cleanChanged handler.
void CZorvaneDoc::Undo() {
    EndEdit();
    m_bRunningStep = true;
    if (CanUndo())
        m_history.undo();
    m_bRunningStep = false;
    EndRun(); // typing after an undo is a step of its own
}

void CZorvaneDoc::Redo() {
    EndEdit();
    m_bRunningStep = true;
    if (CanRedo())
        m_history.redo();
    m_bRunningStep = false;
    EndRun();
}

void CZorvaneDoc::RunStep(CEditLog& log, bool redo) {
    // Changes still waiting go out first. Then AboutToChange finds the revisions level and emits,
    // and the step gets a signal of its own with its whole box.
    FlushEdit();
    AboutToChange();
    try {
        if (redo)
            log.Redo(m_drawing);
        else
            log.Undo(m_drawing);
    } catch (const std::bad_alloc&) {
        // Part of the step may be redone: the drawing is whole, but the history no longer fits it.
        ++m_nRevision;
        m_dirty.Add(log.Box());
        // Queued, because the stack is still inside the undo() or redo() of this very step;
        // clearing it now would delete the command while it runs.
        QMetaObject::invokeMethod(this, &CZorvaneDoc::ResetHistory, Qt::QueuedConnection);
        OnOutOfMemory();
    }
    ++m_nRevision;
    m_dirty.Add(log.Box());
    FlushEdit();
}

void CZorvaneDoc::ResetHistory() {
    // Read before clearing, since an empty stack counts as clean. Without putting the mark back,
    // unsaved changes would pass for saved.
    const bool modified = IsModified();
    m_history.clear();
    m_nFloor = 0;
    if (modified)
        m_history.resetClean();
}

// Drops logs from m_nFloor upwards until the sum fits; Drop lowers m_nHistoryBytes, so the loop
// comes to an end. With 3 steps the floor can rise to 2 at most, which leaves the newest undoable.
void CZorvaneDoc::TrimHistory() {
    // The oldest steps go first; the newest step stays whatever its size.
    while (m_nHistoryBytes > kHistoryBytes && m_nFloor < m_history.count() - 1) {
        auto* step = static_cast<CStep*>(const_cast<QUndoCommand*>(m_history.command(m_nFloor)));
        step->Drop();
        ++m_nFloor;
    }
}

// Clears out removed records that no step needs. With 1000 living, 6000 dead and 1500 pinned, 4500
// are free to go, more than 4096, so the pass is made; with 10000 living it would not be.
// Measuring against the living records keeps the cost of a pass in proportion to what it frees.
void CZorvaneDoc::CompactIfWorthIt() {
    const std::size_t living = m_drawing.GetDrawPosCount();
    const std::size_t dead = m_drawing.GetDeadCount();
    // Only the dead records no step can bring back are worth a pass over the list.
    if (dead - std::min(dead, m_nPinned) <= std::max<std::size_t>(4096, living))
        return;
    try {
        std::vector<std::uint32_t> keep;
        keep.reserve(m_nPinned);
        QList<CStep*> done;
        // EndEdit comes here only after a step was pushed or continued, so no undone steps exist
        // and the range from the floor to the index covers the logs still in use.
        for (int i = m_nFloor; i < m_history.index(); ++i) {
            auto* step = static_cast<CStep*>(const_cast<QUndoCommand*>(m_history.command(i)));
            done.append(step);
            keep.insert(keep.end(), step->Log().RemovedIds().begin(), step->Log().RemovedIds().end());
        }
        std::sort(keep.begin(), keep.end());
        // The records that stay move to new places, so the logs gathered above must be rewritten
        // with the map returned; one left out would bring back the wrong records.
        const std::vector<std::uint32_t> newIds = m_drawing.CompactKeeping(keep);
        for (CStep* step : done)
            step->Log().RemapIds(newIds);
    } catch (const std::bad_alloc&) {
        // The dead records stay a while longer.
    }
}

// The history goes before the drawing is replaced, as its logs name places in the old one.
// Compaction is held again for the new drawing, whose records the next steps will name.
void CZorvaneDoc::SetDrawing(CDrawing&& drawing) {
    EndEdit();
    m_history.clear();
    m_nFloor = 0;
    m_drawing = std::move(drawing);
    m_drawing.HoldCompaction(true);
    ++m_nRevision;
    m_dirty = {};
    SetModifiedFlag(false);
    // Views already showing the document (none, as it opens) show the new drawing whole.
    const quint64 from = m_nFlushedRevision;
    // The revisions are made level by hand because the region is not taken from m_dirty. The size
    // is at least 1 x 1, so an empty drawing still gives a region that is not empty.
    m_nFlushedRevision = m_nRevision;
    if (!GetViews().isEmpty())
        emit cellsChanged(QRect(0, 0, std::max(1, GetWidth()), std::max(1, GetHeight())), from);
}

// The modified state is the stack's clean mark, so changing it here also emits modifiedChanged
// through cleanChanged.
void CZorvaneDoc::SetModifiedFlag(bool modified) {
    if (IsModified() == modified)
        return;
    if (modified)
        m_history.resetClean(); // never clean again until saved
    else
        m_history.setClean();
}

void CZorvaneDoc::SetPathName(const QString& path) {
    m_strPathName = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    emit addToRecentFileList(m_strPathName);
}

void CZorvaneDoc::SetTitle(const QString& title) {
    if (m_strTitle == title)
        return;
    m_strTitle = title;
    emit titleChanged();
}

void CZorvaneDoc::AddView(QWidget* view) { m_viewList.append(view); }

// Entries that have become null are cleared out as well, so they do not keep the list from
// counting as empty. Removing a view that was not in the list never emits lastViewRemoved.
void CZorvaneDoc::RemoveView(QWidget* view) {
    const bool removed = m_viewList.removeAll(view) > 0;
    m_viewList.removeAll(nullptr);
    if (removed && m_viewList.isEmpty())
        emit lastViewRemoved();
}

QList<QWidget*> CZorvaneDoc::GetViews() const {
    QList<QWidget*> views;
    for (const auto& v : m_viewList)
        if (v)
            views.append(v);
    return views;
}

bool CZorvaneDoc::OnNewDocument() {
    SetDrawing(CDrawing());
    ClearPathName();
    SetModifiedFlag(false);
    CCanvasSizeDlg dlg(ZMainWindow());
    if (ZRunModal(dlg) != QDialog::Accepted)
        return false; // no drawing, nothing stored
    SetCanvasSize(dlg.m_nWidth, dlg.m_nHeight);
    Settings::SetCanvasSize({dlg.m_nWidth, dlg.m_nHeight});
    return true;
}

// Fills the drawing given and touches nothing else. A failure to build the indexes is turned into
// the same kind of error as a failed read.
SDocError CZorvaneDoc::ReadForOpening(const QString& path, CDrawing& drawing) {
    CWaitCursor wait;
    SDocError error = ReadDrawingFile(path, drawing);
    // The tools and painting need the indexes at once; better to find out now that they
    // do not fit than at the first stroke.
    if (!error) {
        try {
            drawing.BuildIndexes();
        } catch (const std::bad_alloc&) {
            error = SDocError::FromRead(EZvnError::NoMemory);
        }
    }
    return error;
}

// Reads into a drawing of its own, so a file that cannot be read leaves the document's drawing,
// history and path as they were.
bool CZorvaneDoc::OnOpenDocument(const QString& path) {
    CDrawing drawing;
    const SDocError error = ReadForOpening(path, drawing);
    if (error) {
        ZMessageBox(DocErrorText(error, path));
        return false;
    }
    SetDrawing(std::move(drawing));
    return true;
}

bool CZorvaneDoc::OnSaveDocument(const QString& path) {
    SDocError error;
    {
        // The block ends the wait cursor before a message box can appear.
        CWaitCursor wait;
        error = WriteDrawingFile(path, GetDrawing());
    }
    if (error) {
        ZMessageBox(DocErrorText(error, path));
        emit saved(path, false);
        return false;
    }
    SetModifiedFlag(false);
    emit saved(path, true);
    return true;
}

// True means the caller may go on and let the drawing go: nothing was unsaved, it has been saved,
// or the user gave it up. Cancel, and a save that failed or was called off, give false.
bool CZorvaneDoc::SaveModified() {
    if (!IsModified())
        return true;
    QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    switch (ZMessageBox(QStringLiteral("Save changes to %1?").arg(name), EMbButtons::YesNoCancel)) {
    case IDYES: return DoFileSave();
    case IDNO: return true;
    default: return false;
    }
}

bool CZorvaneDoc::DoFileSave() {
    const QFileInfo file(m_strPathName);
    // A file that has gone or cannot be written is saved under a name the user chooses.
    if (m_strPathName.isEmpty() || !file.exists() || !file.isWritable())
        return DoSave(QString());
    return DoSave(m_strPathName);
}

// An empty path asks for a name, and calling off that dialog counts as not saved. Without replace
// the file is written but the document keeps its path and title.
bool CZorvaneDoc::DoSave(const QString& path, bool replace) {
    QString name = path;
    if (name.isEmpty()) {
        name = ZChooseFile(SaveAsRequest());
        if (name.isEmpty())
            return false;
    }
    // A failed save leaves no file behind (the old one, if any, is untouched), so there is
    // nothing to remove here.
    if (!OnSaveDocument(name))
        return false;
    if (replace)
        SetPathName(name);
    return true;
}

// Keeps the title up to the first space or other character listed: "Plan #2" gives "Plan.zvn".
QString CZorvaneDoc::ProposedFileName(const QString& title) {
    static const QString cutAt = QStringLiteral(" #%;/\\");
    qsizetype end = 0;
    while (end < title.size() && !cutAt.contains(title.at(end)))
        ++end;
    return title.left(end) + QStringLiteral(".zvn");
}

SFileDialogRequest CZorvaneDoc::SaveAsRequest() const {
    SFileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save As");
    request.filters = FileFilters();
    request.defaultSuffix = QStringLiteral("zvn");
    request.folderMustExist = true;
    // The document's own path comes first, then a suggested one, and a name made from the title
    // only when both are empty.
    request.proposedName = !m_strPathName.isEmpty()        ? m_strPathName
                           : !m_strSuggestedPath.isEmpty() ? m_strSuggestedPath
                                                           : ProposedFileName(m_strTitle);
    return request;
}

QStringList CZorvaneDoc::FileFilters() {
    return {QStringLiteral("Zorvane Files (*.zvn)"), QStringLiteral("All Files (*.*)")};
}

QStringList CZorvaneDoc::OpenFileFilters() {
    QStringList patterns;
    for (const std::string& pattern : PictureFile::NamePatterns())
        patterns.append(QString::fromStdString(pattern));
    QStringList filters = FileFilters();
    if (patterns.isEmpty())
        return filters;
    // The dialog's box shows the text before the patterns whole only while it is short: the common
    // kinds first, as many as fit, then an ellipsis; the patterns after it still take every kind.
    static const QStringList kCommon{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.gif")};
    QStringList ordered;
    for (const QString& common : kCommon)
        if (patterns.contains(common))
            ordered.append(common);
    for (const QString& pattern : std::as_const(patterns))
        if (!ordered.contains(pattern))
            ordered.append(pattern);
    constexpr qsizetype kShownLength = 20;
    QString shown;
    // The 1 is the space before a pattern. With png, jpg and gif the text grows to 5, 11 and 17
    // characters; a fourth of 5 would make 23, over 20, so the ellipsis takes its place.
    for (const QString& pattern : std::as_const(ordered)) {
        if (shown.size() + 1 + pattern.size() > kShownLength) {
            shown += QStringLiteral(" \u2026");
            break;
        }
        shown += (shown.isEmpty() ? QString() : QStringLiteral(" ")) + pattern;
    }
    filters.append(QStringLiteral("Pictures (%1) (%2)").arg(shown, patterns.join(QLatin1Char(' '))));
    return filters;
}

void CZorvaneDoc::OnFileClose() {
    if (!SaveModified())
        return;
    emit closeAllFrames();
}
