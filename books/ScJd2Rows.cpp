#include "books/ScJd2Rows.h"

#include <cmath>

#include "books/LedgerRows.h"
#include "platform/db/Dataset.h"
#include "platform/sheets/Worksheet.h"

namespace {

QString figure(double v, int places) {
  const QString t = RoundedText(v, places);
  return t == QLatin1String("0") ? QString() : t;
}

}  // namespace

SummaryStatement AccountSummaryQuery(SummaryLevel level, int year, int firstMonth, int lastMonth) {
  QString query = QStringLiteral("JD_YM_kmzz"), order = QStringLiteral(" kjdm,year,month ");
  if (level == SummaryLevel::Leaf) query = QStringLiteral("JD_YM_kmmx1");
  if (level == SummaryLevel::Item) {
    query = QStringLiteral("JD_YM_kmfz1");
    order = QStringLiteral(" kjdm,fzkmmc,year,month ");
  }
  return {
      QStringLiteral("select * from ") + query +
          QStringLiteral(" where ( month >= %1 and month <= %2) order by").arg(firstMonth).arg(lastMonth) +
          order,
      {QStringLiteral("0"), QStringLiteral("z"), QString::number(year)}};
}

QList<AccountSummaryRow> ReadAccountSummary(jetdb::Dataset& q, SummaryLevel level) {
  const bool item = level == SummaryLevel::Item;
  const int year = q.fieldIndex(QStringLiteral("year")), month = q.fieldIndex(QStringLiteral("month"));
  const int kjdm = q.fieldIndex(QStringLiteral("kjdm"));
  const int mc = q.fieldIndex(item ? QStringLiteral("kjkmmc") : QStringLiteral("mc"));
  const int fz = item ? q.fieldIndex(QStringLiteral("fzkmmc")) : -1;
  const int fzdm = item ? q.fieldIndex(QStringLiteral("fzdm1")) : -1;
  const int jf = q.fieldIndex(QStringLiteral("jfjeHJ")), df = q.fieldIndex(QStringLiteral("dfjeHJ"));
  const int jfsl = item ? q.fieldIndex(QStringLiteral("jfslHJ")) : -1;
  const int dfsl = item ? q.fieldIndex(QStringLiteral("dfslHJ")) : -1;
  const auto text = [&](int i) { return i < 0 ? QString() : q.field(i).asString().trimmed(); };
  const auto number = [&](int i) { return i < 0 ? 0.0 : q.field(i).asFloat(); };
  QList<AccountSummaryRow> rows;
  for (q.first(); !q.eof(); q.next()) {
    AccountSummaryRow r;
    r.year = text(year);
    r.month = text(month);
    r.kjdm = text(kjdm);
    r.mc = text(mc);
    r.fzkmmc = text(fz);
    r.fzdm1 = text(fzdm);
    r.jf = number(jf);
    r.df = number(df);
    r.jfsl = number(jfsl);
    r.dfsl = number(dfsl);
    rows << r;
  }
  return rows;
}

QStringList AccountSummaryTitles() {
  return {QStringLiteral("行号"),      QStringLiteral("年"),       QStringLiteral("月"),
          QStringLiteral("科目代码"),  QStringLiteral("科目名称"), QStringLiteral("辅助科目"),
          QStringLiteral("借方合计"),  QStringLiteral("贷方合计"), QStringLiteral("☆ 借方合计"),
          QStringLiteral("☆ 贷方合计")};
}

QList<QStringList> AccountSummaryGrid(const QList<AccountSummaryRow>& rows) {
  QList<QStringList> out;
  out.reserve(rows.size());
  for (const AccountSummaryRow& r : rows)
    out << QStringList{QString::number(out.size() + 1),
                       r.year,
                       r.month,
                       r.kjdm,
                       r.mc,
                       r.fzkmmc,
                       figure(r.jf, 2),
                       figure(r.df, 2),
                       figure(r.jfsl, 4),
                       figure(r.dfsl, 4)};
  return out;
}

SummarySums AccountSummarySums(const QList<AccountSummaryRow>& rows) {
  long long jf = 0, df = 0;
  for (const AccountSummaryRow& r : rows) {
    jf += std::llround(r.jf * 100);
    df += std::llround(r.df * 100);
  }
  return {RoundedText(double(jf) / 100, 2), RoundedText(double(df) / 100, 2)};
}

QString VoucherCountSql(int year, int firstMonth, int lastMonth) {
  return QStringLiteral(
             "select count(*) as pzhSum, sum(fjsMax) as fjsSum from (select year, month, pzh, max(fjs) as "
             "fjsMax from pzGL where (year = %1) and (month >= %2) and (month <= %3) group by year, month, "
             "pzh) "
             "as a")
      .arg(year)
      .arg(firstMonth)
      .arg(lastMonth);
}

QString SummaryPeriodText(const QString& year, const QString& firstMonth, const QString& lastMonth,
                          const VoucherCount& count) {
  return year + QStringLiteral("年") + firstMonth + QStringLiteral("月－－") + lastMonth +
         QStringLiteral("月；") + QStringLiteral("凭证数：") + count.vouchers + QStringLiteral("；附件数：") +
         count.attachments;
}

void WriteAccountSummarySheet(sheets::Worksheet* ws, const QList<QStringList>& grid, SummaryLevel level,
                              bool quantities, const QString& unitName, const QString& periodText) {
  using sheets::CellRange;
  const int n = int(grid.size()) + 4;  // the total row
  const double widths[] = {1, 3, 3.5, 2.75, 8, 22, 20};
  for (int c = 1; c <= 7; ++c) ws->setColumnWidth(c, widths[c - 1]);
  ws->setColumnWidth(8, 11, 11.5);
  ws->setRowHeight(1, n, 23.25);
  ws->setRowHeight(1, 25);
  ws->setRowHeight(2, 23.25);
  ws->setRowHeight(3, 15);
  const CellRange all(1, 2, n, 11);
  ws->setFontName(all, QStringLiteral("宋体"));
  ws->setFontSize(all, 9);
  ws->setHorizontalAlignment(all, sheets::HAlign::Left);
  ws->setVerticalAlignment(all, sheets::VAlign::Center);
  ws->setHorizontalAlignment(CellRange(4, 2, 4, 11), sheets::HAlign::Center);
  ws->setBorder(CellRange(4, 2, n, 11), sheets::BorderAll, {sheets::LineStyle::Thin, {}});
  ws->setHorizontalAlignment(CellRange(5, 8, n, 11), sheets::HAlign::Right);
  ws->setNumberFormat(CellRange(5, 8, n, 11), QStringLiteral("#,##0.00"));
  ws->setHorizontalAlignment(CellRange(5, 2, n, 4), sheets::HAlign::Center);
  ws->setWrapText(CellRange(5, 6, n, 7), true);
  ws->setText(3, 2, QStringLiteral("单位名称：") + unitName);
  ws->setText(2, 6, periodText);
  ws->setHorizontalAlignment(CellRange(2, 6, 2, 6), sheets::HAlign::Center);
  for (int r = 0; r < grid.size(); ++r) {
    const QStringList& t = grid[r];
    for (int c = 0; c < t.size() && c < kSummaryColumns; ++c) {
      // The code stays text, whatever digits it has.
      const QString cell = c == 3 && r > 0 ? QStringLiteral("'") + t[c] : t[c];
      ws->setText(r + 4, c + 2, cell);
    }
  }
  ws->setText(n, 6, QStringLiteral("　　合　　计"));
  for (const char* col : {"H", "I", "J", "K"}) {
    const QString c = QLatin1String(col);
    ws->setFormula(n, 8 + (col[0] - 'H'),
                   QStringLiteral("=sum(") + c + QStringLiteral("5:") + c + QString::number(n - 1) +
                       QStringLiteral(")"));
  }
  const bool item = level == SummaryLevel::Item;
  const int titleCol = item && quantities ? 7 : 6;
  ws->setText(1, titleCol, QStringLiteral("科目汇总表"));
  const CellRange title(1, titleCol, 1, titleCol);
  ws->setFontSize(title, 16);
  ws->setBold(title, true);
  if (titleCol == 6) ws->setHorizontalAlignment(title, sheets::HAlign::Center);
  if (!item) ws->setColumnWidth(7, 0);
  if (!(item && quantities)) ws->setColumnWidth(10, 11, 0);
  // Each page setting on its own; one that fails leaves the others.
  ws->setPrintTitleRows(1, 4);
  ws->setCenterHorizontally(true);
  ws->setZoom(100);
}
