#pragma once
// TfrmScMxAndFz (明细分类账): for one account set and one year, the detail
// ledger of a leaf account or the auxiliary ledger of a leaf account and one
// of its auxiliary items (with quantity or foreign-currency columns), for a
// range of months. A click on an entry that is not ticked shows its ledger;
// ticks choose the accounts or items to print. The voucher behind a row, the
// export of the shown ledger and the printing of the ticked ones.

#include "books/widgets/LedgerWindow.h"

class TfrmScMxAndFz : public LedgerWindow {
  Q_OBJECT
 public:
  explicit TfrmScMxAndFz(QWidget* parent = nullptr);
  ~TfrmScMxAndFz() override;

  QCheckBox* chkDspSLWB = nullptr;
  QCheckBox* chkDspYJLJ = nullptr;
  QCheckBox* chkLockToZY = nullptr;
  QLabel* Panel6 = nullptr;
  QLineEdit* edtFilter_Fzkm = nullptr;
  QPushButton* btnFilter_Fzkm = nullptr;
  RadioGroup* rdoGrpFzkmUse = nullptr;
  LedgerList* chkLstFzdm = nullptr;
  QLabel* lblFzkmNum = nullptr;
  QPushButton* btnHelp = nullptr;

  void cmbZTSelect() override;
  void btnPrintClick() override;
  void btnToXLSClick() override;
  // Whether the item ledger (not the account's detail ledger) is the view.
  bool AuxiliaryView() const { return m_auxiliary; }

 protected:
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void rdoGrpKjkmUseClick(int choice) override;
  void btnFilter_KjkmClick() override;
  void chkLstKjdmClick(int row) override;
  void chkLstKjdmClickCheck(int row, bool ticked) override;

 private:
  struct Item {
    QString id, mc, py, wb, dwmc;
    int sx = 0;
  };
  // keepPeriod: the list choice changed; year, months and choices stay.
  void Reset(bool keepPeriod);
  void RememberInputs();
  void SetupGrid();
  void FillAccountList();
  void FillItemList();
  void ShowItemSection(bool shown);
  void LoadRows(const QString& sql, const QStringList& params);
  void ShowRows();
  void ApplyQuantityColumns();
  void rdoGrpFzkmUseClick(int choice);
  void btnFilter_FzkmClick();
  void chkLstFzdmClick(int row);
  void chkDspYJLJClick();
  const Item* FindItem(const QString& id) const;

  int m_codeWidth = 3;
  QList<LedgerAccount> m_accounts;
  bool m_accountsOpen = false;
  QList<Item> m_items;
  bool m_itemsOpen = false;
  int m_fzkmUse = 1;
  QString m_fzkmFilter;
  QString m_code, m_name, m_accountEntry;  // the current account
  int m_sx = 0, m_fx = 0;
  QString m_itemId;  // the current item
  int m_itemSx = 0;
  bool m_auxiliary = false;
  QList<LedgerQueryRow> m_rows;
  bool m_rowsOpen = false;
  MonthEndBalances m_balances;
};
