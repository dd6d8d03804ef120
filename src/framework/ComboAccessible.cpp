#include "ComboAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>

#include <algorithm>

namespace {

QAccessibleInterface* ComboFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(CNamedComboBox::staticMetaObject.className()))
        return new CComboAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

// The closed list keeps the current item selected, so its selected item is the current text too.
// Only an open list has a current item: a list view tells assistive technology that the focus is on
// its new current item, shown or not, and a screen reader would follow it into the hidden list.
void SelectCurrentItem(QComboBox* box) {
    QAbstractItemView* list = box->view();
    QItemSelectionModel* selection = list->selectionModel();
    if (!selection || box->currentIndex() < 0)
        return;
    const QModelIndex current = box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex());
    if (list->isVisible()) {
        if (list->currentIndex() != current || !selection->isSelected(current))
            selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        return;
    }
    if (selection->currentIndex().isValid())
        selection->clearCurrentIndex();
    if (!selection->isSelected(current))
        selection->select(current, QItemSelectionModel::ClearAndSelect);
}

} // namespace

CNamedComboBox::CNamedComboBox(const QString& accessibleName, QWidget* parent) : QComboBox(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(ComboFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(accessibleName);
    view()->setAccessibleName(accessibleName);
    // Every change of the text, by keys, by the list or by the program, is told to assistive
    // technology: as the value, the text and the list's selected item.
    connect(this, &QComboBox::currentTextChanged, this, [this, before = QString()](const QString& now) mutable {
        SelectCurrentItem(this);
        const QString previous = std::exchange(before, now);
        if (!QAccessible::isActive() || previous == now)
            return;
        QAccessibleTextUpdateEvent text(this, 0, previous, now);
        QAccessible::updateAccessibility(&text);
        QAccessibleValueChangeEvent value(this, now);
        QAccessible::updateAccessibility(&value);
    });
}

void CNamedComboBox::hidePopup() {
    QComboBox::hidePopup();
    // Later: the list hands its current item over as the choice once it is hidden.
    QMetaObject::invokeMethod(
        this, [this] { SelectCurrentItem(this); }, Qt::QueuedConnection);
}

CComboAccessible::CComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

QComboBox* CComboAccessible::Box() const { return static_cast<QComboBox*>(widget()); }

QList<QWidget*> CComboAccessible::Children() const {
    QList<QWidget*> children{Box()->view()};
    if (Box()->lineEdit())
        children.append(Box()->lineEdit());
    return children;
}

void* CComboAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString CComboAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return Box()->currentText();
    return QAccessibleWidget::text(t);
}

int CComboAccessible::childCount() const { return static_cast<int>(Children().size()); }

QAccessibleInterface* CComboAccessible::child(int index) const {
    const QList<QWidget*> children = Children();
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
}

int CComboAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return child ? static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
}

QStringList CComboAccessible::actionNames() const {
    return QStringList{QAccessibleActionInterface::showMenuAction()} + QAccessibleWidget::actionNames();
}

void CComboAccessible::doAction(const QString& actionName) {
    if (actionName != QAccessibleActionInterface::showMenuAction())
        return QAccessibleWidget::doAction(actionName);
    if (Box()->view()->isVisible())
        Box()->hidePopup();
    else
        Box()->showPopup();
}

void CComboAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

QString CComboAccessible::text(int startOffset, int endOffset) const {
    const QString all = Box()->currentText();
    const int size = static_cast<int>(all.size());
    startOffset = std::clamp(startOffset, 0, size);
    endOffset = endOffset < 0 ? size : std::clamp(endOffset, startOffset, size);
    return all.mid(startOffset, endOffset - startOffset);
}

int CComboAccessible::characterCount() const { return static_cast<int>(Box()->currentText().size()); }

QRect CComboAccessible::characterRect(int offset) const {
    const QString all = Box()->currentText();
    if (offset < 0 || offset >= all.size())
        return {};
    // The text is drawn from the left of the box's field.
    const QFontMetrics metrics = Box()->fontMetrics();
    const QRect field = Box()->rect().adjusted(3, 2, -3, -2);
    const int left = metrics.horizontalAdvance(all.left(offset));
    const QRect cell(field.left() + left, field.top(), metrics.horizontalAdvance(all.at(offset)), field.height());
    return QRect(Box()->mapToGlobal(cell.topLeft()), cell.size());
}

int CComboAccessible::offsetAtPoint(const QPoint& point) const {
    for (int offset = 0; offset < characterCount(); ++offset)
        if (characterRect(offset).contains(point))
            return offset;
    return -1;
}

QString CComboAccessible::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
