#!/usr/bin/env python3
"""The clipboard of a real X server, shared with another program (xclip): a block selected with
Shift and the arrows is copied as text another program reads, and text another program put on the
clipboard is pasted at the cell cursor and placed by Return. An owner that never answers is asked
once, not at every idle moment. The drawing is read back as a screen
reader reads it. Run inside a11y_session.py, with ZORVANE_PROGRAM naming the program."""

import signal
import subprocess
import sys
import time
import unittest

import pyatspi

from zorvane_a11y import PATIENCE, ProgramTest, press, text_of, wait_for, xdotool


def clipboard_text():
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=PATIENCE).stdout


def put_on_clipboard(text):
    # xclip stays behind, serving the text, until another program owns the clipboard.
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode("utf-8"), check=True,
                   timeout=PATIENCE)


# A program that takes the clipboard and never answers a request for it, as a hung program would; it
# counts the requests it is sent and prints the count when it is told to end.
SILENT_OWNER = r"""
import ctypes, signal, sys, time
from ctypes import c_char_p, c_int, c_uint, c_ulong, c_void_p
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = c_void_p
x.XOpenDisplay.argtypes = [c_char_p]
x.XDefaultRootWindow.restype = c_ulong
x.XDefaultRootWindow.argtypes = [c_void_p]
x.XCreateSimpleWindow.restype = c_ulong
x.XCreateSimpleWindow.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_uint, c_ulong, c_ulong]
x.XInternAtom.restype = c_ulong
x.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
x.XSetSelectionOwner.argtypes = [c_void_p, c_ulong, c_ulong, c_ulong]
x.XGetSelectionOwner.restype = c_ulong
x.XGetSelectionOwner.argtypes = [c_void_p, c_ulong]
x.XPending.argtypes = [c_void_p]
x.XNextEvent.argtypes = [c_void_p, c_void_p]
x.XFlush.argtypes = [c_void_p]
display = x.XOpenDisplay(None)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
clipboard = x.XInternAtom(display, b"CLIPBOARD", 0)
x.XSetSelectionOwner(display, clipboard, window, 0)
if x.XGetSelectionOwner(display, clipboard) != window:
    sys.exit("could not take the clipboard")
x.XFlush(display)
print("owner", flush=True)
ended = []
signal.signal(signal.SIGTERM, lambda *_: ended.append(True))
event = (ctypes.c_long * 24)()
requests = 0
while not ended:
    while x.XPending(display):
        x.XNextEvent(display, event)
        if event[0] & 0xFFFFFFFF == 30:  # SelectionRequest
            requests += 1
    time.sleep(0.05)
print(requests, flush=True)
"""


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

    def test_an_owner_that_never_answers_is_asked_once(self):
        # The program asks whether there is something to paste once for each change of the clipboard,
        # not each time it falls idle: every question to this owner holds the program for the X
        # clipboard's timeout (5 s).
        canvas = self.new_drawing()
        owner = subprocess.Popen([sys.executable, "-c", SILENT_OWNER], stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(owner.stdout.readline().strip(), "owner")
            # Keys for a while, each a moment the program falls idle after.
            deadline = time.monotonic() + 16
            while time.monotonic() < deadline:
                press("Right")
                time.sleep(0.5)
            xdotool("type", "--delay", "30", "Hi")
            wait_for("the typing", lambda: self.rows(canvas)[0].endswith("Hi"))
        finally:
            owner.send_signal(signal.SIGTERM)
            requests = int(owner.communicate(timeout=PATIENCE)[0].strip() or -1)
        self.assertLessEqual(requests, 1, "the owner was asked %d times" % requests)

    def test_unknown_characters_are_counted(self):
        self.new_drawing()
        put_on_clipboard("a☃b☃")
        press("Control", "v")
        box, label = self.message("?")
        self.assertIn("2 characters", label.name)
        self.close_message(box)


if __name__ == "__main__":
    unittest.main(verbosity=2)
