#!/usr/bin/env python3
"""One program per session, under a real X server and window manager: Zorvane started again while it
runs brings the running one back to the front, minimised as it was, and ends at once with success.
Run inside a11y_session.py --wm, with ZORVANE_PROGRAM naming the program."""

import subprocess
import unittest

import pyatspi

from zorvane_a11y import PATIENCE, PROGRAM, ProgramTest, showing, wait_for, xdotool


class OneProgram(ProgramTest):
    def main_window_ids(self):
        return subprocess.run(["xdotool", "search", "--all", "--pid", str(self.program.pid), "--name",
                               "^%s$" % self.main.name], capture_output=True, text=True).stdout.split()

    def active(self):
        return self.main.getState().contains(pyatspi.STATE_ACTIVE) and showing(self.main)

    def test_a_second_start_raises_the_first(self):
        window = wait_for("the main window on the X server", self.main_window_ids)[-1]
        xdotool("windowminimize", "--sync", window)
        wait_for("the main window to be minimised", lambda: not self.active())

        # A second program that stayed would run past the timeout.
        second = subprocess.run([PROGRAM], capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(second.returncode, 0, second.stderr)
        wait_for("the running program's window to come back to the front", self.active)
        # Still the one program, with its one main window.
        self.assertIsNone(self.program.poll())
        self.assertEqual(len(self.main_window_ids()), 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
