#pragma once
// The voucher stage's one read of the checked period's lines: every line in
// voucher order (year, month, number, place, id) with its account and items,
// walked once. What the per-line steps find is kept here in their own order,
// for each step to write in its turn; a step that looked at every line on its
// own before costs no read of its own now.

#include <QByteArray>
#include <QList>
#include <QString>

class DataCheckRun;

namespace datacheck {

// A line, or a voucher, that a finding names.
struct FoundLine {
  qint64 year = 0, month = 0;
  QString pzh;           // the number as the line shows it: empty when it has none
  QString kjdm;          // the line's account code
  QString name;          // the account's or the item's name
  qint64 listed = 0;     // the chart's attribute, the item's flag or class
  qint64 own = 0;        // the line's attribute or flag
  QString v() const;     // year.month #number
  QString ymNo() const;  // year.month#number
};

// One side of a line whose quantity, price and amount do not fit.
struct PriceFinding {
  FoundLine line;
  bool debit = true;
  double amount = 0, quantity = 0, price = 0;
};

// A voucher whose debits and credits, each summed and rounded half to even
// at cents as the database rounds, differ.
struct UnbalancedVoucher {
  FoundLine voucher;
  double debit = 0, credit = 0;
};

// One asset depreciated twice in a month: the first case.
struct DoubledDepreciation {
  bool found = false;
  QString item;
  qint64 year = 0, month = 0, previousPzh = 0, pzh = 0;
};

// A break in the numbers of a month: the number before it (0 at the month's
// start) and the number after it.
struct NumberGap {
  qint64 year = 0, month = 0, previous = 0, pzh = 0;
};

struct VoucherLineFindings {
  // Accounts that do not exist or are no leaf; items and holders that do not exist.
  QList<FoundLine> noAccount, notLeaf, noItem, noHolder;
  // The first 20 lines whose attribute, currency flag or item class differs
  // from the chart or the item.
  QList<FoundLine> attributes, currencies, classes;
  // An attribute without an item, an item without an attribute: per voucher
  // its distinct rows by code, the first ten.
  QList<FoundLine> withoutItem, withoutAttribute;
  QList<NumberGap> gaps;
  QList<FoundLine> emptyTexts;  // the first ten lines
  // Summed over the lines of codes from "0" to "z".
  QList<UnbalancedVoucher> unbalanced;
  // Vouchers with a money account and several debit and credit accounts, the first ten.
  QList<FoundLine> moneyMulti;
  // Goods, asset or currency lines without their quantity: `own` 0 for the
  // attribute, 1 for the currency.
  QList<FoundLine> noQuantity;
  QList<PriceFinding> prices;
  DoubledDepreciation depreciation;
};

// Reads the period's lines once; throws jetdb::Error. moneyMulti is looked
// for only when asked.
VoucherLineFindings ReadVoucherLines(const DataCheckRun& run, bool moneyMulti);

}  // namespace datacheck
