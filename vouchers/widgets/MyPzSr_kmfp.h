#pragma once
// TfrmPzSr_kmfp: distributes the amounts of one or more source accounts over
// target accounts (by the targets' size, in equal shares or by a typed
// basis) and appends the lines to the voucher being entered.
//
//   RunAccountAllocation(this);   // 科目分配 (adding or modifying)

#include <QList>
#include <QString>

#include "foundation/widgets/FormKit.h"
#include "vouchers/PzSrFillAids.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class FillAidDelegate;
class RadioGroup;
class StringGrid;
class TfrmPzSr;

// The set's database file, the voucher's year and month and the set's name.
extern QString KmfpDb, KmfpYear, KmfpMonth, KmfpSetName;

void RunAccountAllocation(TfrmPzSr* entry);

class TfrmPzSr_kmfp : public FormDialog {
  Q_OBJECT
 public:
  TfrmPzSr_kmfp(TfrmPzSr* entry, QWidget* parent = nullptr);
  ~TfrmPzSr_kmfp() override;

  enum {
    ColNo = 0,
    ColKjdm = 1,
    ColKmmc = 2,
    ColFzmc = 3,
    ColFx = 4,
    ColSl = 5,
    ColJe = 6,
    ColBasis = 7,
    ColSl2 = 8,
    ColJe2 = 9,
    ColMark = 10,
    ColFzdm1 = 12,
    ColFzsx = 13,
    ColKjsx = 14,
    ColKjlb = 15,
    ColKjfx = 16,
    ColWorkSl = 17,
    ColWorkJe = 18,
    ColCount = 19
  };

  QLabel* lblTitle = nullptr;
  QComboBox* cmbJE_frm = nullptr;
  QComboBox* cmbJE_to = nullptr;
  RadioGroup* rdoGrpFX_frm = nullptr;
  RadioGroup* rdoGrpMode = nullptr;
  QLabel* lblManual = nullptr;
  QCheckBox* chkShowSL = nullptr;
  QCheckBox* chkDspOnlySel = nullptr;
  QLineEdit* edtSearch = nullptr;
  StringGrid* StringGrid1 = nullptr;  // sources
  StringGrid* StringGrid2 = nullptr;  // targets
  QPushButton* btnHelp = nullptr;
  QPushButton* btnFp = nullptr;
  QPushButton* btnWrite2PZ = nullptr;
  QPushButton* btnClose = nullptr;

  void FillGrid(StringGrid* grid, int kind);
  void rdoGrpModeClick();
  void ApplyColumnWidths();
  void ApplyRowFilter();
  void btnFpClick();
  void btnWrite2PZClick();

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StringGrid* MakeGrid(const char* name, bool targets);
  void ToggleMark(StringGrid* grid, int row);
  QList<int> Selected(StringGrid* grid) const;
  bool CheckAllocation(bool beforeFilling);

  TfrmPzSr* m_entry;
  FillAidDelegate* m_sourceDelegate = nullptr;
  FillAidDelegate* m_targetDelegate = nullptr;
  QList<fillaids::FigureRow> m_rows;
};
