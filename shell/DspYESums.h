#pragma once
// The sums the balance popup shows: the year's opening, the month's and the
// year's debits and credits and the month-end balance of an account (and one
// auxiliary item, or all of them) up to a month, in amount and in quantity
// (foreign amount for foreign-currency items).

#include <QString>

struct DspYESums {
  bool found = false;  // the balance query gave rows
  double je[6] = {};   // ncJE, jfjeYJ, dfjeYJ, jfjeLJ, dfjeLJ, jeYE
  double sl[6] = {};   // ncSL, jfslYJ, dfslYJ, jfslLJ, dfslLJ, slYE
};

// Whether the item id selects one item ("0" or empty: the whole account).
bool DspYEOneItem(const QString& auxId);
// The query text for the item id.
QString DspYESql(const QString& auxId);
// Whether the popup shows the second column, and its title ("数量", "外币"
// or empty when neither).
bool DspYEShowsQuantities(const QString& attribute, const QString& auxAttribute);
QString DspYEQuantityTitle(const QString& attribute, const QString& auxAttribute);
// Opens the balance query on the database and sums its rows. A database
// error has been shown when found is false and the file could not be read.
DspYESums ReadDspYESums(const QString& dbName, const QString& code, const QString& year, const QString& month,
                        const QString& auxId);
