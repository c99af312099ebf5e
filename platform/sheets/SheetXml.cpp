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
#include "platform/sheets/XmlUtil.h"

namespace sheets {

using namespace sheets::xml;

namespace {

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

constexpr const char* kMarker = "ledgerly-sheetdata";
constexpr size_t kMaxSheetCells = 20000000;  // a file with more is refused

std::string printNode(const pugi::xml_node& n) {
  std::ostringstream os;
  n.print(os, "", pugi::format_raw);
  return os.str();
}

void appendAttr(std::string& out, const pugi::xml_attribute& a) {
  out += ' ';
  out += a.name();
  out += "=\"";
  appendEscaped(out, a.value(), true);
  out += '"';
}

bool parseDouble(const char* s, double& out) {
  while (*s == ' ') ++s;
  const char* end = s + std::strlen(s);
  while (end > s && end[-1] == ' ') --end;
  if (*s == '+') ++s;
  const auto r = std::from_chars(s, end, out);
  return r.ec == std::errc() && r.ptr == end;
}

// "B4" into row and column; false when it is none.
bool parseRef(const char* s, int& row, int& col) {
  int c = 0;
  const char* p = s;
  while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
    c = c * 26 + ((*p & 0xDF) - 'A' + 1);
    ++p;
    if (c > kMaxColumns) return false;
  }
  int r = 0;
  const char* d = p;
  while (*p >= '0' && *p <= '9') {
    r = r * 10 + (*p - '0');
    ++p;
    if (r > kMaxRows) return false;
  }
  if (*p || p == d || c == 0 || r == 0) return false;
  row = r;
  col = c;
  return true;
}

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

void appendColumnName(std::string& out, int col) {
  char buf[4];
  int n = 0;
  while (col > 0) {
    buf[n++] = char('A' + (col - 1) % 26);
    col = (col - 1) / 26;
  }
  while (n > 0) out += buf[--n];
}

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

// ---------------------------------------------------------------- rows

Cell* Row::find(int col) {
  auto it = std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& c, int k) { return c.col < k; });
  return it != cells.end() && it->col == col ? &*it : nullptr;
}

const Cell* Row::find(int col) const { return const_cast<Row*>(this)->find(col); }

Cell& Row::obtain(int col, int initialStyle) {
  if (cells.empty() || cells.back().col < col) {
    cells.emplace_back();
    cells.back().col = col;
    cells.back().style = initialStyle;
    return cells.back();
  }
  auto it = std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& c, int k) { return c.col < k; });
  if (it != cells.end() && it->col == col) return *it;
  it = cells.emplace(it);
  it->col = col;
  it->style = initialStyle;
  return *it;
}

// ---------------------------------------------------------------- widths

double widthFromCharacters(double characters, int mdw) {
  if (characters <= 0) return 0;
  return std::trunc((characters * mdw + 5.0) / mdw * 256.0) / 256.0;
}

double charactersFromWidth(double width, int mdw) {
  if (width <= 0) return 0;
  const double c = std::trunc(((width * mdw - 5.0) / mdw) * 100.0 + 0.5) / 100.0;
  return c < 0 ? 0 : c;
}

// ---------------------------------------------------------------- new sheet

std::unique_ptr<SheetModel> newSheetModel(double defaultRowHeight) {
  auto m = std::make_unique<SheetModel>();
  const std::string xml =
      std::string("<worksheet xmlns=\"") + kNsMain + "\" xmlns:r=\"" + kNsRel +
      "\"><dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
      "<sheetFormatPr defaultRowHeight=\"" +
      numText(defaultRowHeight) +
      "\"/><sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
      "header=\"0.3\" footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"portrait\"/></worksheet>";
  m->dom.load_buffer(xml.data(), xml.size());
  m->defaultRowHeight = defaultRowHeight;
  m->hasMargins = true;
  m->page.paperSize = PaperA4;
  m->page.orientation = Orientation::Portrait;
  return m;
}

// ---------------------------------------------------------------- reading

bool parseSheetXml(const QByteArray& xml, SheetModel& m, const SharedStrings& strings, QString* error) {
  const auto res = m.dom.load_buffer(xml.constData(), size_t(xml.size()),
                                     pugi::parse_default | pugi::parse_ws_pcdata_single);
  pugi::xml_node root = m.dom.document_element();
  if (!res || localName(root) != "worksheet") {
    if (error) *error = QStringLiteral("not a worksheet: ") + QString::fromUtf8(res.description());
    return false;
  }
  m.prefix = prefixOf(root);

  if (pugi::xml_node f = child(root, "sheetFormatPr")) {
    m.defaultRowHeight = attr(f, "defaultRowHeight").as_double(0);
    m.defaultColWidth = attr(f, "defaultColWidth").as_double(-1);
    m.baseColWidth = attr(f, "baseColWidth").as_int(8);
  }

  for (pugi::xml_node c = child(child(root, "cols"), "col"); c; c = c.next_sibling()) {
    if (localName(c) != "col") continue;
    const int lo = std::max(1, attr(c, "min").as_int());
    const int hi = std::min(kMaxColumns, attr(c, "max").as_int());
    ColumnInfo info;
    for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view n = a.name();
      if (n == "min" || n == "max") continue;
      if (n == "width")
        info.width = a.as_double();
      else if (n == "customWidth")
        info.customWidth = a.as_bool();
      else if (n == "hidden")
        info.hidden = a.as_bool();
      else if (n == "style")
        info.style = a.as_int();
      else
        appendAttr(info.extraAttrs, a);
    }
    for (int k = lo; k <= hi; ++k) m.cols[k] = info;
  }

  struct Master {
    int row, col;
    QString text;
  };
  std::map<int, Master> masters;

  pugi::xml_node sheetData = child(root, "sheetData");
  int prevRow = 0;
  for (pugi::xml_node r = sheetData.first_child(); r; r = r.next_sibling()) {
    if (r.type() != pugi::node_element || localName(r) != "row") continue;
    int rowNo = attr(r, "r").as_int(prevRow + 1);
    if (rowNo <= prevRow || rowNo > kMaxRows) rowNo = prevRow + 1;
    if (rowNo > kMaxRows) break;
    prevRow = rowNo;
    Row& row = m.rows[rowNo];
    bool customFormat = false;
    int s = -1;
    for (pugi::xml_attribute a = r.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view n = a.name();
      if (n == "r" || n == "spans") continue;
      if (n == "ht")
        row.height = a.as_double();
      else if (n == "customHeight")
        row.customHeight = a.as_bool();
      else if (n == "hidden")
        row.hidden = a.as_bool();
      else if (n == "s")
        s = a.as_int();
      else if (n == "customFormat")
        customFormat = a.as_bool();
      else
        appendAttr(row.extraAttrs, a);
    }
    if (customFormat) row.style = s;
    int prevCol = 0;
    for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || localName(c) != "c") continue;
      int cr = rowNo, cc = prevCol + 1;
      if (pugi::xml_attribute ra = attr(c, "r")) {
        if (!parseRef(ra.value(), cr, cc)) cc = prevCol + 1;
      }
      if (cc <= prevCol || cc > kMaxColumns) continue;
      prevCol = cc;
      if (++m.cellCount > kMaxSheetCells) {
        if (error) *error = QStringLiteral("the sheet holds too many cells");
        return false;
      }
      Cell& cell = row.obtain(cc, 0);
      std::string_view type = "n";
      std::unique_ptr<CellExtra> extra;
      auto ex = [&]() -> CellExtra& {
        if (!extra) extra = std::make_unique<CellExtra>();
        return *extra;
      };
      for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view n = a.name();
        if (n == "r") continue;
        if (n == "s")
          cell.style = a.as_int();
        else if (n == "t")
          type = a.value();
        else
          appendAttr(ex().cellAttrs, a);
      }
      pugi::xml_node v = child(c, "v");
      const char* vt = v.child_value();
      if (type == "s") {
        const int idx = v ? std::atoi(vt) : -1;
        if (idx >= 0 && idx < int(strings.texts.size())) {
          cell.value = Value::text(strings.texts[size_t(idx)]);
          cell.sst = idx;
        }
      } else if (type == "str") {
        cell.value = Value::text(decodeEscapes(qstr(vt)));
      } else if (type == "inlineStr") {
        if (pugi::xml_node is = child(c, "is")) {
          cell.value = Value::text(itemText(is));
          ex().inlineXml = printNode(is);
        }
      } else if (type == "b") {
        if (v) cell.value = Value::boolean(std::atoi(vt) != 0);
      } else if (type == "e") {
        if (v) cell.value = Value::error(qstr(vt));
      } else if (type == "d") {
        const QDateTime dt = datetext::parse(qstr(vt));
        const double serial = dateTimeToSerial(dt);
        if (!std::isnan(serial)) cell.value = Value::number(serial);
      } else if (v) {
        double d = 0;
        if (parseDouble(vt, d)) cell.value = Value::number(d);
      }
      if (pugi::xml_node f = child(c, "f")) {
        CellExtra& e = ex();
        const QString text = qstr(f.child_value());
        e.formulaText = f.child_value();
        std::string_view ftype;
        int si = -1;
        for (pugi::xml_attribute a = f.first_attribute(); a; a = a.next_attribute()) {
          const std::string_view n = a.name();
          if (n == "t") ftype = a.value();
          if (n == "si") si = a.as_int(-1);
          appendAttr(e.formulaAttrs, a);
        }
        if (ftype == "shared" && si >= 0) {
          e.sharedGroup = si;
          if (!text.isEmpty()) {
            masters[si] = {rowNo, cc, text};
            cell.formula = text;
          } else if (auto it = masters.find(si); it != masters.end()) {
            cell.formula = moveFormula(it->second.text, rowNo - it->second.row, cc - it->second.col);
          }
        } else {
          cell.formula = text;
        }
        if (cell.formula.isEmpty() && e.formulaAttrs.empty()) e.formulaText.clear();
      }
      if (pugi::xml_node x = child(c, "extLst")) ex().tailXml = printNode(x);
      cell.extra = std::move(extra);
    }
  }
  // The cells live in the model now; the document keeps an empty sheetData.
  if (sheetData) {
    while (sheetData.first_child()) sheetData.remove_child(sheetData.first_child());
  }

  for (pugi::xml_node mc = child(child(root, "mergeCells"), "mergeCell"); mc; mc = mc.next_sibling()) {
    if (localName(mc) != "mergeCell") continue;
    const CellRange r = CellRange::fromString(qstr(attr(mc, "ref").value()));
    if (r.isValid() && !r.isSingleCell()) m.merges.push_back(r);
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
    m.page.paperSize = attr(ps, "paperSize").as_int(0);
    const std::string_view o = attr(ps, "orientation").value();
    m.page.orientation = o == "landscape"  ? Orientation::Landscape
                         : o == "portrait" ? Orientation::Portrait
                                           : Orientation::Default;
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
  for (pugi::xml_node b = child(child(root, "rowBreaks"), "brk"); b; b = b.next_sibling())
    if (localName(b) == "brk") m.rowBreaks.insert(attr(b, "id").as_int() + 1);
  for (pugi::xml_node b = child(child(root, "colBreaks"), "brk"); b; b = b.next_sibling())
    if (localName(b) == "brk") m.colBreaks.push_back(attr(b, "id").as_int() + 1);
  return true;
}

// ---------------------------------------------------------------- writing

namespace {

void writeCell(std::string& out, int rowNo, Cell& c, const SheetModel& m, SharedStrings& strings) {
  out += "<c r=\"";
  appendColumnName(out, c.col);
  appendInt(out, rowNo);
  out += '"';
  if (c.style > 0) {
    out += " s=\"";
    appendInt(out, c.style);
    out += '"';
  }
  const CellExtra* e = c.extra.get();
  const Value& v = c.value;
  const bool isFormula = !c.formula.isEmpty();
  const bool keepInline = e && !e->inlineXml.empty() && !isFormula && v.isText();
  const char* type = nullptr;
  switch (v.type()) {
    case Value::Type::Text:
      type = isFormula ? "str" : keepInline ? "inlineStr" : "s";
      break;
    case Value::Type::Boolean:
      type = "b";
      break;
    case Value::Type::Error:
      type = "e";
      break;
    case Value::Type::Number:
      if (!std::isfinite(v.toNumber())) type = "e";
      break;
    default:
      break;
  }
  if (type) {
    out += " t=\"";
    out += type;
    out += '"';
  }
  if (e) out += e->cellAttrs;
  const bool hasContent = isFormula || !v.isEmpty() || (e && !e->tailXml.empty());
  if (!hasContent) {
    out += "/>";
    return;
  }
  out += '>';
  if (isFormula) {
    const bool shared = e && e->sharedGroup >= 0;
    const bool keepAttrs = e && !e->formulaAttrs.empty() && !(shared && m.brokenShared.count(e->sharedGroup));
    if (keepAttrs) {
      out += "<f";
      out += e->formulaAttrs;
      if (e->formulaText.empty()) {
        out += "/>";
      } else {
        out += '>';
        appendEscaped(out, e->formulaText, false);
        out += "</f>";
      }
    } else {
      out += "<f>";
      appendEscaped(out, c.formula.toStdString(), false);
      out += "</f>";
    }
  }
  switch (v.type()) {
    case Value::Type::Number:
      out += "<v>";
      if (std::isfinite(v.toNumber()))
        appendNumber(out, v.toNumber());
      else
        out += "#NUM!";
      out += "</v>";
      break;
    case Value::Type::Text:
      if (isFormula) {
        out += "<v>";
        appendEscaped(out, encodeEscapes(v.textValue()).toStdString(), false);
        out += "</v>";
      } else if (keepInline) {
        out += e->inlineXml;
      } else {
        if (c.sst < 0) c.sst = strings.add(v.textValue());
        out += "<v>";
        appendInt(out, c.sst);
        out += "</v>";
      }
      break;
    case Value::Type::Boolean:
      out += v.toBool() ? "<v>1</v>" : "<v>0</v>";
      break;
    case Value::Type::Error:
      out += "<v>";
      appendEscaped(out, v.textValue().toStdString(), false);
      out += "</v>";
      break;
    case Value::Type::Empty:
      break;
  }
  if (e) out += e->tailXml;
  out += "</c>";
}

void updateModelledElements(SheetModel& m, double standardWidth) {
  pugi::xml_node root = m.dom.document_element();
  const std::string& px = m.prefix;
  auto make = [&](std::string_view local) { return ensureChildInOrder(root, local, kWorksheetOrder); };
  auto drop = [&](std::string_view local) {
    if (pugi::xml_node n = child(root, local)) root.remove_child(n);
  };

  // dimension: the bounds of the cells
  {
    int top = 0, bottom = 0, left = 0, right = 0;
    for (const auto& [r, row] : m.rows) {
      if (row.cells.empty()) continue;
      if (!top) top = r;
      bottom = r;
      const int l = row.cells.front().col, rr = row.cells.back().col;
      left = left ? std::min(left, l) : l;
      right = std::max(right, rr);
    }
    const std::string ref =
        top ? CellRange(top, left, bottom, right).toString().toStdString() : std::string("A1");
    setAttr(make("dimension"), "ref", ref);
  }

  // cols: runs of equal columns
  drop("cols");
  if (!m.cols.empty()) {
    pugi::xml_node cols = make("cols");
    auto it = m.cols.begin();
    while (it != m.cols.end()) {
      auto end = std::next(it);
      int last = it->first;
      while (end != m.cols.end() && end->first == last + 1 && end->second == it->second) {
        last = end->first;
        ++end;
      }
      const ColumnInfo& ci = it->second;
      pugi::xml_node c = cols.append_child((px + "col").c_str());
      c.append_attribute("min") = it->first;
      c.append_attribute("max") = last;
      c.append_attribute("width") = numText(ci.width >= 0 ? ci.width : standardWidth).c_str();
      if (ci.style >= 0) c.append_attribute("style") = ci.style;
      if (ci.hidden) c.append_attribute("hidden") = 1;
      if (ci.customWidth) c.append_attribute("customWidth") = 1;
      if (!ci.extraAttrs.empty()) {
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
  sd.append_child(pugi::node_comment).set_value(kMarker);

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
      if (!po.first_attribute() && !po.first_child()) root.remove_child(po);
    }
  }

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
    pugi::xml_node ps = child(root, "pageSetup");
    const bool wanted =
        m.page.paperSize > 0 || m.page.orientation != Orientation::Default || m.page.zoom != 100;
    if (wanted && !ps) {
      if (!m.hasMargins) {
        // pageSetup needs the margins in front of it
        m.hasMargins = true;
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
      if (m.page.orientation == Orientation::Default)
        removeAttr(ps, "orientation");
      else
        setAttr(ps, "orientation", m.page.orientation == Orientation::Landscape ? "landscape" : "portrait");
    }
  }

  drop("rowBreaks");
  if (!m.rowBreaks.empty()) {
    pugi::xml_node rb = make("rowBreaks");
    rb.append_attribute("count") = int(m.rowBreaks.size());
    rb.append_attribute("manualBreakCount") = int(m.rowBreaks.size());
    for (int r : m.rowBreaks) {
      pugi::xml_node b = rb.append_child((px + "brk").c_str());
      b.append_attribute("id") = r - 1;
      b.append_attribute("max") = kMaxColumns - 1;
      b.append_attribute("man") = 1;
    }
  }
}

}  // namespace

double standardCharacters(const SheetModel& m) {
  if (m.defaultColWidth >= 0) return charactersFromWidth(m.defaultColWidth, m.mdw);
  // the base width plus padding, rounded up to a multiple of 8 pixels
  const double px = std::ceil((m.baseColWidth * m.mdw + 5.0) / 8.0) * 8.0;
  return std::trunc((px - 5.0) / m.mdw * 100.0 + 0.5) / 100.0;
}

bool sheetSelected(const SheetModel& m) {
  const pugi::xml_node view = child(child(m.dom.document_element(), "sheetViews"), "sheetView");
  return attr(view, "tabSelected").as_bool();
}

std::string writeSheetXml(SheetModel& m, SharedStrings& strings, bool selected) {
  if (pugi::xml_node view = child(child(m.dom.document_element(), "sheetViews"), "sheetView")) {
    pugi::xml_attribute a = attr(view, "tabSelected");
    if (selected) {
      if (!a) a = view.append_attribute("tabSelected");
      a = 1;
    } else if (a) {
      view.remove_attribute(a);
    }
  }
  const double stdWidth =
      m.defaultColWidth >= 0 ? m.defaultColWidth : widthFromCharacters(standardCharacters(m), m.mdw);
  updateModelledElements(m, stdWidth);
  std::string doc = serialize(m.dom);
  const std::string marker = std::string("<!--") + kMarker + "-->";
  const size_t at = doc.find(marker);
  std::string rows;
  rows.reserve(m.cellCount * 40 + 64);
  for (auto& [r, row] : m.rows) {
    if (row.isBare()) continue;
    rows += "<row r=\"";
    appendInt(rows, r);
    rows += '"';
    if (row.style >= 0) {
      rows += " s=\"";
      appendInt(rows, row.style);
      rows += "\" customFormat=\"1\"";
    }
    if (row.height > 0) {
      rows += " ht=\"";
      appendNumber(rows, row.height);
      rows += '"';
    }
    if (row.hidden) rows += " hidden=\"1\"";
    if (row.customHeight) rows += " customHeight=\"1\"";
    rows += row.extraAttrs;
    if (row.cells.empty()) {
      rows += "/>";
      continue;
    }
    rows += '>';
    for (Cell& c : row.cells) writeCell(rows, r, c, m, strings);
    rows += "</row>";
  }
  if (at == std::string::npos) return doc;  // cannot happen: the marker was just placed
  doc.replace(at, marker.size(), rows);
  return doc;
}

}  // namespace sheets
