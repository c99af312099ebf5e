#!/usr/bin/env python3
"""Checks that the map (ARCHITECTURE.md, README.md) keeps up with the tree.

- Every window class (a class named T… that derives, directly or through
  other classes of the tree, from FormDialog, QDialog, QMainWindow or
  QWidget) has a row in the table "Windows and their tests" and is named in
  the screen-fitting check (tests/shell/tst_screenfitting.cpp, or for a
  program that does not link the others a test of its own with a
  fitsTheScreen function), by its class
  or, for a shared window, its instance frmX or accessor XForm().
- Every row of that table names a window class of the tree, and the form
  files and tests it names exist.
- README.md names every shipped report template of data/reports/, and no
  other.

Usage: check_map.py [<root of the tree>]"""
import os
import re
import sys

SOURCE_FOLDERS = ("platform", "foundation", "shell", "accountsets", "ledgersetup", "vouchers", "books",
                  "reports", "periodend", "analysis", "spreadsheetio", "demo", "app", "setup")
WINDOW_BASES = {"FormDialog", "QDialog", "QMainWindow", "QWidget"}
CLASS = re.compile(r"\bclass\s+(\w+)\s*(?:final\s*)?:\s*((?:(?:public|protected|private|virtual)\s+)*[\w:<>, ]+?)\s*\{")
WINDOW_NAME = re.compile(r"^T[a-z]*[A-Z_]\w*$|^Tfrm\w+$")


def source_files(root):
    for folder in SOURCE_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames[:] = [d for d in dirnames if d not in ("tools", "xls")] if folder == "platform" else dirnames
            for f in filenames:
                if f.endswith((".h", ".cpp")):
                    yield os.path.join(dirpath, f)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def window_classes(root):
    """{class: file} of every window class of the tree."""
    bases, where = {}, {}
    for path in source_files(root):
        text = strip_comments(open(path, encoding="utf-8").read())
        for m in CLASS.finditer(text):
            names = [re.sub(r"^(?:(?:public|protected|private|virtual)\s+)+", "", b.strip())
                     for b in m.group(2).split(",")]
            bases.setdefault(m.group(1), set()).update(n.split("::")[-1] for n in names)
            where.setdefault(m.group(1), os.path.relpath(path, root))

    def is_window(cls, seen=()):
        for b in bases.get(cls, ()):
            if b in WINDOW_BASES or (b not in seen and is_window(b, seen + (cls,))):
                return True
        return False

    return {c: where[c] for c in bases if WINDOW_NAME.match(c) and is_window(c)}


def table_rows(architecture):
    """[(window, [form files], [tests])] of the table "Windows and their tests"."""
    rows, inside = [], False
    for line in architecture.splitlines():
        if line.startswith("## "):
            inside = line.strip() == "## Windows and their tests"
            continue
        if not inside or not line.startswith("| `"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        names = [re.findall(r"`([^`]+)`", c) for c in cells]
        if len(names) >= 4 and names[0]:
            rows.append((names[0][0], names[1], names[3]))
    return rows


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    faults = []
    windows = window_classes(root)
    architecture = open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8").read()
    rows = table_rows(architecture)
    listed = {r[0] for r in rows}
    fitting = strip_comments(open(os.path.join(root, "tests/shell/tst_screenfitting.cpp"), encoding="utf-8").read())
    # A program that does not link the others' windows (SetUp) fits its own
    # window in a fitsTheScreen test of its own.
    for dirpath, _, filenames in os.walk(os.path.join(root, "tests")):
        for f in filenames:
            if f.startswith("tst_") and f.endswith(".cpp") and f != "tst_screenfitting.cpp":
                text = open(os.path.join(dirpath, f), encoding="utf-8").read()
                if re.search(r"\bvoid\s+fitsTheScreen\s*\(", text):
                    fitting += strip_comments(text)

    for cls, path in sorted(windows.items()):
        if cls not in listed:
            faults.append(f'{cls} ({path}) has no row in ARCHITECTURE.md\'s table "Windows and their tests"')
        # A shared window is reached through its instance (frmX) or its
        # accessor (XForm()) as often as by its class (TfrmX).
        short = cls[len("Tfrm"):] if cls.startswith("Tfrm") else None
        spellings = [cls] + ([f"frm{short}", f"{short}Form"] if short else [])
        if not any(re.search(r"\b" + re.escape(n) + r"\b", fitting) for n in spellings):
            faults.append(f"{cls} ({path}) is not in the screen-fitting check tests/shell/tst_screenfitting.cpp")
    for cls, forms, tests in rows:
        if cls not in windows:
            faults.append(f"ARCHITECTURE.md: the row of {cls} names no window class of the tree")
        for form in forms:
            if "/" in form and not any(os.path.isfile(os.path.join(root, form + e)) for e in (".h", ".cpp")):
                faults.append(f"ARCHITECTURE.md: the row of {cls} names {form}, which is no file of the tree")
        for test in tests:
            if "/" in test and not os.path.isfile(os.path.join(root, "tests", test + ".cpp")):
                faults.append(f"ARCHITECTURE.md: the row of {cls} names the test {test}, which is no file of the tree")

    readme = open(os.path.join(root, "README.md"), encoding="utf-8").read()
    shipped = {f for f in os.listdir(os.path.join(root, "data/reports")) if f.endswith(".txt")}
    named = set(re.findall(r"`data/reports/([^`/]+\.txt)`", readme))
    for f in sorted(shipped - named):
        faults.append(f"README.md does not name the shipped report template data/reports/{f}")
    for f in sorted(named - shipped):
        faults.append(f"README.md names data/reports/{f}, which is not shipped")

    for f in faults:
        print(f)
    if faults:
        print(f"check_map: {len(faults)} fault(s) between the map and the tree", file=sys.stderr)
        return 1
    print(f"check_map: {len(windows)} windows, each in the table and the screen-fitting check")
    return 0


if __name__ == "__main__":
    sys.exit(main())
