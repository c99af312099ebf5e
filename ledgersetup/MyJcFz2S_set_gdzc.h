#pragma once
// TfrmJcFz2S_set_gdzc: the depreciation settings and descriptive fields of
// every fixed asset of one set, in one grid. The chart screen opens it with
// the set's name in SetGdzcSetName. F5 picks the expense account and its
// item, F6 shows the asset's figures.

#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class StringGrid;
class TfrmJcFz2S_dsp_gdzc;

extern QString SetGdzcSetName;

class TfrmJcFz2S_set_gdzc : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmJcFz2S_set_gdzc(QWidget* parent = nullptr);
  ~TfrmJcFz2S_set_gdzc() override;

  void cmbZTSelect();
  void btnSaveClick();
  void btnCancelClick();
  // The checks before a save; false stops it.
  bool CheckAssetSettings();

  const QString& DbName() const { return m_dbName; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow() override;
  void FormClose() override;
  void LayoutAssetGrid();
  void ClearAssetGrid();
  void ApplyOptionalAssetColumns();
  void FillAssetGrid();
  void PaintCells();
  bool IsAssetRow(int row) const;
  void Mark(int row);
  void PickAccount(int row);
  void PickItem(int row, bool byEnter);
  void ShowAsset(int row);
  void ClearChoice(int col, int row);
  void MoveAfterEnter(int row, int col);

  QComboBox* cmbZT = nullptr;
  QCheckBox* chkLockToMC = nullptr;
  QCheckBox* chkDspNoUse = nullptr;
  QLineEdit* edtSearch = nullptr;
  QPushButton* btnToXLS = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lblF5 = nullptr;
  QLabel* lblHint = nullptr;
  QLabel* lblYM = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  StringGrid* StringGrid1 = nullptr;
  TfrmJcFz2S_dsp_gdzc* m_popup = nullptr;

  DbQuery m_sets;
  QString m_dbName;
  QString m_setName;
  QString m_jzYear, m_jzMonth;
  bool m_filling = false;
  QString m_cellBefore;  // the current cell's text when it became current
};
