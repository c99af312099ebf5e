#pragma once
// The month-end tool windows of voucher entry. Each is opened by one entry
// point that the entry window's shortcut menu calls; the grid tools append
// their lines after the lines already in the entry grid.
//
//   RunDepreciationVoucher(this);     // 自动生成折旧凭证 (adding a voucher)
//   RunAmortisationVouchers(this);    // 自动生成摊销、预提凭证 (browsing)

#include <QString>

#include "foundation/widgets/FormKit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class UpDown;
class TfrmPzSr;

namespace pzsr {
// Writes the lines after the last used line of the grid (adding rows as
// needed), marks them for saving and sets the modified flag.
void AppendLinesToEntry(TfrmPzSr* entry, const QList<QStringList>& lines);
}  // namespace pzsr

// Fills the entry grid of the voucher being added with the month's
// depreciation (the header's year and month).
void RunDepreciationVoucher(TfrmPzSr* entry);
// Writes the month's amortisation and accrual vouchers into the set and
// shows the first one in the entry window.
void RunAmortisationVouchers(TfrmPzSr* entry);

class TfrmPzSr_zj : public FormDialog {
  Q_OBJECT
 public:
  TfrmPzSr_zj(TfrmPzSr* entry, QWidget* parent = nullptr);
  QString ZjDb, ZjSetName, ZjYear, ZjMonth;

  QLabel* lblTitle = nullptr;
  QLabel* lblZtmc = nullptr;
  QLabel* lblYM = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;

  void FormShow();
  void btnYESClick();

 private:
  TfrmPzSr* m_entry;
};

class TfrmPzSr_dtyt : public FormDialog {
  Q_OBJECT
 public:
  TfrmPzSr_dtyt(TfrmPzSr* entry, QWidget* parent = nullptr);
  QString DtytDb, DtytSetName, DtytYear, DtytMonth;
  int DtytVoucherCount = 0;
  int DtytFirstNumber = 0;

  QLabel* lblTitle = nullptr;
  QLabel* lblZtmc = nullptr;
  QLabel* lblYM = nullptr;
  QLineEdit* edtPzh1 = nullptr;
  UpDown* UpDownPzh1 = nullptr;
  QPlainTextEdit* mem_pzh = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;

  void FormShow();
  void edtPzh1Change();
  void btnYESClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TfrmPzSr* m_entry;
  int m_count = 0;
};
