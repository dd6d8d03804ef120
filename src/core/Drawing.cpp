/*
 * Keeps the ordered list of placed characters and a tile index over it, so that point and small
 * area queries need not walk the list. Once the index is built, it has one link per record, but
 * only living records are reachable through it. Removal unlinks records and marks them dead;
 * compaction later rewrites the list without them, which renumbers the ids. The edits make all the
 * room they need before they change anything, so the order of reserving, changing and linking
 * matters.
 */
#include "Drawing.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

// Pixels -128 to -1 fall in tile -1 and 0 to 127 in tile 0; a division would put both ranges in
// tile 0.
std::int32_t TileOf(std::int64_t pixel) {
    return static_cast<std::int32_t>(pixel >> CDrawing::kTileShift); // arithmetic shift: floor
}

// Both halves pass through an unsigned 32-bit cast, or a negative b would sign-extend over a.
std::uint64_t PackPair(std::int32_t a, std::int32_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

constexpr std::uint32_t kTileMask = (1U << CDrawing::kTileShift) - 1;

// A tile's table is grown before more than 4 in 5 of its slots are in use.
constexpr bool Crowded(std::uint64_t positions, std::uint64_t slots) { return positions * 5 > slots * 4; }

std::size_t NextSlot(std::size_t i, std::size_t size) { return i + 1 == size ? 0 : i + 1; }

// Before compaction is worth its pass: the dead must outnumber the living, and be this many.
constexpr std::size_t kCompactAfter = 4096;

} // namespace

// The ids stay in the fixed array up to 512; the 513th copies them all to m_heap. A non-empty
// m_heap is the sign of that move, which Sort and begin test as well.
void CDrawing::CFoundIds::Add(std::uint32_t id) {
    if (m_heap.empty() && m_nCount < m_local.size()) {
        m_local[m_nCount++] = id;
        return;
    }
    if (m_heap.empty())
        m_heap.assign(m_local.begin(), m_local.end());
    m_heap.push_back(id);
    ++m_nCount;
}

void CDrawing::CFoundIds::Sort() {
    std::uint32_t* first = m_heap.empty() ? m_local.data() : m_heap.data();
    std::sort(first, first + m_nCount);
}

std::uint64_t CDrawing::TileKey(std::int32_t x, std::int32_t y) { return PackPair(TileOf(x), TileOf(y)); }

// Multiplying by the table size and keeping the upper half gives a slot from 0 to size - 1. The
// result depends on the size, so a table that grows must place its entries afresh.
std::size_t CDrawing::HomeSlot(const STile& tile, std::int32_t x, std::int32_t y) {
    // The position inside its tile (14 bits), spread by a multiplicative hash and scaled to the table.
    const std::uint32_t local =
        ((static_cast<std::uint32_t>(y) & kTileMask) << kTileShift) | (static_cast<std::uint32_t>(x) & kTileMask);
    const std::uint32_t hash = local * 0x9E3779B1U;
    return static_cast<std::size_t>((std::uint64_t{hash} * tile.table.size()) >> 32);
}

// Probing ends at the first empty slot, so a table must never be full. The records at a position
// share one slot, so comparing with the last of them is enough.
std::size_t CDrawing::FindSlot(const STile& tile, std::int32_t x, std::int32_t y) const {
    const std::size_t size = tile.table.size();
    if (size == 0)
        return kNoSlot;
    for (std::size_t i = HomeSlot(tile, x, y); tile.table[i] != 0; i = NextSlot(i, size)) {
        const CDrawPos& last = m_records[tile.table[i] - 1];
        if (last.GetX() == x && last.GetY() == y)
            return i;
    }
    return kNoSlot;
}

const CDrawing::STile* CDrawing::FindTile(std::int32_t x, std::int32_t y) const {
    const auto it = m_index.tiles.find(TileKey(x, y));
    return it == m_index.tiles.end() ? nullptr : &it->second;
}

// Sizes go up by half: 4, 6, 9, 13. A fourth position crowds 4 slots (20 > 16) but not 6 (20 <=
// 24), so at least one slot stays empty for the probes to stop at.
void CDrawing::GrowTileFor(STile& tile, std::uint32_t positions) const {
    if (!Crowded(positions, tile.table.size()))
        return;
    std::size_t size = std::max<std::size_t>(4, tile.table.size());
    while (Crowded(positions, size))
        size += size / 2;
    STile grown;
    grown.table.assign(size, 0); // may throw: the tile stays as it was
    for (std::uint32_t slot : tile.table) {
        if (slot == 0)
            continue;
        const CDrawPos& last = m_records[slot - 1];
        std::size_t i = HomeSlot(grown, last.GetX(), last.GetY());
        while (grown.table[i] != 0)
            i = NextSlot(i, size);
        grown.table[i] = slot;
    }
    tile.table.swap(grown.table);
}

// Records at one position must be linked in ascending order, since r becomes the ring's last. With
// records 3 and 7 there, the slot holds 8; linking 9 sets next[9] to 3, next[7] to 9 and the slot
// to 10.
void CDrawing::LinkRecord(SIndex& index, STile& tile, std::uint32_t r) const {
    const CDrawPos& rec = m_records[r];
    const std::size_t slot = FindSlot(tile, rec.GetX(), rec.GetY());
    if (slot != kNoSlot) {
        // Into the ring after the last record, which then points to it; it points to the first.
        const std::uint32_t last = tile.table[slot] - 1;
        index.next[r] = index.next[last];
        index.next[last] = r;
        tile.table[slot] = r + 1;
    } else {
        const std::size_t size = tile.table.size();
        std::size_t i = HomeSlot(tile, rec.GetX(), rec.GetY());
        while (tile.table[i] != 0)
            i = NextSlot(i, size);
        tile.table[i] = r + 1;
        index.next[r] = r;
        ++tile.positions;
    }
    ++tile.records;
}

CDrawing::SIndex CDrawing::MakeIndex() const {
    SIndex index;
    index.next.reserve(m_records.capacity()); // room for the appends that follow an open
    index.next.resize(m_records.size());
    // Neighbouring records mostly share a tile: look the tile up only when it changes.
    std::uint64_t lastKey = 0;
    STile* tile = nullptr;
    for (std::size_t r = 0; r < m_records.size(); ++r) {
        // A dead record keeps the 0 that resize gave its link; it is never followed, and
        // LinkRecord overwrites it if the record is revived.
        if (m_nDead != 0 && m_dead[r])
            continue;
        const CDrawPos& rec = m_records[r];
        const std::uint64_t key = TileKey(rec.GetX(), rec.GetY());
        if (!tile || key != lastKey) {
            // The pointer outlives later insertions, because an unordered_map does not move its
            // elements when it rehashes.
            tile = &index.tiles[key];
            lastKey = key;
        }
        GrowTileFor(*tile, tile->positions + 1);
        LinkRecord(index, *tile, static_cast<std::uint32_t>(r));
    }
    return index;
}

const CDrawPos& CDrawing::AddDrawPos(std::int32_t x, std::int32_t y, char ch) {
    // Every step that can throw comes before the first change, so a failure leaves the drawing as it was.
    const std::size_t n = m_records.size();
    // Slots store id + 1 in 32 bits and kGoneId takes the highest value, so ids stop short of
    // both.
    if (n >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::bad_alloc();
    if (n == m_records.capacity())
        m_records.reserve(std::max<std::size_t>(16, n * 2));
    if (m_dead.size() == m_dead.capacity())
        m_dead.reserve(std::max<std::size_t>(64, m_dead.capacity() * 2));
    if (!m_bIndexed) {
        m_records.emplace_back(x, y, ch);
        m_dead.push_back(false);
        return m_records.back();
    }
    if (m_index.next.size() == m_index.next.capacity())
        m_index.next.reserve(std::max(m_records.capacity(), m_index.next.size() + 1));
    // A new tile left empty by a later failure is harmless: it holds no position.
    STile& tile = m_index.tiles[TileKey(x, y)];
    if (FindSlot(tile, x, y) == kNoSlot)
        GrowTileFor(tile, tile.positions + 1);

    // With the room made above, nothing from here on allocates. The pushed 0 is a placeholder that
    // must exist before LinkRecord writes next[n].
    m_records.emplace_back(x, y, ch);
    m_dead.push_back(false);
    m_index.next.push_back(0);
    LinkRecord(m_index, tile, static_cast<std::uint32_t>(n));
    return m_records.back();
}

// Walks the used slots after the hole and moves back each entry whose home is not cyclically after
// the hole and up to its own slot, as a probe for it would stop at the hole. In 6 slots, with
// homes 4, 4 and 5 in slots 4, 5 and 0, erasing slot 4 moves the second entry to 4 and the third
// to 5, leaving slot 0 empty.
void CDrawing::EraseSlot(STile& tile, std::size_t hole) const {
    // Backward-shift deletion keeps every probe sequence unbroken without tombstones.
    const std::size_t size = tile.table.size();
    std::size_t j = hole;
    for (;;) {
        j = NextSlot(j, size);
        if (tile.table[j] == 0)
            break;
        const CDrawPos& last = m_records[tile.table[j] - 1];
        const std::size_t home = HomeSlot(tile, last.GetX(), last.GetY());
        const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!stays) {
            tile.table[hole] = tile.table[j];
            hole = j;
        }
    }
    tile.table[hole] = 0;
}

bool CDrawing::RemoveDrawPos(std::int32_t x, std::int32_t y) { return RemoveAt(x, y, nullptr); }

bool CDrawing::RemoveDrawPos(std::int32_t x, std::int32_t y, std::vector<std::uint32_t>& removed) {
    return RemoveAt(x, y, &removed);
}

bool CDrawing::RemoveAt(std::int32_t x, std::int32_t y, std::vector<std::uint32_t>* removed) {
    EnsureIndexes();
    const auto it = m_index.tiles.find(TileKey(x, y));
    if (it == m_index.tiles.end())
        return false;
    const std::size_t slot = FindSlot(it->second, x, y);
    if (slot == kNoSlot)
        return false;
    if (removed) {
        // Room for the ids first, so that running out of memory changes nothing.
        const std::uint32_t last = it->second.table[slot] - 1;
        std::size_t count = 1;
        for (std::uint32_t r = m_index.next[last]; r != last; r = m_index.next[r])
            ++count;
        if (removed->capacity() - removed->size() < count)
            removed->reserve(std::max(removed->size() + count, removed->capacity() * 2));
    }
    KillSlot(it, slot, removed);
    return true;
}

// Follows the ring from the first record to the last, so the ids come out in list order; count
// starts at 1 for the last, which is handled after the loop.
std::uint32_t CDrawing::KillSlot(std::unordered_map<std::uint64_t, STile>::iterator it, std::size_t slot,
                                 std::vector<std::uint32_t>* removed) {
    STile& tile = it->second;
    const std::uint32_t last = tile.table[slot] - 1;
    std::uint32_t r = m_index.next[last];
    std::uint32_t count = 1;
    for (; r != last; r = m_index.next[r], ++count) {
        m_dead[r] = true;
        if (removed)
            removed->push_back(r); // reserved by the caller: cannot throw
    }
    m_dead[last] = true;
    if (removed)
        removed->push_back(last);
    m_nDead += count;
    EraseSlot(tile, slot);
    --tile.positions;
    tile.records -= count;
    // After this erase tile refers to nothing, so no line below may use it.
    if (tile.positions == 0)
        m_index.tiles.erase(it);
    // The dead must pass both 4096 and the living: 5000 dead with 4999 living compacts, 5000 with
    // 5000 does not. Ids just put in removed no longer hold after a compaction.
    if (!m_bCompactionHeld && m_nDead > kCompactAfter && m_nDead > GetDrawPosCount())
        TryCompact();
    return count;
}

// The ids must share one position: only the first is used to find the tile, and room is made for
// one slot. The tile may have gone with its last position and is then made again. Whatever can
// throw comes before the first dead mark is cleared.
void CDrawing::Revive(std::span<const std::uint32_t> ids) {
    if (ids.empty())
        return;
    EnsureIndexes();
    const CDrawPos& first = m_records[ids.front()];
    STile& tile = m_index.tiles[TileKey(first.GetX(), first.GetY())];
    GrowTileFor(tile, tile.positions + 1);
    // The position is empty: linking in list order rebuilds its chain as it was.
    for (std::uint32_t id : ids) {
        m_dead[id] = false;
        LinkRecord(m_index, tile, id);
    }
    m_nDead -= ids.size();
}

// The index is found through the record's coordinates, so it is mended first and the record popped
// last.
void CDrawing::RemoveLast() {
    if (m_records.empty())
        return;
    const auto r = static_cast<std::uint32_t>(m_records.size() - 1);
    if (m_bIndexed) {
        const CDrawPos& rec = m_records[r];
        const auto it = m_index.tiles.find(TileKey(rec.GetX(), rec.GetY()));
        STile& tile = it->second;
        const std::size_t slot = FindSlot(tile, rec.GetX(), rec.GetY());
        // The newest record is the last of its position's chain.
        if (m_index.next[r] == r) {
            EraseSlot(tile, slot);
            --tile.positions;
        } else {
            // next[r] is the first of the chain; going round from there finds the record before r,
            // which becomes the last. If it is the only one left, it ends up pointing to itself.
            std::uint32_t before = m_index.next[r];
            while (m_index.next[before] != r)
                before = m_index.next[before];
            m_index.next[before] = m_index.next[r];
            tile.table[slot] = before + 1;
        }
        --tile.records;
        if (tile.positions == 0)
            m_index.tiles.erase(it);
        m_index.next.pop_back();
    }
    m_records.pop_back();
    m_dead.pop_back();
}

// Each id in keep must name a dead record and occur once, because m_nDead is set to the size of
// keep. With records 0 to 4, of which 1, 2 and 3 are dead, and keep holding 2, the new ids are 0,
// gone, 1, gone, 2.
std::vector<std::uint32_t> CDrawing::CompactKeeping(std::span<const std::uint32_t> keep) {
    std::vector<std::uint32_t> newIds(m_records.size(), kGoneId);
    CDrawing compact(m_nWidth, m_nHeight);
    const std::size_t kept = GetDrawPosCount() + keep.size();
    compact.m_records.reserve(kept + kept / 8);
    compact.m_dead.reserve(kept + kept / 8);
    std::size_t k = 0;
    for (std::size_t r = 0; r < m_records.size(); ++r) {
        while (k < keep.size() && keep[k] < r)
            ++k;
        const bool dead = m_dead[r];
        if (dead && (k == keep.size() || keep[k] != r))
            continue;
        newIds[r] = static_cast<std::uint32_t>(compact.m_records.size());
        compact.m_records.push_back(m_records[r]);
        compact.m_dead.push_back(dead);
    }
    // Set before MakeIndex, which looks at the dead marks only when this count is not zero.
    compact.m_nDead = keep.size();
    compact.m_bCompactionHeld = m_bCompactionHeld;
    compact.m_bIndexed = false;
    if (m_bIndexed) {
        compact.m_index = compact.MakeIndex();
        compact.m_bIndexed = true;
    }
    *this = std::move(compact);
    return newIds;
}

// The living keep their order but get new ids, and no map from old to new is given, so KillSlot
// calls this only while compaction is not held.
void CDrawing::TryCompact() {
    // The new list and index are made aside and swapped in; without the memory for them the
    // drawing simply keeps its dead records a while longer.
    try {
        CDrawing compact(m_nWidth, m_nHeight);
        compact.m_records.reserve(GetDrawPosCount());
        for (const CDrawPos& rec : Records())
            compact.m_records.push_back(rec);
        compact.m_dead.assign(compact.m_records.size(), false);
        compact.m_bCompactionHeld = m_bCompactionHeld;
        compact.m_bIndexed = false;
        if (m_bIndexed) {
            compact.m_index = compact.MakeIndex();
            compact.m_bIndexed = true;
        }
        *this = std::move(compact);
    } catch (const std::bad_alloc&) {
    }
}

// Dead records have no slot, so finding one means that a living record is there.
bool CDrawing::IsDrawPosAt(std::int32_t x, std::int32_t y) const {
    EnsureIndexes();
    const STile* tile = FindTile(x, y);
    return tile && FindSlot(*tile, x, y) != kNoSlot;
}

bool CDrawing::IsCharAt(std::int32_t x, std::int32_t y, char ch) const {
    EnsureIndexes();
    const STile* tile = FindTile(x, y);
    if (!tile)
        return false;
    const std::size_t slot = FindSlot(*tile, x, y);
    if (slot == kNoSlot)
        return false;
    // The latest record first: a pen going over its own stroke finds it at once.
    const std::uint32_t last = tile->table[slot] - 1;
    std::uint32_t r = last;
    do {
        if (m_records[r].GetChar() == ch)
            return true;
        r = m_index.next[r];
    } while (r != last);
    return false;
}

// Returns false when the caller should filter the whole list itself; true means that found is
// complete, though it may be empty.
bool CDrawing::CollectCornersIn(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                                CFoundIds& found) const {
    if (x0 >= x1 || y0 >= y1 || GetDrawPosCount() == 0)
        return true;
    EnsureIndexes();
    // Clamp to the 32-bit plane the records live in before turning pixels into tiles.
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    const std::int64_t tx0 = std::clamp(x0, lo, hi) >> kTileShift;
    const std::int64_t ty0 = std::clamp(y0, lo, hi) >> kTileShift;
    // The far edges lie outside the area, hence the - 1: x from 0 to 128 touches tile 0 alone.
    const std::int64_t tx1 = std::clamp(x1 - 1, lo, hi) >> kTileShift;
    const std::int64_t ty1 = std::clamp(y1 - 1, lo, hi) >> kTileShift;
    const std::uint64_t tileCount =
        static_cast<std::uint64_t>(tx1 - tx0 + 1) * static_cast<std::uint64_t>(ty1 - ty0 + 1);

    // Tests against the unclamped area, as edge tiles also hold positions outside it. Stepping
    // before adding yields each chain from its first record to its last.
    const auto collect = [&](const STile& tile) {
        for (std::uint32_t slot : tile.table) {
            if (slot == 0)
                continue;
            const std::uint32_t last = slot - 1;
            const CDrawPos& rec = m_records[last];
            if (rec.GetX() < x0 || rec.GetX() >= x1 || rec.GetY() < y0 || rec.GetY() >= y1)
                continue;
            std::uint32_t r = last;
            do {
                r = m_index.next[r];
                found.Add(r);
            } while (r != last);
        }
    };
    const auto forTilesUnder = [&](auto&& visit) {
        if (tileCount <= m_index.tiles.size()) {
            for (std::int64_t ty = ty0; ty <= ty1; ++ty)
                for (std::int64_t tx = tx0; tx <= tx1; ++tx) {
                    const auto it =
                        m_index.tiles.find(PackPair(static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)));
                    if (it != m_index.tiles.end())
                        visit(it->second);
                }
        } else {
            // The area spans more tiles than exist: walking the existing ones is cheaper.
            for (const auto& [key, tile] : m_index.tiles) {
                const auto tx = static_cast<std::int32_t>(key >> 32);
                const auto ty = static_cast<std::int32_t>(key & 0xffffffffU);
                if (tx >= tx0 && tx <= tx1 && ty >= ty0 && ty <= ty1)
                    visit(tile);
            }
        }
    };
    std::uint64_t near = 0;
    forTilesUnder([&](const STile& tile) { near += tile.records; });
    // near counts whole tiles, not just the area: of 1000 living records, 250 still go through the
    // index and 251 do not.
    if (near > GetDrawPosCount() / 4)
        return false; // most of the drawing is in view: one pass in list order beats sorting
    forTilesUnder(collect);
    // Each chain is in order by itself, but positions come in table order, so the ids need sorting
    // into list order.
    found.Sort();
    return true;
}

void CDrawing::AssignRecords(std::vector<CDrawPos>&& records) {
    if (records.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::bad_alloc();
    std::vector<bool> dead;
    dead.reserve(records.capacity()); // may throw: nothing has changed yet
    dead.resize(records.size(), false);
    m_records = std::move(records);
    m_dead = std::move(dead);
    m_nDead = 0;
    m_index = SIndex();
    m_bIndexed = false;
}

void CDrawing::BuildIndexes() const {
    if (m_bIndexed)
        return;
    SIndex index = MakeIndex(); // may throw: nothing has changed yet
    m_index = std::move(index);
    m_bIndexed = true;
}

// An index not yet built needs nothing here: MakeIndex sizes its links by the capacity of the
// list.
void CDrawing::Reserve(std::size_t count) {
    m_records.reserve(count);
    m_dead.reserve(count);
    if (m_bIndexed)
        m_index.next.reserve(count);
}

// An empty index fits an empty list, so it counts as built and later appends keep it up to date
// one by one.
void CDrawing::Clear() {
    m_records.clear();
    m_dead.clear();
    m_nDead = 0;
    m_index = SIndex();
    m_bIndexed = true;
}

std::size_t CDrawing::MemoryUsed() const {
    std::size_t bytes = m_records.capacity() * sizeof(CDrawPos) + m_dead.capacity() / 8 +
                        m_index.next.capacity() * sizeof(std::uint32_t);
    // Each tile costs a hash node (key, tile, next pointer) plus its slots.
    for (const auto& [key, tile] : m_index.tiles)
        bytes += tile.table.capacity() * sizeof(std::uint32_t) + sizeof(key) + sizeof(tile) + sizeof(void*);
    bytes += m_index.tiles.bucket_count() * sizeof(void*);
    return bytes;
}
