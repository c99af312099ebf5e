#pragma once
// TfrmJcKm2S_set_sx: sets the attribute of many leaf accounts of one set in
// one grid, by ticks. Only leaf accounts without voucher lines or balance
// rows can be ticked; the chart screen opens it with the set's name in
// SetSxSetName and reloads its chart afterwards.

#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;

class TfrmJcKm2S_set_sx;
extern TfrmJcKm2S_set_sx* frmJcKm2S_set_sx;
extern QString SetSxSetName;

class TfrmJcKm2S_set_sx : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcKm2S_set_sx(QWidget* parent = nullptr);
  ~TfrmJcKm2S_set_sx() override;

  // The handlers, also driven by tests.
  void cmbZTSelect();
  void StringGrid1DblClick(int col, int row);
  void btnSaveClick();
  void btnCloseClick();
  void edtSearchChange();
  // False when the window must stay open.
  bool FormCloseQuery();

  // The chosen set's database file; empty when none.
  const QString& DbName() const { return m_dbName; }

 protected:
 public:
  // Asks FormCloseQuery first, whichever way the window closes.
  void done(int result) override;

 private:
  void FormShow() override;
  void FormClose() override;
  void LayGrid();
  void FillGrid();
  void PaintRow(int row);
  void PaintAll();
  bool HasChanges() const;
  void ClearSet();

  QComboBox* cmbZT = nullptr;
  QLabel* lblBegin = nullptr;
  QLineEdit* edtSearch = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnClose = nullptr;

  DbQuery m_sets;
  DbQuery m_accounts;
  DbQuery m_used;
  QString m_dbName;
  QString m_codeRule;
  QString m_setName;
  int m_beginYear = 0;
  int m_beginMonth = 0;
  int m_jzYear = 0;
  int m_jzMonth = 0;
};
