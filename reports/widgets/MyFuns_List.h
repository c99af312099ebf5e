#pragma once
// TfrmFuns_List: 财务公式一览表, the user's reference of the report formula
// language (FunsListRows.h), sortable by any column and exported to a
// workbook. Its callers (the quick reports, the report design) create it on
// first use without an owner, show it without waiting and delete it when they
// close.

#include "foundation/widgets/FormKit.h"

class QLabel;
class QPushButton;
class StringGrid;

class TfrmFuns_List : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmFuns_List(QWidget* parent = nullptr);

  QLabel* lblTitle = nullptr;
  QLabel* lblSort = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPushButton* toXLS = nullptr;

  void toXLSClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void SetupGrid();
  void ClearGrid();
  void FillFormulaRows();
  void StringGrid1MouseUp(Qt::MouseButton button, const QPoint& at);
};
