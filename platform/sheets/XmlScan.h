#pragma once
// A forward-only reader of XML text for the large parts of a workbook (the
// cells of a sheet, the shared strings): one pass over the bytes, nothing
// kept but the open elements, so time and memory follow the file's size.
// Document type declarations are skipped and their entities never expanded.

#include <string>
#include <string_view>
#include <vector>

namespace sheets::xml {

class XmlScanner {
 public:
  enum class Token { Start, End, Text, Eof, Error };

  XmlScanner(const char* begin, const char* end);

  // The next token. An empty element gives Start and then End.
  Token next();
  // Skips to the end of the element whose Start was just read.
  bool skipElement();
  // Moves to the next child element of the element open at depth level
  // (its Start read before): Start for a child, End once that element
  // closes, Error at damage or the end of the input. Text is passed over.
  Token nextChild(int level);

  // Of the current Start or End: the qualified and the local name.
  std::string_view name() const { return m_name; }
  std::string_view localName() const;
  // Of the current Start: an attribute's raw value by local name; absent
  // gives found false.
  std::string_view attribute(std::string_view local, bool* found = nullptr) const;
  struct Attribute {
    std::string_view name, raw;
  };
  const std::vector<Attribute>& attributes() const { return m_attrs; }
  // Of the current Text: the text, entities decoded, line ends as "\n".
  const std::string& text() const { return m_text; }

  // Where the current token starts and ends in the input.
  const char* tokenBegin() const { return m_tokBegin; }
  const char* tokenEnd() const { return m_pos; }
  int depth() const { return int(m_open.size()); }
  const std::string& error() const { return m_error; }

  // Decodes the entities of raw text or an attribute value, appending to out.
  static void decode(std::string_view raw, std::string& out, bool attribute);

 private:
  Token fail(const char* why);
  bool readName(std::string_view& out);

  const char* m_pos;
  const char* m_end;
  const char* m_tokBegin = nullptr;
  std::string_view m_name;
  std::vector<Attribute> m_attrs;
  std::vector<std::string_view> m_open;
  std::string m_text;
  std::string m_error;
  bool m_pendingEnd = false;
  bool m_seenRoot = false;
};

// The text content of the element whose Start was just read (children's
// text left out); false for a malformed document.
bool readElementText(XmlScanner& sc, std::string& out);
// The text of a string item (<si>, <is>) whose Start was just read: its <t>,
// or its runs' first <t> joined, phonetic runs left out, "_xHHHH_" escapes
// not yet decoded. plain: the item is one <t> and nothing else.
bool readItemText(XmlScanner& sc, std::string& out, bool* plain);

}  // namespace sheets::xml
