#pragma once

#include "DrawPos.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

// A drawing: canvas size and the ordered list of placed characters.
//
// The list order is the drawing order, the export's overwrite order and the file order.
// Beside the list sit two indexes, so that the tools and painting never walk the whole drawing:
//  - a position index (open addressing, one slot per live record) answers "is there a record
//    at (x, y)" and "at (x, y) with character c" in constant time;
//  - a tile index lists the records whose top-left corner lies in each 128 x 128 pixel tile,
//    in list order, so painting a small area visits only the records near it.
// The indexes are built on first use: reading a file and passing its records straight on (saving,
// exporting, the command line) never pays for them.
// Removal marks records dead instead of moving the tail of the list; the list is compacted
// once the dead outnumber the living, which keeps removal amortised in the records removed.
class CDrawing {
public:
    static constexpr std::int32_t kTileShift = 7; // tiles of 128 x 128 pixels

    CDrawing() = default;
    CDrawing(std::int32_t width, std::int32_t height) : m_nWidth(width), m_nHeight(height) {}

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;

    // Appends a record. Throws std::bad_alloc and leaves the drawing unchanged when memory runs out.
    const CDrawPos& AddDrawPos(std::int32_t x, std::int32_t y, char ch);
    // Removes every record at exactly (x, y); true when at least one went.
    bool RemoveDrawPos(std::int32_t x, std::int32_t y);
    bool IsDrawPosAt(std::int32_t x, std::int32_t y) const;
    bool IsCharAt(std::int32_t x, std::int32_t y, char ch) const;

    std::size_t GetDrawPosCount() const { return m_records.size() - m_nDead; }
    // The record at index in list order, or null when index is not below the count.
    const CDrawPos* GetDrawPos(std::size_t index) const;

    // The live records in list order, side by side; valid until the next change. For whole-drawing
    // passes such as saving, which should not pay a call per record.
    std::span<const CDrawPos> Records() const;

    // Calls fn for every record in list order.
    void ForEach(const std::function<void(const CDrawPos&)>& fn) const;
    // Calls fn, in list order, for every record whose top-left corner lies in the rectangle
    // [x0, x1) x [y0, y1) (half-open, canvas pixels). Only the tiles under the rectangle are visited.
    void ForEachCornerIn(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                         const std::function<void(const CDrawPos&)>& fn) const;

    // Replaces the records by these, in this order, and builds the indexes in one pass: much
    // faster than adding them one by one. Throws std::bad_alloc and leaves the drawing unchanged
    // when memory runs out.
    void AssignRecords(std::vector<CDrawPos>&& records);

    // Builds the indexes now if they are not built yet; the queries above do it on first use.
    // Throws std::bad_alloc when memory runs out, leaving the drawing usable without them.
    void BuildIndexes() const;

    void Reserve(std::size_t count);
    void Clear();

    // Bytes held by the list and its indexes, for the memory benchmark.
    std::size_t MemoryUsed() const;

private:
    using Slot = std::uint32_t; // record number + 1; 0 marks an empty slot

    static std::uint64_t PositionKey(std::int32_t x, std::int32_t y);
    static std::uint64_t TileKey(std::int32_t x, std::int32_t y);
    std::size_t HashSlot(std::uint64_t key) const;
    void GrowPositionIndexFor(std::size_t liveCount);
    void RebuildPositionIndex(std::size_t slotCount) const;
    void InsertPosition(std::uint32_t record) const;
    void ErasePositionSlot(std::size_t slot);
    void Compact() const;
    void RebuildIndexes() const;
    void RebuildTiles() const;
    // True when some record lies at exactly (x, y) and satisfies match.
    template <class Match> bool AnyAt(std::int32_t x, std::int32_t y, Match match) const;
    void EnsureIndexes() const {
        if (!m_bIndexed)
            BuildIndexes();
    }

    // mutable: compaction renumbers records but changes nothing a caller can see.
    mutable std::vector<CDrawPos> m_records;
    mutable std::vector<bool> m_dead;
    mutable std::size_t m_nDead = 0;
    mutable bool m_bIndexed = true; // false while the indexes wait for their first use
    mutable std::vector<Slot> m_positionSlots;
    mutable std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_tiles;
};
