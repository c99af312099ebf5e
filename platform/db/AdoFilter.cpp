/*
 * Reads an ADO-style row filter such as "name like 'A%' and (qty > 0 or qty = null)" and tests
 * rows against it. parse turns the text into three flat vectors: comparisons; nodes, each either
 * one comparison or an And/Or over a slice of kids; and kids, which holds child node indexes. bind
 * then resolves each field name to a column index, and only after that does matches evaluate a row
 * given as values in column order. Blank text matches every row, while text that failed to parse
 * or is still unbound matches none.
 */
#include "platform/db/AdoFilter.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/db/JetValue.h"
#include "platform/os/Gbk.h"

namespace jetdb {
namespace {

enum class Op : quint8 { Eq, Ne, Lt, Gt, Le, Ge, Like };

// A value written in the filter text. Quoted text, a bare number and a bare
// word all keep their text; the number is worked out once so that a number
// column can compare with '3' as well as with 3.
struct Literal {
  bool isNull = false;
  QString text;
  bool hasNumber = false;
  bool isInteger = false;
  qlonglong integer = 0;
  double number = 0;
};

// A like pattern cut at its wildcards (% and *). Without a wildcard it is an
// equality test.
struct Pattern {
  bool hasWildcard = false;
  bool anchorStart = false;
  bool anchorEnd = false;
  std::vector<QString> segments;
};

struct Comparison {
  QString field;
  int column = -1;
  Op op = Op::Eq;
  Literal value;
  Pattern pattern;
};

struct Node {
  enum Kind : quint8 { And, Or, Compare } kind = Compare;
  int first = 0;  // And/Or: children are kids[first .. first+count)
  int count = 0;  // Compare: index into comparisons is `first`
};

bool isBlank(QChar c) {
  const ushort u = c.unicode();
  return u == ' ' || u == '\t' || u == '\r' || u == '\n';
}

bool sameLetter(ushort x, ushort y) {
  if (x == y) return true;
  // OR-ing 0x20 maps 'A' (0x41) to 'a' (0x61). The range test stops non-letters that differ only
  // in that bit, such as '@' (0x40) and '`' (0x60), from counting as equal.
  const ushort lx = x | 0x20;
  return lx == (y | 0x20) && lx >= 'a' && lx <= 'z';
}

// Jet equality: only ASCII letters fold; every other character must be the
// same (GBK maps characters one to one, so this equals gbk::compare() == 0).
bool equalFold(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (!sameLetter(a[i].unicode(), b[i].unicode())) return false;
  return true;
}

// The caller guarantees that at plus the segment's size stays within s.
bool matchesAt(QStringView s, qsizetype at, QStringView seg) {
  for (qsizetype k = 0; k < seg.size(); ++k)
    if (!sameLetter(s[at + k].unicode(), seg[k].unicode())) return false;
  return true;
}

// Anchored ends are matched first and cut off. For "ab%cd%ef" on "abxcdyef", the prefix "ab" moves
// pos to 2, the suffix "ef" moves end to 6, and "cd" is then searched between 2 and 6 and found at
// 3. A lone "%" leaves no segments and matches any text, even empty.
bool likeMatch(QStringView s, const Pattern& p) {
  if (!p.hasWildcard) return equalFold(s, p.segments.front());
  const auto& segs = p.segments;
  qsizetype pos = 0;
  qsizetype end = s.size();
  size_t i = 0;
  size_t last = segs.size();
  if (p.anchorStart) {
    const QString& first = segs.front();
    if (first.size() > s.size() || !matchesAt(s, 0, first)) return false;
    pos = first.size();
    i = 1;
  }
  if (p.anchorEnd) {
    const QString& tail = segs.back();
    // Measuring the tail against end - pos keeps the suffix from overlapping the prefix, so
    // "ab%ba" does not match "aba".
    if (tail.size() > end - pos || !matchesAt(s, end - tail.size(), tail)) return false;
    end -= tail.size();
    --last;
  }
  // Leftmost placement of each middle segment is always the best one.
  for (; i < last; ++i) {
    const QString& seg = segs[i];
    bool found = false;
    for (qsizetype at = pos; at + seg.size() <= end; ++at) {
      if (matchesAt(s, at, seg)) {
        pos = at + seg.size();
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// "[%]", "[*]" and "[[]" stand for the character itself, as in ADO, so text
// a user typed can be searched for literally.
Pattern makePattern(const QString& text) {
  // "%bj x%" gives one segment "bj x" with neither anchor, and "a[%]%" gives segment "a%" anchored
  // only at the start. Text without a wildcard becomes one segment with its escapes resolved.
  Pattern p;
  QString part;
  bool first = true;
  bool lastWasWildcard = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'[' && i + 2 < text.size() && text[i + 2] == u']' &&
        (text[i + 1] == u'%' || text[i + 1] == u'*' || text[i + 1] == u'[')) {
      part.append(text[i + 1]);
      i += 2;
      lastWasWildcard = false;
    } else if (c == u'%' || c == u'*') {
      p.hasWildcard = true;
      if (!part.isEmpty()) p.segments.push_back(part);
      part.clear();
      lastWasWildcard = true;
    } else {
      part.append(c);
      lastWasWildcard = false;
    }
    // Only the first character decides anchorStart; a leading wildcard leaves the start free.
    if (first && !lastWasWildcard) p.anchorStart = true;
    first = false;
  }
  if (!p.hasWildcard) {
    p.segments.push_back(part);
    return p;
  }
  if (!part.isEmpty()) p.segments.push_back(part);
  p.anchorEnd = !lastWasWildcard;
  return p;
}

// A plain decimal number: optional sign, digits with an optional fraction,
// optional exponent. Anything else (hex, inf, thousands separators) is text.
void readNumber(Literal& lit) {
  // "12" and "+12" give integer 12, and "1.5e3" gives 1500 as a double only. ".", "1e", "0x1F" and
  // "1,000" stay text.
  const QString t = lit.text.trimmed();
  const QByteArray a = t.toLatin1();
  const char* p = a.constData();
  const char* e = p + a.size();
  const char* q = p;
  if (q < e && (*q == '+' || *q == '-')) ++q;
  const char* digits = q;
  while (q < e && *q >= '0' && *q <= '9') ++q;
  qsizetype intDigits = q - digits;
  bool integer = true;
  qsizetype fracDigits = 0;
  if (q < e && *q == '.') {
    integer = false;
    ++q;
    const char* f = q;
    while (q < e && *q >= '0' && *q <= '9') ++q;
    fracDigits = q - f;
  }
  if (intDigits + fracDigits == 0) return;
  if (q < e && (*q == 'e' || *q == 'E')) {
    integer = false;
    ++q;
    if (q < e && (*q == '+' || *q == '-')) ++q;
    const char* x = q;
    while (q < e && *q >= '0' && *q <= '9') ++q;
    if (q == x) return;
  }
  // Characters left after the digits, fraction or exponent make the whole value text.
  if (q != e) return;
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return;
  lit.hasNumber = true;
  lit.number = d;
  if (integer) {
    // from_chars rejects a leading '+', so it is stepped over. A value too large for qlonglong
    // fails here and keeps only its double.
    const char* s = (*p == '+') ? p + 1 : p;
    qlonglong v = 0;
    const auto r = std::from_chars(s, e, v);
    if (r.ec == std::errc() && r.ptr == e) {
      lit.isInteger = true;
      lit.integer = v;
    }
  }
}

template <typename T>
int order(T a, T b) {
  // Only operator< is used, so unordered values give 0; compareNumber rules out NaN before
  // calling.
  return a < b ? -1 : (b < a ? 1 : 0);
}

bool apply(Op op, int c) {
  switch (op) {
    case Op::Eq:
      return c == 0;
    case Op::Ne:
      return c != 0;
    case Op::Lt:
      return c < 0;
    case Op::Gt:
      return c > 0;
    case Op::Le:
      return c <= 0;
    case Op::Ge:
      return c >= 0;
    // Like is handled before apply is reached, so here it yields false.
    case Op::Like:
      break;
  }
  return false;
}

bool compareText(const Comparison& c, QStringView s) {
  switch (c.op) {
    case Op::Like:
      return likeMatch(s, c.pattern);
    // Equality folds ASCII case only, while ordering goes through gbk::compare.
    case Op::Eq:
      return equalFold(s, c.value.text);
    case Op::Ne:
      return !equalFold(s, c.value.text);
    default:
      return apply(c.op, gbk::compare(s, c.value.text));
  }
}

// Like on a number tests its text, written as the program shows numbers
// (15 significant digits).
bool likeNumber(const Comparison& c, bool isInt, qlonglong i, double d) {
  return likeMatch(isInt ? QString::number(i) : numberText(d), c.pattern);
}

bool compareNumber(const Comparison& c, bool isInt, qlonglong i, double d) {
  if (c.op == Op::Like) return likeNumber(c, isInt, i, d);
  // Text that is no number cannot be compared with a number column.
  if (!c.value.hasNumber) return false;
  // When both sides are integers they compare exactly as qlonglong, with no rounding through
  // double beyond 2^53; otherwise both go through double.
  if (isInt && c.value.isInteger) return apply(c.op, order(i, c.value.integer));
  const double x = isInt ? double(i) : d;
  if (std::isnan(x)) return false;
  return apply(c.op, order(x, c.value.number));
}

bool evalComparison(const Comparison& c, const QVariantList& row) {
  // A row shorter than the bound columns reads as NULL there.
  const bool present = c.column >= 0 && c.column < row.size();
  const bool null = !present || row.at(c.column).isNull();
  // "= null" is true for null cells and "<> null" for any other. Every comparison with a value is
  // false on a null cell, including <>.
  if (c.value.isNull) return c.op == Op::Eq ? null : !null;
  if (null) return false;
  const QVariant& v = row.at(c.column);
  const void* p = v.constData();
  switch (v.typeId()) {
    case QMetaType::QString:
      return compareText(c, *static_cast<const QString*>(p));
    case QMetaType::Int:
      return compareNumber(c, true, *static_cast<const int*>(p), 0);
    case QMetaType::LongLong:
      return compareNumber(c, true, *static_cast<const qlonglong*>(p), 0);
    case QMetaType::UInt:
      return compareNumber(c, true, *static_cast<const uint*>(p), 0);
    case QMetaType::Short:
      return compareNumber(c, true, *static_cast<const short*>(p), 0);
    case QMetaType::UShort:
      return compareNumber(c, true, *static_cast<const ushort*>(p), 0);
    case QMetaType::UChar:
      return compareNumber(c, true, *static_cast<const uchar*>(p), 0);
    case QMetaType::SChar:
      return compareNumber(c, true, *static_cast<const signed char*>(p), 0);
    case QMetaType::Long:
      return compareNumber(c, true, *static_cast<const long*>(p), 0);
    // Jet keeps true as -1.
    case QMetaType::Bool:
      return compareNumber(c, true, *static_cast<const bool*>(p) ? -1 : 0, 0);
    case QMetaType::Double:
      return compareNumber(c, false, 0, *static_cast<const double*>(p));
    case QMetaType::Float:
      return compareNumber(c, false, 0, *static_cast<const float*>(p));
    // Values above qlonglong's maximum are compared as double.
    case QMetaType::ULongLong: {
      const qulonglong u = *static_cast<const qulonglong*>(p);
      if (u <= qulonglong(std::numeric_limits<qlonglong>::max()))
        return compareNumber(c, true, qlonglong(u), 0);
      return compareNumber(c, false, 0, double(u));
    }
    default:
      // Any other type is compared by its toString text.
      return compareText(c, v.toString());
  }
}

// Recursive descent over the text:
//   expr := term { OR term }    term := factor { AND factor }
//   factor := '(' expr ')' | field op value
class Parser {
 public:
  Parser(QStringView text, std::vector<Node>& nodes, std::vector<int>& kids,
         std::vector<Comparison>& comparisons)
      : s_(text), nodes_(nodes), kids_(kids), comparisons_(comparisons) {}

  // After the outermost expression, anything other than blanks is an error; a leftover ')' is
  // reported as unbalanced.
  bool run(int& root) {
    root = expr(0);
    if (root < 0) return false;
    skipBlanks();
    if (!atEnd()) return fail(s_[pos_] == u')' ? "unbalanced ')'" : "unexpected text");
    return true;
  }

  QString error() const { return error_; }

 private:
  static constexpr int kMaxDepth = 200;

  // Only the first error is kept, and positions are reported counting from 1.
  bool fail(const char* what, qsizetype at = -1) {
    if (error_.isEmpty()) {
      if (at < 0) at = pos_;
      error_ = QStringLiteral("%1 at position %2").arg(QLatin1String(what)).arg(at + 1);
    }
    return false;
  }

  int failNode(const char* what, qsizetype at = -1) {
    fail(what, at);
    return -1;
  }

  void skipBlanks() {
    while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
  }

  bool atEnd() const { return pos_ >= s_.size(); }

  // Length of the ASCII letter run at `at` when it is the keyword `word`
  // standing alone (followed by a blank, a bracket, a quote or the end).
  bool keywordAt(qsizetype at, QLatin1StringView word) const {
    const qsizetype n = word.size();
    if (at + n > s_.size()) return false;
    if (s_.mid(at, n).compare(word, Qt::CaseInsensitive) != 0) return false;
    if (at + n == s_.size()) return true;
    const QChar next = s_[at + n];
    // "or" inside "order" is no keyword because 'd' follows; "and(" is one.
    return isBlank(next) || next == u'(' || next == u')' || next == u'\'';
  }

  // A single member is returned as it is, so "a = 1" is one Compare node with no group around it.
  // Members are appended to kids only after all of them are parsed, so each group's slice stays
  // contiguous even when members built groups of their own.
  int group(Node::Kind kind, const std::vector<int>& members) {
    if (members.size() == 1) return members.front();
    Node n;
    n.kind = kind;
    n.first = int(kids_.size());
    n.count = int(members.size());
    kids_.insert(kids_.end(), members.begin(), members.end());
    nodes_.push_back(n);
    return int(nodes_.size()) - 1;
  }

  // AND groups inside term and OR across terms, so "a=1 or b=2 and c=3" reads as a=1 or (b=2 and
  // c=3).
  int expr(int depth) {
    std::vector<int> terms;
    for (;;) {
      const int t = term(depth);
      if (t < 0) return -1;
      terms.push_back(t);
      skipBlanks();
      if (!keywordAt(pos_, QLatin1StringView("or"))) break;
      pos_ += 2;
    }
    return group(Node::Or, terms);
  }

  int term(int depth) {
    std::vector<int> factors;
    for (;;) {
      const int f = factor(depth);
      if (f < 0) return -1;
      factors.push_back(f);
      skipBlanks();
      if (!keywordAt(pos_, QLatin1StringView("and"))) break;
      pos_ += 3;
    }
    return group(Node::And, factors);
  }

  int factor(int depth) {
    skipBlanks();
    if (atEnd()) return failNode("missing condition");
    if (s_[pos_] == u'(') {
      // Nesting is capped at kMaxDepth, so deeply bracketed text fails before the recursion can
      // exhaust the stack.
      if (depth >= kMaxDepth) return failNode("brackets nested too deeply");
      const qsizetype open = pos_++;
      const int inner = expr(depth + 1);
      if (inner < 0) return -1;
      skipBlanks();
      if (atEnd() || s_[pos_] != u')') return failNode("missing ')'", atEnd() ? open : pos_);
      ++pos_;
      return inner;
    }
    return comparison();
  }

  bool fieldName(QString& name) {
    // A bracketed name may hold blanks and operator signs; it is trimmed and must not be empty. A
    // bare name ends at a blank, bracket, quote or operator sign, so "qty>0" splits into name,
    // operator and value.
    if (s_[pos_] == u'[') {
      const qsizetype close = s_.indexOf(u']', pos_ + 1);
      if (close < 0) return fail("missing ']'");
      name = s_.mid(pos_ + 1, close - pos_ - 1).trimmed().toString();
      if (name.isEmpty()) return fail("empty field name");
      pos_ = close + 1;
      return true;
    }
    const qsizetype start = pos_;
    while (pos_ < s_.size()) {
      const QChar c = s_[pos_];
      if (isBlank(c) || c == u'(' || c == u')' || c == u'=' || c == u'<' || c == u'>' || c == u'\'') break;
      ++pos_;
    }
    if (pos_ == start) return fail("missing field name");
    name = s_.mid(start, pos_ - start).toString();
    return true;
  }

  bool op(Op& o) {
    skipBlanks();
    if (atEnd()) return fail("missing operator");
    const QChar c = s_[pos_];
    const QChar n = pos_ + 1 < s_.size() ? s_[pos_ + 1] : QChar();
    if (c == u'=') {
      o = Op::Eq;
      ++pos_;
    } else if (c == u'<') {
      // "<>" reads as Ne, "<=" as Le and a lone "<" as Lt, and the position moves past one or two
      // characters to match.
      o = n == u'>' ? Op::Ne : n == u'=' ? Op::Le : Op::Lt;
      pos_ += o == Op::Lt ? 1 : 2;
    } else if (c == u'>') {
      o = n == u'=' ? Op::Ge : Op::Gt;
      pos_ += o == Op::Gt ? 1 : 2;
    } else if (keywordAt(pos_, QLatin1StringView("like"))) {
      o = Op::Like;
      pos_ += 4;
    } else {
      return fail("missing operator");
    }
    return true;
  }

  // A value that is not quoted runs to the closing bracket, the end, or a
  // following and/or; blanks inside it belong to it (a search text such as
  // %bj x% stays one pattern).
  bool bareValue(Literal& lit) {
    // In "name like %bj x% and id = 3" the value ends after "x%". pos_ goes back to the end of the
    // last word, so the caller's skipBlanks finds "and". Only an unquoted null becomes a null
    // literal; 'null' in quotes stays text.
    const qsizetype start = pos_;
    if (s_[pos_] == u'=' || s_[pos_] == u'<' || s_[pos_] == u'>') return fail("misplaced operator");
    qsizetype end = pos_;
    for (;;) {
      while (pos_ < s_.size() && !isBlank(s_[pos_]) && s_[pos_] != u'(' && s_[pos_] != u')') ++pos_;
      end = pos_;
      skipBlanks();
      if (atEnd() || s_[pos_] == u')' || s_[pos_] == u'(') break;
      if (keywordAt(pos_, QLatin1StringView("and")) || keywordAt(pos_, QLatin1StringView("or"))) break;
    }
    pos_ = end;
    if (end == start) return fail("missing value");
    lit.text = s_.mid(start, end - start).toString();
    if (lit.text.compare(QLatin1StringView("null"), Qt::CaseInsensitive) == 0) {
      lit.isNull = true;
      lit.text.clear();
    }
    return true;
  }

  bool quotedValue(Literal& lit) {
    // A doubled quote inside stands for one quote, so 'it''s' reads as it's. An unclosed quote is
    // reported at its opening position.
    const qsizetype open = pos_++;
    for (;;) {
      if (atEnd()) return fail("missing closing quote", open);
      const QChar c = s_[pos_++];
      if (c != u'\'') {
        lit.text.append(c);
      } else if (pos_ < s_.size() && s_[pos_] == u'\'') {
        lit.text.append(c);
        ++pos_;
      } else {
        return true;
      }
    }
  }

  int comparison() {
    Comparison c;
    if (!fieldName(c.field)) return -1;
    if (!op(c.op)) return -1;
    skipBlanks();
    if (atEnd()) return failNode("missing value");
    const qsizetype valueAt = pos_;
    if (s_[pos_] == u'\'') {
      if (!quotedValue(c.value)) return -1;
    } else if (!bareValue(c.value)) {
      return -1;
    }
    // Null with an ordering operator or like is rejected while parsing, and the error points at
    // the value.
    if (c.value.isNull && c.op != Op::Eq && c.op != Op::Ne)
      return failNode("null compares only with = or <>", valueAt);
    // Like values become patterns, and other non-null values are read as numbers once here, so
    // evaluation does no parsing.
    if (c.op == Op::Like)
      c.pattern = makePattern(c.value.text);
    else if (!c.value.isNull)
      readNumber(c.value);
    comparisons_.push_back(std::move(c));
    Node n;
    n.kind = Node::Compare;
    // For a Compare node, first indexes comparisons rather than kids.
    n.first = int(comparisons_.size()) - 1;
    nodes_.push_back(n);
    return int(nodes_.size()) - 1;
  }

  QStringView s_;
  qsizetype pos_ = 0;
  QString error_;
  std::vector<Node>& nodes_;
  std::vector<int>& kids_;
  std::vector<Comparison>& comparisons_;
};

}  // namespace

struct AdoFilter::Impl {
  enum class State { Empty, Invalid, Unbound, Ready };
  State state = State::Empty;
  QString text;
  std::vector<Node> nodes;
  std::vector<int> kids;
  std::vector<Comparison> comparisons;
  int root = -1;

  // And stops at its first false child and Or at its first true one.
  bool eval(int index, const QVariantList& row) const {
    const Node& n = nodes[size_t(index)];
    switch (n.kind) {
      case Node::Compare:
        return evalComparison(comparisons[size_t(n.first)], row);
      case Node::And:
        for (int k = 0; k < n.count; ++k)
          if (!eval(kids[size_t(n.first + k)], row)) return false;
        return true;
      case Node::Or:
        for (int k = 0; k < n.count; ++k)
          if (eval(kids[size_t(n.first + k)], row)) return true;
        return false;
    }
    return false;
  }
};

AdoFilter::AdoFilter() : d(std::make_unique<Impl>()) {}
AdoFilter::~AdoFilter() = default;
AdoFilter::AdoFilter(AdoFilter&&) noexcept = default;
AdoFilter& AdoFilter::operator=(AdoFilter&&) noexcept = default;

bool AdoFilter::parse(const QString& text, QString* error) {
  // Each parse starts from a fresh Impl, so any earlier binding is dropped and bind is needed
  // again. Blank text leaves the state Empty.
  d = std::make_unique<Impl>();
  d->text = text;
  if (text.trimmed().isEmpty()) return true;
  Parser parser(text, d->nodes, d->kids, d->comparisons);
  if (!parser.run(d->root)) {
    // On failure every partial vector is dropped and the state becomes Invalid, so bind reports an
    // error and matches rejects every row.
    d->nodes.clear();
    d->kids.clear();
    d->comparisons.clear();
    d->root = -1;
    d->state = Impl::State::Invalid;
    if (error) *error = parser.error();
    return false;
  }
  d->state = Impl::State::Unbound;
  return true;
}

bool AdoFilter::bind(const QStringList& columns, QString* error) {
  // d is null only after a move; a fresh Impl is Empty and binds at once.
  if (!d) d = std::make_unique<Impl>();
  if (d->state == Impl::State::Empty) return true;
  if (d->state == Impl::State::Invalid) {
    if (error) *error = QStringLiteral("the filter text could not be read");
    return false;
  }
  // The state drops to Unbound first, so an unknown field leaves the filter matching nothing until
  // a later bind succeeds. Names compare without case, and the first matching column wins.
  d->state = Impl::State::Unbound;
  for (Comparison& c : d->comparisons) {
    c.column = -1;
    for (qsizetype i = 0; i < columns.size(); ++i) {
      if (columns.at(i).compare(c.field, Qt::CaseInsensitive) == 0) {
        c.column = int(i);
        break;
      }
    }
    if (c.column < 0) {
      if (error) *error = QStringLiteral("unknown field %1").arg(c.field);
      return false;
    }
  }
  d->state = Impl::State::Ready;
  return true;
}

bool AdoFilter::matches(const QVariantList& row) const {
  // A moved-from filter behaves as an empty one.
  if (!d || d->state == Impl::State::Empty) return true;
  if (d->state != Impl::State::Ready) return false;
  return d->eval(d->root, row);
}

bool AdoFilter::isEmpty() const { return !d || d->state == Impl::State::Empty; }

const QString& AdoFilter::text() const {
  // A moved-from filter returns this shared empty text, so the returned reference stays valid.
  static const QString none;
  return d ? d->text : none;
}

}  // namespace jetdb
