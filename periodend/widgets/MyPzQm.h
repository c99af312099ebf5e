#pragma once
// TfrmPzQm, 期末处理: closes one or more months of the ticked account sets
// (their automatic vouchers, renumbering, budget numbers, next year's
// openings after December, the month's report workbook) and moves each set's
// bookkeeping month on, reporting every step in its memo. The work is
// periodend/PzQmRun.h.

#include <QElapsedTimer>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "periodend/widgets/SetMonthsColumn.h"

class FieldEdits;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class RadioGroup;
class UpDown;

class TfrmPzQm;
extern TfrmPzQm* frmPzQm;
// Set by the guided demonstration while it drives the window.
extern bool PzQmDemoRunning;

class TfrmPzQm : public FormDialog, public SetMonthsColumn {
  Q_OBJECT

 public:
  explicit TfrmPzQm(QWidget* parent = nullptr);
  ~TfrmPzQm() override;

  void btnStartClick();

  QLabel* Panel2 = nullptr;
  QLabel* Panel4 = nullptr;
  QWidget* pnl_YM = nullptr;
  QWidget* pnl_frmYM = nullptr;
  QWidget* pnl_toYM2 = nullptr;
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM = nullptr;
  QLineEdit* edtY2 = nullptr;
  QLineEdit* edtM2 = nullptr;
  UpDown* UpDownY = nullptr;
  UpDown* UpDownM = nullptr;
  UpDown* UpDownY2 = nullptr;
  UpDown* UpDownM2 = nullptr;
  QLabel* lblYMMemo = nullptr;
  RadioGroup* rdoGrpYM = nullptr;
  QCheckBox* chkSortPzh = nullptr;
  QCheckBox* chkCloseExXlsWPS = nullptr;
  QCheckBox* chkNotGenBB = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* lblPrg1 = nullptr;
  QProgressBar* PrgBar1 = nullptr;
  QLabel* lblPrg2 = nullptr;
  QProgressBar* PrgBar2 = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void LayOutControls();
  void ConnectEvents();
  void FormCreate();
  void FormShow() override;
  void FormClose() override;
  void chkLstClickCheck(QListWidgetItem* item);
  void chkNotGenBBClick();
  void chkCloseExXlsWPSClick();
  void Memo(const QString& line);
  bool RightsHeld(const QStringList& names);
  [[nodiscard]] bool WriteBookkeepingMonth(int year, int month);

  FieldEdits* m_edits = nullptr;
  bool m_multiMonth = false;
};
