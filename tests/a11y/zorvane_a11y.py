"""What the accessibility tests share: the program under test started in the session that
a11y_session.py made, and its tree as a screen reader reads it over AT-SPI (pyatspi)."""

import os
import subprocess
import struct
import tempfile
import time
import unittest
import zlib

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402  (after the version is chosen)

PROGRAM = os.environ.get("ZORVANE_PROGRAM", "")
# How long one wait for the program may take; the machines that run the tests can be slow and busy.
PATIENCE = float(os.environ.get("ZORVANE_A11Y_PATIENCE", "30"))
# Set by a11y_session.py when a window manager runs.
WINDOW_MANAGER = os.environ.get("ZORVANE_A11Y_WM", "")

MODIFIERS = {"Control": "ctrl", "Alt": "alt", "Shift": "shift"}


def wait_for(what, probe, patience=None):
    """Calls probe until it gives something true, and gives that; fails the test after a while."""
    deadline = time.monotonic() + (patience or PATIENCE)
    last_error = None
    while time.monotonic() < deadline:
        try:
            found = probe()
            if found:
                return found
        except Exception as error:  # the tree changes under us while the program works
            last_error = error
        time.sleep(0.1)
    raise AssertionError("timed out waiting for %s%s" % (what, " (%s)" % last_error if last_error else ""))


def walk(node, depth=0, limit=40):
    """Every node under node, node first, as a screen reader's tree walk reaches them."""
    if node is None or depth > limit:
        return
    yield node
    try:
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return
    for child in children:
        yield from walk(child, depth + 1, limit)


def role(node):
    return node.getRoleName()


def describe(node):
    try:
        return "%s %r" % (role(node), node.name)
    except Exception:
        return "(gone)"


def find(root, predicate):
    return next((n for n in walk(root) if predicate(n)), None)


def find_named(root, role_name, name):
    return find(root, lambda n: role(n) == role_name and n.name == name)


def text_of(node):
    text = node.queryText()
    return text.getText(0, -1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=PATIENCE)


def press(*keys):
    """Presses keys together, as X key names ("Down", "F1", "a"), modifiers first ("Control", "Alt",
    "Shift"), through the X server's test extension, as a keyboard would."""
    xdotool("key", "+".join(MODIFIERS.get(key, key) for key in keys))


def click(x, y):
    """A click of the left button at a point of the screen."""
    xdotool("mousemove", "--sync", str(x), str(y), "click", "1")


def centre(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def write_png(path, width, height):
    """A grey PNG of a dark disc on white, for the picture dialog."""
    rows = b""
    for y in range(height):
        rows += b"\0" + bytes(0 if (x - width // 2) ** 2 + (y - height // 2) ** 2 < (height // 3) ** 2 else 255
                              for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def open_with_launcher(path):
    """Hands a file to the running program as the desktop does: zorvane-open, beside the program."""
    launcher = os.path.join(os.path.dirname(os.path.dirname(PROGRAM)), "launcher", "zorvane-open")
    subprocess.run([launcher, path], check=True, timeout=30)


class ProgramTest(unittest.TestCase):
    """Starts the program for every test and ends it after."""

    def setUp(self):
        if not PROGRAM:
            self.fail("ZORVANE_PROGRAM does not name the program under test")
        # A folder of state of its own: the drawings a test leaves would be offered for recovery in
        # the next.
        self.state = tempfile.TemporaryDirectory()
        os.environ["XDG_STATE_HOME"] = self.state.name
        self.program = subprocess.Popen([PROGRAM])
        self.app = wait_for("the program on the accessibility bus", self.find_app)
        self.main = wait_for("the main window", lambda: find(self.app, lambda n: role(n) == "frame"))
        # Keys go to the active window: the tests type only once the main window is. Without a
        # window manager nobody gives a window the focus: the test does, as a click would.
        self.focus_window()
        wait_for("the main window to be active", lambda: self.main.getState().contains(pyatspi.STATE_ACTIVE))

    def tearDown(self):
        self.program.terminate()
        try:
            self.program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.program.kill()
            self.program.wait()
        self.state.cleanup()

    def message(self, containing):
        """The message box that shows, and its label with containing in its text."""
        box = wait_for("the message box", lambda: next(
            (w for w in self.windows() if w is not None and role(w) in ("dialog", "alert") and showing(w)), None))
        return box, wait_for("the message", lambda: find(box, lambda n: role(n) == "label" and containing in n.name))

    def close_message(self, box):
        press("Return")
        wait_for("the message to close", lambda: not showing(box))

    def new_drawing(self):
        """File New by its key, the canvas size dialog answered with Return: the new canvas."""
        press("Control", "n")
        dialog = wait_for("the canvas size dialog",
                          lambda: next((w for w in self.windows() if w is not None and w.name == "Canvas size"), None))
        wait_for("the dialog's buttons", lambda: find(dialog, lambda n: role(n) == "push button"))
        # Return goes to the active window: the dialog, once the window manager has made it so.
        wait_for("the dialog to be active", lambda: dialog.getState().contains(pyatspi.STATE_ACTIVE))
        press("Return")
        wait_for("the dialog to close", lambda: not showing(dialog))

        def probe():
            return find(self.main, lambda n: role(n) in ("text", "entry") and n.name.startswith("Zorvane1"))
        try:
            return wait_for("the canvas", probe)
        except AssertionError:
            self.fail("no canvas among %s" % [describe(n) for n in walk(self.main)])

    def focus_window(self, title=None):
        """Without a window manager, gives the keyboard to the program's window with that title
        (its main window when none is named); with one, the window manager does."""
        if WINDOW_MANAGER:
            return
        criteria = ["--all", "--onlyvisible", "--pid", str(self.program.pid)]
        if title:
            criteria += ["--name", "^%s$" % title]
        found = wait_for("an X window of the program titled %r" % title, lambda: subprocess.run(
            ["xdotool", "search", *criteria], capture_output=True, text=True).stdout.split())
        # The last one found is the newest.
        xdotool("windowfocus", "--sync", found[-1])

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.program.pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    def windows(self):
        return [self.app.getChildAtIndex(i) for i in range(self.app.childCount)]

    def window_named(self, name):
        """The window whose name is name or begins with it (the About box adds the version)."""
        return wait_for("the window %r" % name, lambda: next(
            (w for w in self.windows() if w is not None and w.name.startswith(name) and showing(w)), None))
