#include "WindowArrange.h"

#include <algorithm>
#include <numeric>

namespace WindowArrange {

namespace {

// The least a window may be cut to along one side at a step of a diagonal: its content where the
// area can show it whole, else only its frame's minimum (it is cut to the area at its place).
int LeastLength(int content, int area, int minimum) { return std::max(content <= area ? content : 0, minimum); }

// Shares total out: each gets what it wants while an even share of what is left allows, those
// wanting less first; room left over when every want is met goes out evenly.
QList<int> ShareOut(int total, const QList<int>& wanted) {
    const auto count = static_cast<int>(wanted.size());
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&wanted](int a, int b) { return wanted.at(a) < wanted.at(b); });
    QList<int> shares(count, 0);
    int remaining = total;
    for (int left = count; int index : order) {
        const int share = std::min(wanted.at(index), remaining / left--);
        shares[index] = share;
        remaining -= share;
    }
    for (int i = 0; i < count && remaining > 0; ++i) {
        const int extra = remaining / (count - i);
        shares[i] += extra;
        remaining -= extra;
    }
    return shares;
}

// One step of a diagonal: the window at offset, or at the top-left corner where it would not fit
// there; offset comes back as the place taken.
QRect CascadeStep(const QSize& area, const SWindow& window, int& offset) {
    const int leastWidth = LeastLength(window.content.width(), area.width(), window.minimum.width());
    const int leastHeight = LeastLength(window.content.height(), area.height(), window.minimum.height());
    if (offset > 0 && (offset + leastWidth > area.width() || offset + leastHeight > area.height()))
        offset = 0;
    const int width = std::max(std::min(window.size.width(), area.width() - offset), window.minimum.width());
    const int height = std::max(std::min(window.size.height(), area.height() - offset), window.minimum.height());
    return QRect(offset, offset, width, height);
}

} // namespace

QList<QRect> Cascade(const QSize& area, const QList<SWindow>& windows, int step) {
    QList<QRect> placed;
    int offset = 0;
    for (const SWindow& window : windows) {
        placed.append(CascadeStep(area, window, offset));
        offset += step;
    }
    return placed;
}

QRect PlaceNew(const QSize& area, const SWindow& window, int& offset) {
    const SWindow whole{window.content, window.content, window.minimum};
    return CascadeStep(area, whole, offset);
}

int ScrollToShow(int nearEdge, int farEdge, int room) {
    if (nearEdge < 0)
        return nearEdge;
    return std::min(std::max(0, farEdge - room), nearEdge);
}

QList<QRect> TileOneAboveTheOther(const QSize& area, const QList<SWindow>& windows) {
    QList<int> wanted;
    for (const SWindow& window : windows)
        wanted.append(window.content.height());
    const QList<int> heights = ShareOut(area.height(), wanted);
    QList<QRect> placed;
    int top = 0;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const int height = std::max(heights.at(i), windows.at(i).minimum.height());
        placed.append(QRect(0, top, std::max(area.width(), windows.at(i).minimum.width()), height));
        top += height;
    }
    return placed;
}

} // namespace WindowArrange
