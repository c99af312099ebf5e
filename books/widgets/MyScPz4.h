#pragma once
// TfrmScPz4 (凭证相关信息): per month of a year's months of one account set,
// one of seven statistics over the voucher lines: voucher counts, the voucher
// numbers with their line counts, illegal numbers, the month's debit and
// credit totals (all or only unbalanced months) and every voucher's (all or
// only unbalanced ones). A double click opens a listed voucher.
//
//   auto* w = new TfrmScPz4;
//   if (w->HasAccountSets()) w->exec();

#include "books/ScPz4Rows.h"
#include "books/widgets/SetListWindow.h"

class QRadioButton;
class QGroupBox;

class TfrmScPz4 : public SetListWindow {
  Q_OBJECT
 public:
  explicit TfrmScPz4(QWidget* parent = nullptr);
  ~TfrmScPz4() override;

  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* rdoXM[7] = {};  // rdoXM1 … rdoXM7
  QLabel* Panel4 = nullptr;     // the message line

  void lstZTClick() override;
  void Refresh();
  void btnPrintClick() override {}
  void btnToXLSClick() override;
  void StringGrid1DblClick();
  VoucherStat Stat() const;

 protected:
  void edtY1Exit() override;

 private:
  void SetupGrid();
};

extern TfrmScPz4* frmScPz4;
