#pragma once
// Small helpers over pugixml for the parts of a workbook package. Element
// names are matched by their local name, so prefixed documents read the same.

#include <QString>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace sheets::xml {

inline std::string_view localName(const char* name) {
  std::string_view s(name);
  const auto colon = s.find(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}
inline std::string_view localName(const pugi::xml_node& n) { return localName(n.name()); }

// The prefix (with its colon) of the document's root element, e.g. "x:".
inline std::string prefixOf(const pugi::xml_node& n) {
  std::string_view s(n.name());
  const auto colon = s.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(s.substr(0, colon + 1));
}

inline pugi::xml_node child(const pugi::xml_node& parent, std::string_view local) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && localName(c) == local) return c;
  return {};
}

inline pugi::xml_attribute attr(const pugi::xml_node& n, std::string_view local) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    if (localName(a.name()) == local) return a;
  return {};
}

inline QString qstr(const char* s) { return QString::fromUtf8(s); }
inline std::string utf8(const QString& s) { return s.toStdString(); }

// Inserts (or finds) the child with the given local name so that the
// children stay in the order the schema lists; unknown names go last.
pugi::xml_node ensureChildInOrder(pugi::xml_node parent, std::string_view local,
                                  std::initializer_list<std::string_view> order);

// Text of a string item (<si>, <is>): its <t>, or its runs' <t> joined,
// phonetic runs left out; "_xHHHH_" escapes decoded.
QString itemText(const pugi::xml_node& item);

// "_xHHHH_" escapes of the file format.
QString decodeEscapes(const QString& s);
// Text of the file (UTF-8); bytes that are no UTF-8 read as U+FFFD and set
// *damaged.
QString utf8Text(std::string_view s, bool* damaged);
QString encodeEscapes(const QString& s);

// Appends text with the XML escapes of element content or attribute values.
void appendEscaped(std::string& out, std::string_view s, bool attribute);

std::string serialize(const pugi::xml_document& doc);

}  // namespace sheets::xml
