#pragma once

#include "ZorvaneView.h"

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QPoint>
#include <QString>

#include <functional>

// The canvas as assistive technology reads it: a text of one line per grid row, the drawing as
// the export writes it at the current cell size but with LF line ends, and the cell cursor as
// its caret. The name is the document's title, the description the canvas size in cells. While
// the view's context menu is open it is the canvas's child.
class CCanvasAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CCanvasAccessible(CZorvaneView* view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // The text interface.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    CZorvaneView* View() const;
    QList<QWidget*> OpenMenus() const;
};

namespace CanvasAccessible {

// Makes every canvas view answer with CCanvasAccessible; once is enough, more is harmless.
void Install();
// The canvas's text for assistive technology.
QString Text(const CZorvaneView* view);
// The place in that text of the cell holding a canvas position on a grid; -1 when the export
// leaves it out.
int CellOffset(const CZorvaneView::SCellGrid& cells, const QPoint& corner);
// The caret: the place of the cell cursor; 0 when there is none.
int CellCursorOffset(const CZorvaneView* view, const CZorvaneView::SCellGrid& cells);
// The character the text shows for the cell holding a canvas position, while assistive
// technology listens; 0 otherwise, or when the cell is not in the text.
char CellText(const CZorvaneView* view, const CZorvaneView::SCellGrid& cells, const QPoint& corner);

// Whether anyone hears the canvas's events: assistive technology, or a listener a test installed.
bool IsListened();
// Sends an event of the canvas to assistive technology, or to the installed listener instead.
void Announce(QAccessibleEvent& event);
using Listener = std::function<void(QAccessibleEvent&)>;
void SetListener(Listener listener);

} // namespace CanvasAccessible
