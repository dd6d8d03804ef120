#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where the Window menu's Cascade and Tile put the document windows, in the MDI area's
// coordinates. Pure geometry: the main frame gathers the windows and applies the result.
namespace WindowArrange {

// One document window as an arrangement sees it.
struct SWindow {
    QSize size;    // its size now
    QSize content; // the size that shows its whole canvas
    QSize minimum; // the least its frame can take: the title bar and its buttons
};

// Diagonally from the top-left corner, each window one step right and down from the one before,
// in the order given (the last ends on top). A window keeps its size where it fits the area at its
// place, and is otherwise cut to the area there. A window whose whole canvas the area could show,
// but not at its step, starts a new diagonal from the top-left corner, so no window is cut below
// its canvas while the area has room for it.
QList<QRect> Cascade(const QSize& area, const QList<SWindow>& windows, int step);

// A new window at offset: one step of such a diagonal, its size its whole canvas where the area
// has room for it there and the area's room at its place otherwise. offset comes back as the
// new window's offset, which is 0 where the diagonal has started again.
QRect PlaceNew(const QSize& area, const SWindow& window, int& offset);

// How far to scroll along one side so that an item from nearEdge to farEdge (exclusive) shows in
// room: not at all where it shows, else just enough, its near edge first where it is larger.
int ScrollToShow(int nearEdge, int farEdge, int room);

// One above the other, each the area's width, together the area's height. Where the area has
// room, no window is lower than its content; where it has not, those with the most content share
// what is left evenly.
QList<QRect> TileOneAboveTheOther(const QSize& area, const QList<SWindow>& windows);

} // namespace WindowArrange
