#pragma once
// TfrmDspPz: one voucher shown read-only, laid out like voucher entry: date,
// number, attachments, its lines, the totals and, for the clicked line, its
// quantity, price, foreign-currency or journal details. Escape closes it.
//
//   TfrmDspPz view(owner);
//   view.lblZtmc->setText("账套名称：" + setName);
//   DspPzDbName = db;  DspPzYear = "2026";  DspPzMonth = "3";  DspPzVoucherNo = "12";
//   view.exec();

#include <QString>

#include "foundation/widgets/FormKit.h"
#include "shell/LineInfoLabels.h"

class QFrame;
class QLabel;
class StringGrid;

// Parameters, set before showing.
extern QString DspPzDbName;
extern QString DspPzYear;
extern QString DspPzMonth;
extern QString DspPzVoucherNo;

class TfrmDspPz : public FormDialog, public LineInfoLabels {
  Q_OBJECT
 public:
  explicit TfrmDspPz(QWidget* parent = nullptr);
  ~TfrmDspPz() override;

  QLabel* lblTitle = nullptr;
  QLabel* lblESC = nullptr;
  QLabel* lblIsAuto = nullptr;
  QFrame* pnlHead = nullptr;
  QLabel* lblZtmc = nullptr;
  QLabel* lblY = nullptr;
  QLabel* lblM = nullptr;
  QLabel* lblD = nullptr;
  QLabel* lblPzh = nullptr;
  QLabel* lblPzh2 = nullptr;
  QLabel* lblFjs = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QLabel* pnlHj = nullptr;      // "合                计"
  QLabel* pnlJfHj = nullptr;    // debit total
  QLabel* pnlDfHj = nullptr;    // credit total
  QFrame* pnlDetail = nullptr;  // the line-info labels

  // The line details of a grid row (rows 1 and below with an account code).
  void StringGrid1Click(int row);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();

  QString m_lineOrder;  // " order by …" of the lines, from cw.ini at creation
};
