#pragma once
// Tokens of Jet SQL text. The translator rewrites statements on this token
// stream, never on raw text: '…' and "…" literals (doubled quotes), [names]
// (also [alias.column]), #dates#, Chinese names without brackets and missing
// blanks between tokens all come out as they should.

#include <QString>
#include <cstdint>
#include <vector>

namespace jetdb::sql {

enum class Tk : std::uint8_t {
  Ident,   // a name as written, or a keyword (kw != None)
  QIdent,  // a [bracketed] or `quoted` name
  Func,    // a function name (emitted bare)
  String,  // text value, quotes removed
  Number,
  Op,  // = <> < > <= >= + - * / \ & ^ ||
  LParen,
  RParen,
  Comma,
  Dot,
  Semi,
  Param,       // ?
  ExternalDb,  // [;database=…;pwd=…], text without the brackets
};

enum class Kw : std::uint8_t {
  None,
  Select,
  Distinct,
  DistinctRow,
  All,
  Top,
  Percent,
  From,
  Where,
  Group,
  By,
  Having,
  Order,
  Asc,
  Desc,
  Union,
  As,
  On,
  Join,
  Left,
  Right,
  Inner,
  Outer,
  Full,
  Cross,
  And,
  Or,
  Not,
  Xor,
  Is,
  Null,
  Like,
  Between,
  In,
  Exists,
  Insert,
  Into,
  Values,
  Update,
  Set,
  Delete,
  Create,
  Table,
  View,
  Procedure,
  Alter,
  Add,
  Column,
  Drop,
  Index,
  Unique,
  Primary,
  Key,
  Constraint,
  Default,
  True,
  False,
  Mod,
  Parameters,
  References,
  Foreign,
  Case,
  When,
  Then,
  Else,
  End,
  Escape,
  Collate,
  With,
  Ignore,
  Disallow,
  Transform,
  Pivot,
  Any,
  Some,
  Check,
};

struct Token {
  Tk kind = Tk::Op;
  Kw kw = Kw::None;
  bool collate = false;  // String: compare with the Jet collation
  int start = -1;        // where the token lies in the text it came from
  int end = -1;
  QString text;

  bool is(Kw k) const { return kind == Tk::Ident && kw == k; }
  bool isOp(const char* op) const { return kind == Tk::Op && text == QLatin1String(op); }
  // A name: a plain identifier that is not a keyword, or a bracketed one.
  bool isName() const { return (kind == Tk::Ident && kw == Kw::None) || kind == Tk::QIdent; }
  bool isKeyword() const { return kind == Tk::Ident && kw != Kw::None; }
};

using Tokens = std::vector<Token>;

// Splits Jet SQL into tokens. Throws jetdb::Error on an unterminated literal
// or a character that no token begins with. With sqliteNames, "…" is a name
// (SQLite's own definitions) instead of a text.
Tokens tokenize(const QString& sql, bool sqliteNames = false);

// No real statement nests brackets this deep; the translator refuses deeper
// ones before its work grows with the nesting.
constexpr int kMaxNesting = 200;
// Throws Error when the tokens nest brackets deeper than kMaxNesting.
void checkNesting(const Tokens& tokens);

// SQLite text of tokens [begin, end).
QString render(const Tokens& tokens, int begin = 0, int end = -1);
void renderInto(QString& out, const Tokens& tokens, int begin, int end);

// Helpers to build token lists.
Token nameToken(const QString& name);
Token funcToken(const QString& name);
Token opToken(const char* op);
Token punct(Tk kind);
Token kwToken(Kw kw);
Token stringToken(const QString& value, bool collate = false);
Token numberToken(const QString& text);

// Quotes a name for SQLite ("" doubled) and a text value for SQL ('' doubled).
QString quoteName(const QString& name);
QString quoteText(const QString& value);

// Whether two token ranges are the same (names compared without letter case).
bool sameTokens(const Tokens& a, int ab, int ae, const Tokens& b, int bb, int be);

}  // namespace jetdb::sql
