#include "platform/db/JetTranslatorParts.h"

// Data changes: DELETE (also through a saved query), UPDATE and INSERT.

namespace jetdb::detail {

Translation Translator::deleteStatement(const Tokens& s, int b) {
  // DELETE [*|t.*] FROM target [WHERE …]
  const int n = int(s.size());
  int i = b + 1;
  while (i < n && !s[size_t(i)].is(Kw::From)) ++i;  // drop the * of Jet
  if (i >= n) syntaxError(QStringLiteral("DELETE 之后缺少 FROM"));
  ++i;
  if (i >= n || !s[size_t(i)].isName()) syntaxError(QStringLiteral("DELETE FROM 之后应为表名"));
  const QString target = s[size_t(i)].text;
  ++i;
  if (i < n && !s[size_t(i)].is(Kw::Where)) syntaxError(QStringLiteral("DELETE 只能作用于一个表"));
  const Range where{i < n ? i + 1 : -1, n};
  if (const SavedQuery* q = savedQuery(target)) {
    // Deleting through a saved query deletes the rows of its table that it
    // shows: the query's condition and the statement's, on that table.
    m_queries.insert(q->name.toLower());
    Tokens body = tokenize(q->jetSql);
    const int start = parametersClause(body, nullptr);
    const int bn = int(body.size());
    if (start >= bn || !body[size_t(start)].is(Kw::Select))
      throw Error(QStringLiteral("不能从查询 ") + target + QStringLiteral(" 中删除。"));
    for (int k = start, depth = 0; k < bn; ++k) {
      if (body[size_t(k)].kind == Tk::LParen)
        ++depth;
      else if (body[size_t(k)].kind == Tk::RParen)
        --depth;
      else if (depth == 0 && body[size_t(k)].is(Kw::Union))
        throw Error(QStringLiteral("不能从查询 ") + target + QStringLiteral(" 中删除。"));
    }
    const Core c = parseCore(body, start, bn);
    const bool simple = c.from.valid() && c.from.e - c.from.b == 1 && body[size_t(c.from.b)].isName() &&
                        c.group.empty() && !c.having.valid() && c.distinct < 0 && c.topN < 0;
    if (!simple) throw Error(QStringLiteral("不能从查询 ") + target + QStringLiteral(" 中删除。"));
    std::vector<std::pair<QString, Tokens>> aliases;
    for (const Range& r : c.items) {
      const Item it = analyzeItem(body, r);
      if (!it.alias.isEmpty())
        aliases.emplace_back(it.alias.toLower(), Tokens(body.begin() + it.expr.b, body.begin() + it.expr.e));
    }
    Tokens jet;
    jet.push_back(kwToken(Kw::Delete));
    jet.push_back(kwToken(Kw::From));
    jet.push_back(body[size_t(c.from.b)]);
    if (c.where.valid() || where.valid()) {
      jet.push_back(kwToken(Kw::Where));
      if (c.where.valid()) {
        jet.push_back(punct(Tk::LParen));
        append(jet, body, c.where.b, c.where.e);
        jet.push_back(punct(Tk::RParen));
      }
      if (where.valid()) {
        if (c.where.valid()) jet.push_back(kwToken(Kw::And));
        jet.push_back(punct(Tk::LParen));
        append(jet, substituteAliases(s, where, aliases));
        jet.push_back(punct(Tk::RParen));
      }
    }
    return deleteStatement(jet, 0);
  }
  Tokens out;
  out.push_back(kwToken(Kw::Delete));
  out.push_back(kwToken(Kw::From));
  out.push_back(nameToken(target));
  if (where.valid()) {
    out.push_back(kwToken(Kw::Where));
    append(out, expr(s, where.b, where.e));
  }
  Translation t;
  t.sql = render(out);
  finish(t);
  return t;
}

Translation Translator::updateStatement(const Tokens& s) {
  const int n = int(s.size());
  if (n < 4 || !s[1].isName() || !s[2].is(Kw::Set))
    syntaxError(QStringLiteral("UPDATE 语句应为 UPDATE 表 SET …"));
  if (savedQuery(s[1].text)) throw Error(QStringLiteral("不能更新查询 ") + s[1].text + QStringLiteral("。"));
  int whereAt = n;
  for (int i = 3, depth = 0; i < n; ++i) {
    if (s[size_t(i)].kind == Tk::LParen)
      ++depth;
    else if (s[size_t(i)].kind == Tk::RParen)
      --depth;
    else if (depth == 0 && s[size_t(i)].is(Kw::Where)) {
      whereAt = i;
      break;
    }
  }
  Tokens out;
  out.push_back(kwToken(Kw::Update));
  out.push_back(nameToken(s[1].text));
  out.push_back(kwToken(Kw::Set));
  const auto sets = splitCommas(s, 3, whereAt);
  for (size_t k = 0; k < sets.size(); ++k) {
    Range r = sets[k];
    int eq = -1;
    for (int i = r.b; i < r.e; ++i)
      if (s[size_t(i)].isOp("=")) {
        eq = i;
        break;
      }
    if (eq < 0) syntaxError(QStringLiteral("SET 中缺少 ="));
    // target: name or qualifier.name
    if (!(eq - r.b == 1 && s[size_t(r.b)].isName()) &&
        !(eq - r.b == 3 && s[size_t(r.b)].isName() && s[size_t(r.b + 1)].kind == Tk::Dot &&
          s[size_t(r.b + 2)].isName()))
      syntaxError(QStringLiteral("SET 的目标应为字段名"));
    if (k) out.push_back(punct(Tk::Comma));
    out.push_back(nameToken(s[size_t(eq - 1)].text));
    out.push_back(opToken("="));
    append(out, expr(s, eq + 1, r.e, false));
  }
  if (whereAt < n) {
    out.push_back(kwToken(Kw::Where));
    append(out, expr(s, whereAt + 1, n));
  }
  Translation t;
  t.sql = render(out);
  finish(t);
  return t;
}

Translation Translator::insertStatement(const Tokens& s) {
  const int n = int(s.size());
  if (n < 4 || !s[1].is(Kw::Into) || !s[2].isName())
    syntaxError(QStringLiteral("INSERT 语句应为 INSERT INTO 表 …"));
  Tokens out;
  out.push_back(kwToken(Kw::Insert));
  out.push_back(kwToken(Kw::Into));
  out.push_back(nameToken(s[2].text));
  int i = 3;
  if (s[3].kind == Tk::LParen && !isQuery(s, 4, closeOf(s, 3, n))) {
    const int c = closeOf(s, 3, n);
    out.push_back(punct(Tk::LParen));
    const auto cols = splitCommas(s, 4, c);
    for (size_t k = 0; k < cols.size(); ++k) {
      if (cols[k].e - cols[k].b != 1 || !s[size_t(cols[k].b)].isName())
        syntaxError(QStringLiteral("INSERT 的字段列表"));
      if (k) out.push_back(punct(Tk::Comma));
      out.push_back(nameToken(s[size_t(cols[k].b)].text));
    }
    out.push_back(punct(Tk::RParen));
    i = c + 1;
  }
  if (i < n && s[size_t(i)].is(Kw::Values)) {
    out.push_back(kwToken(Kw::Values));
    ++i;
    if (i >= n || s[size_t(i)].kind != Tk::LParen) syntaxError(QStringLiteral("VALUES 之后应为 ("));
    const int c = closeOf(s, i, n);
    if (c != n - 1) syntaxError(QStringLiteral("VALUES 之后的内容无法识别"));
    out.push_back(punct(Tk::LParen));
    append(out, expr(s, i + 1, c, false));
    out.push_back(punct(Tk::RParen));
  } else if (isQuery(s, i, n)) {
    append(out, query(s, i, n, Role::Derived).toks);
  } else {
    syntaxError(QStringLiteral("INSERT 之后应为 VALUES 或 SELECT"));
  }
  Translation t;
  t.sql = render(out);
  finish(t);
  return t;
}

}  // namespace jetdb::detail
