#include "vouchers/PzSrLines.h"

#include "foundation/AmountText.h"
#include "foundation/MyStrUtils.h"
#include "foundation/MyUtils.h"
#include "platform/db/JetValue.h"
#include "platform/os/Decimal15.h"

namespace pzsr {

namespace {

const QString kZero = QStringLiteral("0");

QString t(const Line& line, int col) { return col < line.size() ? line[col].trimmed() : QString(); }

bool isZeroText(const QString& s) {
  return s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("0.0") || s == QLatin1String("0.00");
}

bool quantityAttribute(const QString& sx) { return sx == QLatin1String("4") || sx == QLatin1String("14"); }

}  // namespace

void PadLine(Line& line) {
  while (line.size() < ColCount) line.append(QString());
}

double CellNumber(const QString& text) {
  double v = 0;
  if (!jetdb::parseNumber(text.trimmed(), &v)) return 0;
  return v;
}

QString NumberCellText(double value) { return jetdb::numberText(value == 0 ? 0.0 : value); }

QString AmountDisplayText(const QString& text) { return FormatAmountText(text.trimmed(), 2); }

QString LineAmountText(const QString& text) {
  const QString shown = AmountDisplayText(text);
  return shown == QLatin1String("0.00") ? QString() : shown;
}

void NormalizeLineCells(Line& line) {
  PadLine(line);
  for (int c : {ColJfJe, ColDfJe, ColKjsx, ColFzdm1, ColFzsx, ColFzdm2, ColJfSl, ColJfDj, ColDfSl, ColDfDj})
    if (line[c].trimmed().isEmpty()) line[c] = kZero;
}

bool LineNeedsDetail(Line& line) {
  NormalizeLineCells(line);
  const QString sx = t(line, ColKjsx);
  return sx == QLatin1String("14") || sx == QLatin1String("4") || sx == QLatin1String("2") ||
         t(line, ColFzsx) == QLatin1String("1");
}

bool IsCellValid(int col, Line& line) {
  PadLine(line);
  switch (col) {
    case ColZy:
      return true;
    case ColKmMc:
      return !t(line, ColKmMc).isEmpty() && !t(line, ColKjdm).isEmpty();
    case ColFzMc: {
      const QString sx = line[ColKjsx];
      if (sx == kZero) return true;
      if (sx <= kZero) return false;
      return line[ColFzdm1] != kZero && !t(line, ColFzMc).isEmpty();
    }
    case ColJfJe:
    case ColDfJe: {
      for (int c : {ColDfJe, ColJfJe}) {
        const QString s = t(line, c);
        if (s == QLatin1String("-") || s == QLatin1String("+")) line[c] = QStringLiteral("0.00");
      }
      const double d = CellNumber(line[ColJfJe]), c = CellNumber(line[ColDfJe]);
      const bool n = LineNeedsDetail(line);
      const bool j =
          n && line[ColKjsx] == QLatin1String("2") && line[ColFzsx] == kZero && line[ColFzdm2] != kZero;
      if (col == ColJfJe)
        return !n || j || (d == 0 && line[ColJfSl] == kZero) ||
               (d != 0 && CheckUnitPriceText(line[ColJfSl], line[ColJfDj], line[ColJfJe])) ||
               (d != 0 && line[ColBz] == QLatin1String("1"));
      return !n || j || d != 0 ||
             (c != 0 && CheckUnitPriceText(line[ColDfSl], line[ColDfDj], line[ColDfJe])) ||
             (c != 0 && line[ColBz] == QLatin1String("1"));
    }
    default:
      return false;
  }
}

Totals SumLines(const QList<Line>& lines) {
  Totals s;
  for (const Line& l : lines) {
    s.debit = RoundToDecimals(s.debit + CellNumber(t(l, ColJfJe)), 2);
    s.credit = RoundToDecimals(s.credit + CellNumber(t(l, ColDfJe)), 2);
  }
  return s;
}

VoucherTotals SumVoucherLines(const QList<Line>& lines, bool governmentRules) {
  QList<Line> financial, budget;
  for (const Line& l : lines) (governmentRules && BudgetLine(l) ? budget : financial).append(l);
  return {SumLines(financial), SumLines(budget)};
}

QString DifferenceText(const Totals& totals) {
  if (totals.debit == totals.credit) return {};
  return QStringLiteral("借贷差＝") +
         AmountDisplayText(NumberCellText(RoundToDecimals(totals.debit - totals.credit, 2)));
}

BalanceFill AutoBalanceAmounts(const Line& line, const Totals& totals) {
  BalanceFill fill;
  const double d = totals.debit - totals.credit;
  const double e = d > 0 ? RoundToDecimals(d, 2) : 0;
  const double f = d <= 0 ? RoundToDecimals(totals.credit - totals.debit, 2) : 0;
  if (totals.debit == totals.credit) return fill;
  if (!isZeroText(t(line, ColJfJe)) || !isZeroText(t(line, ColDfJe))) return fill;
  if (!line.value(ColKjsx).isEmpty() && !line.value(ColFzdm1).isEmpty()) return fill;
  double credit = e, debit = f;
  const QString lb = line.value(ColLb);
  if (lb == QLatin1String("3") && debit != 0) {
    credit = -debit;
    debit = 0;
  } else if (lb == QLatin1String("5") && credit != 0) {
    debit = -credit;
    credit = 0;
  }
  fill.apply = true;
  fill.debit = NumberCellText(debit);
  fill.credit = NumberCellText(credit);
  return fill;
}

SpaceMove ApplySpace(Line& line, int col, const Totals& totals) {
  PadLine(line);
  const double d = CellNumber(line[ColJfJe]), c = CellNumber(line[ColDfJe]);
  if (col == ColJfJe && d != 0 && c == 0) {
    line[ColDfJe] = line[ColJfJe];
    line[ColDfSl] = line[ColJfSl];
    line[ColDfDj] = line[ColJfDj];
    line[ColJfJe] = line[ColJfSl] = line[ColJfDj] = kZero;
    return SpaceMove::ToCredit;
  }
  if (col == ColDfJe && d == 0 && c != 0) {
    line[ColJfJe] = line[ColDfJe];
    line[ColJfSl] = line[ColDfSl];
    line[ColJfDj] = line[ColDfDj];
    line[ColDfJe] = line[ColDfSl] = line[ColDfDj] = kZero;
    return SpaceMove::ToDebit;
  }
  if ((col == ColJfJe || col == ColDfJe) && d == 0 && c == 0) {
    line[col] = NumberCellText(col == ColJfJe ? RoundToDecimals(totals.credit - totals.debit, 2)
                                              : RoundToDecimals(totals.debit - totals.credit, 2));
    return SpaceMove::Balance;
  }
  return SpaceMove::None;
}

void ClearOtherSide(Line& line, int col) {
  PadLine(line);
  if (col == ColJfJe)
    for (int c : {ColDfJe, ColDfSl, ColDfDj}) line[c].clear();
  else if (col == ColDfJe)
    for (int c : {ColJfJe, ColJfSl, ColJfDj}) line[c].clear();
}

QString TypedAccountKey(const QString& cellText) {
  const QString key = Left(cellText, 20).trimmed().toLower();
  if (key.isEmpty() || key.at(0).unicode() > 0x7f) return {};
  return key;
}

QList<int> FindTypedAccounts(const QList<CachedAccount>& accounts, const QString& key) {
  QList<int> found;
  if (key.isEmpty()) return found;
  for (int i = 0; i < accounts.size(); ++i) {
    const CachedAccount& a = accounts[i];
    if (a.dm.trimmed().compare(key, Qt::CaseInsensitive) == 0 ||
        a.py.trimmed().compare(key, Qt::CaseInsensitive) == 0 ||
        a.wb.trimmed().compare(key, Qt::CaseInsensitive) == 0)
      found.append(i);
  }
  return found;
}

int FindTypedAccount(const QList<CachedAccount>& accounts, const QString& key) {
  const QList<int> found = FindTypedAccounts(accounts, key);
  return found.isEmpty() ? -1 : found.first();
}

void PutAccount(Line& line, const QString& dm, const QString& sx, const QString& lb, const QString& fx,
                const QString& mc) {
  PadLine(line);
  for (int c = ColKmMc; c <= ColBz; ++c) line[c].clear();
  for (int c = ColFzdm2Mc; c <= ColFx; ++c) line[c].clear();
  line[ColKjdm] = dm;
  line[ColKjsx] = sx;
  line[ColKjsxRead] = sx;
  line[ColLb] = lb;
  line[ColFx] = fx;
  line[ColKmMc] = mc;
}

void PutItem(Line& line, const QString& id, const QString& sx, const QString& mc) {
  PadLine(line);
  line[ColFzdm1] = id;
  line[ColFzsx] = sx;
  line[ColFzMc] = mc;
  for (int c : {ColFzdm2, ColQtxx1, ColQtxx2, ColBz, ColFzdm2Mc}) line[c].clear();
  line[ColFzsxRead] = sx;
}

bool DropStaleItem(Line& line) {
  PadLine(line);
  const QString cur = line[ColKjsx];
  if (!(line[ColKjsxRead] > kZero && (cur == kZero || cur.isEmpty()))) return false;
  line[ColFzdm1] = kZero;
  line[ColFzsx] = kZero;
  line[ColFzMc].clear();
  for (int c = ColJfSl; c <= ColDfDj; ++c) line[c] = kZero;
  line[ColBz].clear();
  return true;
}

int RefusedLineForAdd(const QList<Line>& lines, QString* message) {
  for (int i = 0; i < lines.size(); ++i) {
    const QString code = t(lines[i], ColKjdm), name = t(lines[i], ColKmMc);
    const QString head =
        QStringLiteral("第") + QString::number(i + 1) + QStringLiteral("行非法！") + QStringLiteral("\n\n");
    if (code.isEmpty() && !name.isEmpty()) {
      if (message)
        *message = head + QStringLiteral(
                              "输入会计科目代码(或拼音码/五笔码)后请回车，\n\n这样会计科目名称才能出现！");
      return i;
    }
    if (code.isEmpty() && name.isEmpty()) {
      if (message)
        *message =
            head + QStringLiteral("该行的会计科目为空！\n\n如果不需要，请删除该空行；否则请完整输入。");
      return i;
    }
  }
  return -1;
}

bool CellWarning(int col, const Line& line, int lineRows) {
  const QString sx = line.value(ColKjsx), id = line.value(ColFzdm1);
  switch (col) {
    case ColFzMc:
      return (sx > kZero && !(id > kZero)) || (!(sx > kZero) && id > kZero);
    case ColKmMc:
      return lineRows > 1 && line.value(ColKmMc).isEmpty();
    case ColJfJe:
    case ColDfJe: {
      const bool needs = quantityAttribute(sx) || line.value(ColFzsx) == QLatin1String("1");
      if (!needs || line.value(ColBz).trimmed() == QLatin1String("1")) return false;
      const int sl = col == ColJfJe ? ColJfSl : ColDfSl, dj = col == ColJfJe ? ColJfDj : ColDfDj;
      return line.value(col) > kZero && !CheckUnitPriceText(line.value(sl), line.value(dj), line.value(col));
    }
    default:
      return false;
  }
}

bool BudgetLine(const Line& line) {
  const QString lb = line.value(ColLb);
  return lb.size() == 2 && lb.startsWith(QLatin1Char('1'));
}

QString ItemClassOfAttribute(const QString& attribute) {
  const QString a = attribute.trimmed();
  if (a == QLatin1String("2")) return QStringLiteral("1");
  if (a == QLatin1String("4")) return QStringLiteral("3");
  if (a == QLatin1String("14")) return QStringLiteral("13");
  return a;
}

QString BrowseUsageMessage() {
  return QStringLiteral(
      "若要查询一笔　凭证，直接输入：年、月、凭证号，再回车即可。\n\n若要输入新的　凭证，需要先点击【新增一笔"
      "】按钮。\n\n若"
      "要修改、删除凭证，需要先输入要修改或删除的：年、月、凭证号，\n　　　　　　　　　　再点击【修改本笔】或"
      "【删除本笔】按钮。");
}

QString NoAttributeMessage() {
  return QStringLiteral(
      "对应的会计科目没有属性，所以无法选择辅助科目。\r\r\r如果需要核算到辅助科目，\r需先在 "
      "[基础设置]－[会计科目设置] "
      "里对会计科目设置某种属性，\r\r　　如：[单位]"
      "，\r\r才能在辅助科目栏选择一个具体的辅助科目，\r\r　　如：甲公司");
}

QString RowDragMessage() {
  return QStringLiteral(
      "●全部拖动排序后，须再点击【修改本笔】及【保存】按钮才能生效！\r\r●或者采用另一种方法：\r　先点击【修改"
      "本笔】、再全部"
      "拖动排序后、最后再点击【保存】，\r　采用本方法就不会每次拖动都进行提示。\r\r●注：\r　上述方法仅对 "
      "[原始排序] "
      "有效，而对 [先借后贷排序] 无效，详见：\r　[其他功能]－[运行参数设置] 之凭证排序部分。");
}

}  // namespace pzsr
