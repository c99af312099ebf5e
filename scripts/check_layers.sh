#!/usr/bin/env bash
# Checks every #include of the libraries against the layers: a file may
# include files of its own library and of the libraries that library links
# (platform <- foundation <- shell and the subsystems <- the executables),
# and a widget-free library includes no Qt Widgets or Print Support header.
# Reads the libraries from <build folder>/layers.txt, which CMake writes.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
layers="$BUILD_DIR/layers.txt"
if [ ! -f "$layers" ]; then
  echo "check_layers: $layers is missing; configure the build first" >&2
  exit 2
fi
python3 - "$layers" <<'EOF'
import os, re, sys

owner, folder, core, may, widget_dirs = {}, {}, set(), {}, []
for line in open(sys.argv[1], encoding="utf-8"):
    f = line.split()
    if not f:
        continue
    if f[0] == "library":
        folder[f[1]] = f[2]
        may.setdefault(f[1], set())
        if f[3] == "core":
            core.add(f[1])
    elif f[0] == "file":
        owner[f[2]] = f[1]
    elif f[0] == "may":
        may.setdefault(f[1], set()).add(f[2])
    elif f[0] == "widgets-headers":
        widget_dirs.append(f[1])

widget_headers = set()
for d in widget_dirs:
    if os.path.isdir(d):
        widget_headers.update(os.listdir(d))
widget_modules = ("QtWidgets/", "QtPrintSupport/", "QtOpenGLWidgets/")
include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

faults = []
for path, lib in sorted(owner.items()):
    for n, text in enumerate(open(path, encoding="utf-8"), 1):
        m = include.match(text)
        if not m:
            continue
        kind, name = m.groups()
        where = f"{path}:{n}: "
        if kind == "<":
            if lib in core and (name in widget_headers or name.startswith(widget_modules)):
                faults.append(where + f"<{name}> is a widget header; {lib} is widget-free")
            continue
        target = owner.get(name)
        if target is None:
            continue  # not a library file (a generated .moc, a header beside the file)
        if target != lib and target not in may[lib]:
            faults.append(where + f'"{name}" belongs to {target}, which {lib} does not link')

for f in faults:
    print(f)
if faults:
    print(f"check_layers: {len(faults)} include(s) against the layers", file=sys.stderr)
    sys.exit(1)
EOF
