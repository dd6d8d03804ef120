#include "Drawing.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

std::uint64_t Mix(std::uint64_t v) {
    // splitmix64's finaliser: neighbouring cells land far apart.
    v ^= v >> 30;
    v *= 0xbf58476d1ce4e5b9ULL;
    v ^= v >> 27;
    v *= 0x94d049bb133111ebULL;
    v ^= v >> 31;
    return v;
}

std::int32_t TileOf(std::int64_t pixel) {
    return static_cast<std::int32_t>(pixel >> CDrawing::kTileShift); // arithmetic shift: floor
}

std::uint64_t PackPair(std::int32_t a, std::int32_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

} // namespace

std::uint64_t CDrawing::PositionKey(std::int32_t x, std::int32_t y) { return PackPair(x, y); }

std::uint64_t CDrawing::TileKey(std::int32_t x, std::int32_t y) { return PackPair(TileOf(x), TileOf(y)); }

std::size_t CDrawing::HashSlot(std::uint64_t key) const {
    return static_cast<std::size_t>(Mix(key)) & (m_positionSlots.size() - 1);
}

const CDrawPos& CDrawing::AddDrawPos(std::int32_t x, std::int32_t y, char ch) {
    // Every step that can throw comes before the first change, so a failure leaves the drawing as it was.
    const std::size_t n = m_records.size();
    if (n >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::bad_alloc();
    if (m_records.size() == m_records.capacity())
        m_records.reserve(std::max<std::size_t>(16, m_records.capacity() * 2));
    if (m_dead.size() == m_dead.capacity())
        m_dead.reserve(std::max<std::size_t>(64, m_dead.capacity() * 2));
    if (!m_bIndexed) {
        m_records.emplace_back(x, y, ch);
        m_dead.push_back(false);
        return m_records.back();
    }
    GrowPositionIndexFor(GetDrawPosCount() + 1);
    auto& tile = m_tiles[TileKey(x, y)];
    tile.push_back(static_cast<std::uint32_t>(n));

    m_records.emplace_back(x, y, ch);
    m_dead.push_back(false);
    InsertPosition(static_cast<std::uint32_t>(n));
    return m_records.back();
}

bool CDrawing::RemoveDrawPos(std::int32_t x, std::int32_t y) {
    EnsureIndexes();
    if (m_positionSlots.empty())
        return false;
    const std::uint64_t key = PositionKey(x, y);
    const std::size_t mask = m_positionSlots.size() - 1;
    bool removed = false;
    for (;;) {
        std::size_t i = HashSlot(key);
        while (m_positionSlots[i] != 0) {
            const std::uint32_t r = m_positionSlots[i] - 1;
            if (PositionKey(m_records[r].GetX(), m_records[r].GetY()) == key)
                break;
            i = (i + 1) & mask;
        }
        if (m_positionSlots[i] == 0)
            break;
        m_dead[m_positionSlots[i] - 1] = true;
        ++m_nDead;
        ErasePositionSlot(i);
        removed = true;
    }
    if (m_nDead > 4096 && m_nDead > GetDrawPosCount())
        Compact();
    return removed;
}

template <class Match> bool CDrawing::AnyAt(std::int32_t x, std::int32_t y, Match match) const {
    EnsureIndexes();
    if (m_positionSlots.empty())
        return false;
    const std::size_t mask = m_positionSlots.size() - 1;
    for (std::size_t i = HashSlot(PositionKey(x, y)); m_positionSlots[i] != 0; i = (i + 1) & mask) {
        const CDrawPos& rec = m_records[m_positionSlots[i] - 1];
        if (rec.GetX() == x && rec.GetY() == y && match(rec))
            return true;
    }
    return false;
}

bool CDrawing::IsDrawPosAt(std::int32_t x, std::int32_t y) const {
    return AnyAt(x, y, [](const CDrawPos&) { return true; });
}

bool CDrawing::IsCharAt(std::int32_t x, std::int32_t y, char ch) const {
    return AnyAt(x, y, [ch](const CDrawPos& rec) { return rec.GetChar() == ch; });
}

const CDrawPos* CDrawing::GetDrawPos(std::size_t index) const {
    if (index >= GetDrawPosCount())
        return nullptr;
    if (m_nDead != 0)
        Compact();
    return &m_records[index];
}

std::span<const CDrawPos> CDrawing::Records() const {
    if (m_nDead != 0)
        Compact();
    return m_records;
}

void CDrawing::ForEach(const std::function<void(const CDrawPos&)>& fn) const {
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (!m_dead[i])
            fn(m_records[i]);
}

void CDrawing::ForEachCornerIn(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                               const std::function<void(const CDrawPos&)>& fn) const {
    if (x0 >= x1 || y0 >= y1 || GetDrawPosCount() == 0)
        return;
    EnsureIndexes();
    const auto inside = [&](const CDrawPos& r) {
        return r.GetX() >= x0 && r.GetX() < x1 && r.GetY() >= y0 && r.GetY() < y1;
    };
    // Clamp to the 32-bit plane the records live in before turning pixels into tiles.
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    const std::int64_t tx0 = std::clamp(x0, lo, hi) >> kTileShift;
    const std::int64_t ty0 = std::clamp(y0, lo, hi) >> kTileShift;
    const std::int64_t tx1 = std::clamp(x1 - 1, lo, hi) >> kTileShift;
    const std::int64_t ty1 = std::clamp(y1 - 1, lo, hi) >> kTileShift;
    const std::uint64_t tileCount =
        static_cast<std::uint64_t>(tx1 - tx0 + 1) * static_cast<std::uint64_t>(ty1 - ty0 + 1);

    std::vector<std::uint32_t> found;
    const auto collect = [&](const std::vector<std::uint32_t>& ids) {
        for (std::uint32_t id : ids)
            if (!m_dead[id] && inside(m_records[id]))
                found.push_back(id);
    };
    if (tileCount <= m_tiles.size()) {
        for (std::int64_t ty = ty0; ty <= ty1; ++ty)
            for (std::int64_t tx = tx0; tx <= tx1; ++tx) {
                auto it = m_tiles.find(PackPair(static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)));
                if (it != m_tiles.end())
                    collect(it->second);
            }
    } else {
        // The area spans more tiles than exist: walking the existing ones is cheaper.
        for (const auto& [key, ids] : m_tiles) {
            const auto tx = static_cast<std::int32_t>(key >> 32);
            const auto ty = static_cast<std::int32_t>(key & 0xffffffffU);
            if (tx >= tx0 && tx <= tx1 && ty >= ty0 && ty <= ty1)
                collect(ids);
        }
    }
    if (found.size() > GetDrawPosCount() / 4) {
        // Most of the drawing is in view: one pass in list order beats sorting.
        for (std::size_t i = 0; i < m_records.size(); ++i)
            if (!m_dead[i] && inside(m_records[i]))
                fn(m_records[i]);
        return;
    }
    std::sort(found.begin(), found.end());
    for (std::uint32_t id : found)
        fn(m_records[id]);
}

void CDrawing::AssignRecords(std::vector<CDrawPos>&& records) {
    if (records.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::bad_alloc();
    std::vector<bool> dead(records.size(), false); // may throw: nothing has changed yet
    m_records = std::move(records);
    m_dead = std::move(dead);
    m_nDead = 0;
    m_positionSlots.clear();
    m_tiles.clear();
    m_bIndexed = false;
}

void CDrawing::BuildIndexes() const {
    if (m_bIndexed)
        return;
    try {
        std::size_t size = 16;
        while (GetDrawPosCount() * 4 > size * 3)
            size *= 2;
        RebuildPositionIndex(size);
        RebuildTiles();
        m_bIndexed = true;
    } catch (...) {
        m_positionSlots.clear();
        m_tiles.clear();
        throw;
    }
}

void CDrawing::Reserve(std::size_t count) {
    m_records.reserve(count);
    m_dead.reserve(count);
    if (m_bIndexed)
        GrowPositionIndexFor(count);
}

void CDrawing::Clear() {
    m_records.clear();
    m_dead.clear();
    m_nDead = 0;
    m_positionSlots.clear();
    m_tiles.clear();
    m_bIndexed = true;
}

std::size_t CDrawing::MemoryUsed() const {
    std::size_t bytes =
        m_records.capacity() * sizeof(CDrawPos) + m_dead.capacity() / 8 + m_positionSlots.capacity() * sizeof(Slot);
    // Each tile costs a hash node (key, vector, next pointer) plus its id list.
    for (const auto& [key, ids] : m_tiles)
        bytes += ids.capacity() * sizeof(std::uint32_t) + sizeof(key) + sizeof(ids) + 2 * sizeof(void*);
    bytes += m_tiles.bucket_count() * sizeof(void*);
    return bytes;
}

void CDrawing::GrowPositionIndexFor(std::size_t liveCount) {
    std::size_t size = m_positionSlots.size();
    if (size != 0 && liveCount * 4 <= size * 3)
        return;
    if (size == 0)
        size = 16;
    while (liveCount * 4 > size * 3)
        size *= 2;
    RebuildPositionIndex(size);
}

void CDrawing::RebuildPositionIndex(std::size_t slotCount) const {
    std::vector<Slot> slots(slotCount, 0); // may throw: the old index stays in place
    m_positionSlots.swap(slots);
    // The slots of a large drawing lie far apart in memory: fetching a few records ahead lets
    // the cache misses overlap instead of following one another.
    constexpr std::size_t kAhead = 16;
    const std::size_t n = m_records.size();
    for (std::size_t r = 0; r < n; ++r) {
        if (r + kAhead < n) {
            const CDrawPos& next = m_records[r + kAhead];
            __builtin_prefetch(&m_positionSlots[HashSlot(PositionKey(next.GetX(), next.GetY()))], 1);
        }
        if (!m_dead[r])
            InsertPosition(static_cast<std::uint32_t>(r));
    }
}

void CDrawing::InsertPosition(std::uint32_t record) const {
    const std::size_t mask = m_positionSlots.size() - 1;
    std::size_t i = HashSlot(PositionKey(m_records[record].GetX(), m_records[record].GetY()));
    while (m_positionSlots[i] != 0)
        i = (i + 1) & mask;
    m_positionSlots[i] = record + 1;
}

void CDrawing::ErasePositionSlot(std::size_t hole) {
    // Backward-shift deletion keeps every probe sequence unbroken without tombstones.
    const std::size_t mask = m_positionSlots.size() - 1;
    std::size_t j = hole;
    for (;;) {
        j = (j + 1) & mask;
        if (m_positionSlots[j] == 0)
            break;
        const CDrawPos& rec = m_records[m_positionSlots[j] - 1];
        const std::size_t home = HashSlot(PositionKey(rec.GetX(), rec.GetY()));
        const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!stays) {
            m_positionSlots[hole] = m_positionSlots[j];
            hole = j;
        }
    }
    m_positionSlots[hole] = 0;
}

void CDrawing::Compact() const {
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (!m_dead[i])
            m_records[out++] = m_records[i];
    m_records.resize(out);
    m_dead.assign(out, false);
    m_nDead = 0;
    RebuildIndexes();
}

void CDrawing::RebuildIndexes() const {
    if (!m_bIndexed)
        return;
    RebuildPositionIndex(m_positionSlots.size());
    RebuildTiles();
}

void CDrawing::RebuildTiles() const {
    m_tiles.clear();
    // Neighbouring records mostly share a tile: look the tile up only when it changes.
    std::uint64_t lastKey = 0;
    std::vector<std::uint32_t>* last = nullptr;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const std::uint64_t key = TileKey(m_records[i].GetX(), m_records[i].GetY());
        if (!last || key != lastKey) {
            last = &m_tiles[key];
            lastKey = key;
        }
        last->push_back(static_cast<std::uint32_t>(i));
    }
}
