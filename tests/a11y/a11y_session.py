#!/usr/bin/env python3
"""Runs a command inside a desktop session of its own: a private X server (Xvfb), optionally a
window manager (openbox), a private session bus and the accessibility bus on it. Nothing of the
caller's display, session bus or settings is used; everything started here is ended before it
returns. The command's exit status is returned; a session that cannot be set up after a few tries
returns 1 with a message.

    a11y_session.py [--wm] -- COMMAND [ARGS...]

The command finds the session in its environment: DISPLAY, DBUS_SESSION_BUS_ADDRESS,
XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR and the switches that turn on Qt's bridge to the
accessibility bus.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BUS_CONFIG = os.path.join(HERE, "..", "common", "session-bus.conf")
LAUNCHER_PLACES = ["/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"]
TRIES = 3


def fail(message):
    print("a11y session: " + message, file=sys.stderr, flush=True)


def read_line_from(fd, seconds):
    """Reads one line the child writes to a pipe, or None when none comes in time."""
    import selectors

    selector = selectors.DefaultSelector()
    selector.register(fd, selectors.EVENT_READ)
    data = b""
    deadline = time.monotonic() + seconds
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0 or not selector.select(left):
            return None
        chunk = os.read(fd, 256)
        if not chunk:
            return None
        data += chunk
    return data.split(b"\n", 1)[0].decode().strip()


class Session:
    def __init__(self, with_wm):
        self.with_wm = with_wm
        self.children = []  # (Popen, own process group)
        self.home = tempfile.mkdtemp(prefix="zorvane-a11y-")
        self.env = {}

    def start(self, argv, env, group=False, **kwargs):
        child = subprocess.Popen(argv, env=env, start_new_session=group, **kwargs)
        self.children.append((child, group))
        return child

    def start_x(self):
        read_end, write_end = os.pipe()
        xvfb = self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                           "-noreset", "+extension", "XTEST"],
                          self.base_env(), pass_fds=[write_end], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = read_line_from(read_end, 20)
        os.close(read_end)
        if number is None or xvfb.poll() is not None:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def start_bus(self):
        read_end, write_end = os.pipe()
        bus = self.start(["dbus-daemon", "--nofork", "--config-file=" + BUS_CONFIG, "--print-address=%d" % write_end],
                         self.base_env(), pass_fds=[write_end])
        os.close(write_end)
        address = read_line_from(read_end, 20)
        os.close(read_end)
        if not address or bus.poll() is not None:
            raise RuntimeError("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_accessibility_bus(self):
        launcher = next((p for p in LAUNCHER_PLACES if os.access(p, os.X_OK)), None)
        if launcher is None:
            raise RuntimeError("at-spi-bus-launcher is not installed (package at-spi2-core)")
        # In a process group of its own: it starts the accessibility bus and the registry, which
        # end with the group.
        self.start([launcher, "--launch-immediately"], self.session_env(), group=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            probe = subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
                 "org.a11y.Bus.GetAddress"], env=self.session_env(), capture_output=True, text=True, timeout=10)
            if probe.returncode == 0 and probe.stdout.strip():
                return
            time.sleep(0.2)
        raise RuntimeError("the accessibility bus did not start")

    def start_wm(self):
        self.start(["openbox", "--sm-disable"], self.session_env(), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        # The window manager owns the screen's WM_S0 selection once it runs.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.session_env(),
                                   capture_output=True, text=True)
            if "window id" in probe.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("openbox did not start")

    def base_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DISPLAY", "WAYLAND_", "DBUS_", "XDG_", "AT_SPI", "QT_QPA", "XAUTHORITY"))}
        for folder in ("config", "state", "data", "cache", "runtime"):
            path = os.path.join(self.home, folder)
            os.makedirs(path, mode=0o700, exist_ok=True)
        env.update(XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_STATE_HOME=os.path.join(self.home, "state"),
                   XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   XDG_RUNTIME_DIR=os.path.join(self.home, "runtime"),
                   HOME=self.home, NO_AT_BRIDGE="0", GTK_A11Y="atspi")
        return env

    def session_env(self):
        env = self.base_env()
        env.update(self.env)
        env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   ZORVANE_A11Y_WM="openbox" if self.with_wm else "")
        return env

    def stop(self):
        for child, group in reversed(self.children):
            try:
                if group:
                    os.killpg(child.pid, signal.SIGTERM)
                else:
                    child.terminate()
            except ProcessLookupError:
                pass
            try:
                child.wait(timeout=5)
            except subprocess.TimeoutExpired:
                if group:
                    os.killpg(child.pid, signal.SIGKILL)
                else:
                    child.kill()
                child.wait()
            if group:  # what the group left behind
                try:
                    os.killpg(child.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        self.children = []
        self.env = {}

    def set_up(self):
        self.start_x()
        self.start_bus()
        if self.with_wm:
            self.start_wm()
        self.start_accessibility_bus()


# What the session needs, and the package that brings it; a machine without one skips the test.
NEEDED = [("Xvfb", "xvfb"), ("dbus-daemon", "dbus"), ("dbus-send", "dbus"), ("xprop", "x11-utils"),
          ("xdotool", "xdotool")]
SKIPPED = 77


def missing_tools(with_wm, command):
    missing = [package for tool, package in NEEDED if shutil.which(tool) is None]
    if with_wm and shutil.which("openbox") is None:
        missing.append("openbox")
    if not any(os.access(p, os.X_OK) for p in LAUNCHER_PLACES):
        missing.append("at-spi2-core")
    probe = subprocess.run([command[0], "-c", "import gi; gi.require_version('Atspi', '2.0'); import pyatspi"],
                           capture_output=True)
    if probe.returncode != 0:
        missing.append("python3-pyatspi")
    return missing


def main(argv):
    if "--" not in argv:
        fail("usage: a11y_session.py [--wm] -- COMMAND [ARGS...]")
        return 2
    split = argv.index("--")
    options, command = argv[:split], argv[split + 1:]
    with_wm = "--wm" in options
    missing = missing_tools(with_wm, command)
    if missing:
        fail("skipped: this machine lacks " + ", ".join(sorted(set(missing))) + " (scripts/install-deps.sh installs them)")
        return SKIPPED
    session = Session(with_wm)
    try:
        for attempt in range(1, TRIES + 1):
            try:
                session.set_up()
                break
            except (RuntimeError, OSError, subprocess.SubprocessError) as error:
                session.stop()
                fail("%s (try %d of %d)" % (error, attempt, TRIES))
        else:
            return 1
        previous = signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
        try:
            return subprocess.run(command, env=session.session_env()).returncode
        finally:
            signal.signal(signal.SIGTERM, previous)
    except KeyboardInterrupt:
        return 1
    finally:
        session.stop()
        shutil.rmtree(session.home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
