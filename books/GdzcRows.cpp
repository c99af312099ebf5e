#include "books/GdzcRows.h"

#include <QColor>
#include <cmath>

#include "books/LedgerRows.h"
#include "platform/db/Dataset.h"
#include "platform/os/Decimal15.h"
#include "platform/sheets/Worksheet.h"

namespace {

qint64 Cents(double v) { return std::isfinite(v) ? std::llround(v * 100) : 0; }
QString CentsText(qint64 c) { return RoundedText(double(c) / 100, 2); }
QString Money(double v) { return RoundedText(v, 2); }
QString Four(double v) { return RoundedText(v, 4); }
// A stored setting as its plain number.
QString Plain(double v) { return std::isfinite(v) ? decimal15::plainText(v) : QString(); }

QString Text(jetdb::Dataset& q, const char* name) {
  jetdb::Field f = q.findField(QLatin1String(name));
  return f.isValid() ? f.asString().trimmed() : QString();
}
double Number(jetdb::Dataset& q, const char* name) {
  jetdb::Field f = q.findField(QLatin1String(name));
  return f.isValid() ? f.asFloat() : 0;
}
qint64 Integer(jetdb::Dataset& q, const char* name) {
  jetdb::Field f = q.findField(QLatin1String(name));
  return f.isValid() ? f.asInteger() : 0;
}

// An asset's year depreciation as the detail views show it: the year's
// credits when it has any row, else its accumulated depreciation's change.
qint64 AssetYearCents(const GdzcAsset& a, const QHash<qint64, qint64>& yearCents) {
  const auto it = yearCents.constFind(a.id);
  return it != yearCents.cend() ? it.value() : Cents(a.jeYE13) - Cents(a.ncJE13);
}

void Number0(QList<QStringList>& rows) {
  for (int i = 0; i < rows.size(); ++i) rows[i][0] = QString::number(i + 1);
}

}  // namespace

QString GdzcNoAssetText() {
  return QStringList{QStringLiteral("▲该账套未设置固定资产属性，或设置不符合要求，"),
                     QStringLiteral("　故无法自动计提折旧、没有固定资产盘存表、明细账等。"),
                     QString(),
                     QStringLiteral("▲固定资产的完整使用流程请见："),
                     QString(),
                     QStringLiteral("　[基础设置]－[会计科目与辅助科目设置]界面上的"),
                     QString(),
                     QStringLiteral("　[如何启用固定资产功能？]"),
                     QString()}
      .join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- inventory

QStringList GdzcCategoryTitles() {
  return {QStringLiteral("行号"),      QStringLiteral("科目代码"), QStringLiteral("科目名称"),
          QStringLiteral("总原值"),    QStringLiteral("累计折旧"), QStringLiteral("净值"),
          QStringLiteral("本年折旧额")};
}

QStringList GdzcDetailTitles() {
  return {QStringLiteral("行号"),
          QStringLiteral("科目代码"),
          QStringLiteral("科目名称"),
          QStringLiteral("资产名称"),
          QStringLiteral("计量单位"),
          QStringLiteral("数量"),
          QStringLiteral("单价"),
          QStringLiteral("总原值"),
          QStringLiteral("累计折旧"),
          QStringLiteral("净值"),
          QStringLiteral("净值-残值"),
          QStringLiteral("备注"),
          QStringLiteral("本月折旧额"),
          QStringLiteral("本年折旧额"),
          QStringLiteral("开始折旧年月"),
          QStringLiteral("月折旧额[1台设备]"),
          QStringLiteral("预计残值[1台设备]"),
          QStringLiteral("折旧费计入的科目"),
          QStringLiteral("资产编号"),
          QStringLiteral("资产类别"),
          QStringLiteral("生产厂家"),
          QStringLiteral("购买年"),
          QStringLiteral("购买月"),
          QStringLiteral("预计使用年限"),
          QStringLiteral("使用部门"),
          QStringLiteral("使用状态")};
}

QString GdzcMonthTitle(int year, int month) {
  return QString::number(year) + QStringLiteral("年") + QString::number(month) + QStringLiteral("月折旧额");
}

QString GdzcYearTitle(int year, int month) {
  return QString::number(year) + QStringLiteral("年1至") + QString::number(month) +
         QStringLiteral("月折旧额");
}

QString GdzcAssetSql(GdzcView view, bool showZero) {
  if (view == GdzcView::Category) return QStringLiteral("select * from gdzc_JDY_YM_52 ");
  if (showZero) return QStringLiteral("select * from gdzc_JDY_YM_51 ");
  return QStringLiteral("select * from gdzc_JDY_YM_51 where (jeYE>0) and (jeYE_netV>0)");
}

QString GdzcMonthDepreciationSql(int year, int month) {
  return QStringLiteral(
             "SELECT [year], [month], [kjdm],[kjsx], [fzdm1], sum([jfJE]) AS jf, sum([dfJE]) AS df FROM pzGL "
             "WHERE ([year]=%1) and ([month]=%2) and ([kjsx]=13) GROUP BY "
             "[year],[month],[kjdm],[kjsx],[fzdm1] ")
      .arg(year)
      .arg(month);
}

QString GdzcYearDepreciationSql(int year, int month) {
  return QStringLiteral(
             "SELECT [year], [kjdm], [kjsx], [fzdm1], sum([jf]) AS jf, sum([df]) AS df FROM (SELECT [year], "
             "[kjdm], [kjsx], [fzdm1], [jfJE] AS jf, [dfJE] AS df FROM pzGL WHERE ([year]=%1) and "
             "([month]<=%2) and ([kjsx]=13) UNION ALL SELECT [year], [kjdm], [kjsx], [fzdm1], [jfjeLJ] AS "
             "jf, "
             "[dfjeLJ] AS df FROM yeGL WHERE ([year]=%1) and ([month]<=%2) and ([kjsx]=13)) AS t GROUP BY "
             "[year], [kjdm], [kjsx], [fzdm1]")
      .arg(year)
      .arg(month);
}

QList<GdzcAsset> ReadGdzcAssets(jetdb::Dataset& q) {
  QList<GdzcAsset> out;
  for (q.first(); !q.eof(); q.next()) {
    GdzcAsset a;
    a.id = Integer(q, "fzkmID");
    a.kjdm = Text(q, "kjdm");
    a.kjkmmc = Text(q, "kjkmmc");
    a.mc = Text(q, "mc");
    a.dwmc = Text(q, "dwmc");
    a.bz = Text(q, "bz");
    a.slYE = Number(q, "slYE");
    a.jeYE = Number(q, "jeYE");
    a.jeYE13 = Number(q, "jeYE13");
    a.ncJE13 = Number(q, "ncJE13");
    a.jeYE_netV = Number(q, "jeYE_netV");
    a.perMonth = Number(q, "f_per_per");
    a.residual = Number(q, "f_resi_v");
    a.f_y1 = Text(q, "f_y1");
    a.f_m1 = Text(q, "f_m1");
    a.f_kjdm = Text(q, "f_kjdm");
    a.f_fzdm1 = Text(q, "f_fzdm1");
    a.f_no = Text(q, "f_no");
    a.f_lb = Text(q, "f_lb");
    a.f_firm = Text(q, "f_firm");
    a.f_buy_y = Text(q, "f_buy_y");
    a.f_buy_m = Text(q, "f_buy_m");
    a.f_use_y = Text(q, "f_use_y");
    a.f_depart = Text(q, "f_depart");
    a.f_status = Text(q, "f_status");
    out << a;
  }
  return out;
}

QList<GdzcCategory> ReadGdzcCategories(jetdb::Dataset& q) {
  QList<GdzcCategory> out;
  for (q.first(); !q.eof(); q.next()) {
    GdzcCategory c;
    c.kjdm = Text(q, "kjdm");
    c.kjkmmc = Text(q, "kjkmmc");
    c.jeYE_yz = Number(q, "jeYE_yz");
    c.jeYE_zj = Number(q, "jeYE_zj");
    c.jeYE_jz = Number(q, "jeYE_jz");
    out << c;
  }
  return out;
}

QHash<qint64, qint64> ReadDepreciationByItem(jetdb::Dataset& q) {
  QHash<qint64, qint64> out;
  for (q.first(); !q.eof(); q.next()) out[Integer(q, "fzdm1")] += Cents(Number(q, "df"));
  return out;
}

GdzcTable GdzcDetailTable(const QList<GdzcAsset>& assets, const QHash<qint64, qint64>& monthCents,
                          const QHash<qint64, qint64>& yearCents) {
  GdzcTable t;
  qint64 qty = 0, cost = 0, dep = 0, net = 0, month = 0, year = 0;  // quantities in 1/10000
  for (const GdzcAsset& a : assets) {
    QStringList r;
    r.reserve(kGdzcDetailColumns);
    const bool counted = a.slYE != 0;
    const auto m = monthCents.constFind(a.id);
    const qint64 y = AssetYearCents(a, yearCents);
    QString fz = a.f_kjdm;
    if (!a.f_fzdm1.isEmpty() && a.f_fzdm1 != QStringLiteral("0")) fz += QStringLiteral("_") + a.f_fzdm1;
    r << QString() << a.kjdm << a.kjkmmc << a.mc << a.dwmc << Four(a.slYE)
      << (counted ? Money(a.jeYE / a.slYE) : QStringLiteral("0")) << Money(a.jeYE) << Money(a.jeYE13)
      << Money(a.jeYE_netV)
      << (counted ? CentsText(Cents(a.jeYE_netV) - Cents(a.slYE * a.residual)) : QStringLiteral("0")) << a.bz
      << (m != monthCents.cend() ? CentsText(m.value()) : QString()) << CentsText(y)
      << a.f_y1 + QString(QStringLiteral("00") + a.f_m1).right(2) << Plain(a.perMonth) << Plain(a.residual)
      << fz << a.f_no << a.f_lb << a.f_firm << a.f_buy_y << a.f_buy_m << a.f_use_y << a.f_depart
      << a.f_status;
    t.rows << r;
    t.ids << a.id;
    qty += std::llround(a.slYE * 10000);
    cost += Cents(a.jeYE);
    dep += Cents(a.jeYE13);
    net += Cents(a.jeYE_netV);
    if (m != monthCents.cend()) month += m.value();
    year += y;
  }
  if (assets.size() >= 2) {
    QStringList total(kGdzcDetailColumns);
    total[3] = QString::fromUtf8(kGdzcTotalText);
    total[5] = RoundedText(double(qty) / 10000, 4);
    total[6] = qty != 0 ? RoundedText((double(cost) / 100) / (double(qty) / 10000), 4) : QStringLiteral("0");
    total[7] = CentsText(cost);
    total[8] = CentsText(dep);
    total[9] = CentsText(net);
    total[12] = CentsText(month);
    total[13] = CentsText(year);
    t.rows.prepend(total);
    t.ids.prepend(0);
  }
  Number0(t.rows);
  return t;
}

GdzcTable GdzcCategoryTable(const QList<GdzcCategory>& categories, const QList<GdzcAsset>& assets,
                            const QHash<qint64, qint64>& yearCents) {
  QHash<QString, qint64> yearOf;
  for (const GdzcAsset& a : assets) yearOf[a.kjdm] += AssetYearCents(a, yearCents);
  GdzcTable t;
  qint64 cost = 0, dep = 0, net = 0, year = 0;
  for (const GdzcCategory& c : categories) {
    const qint64 y = yearOf.value(c.kjdm);
    t.rows << QStringList{QString(),        c.kjdm,           c.kjkmmc,    Money(c.jeYE_yz),
                          Money(c.jeYE_zj), Money(c.jeYE_jz), CentsText(y)};
    t.ids << 0;
    cost += Cents(c.jeYE_yz);
    dep += Cents(c.jeYE_zj);
    net += Cents(c.jeYE_jz);
    year += y;
  }
  if (!categories.isEmpty()) {
    t.rows.prepend({QString(), QString(), QString::fromUtf8(kGdzcTotalText), CentsText(cost), CentsText(dep),
                    CentsText(net), CentsText(year)});
    t.ids.prepend(0);
  }
  Number0(t.rows);
  return t;
}

QString GdzcInventoryExportName(const QString& setName, GdzcView view, const QString& year,
                                const QString& month) {
  const QString kind = view == GdzcView::Category ? QStringLiteral("（类别）")
                       : view == GdzcView::Detail ? QStringLiteral("（明细）")
                                                  : QStringLiteral("（类别加明细）");
  return setName.trimmed() + QStringLiteral("_固定资产盘存表") + kind + QStringLiteral("_") + year +
         QStringLiteral("_") + month + QStringLiteral(".xlsx");
}

// ---------------------------------------------------------------- ledger

QString GdzcLedgerSql(int firstMonth, int lastMonth) {
  return QStringLiteral("select * from gdzc_mx1 where (month>=%1) and (month<=%2)")
      .arg(firstMonth)
      .arg(lastMonth);
}

QList<GdzcLedgerRow> ReadGdzcLedgerRows(jetdb::Dataset& q) {
  QList<GdzcLedgerRow> out;
  if (q.isEmpty()) return out;
  const char* const names[] = {"fzdm1",   "kjsx", "year", "month", "day",  "flag", "pzh",
                               "XhinPzh", "fjs",  "zy",   "jfsl",  "jfdj", "jfje", "dfsl",
                               "dfdj",    "dfje", "yesl", "yedj",  "yeje"};
  int at[19];
  for (int i = 0; i < 19; ++i) at[i] = q.fieldIndex(QLatin1String(names[i]));
  auto f = [&](int i) { return at[i] < 0 ? jetdb::Field() : q.field(at[i]); };
  auto n = [&](int i) { return at[i] < 0 ? 0.0 : f(i).asFloat(); };
  auto k = [&](int i) { return at[i] < 0 ? 0 : int(f(i).asInteger()); };
  for (q.first(); !q.eof(); q.next()) {
    GdzcLedgerRow r;
    r.fzdm1 = at[0] < 0 ? 0 : f(0).asInteger();
    r.kjsx = k(1);
    r.year = k(2);
    r.month = k(3);
    r.day = k(4);
    r.flag = k(5);
    r.pzh = k(6);
    r.xh = k(7);
    r.fjs = k(8);
    r.zy = at[9] < 0 ? QString() : f(9).asString();
    r.jfsl = n(10);
    r.jfdj = n(11);
    r.jfje = n(12);
    r.dfsl = n(13);
    r.dfdj = n(14);
    r.dfje = n(15);
    r.yesl = n(16);
    r.yedj = n(17);
    r.yeje = n(18);
    out << r;
  }
  return out;
}

QList<GdzcLedgerRow> GdzcLedgerRowsOf(const QList<GdzcLedgerRow>& rows, qint64 itemId) {
  QList<GdzcLedgerRow> out;
  for (const GdzcLedgerRow& r : rows)
    if (r.fzdm1 == itemId) out << r;
  return out;
}

QList<QStringList> GdzcLedgerTitles() {
  QStringList top(kGdzcLedgerColumns), bottom(kGdzcLedgerColumns);
  const char* const t0[] = {"行",   "年", "月",   "日", "凭证", "附件", "摘要", "数量",
                            "单价", "",   "原值", "",   "",     "折旧", "",     "净值"};
  const char* const t1[] = {"号", "",     "",     "",     "号",   "数",   "",     "",
                            "",   "借方", "贷方", "余额", "借方", "贷方", "余额", ""};
  for (int c = 0; c < 16; ++c) {
    top[c] = QString::fromUtf8(t0[c]);
    bottom[c] = QString::fromUtf8(t1[c]);
  }
  return {top, bottom};
}

namespace {

enum LedgerCol {
  ColDay = 3,
  ColPzh = 4,
  ColFjs = 5,
  ColZy = 6,
  ColQty = 7,
  ColPrice = 8,
  ColCost = 9,
  ColCostBalance = 11,
  ColDep = 12,
  ColDepBalance = 14,
  ColNet = 15,
  ColFlag = 16,
  ColXh = 17
};

bool IsTotal(int flag) { return flag == 8 || flag == 9; }

}  // namespace

QList<QStringList> GdzcLedgerGrid(const QList<GdzcLedgerRow>& assetRows, int firstMonth) {
  struct Key {
    int year, month, flag, pzh, xh;
    bool operator==(const Key& o) const {
      return year == o.year && month == o.month && flag == o.flag && pzh == o.pzh && xh == o.xh;
    }
  };
  QList<Key> keys;
  QList<QStringList> grid;
  QList<int> flags;
  for (const GdzcLedgerRow& r : assetRows) {
    const Key key{r.year, r.month, r.flag, r.pzh, r.xh};
    int i = int(keys.indexOf(key));
    if (i < 0) {
      i = int(keys.size());
      keys << key;
      flags << r.flag;
      QStringList t(kGdzcLedgerColumns);
      t[0] = QString::number(i + 1);
      t[1] = QString::number(r.year);
      t[2] = QString::number(r.month);
      t[ColFlag] = QString::number(r.flag);
      t[ColPzh] = QString::number(r.pzh);
      t[ColXh] = QString::number(r.xh);
      grid << t;
    }
    QStringList& t = grid[i];
    t[ColDay] = QString::number(r.day);
    t[ColFjs] = QString::number(r.fjs);
    t[ColZy] = r.zy;
    double qty = 0, price = 0;
    if (r.flag == 0 || r.flag == 1) {
      qty = r.yesl;
      price = r.yedj;
    } else if (r.jfje != 0) {
      qty = r.jfsl - r.dfsl;
      price = r.jfdj;
    } else if (r.dfje != 0) {
      qty = r.dfsl - r.jfsl;
      price = r.dfdj;
    }
    if (qty != 0) t[ColQty] = Four(qty);
    if (price != 0) t[ColPrice] = Four(price);
    const int first = r.kjsx == 14 ? ColCost : ColDep;
    if (r.jfje != 0) t[first] = Money(r.jfje);
    if (r.dfje != 0) t[first + 1] = Money(r.dfje);
    t[first + 2] = Money(r.yeje);
  }
  if (grid.isEmpty()) return grid;

  // The balances carried down: a row without one of the two ledgers shows
  // that ledger's last balance; month and year totals show the balances of
  // the last row before them.
  QString cost = grid[0][ColCostBalance], dep = grid[0][ColDepBalance];
  for (int i = 0; i < grid.size(); ++i) {
    if (IsTotal(flags[i])) continue;
    for (auto [col, cur] : {std::pair<int, QString*>{ColCostBalance, &cost}, {ColDepBalance, &dep}}) {
      if (grid[i][col].isEmpty())
        grid[i][col] = *cur;
      else
        *cur = grid[i][col];
    }
  }
  cost = grid[0][ColCostBalance];
  dep = grid[0][ColDepBalance];
  for (int i = 0; i < grid.size(); ++i) {
    if (IsTotal(flags[i])) {
      grid[i][ColCostBalance] = cost;
      grid[i][ColDepBalance] = dep;
    } else {
      cost = grid[i][ColCostBalance];
      dep = grid[i][ColDepBalance];
    }
  }
  for (int i = 0; i < grid.size(); ++i) {
    QStringList& t = grid[i];
    t[ColNet] = CentsText(Cents(t[ColCostBalance].toDouble()) - Cents(t[ColDepBalance].toDouble()));
    if (flags[i] != 3) t[ColDay] = t[ColPzh] = t[ColFjs] = QString();
  }
  QList<QStringList> shown;
  for (int i = 0; i < grid.size(); ++i) {
    if (keys[i].month < firstMonth) continue;
    shown << grid[i];
    shown.last()[0] = QString::number(shown.size());
  }
  return shown;
}

// ---------------------------------------------------------------- ledger workbook

void WriteGdzcLedgerSheet(sheets::Worksheet* ws, const QList<QStringList>& grid, const QString& assetName,
                          const QString& year, const QString& firstMonth, const QString& lastMonth,
                          const std::function<void()>& step) {
  using sheets::CellRange;
  const int last = int(grid.size()) + 3;
  ws->setText(1, 9, QStringLiteral("固定资产明细账"));
  ws->setBold(CellRange(1, 9), true);
  ws->setFontSize(CellRange(1, 9), 16);
  ws->setText(3, 2, QStringLiteral("资产名称：") + assetName);
  ws->setText(3, 9,
              QStringLiteral("日期：") + year + QStringLiteral("年") + firstMonth + QStringLiteral("至") +
                  lastMonth + QStringLiteral("月"));
  for (int r = 0; r < grid.size(); ++r) {
    const QStringList& t = grid[r];
    for (int c = 0; c < 16 && c < t.size(); ++c) {
      // Figures go in as typed, so they become numbers; texts stay texts.
      if (!t[c].isEmpty()) ws->setText(r + 4, c + 2, c == ColZy ? QStringLiteral("'") + t[c] : t[c]);
      if (step) step();
    }
    ws->setWrapText(CellRange(r + 4, 8), true);
  }
  const double widths[] = {1, 2.5, 3.5, 2.75, 2.75, 4.5, 3.13, 22.5, 7};
  for (int c = 1; c <= 9; ++c) ws->setColumnWidth(c, widths[c - 1]);
  ws->setColumnWidth(10, 17, 11.25);
  ws->setWrapText(CellRange(4, 2, 4, 7), true);
  ws->setRowHeight(1, last, 22.5);
  ws->setRowHeight(1, 32.5);
  ws->setRowHeight(2, 14.25);

  ws->clearContents(CellRange(5, 1, 5, 7));
  ws->setText(4, 2, QStringLiteral("行号"));
  ws->setText(4, 6, QStringLiteral("凭证号"));
  ws->setText(4, 7, QStringLiteral("附件数"));
  ws->clearContents(CellRange(4, 12));
  ws->clearContents(CellRange(4, 15));
  ws->setText(4, 11, QStringLiteral("原值"));
  ws->setText(4, 14, QStringLiteral("折旧"));
  for (int c = 2; c <= 10; ++c) ws->merge(CellRange(4, c, 5, c));
  ws->merge(CellRange(4, 11, 4, 13));
  ws->merge(CellRange(4, 14, 4, 16));
  ws->merge(CellRange(4, 17, 5, 17));

  ws->setBorder(CellRange(4, 2, last, 17), sheets::BorderAll, {sheets::LineStyle::Thin, {}});
  ws->setVerticalAlignment(CellRange(1, 1, last, 17), sheets::VAlign::Center);
  ws->setHorizontalAlignment(CellRange(4, 2, 5, 17), sheets::HAlign::Center);
  if (last >= 6) {
    ws->setHorizontalAlignment(CellRange(6, 2, last, 7), sheets::HAlign::Center);
    ws->setHorizontalAlignment(CellRange(6, 9, last, 17), sheets::HAlign::Right);
    ws->setNumberFormat(CellRange(6, 9, last, 17), QStringLiteral("#,##0.00"));
  }
  ws->setFontName(CellRange(1, 1, last, 17), QStringLiteral("宋体"));
  ws->setFontSize(CellRange(2, 1, last, 17), 9);
  ws->setFontSize(CellRange(1, 1, 1, 8), 9);
  ws->setFontSize(CellRange(1, 10, 1, 17), 9);

  // Each page setting on its own; one that fails leaves the others.
  (void)ws->setPrintTitleRows(1, 5);
  (void)ws->setPaperSize(8);
  ws->setOrientation(sheets::Orientation::Landscape);
  ws->setCenterHorizontally(true);
}

void WriteGdzcIndexSheet(sheets::Worksheet* ws, const QString& setName,
                         const QList<GdzcIndexEntry>& entries) {
  using sheets::CellRange;
  ws->setText(2, 3, QStringLiteral("本表导出的资产清单"));
  ws->setRowHeight(2, 22.5);
  ws->setFontSize(CellRange(2, 3), 16);
  ws->setText(4, 2, QStringLiteral("账套：") + setName);
  ws->setText(5, 2, QStringLiteral("序号"));
  ws->setText(5, 3, QStringLiteral("资产名称"));
  ws->setText(5, 4, QStringLiteral("对应sheet"));
  ws->setRowHeight(5, 18);
  ws->setColumnWidth(3, 30);
  const int n = int(entries.size());
  ws->setHorizontalAlignment(CellRange(4, 2, n + 5, 2), sheets::HAlign::Center);
  ws->setHorizontalAlignment(CellRange(4, 2), sheets::HAlign::Left);
  for (int i = 0; i < n; ++i) {
    ws->setNumber(6 + i, 2, i + 1);
    ws->setText(6 + i, 3, QStringLiteral("'") + entries[i].assetName);
    ws->setText(6 + i, 4, QStringLiteral("'") + entries[i].sheetName);
    ws->setRowHeight(6 + i, 18);
  }
  const int b = n + 3;  // the sheets before the index: three empty ones and the assets'
  ws->setBorder(CellRange(5, 2, b + 2, 4), sheets::BorderAll, {sheets::LineStyle::Thin, {}});
  ws->setFontSize(CellRange(4, 2, b + 2, 4), 9);
  ws->setVerticalAlignment(CellRange(1, 1, b + 20, 5), sheets::VAlign::Center);
  (void)ws->setPrintTitleRows(1, 5);
  const struct {
    int row;
    const char* text;
  } notes[] = {{6, "▲设置纸张类型、并全部打印的方法："},
               {7, "　注：1)WPS可能没有该功能、而不同版本的Excel在操作上可能略有不同"},
               {8, "　　　2)固定资产明细账需要A3纸张方可完整打印，故系统默认为适应A3。"},
               {9, "　　　　若打印机不支持A3，想让其适应A4的话，可按下述方法设置："},
               {11, "─→右键点击最下方任一个sheet"},
               {12, "─→选择：选定全部工作表"},
               {13, "─→选择最上方菜单的“文件”"},
               {14, "─→页面设置─→页面─→缩放比例：80％或其他"},
               {16, "─→还可以设置任何其他需要的选项"},
               {18, "　注：实际打印前，可将这些说明性文字删除。"}};
  for (const auto& note : notes) ws->setText(b + note.row, 3, QString::fromUtf8(note.text));
  ws->setFontSize(CellRange(b + 5, 2, b + 20, 5), 9);
  ws->setFontColor(CellRange(b + 5, 2, b + 20, 5), QColor(0, 128, 0));
}

QString GdzcLedgerExportName(const QString& setName, const QString& year) {
  return setName + QStringLiteral("_") + year + QStringLiteral("年_固定资产明细账.xlsx");
}
