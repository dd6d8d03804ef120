#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>

// What an update handler says about a command: enabled or not, checked or not, shown or not, and
// the text of its menu item where that changes ("Undo Typing").
class CCmdUI {
public:
    void Enable(bool enable = true) { m_enabled = enable; }
    void SetCheck(bool check = true) {
        m_checked = check;
        m_bRadio = false;
    }
    // A pressed state shown as one of a group of radio buttons.
    void SetRadio(bool on = true) {
        m_checked = on;
        m_bRadio = true;
    }

    // The menu text with its mnemonic, without the shortcut.
    void SetText(const QString& text) { m_text = text; }
    // Whether its menu items show at all: a command that is hidden is disabled too.
    void Show(bool show = true) { m_visible = show; }

    std::optional<bool> m_enabled;
    std::optional<QString> m_text;
    std::optional<bool> m_checked;
    std::optional<bool> m_visible;
    bool m_bRadio = false;
};

// An object on the command route: a small map from command id to handler, and another to
// update handler.
class CCmdTarget {
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    bool HasCommandHandler(int id) const { return m_commands.contains(id); }
    bool HasUpdateHandler(int id) const { return m_updates.contains(id); }
    void RunCommand(int id) const { m_commands.at(id)(); }
    void RunUpdate(int id, CCmdUI& ui) const { m_updates.at(id)(ui); }

protected:
    void MapCommand(int id, Handler handler) { m_commands[id] = std::move(handler); }
    void MapUpdate(int id, UpdateHandler handler) { m_updates[id] = std::move(handler); }

private:
    std::unordered_map<int, Handler> m_commands;
    std::unordered_map<int, UpdateHandler> m_updates;
};
