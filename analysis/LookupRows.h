#pragma once
// The multi-year ledger look-up (TfrmScAllMxz): its spans, the ledger rows of
// each year worked out from one read of the lines, and its export.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "analysis/AnalysisRows.h"
#include "books/LedgerRows.h"

namespace jetdb {
class Dataset;
}
namespace sheets {
class Worksheet;
}

// ---------------------------------------------------------------- multi-year look-up

struct AllMxzYear {
  int year = 0;
  int firstMonth = 1, lastMonth = 12;
  // "(month >= 3) " etc., as the span gives it.
  QString monthCondition;
};
// One entry per year of the span, in order.
QList<AllMxzYear> AllMxzYears(int y1, int m1, int y2, int m2);

// The ledger query of a ledger type: 0 Zbzz13, 1 ZbmxA13, 2 Zbmf14.
QString AllMxzQuery(int ledgerType);
// The select of one year: the query, its months and, with an item id of 0
// or more (ledger type 2), that item's rows.
QString AllMxzSql(int ledgerType, const AllMxzYear& year, qint64 itemId);

constexpr int AllMxzColumns = 21;
// The grid texts of one ledger row (numbered rowNo); names are filled later.
struct AllMxzRow {
  QString kjdm, fzdm1;
  LedgerQueryRow row;
};
QList<AllMxzRow> ReadAllMxzRows(jetdb::Dataset& rows);
QStringList AllMxzRowTexts(const AllMxzRow& r, int rowNo, int ledgerType);
// Steps through the statement (AllMxzSql) on the set's file and appends each
// row's grid texts to texts, numbered on from its size: the same texts as
// ReadAllMxzRows and AllMxzRowTexts over the opened query, without holding a
// snapshot of millions of rows. params: the query's values, as OpenQuery
// takes them. With accountNames each row's account name (column 2) is filled
// in from it by code; with itemNames an item row's item name (column 3) by
// item id, where the id is listed. False after showing the data layer's
// message.
bool StreamAllMxzTexts(const QString& dbName, const QString& sql, const QStringList& params, int ledgerType,
                       QList<QStringList>& texts, const QHash<QString, QString>* accountNames = nullptr,
                       const QHash<QString, QString>* itemNames = nullptr);
// The same texts worked out in the program from the voucher lines and
// opening rows of the code range from to to (itemId 0 or more: that item's
// only), read once by one statement stepped for each year of years: for each
// year in turn the rows the ledger query of ledgerType gives for its months,
// with the openings, each line or voucher entry with its running balance,
// the month's and the year's totals. Rows that the query's order leaves equal
// follow the side (debit first). False after showing the data layer's
// message; no row is added then.
bool BuildAllMxzTexts(const QString& dbName, int ledgerType, const QString& from, const QString& to,
                      qint64 itemId, const QList<AllMxzYear>& years, QList<QStringList>& texts,
                      const QHash<QString, QString>* accountNames = nullptr,
                      const QHash<QString, QString>* itemNames = nullptr);
QStringList AllMxzTitles();
// The export's format code: mode 0 → 1; else 24 for an item in foreign
// currency (ledger type 2), 23 for a leaf of attribute 4 or 14, else 21.
int AllMxzExportFormat(int mode, int ledgerType, bool foreignItem, int attribute);
QString AllMxzExportName(const QString& setName, const QString& y1, const QString& m1, const QString& y2,
                         const QString& m2);
