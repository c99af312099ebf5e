#pragma once
// The month's generated vouchers, without widgets: depreciation lines and
// exchange revaluation lines for the entry grid, and the amortisation and
// accrual vouchers written straight into pzGL.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "vouchers/PzSrLines.h"

namespace genpz {

// ---- depreciation ----
enum class DepreciationStatus { Ok, NoDepreciationAccount, NoAssets, AccountsUnfit };
// The month's depreciation: one debit line per expense account and item,
// then one credit line per asset on the accumulated-depreciation account;
// the last debit takes the credit total less the debits before it. An
// expense account that is not a leaf of the chart gives AccountsUnfit and no
// lines; faults then names each such account with the assets charged to it.
DepreciationStatus DepreciationLines(const QString& db, const QString& year, const QString& month,
                                     QList<pzsr::Line>* lines, QStringList* faults = nullptr);

// ---- exchange revaluation ----
struct RevaluationInput {
  QSet<QString> accounts;       // account codes whose balances are revalued
  QString gainAccount;          // the exchange gain/loss account code
  QMap<QString, double> rates;  // currency name -> the month's rate (missing or 0: none)
};
struct RevaluationResult {
  QList<pzsr::Line> lines;            // revaluation lines plus the gain/loss line; empty: no difference
  QStringList currenciesWithoutRate;  // sorted, each once; their balances are left alone
};
// False when the balances cannot be read.
bool RevaluationLines(const QString& db, const QString& year, const QString& month,
                      const RevaluationInput& in, RevaluationResult* out);
// The rates of one year and month from the system database's rate table.
QMap<QString, double> MonthRates(const QString& year, const QString& month);

// ---- amortisation and accrual ----
// The number of vouchers the month needs (one per source account and kind).
int AmortisationVoucherCount(const QString& db, const QString& year, const QString& month);
struct SignatureNames {
  QString preparer, reviewer, poster, supervisor;
};
// The first of the numbers start … start + count − 1 that the month already
// uses, or 0.
int FirstTakenNumber(const QString& db, const QString& year, const QString& month, int start, int count);
// Writes the vouchers under start, start + 1, … in one transaction; returns
// the number written, -1 after an error (nothing written). A line whose
// account is not a leaf of the chart is refused before anything is written,
// with a message naming the account and the item.
int WriteAmortisationVouchers(const QString& db, const QString& year, const QString& month, int start,
                              const SignatureNames& names);

}  // namespace genpz
