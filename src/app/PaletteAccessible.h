#pragma once

#include <QAccessibleWidget>

class QComboBox;

// The character palette as assistive technology sees it: a combo box named by its accessible
// name ("Palette") whose value is the chosen character, with the drop-down list as its child.
// The platform's own combo box would give the chosen character as the name as well.
class CPaletteAccessible : public QAccessibleWidget {
public:
    explicit CPaletteAccessible(QComboBox* palette);

    // Makes the palette (a combo box named "palette") answer with this interface.
    static void Install();

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* Palette() const;
};
