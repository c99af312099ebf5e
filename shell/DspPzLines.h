#pragma once
// What the voucher view reads: one voucher's lines with their account and
// item names, in the grid's 24 columns, the header texts and the totals.

#include <QList>
#include <QString>
#include <QStringList>

// The voucher view's grid columns.
enum DspPzCol {
  PzColNo = 0,
  PzColZy = 1,
  PzColKm = 2,
  PzColFz = 3,
  PzColJf = 4,
  PzColDf = 5,
  PzColKjdm = 6,
  PzColKjsx = 7,
  PzColFzdm1 = 8,
  PzColFzsx = 9,
  PzColFzdm2 = 10,
  PzColQtxx1 = 11,
  PzColQtxx2 = 12,
  PzColJfsl = 13,
  PzColJfdj = 14,
  PzColDfsl = 15,
  PzColDfdj = 16,
  PzColBz = 17,
  PzColId = 18,
  PzColEmpty = 19,
  PzColFzmc2 = 20,
  PzColLineKjsx = 21,
  PzColLineFzsx = 22,
  PzColLb = 23,
  kDspPzCols = 24
};

// " order by XhInPzh " for "0", else debit lines first, by amount.
QString VoucherLineOrder(const QString& pzOrder);

// Where a voucher came from, as its first line says.
enum class VoucherOrigin { Typed, Imported, Generated };
// Generated (IsAuto) wins over imported (bz beginning with import_, any case).
VoucherOrigin VoucherOriginOf(const QString& bz, bool isAuto);

// A budget line: an account category of two characters beginning with 1.
bool IsBudgetCategory(const QString& lb);

// Adds value to a running total, the sum rounded to 2 decimals, halves to even.
double AddToTotal(double total, double value);

struct VoucherView {
  bool found = false;  // the voucher has lines
  QString day, pzh2, fjs, bz;
  bool isAuto = false;
  QList<QStringList> rows;  // 24 texts per line (column 0 left empty)
  double jfTotal = 0, dfTotal = 0;
};

// Reads the voucher's lines and names from the database; nothing found
// (and a database error shown) gives an empty view.
VoucherView ReadVoucherView(const QString& dbName, const QString& year, const QString& month,
                            const QString& voucherNo, const QString& lineOrder);
