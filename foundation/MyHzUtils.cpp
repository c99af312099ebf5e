#include "foundation/MyHzUtils.h"

#include <QList>
#include <algorithm>
#include <iterator>
#include <utility>

#include "foundation/MyHzTables.h"
#include "platform/os/Gbk.h"

namespace {

constexpr int kWindowBytes = 500;

// The first level of GB2312 is ordered by pinyin, so a code range gives the
// initial. The test looks at the 16-bit code only, so an extension character
// whose code falls inside a range takes that range's letter too.
struct PinyinRange {
  char letter;
  quint16 from;
  quint16 to;
};
constexpr PinyinRange kPinyinRanges[] = {
    {'a', 0xB0A1, 0xB0C4}, {'b', 0xB0C5, 0xB2C0}, {'c', 0xB2C1, 0xB4ED}, {'d', 0xB4EE, 0xB6E9},
    {'e', 0xB6EA, 0xB7A1}, {'f', 0xB7A2, 0xB8C0}, {'g', 0xB8C1, 0xB9FD}, {'h', 0xB9FE, 0xBBF6},
    {'j', 0xBBF7, 0xBFA5}, {'k', 0xBFA6, 0xC0AB}, {'l', 0xC0AC, 0xC2E7}, {'m', 0xC2E8, 0xC4C2},
    {'n', 0xC4C3, 0xC5B5}, {'o', 0xC5B6, 0xC5BD}, {'p', 0xC5BE, 0xC6D9}, {'q', 0xC6DA, 0xC8BA},
    {'r', 0xC8BB, 0xC8F5}, {'s', 0xC8F6, 0xCBF9}, {'t', 0xCBFA, 0xCDD9}, {'w', 0xCDDA, 0xCEF3},
    {'x', 0xCEF4, 0xD1B8}, {'y', 0xD1B9, 0xD4D0}, {'z', 0xD4D1, 0xD7F9},
};

// Words whose reading the per-character tables get wrong: the tables give 行
// its xing reading, but in a bank's name it reads hang. A word that starts
// later overrides an earlier one where they overlap, so 行政 keeps xing in
// 其中行政支出.
struct WordReading {
  QStringView word;
  QLatin1StringView codes;
};
const WordReading kWordReadings[] = {
    {u"银行", QLatin1StringView("yh")}, {u"工行", QLatin1StringView("gh")},
    {u"农行", QLatin1StringView("nh")}, {u"建行", QLatin1StringView("jh")},
    {u"中行", QLatin1StringView("zh")}, {u"交行", QLatin1StringView("jh")},
    {u"招行", QLatin1StringView("zh")}, {u"商行", QLatin1StringView("sh")},
    {u"总行", QLatin1StringView("zh")}, {u"分行", QLatin1StringView("fh")},
    {u"支行", QLatin1StringView("zh")}, {u"行政", QLatin1StringView("xz")},
};

// One character of the text: a UTF-16 unit, or a surrogate pair (which GBK
// cannot hold and which therefore stands as a single '?' byte).
qsizetype unitsAt(QStringView text, qsizetype pos) {
  if (text[pos].isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate()) return 2;
  return 1;
}

int bytesOf(QStringView text, qsizetype pos, qsizetype units) {
  return units == 2 ? 1 : gbk::charBytes(text[pos]);
}

// Walks the characters that begin within the byte window.
class CharCursor {
 public:
  explicit CharCursor(QStringView text) : m_text(text) {}
  bool atEnd() const { return m_pos >= m_text.size() || m_bytes >= kWindowBytes; }
  qsizetype pos() const { return m_pos; }
  qsizetype units() const { return unitsAt(m_text, m_pos); }
  QStringView current() const { return m_text.mid(m_pos, units()); }
  void next() {
    const qsizetype u = units();
    m_bytes += bytesOf(m_text, m_pos, u);
    m_pos += u;
  }

 private:
  QStringView m_text;
  qsizetype m_pos = 0;
  int m_bytes = 0;
};

int charCount(QStringView text) {
  int n = 0;
  for (CharCursor c(text); !c.atEnd(); c.next()) ++n;
  return n;
}

bool listHas(const hztables::CodeList& list, quint16 code) {
  return std::binary_search(list.codes, list.codes + list.size, code);
}

enum class CodeKind { Pinyin, Wubi };

// The code of the first character of ch, which is not empty.
QChar codeOf(QStringView ch, CodeKind kind) {
  if (unitsAt(ch, 0) == 2) return QLatin1Char('?');
  const QChar first = ch[0];
  if (first.unicode() < 0x80) return first.toLower();
  const quint16 code = gbk::code(first);
  if (code == 0) return QLatin1Char('?');
  if (kind == CodeKind::Pinyin) {
    for (const PinyinRange& r : kPinyinRanges) {
      if (code >= r.from && code <= r.to) return QLatin1Char(r.letter);
    }
    for (const hztables::CodeList& list : hztables::kPinyinLists) {
      if (listHas(list, code)) return QLatin1Char(list.letter);
    }
  } else {
    for (const hztables::CodeList& list : hztables::kWubiLists) {
      if (listHas(list, code)) return QLatin1Char(list.letter);
    }
  }
  return QLatin1Char('z');
}

// One code per character of the window; pinyin codes read in words.
QString codesOf(QStringView text, CodeKind kind) {
  QString out;
  out.reserve(text.size());
  QList<qsizetype> starts;
  for (CharCursor c(text); !c.atEnd(); c.next()) {
    out.append(codeOf(c.current(), kind));
    starts.append(c.pos());
  }
  if (kind != CodeKind::Pinyin) return out;
  for (qsizetype i = 0; i < starts.size(); ++i) {
    for (const WordReading& w : kWordReadings) {
      // A word's characters are single units, so its length counts characters.
      if (i + w.word.size() <= starts.size() && text.mid(starts[i]).startsWith(w.word))
        out.replace(i, w.codes.size(), w.codes);
    }
  }
  return out;
}

// The characters that MidChars returns: the first one's 0-based index and
// their count; a count of 0 for none.
std::pair<int, int> midRange(QStringView text, int start, int count) {
  const int n = charCount(text);
  if (n < 1) return {0, 0};
  if (start < 1) start = 1;
  if (count > n) count = n;
  const int rest = n - start + 1;
  if (count > rest) count = rest;
  if (count <= 0) count = rest;
  if (count < 1) return {0, 0};
  return {start - 1, count};
}

QStringView midView(QStringView text, int start, int count) {
  const auto [first, n] = midRange(text, start, count);
  if (n < 1) return {};
  CharCursor c(text);
  for (int i = 0; i < first; ++i) c.next();
  const qsizetype from = c.pos();
  for (int i = 0; i < n; ++i) c.next();
  return text.mid(from, c.pos() - from);
}

// Codes of part of a text, read in the whole text so a word cut by the part
// keeps its reading.
QString codesMid(QStringView text, int start, int count, CodeKind kind) {
  const auto [first, n] = midRange(text, start, count);
  if (n < 1) return {};
  return codesOf(text, kind).mid(first, n);
}

}  // namespace

QString CharAt(const QString& Text, int Index) {
  if (Index < 1) return {};
  int i = 1;
  for (CharCursor c(Text); !c.atEnd(); c.next(), ++i) {
    if (i == Index) return c.current().toString();
  }
  return {};
}

QString MidChars(const QString& Text, int Start, int Count) { return midView(Text, Start, Count).toString(); }

QString PinyinInitial(const QString& Ch) {
  return Ch.isEmpty() ? QString() : QString(codeOf(Ch, CodeKind::Pinyin));
}

QString WubiFirstKey(const QString& Ch) {
  return Ch.isEmpty() ? QString() : QString(codeOf(Ch, CodeKind::Wubi));
}

QString PinyinInitials(const QString& Text) { return codesOf(Text, CodeKind::Pinyin); }

QString WubiCodes(const QString& Text) { return codesOf(Text, CodeKind::Wubi); }

QString PinyinInitialsMid(const QString& Text, int Start, int Count) {
  return codesMid(Text, Start, Count, CodeKind::Pinyin);
}

QString WubiCodesMid(const QString& Text, int Start, int Count) {
  return codesMid(Text, Start, Count, CodeKind::Wubi);
}
