#pragma once
// TfrmScRjz2 (日记账): the cash and bank journal of one journal account (a
// leaf account of attribute 1 户头 or 2 日记账) and one of its holder items,
// for a year and a range of months, with the counterpart unit, bill type and
// bill number of each entry and, for an item kept in foreign currency, the
// foreign amounts and rates. The voucher behind a row, the export of the
// shown journal and the printing of the ticked items.

#include "books/widgets/LedgerWindow.h"

class TfrmScRjz2 : public LedgerWindow {
  Q_OBJECT
 public:
  explicit TfrmScRjz2(QWidget* parent = nullptr);
  ~TfrmScRjz2() override;

  QCheckBox* chkDspALL = nullptr;
  QListWidget* lstKjdm = nullptr;
  LedgerList* chkLstFzdm = nullptr;
  QLabel* Panel6 = nullptr;

  void cmbZTSelect() override;
  void btnPrintClick() override;
  void btnToXLSClick() override;

 protected:
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Item {
    QString id, mc;
    int sx = 0;
  };
  void SetupGrid();
  void ApplyColumnRule();
  void lstKjdmClick();
  void chkLstFzdmClick(int row);

  int m_codeWidth = 3;
  QList<LedgerAccount> m_accounts;
  QList<Item> m_items;
  QString m_code, m_name, m_accountEntry;  // the current account
  int m_sx = 0;
  QString m_itemId;
  int m_itemSx = 0;
  // The query of the rows and the condition on kjkmEndALL of the accounts.
  QString m_source = QStringLiteral("zbmf15");
  QString m_accountCondition = QStringLiteral("((sx =1) or (sx =2))");
};
