#include "platform/sheets/XmlUtil.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <sstream>

namespace sheets::xml {

pugi::xml_node ensureChildInOrder(pugi::xml_node parent, std::string_view local,
                                  std::initializer_list<std::string_view> order) {
  if (pugi::xml_node existing = child(parent, local)) return existing;
  int rank = -1;
  int i = 0;
  for (std::string_view o : order) {
    if (o == local) rank = i;
    ++i;
  }
  const std::string name = prefixOf(parent) + std::string(local);
  if (rank >= 0) {
    // before the first child whose rank is higher
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      int r = -1, j = 0;
      for (std::string_view o : order) {
        if (o == localName(c)) r = j;
        ++j;
      }
      if (r > rank || (r < 0 && localName(c) == "extLst")) return parent.insert_child_before(name.c_str(), c);
    }
  }
  return parent.append_child(name.c_str());
}

QString itemText(const pugi::xml_node& item) {
  QString out;
  for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
    const auto ln = localName(c);
    if (ln == "t") {
      out += qstr(c.child_value());
    } else if (ln == "r") {
      if (pugi::xml_node t = child(c, "t")) out += qstr(t.child_value());
    }
  }
  return decodeEscapes(out);
}

QString utf8Text(std::string_view s, bool* damaged) {
  QStringDecoder decode(QStringDecoder::Utf8);
  const QString text = decode(QByteArrayView(s.data(), qsizetype(s.size())));
  if (damaged) *damaged = decode.hasError();
  return text;
}

QString decodeEscapes(const QString& s) {
  if (!s.contains(QStringLiteral("_x"))) return s;
  static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
  QString out;
  qsizetype last = 0;
  auto it = re.globalMatch(s);
  while (it.hasNext()) {
    const auto m = it.next();
    out += QStringView(s).mid(last, m.capturedStart() - last);
    out += QChar(char16_t(m.capturedView(1).toUInt(nullptr, 16)));
    last = m.capturedEnd();
  }
  out += QStringView(s).mid(last);
  return out;
}

QString encodeEscapes(const QString& s) {
  bool needed = false;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF || u == u'_') {
      needed = true;
      break;
    }
  }
  if (!needed) return s;
  static const QRegularExpression lit(QStringLiteral("^_x[0-9A-Fa-f]{4}_"));
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF) {
      out += QStringLiteral("_x") + QStringLiteral("%1").arg(int(u), 4, 16, QChar(u'0')).toUpper() + u'_';
    } else if (u == u'_' && lit.match(QStringView(s).mid(i)).hasMatch()) {
      out += QStringLiteral("_x005F_");
    } else {
      out += s[i];
    }
  }
  return out;
}

void appendEscaped(std::string& out, std::string_view s, bool attribute) {
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char* rep = nullptr;
    switch (c) {
      case '&':
        rep = "&amp;";
        break;
      case '<':
        rep = "&lt;";
        break;
      case '>':
        rep = "&gt;";
        break;
      case '"':
        rep = attribute ? "&quot;" : nullptr;
        break;
      case '\n':
        rep = attribute ? "&#10;" : nullptr;
        break;
      case '\t':
        rep = attribute ? "&#9;" : nullptr;
        break;
      case '\r':
        rep = "&#13;";
        break;
      default:
        break;
    }
    if (rep) {
      out.append(s.substr(start, i - start));
      out.append(rep);
      start = i + 1;
    }
  }
  out.append(s.substr(start));
}

namespace {
struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};
}  // namespace

std::string serialize(const pugi::xml_document& doc) {
  StringWriter w;
  doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" + w.out;
}

}  // namespace sheets::xml
