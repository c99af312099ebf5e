#!/usr/bin/env python3
"""Checks every #include of the libraries against the layers.

A file may include files of its own library and of the libraries that
library links (platform <- foundation <- shell and the subsystems <- the
executables); a widget-free library includes no Qt Widgets or Print Support
header. Includes of the tree's files are written from the root of the tree
("foundation/MyDBUtils.h"): one that climbs ("../") or names a file beside
the including one ("FormKit.h", "widgets/FormKit.h") is refused, because the
compiler would find it past the include folders that keep the layers apart.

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
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def faults_of(path, lib, root, owner, core, may, widget_headers):
    out = []
    for n, text in enumerate(open(os.path.join(root, path), encoding="utf-8"), 1):
        m = INCLUDE.match(text)
        if not m:
            continue
        kind, name = m.groups()
        where = f"{path}:{n}: "
        parts = name.split("/")
        if kind == "<":
            if lib in core and (name in widget_headers or name.startswith(WIDGET_MODULES)):
                out.append(where + f"<{name}> is a widget header; {lib} is widget-free")
                continue
            if name not in owner:
                continue  # a header of the system or of a library outside the tree
        elif "." in parts or ".." in parts:
            out.append(where + f'"{name}" climbs the folders; write it from the root of the tree')
            continue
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
    for path, lib in sorted(owner.items()):
        faults += faults_of(path, lib, root, owner, core, may, widget_headers)
    for f in faults:
        print(f)
    if faults:
        print(f"check_layers: {len(faults)} include(s) against the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
