#pragma once
// The style part of a workbook (styles.xml) kept as it was read. Cells refer
// to its cell formats by index; a change to a cell's format appends a new
// format (and font, border or number format) at the end, so the indices the
// file already uses never move.

#include <QByteArray>
#include <QHash>
#include <array>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/sheets/CellStyle.h"

namespace sheets {

class StyleTable {
 public:
  StyleTable();
  // False when the part is no style sheet.
  bool load(const QByteArray& xml);
  void createDefault(const QString& fontName, double fontSize);
  std::string save() const;
  bool isModified() const { return m_modified; }
  void setModified(bool m) { m_modified = m; }

  int count() const { return int(m_xfs.size()); }
  // The decoded format; format 0 for an index out of range.
  const CellStyle& style(int xf) const;
  // The index of the format that is format xf with the change applied.
  int derive(int xf, const StyleChange& change);
  bool isDateStyle(int xf) const;

  QString defaultFontName() const;
  double defaultFontSize() const;
  // Width in pixels of the widest digit of the default font (column widths count in it).
  int maxDigitWidth() const;

 private:
  void index();
  void buildKeys();
  CellStyle decode(int xf) const;
  QString numberFormatCode(int id) const;
  int fontIndex(const pugi::xml_node& font);
  int borderIndex(const pugi::xml_node& border);
  int numberFormatId(const QString& code);
  pugi::xml_node section(std::string_view local);

  pugi::xml_document m_doc;
  std::string m_prefix;
  std::vector<pugi::xml_node> m_fonts, m_fills, m_borders, m_xfs;
  std::map<int, QString> m_numFmts;
  QHash<QString, int> m_fontKeys, m_borderKeys, m_xfKeys;
  bool m_keysBuilt = false;
  QHash<QString, int> m_deriveCache;  // "xf|change" → xf
  // Decoded on first use: fonts and borders once each, however many formats
  // share them (a file's size bounds the work); nothing for unused formats.
  mutable std::vector<std::unique_ptr<CellStyle>> m_decoded;
  mutable std::map<int, FontSpec> m_fontDecoded;
  mutable std::map<int, std::array<BorderLine, 4>> m_borderDecoded;
  mutable std::map<int, QColor> m_fillDecoded;
  bool m_modified = false;
};

}  // namespace sheets
