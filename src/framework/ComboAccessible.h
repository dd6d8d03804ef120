#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QComboBox>

// A combo box that assistive technology reads through CComboAccessible; the program's combo boxes
// are made as this. (The platform answers for a plain QComboBox before any factory of ours is
// asked, so the box needs a class of its own.)
class CNamedComboBox : public QComboBox {
    Q_OBJECT
public:
    // accessibleName names the box and its drop-down list.
    explicit CNamedComboBox(const QString& accessibleName, QWidget* parent = nullptr);

    // The closed list keeps the choice selected but no current item, which would read as focused.
    void hidePopup() override;
};

// A combo box as assistive technology sees it: named by its accessible name (the platform's own
// combo box is named by its value), with the current text as its value, as its text (a text
// interface, which the accessibility bus carries where it drops a combo box's value) and as the
// selected item of its drop-down list, its first child. An editable box has its field as a second
// child.
class CComboAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CComboAccessible(QComboBox* box);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // The text interface: the current text, without selection.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QComboBox* Box() const;
    QList<QWidget*> Children() const;
};
