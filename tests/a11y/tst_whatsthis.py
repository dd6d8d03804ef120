#!/usr/bin/env python3
"""What's This inside the dialogs: Shift+F1, then a click on a control, shows that control's note,
with a window manager and without one. Run inside a11y_session.py (with or without --wm), with
ZORVANE_PROGRAM naming the program."""

import os
import subprocess
import tempfile
import unittest

from zorvane_a11y import (ProgramTest, centre, click, describe, find, open_with_launcher, press, role, showing, wait_for,
                          write_png)

# Each dialog: the keys that open it once a drawing is open, its window title, the control clicked
# (role and name) and how its note begins.
DIALOGS = [
    ("Canvas size", None, "Dialog", ("text", "Width"), "The canvas width in pixels"),
    ("Choose Character", [("Alt", "o"), ("Return",)], "Choose Character", ("combo box", "Character"),
     "Pick one of the 94 printable characters"),
    ("Grid", [("Alt", "o"), ("Down",), ("Return",)], "Dialog", ("check box", "Show Grid"),
     "Shows or hides the grid lines"),
]


class WhatsThis(ProgramTest):
    def x_windows(self, title):
        """The program's windows on the X server with that title."""
        return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.program.pid), "--name",
                               "^%s$" % title], capture_output=True, text=True).stdout.split()

    def note(self, beginning):
        return next((w for w in self.windows() if w is not None and showing(w) and w.name.startswith(beginning)),
                    None)

    def explain(self, dialog_name, title, control, note):
        dialog = wait_for("the dialog %r" % dialog_name, lambda: next(
            (w for w in self.windows() if w is not None and showing(w) and w.name == dialog_name), None))
        self.focus_window(title)
        target = wait_for("the control %r" % (control,),
                          lambda: find(dialog, lambda n: role(n) == control[0] and n.name == control[1]))
        self.assertIsNone(self.note(note))
        press("Shift", "F1")
        click(*centre(target))
        try:
            wait_for("the note of %s" % describe(target), lambda: self.note(note), patience=10)
        except AssertionError:
            raise AssertionError("no note %r among %s" % (note, [describe(w) for w in self.windows()]))
        # The next key closes the note; Escape closes the dialog too.
        press("Escape")
        wait_for("the dialog to close", lambda: not self.x_windows(title))

    def test_notes_show_in_the_dialogs(self):
        for dialog_name, keys, title, control, note in DIALOGS:
            with self.subTest(dialog=dialog_name):
                if keys is None:
                    press("Control", "n")
                    self.explain(dialog_name, title, control, note)
                    # A drawing for the dialogs of its menus.
                    self.focus_window()
                    press("Control", "n")
                    wait_for("the canvas size dialog", lambda: next(
                        (w for w in self.windows() if w is not None and showing(w) and w.name == "Canvas size"),
                        None))
                    self.focus_window("Dialog")
                    press("Return")
                    wait_for("a drawing window's menus", lambda: find(
                        self.main, lambda n: role(n) in ("menu", "menu item") and n.name == "Option"))
                    self.focus_window()
                    continue
                for chord in keys:
                    press(*chord)
                self.explain(dialog_name, title, control, note)
                self.focus_window()

    def test_note_shows_in_the_picture_dialog(self):
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "disc.png")
            write_png(picture, 48, 32)
            open_with_launcher(picture)
            self.explain("From a Picture", "From a Picture", ("spin button", "Columns"),
                         "How many characters wide the drawing is")


if __name__ == "__main__":
    unittest.main(verbosity=2)
