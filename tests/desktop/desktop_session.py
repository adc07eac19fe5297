#!/usr/bin/env python3
"""A private desktop for one test: a virtual X server, a window manager and
fresh HOME and XDG folders, all gone when the test ends.

As a program:  desktop_session.py [--size WxH] -- COMMAND [ARGS...]
runs COMMAND on the desktop (DISPLAY set, Qt on its X11 platform) and exits
with its status.  As a module:

    with DesktopSession() as desk:
        subprocess.run(cmd, env=desk.env)
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


class DesktopError(RuntimeError):
    pass


class DesktopSession:
    def __init__(self, size="1366x768", window_manager=("openbox", "--sm-disable")):
        self.size = size
        self.window_manager = list(window_manager)
        self.root = None
        self.display = None
        self.env = None
        self._xvfb = None
        self._wm = None

    # --- setting up ---------------------------------------------------------

    def __enter__(self):
        try:
            self._make_folders()
            self._start_server()
            self._start_window_manager()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _make_folders(self):
        self.root = tempfile.mkdtemp(prefix="kvdesk-")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "DBUS_", "WAYLAND_", "QT_QPA", "SESSION_MANAGER"))}
        home = os.path.join(self.root, "home")
        places = {
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
        }
        for path in places.values():
            os.makedirs(path, mode=0o700, exist_ok=True)
        env.update(places)
        env.setdefault("TZ", "Europe/Moscow")
        env.setdefault("LC_ALL", "C.UTF-8")
        env["QT_QPA_PLATFORM"] = "xcb"
        env["XAUTHORITY"] = os.path.join(home, ".Xauthority")
        self.env = env

    def _start_server(self):
        # The server picks a free display itself and writes its number back.
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.root, "xvfb.log"), "wb")
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size + "x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=log, stderr=log, env=self.env, start_new_session=True)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self._xvfb.poll() is not None:
                    raise DesktopError("the virtual X server did not start")
                chunk = pipe.read(1)
                if not chunk:
                    raise DesktopError("the virtual X server did not report its display")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display

    def _start_window_manager(self):
        log = open(os.path.join(self.root, "wm.log"), "wb")
        self._wm = subprocess.Popen(self.window_manager, stdout=log, stderr=log, env=self.env,
                                    start_new_session=True)
        # A window manager announces itself on the root window.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self._wm.poll() is not None:
                raise DesktopError("the window manager exited")
            probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                   capture_output=True, text=True)
            if "window id" in probe.stdout:
                return
            time.sleep(0.05)
        raise DesktopError("the window manager did not take the screen")

    # --- ending -------------------------------------------------------------

    @staticmethod
    def _stop(process):
        if process is None or process.poll() is not None:
            return
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()

    def close(self):
        self._stop(self._wm)
        self._stop(self._xvfb)
        self._wm = self._xvfb = None
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None

    # --- helpers for tests --------------------------------------------------

    def run(self, args, **kwargs):
        return subprocess.run(args, env=self.env, **kwargs)


def main(argv):
    # CTest ends a test that runs too long with SIGTERM: leave no server behind.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size", default="1366x768")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args(argv)
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    with DesktopSession(size=args.size) as desk:
        return desk.run(command).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
