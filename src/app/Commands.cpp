#include "Commands.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array kCommandTable{
    SCommandInfo{ID_FILE_NEW, "&New\tCtrl+N", "New", "New", false},
    SCommandInfo{ID_FILE_OPEN, "&Open...\tCtrl+O", "Open", "Open", false},
    SCommandInfo{ID_FILE_CLOSE, "&Close", "Close", nullptr, false},
    SCommandInfo{ID_FILE_SAVE, "&Save\tCtrl+S", "Save", "Save", false},
    SCommandInfo{ID_FILE_SAVE_AS, "Save &As...", "Save As", nullptr, false},
    SCommandInfo{ID_EXPORT_TEXT, "Export as text", "Export as text", nullptr, false},
    SCommandInfo{ID_FILE_MRU_FILE1, "Recent File", "Recent File", nullptr, false},
    SCommandInfo{ID_APP_EXIT, "E&xit", "Exit", nullptr, false},
    SCommandInfo{ID_VIEW_TOOLBAR, "&Toolbar", "Toolbar", nullptr, true},
    SCommandInfo{ID_VIEW_STATUS_BAR, "&Status Bar", "Status Bar", nullptr, false},
    SCommandInfo{ID_WINDOW_NEW, "&New Window", "New Window", nullptr, false},
    SCommandInfo{ID_WINDOW_CASCADE, "&Cascade", "Cascade", nullptr, false},
    SCommandInfo{ID_WINDOW_TILE_HORZ, "&Tile", "Tile", nullptr, false},
    SCommandInfo{ID_WINDOW_ARRANGE, "&Arrange Icons", "Arrange Icons", nullptr, false},
    SCommandInfo{ID_CHARACTER, "Charater", "Charater", nullptr, false},
    SCommandInfo{ID_GRID, "Grid", "Grid", nullptr, false},
    SCommandInfo{ID_SKIN_DEVIOR, "Devior", "Devior", nullptr, false},
    SCommandInfo{ID_SKIN_FUTURALLL, "Futuralll", "Futuralll", nullptr, false},
    SCommandInfo{ID_SKIN_CORONA, "Corona", "Corona", nullptr, false},
    SCommandInfo{ID_SKIN_KROMO, "Kromo", "Kromo", nullptr, false},
    SCommandInfo{ID_SKIN_LOAD, "&Load", "Load", nullptr, false},
    SCommandInfo{ID_HELP_FINDER, "&Help Topics", "Help Topics", nullptr, false},
    SCommandInfo{ID_ONLINE, "&Online", "Online", nullptr, false},
    SCommandInfo{ID_APP_ABOUT, "&About Zorvane...", "About Zorvane", nullptr, false},
    SCommandInfo{ID_PEN, "Pen", "Pen", nullptr, true},
    SCommandInfo{ID_ERASER, "Eraser", "Eraser", nullptr, true},
    SCommandInfo{ID_HELP_BUTTON, "Help", "Help", "HELP", false},
    // Reached by keys only.
    SCommandInfo{ID_EDIT_UNDO, "Undo", "Undo", nullptr, false},
    SCommandInfo{ID_EDIT_CUT, "Cut", "Cut", nullptr, false},
    SCommandInfo{ID_EDIT_COPY, "Copy", "Copy", nullptr, false},
    SCommandInfo{ID_EDIT_PASTE, "Paste", "Paste", nullptr, false},
    SCommandInfo{ID_NEXT_PANE, "Next Pane", "Next Pane", nullptr, false},
    SCommandInfo{ID_PREV_PANE, "Previous Pane", "Previous Pane", nullptr, false},
    SCommandInfo{ID_CONTEXT_HELP, "Context Help", "Context Help", nullptr, false},
    SCommandInfo{ID_HELP, "Help", "Help", nullptr, false},
};

constexpr std::array kAcceleratorTable{
    SAccelerator{"Ctrl+N", ID_FILE_NEW},
    SAccelerator{"Ctrl+O", ID_FILE_OPEN},
    SAccelerator{"Ctrl+S", ID_FILE_SAVE},
    SAccelerator{"Ctrl+Z", ID_EDIT_UNDO},
    SAccelerator{"Ctrl+X", ID_EDIT_CUT},
    SAccelerator{"Ctrl+C", ID_EDIT_COPY},
    SAccelerator{"Ctrl+V", ID_EDIT_PASTE},
    SAccelerator{"Alt+Backspace", ID_EDIT_UNDO},
    SAccelerator{"Shift+Del", ID_EDIT_CUT},
    SAccelerator{"Ctrl+Ins", ID_EDIT_COPY},
    SAccelerator{"Shift+Ins", ID_EDIT_PASTE},
    SAccelerator{"F6", ID_NEXT_PANE},
    SAccelerator{"Shift+F6", ID_PREV_PANE},
    SAccelerator{"Shift+F1", ID_CONTEXT_HELP},
    SAccelerator{"F1", ID_HELP},
};

constexpr std::array kWindowKeyTable{
    SWindowKey{"Ctrl+F4", EWindowKey::Close},
    SWindowKey{"Ctrl+F6", EWindowKey::Next},
    SWindowKey{"Ctrl+Shift+F6", EWindowKey::Previous},
};

constexpr int S = kSeparator;

constexpr int kMainFile[] = {ID_FILE_NEW, ID_FILE_OPEN, S, ID_FILE_MRU_FILE1, S, ID_APP_EXIT};
constexpr int kViewMenu[] = {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR};
constexpr int kMainHelp[] = {ID_HELP_FINDER, S, ID_APP_ABOUT};

constexpr int kDocumentFile[] = {ID_FILE_NEW,       ID_FILE_OPEN,
                                 ID_FILE_CLOSE,     ID_FILE_SAVE,
                                 ID_FILE_SAVE_AS,   S,
                                 ID_EXPORT_TEXT,    S,
                                 ID_FILE_MRU_FILE1, S,
                                 ID_APP_EXIT,       S};
constexpr int kDocumentWindow[] = {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE};
constexpr int kDocumentOption[] = {ID_CHARACTER, ID_GRID};
constexpr int kDocumentSkin[] = {ID_SKIN_DEVIOR, ID_SKIN_FUTURALLL, ID_SKIN_CORONA, ID_SKIN_KROMO, S, ID_SKIN_LOAD};
constexpr int kDocumentHelp[] = {ID_HELP_FINDER, S, ID_ONLINE, S, ID_APP_ABOUT};

// The menu bar with no document window (menu 128).
const std::array kMainMenu{
    SMenuInfo{"&File", kMainFile},
    SMenuInfo{"&View", kViewMenu},
    SMenuInfo{"&Help", kMainHelp},
};

// The menu bar while a document window is active (menu 129).
const std::array kDocumentMenu{
    SMenuInfo{"&File", kDocumentFile},     SMenuInfo{"&View", kViewMenu},     SMenuInfo{"&Window", kDocumentWindow},
    SMenuInfo{"&Option", kDocumentOption}, SMenuInfo{"&Skin", kDocumentSkin}, SMenuInfo{"&Help", kDocumentHelp},
};

// Toolbar 128.
constexpr int kMainToolBar[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, S, ID_EXPORT_TEXT, S, ID_HELP_BUTTON};
// Toolbar 130.
constexpr int kCharacterToolBar[] = {ID_PEN, S, ID_ERASER, S, ID_PALETTE};

} // namespace

std::span<const SCommandInfo> AllCommands() { return kCommandTable; }

const SCommandInfo* FindCommand(int id) {
    const auto it =
        std::find_if(kCommandTable.begin(), kCommandTable.end(), [id](const SCommandInfo& c) { return c.id == id; });
    return it == kCommandTable.end() ? nullptr : &*it;
}

std::span<const SAccelerator> Accelerators() { return kAcceleratorTable; }

std::span<const SWindowKey> WindowKeys() { return kWindowKeyTable; }

std::span<const SMenuInfo> MainMenu() { return kMainMenu; }

std::span<const SMenuInfo> DocumentMenu() { return kDocumentMenu; }

std::span<const int> MainToolBar() { return kMainToolBar; }

std::span<const int> CharacterToolBar() { return kCharacterToolBar; }
