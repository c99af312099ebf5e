#include "platform/sheets/Formula.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sheets/NumberFormat.h"

namespace sheets {

namespace {

enum class T {
  Space,
  Number,
  String,
  Error,
  Ident,
  SheetRef,
  Op,
  LParen,
  RParen,
  Comma,
  Colon,
  Bang,
  End,
  Bad
};

struct Token {
  T kind;
  QString text;
};

const QStringList& errorLiterals() {
  static const QStringList list = {
      QStringLiteral("#DIV/0!"), QStringLiteral("#N/A"),  QStringLiteral("#NAME?"), QStringLiteral("#NULL!"),
      QStringLiteral("#NUM!"),   QStringLiteral("#REF!"), QStringLiteral("#VALUE!")};
  return list;
}

bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'\\'; }

// Splits formula text into tokens; the texts joined give the input back.
std::vector<Token> tokenize(const QString& s) {
  std::vector<Token> out;
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = s[i];
    if (c.isSpace()) {
      qsizetype j = i;
      while (j < n && s[j].isSpace()) ++j;
      out.push_back({T::Space, s.mid(i, j - i)});
      i = j;
      continue;
    }
    if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
      qsizetype j = i;
      while (j < n && s[j].isDigit()) ++j;
      // A row range such as 1:3 or a name starting with digits is not a number.
      if (j < n && (s[j].isLetter() || s[j] == u'_') && s[j] != u'e' && s[j] != u'E') {
        while (j < n && identChar(s[j])) ++j;
        out.push_back({T::Ident, s.mid(i, j - i)});
        i = j;
        continue;
      }
      if (j < n && s[j] == u'.') {
        ++j;
        while (j < n && s[j].isDigit()) ++j;
      }
      if (j < n && (s[j] == u'e' || s[j] == u'E')) {
        qsizetype k = j + 1;
        if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
        if (k < n && s[k].isDigit()) {
          while (k < n && s[k].isDigit()) ++k;
          j = k;
        }
      }
      out.push_back({T::Number, s.mid(i, j - i)});
      i = j;
      continue;
    }
    if (c == u'"') {
      qsizetype j = i + 1;
      while (j < n) {
        if (s[j] == u'"') {
          if (j + 1 < n && s[j + 1] == u'"') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      if (j >= n) {
        out.push_back({T::Bad, s.mid(i)});
        return out;
      }
      out.push_back({T::String, s.mid(i, j - i + 1)});
      i = j + 1;
      continue;
    }
    if (c == u'\'') {
      // 'Sheet name'!
      qsizetype j = i + 1;
      while (j < n) {
        if (s[j] == u'\'') {
          if (j + 1 < n && s[j + 1] == u'\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      if (j + 1 >= n || s[j + 1] != u'!') {
        out.push_back({T::Bad, s.mid(i)});
        return out;
      }
      out.push_back({T::SheetRef, s.mid(i, j - i + 2)});
      i = j + 2;
      continue;
    }
    if (c == u'#') {
      bool found = false;
      for (const QString& e : errorLiterals()) {
        if (s.mid(i, e.size()).compare(e, Qt::CaseInsensitive) == 0) {
          out.push_back({T::Error, s.mid(i, e.size())});
          i += e.size();
          found = true;
          break;
        }
      }
      if (!found) {
        out.push_back({T::Bad, s.mid(i)});
        return out;
      }
      continue;
    }
    if (identChar(c)) {
      qsizetype j = i;
      while (j < n && identChar(s[j])) ++j;
      if (j < n && s[j] == u'!') {
        out.push_back({T::SheetRef, s.mid(i, j - i + 1)});
        i = j + 1;
        continue;
      }
      out.push_back({T::Ident, s.mid(i, j - i)});
      i = j;
      continue;
    }
    switch (c.unicode()) {
      case u'(':
        out.push_back({T::LParen, QStringLiteral("(")});
        ++i;
        continue;
      case u')':
        out.push_back({T::RParen, QStringLiteral(")")});
        ++i;
        continue;
      case u',':
        out.push_back({T::Comma, QStringLiteral(",")});
        ++i;
        continue;
      case u':':
        out.push_back({T::Colon, QStringLiteral(":")});
        ++i;
        continue;
      case u'<':
        if (i + 1 < n && (s[i + 1] == u'>' || s[i + 1] == u'=')) {
          out.push_back({T::Op, s.mid(i, 2)});
          i += 2;
        } else {
          out.push_back({T::Op, QStringLiteral("<")});
          ++i;
        }
        continue;
      case u'>':
        if (i + 1 < n && s[i + 1] == u'=') {
          out.push_back({T::Op, QStringLiteral(">=")});
          i += 2;
        } else {
          out.push_back({T::Op, QStringLiteral(">")});
          ++i;
        }
        continue;
      case u'+':
      case u'-':
      case u'*':
      case u'/':
      case u'^':
      case u'&':
      case u'=':
      case u'%':
        out.push_back({T::Op, QString(c)});
        ++i;
        continue;
      default:
        out.push_back({T::Bad, s.mid(i)});
        return out;
    }
  }
  return out;
}

// A cell reference such as B4, $B$4, b$4 (parts as parsed).
struct RefParts {
  bool colAbs = false;
  int col = 0;
  bool rowAbs = false;
  int row = 0;
};

bool parseCellRef(const QString& t, RefParts& r) {
  static const QRegularExpression re(QStringLiteral("^(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]{1,7})$"));
  const auto m = re.match(t);
  if (!m.hasMatch()) return false;
  r.colAbs = !m.capturedView(1).isEmpty();
  r.col = columnNumber(m.capturedView(2));
  r.rowAbs = !m.capturedView(3).isEmpty();
  r.row = m.capturedView(4).toInt();
  return r.col >= 1 && r.row >= 1 && r.row <= kMaxRows;
}

bool parseColumnPart(const QString& t, bool& abs, int& col) {
  static const QRegularExpression re(QStringLiteral("^(\\$?)([A-Za-z]{1,3})$"));
  const auto m = re.match(t);
  if (!m.hasMatch()) return false;
  abs = !m.capturedView(1).isEmpty();
  col = columnNumber(m.capturedView(2));
  return col >= 1;
}

bool parseRowPart(const QString& t, bool& abs, int& row) {
  static const QRegularExpression re(QStringLiteral("^(\\$?)([0-9]{1,7})$"));
  const auto m = re.match(t);
  if (!m.hasMatch()) return false;
  abs = !m.capturedView(1).isEmpty();
  row = m.capturedView(2).toInt();
  return row >= 1 && row <= kMaxRows;
}

QString unquoteSheet(const QString& sheetToken) {
  // token ends with "!"
  QString s = sheetToken.left(sheetToken.size() - 1);
  if (s.startsWith(u'\'') && s.endsWith(u'\'') && s.size() >= 2) {
    s = s.mid(1, s.size() - 2);
    s.replace(QStringLiteral("''"), QStringLiteral("'"));
  }
  return s;
}

const QStringList& supportedFunctions() {
  static const QStringList list = {QStringLiteral("SUM"), QStringLiteral("IF"),   QStringLiteral("ROUND"),
                                   QStringLiteral("ABS"), QStringLiteral("TEXT"), QStringLiteral("DATE")};
  return list;
}

}  // namespace

// ---------------------------------------------------------------- tree

struct Formula::Node {
  enum class K { Number, Text, Bool, Error, Ref, Func, Neg, Plus, Percent, Binary, Missing } kind;
  double number = 0;
  QString text;  // text value, error code, operator or function name; sheet of a reference
  CellRange range;
  std::vector<std::unique_ptr<Node>> kids;
  // A chain of operators of one precedence (1+2-3) is one node, its kids
  // joined left to right by ops, so that long sums keep the tree shallow.
  std::vector<QString> ops;
};

namespace {

using Node = Formula::Node;
using K = Formula::Node::K;

// Spreadsheet programs let a user nest 64 functions; deeper formulas come
// only from damaged or hostile files.
constexpr int kMaxNesting = 128;

class Parser {
 public:
  explicit Parser(std::vector<Token> toks) {
    for (auto& t : toks)
      if (t.kind != T::Space) m_toks.push_back(std::move(t));
    m_toks.push_back({T::End, {}});
  }
  bool ok = true;
  bool supported = true;
  bool names = false;

  std::unique_ptr<Node> parseAll() {
    auto n = comparison();
    if (peek().kind != T::End) ok = false;
    return n;
  }

 private:
  std::vector<Token> m_toks;
  size_t m_pos = 0;
  int m_depth = 0;

  const Token& peek(size_t ahead = 0) const { return m_toks[std::min(m_pos + ahead, m_toks.size() - 1)]; }
  Token take() { return m_toks[std::min(m_pos++, m_toks.size() - 1)]; }
  bool isOp(const char* op) const { return peek().kind == T::Op && peek().text == QLatin1String(op); }

  static std::unique_ptr<Node> make(K k) {
    auto n = std::make_unique<Node>();
    n->kind = k;
    return n;
  }
  // Appends "op right" to the chain that left starts (a new chain when left
  // is no chain yet, or a parenthesised one).
  static std::unique_ptr<Node> chain(std::unique_ptr<Node> left, const QString& op,
                                     std::unique_ptr<Node> right, bool& isChain) {
    if (!isChain) {
      auto n = make(K::Binary);
      n->kids.push_back(std::move(left));
      left = std::move(n);
      isChain = true;
    }
    left->ops.push_back(op);
    left->kids.push_back(std::move(right));
    return left;
  }

  static bool isComparison(const Token& t) {
    return t.kind == T::Op && (t.text == u"=" || t.text == u"<>" || t.text == u"<" || t.text == u">" ||
                               t.text == u"<=" || t.text == u">=");
  }

  std::unique_ptr<Node> comparison() {
    auto left = concat();
    bool isChain = false;
    while (ok && isComparison(peek())) {
      const QString op = take().text;
      left = chain(std::move(left), op, concat(), isChain);
    }
    return left;
  }
  std::unique_ptr<Node> concat() {
    auto left = additive();
    bool isChain = false;
    while (ok && isOp("&")) {
      take();
      left = chain(std::move(left), QStringLiteral("&"), additive(), isChain);
    }
    return left;
  }
  std::unique_ptr<Node> additive() {
    auto left = multiplicative();
    bool isChain = false;
    while (ok && (isOp("+") || isOp("-"))) {
      const QString op = take().text;
      left = chain(std::move(left), op, multiplicative(), isChain);
    }
    return left;
  }
  std::unique_ptr<Node> multiplicative() {
    auto left = power();
    bool isChain = false;
    while (ok && (isOp("*") || isOp("/"))) {
      const QString op = take().text;
      left = chain(std::move(left), op, power(), isChain);
    }
    return left;
  }
  std::unique_ptr<Node> power() {
    auto left = percent();
    bool isChain = false;
    while (ok && isOp("^")) {
      take();
      left = chain(std::move(left), QStringLiteral("^"), percent(), isChain);
    }
    return left;
  }
  std::unique_ptr<Node> percent() {
    auto n = unary();
    int count = 0;
    while (isOp("%")) {
      take();
      ++count;
    }
    if (count == 0) return n;
    auto p = make(K::Percent);
    p->number = count;
    p->kids.push_back(std::move(n));
    return p;
  }
  std::unique_ptr<Node> unary() {
    // A run of signs is one node: an odd number of minuses negates.
    int signs = 0, minuses = 0;
    while (isOp("-") || isOp("+")) {
      if (take().text == u"-") ++minuses;
      ++signs;
    }
    if (signs == 0) return primary();
    auto n = make(minuses % 2 ? K::Neg : K::Plus);
    n->kids.push_back(primary());
    return n;
  }

  // Parentheses and function calls nest; past kMaxNesting levels the formula
  // is refused rather than parsed (and later evaluated) recursively.
  bool enter() {
    if (++m_depth <= kMaxNesting) return true;
    ok = false;
    m_pos = m_toks.size() - 1;  // stop reading
    return false;
  }
  void leave() { --m_depth; }

  std::unique_ptr<Node> reference(const QString& sheet) {
    // cell, cell:cell, col:col or row:row
    const Token a = take();
    RefParts r1;
    if (a.kind == T::Ident && parseCellRef(a.text, r1)) {
      auto n = make(K::Ref);
      n->text = sheet;
      n->range = CellRange(r1.row, r1.col);
      if (peek().kind == T::Colon) {
        RefParts r2;
        if (peek(1).kind == T::Ident && parseCellRef(peek(1).text, r2)) {
          take();
          take();
          n->range = CellRange(std::min(r1.row, r2.row), std::min(r1.col, r2.col), std::max(r1.row, r2.row),
                               std::max(r1.col, r2.col));
        }
      }
      return n;
    }
    bool abs = false;
    int c1 = 0, c2 = 0;
    if ((a.kind == T::Ident) && parseColumnPart(a.text, abs, c1) && peek().kind == T::Colon &&
        peek(1).kind == T::Ident && parseColumnPart(peek(1).text, abs, c2)) {
      take();
      take();
      auto n = make(K::Ref);
      n->text = sheet;
      n->range = CellRange::columns(std::min(c1, c2), std::max(c1, c2));
      return n;
    }
    int w1 = 0, w2 = 0;
    if ((a.kind == T::Number || a.kind == T::Ident) && parseRowPart(a.text, abs, w1) &&
        peek().kind == T::Colon && (peek(1).kind == T::Number || peek(1).kind == T::Ident) &&
        parseRowPart(peek(1).text, abs, w2)) {
      take();
      take();
      auto n = make(K::Ref);
      n->text = sheet;
      n->range = CellRange::rows(std::min(w1, w2), std::max(w1, w2));
      return n;
    }
    ok = false;
    return make(K::Error);
  }

  std::unique_ptr<Node> primary() {
    const Token& t = peek();
    switch (t.kind) {
      case T::Number: {
        if (peek(1).kind == T::Colon) return reference({});
        auto n = make(K::Number);
        bool good = false;
        n->number = take().text.toDouble(&good);
        if (!good) ok = false;
        return n;
      }
      case T::String: {
        auto n = make(K::Text);
        QString s = take().text;
        s = s.mid(1, s.size() - 2);
        s.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        n->text = s;
        return n;
      }
      case T::Error: {
        auto n = make(K::Error);
        n->text = take().text.toUpper();
        return n;
      }
      case T::SheetRef: {
        const QString sheet = unquoteSheet(take().text);
        return reference(sheet);
      }
      case T::LParen: {
        take();
        if (!enter()) return make(K::Error);
        auto n = comparison();
        leave();
        if (peek().kind != T::RParen)
          ok = false;
        else
          take();
        return n;
      }
      case T::Ident: {
        if (peek(1).kind == T::LParen) {
          auto n = make(K::Func);
          n->text = take().text.toUpper();
          if (n->text.startsWith(QStringLiteral("_XLFN."))) n->text = n->text.mid(6);
          if (!supportedFunctions().contains(n->text)) supported = false;
          take();  // (
          if (peek().kind == T::RParen) {
            take();
            return n;
          }
          if (!enter()) return n;
          while (ok) {
            if (peek().kind == T::Comma || peek().kind == T::RParen) {
              n->kids.push_back(make(K::Missing));
            } else {
              n->kids.push_back(comparison());
            }
            if (peek().kind == T::Comma) {
              take();
              continue;
            }
            if (peek().kind == T::RParen) {
              take();
              break;
            }
            ok = false;
            break;
          }
          leave();
          return n;
        }
        const QString up = t.text.toUpper();
        if (up == u"TRUE" || up == u"FALSE") {
          take();
          auto n = make(K::Bool);
          n->number = up == u"TRUE" ? 1 : 0;
          return n;
        }
        RefParts r;
        bool abs = false;
        int c = 0;
        if (parseCellRef(t.text, r) || (parseColumnPart(t.text, abs, c) && peek(1).kind == T::Colon) ||
            (parseRowPart(t.text, abs, c) && peek(1).kind == T::Colon))
          return reference({});
        // A defined name or anything else the engine does not know.
        take();
        supported = false;
        names = true;
        auto n = make(K::Error);
        n->text = QStringLiteral("#NAME?");
        return n;
      }
      default:
        ok = false;
        take();
        return make(K::Error);
    }
  }
};

// ---------------------------------------------------------------- evaluation

struct Result {
  Result() = default;
  Result(const Value& v) : value(v) {}  // NOLINT: a plain value converts
  Value value;
  bool isRef = false;
  QString sheet;
  CellRange range;
};

class Evaluator {
 public:
  explicit Evaluator(FormulaContext& ctx) : m_ctx(ctx) {}

  Value scalar(const Node& n) { return toScalar(eval(n)); }

  Result eval(const Node& n) {
    switch (n.kind) {
      case K::Number:
        return {Value::number(n.number)};
      case K::Text:
        return {Value::text(n.text)};
      case K::Bool:
        return {Value::boolean(n.number != 0)};
      case K::Error:
        return {Value::error(n.text.isEmpty() ? QStringLiteral("#NAME?") : n.text)};
      case K::Missing:
        return {Value()};
      case K::Ref: {
        Result r;
        r.isRef = true;
        r.sheet = n.text;
        r.range = n.range;
        return r;
      }
      case K::Neg:
      case K::Plus:
      case K::Percent: {
        double x = 0;
        Value err;
        if (!number(scalar(*n.kids[0]), x, err)) return {err};
        if (n.kind == K::Neg) x = -x;
        if (n.kind == K::Percent)
          for (int i = 0; i < int(n.number) && x != 0; ++i) x /= 100;
        return {Value::number(x)};
      }
      case K::Binary:
        return {binary(n)};
      case K::Func:
        return {call(n)};
    }
    return {Value::error(QStringLiteral("#VALUE!"))};
  }

 private:
  FormulaContext& m_ctx;

  Value toScalar(const Result& r) {
    if (!r.isRef) return r.value;
    if (!r.range.isSingleCell()) return Value::error(QStringLiteral("#VALUE!"));
    return m_ctx.cellValue(r.sheet, r.range.top, r.range.left);
  }

  static bool number(const Value& v, double& out, Value& err) {
    switch (v.type()) {
      case Value::Type::Empty:
        out = 0;
        return true;
      case Value::Type::Number:
      case Value::Type::Boolean:
        out = v.toNumber();
        if (std::isfinite(out)) return true;
        err = Value::error(QStringLiteral("#NUM!"));  // a file may hold inf or nan
        return false;
      case Value::Type::Text:
        if (textToNumber(v.textValue(), out) && std::isfinite(out)) return true;
        err = Value::error(QStringLiteral("#VALUE!"));
        return false;
      case Value::Type::Error:
        err = v;
        return false;
    }
    return false;
  }

  static QString text(const Value& v) {
    switch (v.type()) {
      case Value::Type::Number:
        return numberText(v.toNumber());
      case Value::Type::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      case Value::Type::Text:
        return v.textValue();
      default:
        return {};
    }
  }

  static bool truth(const Value& v, bool& out, Value& err) {
    switch (v.type()) {
      case Value::Type::Empty:
        out = false;
        return true;
      case Value::Type::Number:
      case Value::Type::Boolean:
        out = v.toNumber() != 0;
        return true;
      case Value::Type::Text: {
        const QString u = v.textValue().toUpper();
        if (u == u"TRUE" || u == u"FALSE") {
          out = u == u"TRUE";
          return true;
        }
        err = Value::error(QStringLiteral("#VALUE!"));
        return false;
      }
      case Value::Type::Error:
        err = v;
        return false;
    }
    return false;
  }

  static int compare(const Value& a0, const Value& b0) {
    // Empty takes the type of the other side; numbers < texts < logical values.
    Value a = a0, b = b0;
    if (a.isEmpty())
      a = b.isText() ? Value::text({}) : b.isBoolean() ? Value::boolean(false) : Value::number(0);
    if (b.isEmpty())
      b = a.isText() ? Value::text({}) : a.isBoolean() ? Value::boolean(false) : Value::number(0);
    auto rank = [](const Value& v) { return v.isNumber() ? 0 : v.isText() ? 1 : 2; };
    if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
    if (a.isText()) return a.textValue().compare(b.textValue(), Qt::CaseInsensitive);
    const double x = a.toNumber(), y = b.toNumber();
    return x < y ? -1 : x > y ? 1 : 0;
  }

  Value binary(const Node& n) {
    Value a = scalar(*n.kids[0]);
    for (size_t i = 1; i < n.kids.size(); ++i) {
      const Value b = scalar(*n.kids[i]);
      a = apply(n.ops[i - 1], a, b);
    }
    return a;
  }

  static Value apply(const QString& op, const Value& a, const Value& b) {
    if (a.isError()) return a;
    if (b.isError()) return b;
    if (op == u"&") return Value::text(text(a) + text(b));
    if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=") {
      const int c = compare(a, b);
      bool r = false;
      if (op == u"=")
        r = c == 0;
      else if (op == u"<>")
        r = c != 0;
      else if (op == u"<")
        r = c < 0;
      else if (op == u">")
        r = c > 0;
      else if (op == u"<=")
        r = c <= 0;
      else
        r = c >= 0;
      return Value::boolean(r);
    }
    double x = 0, y = 0;
    Value err;
    if (!number(a, x, err) || !number(b, y, err)) return err;
    double r = 0;
    if (op == u"+")
      r = x + y;
    else if (op == u"-")
      r = x - y;
    else if (op == u"*")
      r = x * y;
    else if (op == u"/") {
      if (y == 0) return Value::error(QStringLiteral("#DIV/0!"));
      r = x / y;
    } else if (op == u"^") {
      if (x == 0 && y == 0) return Value::error(QStringLiteral("#NUM!"));
      if (x == 0 && y < 0) return Value::error(QStringLiteral("#DIV/0!"));
      r = std::pow(x, y);
    }
    if (!std::isfinite(r)) return Value::error(QStringLiteral("#NUM!"));
    return Value::number(r);
  }

  Value argNumber(const Node& n, double& out) {
    Value err;
    const Value v = scalar(n);
    if (!number(v, out, err)) return err;
    return {};
  }

  Value call(const Node& n) {
    const QString& f = n.text;
    const auto& k = n.kids;
    const Value bad = Value::error(QStringLiteral("#VALUE!"));
    if (f == u"SUM") {
      // Every argument is read even after an error: the cells it names are
      // all asked for at once, not one calculation at a time.
      double total = 0;
      Value first;  // the first error, in argument order
      for (const auto& arg : k) {
        const Result r = eval(*arg);
        if (r.isRef) {
          Value err;
          const bool known = m_ctx.forEachValue(r.sheet, r.range, [&](const Value& v) {
            if (!err.isEmpty()) return;
            if (v.isNumber())
              total += v.toNumber();
            else if (v.isError())
              err = v;
          });
          if (!known) err = Value::error(QStringLiteral("#REF!"));
          if (first.isEmpty()) first = err;
        } else {
          double x = 0;
          Value err;
          if (number(r.value, x, err))
            total += x;
          else if (first.isEmpty())
            first = err;
        }
      }
      if (!first.isEmpty()) return first;
      return Value::number(total);
    }
    if (f == u"IF") {
      if (k.empty() || k.size() > 3) return bad;
      bool c = false;
      Value err;
      if (!truth(scalar(*k[0]), c, err)) return err;
      if (c) {
        if (k.size() < 2) return Value::boolean(true);
        const Value v = scalar(*k[1]);
        return k[1]->kind == K::Missing ? Value::number(0) : v.isEmpty() ? Value::number(0) : v;
      }
      if (k.size() < 3) return Value::boolean(false);
      const Value v = scalar(*k[2]);
      return k[2]->kind == K::Missing ? Value::number(0) : v.isEmpty() ? Value::number(0) : v;
    }
    if (f == u"ROUND") {
      if (k.size() != 2) return bad;
      double x = 0, d = 0;
      Value e = argNumber(*k[0], x);
      if (e.isError()) return e;
      e = argNumber(*k[1], d);
      if (e.isError()) return e;
      // Past 400 places either way the result no longer changes.
      return Value::number(roundDecimal(x, int(std::clamp(std::trunc(d), -400.0, 400.0))));
    }
    if (f == u"ABS") {
      if (k.size() != 1) return bad;
      double x = 0;
      const Value e = argNumber(*k[0], x);
      if (e.isError()) return e;
      return Value::number(std::fabs(x));
    }
    if (f == u"DATE") {
      if (k.size() != 3) return bad;
      double y = 0, m = 0, d = 0;
      Value e = argNumber(*k[0], y);
      if (e.isError()) return e;
      e = argNumber(*k[1], m);
      if (e.isError()) return e;
      e = argNumber(*k[2], d);
      if (e.isError()) return e;
      // Far outside the calendar the result is no date at all.
      if (std::fabs(y) > 1e5 || std::fabs(m) > 1e6 || std::fabs(d) > 1e8)
        return Value::error(QStringLiteral("#NUM!"));
      int yy = int(std::trunc(y));
      if (yy >= 0 && yy < 1900) yy += 1900;
      if (yy < 1900 || yy > 9999) return Value::error(QStringLiteral("#NUM!"));
      const QDate base = QDate(yy, 1, 1).addMonths(int(std::trunc(m)) - 1).addDays(qint64(std::trunc(d)) - 1);
      const double serial = dateToSerial(base);
      if (std::isnan(serial)) return Value::error(QStringLiteral("#NUM!"));
      // DATE(1900,2,29) is serial 60, the day the 1900 system counts.
      if (yy == 1900 && int(std::trunc(m)) == 2 && int(std::trunc(d)) == 29) return Value::number(60);
      return Value::number(serial);
    }
    if (f == u"TEXT") {
      if (k.size() != 2) return bad;
      const Value v = scalar(*k[0]);
      if (v.isError()) return v;
      const Value fmt = scalar(*k[1]);
      if (fmt.isError()) return fmt;
      const QString code = text(fmt);
      if (code.isEmpty()) return Value::text({});
      Value num = v;
      double x = 0;
      if (v.isText() && textToNumber(v.textValue(), x)) num = Value::number(x);
      if (v.isEmpty()) num = Value::number(0);
      return Value::text(formatValue(num, code));
    }
    return Value::error(QStringLiteral("#NAME?"));
  }
};

}  // namespace

Formula::Formula() = default;
Formula::~Formula() = default;

std::shared_ptr<const Formula> Formula::parse(const QString& textIn) {
  QString text = textIn;
  if (text.startsWith(u'=')) text = text.mid(1);
  auto f = std::shared_ptr<Formula>(new Formula());
  auto toks = tokenize(text);
  for (const Token& t : toks)
    if (t.kind == T::Bad) return f;
  Parser p(std::move(toks));
  f->m_root = p.parseAll();
  f->m_valid = p.ok && f->m_root;
  f->m_supported = p.supported;
  f->m_names = p.names;
  return f;
}

bool Formula::isValid() const { return m_valid; }

bool Formula::isSupported() const { return m_valid && m_supported; }

namespace {

bool collectReferences(const Node& n, std::vector<std::pair<QString, CellRange>>& out) {
  if (n.kind == K::Ref) {
    out.emplace_back(n.text, n.range);
    return true;
  }
  if (n.kind == K::Func && (n.text == u"INDIRECT" || n.text == u"OFFSET")) return false;
  for (const auto& k : n.kids)
    if (k && !collectReferences(*k, out)) return false;
  return true;
}

}  // namespace

bool Formula::references(std::vector<std::pair<QString, CellRange>>& out) const {
  if (!m_valid || m_names || !m_root) return false;
  return collectReferences(*m_root, out);
}

Value Formula::evaluate(FormulaContext& context) const {
  if (!m_valid) return Value::error(QStringLiteral("#NAME?"));
  Evaluator e(context);
  Value v = e.scalar(*m_root);
  if (v.isEmpty()) v = Value::number(0);
  if (v.isNumber() && !std::isfinite(v.toNumber())) v = Value::error(QStringLiteral("#NUM!"));
  return v;
}

QString normalizeFormula(const QString& textIn) {
  QString text = textIn.trimmed();
  if (text.startsWith(u'=')) text = text.mid(1);
  const auto toks = tokenize(text);
  QString out;
  for (const Token& t : toks) {
    switch (t.kind) {
      case T::Ident:
      case T::Error:
        out += t.text.toUpper();
        break;
      case T::SheetRef:
        out += t.text;  // sheet names keep their case
        break;
      default:
        out += t.text;
    }
  }
  return out;
}

QString moveFormula(const QString& text, int rowOffset, int columnOffset) {
  const auto toks = tokenize(text);
  QString out;
  for (size_t i = 0; i < toks.size(); ++i) {
    const Token& t = toks[i];
    const bool beforeParen = i + 1 < toks.size() && toks[i + 1].kind == T::LParen;
    const bool nearColon =
        (i + 1 < toks.size() && toks[i + 1].kind == T::Colon) || (i > 0 && toks[i - 1].kind == T::Colon);
    RefParts r;
    bool abs = false;
    int v = 0;
    if (t.kind == T::Ident && !beforeParen && parseCellRef(t.text, r)) {
      const int row = r.rowAbs ? r.row : r.row + rowOffset;
      const int col = r.colAbs ? r.col : r.col + columnOffset;
      if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) {
        out += QStringLiteral("#REF!");
        continue;
      }
      out += (r.colAbs ? QStringLiteral("$") : QString()) + columnName(col) +
             (r.rowAbs ? QStringLiteral("$") : QString()) + QString::number(row);
    } else if (t.kind == T::Ident && nearColon && !beforeParen && parseColumnPart(t.text, abs, v)) {
      const int col = abs ? v : v + columnOffset;
      if (col < 1 || col > kMaxColumns) {
        out += QStringLiteral("#REF!");
        continue;
      }
      out += (abs ? QStringLiteral("$") : QString()) + columnName(col);
    } else if ((t.kind == T::Number || t.kind == T::Ident) && nearColon && parseRowPart(t.text, abs, v)) {
      const int row = abs ? v : v + rowOffset;
      if (row < 1 || row > kMaxRows) {
        out += QStringLiteral("#REF!");
        continue;
      }
      out += (abs ? QStringLiteral("$") : QString()) + QString::number(row);
    } else {
      out += t.text;
    }
  }
  return out;
}

bool textToNumber(const QString& textIn, double& out) {
  static const QRegularExpression re(
      QStringLiteral("^[+-]?(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]*)(?:\\.[0-9]*)?(?:[eE][+-]?[0-9]+)?$"));
  const QString text = textIn.trimmed();
  if (text.isEmpty() || !re.match(text).hasMatch()) return false;
  QString plain = text;
  plain.remove(u',');
  if (plain == u"." || plain == u"+." || plain == u"-." || plain.isEmpty()) return false;
  bool ok = false;
  const double v = plain.toDouble(&ok);
  if (!ok) return false;
  out = v;
  return true;
}

}  // namespace sheets
