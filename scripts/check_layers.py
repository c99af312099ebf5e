#!/usr/bin/env python3
"""Checks every #include of the libraries against the layers.

A file may include files of its own library and of the libraries that
library links (platform <- foundation <- shell and the subsystems <- the
executables); a widget-free library includes no Qt Widgets or Print Support
header. Includes of the tree's files are written from the root of the tree
("foundation/MyDBUtils.h"): one that climbs ("../") or names a file beside
the including one ("FormKit.h", "widgets/FormKit.h") is refused, because the
compiler would find it past the include folders that keep the layers apart.
The same holds for a climbing name in angle brackets, an absolute path and
an include whose file a macro names: each is refused, whatever it names.
A widget-free library may not link a library with widgets, directly or not.

Usage: check_layers.py <layers.txt> [<root of the tree>]
The layers file is what CMake writes into the build folder."""
import os
import re
import sys


def load(layers_file):
    owner, core, may, widget_dirs = {}, set(), {}, []
    for line in open(layers_file, encoding="utf-8"):
        f = line.split()
        if not f:
            continue
        if f[0] == "library":
            may.setdefault(f[1], set())
            if f[3] == "core":
                core.add(f[1])
        elif f[0] == "file":
            owner[f[2]] = f[1]
        elif f[0] == "may":
            may.setdefault(f[1], set()).add(f[2])
        elif f[0] == "widgets-headers":
            widget_dirs.append(f[1])
    return owner, core, may, widget_dirs


WIDGET_MODULES = ("QtWidgets/", "QtPrintSupport/", "QtOpenGLWidgets/")
DIRECTIVE = re.compile(r"^\s*#\s*(include_next|include|import)\b(.*)$", re.S)
LITERAL = re.compile(r'^\s*(?:<([^<>]*)>|"([^"]*)")\s*$')


def without_comments(text):
    """The text with its comments blanked (line breaks kept), so that an
    include cannot hide behind one; strings and raw strings are kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and (m := re.match(r'R"([^()\\ ]{0,16})\(', text[i:])):
            j = text.find(")" + m.group(1) + '"', i)
            j = n if j < 0 else j + len(m.group(1)) + 2
            out.append(text[i:j])
            i = j
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i : j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def directives(text):
    """(line number, directive, its argument) of each #include, #include_next
    and #import, with continued lines joined."""
    lines = without_comments(text).split("\n")
    i = 0
    while i < len(lines):
        start, line = i + 1, lines[i]
        while line.endswith("\\") and i + 1 < len(lines):
            i += 1
            line = line[:-1] + lines[i]
        i += 1
        m = DIRECTIVE.match(line)
        if m:
            yield start, m.group(1), m.group(2)


def faults_of(path, lib, root, owner, core, may, widget_headers):
    out = []
    text = open(os.path.join(root, path), encoding="utf-8").read()
    for n, directive, argument in directives(text):
        where = f"{path}:{n}: "
        m = LITERAL.match(argument)
        if directive != "include" or not m:
            out.append(where + f"#{directive} {argument.strip()} names its file through a macro or an "
                       'extension; write #include "<path from the root of the tree>"')
            continue
        kind = "<" if m.group(1) is not None else '"'
        name = m.group(1) if kind == "<" else m.group(2)
        parts = name.split("/")
        shown = f"<{name}>" if kind == "<" else f'"{name}"'
        if name.startswith("/"):
            out.append(where + f"{shown} is an absolute path; write it from the root of the tree")
            continue
        if "." in parts or ".." in parts or "" in parts:
            out.append(where + f"{shown} climbs the folders; write it from the root of the tree")
            continue
        if kind == "<":
            if lib in core and (name in widget_headers or name.startswith(WIDGET_MODULES)):
                out.append(where + f"<{name}> is a widget header; {lib} is widget-free")
                continue
            if name not in owner:
                continue  # a header of the system or of a library outside the tree
        else:
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
            if beside != name and os.path.isfile(os.path.join(root, beside)):
                out.append(where + f'"{name}" names a file beside this one; write "{beside}"')
                continue
        target = owner.get(name)
        if target is None:
            continue  # not a library file (a generated .moc, the .xls helper's format)
        if target != lib and target not in may.get(lib, set()):
            out.append(where + f'"{name}" belongs to {target}, which {lib} does not link')
    return out


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = sys.argv[2] if len(sys.argv) > 2 else "."
    owner, core, may, widget_dirs = load(sys.argv[1])
    widget_headers = set()
    for d in widget_dirs:
        if os.path.isdir(d):
            widget_headers.update(os.listdir(d))
    faults = []
    # A widget-free library that links a widgets library would reach Qt
    # Widgets through it, whatever its own files include.
    for lib in sorted(core):
        for dep in sorted(may.get(lib, set()) - core):
            faults.append(f"{lib}: widget-free, but links {dep}, which holds widgets")
    for path, lib in sorted(owner.items()):
        faults += faults_of(path, lib, root, owner, core, may, widget_headers)
    for f in faults:
        print(f)
    if faults:
        print(f"check_layers: {len(faults)} include(s) or link(s) against the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
