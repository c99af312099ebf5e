#pragma once
// TfrmScBb: 报表输出. Lists the month's report workbooks the period-end run
// made for a set, opens one, deletes one (with the output right's window
// already passed) or copies one into a folder of the user's choice. It never
// fills or changes a workbook.

#include <QString>
#include <QStringList>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyToXls.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class TfrmScBb : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmScBb(QWidget* parent = nullptr);
  ~TfrmScBb() override;

  // Whether the set list holds a set (the tile shows the window only then).
  bool HasAccountSets() const { return m_hasSets; }

  QLabel* lblTitle = nullptr;
  QListWidget* lstZT = nullptr;
  QLabel* pnlZT = nullptr;
  QPushButton* pnlZT_filter = nullptr;
  QListWidget* ListBox1 = nullptr;
  QCheckBox* chkOrder = nullptr;
  QLabel* Panel2 = nullptr;
  QLabel* Panel3 = nullptr;
  QPushButton* btnQuery = nullptr;
  QPushButton* btnDel = nullptr;
  QPushButton* btnHelp = nullptr;
  QLabel* lblExport = nullptr;
  QLabel* lblToDir = nullptr;
  QPushButton* btnSelDir = nullptr;
  QPushButton* btnToDir = nullptr;
  QPushButton* btnClose = nullptr;

  void lstZTClick();
  void chkOrderClick();
  void btnQueryClick();
  void btnDelClick();
  void btnSelDirClick();
  void btnToDirClick();
  void pnlZT_filterClick();

 protected:
  void FormShow() override;
  void FormClose() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormCreate();
  void FillReports();
  QString ChosenReport() const;

  DbQuery m_sets;
  bool m_hasSets = false;
  // The chosen set and its workbooks as found (ListBox2 of old, by name).
  int m_id = 0;
  int m_beginYear = 0, m_beginMonth = 0, m_jzYear = 0, m_jzMonth = 0;
  QString m_unitName;
  QStringList m_found;
  SpreadsheetAppPtr m_app;
};
