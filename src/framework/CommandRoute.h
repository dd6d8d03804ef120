#pragma once

#include "CmdTarget.h"

#include <optional>
#include <vector>

// The state of one command as its menu item or toolbar button should show it.
struct SCommandState {
    bool enabled = false;
    std::optional<bool> checked;
    bool radio = false;
    std::optional<QString> text;
    std::optional<bool> visible; // none: the item keeps whatever showing it has
};

// An ordered list of command targets. A command goes to the first target that has a handler for
// it; its state comes from the first target with an update handler, and where that sets no
// enabled state (or none has one), the command is enabled exactly when some target handles it. A
// command its update handler hides is disabled whatever else it says.
class CCommandRoute {
public:
    CCommandRoute() = default;
    explicit CCommandRoute(std::vector<const CCmdTarget*> targets);

    SCommandState QueryState(int id) const;
    // Asks the state once more, then runs the first handler. False when the command was dropped.
    bool Dispatch(int id) const;

private:
    std::vector<const CCmdTarget*> m_targets;
};
