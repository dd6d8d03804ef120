/*
 * Keeps the constant tables that say what the program's commands are called, which keys reach them
 * and where they stand in menus and toolbars. The tables meet through the command id:
 * accelerators, menus and toolbars hold bare ids, and FindCommand turns an id into the row with
 * its texts. The document-window keys stand apart, as they carry an EWindowKey and no id. The
 * functions at the end give views of these arrays, so callers share one copy and free nothing. No
 * command runs here; a new one needs a row in the command table and an id wherever it should
 * appear.
 */
#include "Commands.h"

#include <algorithm>
#include <array>

namespace {

// Rows fill SCommandInfo by position, and five of the seven fields are plain strings, so a swapped
// text and name would still compile. The name is written out by hand: "&Open...\tCtrl+O" goes with
// "Open", without the ampersand, the dots and the shortcut, so a change to one needs a look at the
// other. The shortcut after the tab is wording for the menu; a changed key needs a change in
// kAcceleratorTable too. Just eight rows have a tooltip, so code must test toolTip for null. The
// array takes its size from its rows, so a new row needs no count.
constexpr std::array kCommandTable{
    SCommandInfo{
        ID_FILE_NEW, "&New\tCtrl+N", "New", "New", false,
        "Makes a new drawing: asks for the canvas size in pixels, then opens an empty canvas in a window of its own.",
        "commands.html#file-new"},
    SCommandInfo{ID_FILE_OPEN, "&Open...\tCtrl+O", "Open", "Open", false,
                 "Opens a saved drawing (.zvn) in a new window. A drawing already open comes to the front instead.",
                 "commands.html#file-open"},
    SCommandInfo{ID_FILE_RECOVER, "&Recover Drawings...", "Recover Drawings", nullptr, false,
                 "Offers again the recovery copies you kept with Later at start: the same question, to recover or "
                 "discard them now. Shown only while such copies wait.",
                 "commands.html#file-recover"},
    SCommandInfo{ID_FILE_CLOSE, "&Close", "Close", nullptr, false,
                 "Closes the active drawing with all its windows, asking first when it has unsaved changes.",
                 "commands.html#file-close"},
    SCommandInfo{ID_FILE_SAVE, "&Save\tCtrl+S", "Save", "Save", false,
                 "Saves the active drawing to its file, or asks for a name when it has none. The old file stays whole "
                 "until the new one is complete.",
                 "commands.html#file-save"},
    SCommandInfo{ID_FILE_SAVE_AS, "Save &As...", "Save As", nullptr, false,
                 "Saves the active drawing under a new name.", "commands.html#file-save-as"},
    SCommandInfo{ID_EXPORT_TEXT, "Export as text", "Export as text", nullptr, false,
                 "Writes the active drawing as plain text: one line per grid row, one character per cell, spaces for "
                 "empty cells.",
                 "commands.html#export"},
    SCommandInfo{ID_FILE_MRU_FILE1, "Recent File", "Recent File", nullptr, false,
                 "Opens a drawing you opened or saved lately. The list holds the last three, newest first.",
                 "commands.html#recent-files"},
    SCommandInfo{ID_APP_EXIT, "E&xit", "Exit", nullptr, false,
                 "Ends Zorvane, asking about each drawing with unsaved changes.", "commands.html#exit"},
    SCommandInfo{ID_VIEW_TOOLBAR, "&Toolbar", "Toolbar", nullptr, true,
                 "Shows or hides the main toolbar with New, Open, Save, Export as text and Help.",
                 "commands.html#view-toolbar"},
    SCommandInfo{ID_VIEW_STATUS_BAR, "&Status Bar", "Status Bar", nullptr, false,
                 "Zorvane has no status bar: this item does nothing.", "commands.html#view-status-bar"},
    SCommandInfo{ID_VIEW_ZOOM_IN, "Zoom &In\tCtrl++", "Zoom In", nullptr, false,
                 "Shows the active drawing larger, at the next zoom level up to 800%. Ctrl+= does the same, and "
                 "Ctrl with the wheel turned up zooms in about the point under the pointer.",
                 "drawing.html#zoom"},
    SCommandInfo{ID_VIEW_ZOOM_OUT, "Zoom &Out\tCtrl+-", "Zoom Out", nullptr, false,
                 "Shows the active drawing smaller, at the next zoom level down to 25%, so more of it fits in the "
                 "window. Ctrl with the wheel turned down zooms out about the point under the pointer.",
                 "drawing.html#zoom"},
    SCommandInfo{ID_VIEW_ACTUAL_SIZE, "&Actual Size\tCtrl+0", "Actual Size", nullptr, false,
                 "Shows the active drawing at 100%, one screen pixel for each pixel of the drawing.",
                 "drawing.html#zoom"},
    SCommandInfo{ID_VIEW_ZOOM_FIT, "&Fit Drawing in Window", "Fit Drawing in Window", nullptr, false,
                 "Chooses the largest zoom level at which the whole drawing fits in its window.", "drawing.html#zoom"},
    SCommandInfo{ID_WINDOW_NEW, "&New Window", "New Window", nullptr, false,
                 "Opens another window on the active drawing. What you draw in one shows in all.",
                 "commands.html#window-new"},
    SCommandInfo{ID_WINDOW_CASCADE, "&Cascade", "Cascade", nullptr, false,
                 "Lays the drawing windows over one another, each a little lower and to the right.",
                 "commands.html#window-cascade"},
    SCommandInfo{ID_WINDOW_TILE_HORZ, "&Tile", "Tile", nullptr, false,
                 "Gives each drawing window a full-width strip, one above the other.", "commands.html#window-tile"},
    SCommandInfo{ID_WINDOW_ARRANGE, "&Arrange Icons", "Arrange Icons", nullptr, false,
                 "Lines up the minimized drawing windows along the bottom.", "commands.html#window-arrange"},
    SCommandInfo{ID_CHARACTER, "Charater", "Charater", nullptr, false,
                 "Keeps a character of your choice for next time. It does not change the pen's character, which comes "
                 "from the palette.",
                 "commands.html#option-charater"},
    SCommandInfo{ID_GRID, "Grid", "Grid", nullptr, false,
                 "Shows or hides the grid lines and sets the cell size in pixels for every drawing window.",
                 "commands.html#option-grid"},
    SCommandInfo{ID_SKIN_DEVIOR, "Devior", "Devior", nullptr, false, "Gives frames and dialogs the Devior look.",
                 "commands.html#skins"},
    SCommandInfo{ID_SKIN_FUTURALLL, "Futuralll", "Futuralll", nullptr, false,
                 "Gives frames and dialogs the Futuralll look.", "commands.html#skins"},
    SCommandInfo{ID_SKIN_CORONA, "Corona", "Corona", nullptr, false,
                 "Gives frames and dialogs the Corona look, the one Zorvane starts with.", "commands.html#skins"},
    SCommandInfo{ID_SKIN_KROMO, "Kromo", "Kromo", nullptr, false, "Gives frames and dialogs the Kromo look.",
                 "commands.html#skins"},
    SCommandInfo{ID_SKIN_LOAD, "&Load", "Load", nullptr, false,
                 "Skins cannot be loaded from files: this item is always grayed.", "commands.html#skins"},
    SCommandInfo{ID_HELP_FINDER, "&Help Topics", "Help Topics", nullptr, false,
                 "Opens Zorvane's help window at its contents.", "commands.html#help-topics"},
    SCommandInfo{ID_ONLINE, "&Online", "Online", nullptr, false, "Opens Zorvane's web site in your web browser.",
                 "commands.html#online"},
    SCommandInfo{ID_APP_ABOUT, "&About Zorvane...", "About Zorvane", nullptr, false,
                 "Shows the program's name and version.", "commands.html#about"},
    SCommandInfo{
        ID_PEN, "Pen", "Pen", nullptr, true,
        "The pen: a click or a drag on the drawing stamps the palette's character into each cell under the pointer.",
        "drawing.html#pen"},
    SCommandInfo{ID_ERASER, "Eraser", "Eraser", nullptr, true,
                 "The eraser: a click or a drag on the drawing clears each cell under the pointer.",
                 "drawing.html#eraser"},
    SCommandInfo{ID_HELP_BUTTON, "Help", "Help", "HELP", false, "Opens Zorvane's help window at its contents.",
                 "commands.html#help-topics"},
    SCommandInfo{ID_EDIT_UNDO, "&Undo", "Undo", nullptr, false,
                 "Takes back the last step on the active drawing: a whole pen or eraser stroke, a run of typing. "
                 "Each window on the drawing shares its steps. Grayed when there is nothing to take back.",
                 "drawing.html#undo"},
    SCommandInfo{ID_EDIT_REDO, "&Redo", "Redo", nullptr, false,
                 "Brings back the step Undo took back last. A new change after Undo leaves nothing to bring back.",
                 "drawing.html#undo"},
    SCommandInfo{ID_EDIT_CUT, "Cu&t\tCtrl+X", "Cut", nullptr, false,
                 "Puts the selected cells on the clipboard and clears them, as one step. Grayed without a "
                 "selection.",
                 "clipboard.html#copy"},
    SCommandInfo{ID_EDIT_COPY, "&Copy\tCtrl+C", "Copy", nullptr, false,
                 "Puts the selected cells on the clipboard: as plain text for other programs, and with every "
                 "character they hold for Zorvane. Grayed without a selection.",
                 "clipboard.html#copy"},
    SCommandInfo{ID_EDIT_PASTE, "&Paste\tCtrl+V", "Paste", nullptr, false,
                 "Shows the clipboard's text over the drawing at the cell cursor, or at the selection's corner. "
                 "The arrow keys or a drag move it; Return or a click outside it places it, Escape drops it.",
                 "clipboard.html#paste"},
    SCommandInfo{ID_EDIT_DELETE, "&Delete\tDel", "Delete", nullptr, false,
                 "Clears the selected cells, as one step. Grayed without a selection.", "clipboard.html#copy"},
    SCommandInfo{ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A", "Select All", nullptr, false,
                 "Selects every cell of the drawing.", "clipboard.html#select"},
    SCommandInfo{ID_EDIT_PASTE_SPACES, "Paste &Spaces Over", "Paste Spaces Over", nullptr, true,
                 "When checked, the spaces of a paste clear the cells under them; when not, what lies under "
                 "them stays. Zorvane remembers the choice.",
                 "clipboard.html#paste"},
    SCommandInfo{ID_SELECT, "Select", "Select", "Select", true,
                 "The selection tool: a drag selects the cells between its ends. A drag inside the selection "
                 "moves its cells; with Ctrl, it copies them.",
                 "clipboard.html#select"},
    SCommandInfo{ID_LINE, "Line", "Line", "Line", true,
                 "The line tool: a drag draws a line from the cell where it starts to the cell where it ends, - | \\ "
                 "and / in the style list's first styles, the palette's character in its Palette character style. "
                 "Shift keeps it along a row, a column or a diagonal; a line that crosses a line makes +.",
                 "tools.html#line"},
    SCommandInfo{ID_RECTANGLE, "Rectangle", "Rectangle", "Rectangle", true,
                 "The rectangle tool: a drag draws a box from corner to corner in the style chosen in the style "
                 "list; edges that cross lines make +.",
                 "tools.html#rectangle"},
    SCommandInfo{ID_FILL, "Fill", "Fill", "Fill", true,
                 "The fill tool: a click gives the palette's character to the cell and to every cell joined to it "
                 "side by side that shows the same character; empty cells fill the same way.",
                 "tools.html#fill"},
    SCommandInfo{ID_BOX_AROUND_SELECTION, "Draw &Box Around Selection\tCtrl+B", "Draw Box Around Selection", nullptr,
                 false,
                 "Draws a rectangle in the style in force on the outer cells of the selection, as one step. Grayed "
                 "without a selection.",
                 "tools.html#keyboard"},
    SCommandInfo{ID_FILL_SELECTION, "F&ill Selection\tCtrl+Shift+F", "Fill Selection", nullptr, false,
                 "Gives every selected cell the palette's character, as one step. Grayed without a selection.",
                 "tools.html#keyboard"},
    SCommandInfo{ID_DRAW_LINE, "Draw &Line\tCtrl+L", "Draw Line", nullptr, false,
                 "Draws a line along a selection one row high or one column wide, in the style in force, as one "
                 "step. Grayed for any other selection.",
                 "tools.html#keyboard"},
    SCommandInfo{ID_NEXT_PANE, "Next Pane", "Next Pane", nullptr, false, "F6 does nothing in Zorvane.",
                 "keyboard.html#shortcuts"},
    SCommandInfo{ID_PREV_PANE, "Previous Pane", "Previous Pane", nullptr, false, "Shift+F6 does nothing in Zorvane.",
                 "keyboard.html#shortcuts"},
    SCommandInfo{ID_CONTEXT_HELP, "Context Help", "Context Help", nullptr, false,
                 "Explains the next control you click.", "commands.html#whats-this"},
    SCommandInfo{ID_HELP, "Help", "Help", nullptr, false,
                 "Opens the help window; in an open menu, at the page of the highlighted item.",
                 "contents.html#using-help"},
};

// A command may have several rows, but a key has one: Ctrl+Z and Alt+Backspace both give
// ID_EDIT_UNDO, and Ctrl++ and Ctrl+= both give ID_VIEW_ZOOM_IN. A key written twice would name
// two commands for one press. Keys are text, so a misspelt one still compiles. Next Pane, Previous
// Pane, Context Help and Help stand in none of the menu and toolbar arrays below, so losing their
// rows here would leave them in no table but the command table. Delete shows Del in its menu text
// but has no row, so this table does not claim that key.
constexpr std::array kAcceleratorTable{
    SAccelerator{"Ctrl+N", ID_FILE_NEW},
    SAccelerator{"Ctrl+O", ID_FILE_OPEN},
    SAccelerator{"Ctrl+S", ID_FILE_SAVE},
    SAccelerator{"Ctrl+Z", ID_EDIT_UNDO},
    SAccelerator{"Ctrl+X", ID_EDIT_CUT},
    SAccelerator{"Ctrl+C", ID_EDIT_COPY},
    SAccelerator{"Ctrl+V", ID_EDIT_PASTE},
    SAccelerator{"Alt+Backspace", ID_EDIT_UNDO},
    SAccelerator{"Ctrl+Shift+Z", ID_EDIT_REDO},
    SAccelerator{"Ctrl+Y", ID_EDIT_REDO},
    SAccelerator{"Shift+Del", ID_EDIT_CUT},
    SAccelerator{"Ctrl+Ins", ID_EDIT_COPY},
    SAccelerator{"Shift+Ins", ID_EDIT_PASTE},
    SAccelerator{"Ctrl+A", ID_EDIT_SELECT_ALL},
    SAccelerator{"F6", ID_NEXT_PANE},
    SAccelerator{"Shift+F6", ID_PREV_PANE},
    SAccelerator{"Shift+F1", ID_CONTEXT_HELP},
    SAccelerator{"F1", ID_HELP},
    SAccelerator{"Ctrl++", ID_VIEW_ZOOM_IN},
    SAccelerator{"Ctrl+=", ID_VIEW_ZOOM_IN},
    SAccelerator{"Ctrl+-", ID_VIEW_ZOOM_OUT},
    SAccelerator{"Ctrl+0", ID_VIEW_ACTUAL_SIZE},
    SAccelerator{"Ctrl+B", ID_BOX_AROUND_SELECTION},
    SAccelerator{"Ctrl+Shift+F", ID_FILL_SELECTION},
    SAccelerator{"Ctrl+L", ID_DRAW_LINE},
};

// Keep these keys out of kAcceleratorTable, where a command would take them first. F6 and Shift+F6
// do stand there, but with Ctrl held they are different keys, so Ctrl+F6 and Ctrl+Shift+F6 still
// reach the document windows.
constexpr std::array kWindowKeyTable{
    SWindowKey{"Ctrl+F4", EWindowKey::Close},
    SWindowKey{"Ctrl+F6", EWindowKey::Next},
    SWindowKey{"Ctrl+Shift+F6", EWindowKey::Previous},
};

// A short alias keeps the arrays below readable. Its value 0 lies in the same int range as the
// command ids, so no command may have the id 0, and a loop over an array must test for the
// separator before it asks FindCommand.
constexpr int S = kSeparator;

// Close, Save, Save As and Export as text are left out, since each acts on an active drawing.
// ID_FILE_MRU_FILE1 is a single entry for the whole recent list, and the separators on both sides
// keep that list a group of its own. ID_FILE_RECOVER is listed whether or not recovery copies
// wait, so hiding it falls to the code that shows the menu.
constexpr int kMainFile[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_RECOVER, S, ID_FILE_MRU_FILE1, S, ID_APP_EXIT};
// Zooming needs a drawing to act on, so this shorter menu stops after the two bars.
constexpr int kViewMenu[] = {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR};
// Starts with the entries of kViewMenu and adds the zoom group. The arrays are separate, so an
// item meant to show with and without a drawing must go into both.
constexpr int kDocumentView[] = {ID_VIEW_TOOLBAR,     ID_VIEW_STATUS_BAR, S, ID_VIEW_ZOOM_IN, ID_VIEW_ZOOM_OUT,
                                 ID_VIEW_ACTUAL_SIZE, ID_VIEW_ZOOM_FIT};
// Online is absent here and stands in kDocumentHelp, so the menu offers it only while a document
// window is active.
constexpr int kMainHelp[] = {ID_HELP_FINDER, S, ID_APP_ABOUT};

// Nine commands and four separators. The last entry is a separator, so a loop must not count on a
// command after each one, nor take the last entry for Exit.
constexpr int kDocumentFile[] = {ID_FILE_NEW,
                                 ID_FILE_OPEN,
                                 ID_FILE_RECOVER,
                                 ID_FILE_CLOSE,
                                 ID_FILE_SAVE,
                                 ID_FILE_SAVE_AS,
                                 S,
                                 ID_EXPORT_TEXT,
                                 S,
                                 ID_FILE_MRU_FILE1,
                                 S,
                                 ID_APP_EXIT,
                                 S};
// The array fixes places and nothing more: Cut, Copy, Delete and the three drawing entries stay
// listed even though their notes say they are grayed without a selection, so that state has to be
// set on the finished menu. Paste Spaces Over is the one checkable entry in this menu, so its
// check mark must follow the stored choice.
constexpr int kDocumentEdit[] = {ID_EDIT_UNDO,
                                 ID_EDIT_REDO,
                                 S,
                                 ID_EDIT_CUT,
                                 ID_EDIT_COPY,
                                 ID_EDIT_PASTE,
                                 ID_EDIT_DELETE,
                                 S,
                                 ID_EDIT_SELECT_ALL,
                                 S,
                                 ID_BOX_AROUND_SELECTION,
                                 ID_FILL_SELECTION,
                                 ID_DRAW_LINE,
                                 S,
                                 ID_EDIT_PASTE_SPACES};
// The ids are fixed at build time, so the open drawing windows, which the menu's note says are
// listed too, cannot stand here; their entries have to come from the code that fills the menu.
constexpr int kDocumentWindow[] = {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE};
// By their notes, neither entry is limited to the active drawing: Grid applies to every drawing
// window, and the other keeps a character for next time.
constexpr int kDocumentOption[] = {ID_CHARACTER, ID_GRID};
// All five rows have checkable false, so the command table asks for no check mark beside the look
// in force.
constexpr int kDocumentSkin[] = {ID_SKIN_DEVIOR, ID_SKIN_FUTURALLL, ID_SKIN_CORONA, ID_SKIN_KROMO, S, ID_SKIN_LOAD};
// Help Topics and About come first and last, as in kMainHelp; a change to either belongs in both
// arrays.
constexpr int kDocumentHelp[] = {ID_HELP_FINDER, S, ID_ONLINE, S, ID_APP_ABOUT};

// The menu bar with no document window (menu 128).
const std::array kMainMenu{
    SMenuInfo{"&File", "Makes, opens, saves and exports drawings, and ends Zorvane.", kMainFile},
    SMenuInfo{"&View", "Shows or hides the main toolbar.", kViewMenu},
    SMenuInfo{"&Help", "Help on Zorvane, and the program's version.", kMainHelp},
};

// The menu bar while a document window is active (menu 129).
const std::array kDocumentMenu{
    SMenuInfo{"&File", "Makes, opens, saves and exports drawings, and ends Zorvane.", kDocumentFile},
    SMenuInfo{"&Edit",
              "Takes back and brings back the steps made on the active drawing, and moves blocks of cells "
              "through the clipboard.",
              kDocumentEdit},
    SMenuInfo{"&View", "Shows or hides the main toolbar, and zooms the active drawing in and out.", kDocumentView},
    SMenuInfo{"&Window", "Opens, arranges and lists the drawing windows.", kDocumentWindow},
    SMenuInfo{"&Option", "The grid and cell size, and a character kept for you.", kDocumentOption},
    SMenuInfo{"&Skin", "Changes the look of frames and dialogs.", kDocumentSkin},
    SMenuInfo{"&Help", "This help, the web site, and the program's version.", kDocumentHelp},
};

// Toolbar 128.
constexpr int kMainToolBar[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, S, ID_EXPORT_TEXT, S, ID_HELP_BUTTON};
// Toolbar 130.
constexpr int kCharacterToolBar[] = {ID_PEN,       S, ID_ERASER, S, ID_SELECT, S, ID_LINE, S,
                                     ID_RECTANGLE, S, ID_FILL,   S, ID_PALETTE};

} // namespace

// Gives the rows in table order, including commands that no menu or toolbar array holds, such as
// Next Pane. ID_PALETTE has no row, because it marks the place of the palette and is not a
// command.
std::span<const SCommandInfo> AllCommands() { return kCommandTable; }

// Turns an id from the other tables into its row. The pointer aims into the constant table, so it
// stays valid until the program ends and must not be deleted. An id without a row gives null:
// ID_GRID stops at the row named "Grid", while ID_PALETTE from the character toolbar matches
// nothing. Code that walks a toolbar must therefore deal with the palette and the separators
// itself, or test the result.
const SCommandInfo* FindCommand(int id) {
    // The first match wins, so a second row with the same id would show up in AllCommands but
    // never be found here. An unknown id costs 51 comparisons, one for each row.
    const auto it =
        std::find_if(kCommandTable.begin(), kCommandTable.end(), [id](const SCommandInfo& c) { return c.id == id; });
    // The end iterator refers to no row, so it must be ruled out before the dereference. Taking
    // &*it gives a plain pointer even where the library's array iterator is a class.
    return it == kCommandTable.end() ? nullptr : &*it;
}

// A caller that wants all keys of a command must go through the whole span and not stop at the
// first match: ID_EDIT_PASTE sits at Ctrl+V and again at Shift+Ins.
std::span<const SAccelerator> Accelerators() { return kAcceleratorTable; }

// These rows hold no command id, so FindCommand does not apply; the caller acts on the EWindowKey
// instead.
std::span<const SWindowKey> WindowKeys() { return kWindowKeyTable; }

// Each of the three menus holds an inner span over its own id array. Those arrays last as long as
// the program, so a copied SMenuInfo stays usable.
std::span<const SMenuInfo> MainMenu() { return kMainMenu; }

// Seven menus that replace the three of MainMenu and do not add to them. Positions differ between
// the two, so look a menu up by more than its index: View is at 1 there and at 2 here.
std::span<const SMenuInfo> DocumentMenu() { return kDocumentMenu; }

// Five buttons and two separators. Export as text has a null toolTip in its row, unlike the other
// four.
std::span<const int> MainToolBar() { return kMainToolBar; }

// Thirteen entries: six tools, a separator after each, then the palette. All six tools are
// checkable in their rows, but which one is pressed is state that the tables do not hold.
std::span<const int> CharacterToolBar() { return kCharacterToolBar; }
