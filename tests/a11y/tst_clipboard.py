#!/usr/bin/env python3
"""The clipboard of a real X server, shared with another program (xclip): a block selected with
Shift and the arrows is copied as text another program reads, and text another program put on the
clipboard is pasted at the cell cursor and placed by Return. The drawing is read back as a screen
reader reads it. Run inside a11y_session.py, with ZORVANE_PROGRAM naming the program."""

import subprocess
import unittest

import pyatspi

from zorvane_a11y import PATIENCE, ProgramTest, press, text_of, wait_for, xdotool


def clipboard_text():
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=PATIENCE).stdout


def put_on_clipboard(text):
    # xclip stays behind, serving the text, until another program owns the clipboard.
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode("utf-8"), check=True,
                   timeout=PATIENCE)


class Clipboard(ProgramTest):
    def new_drawing(self):
        canvas = super().new_drawing()
        wait_for("the canvas to have the focus", lambda: canvas.getState().contains(pyatspi.STATE_FOCUSED))
        return canvas

    def rows(self, canvas):
        return [row.rstrip() for row in text_of(canvas).split("\n")]

    def test_copy_goes_out_as_text(self):
        canvas = self.new_drawing()
        xdotool("type", "--delay", "30", "ABC")
        press("Return")
        xdotool("type", "--delay", "30", "DEF")
        wait_for("the typing", lambda: self.rows(canvas)[1] == "DEF")
        press("Control", "Home")
        for keys in (("Shift", "Right"), ("Shift", "Right"), ("Shift", "Down")):
            press(*keys)
        # A screen reader reads the selection as the text's: a range for each row.
        text = canvas.queryText()
        wait_for("the selection over the bus", lambda: text.getNSelections() == 2)
        self.assertEqual([tuple(text.getSelection(i)) for i in range(2)], [(0, 3), (51, 54)])
        press("Control", "c")
        wait_for("the copy on the clipboard", lambda: clipboard_text() == b"ABC\nDEF\n")

    def test_text_from_another_program_pastes_at_the_cursor(self):
        canvas = self.new_drawing()
        put_on_clipboard("┌─┐\n│\tx\n")
        for key in ("Right", "Right", "Down"):
            press(key)
        press("Control", "v")
        # Floating: nothing in the drawing yet, until Return places it.
        self.assertEqual(self.rows(canvas)[1], "")
        press("Return")
        wait_for("the paste placed", lambda: self.rows(canvas)[1:3] == ["  +-+", "  |       x"])
        # Undo takes it back as one step.
        press("Control", "z")
        wait_for("the paste taken back", lambda: self.rows(canvas)[1:3] == ["", ""])

    def test_unknown_characters_are_counted(self):
        self.new_drawing()
        put_on_clipboard("a☃b☃")
        press("Control", "v")
        box, label = self.message("?")
        self.assertIn("2 characters", label.name)
        self.close_message(box)


if __name__ == "__main__":
    unittest.main(verbosity=2)
