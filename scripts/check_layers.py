#!/usr/bin/env python3
"""Fails when a source file includes a header from a folder above its own.

Folders build on each other in one order: core < exchange, platform < ui <
dialogs < comm < app.  A folder may include itself and what it builds on,
never what builds on it.  Tests include the folder they test and what that
folder may include, plus the shared test helpers; nothing includes bench/.
The toolkit-free folders include no Qt header at all.

Usage: check_layers.py SOURCE_ROOT      (prints each fault, exit status 1)
"""
import os
import re
import sys

# What each folder may include besides itself.
BELOW = {
    "core": set(),
    "exchange": {"core"},
    "platform": {"core"},
    "ui": {"core", "platform"},
    "dialogs": {"core", "exchange", "platform", "ui"},
    "comm": {"core", "exchange", "platform", "ui", "dialogs"},
    "app": {"core", "exchange", "platform", "ui", "dialogs", "comm"},
    "testdata": {"core", "exchange"},
}
PRODUCT = ("core", "exchange", "platform", "ui", "dialogs", "comm", "app")
TOOLKIT_FREE = {"core", "exchange", "testdata"}
KNOWN = set(PRODUCT) | {"testdata", "bench", "tests", "support"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def allowed_for(rel_dir):
    """The set of top folders a file in rel_dir (a '/'-separated path) may include."""
    parts = rel_dir.split("/")
    top = parts[0]
    if top in BELOW:
        return BELOW[top] | {top}
    if top == "bench":
        return set(PRODUCT) | {"testdata", "bench", "support"}
    if top == "tests":
        area = parts[1] if len(parts) > 1 else ""
        helpers = {"support", "testdata"}
        if area == "support":
            return set(PRODUCT) | helpers
        if area in BELOW:
            return BELOW[area] | {area} | helpers
        return set(PRODUCT) | helpers
    return None


def target_folder(root, file_dir, kind, name):
    """The top folder an include names, or None for a system or generated header."""
    if kind == '"' and not name.startswith("/"):
        local = os.path.normpath(os.path.join(file_dir, name))
        if os.path.exists(local) and "/" not in name:
            return None  # a neighbour in the same folder
        if name.startswith(".."):
            rel = os.path.relpath(local, root)
            if rel.startswith(".."):
                return None
            first = rel.split(os.sep)[0]
            return first if first in KNOWN else None
    first = name.split("/")[0]
    if "/" in name and first in KNOWN:
        return first
    return None


def check_file(root, path):
    rel = os.path.relpath(path, root)
    rel_dir = os.path.dirname(rel).replace(os.sep, "/")
    allowed = allowed_for(rel_dir)
    if allowed is None:
        return []
    top = rel_dir.split("/")[0]
    area = rel_dir.split("/")[1] if top == "tests" and "/" in rel_dir else top
    faults = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.group(1), m.group(2)
            if area in TOOLKIT_FREE and kind == "<" and re.match(r"Q[A-Za-z]*(/|$)", name):
                faults.append(f"{rel}:{number}: toolkit-free code includes {name}")
                continue
            target = target_folder(root, os.path.dirname(path), kind, name)
            if target is None:
                continue
            if target == "support":
                target_ok = "support" in allowed
            else:
                target_ok = target in allowed
            if not target_ok:
                faults.append(f"{rel}:{number}: {rel_dir} may not include {name}")
    return faults


def check_tree(root):
    faults = []
    for top in sorted(KNOWN - {"support"}):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if d != "data" and not d.startswith("."))
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    faults += check_file(root, os.path.join(dirpath, name))
    return faults


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    faults = check_tree(os.path.abspath(argv[1]))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
