/*
 * Gives each row of a list widget an accessible object of its own, though rows are no widgets. The
 * list's interface creates these objects on demand, registers them with Qt and keeps their ids by
 * row until it is destroyed. A row object stores only its list and row number and reads the item
 * afresh on each call. Changes travel the other way: the widget's itemChanged handler and
 * focusInEvent send events that lead back to the row's object.
 */
#include "CheckListAccessible.h"

#include <QAccessibleActionInterface>

namespace {

// One item of the list: a check box named by the item's text.
class CCheckItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CCheckItemAccessible(CCheckListAccessible* list, int row) : m_list(list), m_row(row) {}

    // Turns false once the list has fewer rows than this one needs, as item() then gives null.
    bool isValid() const override { return m_list->isValid() && Item() != nullptr; }
    // A list item is not a QObject, so Qt cannot find this interface through an object; it has to
    // be registered by hand.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_list; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        const QListWidgetItem* item = Item();
        return item && t == QAccessible::Name ? item->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const QListWidgetItem* item = Item();
        if (!item)
            return {};
        // The item's rectangle is in viewport coordinates, while assistive technology expects
        // screen coordinates.
        const QRect place = m_list->List()->visualItemRect(item);
        return QRect(m_list->List()->viewport()->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State st;
        const QListWidgetItem* item = Item();
        if (!item)
            return st;
        QListWidget* list = m_list->List();
        st.checkable = true;
        st.checked = item->checkState() == Qt::Checked;
        st.focusable = true;
        st.selectable = true;
        st.selected = item->isSelected();
        st.focused = list->hasFocus() && list->currentItem() == item;
        // An item scrolled out of the viewport counts as invisible, even though the list itself
        // shows.
        st.invisible = !list->isVisible() || !list->viewport()->rect().intersects(list->visualItemRect(item));
        return st;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& actionName) override {
        // Setting the check state emits itemChanged, and the handler in CCheckList's constructor
        // then reports the toggle, so nothing is sent from here. A partially checked item becomes
        // checked.
        if (QListWidgetItem* item = Item(); item && actionName == toggleAction())
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Looked up by row each time, never stored: after an insertion at row 0, the object for row 0
    // describes the new item. Null when the row is gone, so callers must check.
    QListWidgetItem* Item() const { return m_list->List()->item(m_row); }

    CCheckListAccessible* m_list;
    int m_row;
};

QAccessibleInterface* CheckListFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(CCheckList::staticMetaObject.className()))
        return new CCheckListAccessible(static_cast<CCheckList*>(object));
    return nullptr;
}

} // namespace

CCheckList::CCheckList(QWidget* parent) : QListWidget(parent) {
    // A static initialiser runs once, so the factory is installed with the first list and not
    // again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(CheckListFactory);
        return true;
    }();
    Q_UNUSED(installed);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!QAccessible::isActive())
            return;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
        QAccessibleInterface* checkBox = list ? list->child(row(item)) : nullptr;
        if (!checkBox)
            return;
        // The bits set here say which states changed, not their new values: checked is true for an
        // unchecking too, and the reader asks state() for the result.
        QAccessible::State toggled;
        toggled.checked = true;
        QAccessibleStateChangeEvent event(checkBox, toggled);
        QAccessible::updateAccessibility(&event);
    });
}

void CCheckList::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    // The focus is on the current item, which a screen reader then reads with its state. The list's
    // own focus is told once this event is over; told now, the item would be taken for stale.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked when the queued call runs, since by then the focus may have moved on or the
            // list may be empty.
            if (QAccessible::isActive() && hasFocus() && currentRow() >= 0) {
                QAccessibleEvent focus(this, QAccessible::Focus);
                // The child number is the row, which Qt resolves through
                // CCheckListAccessible::child().
                focus.setChild(currentRow());
                QAccessible::updateAccessibility(&focus);
            }
        },
        Qt::QueuedConnection);
}

CCheckListAccessible::CCheckListAccessible(CCheckList* list) : QAccessibleWidget(list, QAccessible::List) {}

CCheckListAccessible::~CCheckListAccessible() {
    // These interfaces have no QObject whose end would make Qt drop them, and each holds a pointer
    // to this list, so they must go with it.
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

QListWidget* CCheckListAccessible::List() const { return static_cast<QListWidget*>(widget()); }

int CCheckListAccessible::childCount() const { return List()->count(); }

QAccessibleInterface* CCheckListAccessible::child(int index) const {
    if (index < 0 || index >= List()->count())
        return nullptr;
    // Made at the first request and reused after that: one row keeps one id and one pointer, which
    // indexOfChild() relies on when it compares pointers.
    if (!m_items.contains(index))
        m_items.insert(index, QAccessible::registerAccessibleInterface(
                                  new CCheckItemAccessible(const_cast<CCheckListAccessible*>(this), index)));
    return QAccessible::accessibleInterface(m_items.value(index));
}

// Finds only objects that child() has already made; any other interface gives -1.
int CCheckListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    return -1;
}

QAccessibleInterface* CCheckListAccessible::focusChild() const {
    // The current row is -1 when there is no current item, and then no child has the focus.
    return List()->hasFocus() && List()->currentRow() >= 0 ? child(List()->currentRow()) : nullptr;
}
