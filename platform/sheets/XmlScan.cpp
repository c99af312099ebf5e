#include "platform/sheets/XmlScan.h"

#include <cstring>

namespace sheets::xml {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameChar(char c) {
  return !isSpace(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'' && c != '?' &&
         c != '!';
}

const char* find(const char* from, const char* end, std::string_view what) {
  if (size_t(end - from) < what.size()) return nullptr;
  const char* last = end - what.size();
  for (const char* p = from; p <= last;) {
    const void* hit = std::memchr(p, what[0], size_t(last - p) + 1);
    if (!hit) return nullptr;
    p = static_cast<const char*>(hit);
    if (std::memcmp(p, what.data(), what.size()) == 0) return p;
    ++p;
  }
  return nullptr;
}

void appendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

XmlScanner::XmlScanner(const char* begin, const char* end) : m_pos(begin), m_end(end) {
  // a byte order mark
  if (m_end - m_pos >= 3 && std::memcmp(m_pos, "\xEF\xBB\xBF", 3) == 0) m_pos += 3;
}

std::string_view XmlScanner::localName() const {
  const auto colon = m_name.find(':');
  return colon == std::string_view::npos ? m_name : m_name.substr(colon + 1);
}

std::string_view XmlScanner::attribute(std::string_view local, bool* found) const {
  for (const Attribute& a : m_attrs) {
    std::string_view n = a.name;
    const auto colon = n.find(':');
    if (colon != std::string_view::npos) n = n.substr(colon + 1);
    if (n == local) {
      if (found) *found = true;
      return a.raw;
    }
  }
  if (found) *found = false;
  return {};
}

XmlScanner::Token XmlScanner::fail(const char* why) {
  if (m_error.empty()) m_error = why;
  m_pos = m_end;
  return Token::Error;
}

bool XmlScanner::readName(std::string_view& out) {
  const char* s = m_pos;
  while (m_pos < m_end && isNameChar(*m_pos)) ++m_pos;
  out = std::string_view(s, size_t(m_pos - s));
  return !out.empty();
}

void XmlScanner::decode(std::string_view raw, std::string& out, bool attribute) {
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r') {
      // line ends as "\n"; in attributes blanks
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      out += attribute ? ' ' : '\n';
      continue;
    }
    if (attribute && (c == '\n' || c == '\t')) {
      out += ' ';
      continue;
    }
    if (c != '&') {
      out += c;
      continue;
    }
    const size_t semi = raw.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i > 12) {
      out += c;
      continue;
    }
    const std::string_view ent = raw.substr(i + 1, semi - i - 1);
    if (ent == "lt") {
      out += '<';
    } else if (ent == "gt") {
      out += '>';
    } else if (ent == "amp") {
      out += '&';
    } else if (ent == "quot") {
      out += '"';
    } else if (ent == "apos") {
      out += '\'';
    } else if (ent.size() > 1 && ent[0] == '#') {
      unsigned long cp = 0;
      bool ok = true;
      const bool hex = ent[1] == 'x' || ent[1] == 'X';
      const std::string_view digits = ent.substr(hex ? 2 : 1);
      ok = !digits.empty();
      for (char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
          v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
          v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
          v = d - 'A' + 10;
        else {
          ok = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + unsigned(v);
        if (cp > 0x10FFFF) ok = false;
      }
      if (!ok) {
        out += c;
        continue;
      }
      appendUtf8(out, cp);
    } else {
      out += c;  // unknown entities stay as they are
      continue;
    }
    i = semi;
  }
}

XmlScanner::Token XmlScanner::next() {
  if (m_pendingEnd) {
    m_pendingEnd = false;
    m_open.pop_back();
    return Token::End;
  }
  for (;;) {
    m_tokBegin = m_pos;
    if (m_pos >= m_end) {
      if (!m_open.empty()) return fail("the document ends inside an element");
      if (!m_seenRoot) return fail("no root element");
      return Token::Eof;
    }
    if (*m_pos != '<') {
      const char* lt = static_cast<const char*>(std::memchr(m_pos, '<', size_t(m_end - m_pos)));
      const char* stop = lt ? lt : m_end;
      const std::string_view raw(m_pos, size_t(stop - m_pos));
      m_pos = stop;
      if (m_open.empty()) {
        for (char ch : raw)
          if (!isSpace(ch)) return fail("text outside the root element");
        continue;
      }
      m_text.clear();
      decode(raw, m_text, false);
      return Token::Text;
    }
    const std::string_view rest(m_pos, size_t(m_end - m_pos));
    if (rest.substr(0, 4) == "<!--") {
      const char* e = find(m_pos + 4, m_end, "-->");
      if (!e) return fail("an unclosed comment");
      m_pos = e + 3;
      continue;
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
      const char* e = find(m_pos + 9, m_end, "]]>");
      if (!e) return fail("an unclosed CDATA section");
      if (m_open.empty()) return fail("text outside the root element");
      m_text.assign(m_pos + 9, e);
      m_pos = e + 3;
      return Token::Text;
    }
    if (rest.substr(0, 2) == "<?") {
      const char* e = find(m_pos + 2, m_end, "?>");
      if (!e) return fail("an unclosed processing instruction");
      m_pos = e + 2;
      continue;
    }
    if (rest.substr(0, 2) == "<!") {
      if (!m_open.empty() || m_seenRoot) return fail("a declaration inside the document");
      // a document type declaration, with its internal subset
      int brackets = 0;
      const char* p = m_pos + 2;
      char quote = 0;
      for (; p < m_end; ++p) {
        if (quote) {
          if (*p == quote) quote = 0;
        } else if (*p == '"' || *p == '\'') {
          quote = *p;
        } else if (*p == '[') {
          ++brackets;
        } else if (*p == ']') {
          --brackets;
        } else if (*p == '>' && brackets <= 0) {
          break;
        }
      }
      if (p >= m_end) return fail("an unclosed declaration");
      m_pos = p + 1;
      continue;
    }
    if (rest.substr(0, 2) == "</") {
      m_pos += 2;
      if (!readName(m_name)) return fail("an end tag without a name");
      while (m_pos < m_end && isSpace(*m_pos)) ++m_pos;
      if (m_pos >= m_end || *m_pos != '>') return fail("an unclosed end tag");
      ++m_pos;
      if (m_open.empty() || m_open.back() != m_name) return fail("an end tag that matches no start tag");
      m_open.pop_back();
      return Token::End;
    }
    // a start tag
    ++m_pos;
    if (!readName(m_name)) return fail("a tag without a name");
    if (m_open.empty() && m_seenRoot) return fail("a second root element");
    m_attrs.clear();
    for (;;) {
      while (m_pos < m_end && isSpace(*m_pos)) ++m_pos;
      if (m_pos >= m_end) return fail("an unclosed start tag");
      if (*m_pos == '>') {
        ++m_pos;
        m_open.push_back(m_name);
        m_seenRoot = true;
        return Token::Start;
      }
      if (*m_pos == '/') {
        if (m_pos + 1 >= m_end || m_pos[1] != '>') return fail("a broken empty element");
        m_pos += 2;
        m_open.push_back(m_name);
        m_seenRoot = true;
        m_pendingEnd = true;
        return Token::Start;
      }
      Attribute a;
      if (!readName(a.name)) return fail("a broken attribute");
      while (m_pos < m_end && isSpace(*m_pos)) ++m_pos;
      if (m_pos >= m_end || *m_pos != '=') return fail("an attribute without a value");
      ++m_pos;
      while (m_pos < m_end && isSpace(*m_pos)) ++m_pos;
      if (m_pos >= m_end || (*m_pos != '"' && *m_pos != '\''))
        return fail("an attribute value without quotes");
      const char q = *m_pos++;
      const char* e = static_cast<const char*>(std::memchr(m_pos, q, size_t(m_end - m_pos)));
      if (!e) return fail("an unclosed attribute value");
      a.raw = std::string_view(m_pos, size_t(e - m_pos));
      if (a.raw.find('<') != std::string_view::npos) return fail("a \"<\" in an attribute value");
      m_pos = e + 1;
      m_attrs.push_back(a);
    }
  }
}

XmlScanner::Token XmlScanner::nextChild(int level) {
  for (;;) {
    const Token t = next();
    if (t == Token::Error || t == Token::Eof) return Token::Error;
    if (t == Token::End && depth() < level) return Token::End;
    if (t == Token::Start) return t;
  }
}

bool XmlScanner::skipElement() {
  const size_t level = m_open.size();
  while (m_open.size() >= level) {
    const Token t = next();
    if (t == Token::Error || t == Token::Eof) return false;
  }
  return true;
}

// The text content of the element whose Start was just read.
bool readElementText(XmlScanner& sc, std::string& out) {
  out.clear();
  const int level = sc.depth();
  for (;;) {
    const auto t = sc.next();
    if (t == XmlScanner::Token::Text) {
      out += sc.text();
    } else if (t == XmlScanner::Token::Start) {
      if (!sc.skipElement()) return false;
    } else if (t == XmlScanner::Token::End) {
      if (sc.depth() < level) return true;
    } else {
      return false;
    }
  }
}

// The text of a string item (<si>, <is>) whose Start was just read: its <t>,
// or its runs' first <t> joined, phonetic runs left out. plain tells whether
// the item is one <t> and nothing else.
bool readItemText(XmlScanner& sc, std::string& out, bool* plain) {
  out.clear();
  int children = 0, ts = 0;
  const int level = sc.depth();
  std::string part;
  for (;;) {
    auto t = sc.next();
    if (t == XmlScanner::Token::Error || t == XmlScanner::Token::Eof) return false;
    if (t == XmlScanner::Token::End) {
      if (sc.depth() < level) break;
      continue;
    }
    if (t == XmlScanner::Token::Text) {
      for (char ch : sc.text())
        if (ch != ' ' && ch != '\t' && ch != '\n') ++children;  // stray text: not plain
      continue;
    }
    ++children;
    const std::string_view ln = sc.localName();
    if (ln == "t") {
      ++ts;
      if (!readElementText(sc, part)) return false;
      out += part;
    } else if (ln == "r") {
      bool first = true;
      const int runLevel = sc.depth();
      for (;;) {
        t = sc.next();
        if (t == XmlScanner::Token::Error || t == XmlScanner::Token::Eof) return false;
        if (t == XmlScanner::Token::End) {
          if (sc.depth() < runLevel) break;
          continue;
        }
        if (t != XmlScanner::Token::Start) continue;
        if (sc.localName() == "t" && first) {
          first = false;
          if (!readElementText(sc, part)) return false;
          out += part;
        } else if (!sc.skipElement()) {
          return false;
        }
      }
    } else if (!sc.skipElement()) {
      return false;
    }
  }
  if (plain) *plain = children == 1 && ts == 1;
  return true;
}

}  // namespace sheets::xml
