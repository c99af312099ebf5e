#pragma once
// The invoice and statement wizard's settings, checks and voucher
// generation, without its window. Settings live per category in the five
// import_* tables of the set; generation checks everything first (the
// wizard's settings, every row's amounts, the voucher month and numbers,
// every voucher's balance) and then writes the settings, the staged rows,
// the removal of earlier imported lines, the items it needs and the new
// lines in one transaction. A refused run changes nothing.

#include <QHash>
#include <QList>
#include <QString>

#include "spreadsheetio/ImportXlsCore.h"

namespace importxls {

struct Account {
  QString code, name;
  int lb = 0, sx = 0;
  bool hb = false;
};
// Leaf accounts in code order, with a lookup by code.
struct Chart {
  QList<Account> accounts;
  QHash<QString, int> byCode;
  const Account* find(const QString& code) const;
};
// False after the data layer's message.
bool LoadChart(const QString& dbName, Chart* chart);

struct Item {
  qlonglong id = 0;
  int bh = 0, sx = 0;
  QString mc, dwmc;
};
struct Items {
  QList<Item> items;  // by class, then pinyin
  ItemIndex byName;
  const Item* find(qlonglong id) const;
  bool hasClass(int bh) const;
  QStringList namesOf(int bh) const;
};
bool LoadItems(const QString& dbName, Items* items);

// An account chosen in a list of the entry model.
struct AccountChoice {
  QString code;
  int sx = 0;
  bool chosen() const { return !code.trimmed().isEmpty(); }
};

// Everything the pages hold when the settings are saved or vouchers made.
struct Setup {
  int category = 0;
  bool workbookRead = false;
  QString headerRowText;
  QList<Mapping> mapping;
  AccountChoice receivable, revenue, outputVat;  // sales
  AccountChoice inputVat, payable;               // purchases
  AccountChoice bank;                            // statements
  bool bankItemListShown = false;
  QString bankItemName;  // chosen in the bank item list
  int genMode = -1;      // 0..3, -1 none
  QString group1, group2;
  QString entryTemplate;
  int headerRow() const;
};

// The slots of import_FL_GL, by category.
QStringList SlotNames(int category);
AccountChoice* SlotChoice(Setup& setup, const QString& slot);

// The staged checks: level 1 the first page, 2 (and 3) the second too, 9
// all. 1, 2 or 4 names the page of the first refusal (shown), 9 passed.
// Rows taken from the sheet are refused at every level when a field of
// theirs comes from a cell holding an error value (page 1: the workbook is
// to be mended and chosen again). Rows with an account take its name and
// attribute from the chart.
int CheckBeforeGenerate(int level, Setup& setup, QList<Row>& rows, const Chart& chart);

// What was stored for a category.
struct Stored {
  bool found = false;
  int headerRow = 0;
  QList<Mapping> mapping;  // caption, column, title as stored
  AccountChoice bank;
  qlonglong bankItemId = 0;
  int genMode = -1;
  QString group1, group2, entryTemplate;
  QHash<QString, AccountChoice> slots;
  struct RowAccount {
    QString rq, dfmc, code;
    int sx = 0;
  };
  QList<RowAccount> rowAccounts;
  QList<Pairing> pairings;  // both classes
};
bool LoadSettings(const QString& dbName, int category, Stored* stored);
// Rows whose date and counterpart match a stored row take its account;
// then every account's name and attribute come from the chart.
void ApplyStoredAccounts(QList<Row>& rows, const Stored& stored, const Chart& chart);
// Pairings of the list take the stored item, factor and parse name.
void ApplyStoredPairings(QList<Pairing>& list, const Stored& stored);

// Writes the settings, the staged rows and the pairings in one
// transaction; false after the message. Text too long for its column is
// refused by name before anything is written.
bool SaveSettings(const QString& dbName, const Setup& setup, const QList<Row>& rows,
                  const QList<Pairing>& counterparts, const QList<Pairing>& goods, const Items& items);

struct GenerateParams {
  QString dbName;
  Setup setup;
  QList<Row> rows;
  QList<Pairing> counterparts, goods;
  QString yearText, monthText, firstNumberText, attachmentsText;
  bool deleteEarlier = false;
  int startYear = 0, startMonth = 0;  // the set's start month
  int bookYear = 0, bookMonth = 0;    // its bookkeeping month
};
struct GenerateOutcome {
  bool done = false;
  int vouchers = 0, first = 0, last = 0;
};
// The run: every check and refusal through the message facade, then one
// transaction. done is false after a refusal or failure (nothing written).
GenerateOutcome GenerateVouchers(GenerateParams params);

}  // namespace importxls
