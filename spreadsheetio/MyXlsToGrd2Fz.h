#pragma once
// TfrmXlsToGrd2Fz: auxiliary items taken from a block of any workbook. The
// user reads a workbook into the grid, picks a class and selects a block
// whose first column holds names (goods and fixed assets: a second column
// with units); names the class lacks are marked red as soon as the
// selection ends, and 填入辅助科目 adds them (spreadsheetio/XlsRangeFz.h).
// The accounts screen sets XlsToFzDbName, shows the window modally, frees
// it and reloads its item lists when XlsToFzWritten is true.

#include <QString>

#include "foundation/widgets/FormKit.h"
#include "spreadsheetio/XlsRangeFz.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class RadioGroup;
class SheetRangeGrid;

class TfrmXlsToGrd2Fz;
extern TfrmXlsToGrd2Fz* frmXlsToGrd2Fz;
extern QString XlsToFzDbName;  // set by the caller
extern bool XlsToFzWritten;    // an item was added or a unit set since the window showed

class TfrmXlsToGrd2Fz : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmXlsToGrd2Fz(QWidget* parent = nullptr);
  ~TfrmXlsToGrd2Fz() override;

  void btnOpenXLSClick();
  void btnYESClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void loadFile(const QString& path);
  void MarkSelection();
  int chosenClass() const;

  QLabel* lblTitle = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnOpenXLS = nullptr;
  QLabel* lblXLS = nullptr;
  QLabel* lbl_x_y = nullptr;
  QPushButton* btnYES = nullptr;
  RadioGroup* rdoGrpFzLB = nullptr;
  QCheckBox* chkMcUnit = nullptr;
  SheetRangeGrid* StringGrid1 = nullptr;

  RangeFzLookup m_lookup;
  bool m_selectionMade = false;
  bool m_fitted = false;
};
