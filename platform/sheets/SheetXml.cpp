// Reading and writing worksheet parts. The document keeps every element of
// the sheet; the elements the engine models are rewritten from the model
// when a changed sheet is saved, the rest is written back as it was read.

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/os/DateText.h"
#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/WorkbookData.h"
#include "platform/sheets/XmlScan.h"
#include "platform/sheets/XmlUtil.h"

namespace sheets {

using namespace sheets::xml;

namespace {

// The sequence in which child elements of a worksheet must appear. make() in
// updateModelledElements hands it to ensureChildInOrder whenever it finds or adds a child of the
// root element, so an element the writer creates is placed by this list.
const std::initializer_list<std::string_view> kWorksheetOrder = {"sheetPr",
                                                                 "dimension",
                                                                 "sheetViews",
                                                                 "sheetFormatPr",
                                                                 "cols",
                                                                 "sheetData",
                                                                 "sheetCalcPr",
                                                                 "sheetProtection",
                                                                 "protectedRanges",
                                                                 "scenarios",
                                                                 "autoFilter",
                                                                 "sortState",
                                                                 "dataConsolidate",
                                                                 "customSheetViews",
                                                                 "mergeCells",
                                                                 "phoneticPr",
                                                                 "conditionalFormatting",
                                                                 "dataValidations",
                                                                 "hyperlinks",
                                                                 "printOptions",
                                                                 "pageMargins",
                                                                 "pageSetup",
                                                                 "headerFooter",
                                                                 "rowBreaks",
                                                                 "colBreaks",
                                                                 "customProperties",
                                                                 "cellWatches",
                                                                 "ignoredErrors",
                                                                 "smartTags",
                                                                 "drawing",
                                                                 "legacyDrawing",
                                                                 "legacyDrawingHF",
                                                                 "drawingHF",
                                                                 "picture",
                                                                 "oleObjects",
                                                                 "controls",
                                                                 "webPublishItems",
                                                                 "tableParts",
                                                                 "extLst"};

// Text of the XML comment that updateModelledElements puts inside an emptied sheetData.
// writeSheetXml looks for it in the serialized document and splices the rows in at that spot, so
// it must match between the two.
constexpr const char* kMarker = "ledgerly-sheetdata";
constexpr size_t kMaxSheetCells = 20000000;  // a file with more is refused

// Strict number parse. Spaces are trimmed at both ends and one leading '+' is accepted, because
// std::from_chars rejects it. The whole remaining text must be consumed. For example " +1.5 "
// gives 1.5, while "1.5x" or "" gives false.
bool parseDouble(const char* s, double& out) {
  while (*s == ' ') ++s;
  const char* end = s + std::strlen(s);
  while (end > s && end[-1] == ' ') --end;
  // The trailing spaces were already cut off through end, so from_chars only sees the core of the
  // text.
  if (*s == '+') ++s;
  const auto r = std::from_chars(s, end, out);
  return r.ec == std::errc() && r.ptr == end;
}

// "B4" into row and column; false when it is none.
bool parseRef(const char* s, int& row, int& col) {
  // Letters build the column in base 26 with no zero digit: "AA" is 1*26+1 = 27. '& 0xDF' folds
  // lower case onto upper case, so "b4" is read like "B4".
  int c = 0;
  const char* p = s;
  while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
    c = c * 26 + ((*p & 0xDF) - 'A' + 1);
    ++p;
    // Each step checks against the limit, so a long run of letters or digits is refused as soon as
    // it goes past kMaxColumns or kMaxRows.
    if (c > kMaxColumns) return false;
  }
  int r = 0;
  const char* d = p;
  while (*p >= '0' && *p <= '9') {
    r = r * 10 + (*p - '0');
    ++p;
    if (r > kMaxRows) return false;
  }
  // Trailing characters, a missing row number, or a zero column or row make the reference invalid:
  // "4", "B" and "B0" all fail. On failure row and col are left untouched.
  if (*p || p == d || c == 0 || r == 0) return false;
  row = r;
  col = c;
  return true;
}

// std::to_chars with no format writes the shortest text that reads back to the same double, so
// numbers survive a save and reload unchanged.
void appendNumber(std::string& out, double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void appendInt(std::string& out, long long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Overwrites the attribute if the node already has it and appends it otherwise, so the element
// keeps its other attributes and their order.
void setAttr(pugi::xml_node n, const char* name, const std::string& v) {
  pugi::xml_attribute a = attr(n, name);
  if (!a) a = n.append_attribute(name);
  a = v.c_str();
}

void removeAttr(pugi::xml_node n, const char* name) {
  if (pugi::xml_attribute a = attr(n, name)) n.remove_attribute(a);
}

std::string numText(double v) {
  std::string s;
  appendNumber(s, v);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- cells

Value Cell::value(const SharedStrings& strings) const {
  // For shared text the index into the shared string table is kept in number. Inline text and
  // error text live in detail, which may be absent; in that case the value is an empty string.
  switch (type) {
    case Value::Type::Empty:
      return {};
    case Value::Type::Number:
      return Value::number(number);
    case Value::Type::Boolean:
      return Value::boolean(number != 0);
    case Value::Type::Text:
      if (flags & SharedText) return Value::text(strings.text(int(number)));
      return Value::text(detail ? detail->text : QString());
    case Value::Type::Error:
      return Value::error(detail ? detail->text : QString());
  }
  return {};
}

// The shared-text and damaged flags are cleared first, so value() then reads the text from detail
// and not from a stale string index.
void Cell::setValue(const Value& v) {
  type = v.type();
  flags &= std::uint8_t(~(SharedText | DamagedText));
  number = 0;
  switch (type) {
    case Value::Type::Number:
    case Value::Type::Boolean:
      number = v.toNumber();
      // Number and Boolean also clear any leftover text in detail. detail itself stays, because it
      // can carry a formula or preserved XML.
      [[fallthrough]];
    case Value::Type::Empty:
      if (detail) detail->text.clear();
      break;
    case Value::Type::Text:
    case Value::Type::Error:
      ensureDetail().text = v.textValue();
      break;
  }
}

// A formula is either the cell's own text or a member of a shared group. Own text wins. Otherwise
// the group's master text is used, unchanged at the master's position and moved by the offset
// elsewhere.
QString SheetModel::formulaOf(int row, const Cell& c) const {
  if (!c.hasFormula() || !c.detail) return {};
  if (!c.detail->formula.isEmpty()) return c.detail->formula;
  auto it = shared.find(c.detail->sharedGroup);
  if (it == shared.end()) return {};
  const SharedFormula& g = it->second;
  // Example: master at row 2, column 3; a cell at row 5, column 4 gets moveFormula(text, 3, 1).
  if (g.row == row && g.col == c.col) return g.text;
  return moveFormula(g.text, row - g.row, c.col - g.col);
}

// ---------------------------------------------------------------- rows

Cell* Row::find(int col) {
  // Binary search over cells. It relies on cells being sorted by ascending column, which obtain
  // and the reader both keep.
  auto it = std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& c, int k) { return c.col < k; });
  return it != cells.end() && it->col == col ? &*it : nullptr;
}

const Cell* Row::find(int col) const { return const_cast<Row*>(this)->find(col); }

// Returns the cell at col, creating it if needed. initialStyle only applies to a newly created
// cell; an existing cell keeps its style.
Cell& Row::obtain(int col, int initialStyle) {
  // Filling a row left to right hits this branch and appends without searching.
  if (cells.empty() || cells.back().col < col) {
    cells.emplace_back();
    cells.back().col = std::uint16_t(col);
    cells.back().style = initialStyle;
    return cells.back();
  }
  // Otherwise the cell is inserted at its sorted position, shifting later cells, so the column
  // order of cells is kept.
  auto it = std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& c, int k) { return c.col < k; });
  if (it != cells.end() && it->col == col) return *it;
  it = cells.emplace(it);
  it->col = std::uint16_t(col);
  it->style = initialStyle;
  return *it;
}

// ---------------------------------------------------------------- columns

const ColumnInfo* ColumnRuns::find(int col) const {
  // Runs are keyed by their first column. upper_bound finds the first run starting after col, so
  // the run before it is the only one that can contain col. Example: runs 1..3 and 5..9, col 4:
  // upper_bound lands on 5, stepping back gives 1..3, 4 > 3, so the result is null.
  auto it = m_runs.upper_bound(col);
  if (it == m_runs.begin()) return nullptr;
  --it;
  return col <= it->second.last ? &it->second.info : nullptr;
}

// Makes 'at' the start of a run without changing any column's info. A run 3..10 split at 6 becomes
// 3..5 and 6..10. Nothing happens when 'at' already starts a run or lies in a gap.
void ColumnRuns::split(int at) {
  auto it = m_runs.upper_bound(at);
  if (it == m_runs.begin()) return;
  --it;
  if (it->first == at || it->second.last < at) return;
  // The tail copies the info of the run being cut; the head is then shortened to end just before
  // 'at'.
  Run tail{it->second.last, it->second.info};
  it->second.last = at - 1;
  m_runs.emplace_hint(std::next(it), at, std::move(tail));
}

// Sets columns first..last to info, replacing what they had, and leaves the columns on both sides
// as they were. Adjacent equal runs are not merged here; the writer merges them.
void ColumnRuns::assign(int first, int last, const ColumnInfo& info) {
  if (first > last) return;
  // a file lists its columns in order: the common case appends
  if (m_runs.empty() || std::prev(m_runs.end())->second.last < first) {
    m_runs.emplace_hint(m_runs.end(), first, Run{last, info});
    return;
  }
  // After both splits, every run overlapping first..last lies wholly inside it. Example: run 1..10
  // A, assign(4, 6, B): the splits give 1..3, 4..6, 7..10; 4..6 is erased and replaced, leaving
  // 1..3 A, 4..6 B, 7..10 A.
  split(first);
  split(last + 1);
  m_runs.erase(m_runs.lower_bound(first), m_runs.upper_bound(last));
  m_runs.emplace(first, Run{last, info});
}

// ---------------------------------------------------------------- widths

double widthFromCharacters(double characters, int mdw) {
  // Character count to stored width, in steps of 1/256. Example: 8.43 characters with mdw 7:
  // (59.01 + 5) / 7 * 256 = 2340.94, truncated to 2340, giving 9.140625.
  if (characters <= 0) return 0;
  return std::trunc((characters * mdw + 5.0) / mdw * 256.0) / 256.0;
}

double charactersFromWidth(double width, int mdw) {
  if (width <= 0) return 0;
  // Inverse of widthFromCharacters, rounded to hundredths: 9.140625 with mdw 7 gives (63.984 - 5)
  // / 7 = 8.426, which rounds to 8.43. Results below zero become 0.
  const double c = std::trunc(((width * mdw - 5.0) / mdw) * 100.0 + 0.5) / 100.0;
  return c < 0 ? 0 : c;
}

// ---------------------------------------------------------------- new sheet

std::unique_ptr<SheetModel> newSheetModel(double defaultRowHeight) {
  // Builds a minimal worksheet document. The model fields set after loading match the attributes
  // written into it, so the first save writes the same margins, paper and orientation back.
  auto m = std::make_unique<SheetModel>();
  const std::string xml =
      std::string("<worksheet xmlns=\"") + kNsMain + "\" xmlns:r=\"" + kNsRel +
      "\"><dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
      "<sheetFormatPr defaultRowHeight=\"" +
      numText(defaultRowHeight) +
      "\"/><sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
      "header=\"0.3\" footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"portrait\"/></worksheet>";
  // sheetData is left empty in the document; rows are never stored in the DOM, only spliced in by
  // writeSheetXml.
  m->dom.load_buffer(xml.data(), xml.size());
  m->defaultRowHeight = defaultRowHeight;
  m->hasMargins = true;
  m->page.paperSize = PaperA4;
  m->page.orientation = Orientation::Portrait;
  return m;
}

// ---------------------------------------------------------------- reading

namespace {

// An attribute as the writer puts it back: decoded, then escaped again.
void appendRawAttr(std::string& out, const XmlScanner::Attribute& a) {
  // Writes ' name="value"' with one leading space and double quotes. arrayRangeOf and the
  // shared-formula attribute comparison in CellReader depend on exactly this form.
  std::string v;
  XmlScanner::decode(a.raw, v, true);
  out += ' ';
  out.append(a.name);
  out += "=\"";
  appendEscaped(out, v, true);
  out += '"';
}

// Reads one cell at a time. The members v, f and fattrs are reused across cells, so their buffers
// are not reallocated for every cell.
struct CellReader {
  SheetModel& m;
  const SharedStrings& strings;
  std::string v, f, fattrs;

  // Reads the <c> whose Start was just read into row; false for a
  // malformed sheet.
  bool read(XmlScanner& sc, Row& row, int rowNo, int& prevCol) {
    // Without a usable r attribute the cell goes to the column after the previous one. The row
    // always comes from the enclosing row element.
    int cr = rowNo, cc = prevCol + 1;
    int style = 0;
    std::string_view type = "n";
    std::string cellAttrs;
    // Only r, s and t are interpreted. Any other attribute is kept in cellAttrs and written back
    // as read.
    for (const auto& a : sc.attributes()) {
      const std::string_view n = a.name;
      if (n == "r") {
        const std::string ref(a.raw);
        if (!parseRef(ref.c_str(), cr, cc)) cc = prevCol + 1;
      } else if (n == "s") {
        std::from_chars(a.raw.data(), a.raw.data() + a.raw.size(), style);
        // A missing or negative style index means the default style 0.
        if (style < 0) style = 0;
      } else if (n == "t") {
        type = a.raw;
      } else {
        appendRawAttr(cellAttrs, a);
      }
    }
    // the views point into the part, which outlives the reading
    bool hasV = false, hasF = false;
    std::string inlineXml, tailXml, inlineText;
    v.clear();
    f.clear();
    fattrs.clear();
    std::string_view ftype;
    int si = -1;
    // The depth at the cell's Start. An End token that brings the depth below it closes the cell
    // itself, while ends of children like v or f are passed over.
    const int level = sc.depth();
    for (;;) {
      const auto t = sc.next();
      if (t == XmlScanner::Token::Error || t == XmlScanner::Token::Eof) return false;
      if (t == XmlScanner::Token::End) {
        if (sc.depth() < level) break;
        continue;
      }
      if (t != XmlScanner::Token::Start) continue;
      const std::string_view ln = sc.localName();
      if (ln == "v") {
        hasV = true;
        if (!readElementText(sc, v)) return false;
      } else if (ln == "f") {
        hasF = true;
        for (const auto& a : sc.attributes()) {
          const std::string_view n = a.name;
          if (n == "t") ftype = a.raw;
          if (n == "si") std::from_chars(a.raw.data(), a.raw.data() + a.raw.size(), si);
          appendRawAttr(fattrs, a);
        }
        if (!readElementText(sc, f)) return false;
      } else if (ln == "is") {
        const char* begin = sc.tokenBegin();
        if (!readItemText(sc, inlineText, nullptr)) return false;
        inlineXml.assign(begin, sc.tokenEnd());
      } else if (ln == "extLst") {
        const char* begin = sc.tokenBegin();
        if (!sc.skipElement()) return false;
        tailXml.assign(begin, sc.tokenEnd());
      } else if (!sc.skipElement()) {
        return false;
      }
    }
    // A cell at or left of the previous one, or past the last column, is dropped after its
    // contents have been read; returning true lets the row go on. This keeps row.cells in
    // ascending column order for find and obtain.
    if (cc <= prevCol || cc > kMaxColumns) return true;
    prevCol = cc;

    Cell cell;
    cell.col = std::uint16_t(cc);
    cell.style = style;
    // An index outside the shared string table, or one that fails to parse, leaves the cell
    // without a value instead of failing the sheet.
    if (type == "s") {
      int idx = -1;
      if (hasV) std::from_chars(v.data(), v.data() + v.size(), idx);
      if (idx >= 0 && idx < strings.size()) cell.setSharedText(idx);
    } else if (type == "str") {
      bool damaged = false;
      // Text that is not valid UTF-8 is still taken, and the cell is flagged DamagedText.
      cell.setValue(Value::text(decodeEscapes(utf8Text(v, &damaged))));
      if (damaged) cell.flags |= Cell::DamagedText;
    } else if (type == "inlineStr") {
      bool damaged = false;
      if (!inlineXml.empty()) cell.setValue(Value::text(decodeEscapes(utf8Text(inlineText, &damaged))));
      if (damaged) cell.flags |= Cell::DamagedText;
    } else if (type == "b") {
      if (hasV) cell.setValue(Value::boolean(std::atoi(v.c_str()) != 0));
    } else if (type == "e") {
      if (hasV) cell.setValue(Value::error(QString::fromStdString(v)));
    } else if (type == "d") {
      // Date cells become a serial number. Text that does not convert, so that the serial is NaN,
      // leaves the cell empty.
      const QDateTime dt = datetext::parse(QString::fromStdString(v));
      const double serial = dateTimeToSerial(dt);
      if (!std::isnan(serial)) cell.setValue(Value::number(serial));
    } else if (hasV) {
      double d = 0;
      // parseDouble must accept the whole text, so a v like "12abc" leaves the cell empty.
      if (parseDouble(v.c_str(), d)) cell.setValue(Value::number(d));
    }
    std::string formulaAttrs;
    if (hasF) {
      const QString text = QString::fromStdString(f);
      // A shared formula with text is the group's master and records its position and text. A
      // member with empty text only joins a group whose master was already read; otherwise it
      // loses its formula.
      if (ftype == "shared" && si >= 0) {
        if (!text.isEmpty()) {
          m.shared[si] = {rowNo, cc, text, fattrs};
          cell.flags |= Cell::HasFormula;
          cell.ensureDetail().sharedGroup = si;
          formulaAttrs = fattrs;
        } else if (m.shared.count(si)) {
          cell.flags |= Cell::HasFormula;
          cell.ensureDetail().sharedGroup = si;
          // A member's attributes are only kept when they differ from what writeCell writes by
          // default. With si=3, the exact text ' t="shared" si="3"' is dropped; the same
          // attributes in another order or with extras are kept.
          if (fattrs != " t=\"shared\" si=\"" + std::to_string(si) + '"') formulaAttrs = fattrs;
        }
      } else if (!text.isEmpty()) {
        cell.flags |= Cell::HasFormula;
        cell.ensureDetail().formula = text;
        formulaAttrs = fattrs;
        // The engine evaluates cell by cell; an array formula keeps the result the file has.
        if (ftype == "array") {
          cell.flags |= Cell::ArrayFormula | Cell::NotComputed;
          // The range comes from the f element's ref attribute. It is recorded in m.arrays only by
          // the cell at its top-left corner, and only when it spans more than one cell.
          const CellRange range = arrayRangeOf(fattrs);
          if (range.isValid() && !range.isSingleCell() && range.top == rowNo && range.left == cc)
            m.arrays.push_back(range);
        }
      }
    }
    // CellXml is created only when something needs to be written back: extra attributes, formula
    // attributes, inline text or an extLst.
    if (!cellAttrs.empty() || !formulaAttrs.empty() || !inlineXml.empty() || !tailXml.empty()) {
      auto x = std::make_unique<CellXml>();
      x->cellAttrs = std::move(cellAttrs);
      x->formulaAttrs = std::move(formulaAttrs);
      // Inline XML is kept only for an inlineStr cell that got a value, so writeCell can reproduce
      // it exactly.
      if (cell.hasValue() && type == "inlineStr") x->inlineXml = std::move(inlineXml);
      x->tailXml = std::move(tailXml);
      cell.ensureDetail().xml = std::move(x);
    }
    // A cell without contents or format of its own carries nothing.
    if (!cell.hasValue() && !cell.hasFormula() && !cell.detail && cell.style == 0 && row.style < 0) {
      const ColumnInfo* ci = m.cols.find(cc);
      if (!ci || ci->style < 0) return true;
    }
    // The count covers only kept cells. Passing kMaxSheetCells returns false, and readSheetData
    // tells this apart from a malformed cell by checking cellCount again.
    if (++m.cellCount > kMaxSheetCells) return false;
    // Appending keeps the order because of the prevCol check above.
    row.cells.push_back(std::move(cell));
    return true;
  }
};

// Boolean attributes in the file are taken as true only for "1" or "true"; anything else,
// including absence, is false.
bool flagValue(std::string_view raw) { return raw == "1" || raw == "true"; }

// Reads the <col> elements of <cols> (its Start just read): one run each,
// however many columns it spans.
bool readColumns(XmlScanner& sc, SheetModel& m) {
  const int level = sc.depth();
  for (;;) {
    const auto t = sc.nextChild(level);
    // An End closes cols and ends the read successfully; Error or Eof ends it with false.
    if (t != XmlScanner::Token::Start) return t == XmlScanner::Token::End;
    if (sc.localName() != "col") {
      if (!sc.skipElement()) return false;
      continue;
    }
    int lo = 0, hi = 0;
    ColumnInfo info;
    for (const auto& a : sc.attributes()) {
      const std::string_view n = a.name;
      const std::string val(a.raw);
      if (n == "min") {
        lo = std::atoi(val.c_str());
      } else if (n == "max") {
        hi = std::atoi(val.c_str());
      } else if (n == "width") {
        double w = 0;
        // A width that does not parse becomes 0.
        info.width = parseDouble(val.c_str(), w) ? w : 0;
      } else if (n == "customWidth") {
        info.customWidth = flagValue(a.raw);
      } else if (n == "hidden") {
        info.hidden = flagValue(a.raw);
      } else if (n == "style") {
        info.style = std::atoi(val.c_str());
      } else {
        appendRawAttr(info.extraAttrs, a);
      }
    }
    // min is raised to at least 1 and max is capped at kMaxColumns. If min ends above max, assign
    // ignores the element. One col element gives one run however wide it is.
    m.cols.assign(std::max(1, lo), std::min(kMaxColumns, hi), info);
  }
}

// Reads the <mergeCell> elements of <mergeCells> (its Start just read).
bool readMerges(XmlScanner& sc, SheetModel& m) {
  const int level = sc.depth();
  std::string ref;
  for (;;) {
    const auto t = sc.nextChild(level);
    if (t != XmlScanner::Token::Start) return t == XmlScanner::Token::End;
    if (sc.localName() == "mergeCell") {
      ref.clear();
      XmlScanner::decode(sc.attribute("ref"), ref, true);
      const CellRange r = CellRange::fromString(QString::fromStdString(ref));
      // Invalid references and single-cell merges are dropped.
      if (r.isValid() && !r.isSingleCell()) m.merges.push_back(r);
    }
    // Every child, mergeCell included, is skipped past here, because only its start tag was read.
    if (!sc.skipElement()) return false;
  }
}

// Reads the rows of <sheetData> (its Start just read).
bool readSheetData(XmlScanner& sc, SheetModel& m, const SharedStrings& strings, QString* error) {
  // One reader serves the whole sheetData, so its buffers are reused for every cell.
  CellReader reader{m, strings, {}, {}, {}};
  int prevRow = 0;
  const int level = sc.depth();
  for (;;) {
    const auto t = sc.nextChild(level);
    if (t == XmlScanner::Token::End) return true;
    // Error or Eof falls through to the error message after the loop.
    if (t != XmlScanner::Token::Start) break;
    if (sc.localName() != "row") {
      if (!sc.skipElement()) break;
      continue;
    }
    int rowNo = prevRow + 1;
    Row row;
    bool customFormat = false;
    int s = -1;
    for (const auto& a : sc.attributes()) {
      const std::string_view n = a.name;
      const std::string val(a.raw);
      if (n == "r") {
        rowNo = std::atoi(val.c_str());
      } else if (n == "spans") {
        continue;
      } else if (n == "ht") {
        double h = 0;
        row.height = parseDouble(val.c_str(), h) && h > 0 ? h : 0;
      } else if (n == "customHeight") {
        row.customHeight = flagValue(a.raw);
      } else if (n == "hidden") {
        row.hidden = flagValue(a.raw);
      } else if (n == "s") {
        s = std::atoi(val.c_str());
      } else if (n == "customFormat") {
        customFormat = flagValue(a.raw);
      } else {
        if (!row.extraAttrs) row.extraAttrs = std::make_unique<std::string>();
        appendRawAttr(*row.extraAttrs, a);
      }
    }
    // A row number missing, going backwards or past kMaxRows becomes the previous row plus one. If
    // that is itself past kMaxRows, the row is skipped whole.
    if (rowNo <= prevRow || rowNo > kMaxRows) rowNo = prevRow + 1;
    if (rowNo > kMaxRows) {
      if (!sc.skipElement()) break;
      continue;
    }
    prevRow = rowNo;
    // The row's style only counts when customFormat is set. A bare s attribute is discarded.
    if (customFormat && s >= 0) row.style = s;
    int prevCol = 0;
    const int rowLevel = sc.depth();
    bool ok = true;
    for (;;) {
      const auto ct = sc.nextChild(rowLevel);
      if (ct != XmlScanner::Token::Start) {
        ok = ct == XmlScanner::Token::End;
        break;
      }
      if (sc.localName() != "c") {
        if (!sc.skipElement()) {
          ok = false;
          break;
        }
        continue;
      }
      if (!reader.read(sc, row, rowNo, prevCol)) {
        // A false result caused by the cell limit gets its own message and ends reading at once.
        if (m.cellCount > kMaxSheetCells) {
          if (error) *error = QStringLiteral("the sheet holds too many cells");
          return false;
        }
        ok = false;
        break;
      }
    }
    if (!ok) break;
    // The vector may have grown in steps while reading; shrinking it frees the slack, which adds
    // up over large sheets.
    row.cells.shrink_to_fit();
    // Rows that isBare() reports as bare are not stored. Row numbers rise strictly, so the hint at
    // the end makes each insertion cheap.
    if (!row.isBare()) m.rows.emplace_hint(m.rows.end(), rowNo, std::move(row));
  }
  // Reached only through a break, that is on a scanner error or a malformed row or cell.
  if (error) *error = QStringLiteral("not a worksheet: ") + QString::fromStdString(sc.error());
  return false;
}

}  // namespace

bool parseSheetXml(const QByteArray& xml, SheetModel& m, const SharedStrings& strings, QString* error) {
  // The cells are read in one pass; the rest of the sheet goes into the
  // document, which keeps an empty sheetData in their place.
  XmlScanner sc(xml.constData(), xml.constData() + xml.size());
  // Marks the first sheetData. Any later sheetData is handled like any other element and stays in
  // the document.
  const char* dataBegin = nullptr;
  std::string dataTag;
  // Stretches the model holds, left out of the document.
  struct Cut {
    const char* begin;
    const char* end;
    bool cells;
  };
  // Byte ranges of the original part to leave out of the document, in file order.
  std::vector<Cut> cuts;
  for (;;) {
    const auto t = sc.next();
    if (t == XmlScanner::Token::Error) {
      if (error) *error = QStringLiteral("not a worksheet: ") + QString::fromStdString(sc.error());
      return false;
    }
    if (t == XmlScanner::Token::Eof) break;
    if (t != XmlScanner::Token::Start) continue;
    if (sc.depth() == 1) {
      if (sc.localName() != "worksheet") {
        if (error) *error = QStringLiteral("not a worksheet");
        return false;
      }
      continue;
    }
    if (sc.depth() == 2 && (sc.localName() == "cols" || sc.localName() == "mergeCells")) {
      // read here (the cells below look at the column formats); the writer
      // makes these elements anew from the model
      const char* begin = sc.tokenBegin();
      if (!(sc.localName() == "cols" ? readColumns(sc, m) : readMerges(sc, m))) {
        if (error) *error = QStringLiteral("not a worksheet: ") + QString::fromStdString(sc.error());
        return false;
      }
      cuts.push_back({begin, sc.tokenEnd(), false});
      continue;
    }
    // The tag name is taken with its prefix, so the empty sheetData left in the document keeps the
    // file's namespace prefix.
    if (sc.depth() == 2 && sc.localName() == "sheetData" && !dataBegin) {
      dataBegin = sc.tokenBegin();
      dataTag = std::string(sc.name());
      if (!readSheetData(sc, m, strings, error)) return false;
      cuts.push_back({dataBegin, sc.tokenEnd(), true});
      continue;
    }
    if (!sc.skipElement()) {
      if (error) *error = QStringLiteral("not a worksheet: ") + QString::fromStdString(sc.error());
      return false;
    }
  }
  std::string rest;
  {
    // The final size: the original minus the cut ranges, plus "<", the tag and "/>" for the empty
    // sheetData.
    size_t size = size_t(xml.size()) + dataTag.size() + 3;
    for (const Cut& c : cuts) size -= size_t(c.end - c.begin);
    rest.reserve(size);
    const char* from = xml.constData();
    for (const Cut& c : cuts) {
      rest.append(from, c.begin);
      // cols and mergeCells leave no trace. sheetData leaves an empty element, so the writer finds
      // it in its place and can put the marker there.
      if (c.cells) {
        rest += '<';
        rest += dataTag;
        rest += "/>";
      }
      from = c.end;
    }
    rest.append(from, xml.constData() + xml.size());
  }
  // parse_ws_pcdata_single keeps whitespace-only text that is an element's only child, so such
  // text, for example in header and footer elements, survives the round trip.
  const auto res =
      m.dom.load_buffer(rest.data(), rest.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  pugi::xml_node root = m.dom.document_element();
  if (!res || localName(root) != "worksheet") {
    if (error) *error = QStringLiteral("not a worksheet: ") + QString::fromUtf8(res.description());
    return false;
  }
  // The root's prefix, kept so that elements created later by the writer use the same one.
  m.prefix = prefixOf(root);

  if (pugi::xml_node f = child(root, "sheetFormatPr")) {
    m.defaultRowHeight = attr(f, "defaultRowHeight").as_double(0);
    // -1 stands for "no default column width"; standardCharacters then computes one from
    // baseColWidth.
    m.defaultColWidth = attr(f, "defaultColWidth").as_double(-1);
    // baseColWidth defaults to 8 and is kept within 0..255.
    m.baseColWidth = std::clamp(attr(f, "baseColWidth").as_int(8), 0, 255);
  }

  if (pugi::xml_node po = child(root, "printOptions")) {
    m.page.centerHorizontally = attr(po, "horizontalCentered").as_bool();
    m.page.centerVertically = attr(po, "verticalCentered").as_bool();
    m.page.printGridLines = attr(po, "gridLines").as_bool();
  }
  if (pugi::xml_node pm = child(root, "pageMargins")) {
    m.hasMargins = true;
    PageMargins& g = m.page.margins;
    g.left = attr(pm, "left").as_double(g.left);
    g.right = attr(pm, "right").as_double(g.right);
    g.top = attr(pm, "top").as_double(g.top);
    g.bottom = attr(pm, "bottom").as_double(g.bottom);
    g.header = attr(pm, "header").as_double(g.header);
    g.footer = attr(pm, "footer").as_double(g.footer);
  }
  if (pugi::xml_node ps = child(root, "pageSetup")) {
    // 0 means no paper size given, and the writer then leaves the attribute as it is.
    m.page.paperSize = attr(ps, "paperSize").as_int(0);
    const std::string_view o = attr(ps, "orientation").value();
    m.page.orientation = o == "landscape"  ? Orientation::Landscape
                         : o == "portrait" ? Orientation::Portrait
                                           : Orientation::Default;
    // The scale is kept within 10..400; missing means 100.
    m.page.zoom = std::clamp(attr(ps, "scale").as_int(100), 10, 400);
    m.page.fitToWidth = attr(ps, "fitToWidth").as_int(1);
    m.page.fitToHeight = attr(ps, "fitToHeight").as_int(1);
  }
  if (pugi::xml_node pr = child(child(root, "sheetPr"), "pageSetUpPr"))
    m.page.fitToPage = attr(pr, "fitToPage").as_bool();
  if (pugi::xml_node hf = child(root, "headerFooter")) {
    m.page.header = qstr(child(hf, "oddHeader").child_value());
    m.page.footer = qstr(child(hf, "oddFooter").child_value());
  }
  // Break ids in the file count from 0; the model counts rows and columns from 1.
  // updateModelledElements subtracts 1 again for row breaks.
  for (pugi::xml_node b = child(child(root, "rowBreaks"), "brk"); b; b = b.next_sibling())
    if (localName(b) == "brk") m.rowBreaks.insert(attr(b, "id").as_int() + 1);
  for (pugi::xml_node b = child(child(root, "colBreaks"), "brk"); b; b = b.next_sibling())
    if (localName(b) == "brk") m.colBreaks.push_back(attr(b, "id").as_int() + 1);
  return true;
}

// ---------------------------------------------------------------- writing

namespace {

// Appends one cell element. The cell is non-const because text written as a shared string gets its
// new table index stored in it.
void writeCell(std::string& out, int rowNo, Cell& c, const SheetModel& m, SharedStrings& strings) {
  {
    // The cell's head, made on the stack and added at once: most cells are no more.
    char head[64];
    // The head holds at most 6 + 4 letters + 10 digits + 1 + 4 + 10 digits + 1 = 36 characters,
    // well within the buffer.
    char* p = head;
    auto put = [&p](std::string_view t) { p = std::copy(t.begin(), t.end(), p); };
    // Writes an unsigned value in decimal: the digits are produced backwards into t and then
    // copied out in reverse.
    auto digits = [&p](unsigned v) {
      char t[10];
      int n = 0;
      do t[n++] = char('0' + v % 10);
      while ((v /= 10) != 0 && n < 10);
      while (n > 0) *p++ = t[--n];
    };
    put("<c r=\"");
    char letters[4];
    int n = 0;
    // Column number to letters, least significant first. Example: 28 gives (27 % 26) = 'B', then
    // column 1 gives 'A'; reversed, that is "AB".
    for (int col = c.col; col > 0 && n < 4; col = (col - 1) / 26) letters[n++] = char('A' + (col - 1) % 26);
    while (n > 0) *p++ = letters[--n];
    digits(unsigned(rowNo));
    *p++ = '"';
    if (c.style > 0) {
      put(" s=\"");
      digits(unsigned(c.style));
      *p++ = '"';
    }
    out.append(head, p);
  }
  const CellXml* x = c.xml();
  const bool isFormula = c.hasFormula();
  // A result that may be out of date is left out: readers calculate it.
  const bool withValue = !(c.flags & Cell::Stale);
  // A stale cell is written as if it had no value, though its formula and preserved XML are still
  // written.
  const Value::Type vt = withValue ? c.type : Value::Type::Empty;
  // Inline XML is only reused for a plain text cell. A formula result or any other type is written
  // in the usual form.
  const bool keepInline = x && !x->inlineXml.empty() && !isFormula && vt == Value::Type::Text;
  const char* type = nullptr;
  switch (vt) {
    case Value::Type::Text:
      // A formula's text result is written as "str" and never goes into the shared string table.
      type = isFormula ? "str" : keepInline ? "inlineStr" : "s";
      break;
    case Value::Type::Boolean:
      type = "b";
      break;
    case Value::Type::Error:
      type = "e";
      break;
    case Value::Type::Number:
      // An infinite or NaN number is written as an error, and the value below becomes "#NUM!".
      if (!std::isfinite(c.number)) type = "e";
      break;
    default:
      break;
  }
  if (type) {
    out += " t=\"";
    out += type;
    out += '"';
  }
  if (x) out += x->cellAttrs;
  // A cell with only a style and attributes closes itself.
  const bool hasContent = isFormula || vt != Value::Type::Empty || (x && !x->tailXml.empty());
  if (!hasContent) {
    out += "/>";
    return;
  }
  out += '>';
  if (isFormula) {
    const int group = c.sharedGroup();
    // A group is written as shared only if its master is known and brokenShared does not list it.
    // Otherwise each member gets its own formula text through formulaOf.
    const bool intact = group >= 0 && !m.brokenShared.count(group) && m.shared.count(group);
    if (intact) {
      const SharedFormula& g = m.shared.at(group);
      // Only the master's position carries the group's text; other members write an empty f
      // element that refers to the group by si.
      const bool master = g.row == rowNo && g.col == c.col;
      out += "<f";
      if (x && !x->formulaAttrs.empty()) {
        out += x->formulaAttrs;
      } else {
        out += " t=\"shared\" si=\"";
        appendInt(out, group);
        out += '"';
      }
      if (master) {
        out += '>';
        appendEscaped(out, g.text.toStdString(), false);
        out += "</f>";
      } else {
        out += "/>";
      }
    } else {
      // Attributes are copied only for a formula that is not in a group. For a broken group they
      // would still say "shared", which the full text written here no longer is.
      out += "<f";
      if (x && group < 0) out += x->formulaAttrs;  // e.g. an array formula's range
      out += '>';
      appendEscaped(out, m.formulaOf(rowNo, c).toStdString(), false);
      out += "</f>";
    }
  }
  switch (vt) {
    case Value::Type::Number:
      out += "<v>";
      // Non-finite numbers got type "e" above, so "#NUM!" here is read back as an error.
      if (std::isfinite(c.number))
        appendNumber(out, c.number);
      else
        out += "#NUM!";
      out += "</v>";
      break;
    case Value::Type::Text:
      if (isFormula) {
        out += "<v>";
        // encodeEscapes mirrors the decodeEscapes that the reader applies to "str" values.
        appendEscaped(out, encodeEscapes(c.value(strings).textValue()).toStdString(), false);
        out += "</v>";
      } else if (keepInline) {
        out += x->inlineXml;
      } else {
        // The string is added to the table only the first time; the index is kept in the cell, so
        // later saves reuse it.
        if (c.sst() < 0) c.setSharedText(strings.add(c.value(strings).textValue()));
        out += "<v>";
        appendInt(out, c.sst());
        out += "</v>";
      }
      break;
    case Value::Type::Boolean:
      // Booleans keep 0 or 1 in number, so any non-zero value is written as 1.
      out += c.number != 0 ? "<v>1</v>" : "<v>0</v>";
      break;
    case Value::Type::Error:
      out += "<v>";
      appendEscaped(out, c.value(strings).textValue().toStdString(), false);
      out += "</v>";
      break;
    case Value::Type::Empty:
      break;
  }
  if (x) out += x->tailXml;
  out += "</c>";
}

// Brings the document's modelled elements in line with the model before serialization. Every part
// here is either rewritten from scratch or changed only where the model differs, so the function
// can run again with the same result.
void updateModelledElements(SheetModel& m, double standardWidth) {
  pugi::xml_node root = m.dom.document_element();
  const std::string& px = m.prefix;
  // make finds the child or creates it with the order list, so an element created here does not
  // depend on what the root already holds.
  auto make = [&](std::string_view local) { return ensureChildInOrder(root, local, kWorksheetOrder); };
  auto drop = [&](std::string_view local) {
    if (pugi::xml_node n = child(root, local)) root.remove_child(n);
  };

  // dimension: the bounds of the cells
  {
    // Rows come in ascending order, so top is the first non-empty row and bottom the last. Cells
    // are sorted, so the front and back cells give each row's leftmost and rightmost column.
    // Example: row 3 with columns 2..5 and row 7 with columns 1..4 give top 3, left 1, bottom 7,
    // right 5.
    int top = 0, bottom = 0, left = 0, right = 0;
    for (const auto& [r, row] : m.rows) {
      if (row.cells.empty()) continue;
      if (!top) top = r;
      bottom = r;
      const int l = row.cells.front().col, rr = row.cells.back().col;
      left = left ? std::min(left, l) : l;
      right = std::max(right, rr);
    }
    // A sheet with no cells gets "A1".
    const std::string ref =
        top ? CellRange(top, left, bottom, right).toString().toStdString() : std::string("A1");
    setAttr(make("dimension"), "ref", ref);
  }

  // cols: runs of equal columns
  drop("cols");
  // Neighbouring runs that touch and have equal info become one col element. Runs 1..2 and 3..5
  // with the same info are written as min 1, max 5.
  if (!m.cols.empty()) {
    pugi::xml_node cols = make("cols");
    const auto& runs = m.cols.runs();
    auto it = runs.begin();
    while (it != runs.end()) {
      auto end = std::next(it);
      int last = it->second.last;
      while (end != runs.end() && end->first == last + 1 && end->second.info == it->second.info) {
        last = end->second.last;
        ++end;
      }
      const ColumnInfo& ci = it->second.info;
      pugi::xml_node c = cols.append_child((px + "col").c_str());
      c.append_attribute("min") = it->first;
      c.append_attribute("max") = last;
      // A negative width is written as the sheet's standard width.
      c.append_attribute("width") = numText(ci.width >= 0 ? ci.width : standardWidth).c_str();
      if (ci.style >= 0) c.append_attribute("style") = ci.style;
      if (ci.hidden) c.append_attribute("hidden") = 1;
      if (ci.customWidth) c.append_attribute("customWidth") = 1;
      if (!ci.extraAttrs.empty()) {
        // The attributes were kept as raw text. Parsing them on a throwaway element turns them
        // back into attributes; if that text does not parse, they are left out.
        const std::string probe = "<x" + ci.extraAttrs + "/>";
        pugi::xml_document tmp;
        if (tmp.load_buffer(probe.data(), probe.size(), pugi::parse_default, pugi::encoding_utf8))
          for (pugi::xml_attribute a = tmp.first_child().first_attribute(); a; a = a.next_attribute())
            c.append_attribute(a.name()) = a.value();
      }
      it = end;
    }
  }

  // sheetData gets a marker where the rows go
  pugi::xml_node sd = make("sheetData");
  while (sd.first_child()) sd.remove_child(sd.first_child());
  // Children are removed first, so only the marker remains in sheetData for writeSheetXml to
  // replace.
  sd.append_child(pugi::node_comment).set_value(kMarker);

  // Merges are rebuilt from the model, with count set to the number of ranges.
  drop("mergeCells");
  if (!m.merges.empty()) {
    pugi::xml_node mc = make("mergeCells");
    mc.append_attribute("count") = int(m.merges.size());
    for (const CellRange& r : m.merges)
      mc.append_child((px + "mergeCell").c_str()).append_attribute("ref") =
          r.toString().toStdString().c_str();
  }

  {
    pugi::xml_node po = child(root, "printOptions");
    // The element is only created when there is something to set. An existing one is updated, and
    // gridLines and other attributes are left as they are.
    if (m.page.centerHorizontally || m.page.centerVertically || po) {
      if (!po) po = make("printOptions");
      if (m.page.centerHorizontally)
        setAttr(po, "horizontalCentered", "1");
      else
        removeAttr(po, "horizontalCentered");
      if (m.page.centerVertically)
        setAttr(po, "verticalCentered", "1");
      else
        removeAttr(po, "verticalCentered");
      // Removed when clearing both flags left it with nothing.
      if (!po.first_attribute() && !po.first_child()) root.remove_child(po);
    }
  }

  // All six margins are written whenever the model has margins, replacing the values read.
  if (m.hasMargins) {
    pugi::xml_node pm = make("pageMargins");
    const PageMargins& g = m.page.margins;
    setAttr(pm, "left", numText(g.left));
    setAttr(pm, "right", numText(g.right));
    setAttr(pm, "top", numText(g.top));
    setAttr(pm, "bottom", numText(g.bottom));
    setAttr(pm, "header", numText(g.header));
    setAttr(pm, "footer", numText(g.footer));
  }

  {
    // Fitting to pages: the flag lies in sheetPr, the page counts in
    // pageSetup; what the file already says is left as written.
    pugi::xml_node pr = child(child(root, "sheetPr"), "pageSetUpPr");
    // A missing pageSetUpPr reads as false, so a sheet without it only gains one when fitting to
    // page is turned on.
    if (m.page.fitToPage != attr(pr, "fitToPage").as_bool()) {
      if (!pr) pr = make("sheetPr").append_child((px + "pageSetUpPr").c_str());
      setAttr(pr, "fitToPage", m.page.fitToPage ? "1" : "0");
    }
  }

  {
    pugi::xml_node ps = child(root, "pageSetup");
    // pageSetup is created only when some field differs from its default: paper size unset,
    // default orientation, scale 100 and both fit counts 1.
    const bool wanted = m.page.paperSize > 0 || m.page.orientation != Orientation::Default ||
                        m.page.zoom != 100 || m.page.fitToWidth != 1 || m.page.fitToHeight != 1;
    if (wanted && !ps) {
      if (!m.hasMargins) {
        // pageSetup needs the margins in front of it
        m.hasMargins = true;
        // Rather than insert pageSetup without margins, the whole update runs again with
        // hasMargins set. The second pass writes pageMargins first and then reaches this point
        // with them present.
        updateModelledElements(m, standardWidth);
        return;
      }
      ps = make("pageSetup");
    }
    if (ps) {
      if (m.page.paperSize > 0) setAttr(ps, "paperSize", std::to_string(m.page.paperSize));
      if (m.page.zoom != 100)
        setAttr(ps, "scale", std::to_string(m.page.zoom));
      else
        removeAttr(ps, "scale");
      // The fit counts are only written when they differ from what the element already says,
      // missing counting as 1.
      if (m.page.fitToWidth != attr(ps, "fitToWidth").as_int(1))
        setAttr(ps, "fitToWidth", std::to_string(m.page.fitToWidth));
      if (m.page.fitToHeight != attr(ps, "fitToHeight").as_int(1))
        setAttr(ps, "fitToHeight", std::to_string(m.page.fitToHeight));
      if (m.page.orientation == Orientation::Default)
        removeAttr(ps, "orientation");
      else
        setAttr(ps, "orientation", m.page.orientation == Orientation::Landscape ? "landscape" : "portrait");
    }
  }

  // Row breaks are rebuilt from the model each time.
  drop("rowBreaks");
  if (!m.rowBreaks.empty()) {
    pugi::xml_node rb = make("rowBreaks");
    rb.append_attribute("count") = int(m.rowBreaks.size());
    rb.append_attribute("manualBreakCount") = int(m.rowBreaks.size());
    for (int r : m.rowBreaks) {
      pugi::xml_node b = rb.append_child((px + "brk").c_str());
      // Back to the file's 0-based ids; each break reaches up to kMaxColumns - 1 and is marked as
      // manual.
      b.append_attribute("id") = r - 1;
      b.append_attribute("max") = kMaxColumns - 1;
      b.append_attribute("man") = 1;
    }
  }
}

}  // namespace

// Finds the range in attribute text in the form appendRawAttr produces. The 6 is the length of '
// ref="'. Example: ' t="array" ref="B2:C4"' gives "B2:C4". It returns an invalid range when ref is
// missing or its closing quote is.
CellRange arrayRangeOf(const std::string& a) {
  const size_t at = a.find(" ref=\"");
  if (at == std::string::npos) return {};
  const size_t end = a.find('"', at + 6);
  if (end == std::string::npos) return {};
  return CellRange::fromString(QString::fromStdString(a.substr(at + 6, end - at - 6)));
}

// The cells of an array formula's range other than its own take its state:
// when its result may be out of date, so may theirs.
bool markStaleArrays(SheetModel& m) {
  // Only array formulas that are both array and stale contribute. Their ranges are taken from the
  // preserved formula attributes, because a cell's flags do not say how far its range reaches.
  std::vector<CellRange> ranges;
  for (const auto& [r, row] : m.rows)
    for (const Cell& c : row.cells) {
      if ((c.flags & (Cell::ArrayFormula | Cell::Stale)) != (Cell::ArrayFormula | Cell::Stale) || !c.xml())
        continue;
      const CellRange range = arrayRangeOf(c.xml()->formulaAttrs);
      if (range.isValid() && !range.isSingleCell()) ranges.push_back(range);
    }
  std::sort(ranges.begin(), ranges.end(), [](const CellRange& a, const CellRange& b) {
    return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
  });
  // Sorting and removing duplicates means each range is visited once, even if several stale cells
  // share it.
  ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
  bool marked = false;
  for (const CellRange& range : ranges)
    for (auto it = m.rows.lower_bound(range.top); it != m.rows.end() && it->first <= range.bottom; ++it) {
      // For each row in the range, the search finds the first cell at or right of range.left, and
      // the loop stops past range.right.
      auto& cells = it->second.cells;
      auto c = std::lower_bound(cells.begin(), cells.end(), range.left,
                                [](const Cell& x, int k) { return x.col < k; });
      // Cells with a formula of their own are not changed. The result says whether any cell was
      // newly marked.
      for (; c != cells.end() && c->col <= range.right; ++c)
        if (!c->hasFormula() && !(c->flags & Cell::Stale)) {
          c->flags |= Cell::Stale;
          marked = true;
        }
    }
  return marked;
}

double standardCharacters(const SheetModel& m) {
  // An explicit default column width wins. Otherwise the width comes from the base width in
  // characters.
  if (m.defaultColWidth >= 0) return charactersFromWidth(m.defaultColWidth, m.mdw);
  // the base width plus padding, rounded up to a multiple of 8 pixels
  const double px = std::ceil((m.baseColWidth * m.mdw + 5.0) / 8.0) * 8.0;
  // Example with base 8 and mdw 7: 8*7 + 5 = 61 pixels, rounded up to 64; (64 - 5) / 7 = 8.4286,
  // rounded to hundredths, is 8.43.
  return std::trunc((px - 5.0) / m.mdw * 100.0 + 0.5) / 100.0;
}

bool sheetSelected(const SheetModel& m) {
  // Only the first sheetView is consulted; a missing view or attribute reads as false.
  const pugi::xml_node view = child(child(m.dom.document_element(), "sheetViews"), "sheetView");
  return attr(view, "tabSelected").as_bool();
}

std::string writeSheetXml(SheetModel& m, SharedStrings& strings, bool selected) {
  // Only the first sheetView's tabSelected is set or removed; other views keep theirs.
  if (pugi::xml_node view = child(child(m.dom.document_element(), "sheetViews"), "sheetView")) {
    pugi::xml_attribute a = attr(view, "tabSelected");
    if (selected) {
      if (!a) a = view.append_attribute("tabSelected");
      a = 1;
    } else if (a) {
      view.remove_attribute(a);
    }
  }
  // A width given in the file is used as it is. Otherwise the standard character count is turned
  // into a stored width, for columns whose width is negative.
  const double stdWidth =
      m.defaultColWidth >= 0 ? m.defaultColWidth : widthFromCharacters(standardCharacters(m), m.mdw);
  // Runs before the cells are written, so the cells an out-of-date array covers also lose their
  // values in writeCell.
  markStaleArrays(m);
  updateModelledElements(m, stdWidth);
  const std::string doc = serialize(m.dom);
  // The marker as it appears after serialization, wrapped in comment delimiters.
  const std::string marker = std::string("<!--") + kMarker + "-->";
  const size_t at = doc.find(marker);
  if (at == std::string::npos) return doc;  // cannot happen: the marker was just placed
  // The rows go straight between the part's head and tail, into room for
  // the usual cell: a sheet of millions of cells is neither copied nor grown.
  std::string out;
  // About 56 bytes per cell and 64 per row, so most sheets are written without the string growing
  // again.
  out.reserve(doc.size() + m.cellCount * 56 + m.rows.size() * 64);
  out.append(doc, 0, at);
  for (auto& [r, row] : m.rows) {
    // Rows that isBare() reports as bare are left out.
    if (row.isBare()) continue;
    out += "<row r=\"";
    appendInt(out, r);
    out += '"';
    // A row style is always written together with customFormat="1", the same pair the reader
    // requires before it takes the style.
    if (row.style >= 0) {
      out += " s=\"";
      appendInt(out, row.style);
      out += "\" customFormat=\"1\"";
    }
    if (row.height > 0) {
      out += " ht=\"";
      appendNumber(out, row.height);
      out += '"';
    }
    if (row.hidden) out += " hidden=\"1\"";
    if (row.customHeight) out += " customHeight=\"1\"";
    if (row.extraAttrs) out += *row.extraAttrs;
    // A row with attributes but no cells is written as an empty element.
    if (row.cells.empty()) {
      out += "/>";
      continue;
    }
    out += '>';
    for (Cell& c : row.cells) writeCell(out, r, c, m, strings);
    out += "</row>";
  }
  // Everything after the marker in the serialized document follows the rows unchanged.
  out.append(doc, at + marker.size(), std::string::npos);
  return out;
}

}  // namespace sheets
