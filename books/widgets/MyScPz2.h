#pragma once
// TfrmScPz2 (凭证一览表): the voucher lines of one account set over a range
// of months, possibly across years, filtered by voucher number, entry text,
// account name, item name and amount ranges (and for sets under the
// government rules by financial or budget entries). From the list the user
// opens a voucher or the account's ledger at the line's month, searches the
// cells, exports the list and prints vouchers through the print settings.
//
//   auto* w = new TfrmScPz2;
//   if (w->HasAccountSets()) w->exec();

#include "books/widgets/LedgerWindow.h"

class QTabWidget;

class TfrmScPz2 : public LedgerWindow {
  Q_OBJECT
 public:
  explicit TfrmScPz2(QWidget* parent = nullptr);
  ~TfrmScPz2() override;

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;  // "输入查询条件"
  QWidget* TabSheet2 = nullptr;  // "查询结果"
  QLineEdit* edtY2 = nullptr;
  UpDown* UpDownY2 = nullptr;
  QLineEdit* edtPzh1 = nullptr;
  QLineEdit* edtPzh2 = nullptr;
  QLineEdit* edtZY = nullptr;
  QLineEdit* edtKM = nullptr;
  QPushButton* btnKM = nullptr;
  QLineEdit* edtFZ = nullptr;
  QPushButton* btnFZ = nullptr;
  QLineEdit* edtJF1 = nullptr;
  QLineEdit* edtJF2 = nullptr;
  QLineEdit* edtDF1 = nullptr;
  QLineEdit* edtDF2 = nullptr;
  RadioGroup* rdoGrpZfkjzd = nullptr;
  QLabel* Panel4 = nullptr;  // progress
  QPushButton* btnQuery = nullptr;
  RadioGroup* rdoGrpDsp = nullptr;

  void cmbZTSelect() override;
  void btnQueryClick();
  void btnKMClick();
  void btnFZClick();
  void btnPrintClick() override;
  void btnToXLSClick() override;
  void StringGrid1DblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FormClose() override;
  void edtY1Exit() override;
  void edtM1Exit() override;
  void edtM2Exit() override;
  QWidget* nextPeriodField(QWidget* field, bool forward) const override;

 private:
  void SetupGrid();
  void ClearGrid() override;
  bool ReadPeriod(int* y1, int* m1, int* y2, int* m2);
  void conditionKey(QLineEdit* field, QKeyEvent* key, bool* swallow);
  void checkField(QLineEdit* field);
};

extern TfrmScPz2* frmScPz2;
