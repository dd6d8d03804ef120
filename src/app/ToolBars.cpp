#include "ToolBars.h"

#include "Commands.h"
#include "ToolBarImages.h"

#include <QAction>
#include <QEvent>
#include <QToolButton>

namespace {

// A tool button shows its action's text as a tooltip when the action has none; these buttons show
// no tooltip at all.
class CNoToolTipFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace ToolBars {

void SetUp(QToolBar* bar, const QString& name) {
    bar->setObjectName(name);
    bar->setAccessibleName(bar->windowTitle());
    bar->setMovable(true);
    bar->setFloatable(true);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    bar->setIconSize(QSize(ToolBarImages::kWidth, ToolBarImages::kHeight));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // No menu of toolbars on a right click: the character toolbar is not shown or hidden by menu.
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The button that shows the tools a short toolbar has no room for is the toolbar's own.
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More tools"));
}

std::size_t AddButtons(QToolBar* bar, std::span<const int> table, const ActionLookup& actions) {
    auto* noToolTip = new CNoToolTipFilter(bar);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int id = table[i];
        if (id == ID_PALETTE)
            return i;
        if (id == kSeparator) {
            bar->addSeparator();
            continue;
        }
        QAction* action = actions(id);
        if (!action)
            continue;
        if (action->icon().isNull()) {
            action->setIcon(ToolBarImages::Icon(id));
            action->setIconVisibleInMenu(false); // the menus show text only
        }
        bar->addAction(action);
        QWidget* button = bar->widgetForAction(action);
        button->setFocusPolicy(Qt::TabFocus); // the buttons join the tab chain; Space presses them
        const SCommandInfo* info = FindCommand(id);
        button->setAccessibleName(QString::fromUtf8(info ? info->name : ""));
        if (!info || !info->toolTip)
            button->installEventFilter(noToolTip);
    }
    return table.size();
}

} // namespace ToolBars
