#pragma once

#include "ZorvaneView.h"

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QPoint>
#include <QString>

#include <functional>
#include <string>
#include <vector>

// The canvas as assistive technology reads it: a text of one line per grid row, one character per
// whole cell as the export writes it at the current cell size, each line ended by an LF, and the
// cell cursor as its caret. The name is the document's title, the description the canvas size in
// cells. While the view's context menu is open it is the canvas's child.
// The text is made once and kept: every change of the drawing's cells brings it up to date cell by
// cell where the document says it changed, and any other change (a new drawing, the grid) has it
// made afresh when next asked.
// It is editable: assistive technology may write and erase through it as typing would. A row with
// no character reads as an empty line, so a screen reader says it is blank. Where the cell cursor
// is ("Zorvane1, row 2, column 5") is the canvas's label, which a screen reader speaks with the
// canvas when it comes to it and when asked where it is.
class CCanvasAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit CCanvasAccessible(CZorvaneView* view);
    ~CCanvasAccessible() override;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // The text interface.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    // A selection of cells is one range of the text for each of its rows.
    int selectionCount() const override;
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
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;

    // The editable-text interface: text goes in as typed from the offset's cell on, over what the
    // cells held; deleting erases the cells.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

    // Where the cell cursor is, in words: the label's text.
    QString PlaceText() const;
    // Tells assistive technology that the label's text changed.
    void PlaceChanged();

    // The kept text for a grid, made afresh first when it no longer holds.
    const std::string& KeptText(const CZorvaneView::SCellGrid& cells) const;
    // After the drawing changed records with corners in a rectangle since fromRevision: the kept
    // text, if made by then, brought up to date there; gives the cells whose text changed.
    struct SChange {
        int offset;
        char before;
        char after;
    };
    std::vector<SChange> CellsChanged(const CZorvaneView::SCellGrid& cells, const QRegion& corners,
                                      quint64 fromRevision);

private:
    CZorvaneView* View() const;
    QList<QWidget*> OpenMenus() const;
    // Whether the row holding an offset has no character.
    bool IsBlankRow(int offset) const;
    // Keys for the view, as a keyboard would press them.
    void PressKey(int key, const QString& text = {});
    void PutCursorAt(int offset);

    QAccessibleInterface* m_place = nullptr; // the label: registered with Qt, which deletes it

    // The text of a drawing at one of its revisions and on one grid; Latin-1 bytes.
    struct SKept {
        const CZorvaneDoc* doc = nullptr;
        quint64 revision = 0;
        int cellWidth = 0;
        int cellHeight = 0;
        int columns = 0;
        int rows = 0;
        bool made = false;
        std::string text;
        bool Holds(const CZorvaneDoc* document, quint64 atRevision, const CZorvaneView::SCellGrid& cells) const;
    };
    mutable SKept m_kept;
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
// Before the drawing changes, while assistive technology listens: the text is made now if it is
// not kept, so that the change can be told as what each cell was and became.
void KeepText(const CZorvaneView* view, const CZorvaneView::SCellGrid& cells);
// After the drawing changed records with corners in a rectangle (canvas pixels): the kept text
// follows, and assistive technology hears each cell whose text changed.
void CellsChanged(const CZorvaneView* view, const CZorvaneView::SCellGrid& cells, const QRegion& corners,
                  quint64 fromRevision);

// The view's selection of cells changed: assistive technology hears it as the text's selection.
void SelectionChanged(const CZorvaneView* view, const CZorvaneView::SCellGrid& cells);

// The label's text changed as the cell cursor moved.
void AnnouncePlace(const CZorvaneView* view);

// Whether anyone hears the canvas's events: assistive technology, or a listener a test installed.
bool IsListened();
// Sends an event of the canvas to assistive technology, or to the installed listener instead.
void Announce(QAccessibleEvent& event);
using Listener = std::function<void(QAccessibleEvent&)>;
void SetListener(Listener listener);

} // namespace CanvasAccessible
