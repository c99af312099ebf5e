#pragma once
// TfrmJcAutoPz: the automatic-voucher definitions of one account set in
// generation order, the entry to adding, changing, deleting, reordering and
// copying them, and the option that leaves a month without manual vouchers
// without automatic ones. What it reads and writes is
// periodend/AutoVoucherStore.h; the chosen set is shared with the editor and
// the copy window through periodend/AutoPzShared.h.

#include <QList>
#include <QPointer>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "periodend/AutoVoucherDefs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class StringGrid;
class TfrmJcAutoPz_copy;

class TfrmJcAutoPz : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcAutoPz(QWidget* parent = nullptr);
  ~TfrmJcAutoPz() override;

  QLabel* Label1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QComboBox* cmbZT = nullptr;
  QPushButton* pnlZT_filter = nullptr;  // 搜
  QLabel* lblBegYM = nullptr;
  QCheckBox* chkGenIfNoData = nullptr;
  QLabel* lblMemo = nullptr;
  StringGrid* StrGrd_mc = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDel = nullptr;
  QPushButton* btnModi = nullptr;
  QPushButton* btnCopy = nullptr;
  QPushButton* btnSort = nullptr;
  QPushButton* btnClose = nullptr;
  QPushButton* btnSort_save = nullptr;
  QPushButton* btnSort_cancel = nullptr;

  // Whether the set list holds a set (the main window's tile asks).
  bool HasAccountSets() const;
  bool Sorting() const { return m_sorting; }

  void cmbZTSelect();
  void pnlZT_filterClick();
  void chkGenIfNoDataClick();
  void btnAddClick();
  void btnModiClick();
  void btnDelClick();
  void btnCopyClick();
  void btnSortClick();
  void btnSort_saveClick();
  void btnSort_cancelClick();
  // A row dragged by its 生成顺序 cell from one grid row to another.
  void StrGrd_mcRowMoved(int FromIndex, int ToIndex);

 protected:
  void FormShow() override;
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void LayOutControls();
  void ConnectEvents();
  void SetUpGrid();
  // Normal mode, or sort mode with only 保存排序 and 取消排序.
  void SetSortMode(bool on);
  // Reads the heads again and fills the grid; selects the row of bh when given.
  void ReloadList(int selectBh = -1);
  void SelectRowOfBh(int bh);
  // "请先选择一个账套！" when no set or its database is missing.
  bool SetChosen();
  // The selected data row with a class, or -1.
  int SelectedDefinitionRow() const;
  // AutoPzCurrent := the head of that bh; false when the list has none.
  bool ReadAutoPzRecord(int bh);

  DbQuery m_sets;
  QList<AutoVoucherHead> m_heads;
  bool m_sorting = false;
  int m_dragRow = -1;
};

extern QPointer<TfrmJcAutoPz> frmJcAutoPz;
