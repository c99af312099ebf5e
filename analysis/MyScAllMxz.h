#pragma once
// TfrmScAllMxz (一次查多年账): ledger rows over a span of months that may
// cross years: every account's general, detail or item ledger of one year,
// or one account (level-1, leaf, or leaf with an item) over several years,
// the rows worked out from one read of the span's lines. The result page
// hides columns, marks a search text and opens the voucher behind a row; the
// grid is exported as a ledger workbook.
//
//   auto* w = new TfrmScAllMxz;
//   w->exec();  // shown even without account sets

#include "analysis/AnalysisWindow.h"
#include "analysis/LookupRows.h"

class QCheckBox;
class QTabWidget;
class RadioGroup;

class TfrmScAllMxz : public AnalysisWindow {
  Q_OBJECT
 public:
  explicit TfrmScAllMxz(QWidget* parent = nullptr);
  ~TfrmScAllMxz() override;

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QLabel* pnl_memo = nullptr;
  QLineEdit* edtY2 = nullptr;
  UpDown* UpDownY2 = nullptr;
  RadioGroup* rdoGrpAll_One = nullptr;
  RadioGroup* rdoGrpZbLb = nullptr;
  QWidget* pnl_selKm = nullptr;
  QLineEdit* edtSearchZzkm = nullptr;
  QComboBox* cmbZzkm = nullptr;
  QLabel* lblZzkmCnt = nullptr;
  QLineEdit* edtSearchMxkm = nullptr;
  QComboBox* cmbMxkm = nullptr;
  QLabel* lblMxkmCnt = nullptr;
  QLabel* lblKjsx = nullptr;
  QLineEdit* edtSearchFzkm = nullptr;
  QComboBox* cmbFzkm = nullptr;
  QLabel* lblFzkmCnt = nullptr;
  QPushButton* btnConfirm = nullptr;
  QCheckBox* chkCol[19] = {};  // the column boxes of columns 1 to 18

  void cmbZTSelect() override;
  void btnConfirmClick();
  void btnToXLSClick() override;
  void StringGrid1DblClick() override;
  void ApplyColumnChoice();

 protected:
  void edtY1Exit() override;
  void edtM1Exit() override;
  void edtM2Exit() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FormShow() override;
  void FormClose() override;

 private:
  bool CheckInputs();
  bool SpanFieldsValid() const;
  // The check of a span field on leaving it; a refusal puts the focus back.
  void SpanFieldExit(QLineEdit* field);
  void ShowAccountPickers();
  void FillLevel1List(const QString& search);
  void FillLeafList(const QString& search);
  void FillAuxItemList(const QString& search);
  void TakeLevel1Account();
  void TakeLeafAccount();
  void TakeAuxItem();
  void ClearResultGrid();

  int m_padWidth = 6;
  QList<LedgerAccount> m_level1, m_leaves;
  struct Item {
    QString id, mc, py, wb;
    int bh = 0, sx = 0;
  };
  QList<Item> m_items;
  QString m_code, m_name, m_itemId;
  int m_side = 0, m_attribute = 0, m_foreign = 0;
  int m_mode = 0, m_ledgerType = 0;  // of the last query
  bool m_fieldRefused = false;       // the last span field check said no
  bool m_y2Checking = false;         // the end year's check message is showing
};

extern TfrmScAllMxz* frmScAllMxz;
