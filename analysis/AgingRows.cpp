#include "analysis/AgingRows.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "foundation/AccountSide.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/Dataset.h"

namespace {

int monthIndex(int year, int month) { return year * 12 + month - 1; }

// A band table cell that holds a whole number of months.
bool wholeMonths(const QString& text, int* value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (!c.isDigit() || c.unicode() > 127) return false;
  bool ok = false;
  *value = t.toInt(&ok);
  return ok;
}

// A figure cell's cents; an empty cell counts 0.
Units cellUnits(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() ? 0 : AmountUnits(t.toDouble());
}

QString pairOf(const QStringList& row) { return row.value(AgCode) + QLatin1Char('|') + row.value(AgItemId); }

bool isBalanceRow(const QStringList& row) { return row.value(AgIsBalance) == QLatin1String("*"); }

}  // namespace

// ---------------------------------------------------------------- bands

QList<AgingBandRow> DefaultAgingBands() {
  QList<AgingBandRow> rows{
      {QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("6个月以内")},
      {QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("7～12个月")},
      {QStringLiteral("13"), QStringLiteral("24"), QStringLiteral("1～2年")},
      {QStringLiteral("25"), QStringLiteral("36"), QStringLiteral("2～3年")},
      {QStringLiteral("37"), QStringLiteral("60"), QStringLiteral("3～5年")},
      {QStringLiteral("61"), QString(), QStringLiteral("5年以上")},
  };
  while (rows.size() < AgingBandRows) rows << AgingBandRow{};
  return rows;
}

bool AgingBands(const QList<AgingBandRow>& rows, int year, int month, const QString& yearText,
                const QString& monthText, QList<AgingBand>* bands, QString* message) {
  bands->clear();
  int count = -1;
  for (int r = 0; r < rows.size() && r < AgingBandRows && count < 0; ++r)
    if (rows[r].from.trimmed().isEmpty()) count = r;
  if (count < 2) {
    *message = QStringLiteral("有效行数不能少于2行！\r注：[起]列为空即表示结束！");
    return false;
  }
  QList<int> from(count), to(count);
  from[0] = 0;
  for (int r = 0; r + 1 < count; ++r) {
    // A 起 or 止 that is no whole number cannot follow its neighbour.
    if (!wholeMonths(rows[r].to, &to[r]) || !wholeMonths(rows[r + 1].from, &from[r + 1]) ||
        from[r + 1] != to[r] + 1) {
      *message = QStringLiteral("下一行的起始月数必须比上一行的截止月数大 1");
      return false;
    }
  }
  const int at = monthIndex(year, month);
  for (int r = 0; r < count; ++r) {
    AgingBand b;
    b.name = rows[r].name;
    if (r == 0) {
      b.startYear = yearText;
      b.startMonth = monthText;
      b.start = at;
    } else {
      const int y = SpanStartYear(year, month, from[r], -1), m = SpanStartMonth(year, month, from[r], -1);
      b.startYear = QString::number(y);
      b.startMonth = QString::number(m);
      b.start = monthIndex(y, m);
    }
    if (r + 1 < count) {
      const int y = SpanStartYear(year, month, to[r], -1), m = SpanStartMonth(year, month, to[r], -1);
      b.endYear = QString::number(y);
      b.endMonth = QString::number(m);
      b.end = monthIndex(y, m);
    } else {
      b.endYear = QStringLiteral("1111");
      b.endMonth = QStringLiteral("1");
      b.end = monthIndex(1111, 1);
    }
    *bands << b;
  }
  return true;
}

bool ParseAgingTolerance(const QString& text, Units* cents) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    *cents = 0;
    return true;
  }
  for (QChar c : t)
    if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
        c != QLatin1Char('+'))
      return false;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return false;
  *cents = AmountUnits(v);
  return true;
}

// ---------------------------------------------------------------- loading

namespace {

// A counterpart's running balance after a line: the line's effect taken off.
Units afterLine(Units balance, const AgingLine& l, bool creditSide) {
  return creditSide ? balance + l.debit - l.credit : balance - l.debit + l.credit;
}

}  // namespace

bool LoadAgingData(const QString& dbName, const QString& code, int year, int month, bool creditSide,
                   Units tolerance, AgingData* data) {
  *data = AgingData();
  const QString last = code + QLatin1Char('z');
  DbQuery q;
  if (!OpenQuery(q, dbName, QStringLiteral("select * from JDY_YM_Kmfz6 where (jeYE<>0)"), false, code, last,
                 QString::number(year), QString::number(month), true)) {
    CloseQuery(q, true);
    return false;
  }
  QHash<QString, int> byPair;
  {
    const int kjdm = q->fieldIndex(QStringLiteral("kjdm")), kjkmmc = q->fieldIndex(QStringLiteral("kjkmmc")),
              fzdm1 = q->fieldIndex(QStringLiteral("fzdm1")),
              fzkmmc = q->fieldIndex(QStringLiteral("fzkmmc")), jeYE = q->fieldIndex(QStringLiteral("jeYE")),
              kjfx = q->fieldIndex(QStringLiteral("kjfx"));
    auto text = [&](int c) {
      if (c < 0) return QString();
      const jetdb::Field f = q->field(c);
      return f.isNull() ? QString() : f.asString().trimmed();
    };
    for (q->first(); !q->eof(); q->next()) {
      AgingCounterpart cp;
      cp.kjdm = text(kjdm);
      cp.kjkmmc = text(kjkmmc);
      cp.fzdm1 = text(fzdm1);
      if (cp.fzdm1.isEmpty()) cp.fzdm1 = QStringLiteral("0");
      cp.fzkmmc = text(fzkmmc);
      cp.balance = jeYE < 0 || q->field(jeYE).isNull() ? 0 : AmountUnits(q->field(jeYE).asFloat());
      // A code missing from the chart counts as credit-side, as its balance does.
      cp.side = kjfx < 0 ? 1 : AccountSideOf(q->field(kjfx));
      if (AgingWithin(cp.balance, tolerance)) continue;
      byPair.insert(cp.kjdm + QLatin1Char('|') + cp.fzdm1, int(data->counterparts.size()));
      data->counterparts << cp;
    }
  }
  CloseQuery(q, true);
  data->lines.resize(data->counterparts.size());
  if (data->counterparts.isEmpty()) return true;

  // The lines of the account's leaves, each counterpart's newest first. A
  // counterpart whose balance is explained takes no more lines.
  const QString sql = QStringLiteral(
      "PARAMETERS pFirst Text(255), pLast Text(255), pY Long, pM Long; "
      "select kjdm, fzdm1, [year], [month], [day], pzh, zy, jfJE, dfJE from pzGL "
      "where (kjdm >= pFirst) and (kjdm <= pLast) and (([year] < pY) or (([year] = pY) and ([month] <= pM))) "
      "order by kjdm, fzdm1, [year] desc, [month] desc, pzh desc, XhInPzh desc");
  if (!OpenQuery(q, dbName, sql, false, code, last, QString::number(year), QString::number(month), true)) {
    CloseQuery(q, true);
    return false;
  }
  std::vector<Units> left(size_t(data->counterparts.size()));
  std::vector<char> done(left.size(), 0);
  for (qsizetype i = 0; i < data->counterparts.size(); ++i) left[size_t(i)] = data->counterparts[i].balance;
  QString pair;
  int current = -1;
  for (q->first(); !q->eof(); q->next()) {
    const jetdb::Field kf = q->field(0), ff = q->field(1);
    const QString kjdm = kf.isNull() ? QString() : kf.asString().trimmed();
    QString fzdm1 = ff.isNull() ? QString() : ff.asString().trimmed();
    if (fzdm1.isEmpty()) fzdm1 = QStringLiteral("0");
    const QString p = kjdm + QLatin1Char('|') + fzdm1;
    if (p != pair) {
      pair = p;
      current = byPair.value(p, -1);
    }
    if (current < 0 || done[size_t(current)]) continue;
    AgingLine l;
    l.year = int(q->field(2).asInteger());
    l.month = int(q->field(3).asInteger());
    l.day = q->field(4).isNull() ? 0 : int(q->field(4).asInteger());
    l.pzh = q->field(5).isNull() ? QString() : q->field(5).asString().trimmed();
    l.zy = q->field(6).isNull() ? QString() : q->field(6).asString();
    l.debit = q->field(7).isNull() ? 0 : AmountUnits(q->field(7).asFloat());
    l.credit = q->field(8).isNull() ? 0 : AmountUnits(q->field(8).asFloat());
    data->lines[current] << l;
    const int side = data->counterparts[current].side;
    left[size_t(current)] = afterLine(left[size_t(current)], l, side < 0 ? creditSide : side != 0);
    if (AgingWithin(left[size_t(current)], tolerance)) done[size_t(current)] = 1;
  }
  CloseQuery(q, true);
  return true;
}

// ---------------------------------------------------------------- the write-off grids

QStringList AgingWriteOffTitles() {
  QStringList t{QStringLiteral("行号"),
                QStringLiteral("科目代码"),
                QStringLiteral("会计科目名称"),
                QStringLiteral("fzdm1"),
                QStringLiteral("辅助科目"),
                QStringLiteral("年"),
                QStringLiteral("月"),
                QStringLiteral("日"),
                QStringLiteral("凭证号"),
                QStringLiteral("摘要"),
                QStringLiteral("借方"),
                QStringLiteral("贷方"),
                QStringLiteral("余额[借或贷]"),
                QStringLiteral("是否余额"),
                QStringLiteral("双击选中加*号"),
                QStringLiteral("本行jd_dj差"),
                QStringLiteral("本次核销序列号"),
                QStringLiteral("fzsx")};
  while (t.size() < AgColumns) t << QString();
  return t;
}

QList<QStringList> AgingWriteOffRows(const AgingData& data, bool creditSide, Units tolerance,
                                     const QString& yearText, const QString& monthText) {
  QList<QStringList> rows;
  for (qsizetype i = 0; i < data.counterparts.size(); ++i) {
    const AgingCounterpart& cp = data.counterparts[i];
    if (AgingWithin(cp.balance, tolerance)) continue;
    const bool credit = cp.side < 0 ? creditSide : cp.side != 0;
    QStringList b(AgColumns);
    b[AgNo] = QString::number(rows.size() + 1);
    b[AgCode] = cp.kjdm;
    b[AgAccount] = cp.kjkmmc;
    b[AgItemId] = cp.fzdm1;
    b[AgItem] = cp.fzkmmc;
    b[AgYear] = yearText;
    b[AgMonth] = monthText;
    b[AgText] = QStringLiteral("月末余额");
    b[AgBalance] = AmountUnitsText(cp.balance);
    b[AgIsBalance] = QStringLiteral("*");
    b[AgEffect] = b[AgBalance];
    rows << b;
    Units c = cp.balance;
    for (const AgingLine& l : data.lines.value(i)) {
      QStringList r(AgColumns);
      r[AgNo] = QString::number(rows.size() + 1);
      r[AgCode] = cp.kjdm;
      r[AgItemId] = cp.fzdm1;
      r[AgYear] = QString::number(l.year);
      r[AgMonth] = QString::number(l.month);
      r[AgDay] = QString::number(l.day);
      r[AgVoucher] = l.pzh;
      r[AgText] = l.zy;
      if (l.debit != 0) r[AgDebit] = AmountUnitsText(l.debit);
      if (l.credit != 0) r[AgCredit] = AmountUnitsText(l.credit);
      c = afterLine(c, l, credit);
      r[AgBalance] = AmountUnitsText(c);
      r[AgEffect] = AmountUnitsText(credit ? l.credit - l.debit : l.debit - l.credit);
      rows << r;
      if (AgingWithin(c, tolerance)) break;
    }
  }
  return rows;
}

QList<AgingRun> AgingRuns(const QList<QStringList>& rows) {
  QList<AgingRun> runs;
  for (int r = 0; r < rows.size(); ++r) {
    if (!runs.isEmpty() && !isBalanceRow(rows[r]) && pairOf(rows[r]) == pairOf(rows[runs.last().balance])) {
      runs.last().last = r;
      continue;
    }
    // A run begins at a balance row; stray rows without one form none.
    if (isBalanceRow(rows[r])) runs << AgingRun{r, r};
  }
  return runs;
}

AgingRun AgingRunOf(const QList<QStringList>& rows, int row) {
  for (const AgingRun& run : AgingRuns(rows))
    if (row >= run.balance && row <= run.last) return run;
  return AgingRun{-1, -1};
}

QList<int> AgingAutoWriteOff(const QList<QStringList>& rows, QList<bool>* off) {
  while (off->size() < rows.size()) *off << false;
  QList<int> order;
  // A run's lines by the text of their debit or credit, in grid order, with
  // a cursor before which every line lies before the current row or is
  // written off already (both stay so): each search starts there, so a long
  // run is paired in one pass.
  struct Slot {
    std::vector<int> rows;
    size_t at = 0;
  };
  QHash<QString, Slot> debits, credits;
  auto first = [&](QHash<QString, Slot>& side, const QString& text, int k) {
    auto it = side.find(text);
    if (it == side.end()) return INT_MAX;
    Slot& slot = *it;
    while (slot.at < slot.rows.size() && (slot.rows[slot.at] < k || (*off)[slot.rows[slot.at]])) ++slot.at;
    return slot.at < slot.rows.size() ? slot.rows[slot.at] : INT_MAX;
  };
  // The first line from k on that cancels the amount of row k's debit (or
  // credit): the same text on the other side, or the negated text on the same.
  auto match = [&](int k, bool debit, const QString& amount) {
    const QString negated = QLatin1Char('-') + amount;
    const int j = debit ? std::min(first(credits, amount, k), first(debits, negated, k))
                        : std::min(first(debits, amount, k), first(credits, negated, k));
    if (j == INT_MAX) return;
    (*off)[k] = true;
    order << k;
    // A line that cancels itself (equal debit and credit) goes once.
    if (j != k) {
      (*off)[j] = true;
      order << j;
    }
  };
  for (const AgingRun& run : AgingRuns(rows)) {
    if (run.last < run.balance + 2) continue;
    debits.clear();
    credits.clear();
    for (int k = run.balance + 1; k <= run.last; ++k) {
      if (!rows[k].value(AgDebit).isEmpty()) debits[rows[k].value(AgDebit)].rows.push_back(k);
      if (!rows[k].value(AgCredit).isEmpty()) credits[rows[k].value(AgCredit)].rows.push_back(k);
    }
    for (int k = run.balance + 1; k <= run.last; ++k) {
      if ((*off)[k]) continue;
      const QString d = rows[k].value(AgDebit), c = rows[k].value(AgCredit);
      if (!d.isEmpty()) match(k, true, d);
      // A line written off by its debit is not paired again by its credit.
      if (!c.isEmpty() && !(*off)[k]) match(k, false, c);
    }
  }
  return order;
}

AgingSelection AgingSelectionOf(const QList<QStringList>& rows, const QList<int>& marked) {
  QList<int> sorted = marked;
  std::sort(sorted.begin(), sorted.end());
  AgingSelection s;
  for (int r : sorted) {
    const QString d = rows.value(r).value(AgDebit), c = rows.value(r).value(AgCredit);
    if (!d.isEmpty()) {
      s.expression += (s.expression.isEmpty() ? QString() : QStringLiteral(" + ")) + d;
      s.difference += cellUnits(d);
    }
    if (!c.isEmpty()) {
      s.expression += (s.expression.isEmpty() ? QStringLiteral("-") : QStringLiteral(" - ")) + c;
      s.difference -= cellUnits(c);
    }
  }
  return s;
}

QStringList AgingWrittenOffRow(const QStringList& row, const QStringList& balanceRow) {
  QStringList out = row;
  while (out.size() < AgColumns) out << QString();
  out[AgNo].clear();
  out[AgAccount] = balanceRow.value(AgAccount);
  out[AgItem] = balanceRow.value(AgItem);
  return out;
}

// ---------------------------------------------------------------- the analysis

void AgingNetBands(QStringList* cells) {
  Units carry = 0;
  int newestHeld = -1;
  for (int i = 0; i < cells->size(); ++i)
    if (!(*cells)[i].trimmed().isEmpty() && newestHeld < 0) newestHeld = i;
  for (int i = int(cells->size()) - 1; i >= 0; --i) {
    QString& cell = (*cells)[i];
    if (cell.trimmed().isEmpty()) continue;
    const Units v = cellUnits(cell);
    if (v < 0) {
      carry += v;
      cell.clear();
    } else if (v > 0) {
      carry += v;
      if (carry >= 0) {
        cell = AmountUnitsText(carry);
        carry = 0;
      } else {
        cell.clear();
      }
    }
  }
  if (carry != 0 && newestHeld >= 0) (*cells)[newestHeld] = AmountUnitsText(carry);
}

QList<QStringList> AgingTable(const QList<QStringList>& rows, const QList<bool>& off,
                              const QList<AgingBand>& bands, bool net, Units tolerance) {
  const int count = int(bands.size());
  QStringList head(AgingTableColumns);
  const char* const fixed[] = {"序号", "kjdm", "会计科目", "fzdm1", "辅助科目", "余额", "借方", "贷方"};
  for (int c = 0; c < AgingFirstBandCol; ++c) head[c] = QString::fromUtf8(fixed[c]);
  for (int b = 0; b < count; ++b) head[AgingFirstBandCol + b] = bands[b].name;
  QList<QStringList> table{head};

  for (const AgingRun& run : AgingRuns(rows)) {
    const QStringList& br = rows[run.balance];
    QStringList t(AgingTableColumns);
    t[1] = br.value(AgCode);
    t[2] = br.value(AgAccount);
    t[3] = br.value(AgItemId);
    t[4] = br.value(AgItem);
    t[5] = br.value(AgBalance);
    std::vector<std::optional<Units>> sums(size_t(std::max(count, 0)));
    Units explained = 0;
    for (int r = run.balance + 1; r <= run.last; ++r) {
      const Units effect = cellUnits(rows[r].value(AgEffect));
      explained += effect;
      if (off.value(r)) continue;
      const int at = monthIndex(rows[r].value(AgYear).toInt(), rows[r].value(AgMonth).toInt());
      int band = -1;
      for (int b = 0; b < count; ++b)
        if (bands[b].end <= at && at <= bands[b].start) band = b;
      if (band < 0) continue;
      sums[size_t(band)] = sums[size_t(band)].value_or(0) + effect;
    }
    // The part of the balance the listed lines do not make up (an opening
    // balance, or a counterpart without lines) is the oldest.
    const Units rest = cellUnits(br.value(AgBalance)) - explained;
    if (count > 0 && !AgingWithin(rest, tolerance))
      sums[size_t(count - 1)] = sums[size_t(count - 1)].value_or(0) + rest;
    for (int b = 0; b < count; ++b)
      if (sums[size_t(b)]) t[AgingFirstBandCol + b] = AmountUnitsText(*sums[size_t(b)]);

    if (net && count > 0) {
      QStringList cells = t.mid(AgingFirstBandCol, count);
      const bool someNegative =
          std::any_of(cells.begin(), cells.end(), [](const QString& s) { return s.startsWith(u'-'); });
      QString newest;
      for (const QString& s : cells)
        if (newest.isEmpty() && !s.trimmed().isEmpty()) newest = s;
      if (someNegative && !t[5].isEmpty() && !t[5].startsWith(u'-') && !newest.startsWith(u'-')) {
        AgingNetBands(&cells);
        for (int b = 0; b < count; ++b) t[AgingFirstBandCol + b] = cells[b];
      }
    }
    table << t;
  }

  QStringList total(AgingTableColumns);
  total[4] = QStringLiteral("合____计");
  for (int c = 5; c <= 17; ++c) {
    Units sum = 0;
    for (int r = 1; r < table.size(); ++r) sum += cellUnits(table[r][c]);
    total[c] = AmountUnitsText(sum);
  }
  table << total;
  for (int r = 1; r < table.size(); ++r) table[r][0] = QString::number(r);
  return table;
}

QString AgingExportName(const QString& setName, const QString& accountEntry, const QString& year,
                        const QString& month) {
  QString name = setName + QStringLiteral("_") + accountEntry + QStringLiteral("_账龄分析_") + year +
                 QStringLiteral("年") + month + QStringLiteral("月.xlsx");
  name.remove(QLatin1Char(' '));
  name.remove(QChar(0x3000));
  return name;
}
