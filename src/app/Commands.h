#pragma once

#include "framework/CommandIds.h"

#include <span>

// One command of the program: the id and how menus, toolbars and screen readers present it.
struct SCommandInfo {
    int id;
    const char* text;      // menu text as the menus show it, mnemonic and "\t" shortcut included
    const char* name;      // accessible name (the text without mnemonic and shortcut)
    const char* toolTip;   // nullptr: the command shows no tooltip
    bool checkable;        // shows a check mark or a pressed state
    const char* whatsThis; // the note Shift+F1 shows for the command's menu items and buttons
    const char* topic;     // its page of the guide ("file.html#section"), opened by F1 in a menu
};

std::span<const SCommandInfo> AllCommands();
const SCommandInfo* FindCommand(int id);

// Accelerator table: in force with or without a document window.
struct SAccelerator {
    const char* keys; // QKeySequence portable text
    int id;
};
std::span<const SAccelerator> Accelerators();

// The document-window keys, translated after the accelerator table: a key that the table uses
// keeps its command there. They act on the document windows, not through the command route.
enum class EWindowKey { Close, Next, Previous };
struct SWindowKey {
    const char* keys; // QKeySequence portable text
    EWindowKey key;
};
std::span<const SWindowKey> WindowKeys();

// Menu tables. kSeparator stands for a separator; ID_FILE_MRU_FILE1 is the place of the
// recent-file entries ("Recent File" while the list is empty).
inline constexpr int kSeparator = 0;

struct SMenuInfo {
    const char* title;
    const char* whatsThis; // the note Shift+F1 shows for the menu's title
    std::span<const int> items;
};

std::span<const SMenuInfo> MainMenu();     // no document window active
std::span<const SMenuInfo> DocumentMenu(); // a document window active

// Toolbar tables, buttons in order; kSeparator for a separator. ID_PALETTE is the place of the
// character palette on the character toolbar.
std::span<const int> MainToolBar();      // toolbar 128
std::span<const int> CharacterToolBar(); // toolbar 130
