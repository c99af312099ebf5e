#pragma once
// TfrmZfkjzd_setYSFL: the budget-entry rules of a government-rules account
// set: the rule list, the lines of the chosen rule (financial side and
// account against budget side, account, item and amount source) and the
// equivalent-account groups. Rules are added, modified, deleted and paused
// here; the copy from another set and the industry switch open from it. The
// reads and writes are in vouchers/BudgetRules.h.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"
#include "vouchers/BudgetRules.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;

// Set by the caller before showing: the set's database file.
extern QString ZfkjzdSetDbName;

class TfrmZfkjzd_setYSFL : public FormDialog {
  Q_OBJECT

 public:
  // Columns of the lines grid.
  enum Col {
    ColNo = 0,
    ColJd = 1,
    ColKm = 2,
    ColJd2 = 3,
    ColKm2 = 4,
    ColFz = 5,
    ColJe = 6,
    ColBh = 7,
    ColKjdm = 8,
    ColKjdm2 = 9,
    ColMark = 10,
    ColKjsx2 = 11,
    ColFzdm = 12,
    ColXh = 13,
    ColCount = 14
  };
  // Columns of the rule list.
  enum ListCol { ListNo = 0, ListZy = 1, ListPause = 2, ListBh = 3, ListZyYes = 4, ListAddMode = 5 };
  enum State { Browse = 0, Adding = 1, Modifying = 3 };
  static constexpr int LineRows = 50;
  static constexpr int HeaderRows = 2;

  explicit TfrmZfkjzd_setYSFL(QWidget* parent = nullptr);
  ~TfrmZfkjzd_setYSFL() override;

  StringGrid* StrGrd_zy = nullptr;
  QLineEdit* edtFilter = nullptr;
  QFrame* pnlZY = nullptr;
  QLineEdit* edtZY = nullptr;
  QLineEdit* edtZY_yes1 = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QComboBox* cmbJD = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDel = nullptr;
  QPushButton* btnModi = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnCopy = nullptr;
  QPushButton* btnChange = nullptr;
  QPushButton* btnHelp = nullptr;
  QCheckBox* chkKm = nullptr;
  QGroupBox* grpKm = nullptr;
  StringGrid* StrGrd_km = nullptr;
  QPushButton* btnKmEdit = nullptr;
  QPushButton* btnKmSave = nullptr;
  QPushButton* btnKmCancel = nullptr;

  int EditState() const { return m_state; }

  void StrGrd_zyClick(int row);
  void StrGrd_zyDblClick(int row);
  void edtFilterChange();
  void btnAddClick();
  void btnDelClick();
  void btnModiClick();
  void btnSaveClick();
  void btnCancelClick();
  void btnCopyClick();
  void btnChangeClick();
  void btnHelpClick();
  void btnKmEditClick();
  void btnKmSaveClick();
  void btnKmCancelClick();

 protected:
  void FormShow() override;
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildGrids();
  void LoadData();
  void ReloadAll();
  void SetEditState(int state);
  void FillList();
  void ClearLines();
  void ShowRuleLines(int bh);
  void FillGroups();
  int SelectRuleRow(int bh);
  budgetrules::EditorRow RowAt(int row) const;
  QList<budgetrules::EditorRow> Rows() const;
  QStringList OtherNames() const;
  void MarkRow(int row);
  void LinesKey(QKeyEvent* key);
  void LinesPick(int row, int col);
  void PickFinancialAccount(int row);
  void PickBudgetAccount(int row);
  void PickBudgetItem(int row);
  void PickAmountSource(int row);
  void ClearCells(int row, int col);
  void ShowSideList();
  void SideChosen(int index);
  bool GroupsKey(QKeyEvent* key);
  void GroupsPick(int row, int col);
  void GroupsClick(int row, int col);
  // The item picker over the financial accounts; the chosen code, or empty.
  QString PickChartCode();
  QString AccountCell(const QString& code) const;

  int m_state = Browse;
  int m_selBh = 0;   // the rule last clicked in the list
  int m_editBh = 0;  // the rule being modified
  bool m_kmEditing = false;
  QList<budgetrules::RuleHead> m_heads;
  QHash<QString, QString> m_chartNames;  // every account: dm -> mc
  QHash<QString, QString> m_leafNames;   // leaf accounts: dm -> full name
  QHash<QString, QString> m_leafSx;
  QHash<qlonglong, QString> m_itemNames;
  QList<QStringList> m_groups;
};

extern QPointer<TfrmZfkjzd_setYSFL> frmZfkjzd_setYSFL;
