#pragma once
// TfrmPzJc, 数据检查: checks and repairs the data of the ticked account sets
// for one year and a range of its months, stage by stage, reporting into its
// memo. The run of one set is periodend/DataCheckRunSet.h.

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
class UpDown;

class TfrmPzJc;
extern TfrmPzJc* frmPzJc;
// Set by the guided demonstration while it drives the window.
extern bool PzJcDemoRunning;

class TfrmPzJc : public FormDialog, public SetMonthsColumn {
  Q_OBJECT

 public:
  explicit TfrmPzJc(QWidget* parent = nullptr);
  ~TfrmPzJc() override;

  void btnStartClick();
  void btnSetClick();

  QLabel* lblTitle = nullptr;
  QLabel* Panel2 = nullptr;
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM1 = nullptr;
  QLineEdit* edtM2 = nullptr;
  UpDown* UpDownY = nullptr;
  UpDown* UpDownM1 = nullptr;
  UpDown* UpDownM2 = nullptr;
  QCheckBox* chkSortPzh = nullptr;
  QPushButton* btnSet = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnClose = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* Panel4 = nullptr;
  QLabel* lblPrg1 = nullptr;
  QProgressBar* prgBar1 = nullptr;
  QLabel* lblPrg2 = nullptr;
  QProgressBar* prgBar2 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  void LayOutControls();
  void ConnectEvents();
  void FormCreate();
  void FormShow() override;
  void FormClose() override;
  void FormDblClick();
  void chkLstClickCheck(QListWidgetItem* item);
  void edtM2Exit();
  void Memo(const QString& line);
  [[nodiscard]] bool RightsHeld(const QStringList& names, int Y, int M1, int M2);

  FieldEdits* m_edits = nullptr;
};
