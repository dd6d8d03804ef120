#pragma once

#include "Drawing.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What one step of editing did to a drawing, in the order it did it: each removal with the ids of
// the records it took (still in the list, dead) and each record appended. Undo walks the log
// backwards, taking the appends off the end of the list and reviving the removed records where
// they were; redo walks it forwards again. The list therefore comes back exactly, order included,
// and each costs what the step changed, not what the drawing holds.
// The drawing must be held from compacting (CDrawing::HoldCompaction) while a log names its ids,
// or be compacted with CompactKeeping and the ids remapped.
class CEditLog {
public:
    // The drawing's own changes, recorded. Each throws std::bad_alloc and leaves drawing and log as
    // they were when memory runs out.
    bool Remove(CDrawing& drawing, std::int32_t x, std::int32_t y);
    const CDrawPos& Add(CDrawing& drawing, std::int32_t x, std::int32_t y, char ch);

    // The drawing must be as the step left it for Undo, and as it found it for Redo.
    void Undo(CDrawing& drawing) const;
    // May throw std::bad_alloc; what was redone by then stays done.
    void Redo(CDrawing& drawing);

    // Takes a later step's log as its own continuation.
    void Append(const CEditLog& later);
    bool IsEmpty() const { return m_ops.empty(); }
    // The dead records this step names while it is done.
    std::size_t RemovedCount() const { return m_removed.size(); }
    // After CDrawing::CompactKeeping: the ids this done step names, renumbered.
    void RemapIds(std::span<const std::uint32_t> newIds);
    const std::vector<std::uint32_t>& RemovedIds() const { return m_removed; }
    // Memory the step holds, the dead records it keeps in the drawing included.
    std::size_t Bytes() const;
    // Gives back all memory; the log is then empty.
    void Release();

    // The corners of the cells the step touched, as a box: left, top, right, bottom (inclusive).
    struct SBox {
        std::int32_t left = 0, top = 0, right = -1, bottom = -1;
        bool IsEmpty() const { return right < left || bottom < top; }
        void Add(std::int32_t x, std::int32_t y);
        void Add(const SBox& other);
    };
    const SBox& Box() const { return m_box; }

private:
    struct SOp {
        std::int32_t x;
        std::int32_t y;
        std::uint32_t removed; // a removal: how many ids it took
        char ch;               // an append: its character
        bool append;
    };
    std::vector<SOp> m_ops;
    std::vector<std::uint32_t> m_removed; // the removals' ids, removal after removal
    SBox m_box;
};
