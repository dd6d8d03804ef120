#pragma once

#include "DrawPos.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <unordered_map>
#include <vector>

// A drawing: canvas size and the ordered list of placed characters.
//
// The list order is the drawing order, the export's overwrite order and the file order.
// Beside the list sits one index, so that the tools and painting never walk the whole drawing.
// The plane is cut into tiles of 128 x 128 pixels; each tile that holds records has a small
// open-addressing table with one slot per distinct position in it, and the records at one
// position are chained in list order (a ring from the last to the first). So:
//  - "is there a record at (x, y)" costs one tile lookup and a short probe, whatever the stacking;
//  - "at (x, y) with character c" looks at the latest record first, then along the chain;
//  - removing the k records of a cell walks its chain: O(k);
//  - painting a small area visits only the positions of the tiles under it.
// The index is built on first use: reading a file and passing its records straight on (saving,
// exporting, the command line) never pays for it.
// Removal marks records dead instead of moving the tail of the list; the list is compacted inside
// a removal once the dead outnumber the living, which keeps removal amortised in the records
// removed. Passes over the records skip the dead ones.
class CDrawing {
public:
    static constexpr std::int32_t kTileShift = 7; // tiles of 128 x 128 pixels

    CDrawing() = default;
    CDrawing(std::int32_t width, std::int32_t height) : m_nWidth(width), m_nHeight(height) {}

    // The canvas size in pixels, as the file or File New gave it.
    std::int32_t GetWidth() const { return m_nWidth; }
    std::int32_t GetHeight() const { return m_nHeight; }
    void SetSize(std::int32_t width, std::int32_t height) {
        m_nWidth = width;
        m_nHeight = height;
    }

    // Appends a record. Throws std::bad_alloc and leaves the drawing unchanged when memory runs out.
    const CDrawPos& AddDrawPos(std::int32_t x, std::int32_t y, char ch);
    // Removes every record at exactly (x, y); true when at least one went. Throws std::bad_alloc
    // and leaves the drawing unchanged only when the index was not built yet and cannot be.
    bool RemoveDrawPos(std::int32_t x, std::int32_t y);
    // The same, adding the ids of the records removed to removed, in list order. A record's id is
    // its place in the list, dead records included; it holds until the next compaction.
    bool RemoveDrawPos(std::int32_t x, std::int32_t y, std::vector<std::uint32_t>& removed);
    // Brings back records that one removal took from a position that holds no record now, ids in
    // list order: the drawing is then as it was before that removal.
    void Revive(std::span<const std::uint32_t> ids);
    // Takes away the last record of the list, which is a living one: undoes the last append.
    void RemoveLast();
    bool IsDrawPosAt(std::int32_t x, std::int32_t y) const;
    bool IsCharAt(std::int32_t x, std::int32_t y, char ch) const;

    std::size_t GetDrawPosCount() const { return m_records.size() - m_nDead; }
    // The live records in list order, for whole-drawing passes (saving, exporting).
    class CRecordIterator;
    class CRecordRange;
    CRecordRange Records() const;

    // Calls fn, in list order, for every record whose top-left corner lies in the rectangle
    // [x0, x1) x [y0, y1) (half-open, canvas pixels). Only the tiles under the rectangle are
    // visited; a small area costs no heap allocation.
    template <class Fn>
    void ForEachCornerIn(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, Fn&& fn) const;

    // Replaces the records by these, in this order; the index waits for its first use. Throws
    // std::bad_alloc and leaves the drawing unchanged when memory runs out.
    void AssignRecords(std::vector<CDrawPos>&& records);

    // Builds the index now if it is not built yet; the queries above do it on first use.
    // Throws std::bad_alloc when memory runs out, leaving the drawing as it was.
    void BuildIndexes() const;

    void Reserve(std::size_t count);
    void Clear();

    // While held, a removal never compacts the list, so ids named elsewhere (an edit history) stay
    // true; the holder compacts when it chooses, keeping the dead records it still names.
    void HoldCompaction(bool hold) { m_bCompactionHeld = hold; }
    std::size_t GetDeadCount() const { return m_nDead; }
    static constexpr std::uint32_t kGoneId = ~std::uint32_t{0};
    // Drops every dead record but those in keep (ids in ascending order) and gives each old id its
    // new one, kGoneId for a dropped record. Throws std::bad_alloc and leaves the drawing unchanged
    // when memory runs out.
    std::vector<std::uint32_t> CompactKeeping(std::span<const std::uint32_t> keep);

    // Bytes held by the list and its index, for the memory benchmark.
    std::size_t MemoryUsed() const;

private:
    // The ids of the records found in an area, in a buffer on the stack unless there are many.
    class CFoundIds {
    public:
        void Add(std::uint32_t id);
        void Sort();
        const std::uint32_t* begin() const { return m_heap.empty() ? m_local.data() : m_heap.data(); }
        const std::uint32_t* end() const { return begin() + m_nCount; }

    private:
        std::array<std::uint32_t, 512> m_local;
        std::vector<std::uint32_t> m_heap;
        std::size_t m_nCount = 0;
    };

    // The positions of one tile: each slot holds 1 + the last record at its position, 0 when empty.
    struct STile {
        std::vector<std::uint32_t> table;
        std::uint32_t positions = 0; // slots in use
        std::uint32_t records = 0;   // live records in the tile
    };
    struct SIndex {
        // Per record: the next record at the same position in list order; the last points to the first.
        std::vector<std::uint32_t> next;
        std::unordered_map<std::uint64_t, STile> tiles;
    };

    static std::uint64_t TileKey(std::int32_t x, std::int32_t y);
    static constexpr std::size_t kNoSlot = ~std::size_t{0};
    static std::size_t HomeSlot(const STile& tile, std::int32_t x, std::int32_t y);
    std::size_t FindSlot(const STile& tile, std::int32_t x, std::int32_t y) const;
    const STile* FindTile(std::int32_t x, std::int32_t y) const;
    // Makes room in tile for one more position; may throw, leaving the tile as it was.
    void GrowTileFor(STile& tile, std::uint32_t positions) const;
    // Links record r (not yet in the index) into its tile; the room must be there.
    void LinkRecord(SIndex& index, STile& tile, std::uint32_t r) const;
    SIndex MakeIndex() const;
    void EraseSlot(STile& tile, std::size_t hole) const;
    void TryCompact();
    // Both removals: the ids go to removed where it is given.
    bool RemoveAt(std::int32_t x, std::int32_t y, std::vector<std::uint32_t>* removed);
    // Unlinks the records of the position in slot of tile from the index, marking them dead.
    std::uint32_t KillSlot(std::unordered_map<std::uint64_t, STile>::iterator tile, std::size_t slot,
                           std::vector<std::uint32_t>* removed);
    // Whether the area is best served by a pass over the whole list; otherwise fills found.
    bool CollectCornersIn(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, CFoundIds& found) const;
    void EnsureIndexes() const {
        if (!m_bIndexed)
            BuildIndexes();
    }

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::vector<CDrawPos> m_records;
    std::vector<bool> m_dead;
    std::size_t m_nDead = 0;
    bool m_bCompactionHeld = false;
    // The index is built lazily by const queries, so it is mutable. That is safe because a drawing
    // is used by one thread only; nothing a caller can see changes when it is built.
    mutable bool m_bIndexed = true; // false while the index waits for its first use
    mutable SIndex m_index;
};

class CDrawing::CRecordIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CDrawPos;
    using difference_type = std::ptrdiff_t;
    using pointer = const CDrawPos*;
    using reference = const CDrawPos&;

    CRecordIterator() = default;
    reference operator*() const { return *m_p; }
    pointer operator->() const { return m_p; }
    CRecordIterator& operator++() {
        ++m_p;
        SkipDead();
        return *this;
    }
    CRecordIterator operator++(int) {
        CRecordIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const CRecordIterator& a, const CRecordIterator& b) { return a.m_p == b.m_p; }

private:
    friend class CDrawing;
    CRecordIterator(const CDrawing* drawing, const CDrawPos* p) : m_pDrawing(drawing), m_p(p) { SkipDead(); }
    void SkipDead() {
        if (m_pDrawing->m_nDead == 0)
            return;
        const CDrawPos* const first = m_pDrawing->m_records.data();
        const CDrawPos* const end = first + m_pDrawing->m_records.size();
        while (m_p != end && m_pDrawing->m_dead[static_cast<std::size_t>(m_p - first)])
            ++m_p;
    }

    const CDrawing* m_pDrawing = nullptr;
    const CDrawPos* m_p = nullptr;
};

class CDrawing::CRecordRange {
public:
    CRecordIterator begin() const { return {m_pDrawing, m_pDrawing->m_records.data()}; }
    CRecordIterator end() const { return {m_pDrawing, m_pDrawing->m_records.data() + m_pDrawing->m_records.size()}; }
    std::size_t size() const { return m_pDrawing->GetDrawPosCount(); }
    bool empty() const { return size() == 0; }
    // The live records as runs side by side, in list order: for passes that take records in bulk.
    template <class Fn> void ForEachRun(Fn&& fn) const;

private:
    friend class CDrawing;
    explicit CRecordRange(const CDrawing* drawing) : m_pDrawing(drawing) {}
    const CDrawing* m_pDrawing;
};

inline CDrawing::CRecordRange CDrawing::Records() const { return CRecordRange(this); }

template <class Fn> void CDrawing::CRecordRange::ForEachRun(Fn&& fn) const {
    const std::vector<CDrawPos>& records = m_pDrawing->m_records;
    if (m_pDrawing->m_nDead == 0) {
        if (!records.empty())
            fn(std::span<const CDrawPos>(records));
        return;
    }
    std::size_t i = 0;
    while (i < records.size()) {
        while (i < records.size() && m_pDrawing->m_dead[i])
            ++i;
        const std::size_t first = i;
        while (i < records.size() && !m_pDrawing->m_dead[i])
            ++i;
        if (i != first)
            fn(std::span<const CDrawPos>(records.data() + first, i - first));
    }
}

template <class Fn>
void CDrawing::ForEachCornerIn(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, Fn&& fn) const {
    CFoundIds found;
    if (!CollectCornersIn(x0, y0, x1, y1, found)) {
        for (const CDrawPos& r : Records())
            if (r.GetX() >= x0 && r.GetX() < x1 && r.GetY() >= y0 && r.GetY() < y1)
                fn(r);
        return;
    }
    for (std::uint32_t id : found)
        fn(m_records[id]);
}
