#pragma once
// TfrmJcFz2DspKj: the accounts of a set that carry an attribute, with the
// attribute's name, so that the item editor's user sees which item classes
// the chart needs. Ordered by code or by attribute.

#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class RadioGroup;
class QLabel;
class StringGrid;

class TfrmJcFz2DspKj;
extern TfrmJcFz2DspKj* frmJcFz2DspKj;
extern QString JcFz2DspKjDbName;

// The statement of the table, by code or by attribute.
QString JcFz2DspKjSql(bool byAttribute);

class TfrmJcFz2DspKj : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcFz2DspKj(QWidget* parent = nullptr);
  ~TfrmJcFz2DspKj() override;

  void rdoGrpOrderClick();

 private:
  void FormShow() override;
  void FormClose() override;
  void FillGrid();

  RadioGroup* rdoGrpOrder = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QLabel* lblEsc = nullptr;
  DbQuery m_accounts;
};
