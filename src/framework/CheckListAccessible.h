#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QListWidget>

// A list of items with a check box each that assistive technology reads through CCheckListAccessible.
// (The platform's list gives its items no checkable state and tells nobody of a toggle.)
class CCheckList : public QListWidget {
    Q_OBJECT
public:
    explicit CCheckList(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// The list as assistive technology reads it: its items are check boxes, checked or not, each
// toggled by its action; a toggle is told as a change of the item's checked state.
class CCheckListAccessible : public QAccessibleWidget {
public:
    explicit CCheckListAccessible(CCheckList* list);
    ~CCheckListAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;

    QListWidget* List() const;

private:
    mutable QHash<int, QAccessible::Id> m_items; // one object per row, kept while the list lives
};
