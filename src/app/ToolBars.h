#pragma once

#include <QToolBar>

#include <functional>
#include <span>

class QAction;

// The program's toolbars share the command actions with the menus; the buttons carry the
// toolbar pictures, and a command without a tooltip of its own shows none.
namespace ToolBars {

using ActionLookup = std::function<QAction*(int)>;

// Gives a toolbar the program's look and docking: movable by its gripper to any side, floatable.
void SetUp(QToolBar* bar, const QString& name);
// Adds the buttons of a toolbar table in order; stops at ID_PALETTE and gives its position in
// the table (or the table's size when there is none).
std::size_t AddButtons(QToolBar* bar, std::span<const int> table, const ActionLookup& actions);

} // namespace ToolBars
