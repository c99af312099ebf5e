#include "vouchers/PzSrFillAids.h"

#include <algorithm>
#include <cmath>

#include "foundation/AccountSide.h"
#include "foundation/MyArith.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/Transaction.h"
#include "platform/os/Decimal15.h"
#include "platform/os/Gbk.h"

namespace fillaids {

namespace {

jetdb::ConnectionPtr OpenSet(const QString& db) {
  const QString path = DbFilePath(db);
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

void OpenOn(jetdb::Dataset& q, const jetdb::ConnectionPtr& conn, const QString& sql) {
  q.setConnection(conn);
  q.setSql(sql);
  q.open();
}

qlonglong Cents(double value) { return std::llround(RoundToDecimals(value, 2) * 100.0); }

}  // namespace

bool ReadFigureRows(const QString& db, const QString& year, const QString& month, QList<FigureRow>* out) {
  out->clear();
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from JDY_YM_Kmfz6"), false, QStringLiteral("0"),
                 QStringLiteral("z"), year.trimmed(), month.trimmed()))
    return false;
  try {
    auto text = [&q](const char* name) { return q->fieldByName(QLatin1String(name)).asString(); };
    auto number = [&q](const char* name) { return q->fieldByName(QLatin1String(name)).asFloat(); };
    for (q->first(); !q->eof(); q->next()) {
      FigureRow r;
      r.kjdm = text("kjdm");
      r.kjkmmc = text("kjkmmc");
      r.fzkmmc = text("fzkmmc");
      r.fzdm1 = text("fzdm1");
      r.fzkmsx = text("fzkmsx");
      r.kjsx = text("kjsx");
      r.kjlb = text("kjlb");
      r.kjfx = text("kjfx");
      r.ncJE = number("ncJE");
      r.jfjeYJ = number("jfjeYJ");
      r.dfjeYJ = number("dfjeYJ");
      r.jfjeLJ = number("jfjeLJ");
      r.dfjeLJ = number("dfjeLJ");
      r.jeYE = number("jeYE");
      r.ncSL = number("ncSL");
      r.jfslYJ = number("jfslYJ");
      r.dfslYJ = number("dfslYJ");
      r.jfslLJ = number("jfslLJ");
      r.dfslLJ = number("dfslLJ");
      r.slYE = number("slYE");
      out->append(r);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
  return true;
}

QStringList FigureKindCaptions(bool withMonthOpening) {
  QStringList out{QStringLiteral("年初余额"),
                  QStringLiteral("本月借方"),
                  QStringLiteral("本月贷方"),
                  QStringLiteral("本年借方累计"),
                  QStringLiteral("本年贷方累计"),
                  QStringLiteral("月末余额"),
                  QStringLiteral("本月借方减贷方"),
                  QStringLiteral("本月贷方减借方"),
                  QStringLiteral("本年借方累计减贷方累计"),
                  QStringLiteral("本年贷方累计减借方累计")};
  if (withMonthOpening) out << QStringLiteral("月初余额");
  return out;
}

Figure FigureOf(const FigureRow& r, int kind) {
  double a = 0, q = 0;
  switch (kind) {
    case 0:
      a = r.ncJE, q = r.ncSL;
      break;
    case 1:
      a = r.jfjeYJ, q = r.jfslYJ;
      break;
    case 2:
      a = r.dfjeYJ, q = r.dfslYJ;
      break;
    case 3:
      a = r.jfjeLJ, q = r.jfslLJ;
      break;
    case 4:
      a = r.dfjeLJ, q = r.dfslLJ;
      break;
    case 5:
      a = r.jeYE, q = r.slYE;
      break;
    case 6:
      a = r.jfjeYJ - r.dfjeYJ, q = r.jfslYJ - r.dfslYJ;
      break;
    case 7:
      a = r.dfjeYJ - r.jfjeYJ, q = r.dfslYJ - r.jfslYJ;
      break;
    case 8:
      a = r.jfjeLJ - r.dfjeLJ, q = r.jfslLJ - r.dfslLJ;
      break;
    case 9:
      a = r.dfjeLJ - r.jfjeLJ, q = r.dfslLJ - r.jfslLJ;
      break;
    case 10:
      // The month's opening: the month-end balance with the month's movements taken back.
      if (IsDebitSideText(r.kjfx))
        a = r.jeYE - r.jfjeYJ + r.dfjeYJ, q = r.slYE - r.jfslYJ + r.dfslYJ;
      else
        a = r.jeYE + r.jfjeYJ - r.dfjeYJ, q = r.slYE + r.jfslYJ - r.dfslYJ;
      break;
    default:
      break;
  }
  return {RoundToDecimals(a, 2), RoundToDecimals(q, 4)};
}

QString FigureText(double value, int decimals) {
  const double v = RoundToDecimals(value, decimals);
  if (v == 0 || !std::isfinite(v)) return {};
  return decimal15::plainText(v);
}

double CellValue(const QString& text) {
  QString t = text.trimmed();
  t.remove(QLatin1Char(','));
  double v = 0;
  if (t.isEmpty() || !decimal15::readNumber(t.toLatin1(), &v) || !std::isfinite(v)) return 0;
  return v;
}

QString SideText(const QString& kjfx) {
  return IsDebitSideText(kjfx) ? QStringLiteral("借") : QStringLiteral("贷");
}

QString RowLabel(int row) { return QString::number(row).rightJustified(4, QLatin1Char('0')); }

// ---------------------------------------------------------------- formulas

QString FormulaExpression(const QString& formula, const QString& sourceText) {
  const QString source = sourceText.trimmed();
  if (source.isEmpty()) return QStringLiteral("0");
  const QString upper = formula.toUpper();
  QString out;
  for (int i = 0; i < upper.size(); ++i) {
    if (upper.at(i) != QLatin1Char('A')) {
      out += upper.at(i);
      continue;
    }
    while (i + 1 < upper.size() && upper.at(i + 1) == QLatin1Char('A')) ++i;
    out += QLatin1Char('(') + source + QLatin1Char(')');
  }
  return out;
}

FormulaResult EvaluateFetchFormula(const QString& formula, const QString& sourceText, int decimals) {
  FormulaResult r;
  if (formula.trimmed().isEmpty()) return r;
  QString result;
  EvalArithmetic(FormulaExpression(formula, sourceText), result, r.error);
  if (!result.isEmpty()) {
    const QChar last = result.at(result.size() - 1);
    if (last == QLatin1Char('+') || last == QLatin1Char('-') || last == QLatin1Char('*') ||
        last == QLatin1Char('/'))
      result.chop(1);
  }
  double v = 0;
  if (!decimal15::readNumber(result.trimmed().toLatin1(), &v) || !std::isfinite(v)) v = 0;
  r.text = FigureText(v, decimals);
  return r;
}

bool FormulaKeyAllowed(QChar key) {
  if (key.isDigit() && key.unicode() < 0x80) return true;
  return QStringLiteral("Aa+-*/().\b\r\x1b").contains(key);
}

bool BasisKeyAllowed(QChar key) {
  if (key.isDigit() && key.unicode() < 0x80) return true;
  return QStringLiteral("-.\b").contains(key);
}

// ---------------------------------------------------------------- schemes

int NextSchemeNumber(const QList<int>& used) {
  for (int n = kLastSchemeNumber; n >= kFirstSchemeNumber; --n)
    if (!used.contains(n)) return n;
  return 0;
}

bool ReadSchemes(const QString& db, QList<FetchScheme>* out) {
  out->clear();
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from pzModelMcGL where (bh>=126) order by mc")))
    return false;
  try {
    for (q->first(); !q->eof(); q->next()) {
      FetchScheme s;
      s.bh = int(q->fieldByName(QStringLiteral("bh")).asInteger());
      s.mc = q->fieldByName(QStringLiteral("mc")).asString();
      bool ok = false;
      const int kind = q->fieldByName(QStringLiteral("py")).asString().trimmed().toInt(&ok);
      s.kind = ok && kind >= 0 && kind <= 9 ? kind : kMonthEndKind;
      s.side = q->fieldByName(QStringLiteral("wb")).asString().trimmed() == QLatin1String("0") ? 0 : 1;
      out->append(s);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
  return true;
}

bool ReadSchemeLines(const QString& db, int bh, QList<SchemeLine>* out) {
  out->clear();
  DbQuery q;
  if (!OpenQuery(q, db,
                 QStringLiteral("select * from pzModelDyGL where bh = ") + QString::number(bh) +
                     QStringLiteral(" order by id")))
    return false;
  try {
    for (q->first(); !q->eof(); q->next())
      out->append({q->fieldByName(QStringLiteral("kjdm")).asString(),
                   q->fieldByName(QStringLiteral("fzdm1")).asString(),
                   q->fieldByName(QStringLiteral("zy")).asString()});
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
  return true;
}

SchemeSave SaveScheme(const QString& db, const QString& name, int kind, int side,
                      const QList<SchemeLine>& lines, int* bh, QString* error) {
  const QString mc = name.trimmed().left(40);
  if (mc.isEmpty()) return SchemeSave::EmptyName;
  try {
    jetdb::ConnectionPtr conn = OpenSet(db);
    jetdb::Transaction tx(*conn);
    QList<int> used;
    {
      jetdb::Dataset heads;
      OpenOn(heads, conn, QStringLiteral("select bh, mc from pzModelMcGL where (bh>=126)"));
      for (heads.first(); !heads.eof(); heads.next()) {
        if (heads.fieldByName(QStringLiteral("mc")).asString().trimmed() == mc) return SchemeSave::Exists;
        used.append(int(heads.fieldByName(QStringLiteral("bh")).asInteger()));
      }
    }
    const int n = used.size() >= kMaxSchemes ? 0 : NextSchemeNumber(used);
    if (n == 0) return SchemeSave::Full;
    // The rows go in through datasets: the typed name and formulas never
    // become SQL text.
    jetdb::Dataset head;
    OpenOn(head, conn, QStringLiteral("select * from pzModelMcGL where (bh=-1)"));
    head.append();
    head.fieldByName(QStringLiteral("bh")).setAsInteger(n);
    head.fieldByName(QStringLiteral("mc")).setAsString(mc);
    head.fieldByName(QStringLiteral("py")).setAsString(QString::number(kind));
    head.fieldByName(QStringLiteral("wb")).setAsString(side == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    head.post();
    jetdb::Dataset rows;
    OpenOn(rows, conn, QStringLiteral("select * from pzModelDyGL where (bh=-1)"));
    for (const SchemeLine& l : lines) {
      rows.append();
      rows.fieldByName(QStringLiteral("bh")).setAsInteger(n);
      rows.fieldByName(QStringLiteral("kjdm")).setAsString(l.kjdm.left(20));
      rows.fieldByName(QStringLiteral("fzdm1")).setAsInteger(l.fzdm1.trimmed().toLongLong());
      rows.fieldByName(QStringLiteral("zy")).setAsString(l.formula.left(120));
      rows.post();
    }
    tx.commit();
    if (bh) *bh = n;
    return SchemeSave::Saved;
  } catch (const jetdb::Error& e) {
    if (error) *error = e.message();
    return SchemeSave::Failed;
  }
}

bool RenameScheme(const QString& db, int bh, const QString& name) {
  try {
    jetdb::ConnectionPtr conn = OpenSet(db);
    jetdb::Dataset head;
    OpenOn(
        head, conn,
        QStringLiteral("select * from pzModelMcGL where (bh=") + QString::number(bh) + QStringLiteral(")"));
    if (head.isEmpty()) return false;
    head.edit();
    head.fieldByName(QStringLiteral("mc")).setAsString(name.left(40));
    head.post();
    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
}

bool DeleteScheme(const QString& db, int bh) {
  const QString no = QString::number(bh);
  try {
    jetdb::ConnectionPtr conn = OpenSet(db);
    jetdb::Transaction tx(*conn);
    conn->execute(QStringLiteral("DELETE * FROM pzModelDyGL WHERE bh = ") + no);
    conn->execute(QStringLiteral("DELETE * FROM pzModelMcGL WHERE bh = ") + no);
    tx.commit();
    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
}

// ---------------------------------------------------------------- entry lines

pzsr::Line EntryLine(const EntryFill& f) {
  pzsr::Line l(pzsr::ColCount, QString());
  l[pzsr::ColZy] = f.zy;
  l[pzsr::ColKmMc] = f.kmmc;
  l[pzsr::ColFzMc] = f.fzmc;
  l[pzsr::ColKjdm] = f.kjdm;
  l[pzsr::ColKjsx] = f.kjsx;
  l[pzsr::ColFzdm1] = f.fzdm1;
  l[pzsr::ColFzsx] = f.fzsx;
  l[pzsr::ColMark] = QStringLiteral("*");
  l[pzsr::ColKjsxRead] = f.kjsx;
  l[pzsr::ColFzsxRead] = f.fzsx;
  l[pzsr::ColLb] = f.kjlb;
  l[pzsr::ColFx] = f.kjfx;
  l[f.debit ? pzsr::ColJfJe : pzsr::ColDfJe] = f.amount;
  l[f.debit ? pzsr::ColJfSl : pzsr::ColDfSl] = f.quantity;
  l[f.debit ? pzsr::ColJfDj : pzsr::ColDfDj] = f.price;
  return l;
}

QString PriceText(const QString& amount, const QString& quantity, const QString& kjsx, const QString& fzsx) {
  const QString sx = kjsx.trimmed();
  const bool priced =
      sx == QLatin1String("4") || sx == QLatin1String("14") || fzsx.trimmed() == QLatin1String("1");
  const double q = CellValue(quantity);
  if (!priced || q == 0) return QStringLiteral("0");
  return decimal15::plainText(RoundToDecimals(CellValue(amount) / q, 4));
}

// ---------------------------------------------------------------- allocation

bool Allocate(const QList<double>& sources, const QList<double>& bases, AllocMethod method,
              QList<qlonglong>* cents) {
  const int n = int(bases.size());
  *cents = QList<qlonglong>(n, 0);
  if (n == 0) return true;
  double total = 0;
  for (double b : bases) total += b;
  total = RoundToDecimals(total, 6);
  for (double source : sources) {
    const qlonglong s = Cents(source);
    if (s == 0) continue;
    QList<qlonglong> shares(n, 0);
    if (method == AllocMethod::Equal) {
      const qlonglong share = Cents(double(s) / 100.0 / n);
      for (int i = 0; i < n - 1; ++i) shares[i] = share;
      shares[n - 1] = s - qlonglong(n - 1) * share;
    } else {
      if (total == 0) {
        *cents = QList<qlonglong>(n, 0);
        return false;
      }
      qlonglong given = 0;
      for (int i = 0; i < n - 1; ++i) {
        shares[i] = Cents(double(s) / 100.0 * bases[i] / total);
        given += shares[i];
      }
      shares[n - 1] = s - given;
    }
    for (int i = 0; i < n; ++i) (*cents)[i] += shares[i];
  }
  return true;
}

QString CentsText(qlonglong cents) {
  if (cents == 0) return QStringLiteral("0");
  const qlonglong a = cents < 0 ? -cents : cents;
  QString t = QString::number(a / 100);
  const qlonglong frac = a % 100;
  if (frac != 0) {
    t += QLatin1Char('.') + QString::number(frac).rightJustified(2, QLatin1Char('0'));
    if (t.endsWith(QLatin1Char('0'))) t.chop(1);
  }
  return cents < 0 ? QLatin1Char('-') + t : t;
}

QString FirstNamePart(const QString& name) {
  const int blank = name.indexOf(QLatin1Char(' '));
  return blank < 0 ? name : name.left(blank + 1);
}

QString AllocationEntryText(const QString& fromName, const QString& toName) {
  return QStringLiteral("科目分配(") + FirstNamePart(fromName) + QStringLiteral("→") + FirstNamePart(toName) +
         QStringLiteral(")");
}

bool RowMatchesSearch(const QString& kjdm, const QString& kjkmmc, const QString& fzkmmc,
                      const QString& text) {
  const QString key = text.trimmed();
  if (key.isEmpty()) return true;
  return kjdm.contains(key, Qt::CaseInsensitive) || kjkmmc.contains(key, Qt::CaseInsensitive) ||
         fzkmmc.contains(key, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------- sorting

QList<int> SortOrder(const QStringList& texts, bool byValue) {
  QList<int> order;
  for (int i = 0; i < texts.size(); ++i) order.append(i);
  if (byValue) {
    QList<double> values;
    for (const QString& t : texts) values.append(CellValue(t));
    std::stable_sort(order.begin(), order.end(), [&values](int a, int b) { return values[a] < values[b]; });
  } else {
    QList<QByteArray> keys;
    for (const QString& t : texts) keys.append(gbk::encode(t));
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
  }
  return order;
}

}  // namespace fillaids
