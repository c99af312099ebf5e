#pragma once
// TfrmJcKjFz: the chart of accounts and the auxiliary items of one account
// set side by side. A clicked account shows the items its attribute may
// use; accounts and items are added, changed and deleted here one by one
// (through their editors); the 其他快捷 menu leads to exports, imports,
// batch attributes and the items reserved to one account. What it reads and
// writes lies in ledgersetup/ChartScreen.h.

#include <QSet>
#include <QString>
#include <QStringList>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class StringGrid;

class TfrmJcKjFz : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmJcKjFz(QWidget* parent = nullptr);
  ~TfrmJcKjFz() override;

  // Whether the set list holds a set (the tile opens the window only then).
  bool HasAccountSets() const;

  // The handlers, as the controls call them.
  void cmbZTSelect();
  void btnZtSearchClick();
  void rdoGrpDspClick();
  void edtKjSearchChange();
  void edtFzSearchChange();
  void btnKjFilterClick();
  void btnFzFilterClick();
  void chkKjColorClick();
  void chkFzColorClick();
  void rdoGrpFzLBClick();
  void StrGrd_kjClick();
  void btnKjAddClick();
  void btnKjModiClick();
  void btnKjDelClick();
  // From the account menu: a sibling (false) or a child (true) of the row.
  void AddSiblingOrChild(bool child);
  void btnFzAddClick();
  void btnFzModiClick();
  void btnFzDelClick();
  void btnOtherClick();
  void EditReservedItems();
  bool RunItemsFromRange();
  bool RunItemImport(int index);
  void lnkHowClick();
  void lnkExampleClick();
  void lnkGdzcClick();

  // The code of the selected account row; empty without one.
  QString SelectedAccountCode() const;
  // The class the item side shows: -1 every item, 0 to 6 a class, 7 none.
  int ShownItemClass() const { return m_itemClass; }

  QComboBox* cmbZT = nullptr;
  QPushButton* btnZtSearch = nullptr;
  QLabel* lblKjgs = nullptr;

  QLabel* lblKjHint1 = nullptr;
  QLabel* lblKjHint2 = nullptr;
  QGroupBox* rdoGrpDsp = nullptr;
  QButtonGroup* grpDsp = nullptr;
  QLineEdit* edtKjSearch = nullptr;
  QPushButton* btnKjFilter = nullptr;
  QCheckBox* chkKjColor = nullptr;
  StringGrid* StrGrd_kj = nullptr;
  QPushButton* btnKjAdd = nullptr;
  QPushButton* btnKjDel = nullptr;
  QPushButton* btnKjModi = nullptr;

  QLabel* lblArrow = nullptr;
  QLabel* lblCanUse = nullptr;

  QLabel* lblFzHint1 = nullptr;
  QLabel* lblFzHint2 = nullptr;
  QGroupBox* rdoGrpFzLB = nullptr;
  QButtonGroup* grpFzLB = nullptr;
  QLineEdit* edtFzSearch = nullptr;
  QPushButton* btnFzFilter = nullptr;
  QCheckBox* chkFzColor = nullptr;
  QLabel* lblFzCount = nullptr;
  StringGrid* StrGrd_fz = nullptr;
  QPushButton* btnFzAdd = nullptr;
  QPushButton* btnFzDel = nullptr;
  QPushButton* btnFzModi = nullptr;

  QPushButton* btnOther = nullptr;
  QWidget* pnlOtherHover = nullptr;
  QPushButton* lnkHow = nullptr;
  QPushButton* lnkExample = nullptr;
  QPushButton* lnkGdzc = nullptr;
  QLabel* lblLoading = nullptr;
  QPushButton* btnClose = nullptr;

  QMenu* PopupMenuKj = nullptr;
  QMenu* PopupMenuFz = nullptr;
  QMenu* PopupMenuOther = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FormClose() override;

 private:
  // The constructor's sections.
  void BuildAccountControls();
  void BuildItemControls();
  void BuildBottomControls();
  void LayOutControls();
  void BuildMenus();
  void ConnectEvents();
  void FormCreate();
  void FormShow() override;
  // The set the account picker asked for (SelectKm2SetupSetName): chosen,
  // and the list disabled.
  void ApplyPresetSetName(const QString& setName);
  void ClearCurrentSet();
  bool NeedSet(const QString& message);
  void ResetAccountHints();
  void ResetItemHints();
  void LoadAccounts();
  void FillAccountGrid();
  void LayoutAccountGrid();
  void LoadItems(int classIndex);
  void FillItemGrid();
  void LayoutItemGrid();
  void LoadUsedCodes();
  void LoadUsedItems();
  void SelectItemClass(int classIndex, bool reload);
  void SetDisplayAll();
  void SelectAccountRow(const QString& code, int fallbackRow);
  void SelectItemRowByName(const QString& name);
  void SelectItemRowById(const QString& id);
  // Makes the account of the code the current record (looking beyond the
  // filter when it is not among the shown rows); false when absent.
  bool FindAccount(const QString& code);
  // The free code proposed for a new sibling or child of the code.
  QString ProposedCode(const QString& code, bool child, const QSet<QString>& taken) const;
  void ShowAccountMenu(const QPoint& pos);
  void ShowItemMenu(const QPoint& pos);
  void ShowOtherMenu();
  void RunOtherMenuItem(int index);
  void AfterItemsImported(int classIndex);
  void OpenAccountEditor(int mode, const QString& code, const QString& proposedCode);
  bool OpenItemEditor(int mode);

  DbQuery m_sets;
  DbQuery m_accounts;
  DbQuery m_items;
  DbQuery m_usedCodes;
  DbQuery m_usedItems;
  QStringList m_used;     // used codes, sorted
  QStringList m_usedIds;  // used item ids, sorted
  int m_itemClass = -1;
  int m_lastClickedClass = -2;  // none yet
  bool m_settingDisplay = false;
  QList<QAction*> m_kjActions;
  QList<QAction*> m_fzActions;
  QList<QAction*> m_otherActions;
};

extern TfrmJcKjFz* frmJcKjFz;
// The chosen set: its database file (empty while none is chosen or its file
// is missing), coding rule, start period and accounting-system type.
extern QString JcKjFzDbName;
extern QString JcKjFzSetName;
extern QString JcKjFzCodeRule;
extern int JcKjFzStartYear;
extern int JcKjFzStartMonth;
extern int JcKjFzZdLX;
