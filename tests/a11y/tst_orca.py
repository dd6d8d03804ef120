#!/usr/bin/env python3
"""What the screen reader Orca says while a keyboard user works in Zorvane, read from Orca's own
debug log (its "SPEECH OUTPUT" lines). Orca runs with a settings folder of its own and no speech
synthesiser: it logs what it would speak. Run inside a11y_session.py --wm, with ZORVANE_PROGRAM
naming the program; a machine without Orca skips the test (exit status 77)."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from zorvane_a11y import PATIENCE, PROGRAM, ProgramTest, press, wait_for

SKIPPED = 77
# A line of speech: the text in quotes, then the voice it would be spoken in.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*(?:\{.*\}|None)?$", re.MULTILINE)


# Orca writes its log through a buffer it never empties before it ends; it runs here with the log
# written line by line, so that the test reads each line as it is written. It also gives up as hung
# when a step of its start takes ten seconds, which a busy machine can take: it has a minute here.
LAUNCHER = """
import builtins, runpy, sys
import orca.settings
orca.settings.timeoutTime = 60
log, program = sys.argv[1], sys.argv[2]
plain_open = builtins.open
def open_log_by_lines(file, mode="r", *args, **kwargs):
    if file == log and not args:
        kwargs.setdefault("buffering", 1)
    return plain_open(file, mode, *args, **kwargs)
builtins.open = open_log_by_lines
sys.argv = [program] + sys.argv[3:]
runpy.run_path(program, run_name="__main__")
"""


class Orca:
    """One Orca for the whole run: it takes seconds to start and reads every application's tree."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="zorvane-orca-")
        self.prefs = os.path.join(self.home, "prefs")
        self.log = os.path.join(self.home, "orca.log")
        os.makedirs(self.prefs)
        # No synthesiser: the log has every line all the same, and nothing of speech-dispatcher is started.
        with open(os.path.join(self.prefs, "user-settings.conf"), "w") as out:
            json.dump({"general": {"speechServerFactory": "zorvane_no_speech", "speechFactoryModules": [],
                                   "enableBraille": False, "enableSound": False},
                       "profiles": {"default": {"profile": ["Default", "default"]}},
                       "pronunciations": {}, "keybindings": {}}, out)
        env = dict(os.environ)
        for folder in ("config", "data", "cache"):
            path = os.path.join(self.home, folder)
            os.makedirs(path)
            env["XDG_%s_HOME" % folder.upper()] = path
        env["GSETTINGS_BACKEND"] = "memory"
        self.env = env
        self.process = None

    def start(self):
        self.process = subprocess.Popen([sys.executable, "-c", LAUNCHER, self.log, shutil.which("orca"), "-u",
                                         self.prefs, "--debug-file", self.log],
                                        env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        self.wait_in_log("ORCA: Starting registry")
        time.sleep(2)  # its first look at the desktop

    def text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def wait_in_log(self, line):
        deadline = time.monotonic() + 3 * PATIENCE
        while line not in self.text():
            if self.process.poll() is not None:
                # Orca refuses to start beside another Orca of the same user.
                raise RuntimeError("Orca ended with status %d%s" % (self.process.returncode, " (another Orca of this user "
                                   "is running)" if self.process.returncode == 1 else ""))
            if time.monotonic() > deadline:
                raise RuntimeError("Orca did not start")
            time.sleep(0.2)

    def mark(self):
        return len(self.text())

    def speech(self, since):
        return [m.group(1) for m in SPEECH.finditer(self.text()[since:])]

    def stop(self):
        if os.environ.get("ZORVANE_ORCA_KEEP_LOG"):  # Orca's whole log, to see while writing a test
            shutil.copy(self.log, os.environ["ZORVANE_ORCA_KEEP_LOG"])
        if self.process is None:
            shutil.rmtree(self.home, ignore_errors=True)
            return
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


ORCA = None


class OrcaTest(ProgramTest):
    def setUp(self):
        self.start = ORCA.mark()
        super().setUp()

    def tearDown(self):
        super().tearDown()
        if os.environ.get("ZORVANE_ORCA_SHOW"):  # what Orca said, to see while writing a test
            print("\n".join(ORCA.speech(self.start)), file=sys.stderr)

    def said(self, what, probe, since, patience=PATIENCE):
        """Waits until the speech since a mark holds what probe looks for; fails showing it all."""
        deadline = time.monotonic() + patience
        while True:
            spoken = ORCA.speech(since)
            if probe(spoken):
                return spoken
            if time.monotonic() > deadline:
                raise AssertionError("Orca did not say %s; it said %r" % (what, spoken))
            time.sleep(0.2)

    def keys(self, *chords):
        """Presses the chords and gives the mark of the log before them."""
        since = ORCA.mark()
        for chord in chords:
            press(*chord)
            time.sleep(0.3)  # a user's pace: Orca drops a focus event it takes for a stale one
        return since

    def settle(self):
        """Waits until Orca has said nothing for a moment."""
        last = ORCA.mark()
        while True:
            time.sleep(1)
            now = ORCA.mark()
            if now == last:
                return
            last = now

    def new_drawing(self):
        since = self.keys(("Control", "n"))
        # The dialog opens on its width field.
        self.said("the canvas size dialog", lambda s: any("selected" in line for line in s), since)
        return self.keys(("Return",))

    def test_new_drawing_is_an_editable_text_the_arrows_read(self):
        since = self.new_drawing()
        self.said("the new drawing's name", lambda s: any("Zorvane1" in line for line in s), since)
        spoken = self.said("that it is a text", lambda s: any(line.endswith("text") or " text" in line for line in s),
                           since)
        self.assertFalse(any("read only" in line for line in spoken), spoken)
        self.settle()

        since = self.keys(("H",), ("i",))
        self.settle()
        spoken = ORCA.speech(since)
        self.assertFalse(any("Palette" in line or "combo box" in line or "frame" in line for line in spoken), spoken)

        since = self.keys(("Left",))
        self.said('"i"', lambda s: "i" in s, since)
        since = self.keys(("Left",))
        self.said('"H"', lambda s: "H" in s, since)

        since = self.keys(("Down",))
        self.said('"blank"', lambda s: "blank" in s, since)

        since = self.keys(("KP_Enter",))
        self.said("the row and column", lambda s: any(re.search(r"[Rr]ow 2, column 1", line) for line in s), since)

    def test_canvas_keeps_the_reader_after_menus_dialogs_and_windows(self):
        self.new_drawing()
        self.settle()
        # Each way back to the canvas, then a character typed and read back: the reader is still there.
        # A chord may have something to be said: the canvas menu, opened from the keyboard, speaks the
        # item it starts on (with nothing selected or copied, Save).
        ways = [("Tab from the palette", [("Shift", "Tab"), ("Tab",)]),
                ("Escape from the canvas menu", [(("Shift", "F10"), "SAVE"), ("Escape",)]),
                ("back from a dialog", [("Alt", "o"), ("Return",), ("Escape",)]),
                ("another drawing, then Ctrl+Tab", [("Control", "n"), ("Return",), ("Control", "Tab")])]
        for number, (way, chords) in enumerate(ways):
            with self.subTest(way=way):
                character = "vwxy"[number]
                for chord in chords:  # each key once Orca has caught up: a dialog opens before Escape
                    chord, heard = chord if isinstance(chord[0], tuple) else (chord, None)
                    since = self.keys(chord)
                    if heard:
                        self.said('"%s"' % heard, lambda s: any(heard in line for line in s), since)
                    self.settle()
                self.keys((character,))
                self.settle()  # Orca takes a caret move for one it has heard when it hears it late
                since = self.keys(("Left",))
                spoken = self.said('"%s"' % character, lambda s: character in s, since)
                self.assertFalse(any("frame" in line or "Palette" in line for line in spoken), spoken)

    def test_shift_f1_speaks_the_note_of_the_focused_control(self):
        since = self.keys(("Control", "n"))
        self.said("the canvas size dialog", lambda s: any("selected" in line for line in s), since)
        self.settle()
        since = self.keys(("Shift", "F1"))
        self.said("the width field's note", lambda s: any("canvas width in pixels" in line for line in s), since)

    def test_a_drawing_unchecked_in_the_recovery_question_is_spoken(self):
        self.new_drawing()
        self.keys(("H",))
        # The recovery copy is written a moment after the change; then the program dies.
        folder = os.path.join(self.state.name, "Zorvane", "recovery")
        wait_for("the recovery copy", lambda: os.path.isdir(folder) and any(
            name.endswith(".zvn") for name in os.listdir(folder)))
        self.program.kill()
        self.program.wait()
        self.settle()
        since = ORCA.mark()
        self.program = subprocess.Popen([PROGRAM])
        self.said("the recovery question", lambda s: any("Recover" in line for line in s), since)
        self.settle()
        # Tab leads from the buttons to the list of drawings, its first drawing spoken as a check box,
        # checked at first; Space unchecks it.
        since = ORCA.mark()
        for _ in range(3):
            if any("Drawings" in line for line in ORCA.speech(since)):
                break
            self.keys(("Tab",))
            self.settle()
        self.said("the drawing in the list", lambda s: any("Zorvane1" in line and "check box" in line for line in s),
                  since)
        since = self.keys(("space",))
        self.said("that it is unchecked", lambda s: any("not checked" in line for line in s), since)

    def test_help_pages_opened_from_the_index_and_by_a_link_are_announced_by_their_titles(self):
        since = self.keys(("F1",))
        self.said("the help window", lambda s: any("Zorvane Help" in line for line in s), since)
        self.settle()
        since = self.keys(("Alt", "i"), *[(c,) for c in "eraser"], ("Return",))
        self.said("the page's title", lambda s: any(re.search(r"\bDrawing\b", line) for line in s), since)
        self.settle()
        # On to the page, whose caret the arrows move line by line.
        since = ORCA.mark()
        for _ in range(2):
            self.keys(("Tab",))
            self.settle()
        self.said("the page", lambda s: any("document frame" in line for line in s), since)
        self.settle()
        since = self.keys(("Down",))
        self.said("the page's next line", lambda s: any(line.strip() for line in s if line != "down "), since)
        self.settle()
        # Tab chooses the page's links in turn: the first leads within the page (to its zoom section),
        # the second to another page, which Return follows.
        since = self.keys(("Control", "Home"), ("Tab",), ("Tab",), ("Return",))
        self.said("the linked page's title",
                  lambda s: any(line.startswith("notification ") and "Drawing" not in line for line in s), since)


def main():
    global ORCA
    if shutil.which("orca") is None:
        print("skipped: this machine lacks orca (scripts/install-deps.sh installs it)", file=sys.stderr)
        return SKIPPED
    ORCA = Orca()
    try:
        ORCA.start()
    except (RuntimeError, OSError) as error:
        ORCA.stop()
        print("skipped: Orca cannot run here: %s" % error, file=sys.stderr)
        return SKIPPED
    try:
        result = unittest.main(verbosity=2, exit=False).result
        return 0 if result.wasSuccessful() else 1
    finally:
        ORCA.stop()


if __name__ == "__main__":
    sys.exit(main())
