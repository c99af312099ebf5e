#pragma once
// The fixed-asset inventory table and the fixed-asset ledger without widgets:
// their statements, the rows read from them, the texts of each grid row and
// the ledger workbook (one sheet per asset and an index sheet).
//
// Depreciation is matched to an asset by its item id, never by its name:
// two assets may share a name in different classes. Amounts go into cells
// rounded once to the cent, quantities and prices to 4 decimals, as plain
// digits; sums are taken over those cents.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace jetdb {
class Dataset;
}
namespace sheets {
class Worksheet;
}

// The guidance shown instead of the grid for a set without an account of
// attribute 13 and one of attribute 14.
QString GdzcNoAssetText();

// ---------------------------------------------------------------- inventory

// The views of rdoGrpLX, in the order of its buttons.
enum class GdzcView { Category = 0, Detail = 1, CategoryDetail = 2 };

constexpr int kGdzcCategoryColumns = 7;
constexpr int kGdzcDetailColumns = 26;
QStringList GdzcCategoryTitles();
QStringList GdzcDetailTitles();
// The headers of the depreciation columns once a period is loaded.
QString GdzcMonthTitle(int year, int month);  // "2025年5月折旧额"
QString GdzcYearTitle(int year, int month);   // "2025年1至5月折旧额"

// The asset rows of a view, opened with "0", "z", the year and the month.
// Without showZero only assets with a cost and a net value above 0.
QString GdzcAssetSql(GdzcView view, bool showZero);
// The depreciation credited per item (attribute 13) in the month.
QString GdzcMonthDepreciationSql(int year, int month);
// The same for months 1 to month, with the credits that a set started in the
// year carries from before its start (yeGL.dfjeLJ), as the trial balance does.
QString GdzcYearDepreciationSql(int year, int month);

// One row of gdzc_JDY_YM_51.
struct GdzcAsset {
  qint64 id = 0;  // fzkmID
  QString kjdm, kjkmmc, mc, dwmc, bz;
  double slYE = 0, jeYE = 0, jeYE13 = 0, ncJE13 = 0, jeYE_netV = 0;
  double perMonth = 0, residual = 0;  // f_per_per, f_resi_v
  QString f_y1, f_m1, f_kjdm, f_fzdm1, f_no, f_lb, f_firm, f_buy_y, f_buy_m, f_use_y, f_depart, f_status;
};
QList<GdzcAsset> ReadGdzcAssets(jetdb::Dataset& q);

// One row of gdzc_JDY_YM_52.
struct GdzcCategory {
  QString kjdm, kjkmmc;
  double jeYE_yz = 0, jeYE_zj = 0, jeYE_jz = 0;
};
QList<GdzcCategory> ReadGdzcCategories(jetdb::Dataset& q);

// The credits (df) of a depreciation statement per item id, in cents; the
// rows of one item (several accounts) add up.
QHash<qint64, qint64> ReadDepreciationByItem(jetdb::Dataset& q);

// A filled grid: its rows below the titles (numbered from 1, the total row
// first when there is one) and, per row, the asset's item id (0 on a total
// or category row).
struct GdzcTable {
  QList<QStringList> rows;
  QList<qint64> ids;
};
constexpr const char* kGdzcTotalText = "━━━【合计】━━━";

// The detail views: a total row when there are two assets or more.
GdzcTable GdzcDetailTable(const QList<GdzcAsset>& assets, const QHash<qint64, qint64>& monthCents,
                          const QHash<qint64, qint64>& yearCents);
// The category view: a total row with one account already. Each account's
// year depreciation is the sum of its assets' (from assets, all of them).
GdzcTable GdzcCategoryTable(const QList<GdzcCategory>& categories, const QList<GdzcAsset>& assets,
                            const QHash<qint64, qint64>& yearCents);

// "<set>_固定资产盘存表（明细）_<year>_<month>.xlsx"
QString GdzcInventoryExportName(const QString& setName, GdzcView view, const QString& year,
                                const QString& month);

// ---------------------------------------------------------------- ledger

// The ledger rows of the asset accounts for months first to last: gdzc_mx1,
// opened with the first asset account, the last one followed by "z" and the
// year. The window reads from January and shows from its first month.
QString GdzcLedgerSql(int firstMonth, int lastMonth);

struct GdzcLedgerRow {
  qint64 fzdm1 = 0;
  int kjsx = 0, year = 0, month = 0, day = 0, flag = 0, pzh = 0, xh = 0, fjs = 0;
  QString zy;
  double jfsl = 0, jfdj = 0, jfje = 0, dfsl = 0, dfdj = 0, dfje = 0, yesl = 0, yedj = 0, yeje = 0;
};
QList<GdzcLedgerRow> ReadGdzcLedgerRows(jetdb::Dataset& q);
// The rows of one item, in their order.
QList<GdzcLedgerRow> GdzcLedgerRowsOf(const QList<GdzcLedgerRow>& rows, qint64 itemId);

constexpr int kGdzcLedgerColumns = 18;
// The two header rows.
QList<QStringList> GdzcLedgerTitles();
// The data rows of one asset's ledger: the cost and depreciation rows of one
// event (year, month, flag, voucher number, line) share a row; balances
// carried down to the rows that lack them, month and year totals showing the
// last balances before them, and the net value. Rows of months before
// firstMonth only carry their balances into the rows shown (the asset rows
// hold every month from January, so that a range starting later still shows
// the cost bought before it).
QList<QStringList> GdzcLedgerGrid(const QList<GdzcLedgerRow>& assetRows, int firstMonth = 1);

// ---------------------------------------------------------------- ledger workbook

// An asset's sheet: grid holds every grid row, the two header rows first.
// step is called after each cell written (may be empty).
void WriteGdzcLedgerSheet(sheets::Worksheet* ws, const QList<QStringList>& grid, const QString& assetName,
                          const QString& year, const QString& firstMonth, const QString& lastMonth,
                          const std::function<void()>& step = {});

struct GdzcIndexEntry {
  QString assetName, sheetName;
};
// The index of the exported assets, in export order.
void WriteGdzcIndexSheet(sheets::Worksheet* ws, const QString& setName, const QList<GdzcIndexEntry>& entries);

// "<set>_<year>年_固定资产明细账.xlsx"
QString GdzcLedgerExportName(const QString& setName, const QString& year);
