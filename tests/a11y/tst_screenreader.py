#!/usr/bin/env python3
"""What a screen reader reads of Zorvane over the accessibility bus: the palette's character, a
name on every control of the main window and the dialogs, and the help window's page with links
it can follow. Run inside a11y_session.py, with ZORVANE_PROGRAM naming the program."""

import unittest

import os
import tempfile

from zorvane_a11y import (ProgramTest, centre, describe, find, find_named, open_with_launcher, press, role, showing,
                          text_of, wait_for, walk, write_png)

# Controls a user reaches or reads; each of them needs a name. Panels, fillers and the like only
# hold other controls.
CONTROLS = {"push button", "toggle button", "check box", "radio button", "combo box", "text", "entry", "spin button",
            "list", "list item", "tree", "tree table", "table", "menu bar", "menu", "menu item", "check menu item",
            "page tab", "page tab list", "tool bar", "slider", "scroll bar", "link", "document frame", "frame",
            "dialog", "label", "icon", "image", "split pane"}


class ScreenReader(ProgramTest):
    def unnamed(self, window):
        return [describe(n) for n in walk(window) if role(n) in CONTROLS and showing(n) and not n.name]

    def palette(self):
        return wait_for("the palette", lambda: find_named(self.main, "combo box", "Palette"))

    def selected_item(self, combo):
        lists = [n for n in walk(combo) if role(n) in ("list", "table", "tree table")]
        for list_node in lists:
            for item in walk(list_node):
                if item is not list_node and item.getState().contains(__import__("pyatspi").STATE_SELECTED):
                    return item.name
        return None

    def test_palette_reads_its_character_at_start(self):
        palette = self.palette()
        self.assertEqual(text_of(palette), "a")
        self.assertEqual(self.selected_item(palette), "a")

    def test_palette_reads_its_character_after_a_key(self):
        palette = self.palette()
        palette.queryComponent().grabFocus()
        wait_for("the palette to have the focus", lambda: palette.getState().contains(
            __import__("pyatspi").STATE_FOCUSED))
        press("Down")
        press("Down")
        wait_for("the palette's text after two steps down", lambda: text_of(palette) == "c")
        self.assertEqual(self.selected_item(palette), "c")
        press("Up")
        wait_for("the palette's text after a step up", lambda: text_of(palette) == "b")
        self.assertEqual(self.selected_item(palette), "b")

    def test_palette_announces_each_change(self):
        """A screen reader hears of each new character without asking: as the value changes, the
        palette sends its new text and the value-change event (which Qt's bridge sends a combo box
        as a change of its accessible name or value)."""
        from gi.repository import GLib
        pyatspi = __import__("pyatspi")
        palette = self.palette()
        heard = []

        def listener(event):
            try:
                if event.source is not None and event.source.name == "Palette" and role(event.source) == "combo box":
                    heard.append((event.type, event.any_data if isinstance(event.any_data, str) else None))
            except Exception:  # the tree changes under us while the program works
                pass

        # What a screen reader asks to hear; Qt's bridge sends a value change only to those who ask.
        kinds = ("object:value-changed", "object:property-change:accessible-value",
                 "object:property-change:accessible-name", "object:text-changed:insert")
        pyatspi.Registry.registerEventListener(listener, *kinds)

        def pump():
            context = GLib.MainContext.default()
            while context.pending():
                context.iteration(False)

        def value_changed():
            pump()
            return any(kind in ("object:value-changed", "object:property-change:accessible-value",
                                "object:property-change:accessible-name") for kind, _ in heard)

        try:
            palette.queryComponent().grabFocus()
            wait_for("the palette to have the focus", lambda: palette.getState().contains(pyatspi.STATE_FOCUSED))
            pump()
            del heard[:]
            press("Down")
            wait_for("the palette's value-change event after a key", value_changed, patience=10)
            wait_for("the palette's new text in an event", lambda: pump() or ("object:text-changed:insert", "b") in heard,
                     patience=10)
        finally:
            pyatspi.Registry.deregisterEventListener(listener, *kinds)

    def test_main_window_names_every_control(self):
        self.palette()
        self.assertEqual(self.unnamed(self.main), [])
        self.assertIsNotNone(find(self.main, lambda n: role(n) == "menu bar" and n.name))

    def open_dialog(self, title, *keys):
        for chord in keys:
            press(*chord)
        try:
            return self.window_named(title)
        except AssertionError:
            raise AssertionError("no window %r among %s" % (title, [describe(w) for w in self.windows()]))

    def close_dialog(self, dialog):
        press("Escape")
        wait_for("the dialog %r to close" % dialog.name, lambda: dialog.name not in
                 [w.name for w in self.windows() if w is not None and showing(w)])

    def test_dialogs_name_every_control(self):
        self.palette()
        # File New asks for the canvas size, OK opens a drawing window, which brings the Option menu.
        size = self.open_dialog("Canvas size", ("Control", "n"))
        wait_for("the canvas size dialog's controls", lambda: find(size, lambda n: role(n) == "push button"))
        self.assertEqual(self.unnamed(size), [])
        press("Return")
        wait_for("a drawing window's menus", lambda: find(self.main, lambda n: role(n) in ("menu", "menu item") and n.name == "Option"))

        character = self.open_dialog("Choose Character", ("Alt", "o"), ("Return",))
        combo = wait_for("the character box", lambda: find(character, lambda n: role(n) == "combo box"))
        self.assertEqual(combo.name, "Character")
        self.assertEqual(self.unnamed(character), [])
        self.close_dialog(character)

        grid = self.open_dialog("Grid", ("Alt", "o"), ("Down",), ("Return",))
        wait_for("the grid dialog's controls", lambda: find(grid, lambda n: role(n) == "check box"))
        self.assertEqual(self.unnamed(grid), [])
        self.close_dialog(grid)

        about = self.open_dialog("About Zorvane", ("Alt", "h"), ("a",))
        wait_for("the about box's controls", lambda: find(about, lambda n: role(n) == "push button"))
        self.assertEqual(self.unnamed(about), [])
        self.assertIsNotNone(find(about, lambda n: role(n) == "label" and "Free to use" in n.name),
                             [describe(n) for n in walk(about)])
        self.close_dialog(about)

    def test_picture_dialog_names_every_control(self):
        self.palette()
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "disc.png")
            write_png(picture, 48, 32)
            open_with_launcher(picture)
            dialog = self.window_named("From a Picture")
            wait_for("the picture dialog's preview", lambda: find(dialog, lambda n: n.name == "Preview"))
            for control, name in (("spin button", "Columns"), ("combo box", "Style"), ("check box", "Invert"),
                                  ("push button", "OK"), ("push button", "Cancel")):
                self.assertIsNotNone(find_named(dialog, control, name), [describe(n) for n in walk(dialog)])
            self.assertEqual(self.unnamed(dialog), [])
            self.close_dialog(dialog)

    def test_help_window_is_a_frame_whose_page_has_links_to_follow(self):
        self.palette()
        press("F1")
        help_window = self.window_named("Zorvane Help")
        self.assertEqual(role(help_window), "frame")
        page = wait_for("the help page", lambda: find(help_window, lambda n: n.name == "Help page"))
        self.assertEqual(role(page), "document frame")
        self.assertEqual(self.unnamed(help_window), [])
        links = wait_for("the page's links", lambda: [n for n in walk(page) if role(n) == "link"])
        self.assertTrue(all(link.name for link in links), [describe(n) for n in links])
        before = text_of(page)
        drawing = next((link for link in links if "Drawing" in link.name), None)
        self.assertIsNotNone(drawing, [describe(n) for n in links])
        action = drawing.queryAction()
        self.assertGreater(action.nActions, 0)
        action.doAction(0)
        wait_for("the linked page", lambda: text_of(page) != before and "eraser" in text_of(page).lower())

    def test_hostile_file_name_read_literally(self):
        # A name that looks like markup is shown, and read, as the characters it has.
        self.palette()
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "<b>x.png")
            with open(picture, "wb") as out:
                out.write(b"\x89PNG\r\n\x1a\n" + b"\0" * 64)
            open_with_launcher(picture)
            box, label = self.message("x.png")
            self.assertIn("<b>x.png", label.name)
            self.close_message(box)


if __name__ == "__main__":
    unittest.main(verbosity=2)
