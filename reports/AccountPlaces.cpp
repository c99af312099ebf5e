/*
 * Finds and rewrites account codes wherever the set names them: in the columns of its own database
 * tables listed by AccountPlaceTables, and in the cells of its report definition workbook.
 * CodeTokens is the common reader. In a formula it takes digit runs only from the call arguments
 * that ArgumentsOf marks; in a comma list it takes every run. Rename, the JoinSibling functions
 * and the RemoveAccountFrom functions rewrite a text from those tokens, and the marker variants
 * apply the list forms to each result's profit accounts. CarryAccountInTables applies a rename to
 * the tables. DefinitionCarry applies a rename, join or removal to the workbook in memory in
 * prepare, then writes it through save, or through stage followed by finish.
 */
#include "reports/AccountPlaces.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/sheets/CellRange.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportWorkbook.h"

namespace {

// A character as the formula language reads it: full-width digits, letters
// and brackets in their half-width forms.
QChar Half(QChar c) {
  // Full-width forms U+FF01 to U+FF5E lie 0xFEE0 above their ASCII forms, so '１' (U+FF11) becomes
  // '1' (U+0031). One character maps to one character, so positions in the half-width copy equal
  // positions in the original text.
  const char16_t u = c.unicode();
  if (u >= 0xFF01 && u <= 0xFF5E) return QChar(char16_t(u - 0xFEE0));
  return c;
}

bool IsAsciiAlnum(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
bool IsOpen(QChar c) { return c == u'(' || c == u'[' || c == u'{'; }
bool IsClose(QChar c) { return c == u')' || c == u']' || c == u'}'; }
// What may stand in a function's name.
bool IsNameChar(QChar c) { return IsAsciiAlnum(c) || c == u'_' || c.unicode() >= 0x2E80; }

// An empty view counts as not all digits.
bool AllDigits(QStringView s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// One account code found in a text. start and length index the text as given, and they line up
// with the half-width copy because Half keeps the length.
struct Token {
  qsizetype start = 0;
  qsizetype length = 0;
  QString code;  // half-width
  // The call whose argument it is: where its name begins and its closing
  // bracket stands (-1 when it is not closed).
  qsizetype callStart = -1;
  qsizetype callEnd = -1;
  // Every argument of the call from one on names an account (a cash flow):
  // a code joins the list; otherwise a code joins by a twin of the call.
  bool spread = false;
  // A twin of the call adds up (not a sequence's rows nor a unit price).
  bool summable = true;
};

// Which arguments of a function name accounts (1-based): the listed ones,
// every one from `from` on, and the name=value ones with these names.
struct CodeArguments {
  QList<int> at;
  // 0 means there is no open-ended range of arguments.
  int from = 0;
  // Each key is compared, case-sensitively, with the trimmed text before '=' in an argument.
  QStringList keys;
};

// The first group, compared upper-cased, takes its account in argument 1. Names containing 序列 take
// name=value parameters, or, for 辅助 sequences, an open range from argument 3 or 4. Cash-flow names
// take every argument, and 科目流动, FLOW_, 损益净额 and PL_ take arguments 1 and 2. Any other function
// names no account, so digits in its arguments are never codes.
CodeArguments ArgumentsOf(const QString& name) {
  static const QSet<QString> first = {
      QStringLiteral("CW"),         QStringLiteral("LEDGERLY"),   QStringLiteral("计算"),
      QStringLiteral("财务"),       QStringLiteral("KM"),         QStringLiteral("KJKM"),
      QStringLiteral("科目"),       QStringLiteral("会计科目"),   QStringLiteral("JF1"),
      QStringLiteral("JF2"),        QStringLiteral("DF1"),        QStringLiteral("DF2"),
      QStringLiteral("YE1"),        QStringLiteral("YE2"),        QStringLiteral("指定月借方"),
      QStringLiteral("移动月借方"), QStringLiteral("指定月贷方"), QStringLiteral("移动月贷方"),
      QStringLiteral("指定月余额"), QStringLiteral("移动月余额"), QStringLiteral("辅助金额"),
      QStringLiteral("辅助数量"),   QStringLiteral("辅助单价")};
  const QString n = name.toUpper();
  if (first.contains(n)) return {{1}, 0, {}};
  if (n.contains(QStringLiteral("序列"))) {
    // 会计科目…序列 and 辅助…序列2 take name=value parameters; 辅助…序列 the
    // account (amounts), the fetch code, the rows and the codes.
    if (!n.startsWith(QStringLiteral("辅助")) || n.endsWith(u'2'))
      return {{},
              0,
              {QStringLiteral("过滤科目"), QStringLiteral("科目代码"), QStringLiteral("取数科目"),
               QStringLiteral("取数科目代码")}};
    // For example, 辅助金额序列 gives argument 1 and every argument from 4 on, while 辅助序列 without 金额, 数量
    // or 单价 gives every argument from 3 on.
    const bool amounts = n.contains(QStringLiteral("金额")) || n.contains(QStringLiteral("数量")) ||
                         n.contains(QStringLiteral("单价"));
    return amounts ? CodeArguments{{1}, 4, {}} : CodeArguments{{}, 3, {}};
  }
  if (n.contains(QStringLiteral("流入")) || n.contains(QStringLiteral("流出")) ||
      n.startsWith(QStringLiteral("CASHIN")) || n.startsWith(QStringLiteral("CASHOUT")))
    return {{}, 1, {}};
  if (n.contains(QStringLiteral("科目流动")) || n.startsWith(QStringLiteral("FLOW_")) ||
      n.contains(QStringLiteral("损益净额")) || n.startsWith(QStringLiteral("PL_")))
    return {{1, 2}, 0, {}};
  return {};
}

// The codes of a text: in a formula the digit runs among the arguments of a
// call that name accounts, in a list every digit run.
QList<Token> CodeTokens(const QString& text, bool formula) {
  // half is the half-width copy used for all matching; a Token's start indexes both half and text.
  QString half(text.size(), QChar());
  for (qsizetype i = 0; i < text.size(); ++i) half[i] = Half(text.at(i));
  QList<Token> out;
  // One open bracket. Plain grouping brackets get a frame too, with call set to false, so that
  // closing brackets pair up correctly. Commas and codes are counted against the innermost frame
  // that is a call.
  struct Frame {
    bool call = false;
    CodeArguments args;
    // The 1-based number of the current argument, advanced at each comma of this call.
    int arg = 1;
    qsizetype argStart = 0;
    qsizetype nameStart = 0;
    bool spread = false;
    bool summable = true;
    QList<qsizetype> tokens;  // indexes into out
  };
  QList<Frame> frames;  // per open bracket
  // A code inside a grouping bracket within a call still belongs to that call: in KM((1001)), the
  // 1001 is argument 1 of KM.
  auto innermostCall = [&frames]() -> Frame* {
    for (auto f = frames.rbegin(); f != frames.rend(); ++f)
      if (f->call) return &*f;
    return nullptr;
  };
  // In list mode every digit run names an account. In a formula, a code outside any call names
  // none. An argument holding '=' names one only when its key is listed; any other argument names
  // one by its position.
  auto namesAccount = [&](qsizetype at) {
    if (!formula) return true;
    const Frame* f = innermostCall();
    if (!f) return false;
    const QStringView arg = QStringView(half).mid(f->argStart, at - f->argStart);
    const qsizetype eq = arg.indexOf(u'=');
    if (eq >= 0) return f->args.keys.contains(arg.left(eq).trimmed().toString());
    return f->args.at.contains(f->arg) || (f->args.from > 0 && f->arg >= f->args.from);
  };
  for (qsizetype i = 0; i < half.size();) {
    const QChar c = half.at(i);
    if (IsOpen(c)) {
      qsizetype j = i;
      while (j > 0 && IsNameChar(half.at(j - 1))) --j;
      Frame f;
      f.call = j < i && !AllDigits(QStringView(half).mid(j, i - j));
      if (f.call) {
        const QString name = half.mid(j, i - j);
        f.args = ArgumentsOf(name);
        const bool sequence = name.contains(QStringLiteral("序列"));
        f.spread = f.args.from > 0 && !sequence;
        f.summable = !sequence && !name.contains(QStringLiteral("单价"));
      }
      f.nameStart = j;
      f.argStart = i + 1;
      frames.append(f);
      ++i;
      continue;
    }
    if (IsClose(c)) {
      if (!frames.isEmpty()) {
        // Closing a frame gives its tokens their callEnd. Tokens are registered with their call's
        // own frame, so they get the position of the call's bracket, not that of an inner grouping
        // bracket. A closing bracket with no frame open is ignored.
        for (const qsizetype t : std::as_const(frames.last().tokens)) out[t].callEnd = i;
        frames.removeLast();
      }
      ++i;
      continue;
    }
    // A comma inside a grouping bracket does not advance the enclosing call's argument; it falls
    // through and is skipped.
    if (c == u',' && !frames.isEmpty() && frames.last().call) {
      ++frames.last().arg;
      frames.last().argStart = i + 1;
      ++i;
      continue;
    }
    if (!IsAsciiAlnum(c)) {
      ++i;
      continue;
    }
    // Letters and digits form one run, so a cell name such as B12 or a name such as KM1 is not all
    // digits and is never a code.
    qsizetype k = i;
    while (k < half.size() && IsAsciiAlnum(half.at(k))) ++k;
    const QStringView run = QStringView(half).mid(i, k - i);
    // A run that opens a call is its name.
    const bool name = k < half.size() && IsOpen(half.at(k));
    // A code is a whole run of digits that does not open a call and that stands where namesAccount
    // allows it.
    if (!name && AllDigits(run) && namesAccount(i)) {
      Token t{i, k - i, run.toString()};
      // In a formula, a code records its call's span and flags. List codes have no call and keep
      // callEnd at -1.
      if (Frame* f = formula ? innermostCall() : nullptr) {
        t.callStart = f->nameStart;
        t.spread = f->spread;
        t.summable = f->summable;
        f->tokens.append(out.size());
      }
      out.append(t);
    }
    i = k;
  }
  return out;
}

// Only whole tokens equal to the old code are replaced: renaming 1001 leaves 100101 alone, as well
// as any 1001 outside an account argument. A code typed in full-width digits matches too. Tokens
// are replaced from the last one back, so the offsets of earlier tokens stay valid when the
// lengths differ.
QString Rename(const QString& text, const QString& oldCode, const QString& newCode, bool formula) {
  const QString from = oldCode.trimmed();
  // An empty old code, or one equal to the new code, changes nothing.
  if (from.isEmpty() || from == newCode) return text;
  QString out = text;
  const QList<Token> tokens = CodeTokens(text, formula);
  for (auto t = tokens.crbegin(); t != tokens.crend(); ++t)
    if (t->code == from) out.replace(t->start, t->length, newCode.trimmed());
  return out;
}

// A code at or below `ancestor`.
bool AtOrUnder(const QString& code, const QString& ancestor) {
  // This is a prefix test on codes: 660201 lies under 6602. An empty ancestor covers nothing.
  return !ancestor.isEmpty() && code.startsWith(ancestor);
}

// The text already reads newCode: a code at or above it stands there.
bool Covers(const QList<Token>& tokens, const QString& newCode) {
  // True when some token is newCode or an ancestor of it: the tokens {6602} cover 660203.
  return std::any_of(tokens.begin(), tokens.end(),
                     [&](const Token& t) { return AtOrUnder(newCode, t.code); });
}

// A position out of range reads as a null QChar, so callers may look one place before the start or
// past the end.
QChar At(const QString& text, qsizetype i) { return i >= 0 && i < text.size() ? Half(text.at(i)) : QChar(); }
qsizetype SkipBack(const QString& text, qsizetype i) {
  while (i >= 0 && text.at(i).isSpace()) --i;
  return i;
}
qsizetype SkipOn(const QString& text, qsizetype i) {
  while (i < text.size() && text.at(i).isSpace()) ++i;
  return i;
}
bool IsSign(QChar c) { return c == u'+' || c == u'-'; }

// Where a call stands as a term of a plain sum: its sign's place (or -1 for
// the first term) and whether it is a term at all (nothing multiplies it).
struct Term {
  bool plain = false;
  qsizetype sign = -1;
};
// A call is a plain term when the end of the text or a sign follows it, and when the formula's
// start ('?' or '=') or a sign precedes it, unless that sign comes right after *, / or ^. In
// ?KM(1)-KM(2)*3, the first call is plain with sign -1; the second is not plain, because '*'
// follows it.
Term TermOf(const QString& text, qsizetype start, qsizetype end) {
  const qsizetype before = SkipBack(text, start - 1);
  const qsizetype after = SkipOn(text, end + 1);
  const QChar b = At(text, before), a = At(text, after);
  const bool opensFormula = before < 0 || b == u'?' || b == u'=';
  const bool endsTerm = after >= text.size() || IsSign(a);
  if (!endsTerm) return {};
  if (opensFormula) return {true, -1};
  if (!IsSign(b)) return {};
  const QChar bb = At(text, SkipBack(text, before - 1));
  if (bb == u'*' || bb == u'/' || bb == u'^') return {};
  return {true, before};
}

// The formula text with one call taken out as if it read 0.
QString WithoutCallOrEmpty(const QString& text, qsizetype start, qsizetype end);
// A formula left without terms reads 0.
QString WithoutCall(const QString& text, qsizetype start, qsizetype end) {
  QString out = WithoutCallOrEmpty(text, start, end);
  const QString rest = out.trimmed();
  // The ASCII and the full-width question mark both count as the formula's opening. In ?+KM(1),
  // taking the call out leaves ?, which becomes ?0.
  if (rest.isEmpty() || rest == QLatin1String("?") || rest == QStringLiteral("？")) out = rest + u'0';
  return out;
}
QString WithoutCallOrEmpty(const QString& text, qsizetype start, qsizetype end) {
  const Term t = TermOf(text, start, end);
  QString out = text;
  // A call that is not a plain term, for example one inside brackets or one being multiplied,
  // becomes 0, so the arithmetic around it stays valid.
  if (!t.plain) return out.replace(start, end - start + 1, QStringLiteral("0"));
  // A later term goes together with its sign: ?KM(1)-KM(2) without its second call is ?KM(1).
  if (t.sign >= 0) return out.remove(t.sign, end - t.sign + 1);
  // The first term: the next one's sign stays ("-" reads on), a "+" goes.
  const qsizetype after = SkipOn(text, end + 1);
  if (after >= text.size()) return out.replace(start, end - start + 1, QStringLiteral("0"));
  // Without its first call, ?KM(1)+KM(2) becomes ?KM(2), while ?KM(1)-KM(2) keeps its minus and
  // becomes ?-KM(2).
  if (At(text, after) == u'+') return out.remove(start, after - start + 1);
  return out.remove(start, after - start);
}

}  // namespace

QString JoinSiblingInFormula(const QString& formula, const QString& sibling, const QString& newCode) {
  const QString s = sibling.trimmed(), x = newCode.trimmed();
  if (s.isEmpty() || x.isEmpty() || s == x) return formula;
  const QList<Token> tokens = CodeTokens(formula, true);
  // Named itself (or below itself), it is where the user put it.
  if (std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) { return AtOrUnder(t.code, x); }))
    return formula;
  // A parent named elsewhere in the sum does not cover it: "6602 − 6602014"
  // reads the new code once through the parent, and it must be taken away
  // there as the sibling is, or the line beside the sibling reads it twice.
  // Only a cash flow's own list reads its codes as one set.
  QString out = formula;
  qsizetype done = -1;
  // Every call naming the sibling, from the last, so that the places before
  // stay where they were.
  for (auto t = tokens.crbegin(); t != tokens.crend(); ++t) {
    // Skips tokens of other codes, calls left unclosed, calls that do not add up, and any further
    // token of the call just handled; done holds the start of the last call handled.
    if (t->code != s || t->callEnd < 0 || !t->summable || t->callStart == done) continue;
    done = t->callStart;
    // A cash-flow call reads its whole argument list as one set, so the new code goes right after
    // the sibling. With sibling 1002 and new code 1003, CASHIN(1001,1002) becomes
    // CASHIN(1001,1002,1003), unless the call already lists the new code or a code above it.
    if (t->spread) {
      const bool listed = std::any_of(tokens.begin(), tokens.end(), [&](const Token& o) {
        return o.callStart == t->callStart && AtOrUnder(x, o.code);
      });
      if (!listed) out.insert(t->start + t->length, u',' + x);
      continue;
    }
    // A twin of the call on the new code, added where the call is added.
    const QString call = formula.mid(t->callStart, t->callEnd - t->callStart + 1);
    QString twin = call;
    twin.replace(t->start - t->callStart, t->length, x);
    const Term term = TermOf(formula, t->callStart, t->callEnd);
    // A plain term gets its twin with the same sign: with sibling 660202 and new code 660203,
    // ?JF1(660201)-JF1(660202) gains -JF1(660203), and a first term's twin gets '+'. Any other
    // call is bracketed together with its twin: ?KM(1001)*2 becomes ?(KM(1001)+KM(1002))*2.
    if (term.plain) {
      const QChar sign = term.sign >= 0 && At(formula, term.sign) == u'-' ? u'-' : u'+';
      out.insert(t->callEnd + 1, sign + twin);
    } else {
      out.replace(t->callStart, call.size(), u'(' + call + u'+' + twin + u')');
    }
  }
  return out;
}

QString JoinSiblingInList(const QString& list, const QString& sibling, const QString& newCode) {
  const QString s = sibling.trimmed(), x = newCode.trimmed();
  if (s.isEmpty() || x.isEmpty() || s == x) return list;
  const QList<Token> tokens = CodeTokens(list, false);
  // A listed code at or above the new code already reads it. Otherwise the new code goes right
  // after the first occurrence of the sibling: with sibling 1002 and new code 1003, 1001,1002
  // becomes 1001,1002,1003.
  if (Covers(tokens, x)) return list;
  for (const Token& t : tokens)
    if (t.code == s) return QString(list).insert(t.start + t.length, u',' + x);
  return list;
}

QString RemoveAccountFromFormula(const QString& formula, const QString& code, const QString& parent) {
  const QString c = code.trimmed(), p = parent.trimmed();
  if (c.isEmpty()) return formula;
  QString out = formula;
  // One code at a time, read again after each change; every change takes a
  // code out, so this ends.
  for (int round = 0; round < 1000; ++round) {
    const QList<Token> tokens = CodeTokens(out, true);
    // The parent, a leaf again, stands where its only child stood unless
    // the formula reads it already.
    if (!p.isEmpty() && !Covers(tokens, p)) {
      const auto own =
          std::find_if(tokens.begin(), tokens.end(), [&](const Token& t) { return t.code == c; });
      if (own != tokens.end()) {
        out.replace(own->start, own->length, p);
        continue;
      }
    }
    const auto gone =
        std::find_if(tokens.crbegin(), tokens.crend(), [&](const Token& t) { return AtOrUnder(t.code, c); });
    if (gone == tokens.crend()) break;
    // In an unclosed call, the code alone becomes 0.
    if (gone->callEnd < 0) {
      out.replace(gone->start, gone->length, QStringLiteral("0"));
      continue;
    }
    // A cash-flow list that holds other codes loses only this code. Otherwise the whole call is
    // taken out through WithoutCall, as if it read 0.
    const bool others = gone->spread && std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) {
                          return t.callStart == gone->callStart && !AtOrUnder(t.code, c);
                        });
    if (!others) {
      out = WithoutCall(out, gone->callStart, gone->callEnd);
      continue;
    }
    // Out of a list with its comma.
    qsizetype from = gone->start, to = gone->start + gone->length;
    const qsizetype before = SkipBack(out, from - 1);
    if (At(out, before) == u',') {
      from = before;
    } else {
      const qsizetype after = SkipOn(out, to);
      if (At(out, after) == u',') to = after + 1;
    }
    out.remove(from, to - from);
  }
  return out;
}

namespace {

// The marker with each result's accounts put through edit; the text as it
// was when nothing changed or it is no marker.
QString EditMarker(const QString& marker, const std::function<QStringList(const QStringList&)>& edit) {
  QList<StatementMarkerEntry> entries;
  if (!ReadStatementMarker(marker.trimmed(), &entries)) return marker;
  bool changed = false;
  for (StatementMarkerEntry& e : entries) {
    if (e.profit.isEmpty()) continue;
    QStringList edited;
    // Edited codes are trimmed, empty ones are dropped, and duplicates are kept once, so a parent
    // put in for several removed codes appears only once.
    for (const QString& c : edit(e.profit))
      if (!c.trimmed().isEmpty() && !edited.contains(c.trimmed())) edited << c.trimmed();
    // A check left without accounts would fall silent: it keeps them, so
    // that the period end names what the chart lacks.
    if (edited.isEmpty() || edited == e.profit) continue;
    e.profit = edited;
    changed = true;
  }
  return changed ? StatementMarkerText(entries) : marker;
}

// Empty parts, such as those from a leading or a doubled comma, are dropped.
QStringList SplitList(const QString& list) { return list.split(u',', Qt::SkipEmptyParts); }

}  // namespace

// The codes of every entry's profit list, trimmed, each once, in the order first seen.
QStringList AccountCodesInMarker(const QString& text) {
  QList<StatementMarkerEntry> entries;
  QStringList out;
  if (!ReadStatementMarker(text.trimmed(), &entries)) return out;
  for (const StatementMarkerEntry& e : std::as_const(entries))
    for (const QString& c : e.profit)
      if (!out.contains(c.trimmed())) out << c.trimmed();
  return out;
}

QString RenameAccountInMarker(const QString& marker, const QString& oldCode, const QString& newCode) {
  // The marker's accounts go through the list form as one comma-joined list and are then split
  // back.
  return EditMarker(marker, [&](const QStringList& codes) {
    return SplitList(RenameAccountInList(codes.join(u','), oldCode, newCode));
  });
}

QString JoinSiblingInMarker(const QString& marker, const QString& sibling, const QString& newCode) {
  return EditMarker(marker, [&](const QStringList& codes) {
    return SplitList(JoinSiblingInList(codes.join(u','), sibling, newCode));
  });
}

QString RemoveAccountFromMarker(const QString& marker, const QString& code, const QString& parent) {
  const QString c = code.trimmed(), p = parent.trimmed();
  if (c.isEmpty()) return marker;
  return EditMarker(marker, [&](const QStringList& codes) {
    // covered means the list already holds the parent or an ancestor of it, so no parent is added.
    // Every code at or under the deleted one is dropped, and each is replaced by the parent when a
    // parent is given and not covered. If nothing would remain, EditMarker keeps the old accounts.
    const bool covered = !p.isEmpty() && std::any_of(codes.begin(), codes.end(), [&](const QString& o) {
      return AtOrUnder(p, o.trimmed());
    });
    QStringList out;
    for (const QString& o : codes) {
      if (!AtOrUnder(o.trimmed(), c))
        out << o;
      else if (!p.isEmpty() && !covered)
        out << p;
    }
    return out;
  });
}

namespace {

enum class Shape { Code, List, Formula };

// Booked, Prefix and any other single-code ref are read as one whole code.
Shape ShapeOf(CodeRef ref) {
  switch (ref) {
    case CodeRef::List:
      return Shape::List;
    case CodeRef::Formula:
      return Shape::Formula;
    default:
      return Shape::Code;
  }
}

// The no-op deleter lets a Dataset use db without owning it, so db must outlive the dataset.
jetdb::ConnectionPtr Borrowed(jetdb::Connection& db) {
  return jetdb::ConnectionPtr(&db, [](jetdb::Connection*) {});
}

// Returns the dataset already opened on sql.
std::unique_ptr<jetdb::Dataset> Open(jetdb::Connection& db, const QString& sql) {
  auto q = std::make_unique<jetdb::Dataset>();
  q->setConnection(Borrowed(db));
  q->setSql(sql);
  q->open();
  return q;
}

QString Text(jetdb::Dataset& q, const char* field) {
  return q.fieldByName(QLatin1String(field)).asString().trimmed();
}

// The holders' names of a table (k → v); none when the names' table is missing.
QHash<qint64, QString> HolderNames(jetdb::Connection& db, const PlaceTableSpec& t) {
  QHash<qint64, QString> out;
  if (!t.holderNames) return out;
  const QString sql = QLatin1String(t.holderNames);
  // The table name is read from the SQL itself, as the word after " from " (pzAutoMcGL2 for
  // kAutoHeads). A set lacking that table gets no names instead of a failed query.
  if (!db.hasTable(sql.section(QStringLiteral(" from "), 1).section(u' ', 0, 0))) return out;
  auto q = Open(db, sql);
  for (q->first(); !q->eof(); q->next())
    out.insert(q->fieldByName(QStringLiteral("k")).asInteger(),
               q->fieldByName(QStringLiteral("v")).asString().trimmed());
  return out;
}

QString ImportCategory(jetdb::Dataset& q) {
  return QStringLiteral("发票和对账单导入（类别 ") + Text(q, "LB") + QStringLiteral("）");
}

QString AutoVoucherWhere(jetdb::Dataset&, const QString& head) {
  return QStringLiteral("期末自动凭证【") + head + QStringLiteral("】");
}

// Shared by the automatic-voucher specs: each holder's bh maps to its zy0 text.
const char* const kAutoHeads = "select bh as k, zy0 as v from pzAutoMcGL2 order by xh,LB,bh";

}  // namespace

// One spec for each table and kind of use. A table can appear more than once, each time with its
// own columns: pzAutoDyGL2 once for its account columns and once for its amount formulas, and
// fzkmGL once for each row filter. The list is built on the first call and kept from then on.
const QList<PlaceTableSpec>& AccountPlaceTables() {
  static const QList<PlaceTableSpec> tables = {
      {"pzAutoMcGL2",
       CodePlaceKind::AutoVoucherAccount,
       nullptr,
       "bh",
       {{"km_sp", CodeRef::Booked},
        {"km_sr", CodeRef::Booked},
        {"km_cb", CodeRef::Booked},
        {"toKjdm", CodeRef::Booked}},
       kAutoHeads,
       nullptr,
       nullptr,
       AutoVoucherWhere},
      {"pzAutoDyGL2",
       CodePlaceKind::AutoVoucherAccount,
       nullptr,
       "bh",
       {{"zdy_Kjdm", CodeRef::Booked}, {"fromKjdm", CodeRef::Booked}},
       kAutoHeads,
       nullptr,
       "fromKjdm",
       AutoVoucherWhere},
      {"pzAutoDyGL2",
       CodePlaceKind::AutoVoucherFormula,
       nullptr,
       "bh",
       {{"zdy_jfje", CodeRef::Formula},
        {"zdy_dfje", CodeRef::Formula},
        {"zdy_jfsl", CodeRef::Formula},
        {"zdy_dfsl", CodeRef::Formula}},
       kAutoHeads,
       nullptr,
       nullptr,
       AutoVoucherWhere},
      {"pzAutoMcGL2_1",
       CodePlaceKind::AutoVoucherAccount,
       nullptr,
       "bh",
       {{"jf_Kjdm", CodeRef::Booked}, {"df_Kjdm", CodeRef::Booked}},
       kAutoHeads,
       nullptr,
       nullptr,
       AutoVoucherWhere},
      {"pzAutoMcGL2_1",
       CodePlaceKind::AutoVoucherList,
       nullptr,
       "bh",
       {{"num_kjdmStr", CodeRef::List}, {"condi_kjdmStr", CodeRef::List}},
       kAutoHeads,
       nullptr,
       nullptr,
       AutoVoucherWhere},
      {"pzmodelDyGL",
       CodePlaceKind::VoucherTemplate,
       nullptr,
       "bh",
       {{"kjdm", CodeRef::Booked}},
       "select bh as k, mc as v from pzmodelMcGL order by bh",
       nullptr,
       nullptr,
       [](jetdb::Dataset& q, const QString& name) -> QString {
         // Holders numbered above 125 are labelled 取数方案, and the others 凭证模板.
         const qint64 bh = q.fieldByName(QStringLiteral("bh")).asInteger();
         return (bh > 125 ? QStringLiteral("取数方案【") : QStringLiteral("凭证模板【")) + name +
                QStringLiteral("】");
       }},
      {"pzCheckGL",
       CodePlaceKind::CheckRule,
       nullptr,
       "id",
       {{"kjdm", CodeRef::Booked}},
       nullptr,
       nullptr,
       nullptr,
       [](jetdb::Dataset& q, const QString&) -> QString {
         return QStringLiteral("自定义检查第 ") + Text(q, "xh") + QStringLiteral(" 条");
       }},
      {"pz2pzDyGL",
       CodePlaceKind::BudgetRule,
       nullptr,
       "bh",
       {{"kjdm", CodeRef::Prefix}, {"kjdm2", CodeRef::Booked}, {"je2Calc", CodeRef::List}},
       "select bh as k, zy0 as v from pz2pzMcGL order by bh",
       nullptr,
       nullptr,
       [](jetdb::Dataset&, const QString& name) -> QString {
         return QStringLiteral("预算分录规则【") + name + QStringLiteral("】");
       }},
      {"pz2pzKmGL",
       CodePlaceKind::BudgetGroup,
       nullptr,
       "id",
       {{"kjdm1", CodeRef::Prefix},
        {"kjdm2", CodeRef::Prefix},
        {"kjdm3", CodeRef::Prefix},
        {"kjdm4", CodeRef::Prefix},
        {"kjdm5", CodeRef::Prefix},
        {"kjdm6", CodeRef::Prefix},
        {"kjdm7", CodeRef::Prefix},
        {"kjdm8", CodeRef::Prefix}},
       "select id as k, id as v from pz2pzKmGL order by id",
       "对等科目表第%1行",
       nullptr,
       [](jetdb::Dataset& q, const QString&) -> QString {
         return QStringLiteral("预算同类科目组（") + Text(q, "kjdm1") + QStringLiteral("…）");
       }},
      // f_no of an asset is its number: only amortisation items keep codes there.
      {"fzkmGL",
       CodePlaceKind::AssetItem,
       "(bh=13) or (bh=14)",
       "id",
       {{"f_kjdm", CodeRef::Booked}},
       "select id as k, mc as v from fzkmGL where (bh=13) or (bh=14) order by bh,py",
       nullptr,
       nullptr,
       [](jetdb::Dataset& q, const QString&) -> QString {
         return QStringLiteral("固定资产【") + Text(q, "mc") + QStringLiteral("】");
       }},
      {"fzkmGL",
       CodePlaceKind::AmortItem,
       "bh=9",
       "id",
       {{"f_no", CodeRef::Booked}, {"f_kjdm", CodeRef::Booked}, {"f_tmp", CodeRef::Booked}},
       "select id as k, mc as v from fzkmGL where bh=9 order by f_no,mc",
       nullptr,
       nullptr,
       [](jetdb::Dataset& q, const QString&) -> QString {
         return QStringLiteral("摊销或预提【") + Text(q, "mc") + QStringLiteral("】");
       }},
      {"import_mainGL",
       CodePlaceKind::ImportWizard,
       nullptr,
       "id",
       {{"kjdm_yh", CodeRef::Booked}},
       nullptr,
       nullptr,
       nullptr,
       [](jetdb::Dataset& q, const QString&) -> QString {
         return ImportCategory(q) + QStringLiteral("的银行或现金科目");
       }},
      {"import_FL_GL",
       CodePlaceKind::ImportWizard,
       nullptr,
       "id",
       {{"kjdm", CodeRef::Booked}},
       nullptr,
       nullptr,
       nullptr,
       [](jetdb::Dataset& q, const QString&) -> QString {
         return ImportCategory(q) + QStringLiteral("的分录科目 ") + Text(q, "kmlb");
       }},
      {"import_row2kmGL",
       CodePlaceKind::ImportWizard,
       nullptr,
       "id",
       {{"to_kjdm", CodeRef::Booked}, {"to_kjdm2", CodeRef::Booked}, {"to_kjdm3", CodeRef::Booked}},
       nullptr,
       nullptr,
       nullptr,
       [](jetdb::Dataset& q, const QString&) -> QString {
         return ImportCategory(q) + QStringLiteral("的暂存行【") + Text(q, "dfmc") + QStringLiteral("】");
       }},
  };
  return tables;
}

namespace {

// The listed columns that the set's table has.
QList<PlaceColumnSpec> Present(jetdb::Connection& db, const PlaceTableSpec& t) {
  // A missing table gives no columns, and callers then skip it. Names are compared lower-cased, so
  // a column matches whatever its case in the table.
  if (!db.hasTable(QLatin1String(t.table))) return {};
  QSet<QString> fields;
  for (const QString& f : db.fieldNames(QLatin1String(t.table))) fields.insert(f.toLower());
  QList<PlaceColumnSpec> out;
  for (const PlaceColumnSpec& c : t.columns)
    if (fields.contains(QString::fromLatin1(c.name).toLower())) out << c;
  return out;
}

QStringList CodesOf(const QString& value, Shape shape) {
  // A single-code column yields its trimmed value, or nothing when the value is empty or 0. Lists
  // and formulas yield their tokens, each code once.
  if (shape == Shape::Code) {
    const QString v = value.trimmed();
    // The wizard writes "0" for an entry-model slot without account.
    return v.isEmpty() || v == QLatin1String("0") ? QStringList() : QStringList{v};
  }
  QStringList out;
  for (const Token& t : CodeTokens(value, shape == Shape::Formula))
    if (!out.contains(t.code)) out << t.code;
  return out;
}

QString Carried(const QString& value, Shape shape, const QString& oldCode, const QString& newCode) {
  // A single-code column changes only when its whole value is the old code, so 100101 stays as it
  // is when 1001 is renamed. Lists and formulas go through Rename.
  if (shape == Shape::Code) return value.trimmed() == oldCode.trimmed() ? newCode.trimmed() : value;
  return Rename(value, oldCode, newCode, shape == Shape::Formula);
}

}  // namespace

// Returns only the codes in account arguments: in ?KM(1001)*12, the 12 is no code.
QStringList AccountCodesInFormula(const QString& formula) { return CodesOf(formula, Shape::Formula); }

QString RenameAccountInFormula(const QString& formula, const QString& oldCode, const QString& newCode) {
  return Rename(formula, oldCode, newCode, true);
}

QString RenameAccountInList(const QString& list, const QString& oldCode, const QString& newCode) {
  return Rename(list, oldCode, newCode, false);
}

// Every spec whose table has at least one listed column is read row by row in id order. Each row
// yields one CodePlace per code per column. The place's description is built once per row, and
// only for a row that names a code; a holder missing from the names gets an empty name.
QList<CodePlace> AccountPlacesInTables(jetdb::Connection& db) {
  QList<CodePlace> out;
  for (const PlaceTableSpec& t : AccountPlaceTables()) {
    const QList<PlaceColumnSpec> columns = Present(db, t);
    if (columns.isEmpty()) continue;
    const QHash<qint64, QString> holders = HolderNames(db, t);
    // Rows come through the spec's own filter when it has one, such as bh=9 for amortisation
    // items.
    const QString where = t.rows ? QStringLiteral(" where ") + QLatin1String(t.rows) : QString();
    auto q = Open(db, QStringLiteral("select * from ") + QLatin1String(t.table) + where +
                          QStringLiteral(" order by id"));
    for (q->first(); !q->eof(); q->next()) {
      QString name;
      for (const PlaceColumnSpec& c : columns) {
        const QStringList codes = CodesOf(q->fieldByName(QLatin1String(c.name)).asString(), ShapeOf(c.ref));
        if (codes.isEmpty()) continue;
        if (name.isEmpty())
          name = t.where(*q, holders.value(q->fieldByName(QLatin1String(t.holder)).asInteger()));
        for (const QString& code : codes) out.append({t.kind, name, code});
      }
    }
  }
  return out;
}

namespace {

// A cell of the definition that names accounts: a report formula, or a
// statement check's marker (the accounts a result is carried into).
struct DefinitionCell {
  sheets::Worksheet* sheet = nullptr;
  int row = 0, column = 0;
  QString text;
  bool marker = false;
  QString where() const {
    return QStringLiteral("报表定义【") + sheet->name() + QStringLiteral("】") +
           sheets::cellName(row, column) + (marker ? QStringLiteral("（报表核对）") : QString());
  }
};

// Every text cell of every worksheet that is a report formula or a readable statement marker. A
// text that could be read as both counts as a formula, since that test comes first.
QList<DefinitionCell> DefinitionCells(const sheets::Workbook& book) {
  QList<DefinitionCell> out;
  for (int i = 0; i < book.sheetCount(); ++i) {
    sheets::Worksheet* s = book.sheet(i);
    if (!s->isWorksheet()) continue;
    s->forEachHeldCell(s->usedRange(), [&](int r, int c) {
      const sheets::Value v = s->value(r, c);
      if (!v.isText()) return;
      const QString text = v.textValue();
      QList<StatementMarkerEntry> entries;
      if (ReportCellFormula(text, nullptr))
        out.append({s, r, c, text, false});
      else if (ReadStatementMarker(text.trimmed(), &entries))
        out.append({s, r, c, text, true});
    });
  }
  return out;
}

// A formula's codes are read from the formula part that ReportCellFormula extracts; a marker's
// codes come from its profit accounts.
QStringList CodesInCell(const DefinitionCell& cell) {
  if (cell.marker) return AccountCodesInMarker(cell.text);
  QString formula;
  ReportCellFormula(cell.text, &formula);
  return AccountCodesInFormula(formula);
}

bool OpenDefinition(sheets::Workbook& book, const QString& file, QString* error) {
  if (book.open(file)) return true;
  if (error) *error = book.errorString();
  return false;
}

}  // namespace

bool AccountPlacesInDefinition(const QString& file, QList<CodePlace>* out, QString* error) {
  // A missing definition file is no error: the result is true and out is left untouched. Places
  // are appended, and out is never cleared.
  if (file.isEmpty() || !QFile::exists(file)) return true;
  sheets::Workbook book;
  if (!OpenDefinition(book, file, error)) return false;
  for (const DefinitionCell& cell : DefinitionCells(book)) {
    const QString where = cell.where();
    for (const QString& code : CodesInCell(cell)) out->append({CodePlaceKind::ReportDefinition, where, code});
  }
  return true;
}

bool DefinitionCellsJoiningSibling(const QString& file, const QStringList& siblings, const QString& newCode,
                                   QHash<QString, QStringList>* cells, QString* error) {
  // For each sibling, lists the places of the cells whose text the join would change, each place
  // once. The workbook is only read here and never saved.
  if (file.isEmpty() || !QFile::exists(file)) return true;
  sheets::Workbook book;
  if (!OpenDefinition(book, file, error)) return false;
  const QList<DefinitionCell> all = DefinitionCells(book);
  for (const QString& sibling : siblings)
    for (const DefinitionCell& cell : all) {
      const QString joined = cell.marker ? JoinSiblingInMarker(cell.text, sibling, newCode)
                                         : JoinSiblingInFormula(cell.text, sibling, newCode);
      if (joined != cell.text && !(*cells)[sibling].contains(cell.where())) (*cells)[sibling] << cell.where();
    }
  return true;
}

// Matches the trimmed code exactly. A place that names the code in several columns is listed once.
QStringList PlacesNaming(const QList<CodePlace>& places, const QString& code) {
  QStringList out;
  const QString c = code.trimmed();
  for (const CodePlace& p : places)
    if (p.code == c && !out.contains(p.where)) out << p.where;
  return out;
}

// The kinds that CarryAccountInTables leaves out of its own table rewrite.
bool FollowedByChart(CodePlaceKind kind) {
  switch (kind) {
    case CodePlaceKind::AutoVoucherAccount:
    case CodePlaceKind::AutoVoucherList:
    case CodePlaceKind::AssetItem:
    case CodePlaceKind::AmortItem:
    case CodePlaceKind::BudgetRule:
    case CodePlaceKind::BudgetGroup:
      return true;
    default:
      return false;
  }
}

// The follower, when given, runs first on the same db; then the table of every spec of another
// kind is rewritten. Empty codes, or two equal codes, change nothing.
void CarryAccountInTables(jetdb::Connection& db, const QString& oldCode, const QString& newCode,
                          const ChartFollowerCarry& follower) {
  const QString from = oldCode.trimmed(), to = newCode.trimmed();
  if (from.isEmpty() || to.isEmpty() || from == to) return;
  if (follower) follower(db, from, to);
  for (const PlaceTableSpec& t : AccountPlaceTables()) {
    if (FollowedByChart(t.kind)) continue;
    const QList<PlaceColumnSpec> columns = Present(db, t);
    if (columns.isEmpty()) continue;
    struct Change {
      qint64 id;
      QString column, value;
    };
    QList<Change> changes;
    {
      auto q = Open(db, QStringLiteral("select * from ") + QLatin1String(t.table));
      for (q->first(); !q->eof(); q->next())
        for (const PlaceColumnSpec& c : columns) {
          const QString value = q->fieldByName(QLatin1String(c.name)).asString();
          const QString carried = Carried(value, ShapeOf(c.ref), from, to);
          if (carried != value)
            changes.append(
                {q->fieldByName(QStringLiteral("id")).asInteger(), QLatin1String(c.name), carried});
        }
    }
    for (const Change& c : std::as_const(changes))
      db.execute(QStringLiteral("PARAMETERS pV Text, pId Long; UPDATE ") + QLatin1String(t.table) +
                     QStringLiteral(" SET [") + c.column + QStringLiteral("] = pV WHERE id = pId"),
                 {c.value, QString::number(c.id)});
  }
}

// Holds the edited workbook between prepare and either save or stage.
struct DefinitionCarry::Book {
  sheets::Workbook workbook;
};

DefinitionCarry::DefinitionCarry() = default;
DefinitionCarry::~DefinitionCarry() = default;

bool DefinitionCarry::prepare(const QString& file, const QString& oldCode, const QString& newCode,
                              QString* error) {
  // Each prepare variant hands the shared prepare a formula rewrite and a marker rewrite. The
  // lambdas capture the codes by reference and run only within that call.
  return prepare(
      file, [&](const QString& text) { return RenameAccountInFormula(text, oldCode, newCode); },
      [&](const QString& text) { return RenameAccountInMarker(text, oldCode, newCode); }, error);
}

bool DefinitionCarry::prepareJoin(const QString& file, const QString& sibling, const QString& newCode,
                                  QString* error) {
  return prepare(
      file, [&](const QString& text) { return JoinSiblingInFormula(text, sibling, newCode); },
      [&](const QString& text) { return JoinSiblingInMarker(text, sibling, newCode); }, error);
}

bool DefinitionCarry::prepareRemoval(const QString& file, const QString& code, const QString& parent,
                                     QString* error) {
  return prepare(
      file, [&](const QString& text) { return RemoveAccountFromFormula(text, code, parent); },
      [&](const QString& text) { return RemoveAccountFromMarker(text, code, parent); }, error);
}

bool DefinitionCarry::prepare(const QString& file, const FormulaRewrite& rewrite, const MarkerRewrite& marker,
                              QString* error) {
  // Any state from an earlier prepare is dropped first, so a failure leaves nothing to save. A
  // missing file succeeds with nothing to do.
  m_book.reset();
  m_file = file;
  m_cells = 0;
  m_where.clear();
  if (file.isEmpty() || !QFile::exists(file)) return true;
  auto book = std::make_unique<Book>();
  if (!OpenDefinition(book->workbook, file, error)) return false;
  for (const DefinitionCell& cell : DefinitionCells(book->workbook)) {
    // Marker cells stay as they are when no marker rewrite is given.
    if (cell.marker && !marker) continue;
    const QString carried = cell.marker ? marker(cell.text) : rewrite(cell.text);
    if (carried == cell.text) continue;
    const QString where = cell.where();
    QString formula;
    // A rewritten formula longer than kMaxCellFormulaLength fails the whole prepare. The book is
    // then discarded, though m_where and m_cells keep the cells counted before the failure.
    if (!cell.marker && ReportCellFormula(carried, &formula) && formula.size() > kMaxCellFormulaLength) {
      if (error)
        *error = where + QStringLiteral(" 的公式改写后超过 %1 个字符，须到 [基础设置－－报表设计] 中手工修改")
                             .arg(kMaxCellFormulaLength);
      return false;
    }
    if (!cell.sheet->setValue(cell.row, cell.column, sheets::Value::text(carried))) {
      if (error)
        *error =
            QStringLiteral("单元格 ") + sheets::cellName(cell.row, cell.column) + QStringLiteral(" 无法改写");
      return false;
    }
    m_where << where;
    ++m_cells;
  }
  // The book is kept only when some cell changed, so save and stage do nothing otherwise.
  if (m_cells > 0) m_book = std::move(book);
  return true;
}

bool DefinitionCarry::save(QString* error) {
  if (!m_book) return true;
  // Saving is refused while another program has the file open. On any failure the book is kept, so
  // save can be tried again.
  if (sheets::Workbook::isOpenElsewhere(m_file)) {
    if (error) *error = QStringLiteral("该文件正被其他程序打开");
    return false;
  }
  if (!m_book->workbook.saveAs(m_file)) {
    if (error) *error = m_book->workbook.errorString();
    return false;
  }
  m_book.reset();
  return true;
}

// Hands the edited workbook to a DefinitionCommit staged on db, and finish then completes it.
// Without a changed book, both stage and finish do nothing and return true.
bool DefinitionCarry::stage(jetdb::Connection& db, QString* error) {
  if (!m_book) return true;
  m_commit = std::make_unique<DefinitionCommit>();
  return m_commit->stage(db, m_book->workbook, m_file, error);
}

bool DefinitionCarry::finish(QString* error) {
  if (!m_commit) return true;
  // Whatever finish returns, the commit and the book are dropped, so calling finish a second time
  // returns true.
  const bool done = m_commit->finish(error);
  m_commit.reset();
  m_book.reset();
  return done;
}

// Looks up the set's id in ztGL of the system database by its trimmed database name. A failed
// query, no matching row, or an id of 0 or less gives an empty path.
QString SetDefinitionFile(const QString& DbName) {
  DbQuery q;
  if (!OpenQuery(q, SystemDbFile,
                 QStringLiteral("select id from ztGL where trim(dbname)=") + SqlQuoted(DbName.trimmed())))
    return {};
  const qint64 id = q->eof() ? 0 : q->fieldByName(QStringLiteral("id")).asInteger();
  CloseQuery(q, true);
  return id > 0 ? SysDataDir + ReportDefinitionFileName(int(id)) : QString();
}
