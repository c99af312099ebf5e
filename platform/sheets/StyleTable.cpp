/*
 * Reads, edits and writes a spreadsheet style sheet held as a pugixml document. load or
 * createDefault fills the document, then index() collects the font, fill, border, cell-format and
 * number-format nodes into vectors and clears every cache. style() decodes a cell-format index
 * into a CellStyle on first use and keeps it. derive() copies a cell format and its font or border
 * into a scratch document, applies a StyleChange, and reuses any existing entry with the same
 * serialized markup before appending a new one. Every append updates the section's count attribute
 * and sets m_modified.
 */
#include "platform/sheets/StyleTable.h"

#include <cmath>
#include <sstream>

#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/XmlUtil.h"

namespace sheets {

using namespace sheets::xml;

namespace {

// Default namespace written on the root element by createDefault.
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Child order lists handed to ensureChildInOrder, so a section, border edge or xf child that has
// to be created is placed among its siblings in this order.
const std::initializer_list<std::string_view> kSheetOrder = {
    "numFmts",    "fonts", "fills",       "borders", "cellStyleXfs", "cellXfs",
    "cellStyles", "dxfs",  "tableStyles", "colors",  "extLst"};
const std::initializer_list<std::string_view> kBorderOrder = {
    "start", "end", "left", "right", "top", "bottom", "diagonal", "vertical", "horizontal"};
const std::initializer_list<std::string_view> kXfOrder = {"alignment", "protection", "extLst"};

// Looks up an indexed colour in a fixed 64-entry table; any index outside 0 to 63 gives an invalid
// QColor.
QColor indexedColor(int i) {
  static const unsigned palette[] = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF,
      0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000,
      0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080,
      0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC,
      0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966, 0x003300, 0x333300,
      0x993300, 0x993366, 0x333399, 0x333333};
  if (i >= 0 && i < 64) return QColor::fromRgb(palette[i]);
  return {};
}

// Same scheme for theme indexes 0 to 11; anything else gives an invalid QColor.
QColor themeColor(int i) {
  // The default office theme: light 1, dark 1, light 2, dark 2, accents 1 to 6.
  static const unsigned theme[] = {0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31,
                                   0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};
  if (i >= 0 && i < 12) return QColor::fromRgb(theme[i]);
  return {};
}

// Tries rgb first, then indexed, then theme, so an element carrying several of these is read from
// rgb alone. Only the last six hex digits of rgb are used, so "FF4472C4" gives 0x4472C4 and the
// leading alpha byte is dropped.
QColor readColor(const pugi::xml_node& n) {
  if (!n) return {};
  if (pugi::xml_attribute a = attr(n, "rgb")) {
    const QString s = qstr(a.value());
    bool ok = false;
    const unsigned v = s.right(6).toUInt(&ok, 16);
    return ok ? QColor::fromRgb(v) : QColor();
  }
  if (pugi::xml_attribute a = attr(n, "indexed")) return indexedColor(a.as_int());
  if (pugi::xml_attribute a = attr(n, "theme")) return themeColor(a.as_int());
  return {};
}

// Clears every existing attribute first, so a theme, indexed or tint attribute cannot outlive the
// new colour. The value is always written as opaque ARGB, e.g. QColor(0x44,0x72,0xC4) becomes
// rgb="FF4472C4".
void writeColor(pugi::xml_node n, const QColor& c) {
  while (n.first_attribute()) n.remove_attribute(n.first_attribute());
  const std::string rgb =
      QStringLiteral("FF%1").arg(c.rgb() & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper().toStdString();
  n.append_attribute("rgb") = rgb.c_str();
}

// Any name that is not in the table, including an empty or missing style, maps to LineStyle::None.
LineStyle lineStyleOf(std::string_view s) {
  static const std::pair<std::string_view, LineStyle> map[] = {
      {"thin", LineStyle::Thin},
      {"medium", LineStyle::Medium},
      {"dashed", LineStyle::Dashed},
      {"dotted", LineStyle::Dotted},
      {"thick", LineStyle::Thick},
      {"double", LineStyle::Double},
      {"hair", LineStyle::Hair},
      {"mediumDashed", LineStyle::MediumDashed},
      {"dashDot", LineStyle::DashDot},
      {"mediumDashDot", LineStyle::MediumDashDot},
      {"dashDotDot", LineStyle::DashDotDot},
      {"mediumDashDotDot", LineStyle::MediumDashDotDot},
      {"slantDashDot", LineStyle::SlantDashDot},
  };
  for (const auto& [name, style] : map)
    if (name == s) return style;
  return LineStyle::None;
}

// None yields nullptr, which derive reads as an edge with no line, and for which it writes no
// style or colour.
const char* lineStyleName(LineStyle s) {
  switch (s) {
    case LineStyle::Thin:
      return "thin";
    case LineStyle::Medium:
      return "medium";
    case LineStyle::Dashed:
      return "dashed";
    case LineStyle::Dotted:
      return "dotted";
    case LineStyle::Thick:
      return "thick";
    case LineStyle::Double:
      return "double";
    case LineStyle::Hair:
      return "hair";
    case LineStyle::MediumDashed:
      return "mediumDashed";
    case LineStyle::DashDot:
      return "dashDot";
    case LineStyle::MediumDashDot:
      return "mediumDashDot";
    case LineStyle::DashDotDot:
      return "dashDotDot";
    case LineStyle::MediumDashDotDot:
      return "mediumDashDotDot";
    case LineStyle::SlantDashDot:
      return "slantDashDot";
    case LineStyle::None:
      break;
  }
  return nullptr;
}

// Unknown or empty text falls back to General, whose name is nullptr below so that derive removes
// the attribute rather than writing it.
HAlign hAlignOf(std::string_view s) {
  if (s == "left") return HAlign::Left;
  if (s == "center") return HAlign::Center;
  if (s == "right") return HAlign::Right;
  if (s == "fill") return HAlign::Fill;
  if (s == "justify") return HAlign::Justify;
  if (s == "centerContinuous") return HAlign::CenterContinuous;
  if (s == "distributed") return HAlign::Distributed;
  return HAlign::General;
}
const char* hAlignName(HAlign a) {
  switch (a) {
    case HAlign::Left:
      return "left";
    case HAlign::Center:
      return "center";
    case HAlign::Right:
      return "right";
    case HAlign::Fill:
      return "fill";
    case HAlign::Justify:
      return "justify";
    case HAlign::CenterContinuous:
      return "centerContinuous";
    case HAlign::Distributed:
      return "distributed";
    case HAlign::General:
      break;
  }
  return nullptr;
}
// Bottom is the fallback and, like General, has no written name.
VAlign vAlignOf(std::string_view s) {
  if (s == "top") return VAlign::Top;
  if (s == "center") return VAlign::Center;
  if (s == "justify") return VAlign::Justify;
  if (s == "distributed") return VAlign::Distributed;
  return VAlign::Bottom;
}
const char* vAlignName(VAlign a) {
  switch (a) {
    case VAlign::Top:
      return "top";
    case VAlign::Center:
      return "center";
    case VAlign::Justify:
      return "justify";
    case VAlign::Distributed:
      return "distributed";
    case VAlign::Bottom:
      break;
  }
  return nullptr;
}

// A missing attribute yields dflt; a present one is true only for "1" or "true", so any other text
// counts as false.
bool boolAttr(const pugi::xml_node& n, std::string_view name, bool dflt = false) {
  pugi::xml_attribute a = attr(n, name);
  if (!a) return dflt;
  const std::string_view v = a.value();
  return v == "1" || v == "true";
}

// A font flag element such as <b/>: present and not val="0".
bool flagElement(const pugi::xml_node& font, std::string_view name) {
  pugi::xml_node e = child(font, name);
  if (!e) return false;
  pugi::xml_attribute v = attr(e, "val");
  if (!v) return true;
  const std::string_view s = v.value();
  return !(s == "0" || s == "false" || s == "none");
}

// Prints the node with no indentation, so two nodes with the same element names, attributes in the
// same order and the same children produce equal strings. These strings are the keys used to find
// duplicate fonts, borders and cell formats.
std::string nodeKey(const pugi::xml_node& n) {
  std::ostringstream os;
  n.print(os, "", pugi::format_raw);
  return os.str();
}

// Turning a flag on creates the element at the front when it is absent and strips its attributes,
// so a leftover val="0" cannot keep it off; turning it off removes the element entirely.
void setFlag(pugi::xml_node font, const std::string& prefix, std::string_view name, bool on) {
  pugi::xml_node e = child(font, name);
  if (on) {
    if (!e) e = font.prepend_child((prefix + std::string(name)).c_str());
    while (e.first_attribute()) e.remove_attribute(e.first_attribute());
  } else if (e) {
    font.remove_child(e);
  }
}

// Creates the child at the end when it is absent and sets or replaces its val attribute; the
// element is returned for further edits.
pugi::xml_node setVal(pugi::xml_node parent, const std::string& prefix, std::string_view name,
                      const std::string& val) {
  pugi::xml_node e = child(parent, name);
  if (!e) e = parent.append_child((prefix + std::string(name)).c_str());
  pugi::xml_attribute a = attr(e, "val");
  if (!a) a = e.append_attribute("val");
  a = val.c_str();
  return e;
}

QString fmtDouble(double v) { return numberText(v); }

}  // namespace

// Builds a text key from only the fields that are set, each as a short tag, its value and a 0x1f
// separator, in a fixed order. For example, fontName "Arial" with bold true gives
// "fnArial\x1fb1\x1f". derive joins this key with the source index to cache its results.
QString StyleChange::key() const {
  QString k;
  auto add = [&](const char* tag, const QString& v) { k += QLatin1String(tag) + v + u'\x1f'; };
  if (fontName) add("fn", *fontName);
  if (fontSize) add("fs", fmtDouble(*fontSize));
  if (bold) add("b", QString(QChar(*bold ? u'1' : u'0')));
  if (italic) add("i", QString(QChar(*italic ? u'1' : u'0')));
  if (underline) add("u", QString(QChar(*underline ? u'1' : u'0')));
  if (fontColor) add("fc", fontColor->isValid() ? fontColor->name() : QStringLiteral("auto"));
  if (horizontal) add("h", QString::number(int(*horizontal)));
  if (vertical) add("v", QString::number(int(*vertical)));
  if (wrapText) add("w", QString(QChar(*wrapText ? u'1' : u'0')));
  if (numberFormat) add("n", *numberFormat);
  if (quotePrefix) add("q", QString(QChar(*quotePrefix ? u'1' : u'0')));
  // A border edge is keyed as its style number, a slash and the colour name, with nothing after
  // the slash when the colour is invalid.
  auto line = [&](const char* tag, const std::optional<BorderLine>& l) {
    if (l)
      add(tag, QString::number(int(l->style)) + u'/' + (l->color.isValid() ? l->color.name() : QString()));
  };
  line("bl", left);
  line("br", right);
  line("bt", top);
  line("bb", bottom);
  return k;
}

StyleTable::StyleTable() = default;

// The parse keeps whitespace-only text that is an element's only child, so saved text is not
// trimmed. A document whose root does not have the local name styleSheet is rejected; index() and
// the reset of m_modified run only on success.
bool StyleTable::load(const QByteArray& data) {
  m_doc.reset();
  const auto res = m_doc.load_buffer(data.constData(), size_t(data.size()),
                                     pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!res || localName(m_doc.document_element()) != "styleSheet") return false;
  index();
  m_modified = false;
  return true;
}

// Builds a minimal sheet with one font, the two fills that decode() skips, one empty border and
// one cell format. m_modified is set because this content comes from no file and must be saved.
void StyleTable::createDefault(const QString& fontName, double fontSize) {
  const std::string xml =
      std::string("<styleSheet xmlns=\"") + kMainNs + "\"><fonts count=\"1\"><font><sz val=\"" +
      fmtDouble(fontSize).toStdString() + "\"/><name val=\"" + fontName.toStdString() +
      "\"/><family val=\"3\"/><charset val=\"134\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
      "xfId=\"0\"/></cellXfs>"
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium2\" "
      "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
  m_doc.reset();
  m_doc.load_buffer(xml.data(), xml.size());
  index();
  m_modified = true;
}

std::string StyleTable::save() const { return serialize(m_doc); }

// Returns the root's child with this local name, placed according to kSheetOrder when it has to be
// added.
pugi::xml_node StyleTable::section(std::string_view local) {
  return ensureChildInOrder(m_doc.document_element(), local, kSheetOrder);
}

// Must run after every document replacement, because the cached nodes, keys and decoded styles all
// point into the previous document.
void StyleTable::index() {
  const pugi::xml_node root = m_doc.document_element();
  m_prefix = prefixOf(root);
  m_fonts.clear();
  m_fills.clear();
  m_borders.clear();
  m_xfs.clear();
  m_numFmts.clear();
  m_fontKeys.clear();
  m_borderKeys.clear();
  m_xfKeys.clear();
  m_keysBuilt = false;
  m_deriveCache.clear();
  m_decoded.clear();
  m_fontDecoded.clear();
  m_borderDecoded.clear();
  m_fillDecoded.clear();
  // Scans siblings from the first matching item and keeps only elements whose local name matches,
  // so comments, text and foreign elements leave the positions of later entries unchanged.
  auto collect = [&](std::string_view sec, std::string_view item, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node c = child(child(root, sec), item); c; c = c.next_sibling())
      if (c.type() == pugi::node_element && localName(c) == item) out.push_back(c);
  };
  collect("fonts", "font", m_fonts);
  collect("fills", "fill", m_fills);
  collect("borders", "border", m_borders);
  collect("cellXfs", "xf", m_xfs);
  // A duplicate numFmtId overwrites the earlier entry, so the last definition in the file wins.
  for (pugi::xml_node n = child(child(root, "numFmts"), "numFmt"); n; n = n.next_sibling()) {
    if (localName(n) != "numFmt") continue;
    m_numFmts[attr(n, "numFmtId").as_int()] = qstr(attr(n, "formatCode").value());
  }
  if (m_xfs.empty()) {
    // A style sheet without cell formats still needs format 0.
    pugi::xml_node xfs = section("cellXfs");
    pugi::xml_node xf = xfs.append_child((m_prefix + "xf").c_str());
    xf.append_attribute("numFmtId") = 0;
    xf.append_attribute("fontId") = 0;
    xf.append_attribute("fillId") = 0;
    xf.append_attribute("borderId") = 0;
    m_xfs.push_back(xf);
  }
  // One empty slot per cell format; style() fills the slots lazily.
  m_decoded.resize(m_xfs.size());
}

// A custom format for the id wins over a built-in one; an id that neither defines falls back to
// General.
QString StyleTable::numberFormatCode(int id) const {
  auto it = m_numFmts.find(id);
  if (it != m_numFmts.end()) return it->second;
  const QString b = builtinNumberFormat(id);
  return b.isEmpty() ? QStringLiteral("General") : b;
}

// Font, border and fill decodings are cached by their ids, so many cell formats that share a font
// read its XML only once. An id outside its vector leaves the CellStyle's default for that part.
CellStyle StyleTable::decode(int i) const {
  CellStyle s;
  const pugi::xml_node xf = m_xfs[size_t(i)];
  const int fontId = attr(xf, "fontId").as_int();
  if (fontId >= 0 && fontId < int(m_fonts.size())) {
    auto it = m_fontDecoded.find(fontId);
    if (it == m_fontDecoded.end()) {
      const pugi::xml_node f = m_fonts[size_t(fontId)];
      FontSpec font;
      font.name = qstr(attr(child(f, "name"), "val").value());
      // When name is empty or absent, rFont is used instead.
      if (font.name.isEmpty()) font.name = qstr(attr(child(f, "rFont"), "val").value());
      font.size = attr(child(f, "sz"), "val").as_double(11);
      font.bold = flagElement(f, "b");
      font.italic = flagElement(f, "i");
      font.underline = flagElement(f, "u");
      font.strikeOut = flagElement(f, "strike");
      font.color = readColor(child(f, "color"));
      it = m_fontDecoded.emplace(fontId, font).first;
    }
    s.font = it->second;
  }
  const int borderId = attr(xf, "borderId").as_int();
  if (borderId >= 0 && borderId < int(m_borders.size())) {
    auto it = m_borderDecoded.find(borderId);
    if (it == m_borderDecoded.end()) {
      const pugi::xml_node b = m_borders[size_t(borderId)];
      // Each edge is read from its own element or, failing that, from the alternative element, so
      // left falls back to start and right to end.
      auto line = [&](std::string_view a, std::string_view alt) {
        pugi::xml_node e = child(b, a);
        if (!e) e = child(b, alt);
        BorderLine l;
        if (e) {
          l.style = lineStyleOf(attr(e, "style").value());
          l.color = readColor(child(e, "color"));
        }
        return l;
      };
      it = m_borderDecoded
               .emplace(borderId, std::array<BorderLine, 4>{line("left", "start"), line("right", "end"),
                                                            line("top", "top"), line("bottom", "bottom")})
               .first;
    }
    s.left = it->second[0];
    s.right = it->second[1];
    s.top = it->second[2];
    s.bottom = it->second[3];
  }
  const int fillId = attr(xf, "fillId").as_int();
  // Fills 0 and 1 are never decoded, and only a solid pattern's fgColor becomes the fill colour;
  // any other pattern gives an invalid colour.
  if (fillId >= 2 && fillId < int(m_fills.size())) {
    auto it = m_fillDecoded.find(fillId);
    if (it == m_fillDecoded.end()) {
      QColor color;
      const pugi::xml_node pf = child(m_fills[size_t(fillId)], "patternFill");
      if (std::string_view(attr(pf, "patternType").value()) == "solid")
        color = readColor(child(pf, "fgColor"));
      it = m_fillDecoded.emplace(fillId, color).first;
    }
    s.fill = it->second;
  }
  s.numberFormat = numberFormatCode(attr(xf, "numFmtId").as_int());
  // Alignment fields are read only when an alignment element exists; otherwise the CellStyle
  // defaults stay.
  if (pugi::xml_node al = child(xf, "alignment")) {
    s.horizontal = hAlignOf(attr(al, "horizontal").value());
    s.vertical = vAlignOf(attr(al, "vertical").value());
    s.wrapText = boolAttr(al, "wrapText");
    s.shrinkToFit = boolAttr(al, "shrinkToFit");
    s.indent = attr(al, "indent").as_int();
    s.rotation = attr(al, "textRotation").as_int();
  }
  s.quotePrefix = boolAttr(xf, "quotePrefix");
  return s;
}

// An out-of-range index falls back to format 0, which index() guarantees exists. The decoded style
// is owned by a unique_ptr, so the returned reference stays valid while m_decoded grows, until
// index() clears it.
const CellStyle& StyleTable::style(int xf) const {
  if (xf < 0 || xf >= int(m_xfs.size())) xf = 0;
  // derive can append cell formats after index() has sized the vector, so the vector grows here as
  // well.
  if (m_decoded.size() < m_xfs.size()) m_decoded.resize(m_xfs.size());
  auto& slot = m_decoded[size_t(xf)];
  if (!slot) slot = std::make_unique<CellStyle>(decode(xf));
  return *slot;
}

bool StyleTable::isDateStyle(int xf) const { return isDateTimeFormat(style(xf).numberFormat); }

// Both defaults come from font 0, the font that createDefault writes and cell format 0 uses.
QString StyleTable::defaultFontName() const {
  if (m_fonts.empty()) return QStringLiteral("宋体");
  return qstr(attr(child(m_fonts[0], "name"), "val").value());
}

double StyleTable::defaultFontSize() const {
  if (m_fonts.empty()) return 11;
  return attr(child(m_fonts[0], "sz"), "val").as_double(11);
}

// Size 11 gives 11*96/72/2 = 7.33; subtracting 0.01 gives 7.32, which rounds to 7 or, for a CJK
// font, ceils to 8. At size 12 the value is exactly 8.0, and the 0.01 keeps the ceiling at 8
// rather than 9. The result is never below 5.
int StyleTable::maxDigitWidth() const {
  // A digit is about half as wide as the font is high (96 pixels per inch);
  // the Chinese fonts' half-width digits take the next whole pixel.
  const double half = defaultFontSize() * 96.0 / 72.0 / 2.0;
  const QString name = defaultFontName();
  bool cjk = false;
  // A name is treated as CJK when any of its characters is at U+3000 or above, or when it matches
  // one of the listed Latin names, ignoring case.
  for (QChar c : name) cjk |= c.unicode() >= 0x3000;
  for (const char* latin : {"SimSun", "NSimSun", "SimHei", "FangSong", "KaiTi"})
    cjk |= name.compare(QLatin1String(latin), Qt::CaseInsensitive) == 0;
  return std::max(5, int(cjk ? std::ceil(half - 0.01) : std::lround(half - 0.01)));
}

// Runs once per index(); fontIndex, borderIndex and the duplicate check at the end of derive
// depend on these maps being filled. For example, when fonts 0 and 3 print alike, 3 is inserted
// first and then overwritten by 0.
void StyleTable::buildKeys() {
  if (m_keysBuilt) return;
  // Earlier entries win, so equal entries of the file map to their first index.
  for (size_t i = m_fonts.size(); i-- > 0;)
    m_fontKeys.insert(QString::fromStdString(nodeKey(m_fonts[i])), int(i));
  for (size_t i = m_borders.size(); i-- > 0;)
    m_borderKeys.insert(QString::fromStdString(nodeKey(m_borders[i])), int(i));
  for (size_t i = m_xfs.size(); i-- > 0;) m_xfKeys.insert(QString::fromStdString(nodeKey(m_xfs[i])), int(i));
  m_keysBuilt = true;
}

// An existing font with the same markup is reused. Otherwise a copy is appended to the fonts
// section, recorded under its key, and count is set to the new number of fonts.
int StyleTable::fontIndex(const pugi::xml_node& font) {
  const QString key = QString::fromStdString(nodeKey(font));
  if (auto it = m_fontKeys.constFind(key); it != m_fontKeys.constEnd()) return it.value();
  pugi::xml_node fonts = section("fonts");
  pugi::xml_node copy = fonts.append_copy(font);
  m_fonts.push_back(copy);
  const int idx = int(m_fonts.size()) - 1;
  m_fontKeys.insert(key, idx);
  m_modified = true;
  pugi::xml_attribute count = attr(fonts, "count");
  if (!count) count = fonts.append_attribute("count");
  count = int(m_fonts.size());
  return idx;
}

// Same reuse-or-append scheme as fontIndex, applied to borders.
int StyleTable::borderIndex(const pugi::xml_node& border) {
  const QString key = QString::fromStdString(nodeKey(border));
  if (auto it = m_borderKeys.constFind(key); it != m_borderKeys.constEnd()) return it.value();
  pugi::xml_node borders = section("borders");
  pugi::xml_node copy = borders.append_copy(border);
  m_borders.push_back(copy);
  const int idx = int(m_borders.size()) - 1;
  m_borderKeys.insert(key, idx);
  m_modified = true;
  pugi::xml_attribute count = attr(borders, "count");
  if (!count) count = borders.append_attribute("count");
  count = int(m_borders.size());
  return idx;
}

// General in any case maps to id 0. Next comes an existing custom format with exactly this code,
// then one of the listed built-ins.
int StyleTable::numberFormatId(const QString& code) {
  // Built-in ids whose look does not depend on the language of the program.
  static const int builtins[] = {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 20, 21, 45, 46, 47, 48, 49};
  if (code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0) return 0;
  for (const auto& [id, c] : m_numFmts)
    if (c == code) return id;
  for (int id : builtins)
    if (builtinNumberFormat(id) == code) return id;
  // New ids start at 164 or one past the highest custom id, whichever is larger; custom ids 164
  // and 170 give 171.
  int next = 164;
  for (const auto& [id, c] : m_numFmts) next = std::max(next, id + 1);
  pugi::xml_node fmts = section("numFmts");
  pugi::xml_node n = fmts.append_child((m_prefix + "numFmt").c_str());
  n.append_attribute("numFmtId") = next;
  n.append_attribute("formatCode") = code.toStdString().c_str();
  m_numFmts[next] = code;
  m_modified = true;
  pugi::xml_attribute count = attr(fmts, "count");
  if (!count) count = fmts.append_attribute("count");
  count = int(m_numFmts.size());
  return next;
}

// Returns the cell-format index that results from applying change to xfIndex, reusing existing
// entries where possible. An empty change returns the clamped index unchanged, and results are
// cached by source index and change key.
int StyleTable::derive(int xfIndex, const StyleChange& change) {
  if (xfIndex < 0 || xfIndex >= int(m_xfs.size())) xfIndex = 0;
  if (change.isEmpty()) return xfIndex;
  const QString cacheKey = QString::number(xfIndex) + u'|' + change.key();
  if (auto it = m_deriveCache.constFind(cacheKey); it != m_deriveCache.constEnd()) return it.value();
  buildKeys();

  // Edits happen on copies in a scratch document, so the stored nodes change only when fontIndex,
  // borderIndex or the final append adds a new entry.
  pugi::xml_document scratch;
  pugi::xml_node xf = scratch.append_copy(m_xfs[size_t(xfIndex)]);
  // Sets the attribute on the scratch xf, creating it when it is absent.
  auto setAttr = [&](const char* name, int v) {
    pugi::xml_attribute a = attr(xf, name);
    if (!a) a = xf.append_attribute(name);
    a = v;
  };

  if (change.touchesFont()) {
    const int fontId = attr(xf, "fontId").as_int();
    pugi::xml_node font;
    // A font id that points nowhere starts from an empty font element.
    if (fontId >= 0 && fontId < int(m_fonts.size())) {
      font = scratch.append_copy(m_fonts[size_t(fontId)]);
    } else {
      font = scratch.append_child((m_prefix + "font").c_str());
    }
    if (change.bold) setFlag(font, m_prefix, "b", *change.bold);
    if (change.italic) setFlag(font, m_prefix, "i", *change.italic);
    if (change.underline) setFlag(font, m_prefix, "u", *change.underline);
    if (change.fontSize) setVal(font, m_prefix, "sz", fmtDouble(*change.fontSize).toStdString());
    if (change.fontColor) {
      pugi::xml_node c = child(font, "color");
      // An invalid colour means automatic, so the colour element is removed rather than written.
      if (change.fontColor->isValid()) {
        if (!c) {
          // colour goes after the size, before the name
          pugi::xml_node name = child(font, "name");
          c = name ? font.insert_child_before((m_prefix + "color").c_str(), name)
                   : font.append_child((m_prefix + "color").c_str());
        }
        writeColor(c, *change.fontColor);
      } else if (c) {
        font.remove_child(c);
      }
    }
    if (change.fontName) {
      setVal(font, m_prefix, "name", change.fontName->toStdString());
      // a scheme font would override the name
      if (pugi::xml_node sch = child(font, "scheme")) font.remove_child(sch);
    }
    setAttr("fontId", fontIndex(font));
    setAttr("applyFont", 1);
  }

  if (change.touchesBorder()) {
    const int borderId = attr(xf, "borderId").as_int();
    pugi::xml_node border;
    if (borderId >= 0 && borderId < int(m_borders.size())) {
      border = scratch.append_copy(m_borders[size_t(borderId)]);
    } else {
      border = scratch.append_child((m_prefix + "border").c_str());
    }
    // Only edges present in the change are rewritten. Each is emptied of its attributes and
    // children first, and an edge whose style is None is left as an empty element.
    auto line = [&](std::string_view name, const std::optional<BorderLine>& l) {
      if (!l) return;
      pugi::xml_node e = ensureChildInOrder(border, name, kBorderOrder);
      while (e.first_attribute()) e.remove_attribute(e.first_attribute());
      while (e.first_child()) e.remove_child(e.first_child());
      if (const char* st = lineStyleName(l->style)) {
        e.append_attribute("style") = st;
        pugi::xml_node c = e.append_child((m_prefix + "color").c_str());
        if (l->color.isValid())
          writeColor(c, l->color);
        else
          c.append_attribute("indexed") = 64;
      }
    };
    line("left", change.left);
    line("right", change.right);
    line("top", change.top);
    line("bottom", change.bottom);
    // a complete border lists every edge, in order
    for (std::string_view e : {"left", "right", "top", "bottom", "diagonal"})
      ensureChildInOrder(border, e, kBorderOrder);
    // borderIndex looks up the finished border by its markup, so the edge order enforced above
    // also decides which existing border is matched.
    setAttr("borderId", borderIndex(border));
    setAttr("applyBorder", 1);
  }

  if (change.numberFormat) {
    setAttr("numFmtId", numberFormatId(*change.numberFormat));
    setAttr("applyNumberFormat", 1);
  }

  if (change.touchesAlignment()) {
    // Passing nullptr to set removes the attribute, which is how General, Bottom and wrapText off
    // are written. An alignment left with no attributes is removed, while applyAlignment is still
    // set.
    pugi::xml_node al = ensureChildInOrder(xf, "alignment", kXfOrder);
    auto set = [&](const char* name, const char* v) {
      pugi::xml_attribute a = attr(al, name);
      if (!v) {
        if (a) al.remove_attribute(a);
        return;
      }
      if (!a) a = al.append_attribute(name);
      a = v;
    };
    if (change.horizontal) set("horizontal", hAlignName(*change.horizontal));
    if (change.vertical) set("vertical", vAlignName(*change.vertical));
    if (change.wrapText) set("wrapText", *change.wrapText ? "1" : nullptr);
    if (!al.first_attribute()) xf.remove_child(al);
    setAttr("applyAlignment", 1);
  }

  if (change.quotePrefix) {
    pugi::xml_attribute a = attr(xf, "quotePrefix");
    if (*change.quotePrefix) {
      if (!a) a = xf.append_attribute("quotePrefix");
      a = 1;
    } else if (a) {
      xf.remove_attribute(a);
    }
  }

  // The edited xf is looked up by its markup. A match returns the existing index; otherwise it is
  // appended, count is updated, and m_decoded grows so style() can decode the new index.
  const QString key = QString::fromStdString(nodeKey(xf));
  int result;
  if (auto it = m_xfKeys.constFind(key); it != m_xfKeys.constEnd()) {
    result = it.value();
  } else {
    pugi::xml_node xfs = section("cellXfs");
    m_xfs.push_back(xfs.append_copy(xf));
    result = int(m_xfs.size()) - 1;
    m_xfKeys.insert(key, result);
    pugi::xml_attribute count = attr(xfs, "count");
    if (!count) count = xfs.append_attribute("count");
    count = int(m_xfs.size());
    m_decoded.resize(m_xfs.size());
    m_modified = true;
  }
  m_deriveCache.insert(cacheKey, result);
  return result;
}

}  // namespace sheets
