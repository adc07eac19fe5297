#!/usr/bin/env python3
"""The program's question about a damaged data file, on a real desktop: its
buttons are «Да» and «Нет» as its text says, so their Russian access keys
answer it and the English ones do not; closed without an answer (Escape,
Alt+F4) it ends the program and leaves the data file and its backup copy as
they were.

Usage: test_failed_load_question.py PATH_TO_KVARNEL
"""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import DesktopSession  # noqa: E402

PROGRAM = None
TITLE = "Подтверждение"
DAMAGED = b"not a data file " * 64
BACKUP = b"the backup copy " * 64


class FailedLoadQuestion(unittest.TestCase):
    def setUp(self):
        self.desk = DesktopSession()
        self.desk.__enter__()
        self.addCleanup(self.desk.close)
        folder = os.path.join(self.desk.env["XDG_DATA_HOME"], "kvarnel")
        self.folder = folder
        os.makedirs(folder)
        for name, data in (("Zt.zt", DAMAGED), ("Zt.~zt", BACKUP)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
            os.chmod(os.path.join(folder, name), 0o644)
        self.program = subprocess.Popen([PROGRAM, "-wd", folder], env=self.desk.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop_program)

    def stop_program(self):
        if self.program.poll() is None:
            self.program.terminate()
            try:
                self.program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()

    def question_windows(self):
        found = self.desk.run(["xdotool", "search", "--onlyvisible", "--name", TITLE],
                              capture_output=True, text=True)
        return found.stdout.split()

    def wait_for(self, condition, what, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.1)
        raise AssertionError(what)

    def press(self, window, keys):
        self.desk.run(["xdotool", "windowactivate", "--sync", window], check=False)
        self.desk.run(["xdotool", "key", "--clearmodifiers", keys], check=True)

    def test_russian_access_key_answers_the_question(self):
        self.wait_for(lambda: self.question_windows(), "the question did not appear")
        window = self.question_windows()[0]
        # English access keys name no button of this question.
        for keys in ("alt+y", "alt+n"):
            self.press(window, keys)
        time.sleep(0.5)  # give a wrongly matched key the time to act
        self.assertIn(window, self.question_windows(), "an English access key answered the question")
        # A loaded machine may drop a synthetic key before the box has the
        # focus: press again while the question is still there.
        for _ in range(5):
            self.press(window, "alt+Cyrillic_de")
            try:
                self.wait_for(lambda: window not in self.question_windows(), "", seconds=6)
                return
            except AssertionError:
                continue
        self.fail("«Да» did not answer the question")

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def close_unanswered(self, keys):
        self.wait_for(lambda: self.question_windows(), "the question did not appear")
        window = self.question_windows()[0]
        # As above: a key dropped before the box has the focus is pressed again.
        for _ in range(5):
            self.press(window, keys)
            try:
                self.wait_for(lambda: window not in self.question_windows(), "", seconds=6)
                break
            except AssertionError:
                continue
        self.assertNotIn(window, self.question_windows(), f"{keys} did not close the question")
        self.wait_for(lambda: self.program.poll() is not None,
                      f"the program did not end after {keys} (a window it shows: "
                      f"{self.desk.run(['xdotool', 'search', '--onlyvisible', '--name', '.'], capture_output=True, text=True).stdout.split()})")
        self.assertEqual(self.read("Zt.zt"), DAMAGED, "the data file was replaced")
        self.assertEqual(self.read("Zt.~zt"), BACKUP)
        self.assertEqual(os.stat(os.path.join(self.folder, "Zt.zt")).st_mode & 0o777, 0o644)
        self.assertEqual([n for n in os.listdir(self.folder) if n.startswith("Zt.zt.damaged-")], [])

    def test_escape_changes_no_file(self):
        self.close_unanswered("Escape")

    def test_alt_f4_changes_no_file(self):
        self.close_unanswered("alt+F4")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    PROGRAM = sys.argv.pop(1)
    unittest.main()
