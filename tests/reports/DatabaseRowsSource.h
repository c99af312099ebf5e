#pragma once
// A source that hands every table read on to the set's database, for a
// test's source to change only the reads it is about. Like LedgerSource, it
// offers no year's ledger and picks vouchers by account from its own
// voucherAccountSums.

#include <QString>
#include <QStringList>
#include <vector>

#include "reports/FormulaLedger.h"

class DatabaseRowsSource : public LedgerSource {
 public:
  explicit DatabaseRowsSource(const QString& db) : m_db(db) {}
  bool accountBalances(int year, int month, std::vector<AccountBalance>& rows) override {
    return m_db.accountBalances(year, month, rows);
  }
  bool accountMonthSums(int afterYear, int toYear, std::vector<AccountMonthSum>& rows) override {
    return m_db.accountMonthSums(afterYear, toYear, rows);
  }
  bool itemBalances(int year, int month, std::vector<ItemBalance>& rows) override {
    return m_db.itemBalances(year, month, rows);
  }
  bool itemMonthSums(int afterYear, int toYear, std::vector<ItemMonthSum>& rows) override {
    return m_db.itemMonthSums(afterYear, toYear, rows);
  }
  bool chart(std::vector<ChartAccount>& rows) override { return m_db.chart(rows); }
  bool moneyAccounts(QStringList& codes) override { return m_db.moneyAccounts(codes); }
  bool voucherAccountSums(int year, int throughMonth, bool withoutBudget,
                          std::vector<VoucherAccountSum>& rows) override {
    return m_db.voucherAccountSums(year, throughMonth, withoutBudget, rows);
  }
  bool auxItems(std::vector<AuxItem>& rows) override { return m_db.auxItems(rows); }
  bool itemUses(int afterYear, int toYear, std::vector<ItemUse>& rows) override {
    return m_db.itemUses(afterYear, toYear, rows);
  }

 protected:
  DatabaseLedgerSource m_db;
};
