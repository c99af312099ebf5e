#!/usr/bin/env bash
# A check by hand, outside the suite: the report workbooks the fill writes and
# the trial-balance, ledger, stock-table, summary, T-account and aging exports open in
# LibreOffice with the same values.
# Installs LibreOffice Calc when it is missing (once), keeps the workbooks of
# the report-template test, of the trial-balance layouts test, of the full
# export and of the analytical windows' export tests, has LibreOffice
# recalculate every formula on load and export each sheet, and compares every
# number with the value the engine cached in the file.
#   scripts/check_libreoffice.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

if ! command -v soffice >/dev/null; then
  apt-get install -y --no-install-recommends libreoffice-calc-nogui
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/filled" "$work/csv" "$work/profile/user"
# A profile that recalculates workbooks from other programs when it opens them.
cat >"$work/profile/user/registrymodifications.xcu" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
EOF

LEDGERLY_KEEP_FILLED="$work/filled" QT_QPA_PLATFORM=offscreen \
  "$BUILD_DIR/tests/reports/tst_reporttemplates" tradingMonth enterpriseMonth >/dev/null 2>&1 ||
  echo "the report-template test failed; comparing the workbooks it kept"
LEDGERLY_KEEP_TRIAL="$work/filled" QT_QPA_PLATFORM=offscreen \
  "$BUILD_DIR/tests/books/tst_trialbalancerows" layouts >/dev/null 2>&1 ||
  echo "the trial-balance test failed; comparing the workbooks it kept"
for t in tst_scmxandfz:exportReadBack tst_scmx3:workbookReadBack tst_scrjz2:exportReadBack \
  tst_sczz2:exportReadBack; do
  LEDGERLY_KEEP_LEDGERS="$work/filled" QT_QPA_PLATFORM=offscreen \
    "$BUILD_DIR/tests/books/${t%%:*}" "${t#*:}" >/dev/null 2>&1 ||
    echo "the ledger export test ${t%%:*} failed; comparing the workbooks it kept"
done
LEDGERLY_KEEP_ANALYSIS="$work/filled" QT_QPA_PLATFORM=offscreen \
  "$BUILD_DIR/tests/analysis/tst_sczlfx" exportReadBack >/dev/null 2>&1 ||
  echo "the aging export test failed; comparing the workbook it kept"
LEDGERLY_KEEP_LEDGERS="$work/filled" QT_QPA_PLATFORM=offscreen \
  "$BUILD_DIR/tests/spreadsheetio/tst_exprun" >/dev/null 2>&1 ||
  echo "the full export test failed; comparing the workbooks it kept"
LEDGERLY_KEEP_ANALYSIS="$work/filled" QT_QPA_PLATFORM=offscreen \
  "$BUILD_DIR/tests/analysis/tst_scjxc" exportReadBack >/dev/null 2>&1 ||
  echo "the stock table's export test failed; comparing the workbook it kept"
# The universal summary's and the T-accounts' workbooks.
LEDGERLY_KEEP_ANALYSIS="$work/filled" QT_QPA_PLATFORM=offscreen \
  ctest --test-dir "$BUILD_DIR" -R 'tst_sctotal$|tst_sct_show$|tst_taccountlayout$' >/dev/null 2>&1 ||
  echo "a summary or T-account test failed; comparing the workbooks it kept"
ls "$work/filled"/*.xlsx >/dev/null

for f in "$work/filled"/*.xlsx; do
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to \
    'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false,-1' \
    --outdir "$work/csv" "$f" >/dev/null 2>&1
done

python3 - "$work/filled" "$work/csv" <<'EOF'
import csv, glob, os, re, sys, zipfile
import xml.etree.ElementTree as ET

ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
rel = "{http://schemas.openxmlformats.org/package/2006/relationships}"

def cells(book):
    """Numbers per sheet name as the fill cached them: (row, col) -> value."""
    z = zipfile.ZipFile(book)
    wb = ET.fromstring(z.read("xl/workbook.xml"))
    rels = {r.get("Id"): r.get("Target") for r in ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))}
    out = {}
    for sh in wb.find("m:sheets", ns):
        target = rels[sh.get("{%s}id" % ns["r"])].lstrip("/")
        target = target if target.startswith("xl/") else "xl/" + target
        vals = {}
        for c in ET.fromstring(z.read(target)).iter("{%s}c" % ns["m"]):
            v = c.find("m:v", ns)
            if v is None or c.get("t") in ("s", "str", "inlineStr", "b", "e"):
                continue
            m = re.match(r"([A-Z]+)(\d+)", c.get("r"))
            col = 0
            for ch in m.group(1):
                col = col * 26 + ord(ch) - 64
            vals[(int(m.group(2)), col)] = float(v.text)
        out[sh.get("name")] = vals
    return out

failures = compared = 0
for book in sorted(glob.glob(os.path.join(sys.argv[1], "*.xlsx"))):
    stem = os.path.splitext(os.path.basename(book))[0]
    for name, vals in cells(book).items():
        path = os.path.join(sys.argv[2], "%s-%s.csv" % (stem, name))
        if not os.path.exists(path):
            print("no export of %s / %s" % (stem, name)); failures += 1; continue
        rows = list(csv.reader(open(path, encoding="utf-8")))
        for (r, c), v in vals.items():
            text = rows[r - 1][c - 1] if r <= len(rows) and c <= len(rows[r - 1]) else ""
            try:
                lo = float(text)
            except ValueError:
                lo = None
            compared += 1
            if lo is None or round(lo * 100) != round(v * 100):
                failures += 1
                print("%s / %s R%dC%d: fill %.2f, LibreOffice %r" % (stem, name, r, c, v, text))
print("%d numbers compared, %d differ" % (compared, failures))
sys.exit(1 if failures or not compared else 0)
EOF
