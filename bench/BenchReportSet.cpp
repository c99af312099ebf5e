// The set of system 51 and the report fill's yardstick (BenchReportSet.h).

#include "BenchReportSet.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/MyDBUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"

namespace {

struct Leaf {
  QString dm;
  int fx = 0;
  int sx = 0;
};

bool IsMoney(const QString& dm) {
  return dm.startsWith(QLatin1String("1001")) || dm.startsWith(QLatin1String("1002")) ||
         dm.startsWith(QLatin1String("1012"));
}

}  // namespace

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

void Generate(const QString& path, int lines) {
  auto db = jetdb::Connection::open(path, AccountSetDbPassword());
  sqlite3* h = db->handle();
  std::vector<Leaf> leaves, money;
  {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(h, "SELECT dm, fx, sx FROM kjkmGL WHERE mj<>0 ORDER BY dm", -1, &st, nullptr),
          h);
    while (sqlite3_step(st) == SQLITE_ROW) {
      Leaf l{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
             sqlite3_column_int(st, 1), sqlite3_column_int(st, 2)};
      if (l.dm.startsWith(QLatin1String("3103")) || l.dm.startsWith(QLatin1String("3104"))) continue;
      (IsMoney(l.dm) ? money : leaves).push_back(l);
    }
    sqlite3_finalize(st);
  }
  if (leaves.empty() || money.empty()) std::abort();
  jetdb::Transaction fill(*db);
  QRandomGenerator rng(uint(20260601 + lines));
  for (int i = 1; i <= 40; ++i)
    check(sqlite3_exec(
              h,
              QStringLiteral(
                  "INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb, dwmc) VALUES (%1, 7, '单位%1', 0, '', '', '')")
                  .arg(i)
                  .toUtf8()
                  .constData(),
              nullptr, nullptr, nullptr),
          h);
  auto item = [&](const Leaf& l) { return l.sx == 7 ? int(rng.bounded(1, 41)) : 0; };

  sqlite3_stmt* ye = nullptr;
  check(sqlite3_prepare_v2(h,
                           "INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE) VALUES "
                           "(2026, 1, ?, ?, ?, ?, ?)",
                           -1, &ye, nullptr),
        h);
  std::vector<Leaf> opening = money;
  for (const Leaf& l : leaves)
    if (l.dm[0] < QLatin1Char('5')) opening.push_back(l);
  // The openings balance, as a set's must: what the debit side holds beyond
  // the credit side goes to paid-in capital (3001), a shortfall to the first
  // money account.
  std::vector<qint64> openingCents;
  std::vector<int> items;
  qint64 debitOverCredit = 0;
  for (const Leaf& l : opening) {
    openingCents.push_back(qint64(rng.bounded(1, 5000000)));
    items.push_back(item(l));
    debitOverCredit += l.fx == 0 ? openingCents.back() : -openingCents.back();
  }
  size_t capital = 0;
  while (capital < opening.size() && !opening[capital].dm.startsWith(QLatin1String("3001"))) ++capital;
  if (capital == opening.size() || opening[capital].fx == 0) std::abort();
  if (debitOverCredit > 0)
    openingCents[capital] += debitOverCredit;
  else
    openingCents[0] -= debitOverCredit;
  for (size_t i = 0; i < opening.size(); ++i) {
    const Leaf& l = opening[i];
    const double je = double(openingCents[i]) / 100;
    const QByteArray dm = l.dm.toUtf8();
    sqlite3_bind_text(ye, 1, dm.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ye, 2, items[i]);
    sqlite3_bind_int(ye, 3, l.sx);
    sqlite3_bind_double(ye, 4, je);
    sqlite3_bind_double(ye, 5, je);
    check(sqlite3_step(ye), h);
    sqlite3_reset(ye);
  }
  sqlite3_finalize(ye);

  sqlite3_stmt* pz = nullptr;
  check(sqlite3_prepare_v2(
            h,
            "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, fzsx, "
            "jfJE, dfJE) VALUES (2026, ?, 10, ?, ?, '摘要', ?, ?, ?, 0, ?, ?)",
            -1, &pz, nullptr),
        h);
  // Voucher numbers are short: a large set takes longer vouchers, so that no
  // month holds more than about 30,000 of them.
  const int shortest = std::max(2, int(std::ceil(lines / 12.0 / 30000.0)) + 1);
  int written = 0, number[13] = {};
  while (written < lines) {
    const int month = int(rng.bounded(1, 13));
    const int pzh = ++number[month];
    const int n = std::min(int(rng.bounded(shortest, shortest + 3)), std::max(2, lines - written));
    qint64 rest = 0;
    for (int i = 1; i <= n; ++i) {
      const bool last = i == n;
      const Leaf& l = i == 1 && rng.bounded(10) < 4 ? money[rng.bounded(int(money.size()))]
                                                    : leaves[rng.bounded(int(leaves.size()))];
      qint64 cents = last ? -rest : qint64(rng.bounded(1, 2000000)) * (rng.bounded(2) ? 1 : -1);
      rest += cents;
      // a positive amount is a debit
      const double debit = cents > 0 ? double(cents) / 100 : 0, credit = cents < 0 ? double(-cents) / 100 : 0;
      const QByteArray dm = l.dm.toUtf8();
      sqlite3_bind_int(pz, 1, month);
      sqlite3_bind_int(pz, 2, pzh);
      sqlite3_bind_int(pz, 3, i);
      sqlite3_bind_text(pz, 4, dm.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(pz, 5, l.sx);
      sqlite3_bind_int(pz, 6, item(l));
      sqlite3_bind_double(pz, 7, debit);
      sqlite3_bind_double(pz, 8, credit);
      check(sqlite3_step(pz), h);
      sqlite3_reset(pz);
    }
    written += n;
  }
  sqlite3_finalize(pz);
  fill.commit();
}

// The yardstick's rows: per account and item, the opening of the year and
// the month's and the year's debits and credits to the month.
Rows RunFloor(sqlite3* h, int year, int month) {
  const QByteArray sql =
      QStringLiteral(
          "SELECT l.kjdm, l.fz, k.fx, l.nc, l.md, l.mc, l.cd, l.cc FROM ("
          "SELECT kjdm, fzdm1 AS fz, 0 AS nc, sum(CASE WHEN [month]=%2 THEN jfJE END) AS md, "
          "sum(CASE WHEN [month]=%2 THEN dfJE END) AS mc, sum(jfJE) AS cd, sum(dfJE) AS cc FROM pzGL "
          "WHERE [year]=%1 AND [month]<=%2 GROUP BY kjdm, fzdm1 "
          "UNION ALL SELECT kjdm, fzdm1, sum(ncJE), 0, 0, 0, 0 FROM yeGL WHERE [year]=%1 AND [month]=1 "
          "GROUP BY kjdm, fzdm1) AS l LEFT JOIN kjkmGL AS k ON k.dm=l.kjdm")
          .arg(year)
          .arg(month)
          .toUtf8();
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr), h);
  Rows rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    Row& r = rows[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))]
                 [sqlite3_column_int(st, 1)];
    r.fx = sqlite3_column_int(st, 2);
    r.nc += sqlite3_column_double(st, 3);
    r.md += sqlite3_column_double(st, 4);
    r.mc += sqlite3_column_double(st, 5);
    r.cd += sqlite3_column_double(st, 6);
    r.cc += sqlite3_column_double(st, 7);
  }
  sqlite3_finalize(st);
  return rows;
}

namespace {

__extension__ using Wide = __int128;

// Shares amount out over the weights of the lines picked, in whole cents, the
// cents left going one each to the largest remainders, the first on a tie.
void Share(qint64 amount, const std::vector<qint64>& weight, const std::vector<char>& picked, bool money,
           std::vector<qint64>& share) {
  Wide total = 0;
  for (size_t i = 0; i < weight.size(); ++i)
    if (bool(picked[i]) == money) total += weight[i];
  if (total == 0 || amount == 0) return;
  std::vector<std::pair<Wide, size_t>> rest;
  qint64 left = amount;
  for (size_t i = 0; i < weight.size(); ++i) {
    if (bool(picked[i]) != money || weight[i] == 0) continue;
    const Wide exact = Wide(amount) * weight[i];
    share[i] = qint64(exact / total);
    left -= share[i];
    rest.push_back({exact % total, i});
  }
  std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t k = 0; k < rest.size() && left > 0; ++k, --left) ++share[rest[k].second];
}

}  // namespace

CashRows RunCashFloor(sqlite3* h, int year, int month) {
  const QByteArray sql =
      QStringLiteral(
          "SELECT [month], pzh, kjdm, sum(jfJE), sum(dfJE), kjdm IN (SELECT dm FROM kjkmGL WHERE hb) "
          "FROM pzGL WHERE [year]=%1 AND [month]<=%2 AND [month]*100000+pzh IN (SELECT [month]*100000+pzh "
          "FROM pzGL "
          "WHERE [year]=%1 AND [month]<=%2 AND kjdm IN (SELECT dm FROM kjkmGL WHERE hb)) "
          "GROUP BY [month], kjdm, fzdm1, pzh")
          .arg(year)
          .arg(month)
          .toUtf8();
  struct Line {
    int code;
    double debit, credit;
    bool money;
  };
  std::unordered_map<qint64, std::vector<Line>> vouchers;
  std::vector<QString> codes;
  std::unordered_map<std::string, int> codeOf;
  std::string last;
  int lastCode = -1;
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr), h);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    if (lastCode < 0 || last != text) {
      last = text;
      auto [it, added] = codeOf.emplace(last, int(codes.size()));
      if (added) codes.push_back(QString::fromUtf8(text));
      lastCode = it->second;
    }
    // A voucher's lines come in code order; an account's lines of several
    // items follow each other.
    std::vector<Line>& v = vouchers[qint64(sqlite3_column_int(st, 0)) * 100000 + sqlite3_column_int(st, 1)];
    const double debit = sqlite3_column_double(st, 3), credit = sqlite3_column_double(st, 4);
    if (!v.empty() && v.back().code == lastCode) {
      v.back().debit += debit;
      v.back().credit += credit;
    } else {
      v.push_back({lastCode, debit, credit, sqlite3_column_int(st, 5) != 0});
    }
  }
  sqlite3_finalize(st);

  std::vector<CashShares> shares(codes.size());
  std::vector<qint64> d, c, in, out;
  std::vector<char> money;
  for (const auto& [key, v] : vouchers) {
    const size_t n = v.size();
    d.assign(n, 0);
    c.assign(n, 0);
    money.assign(n, 0);
    qint64 D = 0, C = 0, MD = 0, MC = 0;
    for (size_t i = 0; i < n; ++i) {
      // a negative amount belongs on the other side
      d[i] = std::llround((std::max(v[i].debit, 0.0) + std::max(-v[i].credit, 0.0)) * 100);
      c[i] = std::llround((std::max(v[i].credit, 0.0) + std::max(-v[i].debit, 0.0)) * 100);
      money[i] = v[i].money;
      D += d[i];
      C += c[i];
      if (v[i].money) {
        MD += d[i];
        MC += c[i];
      }
    }
    auto shareOut = [&](qint64 amount, qint64 total, qint64 moneyTotal, const std::vector<qint64>& weight,
                        std::vector<qint64>& got) {
      got.assign(n, 0);
      if (amount == 0 || total == 0) return;
      const qint64 toMoney = qint64((2 * Wide(amount) * moneyTotal + total) / (2 * Wide(total)));
      Share(toMoney, weight, money, true, got);
      Share(amount - toMoney, weight, money, false, got);
    };
    shareOut(MD, C, MC, c, in);
    shareOut(MC, D, MD, d, out);
    const bool thisMonth = key / 100000 == month;
    for (size_t i = 0; i < n; ++i) {
      CashShares& s = shares[size_t(v[i].code)];
      s.yearIn += in[i];
      s.yearOut += out[i];
      if (thisMonth) {
        s.monthIn += in[i];
        s.monthOut += out[i];
      }
    }
  }
  CashRows rows;
  for (size_t i = 0; i < codes.size(); ++i) rows.insert(codes[i], shares[i]);
  return rows;
}

// A term's figure in a column from the yardstick's rows.
long double Term(const Rows& rows, const CashRows& cash, const QString& term, const QString& column) {
  static const QRegularExpression re(QStringLiteral("^(B|I|E|OM|CI|CO)([0-9]+|\\([0-9,]+\\))([<>]?)$"));
  const auto m = re.match(term);
  if (!m.hasMatch()) std::abort();
  const QString kind = m.captured(1), code = m.captured(2), filter = m.captured(3);
  const bool month = column == QStringLiteral("本月金额");
  if (kind.startsWith(QLatin1Char('C'))) {
    const QStringList counter = code.mid(1, code.size() - 2).split(QLatin1Char(','));
    qint64 cents = 0;
    for (auto a = cash.begin(); a != cash.end(); ++a) {
      bool named = false;
      for (const QString& p : counter) named = named || a.key().startsWith(p);
      if (!named) continue;
      if (kind == QLatin1String("CI"))
        cents += month ? a->monthIn : a->yearIn;
      else
        cents += month ? a->monthOut : a->yearOut;
    }
    return (long double)cents / 100;
  }
  long double sum = 0;
  for (auto a = rows.begin(); a != rows.end(); ++a) {
    if (!a.key().startsWith(code)) continue;
    for (const Row& r : a.value()) {
      if (kind == QLatin1String("OM")) {
        // the opening of the column's first month: the month's or the year's
        const long double before = month ? (r.cd - r.md) - (r.cc - r.mc) : 0;
        sum += r.fx == 0 ? r.nc + before : r.nc - before;
      } else if (kind == QLatin1String("B")) {
        const long double v = column == QStringLiteral("期末余额") ? r.balance() : r.nc;
        if (filter == QLatin1String(">"))
          sum += v > 0 ? v : 0;
        else if (filter == QLatin1String("<"))
          sum += v < 0 ? -v : 0;
        else
          sum += v;
      } else {
        const long double net = month ? r.mc - r.md : r.cc - r.cd;  // credits first
        sum += kind == QLatin1String("I") ? net : -net;
      }
    }
  }
  return sum;
}

// Every line of a statement in a column, totals included, in cents.
QHash<QString, qint64> FloorLines(const TemplateStatement& st, const Rows& rows, const CashRows& cash,
                                  const QString& column) {
  QHash<QString, qint64> out;
  QHash<QString, long double> exact;
  auto terms = [](const QString& f) {
    QList<QPair<int, QString>> t;
    int sign = 1, from = 0;
    for (int i = 0; i <= f.size(); ++i) {
      if (i == f.size() || f[i] == QLatin1Char('+') || f[i] == QLatin1Char('-')) {
        const QString piece = f.mid(from, i - from).trimmed();
        if (!piece.isEmpty()) t.append({sign, piece});
        if (i < f.size()) sign = f[i] == QLatin1Char('-') ? -1 : 1;
        from = i + 1;
      }
    }
    return t;
  };
  for (const TemplateLine& l : st.lines) {
    if (l.number.isEmpty() || l.figure.isEmpty()) continue;
    long double v = 0;
    if (l.figure.startsWith(QLatin1Char('#'))) {
      for (const auto& [sign, piece] : terms(l.figure.mid(1))) {
        const qsizetype tilde = piece.indexOf(QLatin1Char('~'));
        const double from = piece.left(tilde).toDouble(),
                     to = tilde < 0 ? from : piece.mid(tilde + 1).toDouble();
        for (auto it = exact.begin(); it != exact.end(); ++it)
          if (it.key().toDouble() >= from && it.key().toDouble() <= to) v += sign * it.value();
      }
    } else {
      for (const auto& [sign, piece] : terms(l.figure)) v += sign * Term(rows, cash, piece, column);
    }
    exact[l.number] = v;
    out[l.number] = std::llround(double(v) * 100);
  }
  return out;
}

// The filled figures of a statement sheet by line number and amount header.
QHash<QString, qint64> FilledLines(sheets::Worksheet* ws, const QString& column) {
  QHash<QString, qint64> out;
  const sheets::CellRange used = ws->usedRange();
  for (int c = 1; c <= used.right; ++c) {
    if (ws->valueText(4, c) != QStringLiteral("行次")) continue;
    int a = c + 1;
    while (a <= used.right && ws->valueText(4, a) != column) ++a;
    for (int r = 5; r <= used.bottom; ++r) {
      const QString n = ws->valueText(r, c);
      if (!n.isEmpty() && a <= used.right) out[n] = std::llround(ws->value(r, a).toNumber() * 100);
    }
  }
  return out;
}

bool ReadTemplateSource(TemplateSource& source) {
  QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/data/reports/小企业会计准则.txt"));
  if (!f.open(QIODevice::ReadOnly)) return false;
  QString error;
  if (ParseTemplateSource(QString::fromUtf8(f.readAll()), source, &error)) return true;
  std::fprintf(stderr, "%s\n", qPrintable(error));
  return false;
}

namespace {

const struct {
  const char* sheet;
  const char* statement;
  const char* columns[2];
} kCompared[] = {{"资产负债表", "BS51", {"期末余额", "年初余额"}},
                 {"利润表", "PL51", {"本年累计金额", "本月金额"}},
                 {"现金流量表", "CF51", {"本年累计金额", "本月金额"}}};

}  // namespace

void FloorStatements(const TemplateSource& source, const Rows& rows, const CashRows& cash) {
  for (const auto& c : kCompared)
    for (const char* col : c.columns)
      FloorLines(source.statements[QString::fromUtf8(c.statement)], rows, cash, QString::fromUtf8(col));
}

bool SameFigures(const QString& workbook, const TemplateSource& source, const Rows& rows,
                 const CashRows& cashRows, bool incomeStatement, int* figures, QString* cash) {
  sheets::Workbook book;
  if (!book.open(workbook)) return false;
  int differ = 0;
  *figures = 0;
  for (const auto& c : kCompared) {
    if (!incomeStatement && QString::fromUtf8(c.statement) == QLatin1String("PL51")) continue;
    const TemplateStatement& st = source.statements[QString::fromUtf8(c.statement)];
    for (const char* col : c.columns) {
      const QString column = QString::fromUtf8(col);
      const QHash<QString, qint64> want = FloorLines(st, rows, cashRows, column);
      const QHash<QString, qint64> got = FilledLines(book.sheet(QString::fromUtf8(c.sheet)), column);
      for (auto it = want.begin(); it != want.end(); ++it, ++*figures) {
        if (got.value(it.key(), -1) == it.value()) continue;
        ++differ;
        std::fprintf(stderr, "%s %s line %s: %lld, floor %lld cents\n", c.sheet, col, qPrintable(it.key()),
                     static_cast<long long>(got.value(it.key(), -1)), static_cast<long long>(it.value()));
      }
    }
  }
  // The cash-flow statement ends on the money accounts' balance.
  const qint64 closing = FilledLines(book.sheet(QStringLiteral("现金流量表")), QStringLiteral("本月金额"))
                             .value(QStringLiteral("22"), -1);
  const QString end = QStringLiteral("期末余额");
  const qint64 money = std::llround(double(Term(rows, cashRows, QStringLiteral("B1001"), end) +
                                           Term(rows, cashRows, QStringLiteral("B1002"), end) +
                                           Term(rows, cashRows, QStringLiteral("B1012"), end)) *
                                    100);
  *cash = closing == money ? QStringLiteral("ends on the money balance")
                           : QStringLiteral("ends on %1, the money balance is %2")
                                 .arg(double(closing) / 100, 0, 'f', 2)
                                 .arg(double(money) / 100, 0, 'f', 2);
  return differ == 0 && closing == money;
}
