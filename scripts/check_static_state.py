#!/usr/bin/env python3
"""Fails when process-wide mutable state appears in the program's sources.

State that lives for the whole process (a variable at namespace scope, a
static data member, a static variable inside a function) couples everything
that touches it and makes tests reset it by hand.  The program's objects own
their state instead and pass it where it is needed; only main() holds what
the whole run shares.  This check finds in core/, exchange/, platform/, ui/,
dialogs/, comm/ and app/:

  - variables defined at namespace scope that are not constant
    (const, constexpr; a pointer counts only when the pointer itself is const),
  - static data members that are not constant,
  - static variables inside functions that are not constant.

thread_local variables belong to one thread and are not counted.  A few
kinds of state are process-wide by nature; they are listed in ALLOWED below,
each with its reason.  STILL_TO_GO lists what is still being moved into the
objects that own it; it is to be emptied, not added to.

Usage: check_static_state.py SOURCE_ROOT   (prints each finding; exit status 1)
"""
import os
import re
import sys

FOLDERS = ("core", "exchange", "platform", "ui", "dialogs", "comm", "app")
SUFFIXES = (".h", ".cpp", ".inc")

# (file, name): why the state is process-wide.
ALLOWED = {
    ("core/settings_pool.cpp", "pool"): "the settings pool: one cache of each settings file for the process",
    ("core/settings_pool.cpp", "folder"): "the settings pool: the folder its settings file lives in",
    ("core/debug_log.cpp", "g_debugEnabled"): "a log switch: the debug log is on or off for the whole process",
    ("core/debug_log.cpp", "lock"): "a log switch: one writer of the debug log at a time in the process",
    ("core/task_log.cpp", "g_logTasks"): "a log switch: tasks are logged or not",
    ("core/task_log.cpp", "slot"): "a log switch: the folder the task log is written to",
    ("core/record_id.cpp", "state"): "the record-id stamp state: stamps must rise across the whole process",
    ("core/records.cpp", "taken"): "record serials: no two records of the process may share one",
    ("core/durable_file.cpp", "table"): "the fault table for tests: faults injected into every file operation",
    ("core/datetime.cpp", "g_clockOverride"): "the clock: one time for the whole process, as the system clock is; tests set it as they set the fault table",
    ("core/datetime.cpp", "g_clockOverridden"): "the clock: whether tests have set it",
    ("core/search_matcher.cpp", "gSearchGeneration"): "per-thread caches: tells each thread's cache it is stale",
    ("core/search_matcher.cpp", "gClearGeneration"): "per-thread caches: tells each thread's cache it is cleared",
    ("app/start_up.cpp", "gSignalPipe"): "a signal handler can reach nothing but process-wide state",
    ("platform/process_spawn.cpp", "reaper"): "the children of the process: one thread collects every program it started",
    ("app/main.cpp", "*"): "main() and what it owns",
}

# (file, name): process-wide state still to be moved into the object that
# owns it.  Each entry goes when its code does; none is added.
STILL_TO_GO = set()

KEYWORD_SCOPE = re.compile(r"\b(namespace)\b")
CLASS_SCOPE = re.compile(r"\b(class|struct|union|enum)\b")
NOT_A_VARIABLE = re.compile(
    r"^\s*(using|typedef|template|friend|namespace|return|static_assert|extern\s+template|"
    r"case|default|goto|break|continue)\b")
TYPE_DECLARATION = re.compile(r"^\s*(class|struct|union|enum)\b[^=]*$")


def strip_code(text):
    """The text without comments, string and character literals or
    preprocessor lines; line breaks are kept so line numbers stay right."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A directive, with its continuation lines.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 40])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + raw.group(1) + '"'
            end = text.find(close, i + raw.end())
            end = n if end < 0 else end + len(close)
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)  # a digit separator (1'000)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def without_angle_groups(text):
    """`std::function<void()> x` as `std::function x`, so a type's parentheses
    do not read as a function's."""
    out, depth = [], 0
    for c in text:
        if c == "<":
            depth += 1
        elif c == ">" and depth:
            depth -= 1
        elif depth == 0:
            out.append(c)
    return "".join(out)


def is_constant(decl):
    """Whether the declared object cannot change."""
    if re.search(r"\b(constexpr|constinit\s+const)\b", decl):
        return True
    head = re.split(r"[={]", decl, maxsplit=1)[0]
    head = without_angle_groups(head)
    if not re.search(r"\bconst\b", head):
        return False
    if "*" in head:
        # Only a const pointer is constant: `const char* const p`.
        return re.search(r"\*\s*const\b[^*]*$", head) is not None
    return True


def declared_names(decl):
    """The names a declaration defines: the last identifier before each
    declarator's initialiser (`QColor a, b` defines a and b)."""
    bare = without_angle_groups(decl)
    parts, depth, start = [], 0, 0
    for i, c in enumerate(bare):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(bare[start:i])
            start = i + 1
    parts.append(bare[start:])
    names = []
    for part in parts:
        head = re.split(r"=|\{|\(\s*[^*\s]|\[", part, maxsplit=1)[0]
        found = re.findall(r"[A-Za-z_][A-Za-z_0-9]*(?:::[A-Za-z_][A-Za-z_0-9]*)*", head)
        if found:
            names.append(found[-1].split("::")[-1])
    return names or ["?"]


def variable_declaration(stmt):
    """The statement when it declares a variable, else None."""
    s = " ".join(stmt.split())
    # Labels and macros that open a class body's statements.
    while True:
        lead = re.match(r"^((public|private|protected)\s*(slots|Q_SLOTS)?\s*:(?!:)|signals\s*:|Q_SIGNALS\s*:|"
                        r"Q_[A-Z_]+(\s*\([^()]*\))?)\s*", s)
        if not lead or not lead.group(0):
            break
        s = s[lead.end():]
    if not s or NOT_A_VARIABLE.match(s) or TYPE_DECLARATION.match(s):
        return None
    if re.search(r"\bthread_local\b", s):
        return None  # each thread's own
    if re.match(r"^(static\s+|inline\s+|extern\s+)*(const\s+)?[A-Za-z_:]+\s*$", s):
        return None  # a lone word (a macro's leftovers)
    bare = without_angle_groups(s)
    before_init = re.split(r"=|\{", bare, maxsplit=1)[0]
    if "(" in before_init:
        # A function (or a function pointer, which is caught by its `(*`).
        if not re.search(r"\(\s*\*", before_init):
            return None
    if "operator" in bare:
        return None
    if not re.search(r"[A-Za-z_]", before_init):
        return None
    return s


def scope_kind(head):
    """What a "{" at namespace or class scope opens, from the text since the
    last statement: a namespace, a class body, a function body, or the
    braces of an initialiser (which belong to the statement)."""
    h = " ".join(without_angle_groups(head).split())
    if re.search(r'\bextern\s*"', head) or re.search(r"\bnamespace\b[^()=]*$", h):
        return "namespace"
    if ")" in h or h == "":
        return "function"
    if CLASS_SCOPE.search(h) and "=" not in h:
        return "class"
    return "init"


def findings(path, text):
    """(line, what, name, declaration) for each piece of mutable static state."""
    code = strip_code(text)
    found = []
    stack = []  # kinds of the open braces
    stmt, stmt_line, line = [], 1, 1
    for c in code:
        top = stack[-1] if stack else "namespace"
        if c == "{":
            if top == "function" and re.match(r"^static\b", "".join(stmt)) and not "".join(stmt).rstrip().endswith(")"):
                top = "init"  # `static T x{...}`: the braces initialise it
            if top in ("function", "init"):
                stack.append(top)  # every block of a function is the function's
                if top == "init":
                    stmt.append(c)
                else:
                    stmt = []
                continue
            kind = scope_kind("".join(stmt))
            stack.append(kind)
            if kind == "init":
                stmt.append(c)
            else:
                stmt = []
            continue
        if c == "}":
            closed = stack.pop() if stack else "namespace"
            if closed == "init":
                stmt.append(c)
            else:
                stmt = []
            continue
        if c == ";" and top != "init":
            check(path, top, "".join(stmt), stmt_line, found)
            stmt = []
            continue
        if c == "\n":
            line += 1
        if not stmt:
            if c.isspace():
                continue
            stmt_line = line
        stmt.append(c)
    return found


def check(path, scope, stmt, line, found):
    decl = variable_declaration(stmt)
    if not decl or is_constant(decl):
        return
    if scope == "namespace":
        what = "namespace-scope variable"
    elif scope == "class" and re.match(r"^(inline\s+)?static\b", decl):
        what = "static data member"
    elif scope == "function" and re.match(r"^static\b", decl):
        what = "function-local static"
    else:
        return
    for name in declared_names(decl):
        found.append((line, what, name, decl))


def listed(table, rel, name):
    return (rel, name) in table or (rel, "*") in table


def check_tree(root, out=sys.stdout):
    """Returns the count of findings no list names; prints them."""
    faults = 0
    seen = set()
    for folder in FOLDERS:
        base = os.path.join(root, folder)
        for dirpath, _dirs, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for line, what, var, decl in findings(rel, text):
                    seen.add((rel, var))
                    if listed(ALLOWED, rel, var) or listed(STILL_TO_GO, rel, var):
                        continue
                    faults += 1
                    print(f"{rel}:{line}: {what} '{var}': {decl}", file=out)
    for table, title in ((ALLOWED, "allowed"), (STILL_TO_GO, "still to go")):
        for rel, var in sorted(table):
            if var != "*" and (rel, var) not in seen and os.path.exists(os.path.join(root, os.path.dirname(rel))):
                print(f"note: {rel} '{var}' ({title}) is gone: remove it from the list", file=out)
    if faults:
        print(f"{faults} piece(s) of process-wide mutable state: give each to the object that owns it "
              "(or, if it truly is process-wide, list it in ALLOWED with its reason)", file=out)
    return faults


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    return 1 if check_tree(argv[1]) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
