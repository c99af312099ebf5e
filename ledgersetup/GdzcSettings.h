#pragma once
// The fixed-asset depreciation settings without widgets: the grid's rows,
// their normalisation, the checks before a save, the save itself and the
// asset popup's figures.

#include <QList>
#include <QString>
#include <QStringList>

// Grid columns; 1 to 6 are hidden working columns.
namespace GdzcCol {
inline constexpr int Id = 1, Mark = 2, Kjdm = 3, Fzdm = 4, Kjsx = 5, Fzsx = 6, Name = 7, Unit = 8, Note = 9,
                     Y1 = 10, M1 = 11, Resi = 12, PerPer = 13, Account = 14, Item = 15, No = 16, Lb = 17,
                     Firm = 18, BuyY = 19, BuyM = 20, UseY = 21, Depart = 22, Status = 23, Count = 24;
}

// One asset row: GdzcCol::Count cells (cell 0 unused).
using GdzcRow = QStringList;

// The assets of the set (fzkmGL rows of class 13 and 14, by bh, py) as grid
// rows, with the expense account's code and name and the item's name.
QList<GdzcRow> LoadGdzcRows(const QString& dbName);

// Empties and zeros the working cells as the check expects them.
void NormaliseGdzcRow(GdzcRow& row);

// An item of the set as the checks see it.
struct GdzcItem {
  qlonglong id = 0;
  int bh = 0;
  QString mc;
  int sx = 0;
};
QList<GdzcItem> LoadGdzcItems(const QString& dbName);

// The refusal of one normalised row, empty when it passes. n counts from 1.
QString GdzcRowCheckMessage(int n, const GdzcRow& row, const QList<GdzcItem>& items);

// Writes the marked rows' settings in one transaction and clears their marks.
// A database error is shown after the rollback; false then.
[[nodiscard]] bool SaveGdzcRows(const QString& dbName, QList<GdzcRow>& rows);

// "保存完毕！" and the note naming the first row without an expense account.
QString GdzcSavedMessage(const QList<GdzcRow>& rows);

// The popup's memo lines for one asset at the year and month.
QStringList GdzcPopupLines(const QString& dbName, const QString& year, const QString& month,
                           const QString& assetId);
// A figure as the popup shows it: 2 decimals, thousands separated, width 12.
QString GdzcFigure(double value);
