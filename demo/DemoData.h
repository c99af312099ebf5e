#pragma once
// The data the demonstration types into the program's windows: the
// demonstration set, the accounts' attributes, the auxiliary items, the
// opening balances and the voucher lines. Constant, indexed from 0.

#include <QList>
#include <QString>

QString DemoSetName();          // "澄川财务自演示账套"
QString DemoDefaultUnitName();  // the unit name of a set the demonstration creates
QString DemoQuickReportName();  // "快捷表_澄川财务自演示报表.xlsx"

struct DemoOfficers {
  QString supervisor, chiefAccountant, reviewer, bookKeeper;
};
DemoOfficers DemoSetOfficers();

struct DemoAccountAttributeEntry {
  QString account;
  int attribute = 0;  // the item index of the account editor's attribute group
};
const QList<DemoAccountAttributeEntry>& DemoAccountAttribute();

struct DemoAuxItemEntry {
  QString name;
  int itemClass =
      0;  // the item editor's class: 0 holder, 1 goods, 2 project, 3 department, 4 unit, 5 fixed asset
};
const QList<DemoAuxItemEntry>& DemoAuxItem();
// The fzkmGL.bh condition of an item-editor class, as a SQL fragment; empty
// for an index outside 0..5.
QString DemoItemClassCondition(int itemClass);

enum class DemoSide { Debit, Credit };
struct DemoLineEntry {
  int voucherNo = 0;
  int lineNo = 0;  // the row of the voucher grid
  QString entryText;
  QString accountCode;
  QString searchCode;
  QString auxItem;  // empty: the account has no attribute
  QString auxSearchCode;
  DemoSide side = DemoSide::Debit;
  QString quantity;
  QString amount;
};
const QList<DemoLineEntry>& DemoLine();

// The opening balances the balance script enters: 1002 through its item
// sub-window (amount columns 4 and 10), 3001 straight into the grid
// (columns 6 and 9).
QString DemoOpeningAmount();
