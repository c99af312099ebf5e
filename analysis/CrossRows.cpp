#include "analysis/CrossRows.h"

#include <sqlite3.h>

#include <QSet>
#include <algorithm>
#include <cmath>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyUtils.h"
#include "foundation/widgets/MyToXls.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetTranslator.h"
#include "platform/db/JetValue.h"
#include "platform/db/SqliteStatement.h"
#include "platform/os/Gbk.h"
#include "platform/sheets/Worksheet.h"

// ---------------------------------------------------------------- cross table

namespace {

struct FigurePair {
  Units amount = 0, quantity = 0;
};

FigurePair figureOf(const BalanceRow& r, int figure) {
  switch (CrossFigure(figure)) {
    case CrossFigure::YearOpening:
      return {r.ncJE, r.ncSL};
    case CrossFigure::MonthEnd:
      return {r.jeYE, r.slYE};
    case CrossFigure::MonthDebit:
      return {r.jfjeYJ, r.jfslYJ};
    case CrossFigure::MonthCredit:
      return {r.dfjeYJ, r.dfslYJ};
    case CrossFigure::YearDebit:
      return {r.jfjeLJ, r.jfslLJ};
    case CrossFigure::YearCredit:
      return {r.dfjeLJ, r.dfslLJ};
  }
  return {};
}

// A quantity as the cross table shows it: rounded to 2 decimals.
QString quantity2Text(Units q) { return RoundedText(double(q) / 10000.0, 2); }

}  // namespace

QString CrossFigureCaption(int figure) {
  static const char* const captions[6] = {"年初余额", "月末余额", "借方月计",
                                          "贷方月计", "借方累计", "贷方累计"};
  return figure >= 0 && figure < 6 ? QString::fromUtf8(captions[figure]) : QString();
}

QString CrossFigureMenuText(int figure) {
  static const char* const items[6] = {"将本组切换为：年初余额数据",     "将本组切换为：月末余额数据",
                                       "将本组切换为：本月借方月计数据", "将本组切换为：本月贷方月计数据",
                                       "将本组切换为：本月借方累计数据", "将本组切换为：本月贷方累计数据"};
  return figure >= 0 && figure < 6 ? QString::fromUtf8(items[figure]) : QString();
}

QStringList CrossClassCaptions() {
  return {QStringLiteral("户头"), QStringLiteral("实物"), QStringLiteral("项目"),
          QStringLiteral("部门"), QStringLiteral("单位"), QStringLiteral("摊销或预提")};
}

bool InCrossClass(int classIndex, int bh) {
  switch (classIndex) {
    case 0:
      return bh == 1 || bh == 2;
    case 1:
      return bh == 3 || bh == 4;
    case 2:
      return bh == 5;
    case 3:
      return bh == 6;
    case 4:
      return bh == 7;
    case 5:
      return bh == 9;
  }
  return false;
}

CrossTable BuildCrossTable(const QList<BalanceRow>& all, int classIndex) {
  CrossTable t;
  if (all.isEmpty()) {
    t.state = 1;
    return t;
  }
  for (const BalanceRow& r : all)
    if (InCrossClass(classIndex, r.fzkmbh)) t.rows << r;
  if (t.rows.isEmpty()) {
    t.state = 2;
    return t;
  }
  // The query's order: account code, then item name.
  std::stable_sort(t.rows.begin(), t.rows.end(), [](const BalanceRow& a, const BalanceRow& b) {
    if (a.kjdm != b.kjdm) return a.kjdm < b.kjdm;
    return a.fzkmmc < b.fzkmmc;
  });
  t.state = 4;  // every row of a class carries an item
  QSet<QString> accountsSeen, itemsSeen;
  for (const BalanceRow& r : t.rows) {
    if (!accountsSeen.contains(r.kjkmmc.toLower())) {
      accountsSeen.insert(r.kjkmmc.toLower());
      t.accounts << r.kjkmmc;
    }
    if (!itemsSeen.contains(r.fzkmmc.toLower())) {
      itemsSeen.insert(r.fzkmmc.toLower());
      t.items << r.fzkmmc;
    }
  }
  // The system's sort: byte-wise in its code page (饼干 before 毛巾).
  SortStrings(t.items);
  return t;
}

QList<QStringList> CrossGridTexts(const CrossTable& t, int figure, bool itemsAsColumns, bool amountOnly) {
  const QStringList& cols = itemsAsColumns ? t.items : t.accounts;
  const QStringList& rowNames = itemsAsColumns ? t.accounts : t.items;
  const int nCols = 3 * int(cols.size()) + 2, nRows = int(rowNames.size()) + 3;
  QList<QStringList> g(nRows, QStringList(nCols));
  for (int c = 1; c < nCols; ++c) g[0][c] = QString::number(c);
  for (int r = 1; r < nRows; ++r) g[r][0] = QString::number(r);
  const QString label = CrossFigureCaption(figure) + QStringLiteral("金额");
  for (int k = 0; k < cols.size(); ++k) {
    g[1][3 * k + 3] = cols[k];
    if (amountOnly) g[1][3 * k + 4] = cols[k];
    g[2][3 * k + 2] = QStringLiteral("数量");
    g[2][3 * k + 3] = QStringLiteral("单价");
    g[2][3 * k + 4] = label;
  }
  for (int i = 0; i < rowNames.size(); ++i) g[i + 3][1] = rowNames[i];
  QHash<QString, int> accountAt, itemAt;
  for (int i = 0; i < t.accounts.size(); ++i) accountAt.insert(t.accounts[i], i);
  for (int i = 0; i < t.items.size(); ++i) itemAt.insert(t.items[i], i);
  for (const BalanceRow& r : t.rows) {
    // Only names that match a listed form byte for byte are filled.
    const auto a = accountAt.constFind(r.kjkmmc);
    const auto i = itemAt.constFind(r.fzkmmc);
    if (a == accountAt.constEnd() || i == itemAt.constEnd()) continue;
    const int row = (itemsAsColumns ? *a : *i) + 3;
    const int col = 3 * (itemsAsColumns ? *i : *a) + 2;
    const FigurePair f = figureOf(r, figure);
    const bool priced = f.amount != 0 && f.quantity != 0;
    g[row][col] = f.quantity != 0 ? quantity2Text(f.quantity) : QString();
    g[row][col + 1] = priced ? PriceText(f.amount, f.quantity, 2) : QString();
    g[row][col + 2] = f.amount != 0 ? AmountUnitsText(f.amount) : QString();
  }
  return g;
}

int CrossAmountColumn(int col) {
  if (col % 3 == 0) return col + 1;
  if (col % 3 == 2) return col + 2;
  return col;
}

QString CrossGroupName(const QList<QStringList>& grid, int col) {
  if (grid.size() < 2) return {};
  const int a = CrossAmountColumn(col);
  const QString name = grid[1].value(a);
  return name.isEmpty() ? grid[1].value(a - 1) : name;
}

void SwitchCrossGroup(const CrossTable& t, QList<QStringList>* grid, int col, int figure,
                      bool itemsAsColumns) {
  if (grid->size() < 3 || col < 2) return;
  const int a = CrossAmountColumn(col);
  if (a >= (*grid)[2].size()) return;
  (*grid)[2][a] = CrossFigureCaption(figure) + QStringLiteral("金额");
  const QString group = CrossGroupName(*grid, col);
  const QStringList& rowNames = itemsAsColumns ? t.accounts : t.items;
  // The group's ledger rows by the other name, read once: the last row of a
  // pair wins, as in the grid.
  QHash<QString, const BalanceRow*> lastOf;
  for (const BalanceRow& r : t.rows) {
    if ((itemsAsColumns ? r.fzkmmc : r.kjkmmc) != group) continue;
    lastOf.insert(itemsAsColumns ? r.kjkmmc : r.fzkmmc, &r);
  }
  for (int i = 0; i < rowNames.size(); ++i) {
    const BalanceRow* r = lastOf.value(rowNames[i]);
    if (!r) continue;
    const FigurePair f = figureOf(*r, figure);
    QStringList& row = (*grid)[i + 3];
    row[a - 2] = quantity2Text(f.quantity);
    row[a - 1] = f.amount != 0 && f.quantity != 0 ? PriceText(f.amount, f.quantity, 2) : QStringLiteral("0");
    row[a] = AmountUnitsText(f.amount);
  }
}

const BalanceRow* FindCrossPair(const CrossTable& t, const QString& account, const QString& item) {
  for (const BalanceRow& r : t.rows)
    if (r.kjkmmc == account && r.fzkmmc == item) return &r;
  return nullptr;
}

bool WriteCrossSheet(sheets::Worksheet* ws, const QList<QStringList>& grid, bool amountOnly,
                     const QString& setName, const QString& year, const QString& month) {
  if (!ws || grid.size() < 3) return false;
  using sheets::CellRange;
  using sheets::HAlign;
  const int cols = int(grid[0].size());
  const int last = cols;  // grid column c goes to sheet column c + 1
  const int n = int(grid.size()) + 2;
  ws->setColumnWidth(1, 1.5);
  ws->setColumnWidth(2, 30);
  if (last >= 3) ws->setColumnWidth(3, last, 11.5);
  if (amountOnly)
    for (int c = 3; c < last; ++c)
      if (c % 3 == 0 || c % 3 == 1) ws->setColumnWidth(c, 0);
  ws->setRowHeight(1, n, 20.15);
  ws->setRowHeight(1, 25);
  ws->setRowHeight(2, 8);
  const CellRange all(1, 1, n, last);
  ws->setFontName(all, QStringLiteral("宋体"));
  ws->setFontSize(all, 9);
  ws->setHorizontalAlignment(all, HAlign::Center);
  ws->setVerticalAlignment(all, sheets::VAlign::Center);
  const sheets::BorderLine thin{sheets::LineStyle::Thin, {}};
  ws->setBorder(CellRange(4, 2, n, last),
                sheets::BorderLeft | sheets::BorderRight | sheets::BorderTop | sheets::BorderBottom, thin);
  if (last >= 3) {
    ws->setHorizontalAlignment(CellRange(6, 3, n, last), HAlign::Right);
    ws->setNumberFormat(CellRange(6, 3, n, last), QStringLiteral("#,##0.00"));
  }
  ws->setWrapText(CellRange(6, 2, n, 2), true);
  bool ok = true;
  // Row 4: each group's name across its three cells.
  for (int k = 0; 3 * k + 4 < cols && ok; ++k) {
    const int priceCol = 3 * k + 3;
    QString name = grid[1].value(priceCol);
    if (name.isEmpty()) name = grid[1].value(priceCol + 1);
    ok = ws->setValue(4, priceCol, sheets::Value::text(name)) &&
         ws->merge(CellRange(4, priceCol, 4, priceCol + 2));
  }
  // Row 5: the labels; rows 6 on: the names and figures.
  for (int c = 1; c < cols && ok; ++c)
    if (!grid[2][c].isEmpty()) ok = ws->setValue(5, c + 1, sheets::Value::text(grid[2][c]));
  for (int r = 3; r < grid.size() && ok; ++r) {
    for (int c = 1; c < cols && ok; ++c) {
      const QString& text = grid[r][c];
      if (text.isEmpty()) continue;
      ok = c >= 2 ? ws->setNumber(r + 3, c + 1, text.toDouble())
                  : ws->setValue(r + 3, c + 1, sheets::Value::text(text));
    }
  }
  ok = ok && ws->setValue(1, 5, sheets::Value::text(QStringLiteral("科目交叉查询表")));
  ws->setFontSize(CellRange(1, 5), 16);
  ws->setBold(CellRange(1, 5), true);
  ok = ok && ws->setValue(3, 2, sheets::Value::text(QStringLiteral("账套名称：") + setName));
  ok = ok &&
       ws->setValue(3, 5, sheets::Value::text(year + QStringLiteral("年") + month + QStringLiteral("月.")));
  // The page setup may fail without harm.
  (void)ws->setPrintTitleRows(1, 5);
  ws->setCenterHorizontally(true);
  ws->setOrientation(sheets::Orientation::Landscape);
  (void)ws->setZoom(100);
  return ok;
}

QString CrossExportName(const QString& setName, const QString& year, const QString& month) {
  return setName + QStringLiteral("_") + year + QStringLiteral("年") + month +
         QStringLiteral("月_科目交叉查询表.xlsx");
}
