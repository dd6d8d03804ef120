/*
 * Walks its targets in order, once for the state and once for the handler. Dispatch runs a command
 * only if QueryState finds it enabled. The route stores plain pointers, so the targets must
 * outlive it; null ones are dropped on construction, which lets the loops skip the check.
 */
#include "CommandRoute.h"

CCommandRoute::CCommandRoute(std::vector<const CCmdTarget*> targets) {
    for (const CCmdTarget* t : targets)
        if (t)
            m_targets.push_back(t);
}

SCommandState CCommandRoute::QueryState(int id) const {
    SCommandState state;
    CCmdUI ui;
    for (const CCmdTarget* t : m_targets) {
        if (t->HasUpdateHandler(id)) {
            t->RunUpdate(id, ui);
            // The search ends here even if the handler set nothing.
            break;
        }
    }
    if (ui.m_enabled) {
        state.enabled = *ui.m_enabled;
    } else {
        for (const CCmdTarget* t : m_targets)
            if (t->HasCommandHandler(id)) {
                state.enabled = true;
                break;
            }
    }
    state.visible = ui.m_visible;
    // An unset value does not equal false, so only an explicit hide disables.
    if (state.visible == false)
        state.enabled = false;
    state.checked = ui.m_checked;
    state.radio = ui.m_bRadio;
    state.text = ui.m_text;
    return state;
}

bool CCommandRoute::Dispatch(int id) const {
    if (!QueryState(id).enabled)
        return false;
    for (const CCmdTarget* t : m_targets)
        if (t->HasCommandHandler(id)) {
            t->RunCommand(id);
            return true;
        }
    return false;
}
