#pragma once
// The two option dialogs of government-rules voucher entry:
// TfrmZfkjzd_genYSFL generates the budget lines (deleting first on request)
// and renumbers the month's budget vouchers; TfrmZfkjzd_genPzh2 gives the
// budget voucher numbers of the month or of the shown voucher. The work is
// done by vouchers/BudgetEntries.h.
//
//   ZfGenDbName, ZfGenYear, ZfGenMonth, ZfGenPzh := the entry window's set
//   and header; ZfGenJzYear, ZfGenJzMonth := the set's bookkeeping month;
//   exec(); ZfGenDone: the entry window reloads the shown voucher

#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class RadioGroup;

extern QString ZfGenDbName;
extern QString ZfGenYear;
extern QString ZfGenMonth;
extern QString ZfGenPzh;
extern int ZfGenJzYear;
extern int ZfGenJzMonth;
extern bool ZfGenDone;

class TfrmZfkjzd_genYSFL : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmZfkjzd_genYSFL(QWidget* parent = nullptr);
  ~TfrmZfkjzd_genYSFL() override;

  QLabel* Panel1 = nullptr;  // title
  RadioGroup* rdoGrp1 = nullptr;
  RadioGroup* rdoGrp2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* lblPrg = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;

  void btnYESClick();
  void btnNOClick();

 private:
  // Deletes and generates as the two groups say; false when a step failed
  // (its message shown) and the run stopped.
  bool RunGeneration();
};

class TfrmZfkjzd_genPzh2 : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmZfkjzd_genPzh2(QWidget* parent = nullptr);
  ~TfrmZfkjzd_genPzh2() override;

  RadioGroup* rdoGrp1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;

  void btnYESClick();
  void btnNOClick();
};

extern QPointer<TfrmZfkjzd_genYSFL> frmZfkjzd_genYSFL;
extern QPointer<TfrmZfkjzd_genPzh2> frmZfkjzd_genPzh2;

// What voucher entry hands over: the set's database, the header's year,
// month and number as typed, the set's bookkeeping month.
struct ZfGenTarget {
  QString dbName, year, month, pzh;
  int jzYear = 0, jzMonth = 0;
};

// Voucher entry's 生成 of 平行分录: checks right (50, 62), then creates the
// dialog over owner, shows it modally and frees it. True when it ran, so
// that the caller reloads the voucher.
bool RunBudgetLineDialog(QWidget* owner, const ZfGenTarget& target);
// Voucher entry's 生成 of 预算号: the same for the numbering dialog.
bool RunBudgetNumberDialog(QWidget* owner, const ZfGenTarget& target);
