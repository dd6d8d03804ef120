/*
 * Gives the combo box named "palette" an accessible interface of its own, which Qt obtains through
 * the factory that Install() registers. Assistive tools read the current entry as its value, find
 * the popup's list view as its one child, and can open or close the popup.
 */
#include "PaletteAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QComboBox>

namespace {

QAccessibleInterface* PaletteFactory(const QString&, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    if (box && box->objectName() == QLatin1String("palette"))
        return new CPaletteAccessible(box);
    // Null lets Qt go on to its other factories, so other widgets keep their usual interfaces.
    return nullptr;
}

} // namespace

CPaletteAccessible::CPaletteAccessible(QComboBox* palette) : QAccessibleWidget(palette, QAccessible::ComboBox) {}

void CPaletteAccessible::Install() {
    // The static initialiser runs on the first call only; later calls register nothing.
    static const bool installed = [] {
        QAccessible::installFactory(PaletteFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// The cast holds because the constructor takes nothing but a QComboBox.
QComboBox* CPaletteAccessible::Palette() const { return static_cast<QComboBox*>(widget()); }

QString CPaletteAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return Palette()->currentText();
    return QAccessibleWidget::text(t);
}

int CPaletteAccessible::childCount() const { return 1; }

QAccessibleInterface* CPaletteAccessible::child(int index) const {
    return index == 0 ? QAccessible::queryAccessibleInterface(Palette()->view()) : nullptr;
}

int CPaletteAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return child && child->object() == Palette()->view() ? 0 : -1;
}

QStringList CPaletteAccessible::actionNames() const {
    return QStringList{QAccessibleActionInterface::showMenuAction()} + QAccessibleWidget::actionNames();
}

void CPaletteAccessible::doAction(const QString& actionName) {
    if (actionName != QAccessibleActionInterface::showMenuAction())
        return QAccessibleWidget::doAction(actionName);
    // One action toggles: a visible list means the popup is open, so it closes.
    if (Palette()->view()->isVisible())
        Palette()->hidePopup();
    else
        Palette()->showPopup();
}
