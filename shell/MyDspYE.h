#pragma once
// TfrmDspYE: the balances of one account (and auxiliary item) up to a month:
// the year's opening, the month's and the year's debits and credits and the
// month-end balance, in amount and, for quantity accounts or foreign-currency
// items, in quantity or foreign amount. Created once on first use into
// frmDspYE without an owner; Escape closes it. It writes nothing.
//
//   DspYEDbName = db;  DspYEYear = "2026";  DspYEMonth = "3";
//   DspYEAccountCode = code;  DspYEAccountName = name;
//   DspYEAuxId = id;  DspYEAuxName = item;  DspYEAttribute = "4";  DspYEAuxAttribute = "0";
//   DspYEForm()->exec();

#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"

class QLabel;

// Parameters, set before each showing.
extern QString DspYEDbName;
extern QString DspYEYear;
extern QString DspYEMonth;
extern QString DspYEAccountCode;
extern QString DspYEAccountName;
extern QString DspYEAuxId;  // "0" or empty: the whole account
extern QString DspYEAuxName;
extern QString DspYEAttribute;     // "4" or "14": quantities
extern QString DspYEAuxAttribute;  // "1": foreign amounts

class TfrmDspYE : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmDspYE(QWidget* parent = nullptr);
  ~TfrmDspYE() override;

  QLabel* lblYM = nullptr;
  QLabel* lblKM = nullptr;
  QLabel* lblFZ = nullptr;
  QLabel* lblJETitle = nullptr;
  QLabel* lblSLTitle = nullptr;
  QLabel* lblNCJE = nullptr;
  QLabel* lblJFJEYJ = nullptr;
  QLabel* lblDFJEYJ = nullptr;
  QLabel* lblJFJELJ = nullptr;
  QLabel* lblDFJELJ = nullptr;
  QLabel* lblBYJEYE = nullptr;
  QLabel* lblNCSL = nullptr;
  QLabel* lblJFSLYJ = nullptr;
  QLabel* lblDFSLYJ = nullptr;
  QLabel* lblJFSLLJ = nullptr;
  QLabel* lblDFSLLJ = nullptr;
  QLabel* lblBYSLYE = nullptr;
  QLabel* lblESC = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  QLabel* m_rowLabels[6] = {};
};

// The popup's one instance (no owner).
extern QPointer<TfrmDspYE> frmDspYE;
// frmDspYE, created when it does not exist.
TfrmDspYE* DspYEForm();
