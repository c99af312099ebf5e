#pragma once
// TfrmPzSr_modiPzh: lists the vouchers of one month of the entry window's set
// and takes, per voucher, a new number, day or attachment count, written all
// at once (vouchers/PzModiPzh.h).
//
//   ModiPzhDb = …; ModiPzhStartYear = …; … ;
//   frmPzSr_modiPzh = new TfrmPzSr_modiPzh;
//   frmPzSr_modiPzh->lblZTmc->setText(…); lblJzYM, edtY, edtM, UpDownY, UpDownM …
//   frmPzSr_modiPzh->exec();  ModiPzhChanged == 1: the entry window reloads

#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"
#include "vouchers/PzModiPzh.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
class StringGrid;
class UpDown;
class FieldEdits;

extern QString ModiPzhDb;
extern int ModiPzhStartYear, ModiPzhStartMonth, ModiPzhBookYear, ModiPzhBookMonth;
// 1 after changes were written, 0 when left with 取消.
extern int ModiPzhChanged;

class TfrmPzSr_modiPzh : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzSr_modiPzh(QWidget* parent = nullptr);
  ~TfrmPzSr_modiPzh() override;

  QLabel* lblZTmc = nullptr;
  QLabel* lblJzYM = nullptr;
  RadioGroup* rdoGrpModiWhat = nullptr;
  QFrame* Panel1 = nullptr;  // year and month
  QLineEdit* edtY = nullptr;
  UpDown* UpDownY = nullptr;
  QLineEdit* edtM = nullptr;
  UpDown* UpDownM = nullptr;
  QFrame* Panel2 = nullptr;  // buttons
  StringGrid* StringGrid1 = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;

  void rdoGrpModiWhatClick();
  void LoadModiPzhMonth();
  void btnYESClick();
  void btnNOClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  QList<modipzh::Row> gridRows() const;
  void paintRow(int row);
  int m_mode = -1;
  int m_typingRow = -1;  // the cell whose first digit replaced its text
  FieldEdits* m_edits = nullptr;
};

extern QPointer<TfrmPzSr_modiPzh> frmPzSr_modiPzh;
