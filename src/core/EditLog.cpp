/*
 * Logs edits to a drawing so that they can be undone and redone. Each removal owns a run of ids in
 * m_removed, in the order of the operations, which ties the two lists together. Those ids hold
 * only until the drawing compacts, unless RemapIds follows.
 */
#include "EditLog.h"

#include <algorithm>

void CEditLog::SBox::Add(std::int32_t x, std::int32_t y) {
    if (IsEmpty()) {
        left = right = x;
        top = bottom = y;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
}

// An empty box has no corners to add.
void CEditLog::SBox::Add(const SBox& other) {
    if (other.IsEmpty())
        return;
    Add(other.left, other.top);
    Add(other.right, other.bottom);
}

bool CEditLog::Remove(CDrawing& drawing, std::int32_t x, std::int32_t y) {
    // Room comes first: a removal done but not logged could not be undone.
    if (m_ops.size() == m_ops.capacity())
        m_ops.reserve(std::max<std::size_t>(16, m_ops.size() * 2));
    const std::size_t before = m_removed.size();
    if (!drawing.RemoveDrawPos(x, y, m_removed))
        return false;
    m_ops.push_back(SOp{x, y, static_cast<std::uint32_t>(m_removed.size() - before), 0, false}); // room made above
    m_box.Add(x, y);
    return true;
}

const CDrawPos& CEditLog::Add(CDrawing& drawing, std::int32_t x, std::int32_t y, char ch) {
    if (m_ops.size() == m_ops.capacity())
        m_ops.reserve(std::max<std::size_t>(16, m_ops.size() * 2));
    const CDrawPos& added = drawing.AddDrawPos(x, y, ch);
    m_ops.push_back(SOp{x, y, 0, ch, true});
    m_box.Add(x, y);
    return added;
}

void CEditLog::Undo(CDrawing& drawing) const {
    // Going backwards, runs are cut from the end: after removals of 2 and then 3 ids, the later
    // takes entries 2 to 4 and the earlier 0 and 1. RemoveLast also needs the append being undone
    // to be the newest record.
    std::size_t end = m_removed.size();
    for (auto op = m_ops.rbegin(); op != m_ops.rend(); ++op) {
        if (op->append) {
            drawing.RemoveLast();
            continue;
        }
        end -= op->removed;
        drawing.Revive(std::span<const std::uint32_t>(m_removed).subspan(end, op->removed));
    }
}

void CEditLog::Redo(CDrawing& drawing) {
    // The same removals take the same records again, whose ids may have changed since.
    m_removed.clear();
    for (SOp& op : m_ops) {
        if (op.append) {
            drawing.AddDrawPos(op.x, op.y, op.ch);
            continue;
        }
        const std::size_t before = m_removed.size();
        drawing.RemoveDrawPos(op.x, op.y, m_removed);
        op.removed = static_cast<std::uint32_t>(m_removed.size() - before);
    }
}

// The edits in later must have followed these, as Undo takes them back first.
void CEditLog::Append(const CEditLog& later) {
    m_ops.insert(m_ops.end(), later.m_ops.begin(), later.m_ops.end());
    m_removed.insert(m_removed.end(), later.m_removed.begin(), later.m_removed.end());
    m_box.Add(later.m_box);
}

void CEditLog::RemapIds(std::span<const std::uint32_t> newIds) {
    // Compaction must have kept these records, or their ids become kGoneId.
    for (std::uint32_t& id : m_removed)
        id = newIds[id];
}

std::size_t CEditLog::Bytes() const {
    // A removed record stays in the drawing: its record, its link in the index and its dead mark.
    constexpr std::size_t kKeptRecord = sizeof(CDrawPos) + sizeof(std::uint32_t) + 1;
    // Each id in use adds 12 + 4 + 1 bytes for its record, on top of its own 4.
    return sizeof(*this) + m_ops.capacity() * sizeof(SOp) + m_removed.capacity() * sizeof(std::uint32_t) +
           m_removed.size() * kKeptRecord;
}

void CEditLog::Release() {
    m_ops = {};
    m_removed = {};
    m_box = {};
}
