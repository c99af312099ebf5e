#pragma once
// TfrmPzSr_hdsy: the month-end exchange revaluation in three steps: mark the
// accounts to revalue and the gain/loss account, keep the month-end rates of
// each currency (per year), and append the revaluation lines to the entry
// grid of the voucher being added.
//
//   RunExchangeRevaluation(this);   // 输入期末汇率、生成调汇凭证 (adding a voucher)

#include <QString>

#include "foundation/widgets/FormKit.h"

class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class RadioGroup;
class StringGrid;
class TfrmPzSr;

void RunExchangeRevaluation(TfrmPzSr* entry);

class TfrmPzSr_hdsy : public FormDialog {
  Q_OBJECT
 public:
  TfrmPzSr_hdsy(TfrmPzSr* entry, QWidget* parent = nullptr);
  QString HdsyDb, HdsySetName, HdsyYear, HdsyMonth;

  QLabel* lblTitle = nullptr;
  QLabel* lblZT = nullptr;
  QLabel* lblYM = nullptr;
  RadioGroup* rdoGrp_step = nullptr;
  QFrame* pnl_0 = nullptr;
  QFrame* pnl_1 = nullptr;
  QFrame* pnl_2 = nullptr;
  QFrame* pnl_3 = nullptr;
  QPlainTextEdit* mem_0 = nullptr;
  QComboBox* cmb_1_hdsy = nullptr;
  QListWidget* chkLst_1_wbkm = nullptr;
  QPlainTextEdit* mem_1 = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPlainTextEdit* mem_2 = nullptr;
  QPlainTextEdit* mem_3 = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;

  void FormShow();
  void rdoGrp_stepClick();
  void btnSaveClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool RatesGridKey(QKeyEvent* key);
  bool RatesEditorKey(QLineEdit* editor, QKeyEvent* key);
  void DeleteRateRow(int row);
  bool CheckHdsySteps(int step);
  void FillHdsyAccounts();
  bool SaveHdsyAccounts();
  void LoadHdsyRates();
  bool SaveHdsyRates();
  void GenerateExchangeVoucher();
  static QString CodeOf(const QString& itemText) { return itemText.left(20).trimmed(); }
  TfrmPzSr* m_entry;
  bool m_loading = false;
};
