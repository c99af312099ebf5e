#!/usr/bin/env bash
# Shows that each way around the layers is refused: the layer check refuses
# a climbing include (in quotes or angle brackets), an absolute path, a file
# named through a macro, one of a file beside the including one, a widget
# header in a widget-free library and a widget-free library's link to one
# with widgets (fed to it in a small tree of its own), and
# the compiler refuses a widget header, a widgets library's file and a higher
# layer's file in the libraries that must not reach them (compiled with the
# real flags of those libraries, from the build folder's compile commands).
# Usage: check_layer_escapes.sh [<build folder>]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${BUILD_DIR:-$root/build}}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# The interpreter itself, once: a version manager's shim costs most of a second a start.
py=$(python3 -c 'import sys; print(sys.executable)')

refused() {  # <what> <why, a pattern> <command …>: the command must fail, saying why
  local what=$1 why=$2
  shift 2
  local out
  if out=$("$@" 2>&1); then
    echo "NOT REFUSED: $what"
    failed=1
  elif ! grep -q -- "$why" <<<"$out"; then
    echo "REFUSED FOR ANOTHER REASON: $what"
    echo "$out" | sed 's/^/    /' | head -5
    failed=1
  else
    echo "refused: $what"
    grep -- "$why" <<<"$out" | sed 's/^/    /' | head -1
  fi
}

taken() {  # <what> <command …>: the command must succeed
  local what=$1
  shift
  if ! "$@" >/dev/null 2>&1; then
    echo "NOT TAKEN: $what"
    failed=1
  fi
}

# --- the layer check, on a small tree -------------------------------------
tree=$work/tree
mkdir -p "$tree/lower" "$tree/mid/widgets" "$tree/top"
: >"$tree/lower/Low.h"
: >"$tree/mid/Core.h"
: >"$tree/mid/widgets/Form.h"
: >"$tree/top/Top.h"
cat >"$tree/layers.txt" <<LAYERS
library lower lower core
library mid_core mid core
library mid_widgets mid/widgets widgets
library top top widgets
file lower lower/Low.h
file mid_core mid/Core.h
file mid_core mid/Core.cpp
file mid_widgets mid/widgets/Form.h
file top top/Top.h
file lower lower/Low.cpp
may mid_core lower
may mid_widgets mid_core
may mid_widgets lower
may top mid_widgets
may top mid_core
may top lower
LAYERS
check() {  # <file> <include line>: the tree with that one include
  printf '%s\n' "$2" >"$tree/$1"
  "$py" "$root/scripts/check_layers.py" "$tree/layers.txt" "$tree"
}
: >"$tree/lower/Low.cpp"
taken 'the layer check: mid/Core.cpp: "lower/Low.h"' check mid/Core.cpp '#include "lower/Low.h"'
refused 'the layer check: lower/Low.cpp: "../mid/Core.h"' 'climbs the folders' \
  check lower/Low.cpp '#include "../mid/Core.h"'
refused 'the layer check: lower/Low.cpp: "../../top/Top.h"' 'climbs the folders' \
  check lower/Low.cpp '#include "../../top/Top.h"'
refused 'the layer check: lower/Low.cpp: "./Low.h"' 'climbs the folders' \
  check lower/Low.cpp '#include "./Low.h"'
: >"$tree/lower/Low.cpp"
refused 'the layer check: mid/Core.cpp (widget-free): "widgets/Form.h"' 'names a file beside this one' \
  check mid/Core.cpp '#include "widgets/Form.h"'
refused 'the layer check: mid/Core.cpp (widget-free): "Core.h"' 'names a file beside this one' \
  check mid/Core.cpp '#include "Core.h"'
refused 'the layer check: mid/Core.cpp (widget-free): "mid/widgets/Form.h"' 'which mid_core does not link' \
  check mid/Core.cpp '#include "mid/widgets/Form.h"'
refused 'the layer check: lower/Low.cpp: <lower/../mid/Core.h>' 'climbs the folders' \
  check lower/Low.cpp '#include <lower/../mid/Core.h>'
refused 'the layer check: lower/Low.cpp: <lower/../../tree/top/Top.h>' 'climbs the folders' \
  check lower/Low.cpp '#include <lower/../../tree/top/Top.h>'
refused 'the layer check: lower/Low.cpp: an absolute path' 'is an absolute path' \
  check lower/Low.cpp "#include \"$tree/top/Top.h\""
refused 'the layer check: lower/Low.cpp: an absolute path in angle brackets' 'is an absolute path' \
  check lower/Low.cpp "#include <$tree/top/Top.h>"
refused 'the layer check: lower/Low.cpp: a macro naming "top/Top.h"' 'through a macro' \
  check lower/Low.cpp $'#define TOP "top/Top.h"\n#include TOP'
refused 'the layer check: lower/Low.cpp: a macro built of parts' 'through a macro' \
  check lower/Low.cpp $'#define PATH(x) #x\n#  include PATH(top/Top.h)'
refused 'the layer check: lower/Low.cpp: a continued line' 'which lower does not link' \
  check lower/Low.cpp $'#include \\\n  "top/Top.h"'
refused 'the layer check: lower/Low.cpp: a comment inside the directive' 'which lower does not link' \
  check lower/Low.cpp $'# /* a note */ include /* more */ "top/Top.h" // end'
refused 'the layer check: lower/Low.cpp: #include_next' 'through a macro or an extension' \
  check lower/Low.cpp '#include_next "top/Top.h"'
: >"$tree/lower/Low.cpp"
: >"$tree/mid/Core.cpp"
taken 'the layer check: lower/Low.cpp: an include inside a string' \
  check lower/Low.cpp $'const char* s = "\\n#include \\"top/Top.h\\"";\nconst char* r = R"(/*)";\n#include "lower/Low.h"'
refused 'the layer check: mid/Core.cpp (widget-free): <QtWidgets/QWidget>' 'is a widget header' \
  check mid/Core.cpp '#include <QtWidgets/QWidget>'
refused 'the layer check: mid/Core.cpp (widget-free): <QPrinter>' 'is a widget header' \
  check mid/Core.cpp '#include <QtPrintSupport/QPrinter>'
refused 'the layer check: mid_core (widget-free) links mid_widgets' 'which holds widgets' \
  "$py" "$root/scripts/check_layers.py" <(cat "$tree/layers.txt"; echo "may mid_core mid_widgets") "$tree"

# --- the compiler, with the real libraries' flags --------------------------
commands=$build/compile_commands.json
if [ ! -f "$commands" ]; then
  echo "check_layer_escapes: $commands is missing; build first" >&2
  exit 2
fi
compile() {  # <a source of the library> <probe text>
  local probe=$work/probe.cpp
  printf '%s\n' "$2" >"$probe"
  "$py" - "$commands" "$root/$1" "$probe" <<'PY'
import json, shlex, subprocess, sys
commands, source, probe = sys.argv[1:4]
entries = json.load(open(commands))
def batches(c):  # a unity batch names the sources it includes
    if not c["file"].endswith(".cxx"):
        return False
    try:
        return source in open(c["file"], encoding="utf-8").read()
    except OSError:
        return False
for c in [e for e in entries if e["file"] == source] + [e for e in entries if batches(e)]:
    args = shlex.split(c["command"]) if "command" in c else c["arguments"]
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD") or a == source or a == c["file"]:
            continue
        out.append(a)
    if out and "ccache" in out[0]:
        out = out[1:]
    sys.exit(subprocess.run(out + ["-fsyntax-only", probe], cwd=c["directory"]).returncode)
print("no compile command for " + source, file=sys.stderr)
sys.exit(0)
PY
}
taken 'the compiler: foundation_core: "platform/db/Connection.h"' \
  compile foundation/MyDBUtils.cpp '#include "platform/db/Connection.h"'
taken 'the compiler: foundation_widgets: <QtWidgets/QWidget>' \
  compile foundation/widgets/FormKit.cpp '#include <QtWidgets/QWidget>'
refused 'the compiler: foundation_core: <QtWidgets/QWidget>' 'is a widget header' \
  compile foundation/MyDBUtils.cpp '#include <QtWidgets/QWidget>'
refused 'the compiler: platform_sheets_core: <QtPrintSupport/QPrinter>' 'is a widget header' \
  compile platform/sheets/Workbook.cpp '#include <QtPrintSupport/QPrinter>'
refused 'the compiler: foundation_core: "foundation/widgets/FormKit.h"' 'No such file' \
  compile foundation/MyDBUtils.cpp '#include "foundation/widgets/FormKit.h"'
refused 'the compiler: platform_sheets_core: "platform/sheets/widgets/WorkbookViewer.h"' 'No such file' \
  compile platform/sheets/Workbook.cpp '#include "platform/sheets/widgets/WorkbookViewer.h"'
refused 'the compiler: reports_core: <QtWidgets/QWidget>' 'is a widget header' \
  compile reports/FormulaContext.cpp '#include <QtWidgets/QWidget>'
refused 'the compiler: reports_core: "foundation/widgets/FormKit.h"' 'No such file' \
  compile reports/FormulaContext.cpp '#include "foundation/widgets/FormKit.h"'
refused 'the compiler: books_core: <QtWidgets/QWidget>' 'is a widget header' \
  compile books/LedgerRows.cpp '#include <QtWidgets/QWidget>'
refused 'the compiler: books_core: "books/widgets/LedgerWindow.h"' 'No such file' \
  compile books/LedgerRows.cpp '#include "books/widgets/LedgerWindow.h"'
refused 'the compiler: periodend_core: <QtWidgets/QWidget>' 'is a widget header' \
  compile periodend/PzQmRun.cpp '#include <QtWidgets/QWidget>'
refused 'the compiler: periodend_core: "periodend/widgets/MyPzQm.h"' 'No such file' \
  compile periodend/PzQmRun.cpp '#include "periodend/widgets/MyPzQm.h"'
refused 'the compiler: vouchers_core: <QtWidgets/QWidget>' 'is a widget header' \
  compile vouchers/PzSrSave.cpp '#include <QtWidgets/QWidget>'
refused 'the compiler: vouchers_core: "vouchers/widgets/MyPzSr.h"' 'No such file' \
  compile vouchers/PzSrSave.cpp '#include "vouchers/widgets/MyPzSr.h"'
refused 'the compiler: periodend_core: "vouchers/widgets/MyPzSr.h"' 'No such file' \
  compile periodend/PzQmRun.cpp '#include "vouchers/widgets/MyPzSr.h"'
refused 'the compiler: platform_db: "foundation/MyDBUtils.h"' 'No such file' \
  compile platform/db/Connection.cpp '#include "foundation/MyDBUtils.h"'
refused 'the compiler: foundation_widgets: "shell/MyMain.h"' 'No such file' \
  compile foundation/widgets/FormKit.cpp '#include "shell/MyMain.h"'

if [ "$failed" != 0 ]; then
  echo "check_layer_escapes: an escape was not refused" >&2
  exit 1
fi
