#pragma once
// TfrmPzSr_CopyReverse: lists the vouchers of one year of a chosen account
// set, finds one by its first entry text and copies its lines into the entry
// grid as they are or reversed. The lines become new lines of the voucher
// being entered (vouchers/PzCopyReverse.h, vouchers/PzTools.h).
//
// The voucher entry window's shortcut menu calls RunCopyReverseVoucher.

#include <QPointer>
#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
class StringGrid;
class UpDown;
class TfrmPzSr;

// Set before the window is shown.
extern QString CopyRevDb;
extern int CopyRevStartYear, CopyRevStartMonth, CopyRevBookYear, CopyRevBookMonth;
extern QPointer<TfrmPzSr> CopyRevEntry;

class TfrmPzSr_CopyReverse : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzSr_CopyReverse(QWidget* parent = nullptr);
  ~TfrmPzSr_CopyReverse() override;

  QComboBox* cmbZT = nullptr;
  QLabel* lblJzYM = nullptr;
  QLineEdit* edtY = nullptr;
  UpDown* UpDownY = nullptr;
  QLineEdit* edtFilter = nullptr;
  QPushButton* btnFilter = nullptr;
  RadioGroup* rdoGrp1 = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;

  DbQuery SetList;
  DbQuery VoucherList;

  // Fills the set box and selects the entry window's set (the caller's part).
  void FillSets(const QString& current);
  void cmbZTSelect();
  void edtYChange();
  bool edtYExit();
  void btnFilterClick();
  void btnYESClick();
  void btnNOClick();
  void CopyReverseVoucher();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FormClose() override;

 private:
  void FormCreate();
  void LoadList();
  void FillGrid();
  QString m_setName;
};

extern QPointer<TfrmPzSr_CopyReverse> frmPzSr_CopyReverse;

// The shortcut item 复制、或冲销某笔凭证[先查找]、并生成新凭证 (any state):
// hands the entry window's set, periods and year to the window, shows it and
// recomputes the entry window's totals after. The window stays with the
// entry window.
void RunCopyReverseVoucher(TfrmPzSr* entry);
