#include "ledgersetup/MyJcKjFz.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/ChartScreen.h"
#include "ledgersetup/JcFz2SRules.h"
#include "ledgersetup/KmEditChecks.h"
#include "ledgersetup/KmLevels.h"
#include "ledgersetup/MyJcFz2FrmQtZT.h"
#include "ledgersetup/MyJcFz2S.h"
#include "ledgersetup/MyJcFz2S_set_dtyt.h"
#include "ledgersetup/MyJcFz2S_set_gdzc.h"
#include "ledgersetup/MyJcKjFzFilt.h"
#include "ledgersetup/MyJcKjFzHow.h"
#include "ledgersetup/MyJcKm2S.h"
#include "ledgersetup/MyJcKm2S_set_sx.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "reports/AccountPlaces.h"
#include "reports/DefinitionCommit.h"
#include "shell/MyHelp.h"
#include "shell/MyProgress.h"
#include "shell/MySelectKm2.h"
#include "shell/MyZt_search.h"
#include "shell/TileWindows.h"

TfrmJcKjFz* frmJcKjFz = nullptr;
QString JcKjFzDbName;
QString JcKjFzSetName;
QString JcKjFzCodeRule;
int JcKjFzStartYear = 0;
int JcKjFzStartMonth = 0;
int JcKjFzZdLX = 0;

namespace {

constexpr int kNoClass = 7;  // an account without attribute: no items
constexpr int kGroupRights = 30;
const QColor kUsedBack(173, 216, 230);
const QColor kUsedText(0, 0, 255);

const QString kChooseSet = QStringLiteral("请先选择一个账套！");
const QString kChooseValidSet = QStringLiteral("请先选择一个有效账套！");

// The other menu: captions and the right each needs (0: none).
struct OtherItem {
  const char* caption;
  int right;
};
const OtherItem kOtherItems[] = {
    {"将会计科目导出到外部 Excel 文件", 0},
    {"将辅助科目导出到外部 Excel 文件", 0},
    {"-", 0},
    {"从其他账套导入辅助科目", 35},
    {"从外部 Excel 文件导入辅助科目", 35},
    {".............................的格式说明", 35},
    {"从外部 Excel 文件导入固定资产", 35},
    {".............................的格式说明", 35},
    {"从外部 Excel 选取局部数据填入辅助科目", 35},
    {"-", 0},
    {"批量录入固定资产的基本信息", 35},
    {"批量录入摊销或预提项目的基本信息", 35},
    {"-", 0},
    // Changing attributes and reservations needs the rights their editors check.
    {"批量设置会计科目属性", 34},
    {"设置、或解除某些辅助科目只能被一个会计科目专用", 37},
};

QPushButton* linkButton(QWidget* parent, const char* name, const QString& text) {
  QPushButton* b = namedButton(parent, name, text);
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(
      QStringLiteral("QPushButton { color: rgb(0, 0, 200); text-decoration: underline; border: none; "
                     "text-align: left; }"));
  return b;
}

void setHintColour(QLabel* l, const char* colour) {
  l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
}

}  // namespace

TfrmJcKjFz::TfrmJcKjFz(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  frmJcKjFz = this;
  setObjectName(QStringLiteral("frmJcKjFz"));
  setWindowTitle(QStringLiteral("会计科目与辅助科目设置"));

  cmbZT = named(new QComboBox(this), "cmbZT");
  cmbZT->setMinimumWidth(220);
  btnZtSearch = namedButton(this, "btnZtSearch", QStringLiteral("搜"));
  btnZtSearch->setFixedWidth(32);
  lblKjgs = namedLabel(this, "lblKjgs");
  BuildAccountControls();
  BuildItemControls();
  BuildBottomControls();
  LayOutControls();
  BuildMenus();
  ConnectEvents();

  FormCreate();
}

void TfrmJcKjFz::BuildAccountControls() {
  lblKjHint1 = namedLabel(this, "lblKjHint1");
  lblKjHint2 = namedLabel(this, "lblKjHint2");
  rdoGrpDsp = named(new QGroupBox(this), "rdoGrpDsp");
  grpDsp = new QButtonGroup(this);
  {
    auto* h = new QHBoxLayout(rdoGrpDsp);
    h->setContentsMargins(4, 2, 4, 2);
    const char* names[] = {"rdoDspAll", "rdoDspSx", "rdoDspNoSx"};
    const QStringList captions{QStringLiteral("显示全部"), QStringLiteral("仅显示有属性"),
                               QStringLiteral("仅显示无属性")};
    for (int i = 0; i < 3; ++i) {
      auto* r = named(new QRadioButton(captions.at(i), rdoGrpDsp), names[i]);
      grpDsp->addButton(r, i);
      h->addWidget(r);
    }
  }
  edtKjSearch = namedEdit(this, "edtKjSearch", 40);
  btnKjFilter = namedButton(this, "btnKjFilter", QStringLiteral("过滤"));
  chkKjColor = named(new QCheckBox(QStringLiteral("用过的科目着色"), this), "chkKjColor");
  StrGrd_kj = named(new StringGrid(this), "StrGrd_kj");
  btnKjAdd = namedButton(this, "btnKjAdd", QStringLiteral("增加"));
  btnKjDel = namedButton(this, "btnKjDel", QStringLiteral("删除"));
  btnKjModi = namedButton(this, "btnKjModi", QStringLiteral("修改科目或设置属性"));

  lblArrow = namedLabel(this, "lblArrow", QStringLiteral("＝＝>"));
  lblCanUse = namedLabel(this, "lblCanUse", QStringLiteral("可用"));
}

void TfrmJcKjFz::BuildItemControls() {
  lblFzHint1 = namedLabel(this, "lblFzHint1");
  lblFzHint2 = namedLabel(this, "lblFzHint2");
  rdoGrpFzLB = named(new QGroupBox(this), "rdoGrpFzLB");
  grpFzLB = new QButtonGroup(this);
  {
    auto* g = new QGridLayout(rdoGrpFzLB);
    g->setContentsMargins(4, 2, 4, 2);
    const QStringList captions = ItemClassCaptions();
    for (int i = 0; i < captions.size(); ++i) {
      auto* r = new QRadioButton(captions.at(i), rdoGrpFzLB);
      r->setObjectName(QStringLiteral("rdoFzLB%1").arg(i));
      grpFzLB->addButton(r, i);
      g->addWidget(r, 0, i);
    }
  }
  edtFzSearch = namedEdit(this, "edtFzSearch", 40);
  btnFzFilter = namedButton(this, "btnFzFilter", QStringLiteral("过滤"));
  chkFzColor = named(new QCheckBox(QStringLiteral("用过的辅助科目着色"), this), "chkFzColor");
  lblFzCount = namedLabel(this, "lblFzCount");
  StrGrd_fz = named(new StringGrid(this), "StrGrd_fz");
  btnFzAdd = namedButton(this, "btnFzAdd", QStringLiteral("增加"));
  btnFzDel = namedButton(this, "btnFzDel", QStringLiteral("删除"));
  btnFzModi = namedButton(this, "btnFzModi", QStringLiteral("修改"));
}

void TfrmJcKjFz::BuildBottomControls() {
  btnOther = namedButton(this, "btnOther", QStringLiteral("其他快捷"));
  pnlOtherHover = named(new QWidget(this), "pnlOtherHover");
  pnlOtherHover->setMinimumWidth(40);
  lnkHow = linkButton(this, "lnkHow", QStringLiteral("增加明细科目的方法"));
  lnkExample = linkButton(this, "lnkExample", QStringLiteral("典型的设置例子"));
  lnkGdzc = linkButton(this, "lnkGdzc", QStringLiteral("如何启用固定资产功能？"));
  lblLoading = namedLabel(this, "lblLoading", QStringLiteral("正在导入，请稍候......"));
  setHintColour(lblLoading, "red");
  lblLoading->hide();
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
}

void TfrmJcKjFz::LayOutControls() {
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("账套："), this));
  top->addWidget(cmbZT);
  top->addWidget(btnZtSearch);
  top->addWidget(lblKjgs);
  top->addStretch();

  auto* left = new QVBoxLayout;
  left->addWidget(lblKjHint1);
  left->addWidget(lblKjHint2);
  left->addWidget(rdoGrpDsp);
  {
    auto* s = new QHBoxLayout;
    s->addWidget(new QLabel(QStringLiteral("查找："), this));
    s->addWidget(edtKjSearch, 1);
    s->addWidget(btnKjFilter);
    s->addWidget(chkKjColor);
    left->addLayout(s);
  }
  left->addWidget(StrGrd_kj, 1);
  auto* leftButtons = new QHBoxLayout;
  leftButtons->addWidget(btnKjAdd);
  leftButtons->addWidget(btnKjDel);
  leftButtons->addWidget(btnKjModi);

  auto* middle = new QVBoxLayout;
  middle->addStretch();
  middle->addWidget(lblArrow);
  middle->addWidget(lblCanUse);
  middle->addStretch();

  auto* right = new QVBoxLayout;
  right->addWidget(lblFzHint1);
  right->addWidget(lblFzHint2);
  right->addWidget(rdoGrpFzLB);
  {
    auto* s = new QHBoxLayout;
    s->addWidget(new QLabel(QStringLiteral("查找："), this));
    s->addWidget(edtFzSearch, 1);
    s->addWidget(btnFzFilter);
    s->addWidget(chkFzColor);
    right->addLayout(s);
  }
  right->addWidget(lblFzCount);
  right->addWidget(StrGrd_fz, 1);
  auto* rightButtons = new QHBoxLayout;
  rightButtons->addWidget(btnFzAdd);
  rightButtons->addWidget(btnFzDel);
  rightButtons->addWidget(btnFzModi);

  auto* body = new QHBoxLayout;
  body->addLayout(left, 5);
  body->addLayout(middle);
  body->addLayout(right, 5);

  auto* buttons = new QHBoxLayout;
  buttons->addLayout(leftButtons);
  buttons->addWidget(pnlOtherHover, 1);
  buttons->addWidget(btnOther);
  buttons->addStretch(1);
  buttons->addLayout(rightButtons);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lnkHow);
  bottom->addWidget(lnkExample);
  bottom->addWidget(lnkGdzc);
  bottom->addWidget(lblLoading);
  bottom->addStretch();
  bottom->addWidget(btnClose);

  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addLayout(body, 1);
  v->addLayout(buttons);
  v->addLayout(bottom);
}

void TfrmJcKjFz::BuildMenus() {
  PopupMenuKj = named(new QMenu(this), "PopupMenuKj");
  for (const char* n : {"mnuKjSibling", "mnuKjChild", "mnuKjDel", "mnuKjModi"}) {
    QAction* a = PopupMenuKj->addAction(QString());
    a->setObjectName(QLatin1String(n));
    m_kjActions << a;
  }
  connect(m_kjActions[0], &QAction::triggered, this, [this] { AddSiblingOrChild(false); });
  connect(m_kjActions[1], &QAction::triggered, this, [this] { AddSiblingOrChild(true); });
  connect(m_kjActions[2], &QAction::triggered, this, &TfrmJcKjFz::btnKjDelClick);
  connect(m_kjActions[3], &QAction::triggered, this, &TfrmJcKjFz::btnKjModiClick);
  PopupMenuFz = named(new QMenu(this), "PopupMenuFz");
  for (const char* n : {"mnuFzAdd", "mnuFzDel", "mnuFzModi"}) {
    QAction* a = PopupMenuFz->addAction(QString());
    a->setObjectName(QLatin1String(n));
    m_fzActions << a;
  }
  connect(m_fzActions[0], &QAction::triggered, this, &TfrmJcKjFz::btnFzAddClick);
  connect(m_fzActions[1], &QAction::triggered, this, &TfrmJcKjFz::btnFzDelClick);
  connect(m_fzActions[2], &QAction::triggered, this, &TfrmJcKjFz::btnFzModiClick);
  PopupMenuOther = named(new QMenu(this), "PopupMenuOther");
  for (int i = 0; i < int(std::size(kOtherItems)); ++i) {
    QAction* a = nullptr;
    if (QLatin1String(kOtherItems[i].caption) == QLatin1String("-")) {
      a = PopupMenuOther->addSeparator();
    } else {
      a = PopupMenuOther->addAction(QString::fromUtf8(kOtherItems[i].caption));
      connect(a, &QAction::triggered, this, [this, i] { RunOtherMenuItem(i); });
    }
    a->setObjectName(QStringLiteral("mnuOther%1").arg(i));
    m_otherActions << a;
  }
}

void TfrmJcKjFz::ConnectEvents() {
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  connect(btnZtSearch, &QPushButton::clicked, this, &TfrmJcKjFz::btnZtSearchClick);
  connect(grpDsp, &QButtonGroup::idClicked, this, [this] { rdoGrpDspClick(); });
  connect(edtKjSearch, &QLineEdit::textEdited, this, [this] { edtKjSearchChange(); });
  connect(edtFzSearch, &QLineEdit::textEdited, this, [this] { edtFzSearchChange(); });
  connect(btnKjFilter, &QPushButton::clicked, this, &TfrmJcKjFz::btnKjFilterClick);
  connect(btnFzFilter, &QPushButton::clicked, this, &TfrmJcKjFz::btnFzFilterClick);
  connect(chkKjColor, &QCheckBox::clicked, this, &TfrmJcKjFz::chkKjColorClick);
  connect(chkFzColor, &QCheckBox::clicked, this, &TfrmJcKjFz::chkFzColorClick);
  connect(grpFzLB, &QButtonGroup::idClicked, this, [this] { rdoGrpFzLBClick(); });
  connect(StrGrd_kj, &StringGrid::cellClicked, this, [this](int row) {
    if (row >= StrGrd_kj->fixedRows()) StrGrd_kjClick();
  });
  connect(StrGrd_kj, &StringGrid::cellDoubleClicked, this, [this](int row) {
    if (row >= StrGrd_kj->fixedRows()) btnKjModiClick();
  });
  connect(StrGrd_fz, &StringGrid::cellDoubleClicked, this, [this](int row) {
    if (row >= StrGrd_fz->fixedRows()) btnFzModiClick();
  });
  StrGrd_kj->setContextMenuPolicy(Qt::CustomContextMenu);
  StrGrd_fz->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(StrGrd_kj, &QWidget::customContextMenuRequested, this, &TfrmJcKjFz::ShowAccountMenu);
  connect(StrGrd_fz, &QWidget::customContextMenuRequested, this, &TfrmJcKjFz::ShowItemMenu);
  connect(btnKjAdd, &QPushButton::clicked, this, &TfrmJcKjFz::btnKjAddClick);
  connect(btnKjDel, &QPushButton::clicked, this, &TfrmJcKjFz::btnKjDelClick);
  connect(btnKjModi, &QPushButton::clicked, this, &TfrmJcKjFz::btnKjModiClick);
  connect(btnFzAdd, &QPushButton::clicked, this, &TfrmJcKjFz::btnFzAddClick);
  connect(btnFzDel, &QPushButton::clicked, this, &TfrmJcKjFz::btnFzDelClick);
  connect(btnFzModi, &QPushButton::clicked, this, &TfrmJcKjFz::btnFzModiClick);
  connect(btnOther, &QPushButton::clicked, this, &TfrmJcKjFz::btnOtherClick);
  connect(lnkHow, &QPushButton::clicked, this, &TfrmJcKjFz::lnkHowClick);
  connect(lnkExample, &QPushButton::clicked, this, &TfrmJcKjFz::lnkExampleClick);
  connect(lnkGdzc, &QPushButton::clicked, this, &TfrmJcKjFz::lnkGdzcClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  for (QWidget* w : {static_cast<QWidget*>(edtKjSearch), static_cast<QWidget*>(edtFzSearch), pnlOtherHover})
    w->installEventFilter(this);
  for (StringGrid* g : {StrGrd_kj, StrGrd_fz}) g->installEventFilter(this);
}

TfrmJcKjFz::~TfrmJcKjFz() {
  FormClose();
  if (frmJcKjFz == this) frmJcKjFz = nullptr;
}

bool TfrmJcKjFz::HasAccountSets() const { return m_sets && m_sets->isOpen() && m_sets->recordCount() > 0; }

void TfrmJcKjFz::FormCreate() {
  setHintColour(lblKjHint1, "rgb(0, 0, 160)");
  setHintColour(lblKjHint2, "rgb(0, 0, 160)");
  setHintColour(lblFzHint1, "rgb(0, 110, 0)");
  setHintColour(lblFzHint2, "rgb(0, 110, 0)");
  setHintColour(lblArrow, "red");
  setHintColour(lblCanUse, "red");
  const QString gridHint = QStringLiteral("右键点击即可增、删、改科目");
  StrGrd_kj->setToolTip(gridHint);
  StrGrd_fz->setToolTip(gridHint);
  grpDsp->button(0)->setChecked(true);
  LayoutAccountGrid();
  LayoutItemGrid();
  ResetAccountHints();
  ResetItemHints();
  FillAccountSetCombo(m_sets, cmbZT, false);
  cmbZT->setCurrentIndex(-1);
  resize(1000, 700);
  FitFormToScreen(this);
}

void TfrmJcKjFz::FormShow() {
  // No set is current until one is chosen here, whatever an earlier showing chose.
  ClearCurrentSet();
  btnZtSearch->setVisible(cmbZT->count() > 4);
  // The account picker's 增加、设置 asks for its own set; it counts once.
  const QString preset = SelectKm2SetupSetName;
  SelectKm2SetupSetName.clear();
  if (cmbZT->count() == 1 && preset.isEmpty()) {
    cmbZT->setCurrentIndex(0);
    cmbZTSelect();
  }
  if (m_sets && m_sets->isOpen()) {
    const int d = DefaultAccountSetIndexCombo(m_sets, cmbZT);
    if (d >= 0) {
      cmbZT->setCurrentIndex(d);
      cmbZTSelect();
    }
  }
  ApplyPresetSetName(preset);
}

void TfrmJcKjFz::ApplyPresetSetName(const QString& setName) {
  if (setName.isEmpty()) return;
  const int i = cmbZT->findText(setName);
  if (i < 0) return;
  cmbZT->setCurrentIndex(i);
  cmbZTSelect();
  cmbZT->setEnabled(false);
}

void TfrmJcKjFz::FormClose() {
  CloseQuery(m_sets, true);
  CloseQuery(m_accounts, true);
  CloseQuery(m_items, true);
  CloseQuery(m_usedCodes, true);
  CloseQuery(m_usedItems, true);
  delete frmJcKjFzFilt;
  frmJcKjFzFilt = nullptr;
}

void TfrmJcKjFz::ClearCurrentSet() {
  JcKjFzDbName.clear();
  JcKjFzSetName.clear();
  JcKjFzCodeRule.clear();
  JcKjFzStartYear = JcKjFzStartMonth = JcKjFzZdLX = 0;
  CloseQuery(m_accounts, true);
  CloseQuery(m_items, true);
  CloseQuery(m_usedCodes, true);
  CloseQuery(m_usedItems, true);
  m_used.clear();
  m_usedIds.clear();
  lblKjgs->clear();
  FillAccountGrid();
  FillItemGrid();
}

bool TfrmJcKjFz::NeedSet(const QString& message) {
  if (!JcKjFzDbName.isEmpty()) return true;
  ShowMessage(message);
  return false;
}

void TfrmJcKjFz::ResetAccountHints() {
  const QStringList h = AccountSideHints();
  lblKjHint1->setText(h.at(0));
  lblKjHint2->setText(h.at(1));
}

void TfrmJcKjFz::ResetItemHints() {
  const QStringList h = ItemSideHints();
  lblFzHint1->setText(h.at(0));
  lblFzHint2->setText(h.at(1));
  lblArrow->hide();
  lblCanUse->hide();
}

// ---- the set ----

void TfrmJcKjFz::cmbZTSelect() {
  ClearCurrentSet();
  const QString name = cmbZT->currentText().trimmed();
  if (name.isEmpty() || !m_sets || !LocateAccountSet(m_sets, name)) return;
  QString db;
  try {
    db = m_sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
    JcKjFzCodeRule = m_sets->fieldByName(QStringLiteral("kjgs")).asString().trimmed();
    JcKjFzStartYear = int(m_sets->fieldByName(QStringLiteral("beginYear")).asInteger());
    JcKjFzStartMonth = int(m_sets->fieldByName(QStringLiteral("beginMonth")).asInteger());
    const jetdb::Field lx = m_sets->findField(QStringLiteral("zdLX"));
    JcKjFzZdLX = lx.isValid() ? int(lx.asInteger()) : 0;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(SystemDbFile));
    return;
  }
  lblKjgs->setText(QStringLiteral("( 编码规则：") + JcKjFzCodeRule + QStringLiteral(" )"));
  if (!AccountSetDbExists(db, true)) {
    JcKjFzCodeRule.clear();
    lblKjgs->clear();
    return;
  }
  JcKjFzDbName = db;
  JcKjFzSetName = name;
  ResetAccountHints();
  ResetItemHints();
  m_lastClickedClass = -2;
  rdoGrpFzLB->setEnabled(true);
  SelectItemClass(-1, false);
  LoadAccounts();
  FillAccountGrid();
  LoadItems(-1);
  FillItemGrid();
  StrGrd_kj->setCurrentCell(-1, -1);
  StrGrd_kj->clearSelection();
  StrGrd_fz->setCurrentCell(-1, -1);
  StrGrd_fz->clearSelection();
}

void TfrmJcKjFz::btnZtSearchClick() {
  ClearCurrentSet();
  FillAccountSetCombo(m_sets, cmbZT, true);
  ShowZtSearch(this, btnZtSearch->mapToGlobal(QPoint(0, btnZtSearch->height())));
  if (cmbZT->count() > 0 && cmbZT->currentIndex() >= 0) cmbZTSelect();
  cmbZT->setFocus();
}

// ---- accounts ----

void TfrmJcKjFz::LoadAccounts() {
  if (JcKjFzDbName.isEmpty()) return;
  if (!OpenQuery(m_accounts, JcKjFzDbName, ChartAccountsSql, true, {}, {}, {}, {}, true)) return;
  if (chkKjColor->isChecked()) LoadUsedCodes();
}

void TfrmJcKjFz::LoadUsedCodes() {
  m_used.clear();
  if (JcKjFzDbName.isEmpty() ||
      !OpenQuery(m_usedCodes, JcKjFzDbName, UsedAccountCodesSql, true, {}, {}, {}, {}, true))
    return;
  try {
    for (m_usedCodes->first(); !m_usedCodes->eof(); m_usedCodes->next())
      m_used << m_usedCodes->fieldByName(QStringLiteral("kjdm")).asString().trimmed();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
  }
  std::sort(m_used.begin(), m_used.end());
}

void TfrmJcKjFz::LayoutAccountGrid() {
  StrGrd_kj->setColumnCount(AccountGridColumns);
  StrGrd_kj->setFixedCols(1);
  const int widths[AccountGridColumns] = {36, 90, 180, 70, 50, 40, 40, 40, 80};
  for (int c = 0; c < AccountGridColumns; ++c) StrGrd_kj->setColWidth(c, widths[c]);
  if (StrGrd_kj->rowCount() < 2) StrGrd_kj->setRowCount(2);
  StrGrd_kj->setRowTexts(0, AccountGridHeaders());
  for (int c = 0; c < AccountGridColumns; ++c) StrGrd_kj->setCellAlignment(c, 0, Qt::AlignCenter);
}

void TfrmJcKjFz::FillAccountGrid() {
  StrGrd_kj->setUpdatesEnabled(false);
  StrGrd_kj->clearRows();
  QList<ChartGridAccount> accounts;
  if (m_accounts && m_accounts->isOpen() && !JcKjFzDbName.isEmpty()) {
    try {
      for (m_accounts->first(); !m_accounts->eof(); m_accounts->next())
        accounts << ReadChartAccount(*m_accounts);
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
    }
  }
  StrGrd_kj->setRowCount(std::max(2, int(accounts.size()) + 1));
  const bool colour = chkKjColor->isChecked();
  for (int i = 0; i < accounts.size(); ++i) {
    const int row = i + 1;
    StrGrd_kj->setRowTexts(row, AccountRowTexts(row, accounts.at(i)));
    StrGrd_kj->setRowHeight(row, 30);
    for (int c = 0; c < AccountGridColumns; ++c) {
      const bool centred = c == 0 || (c >= 3 && c <= 7);
      StrGrd_kj->setCellAlignment(c, row, centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
      if ((c == 1 || c == 2) && colour && AccountCodeUsed(accounts.at(i).dm, m_used)) {
        StrGrd_kj->setCellBackground(c, row, kUsedBack);
        StrGrd_kj->setCellForeground(c, row, kUsedText);
      }
    }
  }
  StrGrd_kj->setUpdatesEnabled(true);
}

void TfrmJcKjFz::SetDisplayAll() {
  m_settingDisplay = true;
  grpDsp->button(0)->setChecked(true);
  m_settingDisplay = false;
}

void TfrmJcKjFz::rdoGrpDspClick() {
  if (m_settingDisplay || !m_accounts || !m_accounts->isOpen()) return;
  edtKjSearch->clear();
  const int id = grpDsp->checkedId();
  try {
    m_accounts->setFiltered(false);
    if (id == 1 || id == 2) {
      m_accounts->setFilter(id == 1 ? QStringLiteral("(sx<>0)") : QStringLiteral("(sx=0)"));
      m_accounts->setFiltered(true);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
  }
  FillAccountGrid();
}

void TfrmJcKjFz::edtKjSearchChange() {
  if (!NeedSet(kChooseValidSet)) return;
  SetDisplayAll();
  try {
    m_accounts->setFiltered(false);
    const QString filter = BuildSearchFilter(QStringLiteral("dm"), QStringLiteral("py"), QStringLiteral("wb"),
                                             QStringLiteral("mc"), edtKjSearch->text());
    if (!filter.isEmpty()) {
      m_accounts->setFilter(filter);
      m_accounts->setFiltered(true);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
  }
  FillAccountGrid();
}

void TfrmJcKjFz::btnKjFilterClick() { edtKjSearchChange(); }

void TfrmJcKjFz::chkKjColorClick() {
  if (chkKjColor->isChecked())
    LoadUsedCodes();
  else
    CloseQuery(m_usedCodes, true);
  FillAccountGrid();
}

QString TfrmJcKjFz::SelectedAccountCode() const {
  const int row = StrGrd_kj->currentRow();
  if (row < StrGrd_kj->fixedRows()) return {};
  return StrGrd_kj->cell(1, row).trimmed();
}

bool TfrmJcKjFz::FindAccount(const QString& code) {
  if (!m_accounts || !m_accounts->isOpen()) return false;
  const bool wasFiltered = m_accounts->filtered();
  for (int pass = 0; pass < 2; ++pass) {
    for (m_accounts->first(); !m_accounts->eof(); m_accounts->next())
      if (m_accounts->fieldByName(QStringLiteral("dm")).asString().trimmed() == code) return true;
    // Not among the filtered rows: look at all of them.
    if (!wasFiltered) break;
    m_accounts->setFiltered(false);
  }
  return false;
}

void TfrmJcKjFz::SelectAccountRow(const QString& code, int fallbackRow) {
  int row = -1;
  for (int r = 1; r < StrGrd_kj->rowCount(); ++r)
    if (!code.isEmpty() && StrGrd_kj->cell(1, r).trimmed() == code) row = r;
  if (row < 0) row = std::min(fallbackRow, StrGrd_kj->rowCount() - 1);
  if (row >= 1 && !StrGrd_kj->cell(1, row).isEmpty()) {
    StrGrd_kj->setCurrentCell(row, 1);
    StrGrd_kj->scrollToCell(row, 1);
  }
}

void TfrmJcKjFz::StrGrd_kjClick() {
  const int row = StrGrd_kj->currentRow();
  if (row < 1) return;
  const QString code = StrGrd_kj->cell(1, row).trimmed();
  if (code.isEmpty()) return;
  rdoGrpFzLB->setEnabled(false);
  const QString attribute = StrGrd_kj->cell(3, row).trimmed();
  int sx = 0;
  for (int a : {1, 2, 3, 4, 5, 6, 7, 9, 13, 14})
    if (AttributeName(a, true) == attribute) sx = a;
  const int cls = sx == 0 ? kNoClass : ItemClassOfAttribute(sx);
  if (cls != m_lastClickedClass) {
    m_lastClickedClass = cls;
    SelectItemClass(cls == kNoClass ? -1 : cls, false);
    LoadItems(cls);
    FillItemGrid();
  }
  const QString name = StrGrd_kj->cell(2, row).trimmed();
  const QStringList hints = ClickedAccountHints(code, name, sx);
  lblFzHint1->setText(hints.at(0));
  lblFzHint2->setText(hints.at(1));
  lblArrow->setVisible(sx != 0);
  lblCanUse->setVisible(sx != 0);
}

void TfrmJcKjFz::btnKjAddClick() {
  if (!HasRight(kGroupRights, 32)) return;
  if (!NeedSet(kChooseSet)) return;
  OpenAccountEditor(0, QString(), QString());
}

void TfrmJcKjFz::btnKjModiClick() {
  if (!HasRight(kGroupRights, 34)) return;
  if (!NeedSet(kChooseSet)) return;
  const QString code = SelectedAccountCode();
  if (code.isEmpty() || !FindAccount(code)) return;
  OpenAccountEditor(2, code, QString());
}

void TfrmJcKjFz::AddSiblingOrChild(bool child) {
  if (!HasRight(kGroupRights, 32)) return;
  if (!NeedSet(kChooseSet)) return;
  const QString code = SelectedAccountCode();
  if (code.isEmpty() || !FindAccount(code)) return;
  if (!child && CodeLevelOf(BuildLevelTable(JcKjFzCodeRule), code) == 1) {
    OpenAccountEditor(0, QString(), QString());
    return;
  }
  OpenAccountEditor(0, code, child ? QStringLiteral("child") : QStringLiteral("sibling"));
}

void TfrmJcKjFz::btnKjDelClick() {
  if (!HasRight(kGroupRights, 33)) return;
  if (!NeedSet(kChooseSet)) return;
  const int row = StrGrd_kj->currentRow();
  const QString code = SelectedAccountCode();
  if (code.isEmpty() || !FindAccount(code)) return;
  ChartGridAccount account;
  try {
    account = ReadChartAccount(*m_accounts);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
    return;
  }
  if (!AskYesNo(DeleteAccountQuestion(code, account.mc.trimmed(), account.mj))) return;
  const KmLevelTable levels = BuildLevelTable(JcKjFzCodeRule);
  QString parent;
  bool onlyChild = false;
  bool parentLeafAgain = false;  // nothing but the code's own subtree lies below the parent
  if (CodeLevelOf(levels, code) >= 2) {
    parent = ParentCode(levels, code);
    int subtree = 0, besides = 0;
    try {
      const bool wasFiltered = m_accounts->filtered();
      m_accounts->setFiltered(false);
      for (m_accounts->first(); !m_accounts->eof(); m_accounts->next()) {
        const QString dm = m_accounts->fieldByName(QStringLiteral("dm")).asString().trimmed();
        if (!dm.startsWith(parent)) continue;
        ++subtree;
        if (dm != parent && !dm.startsWith(code)) ++besides;
      }
      m_accounts->setFiltered(wasFiltered);
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
      return;
    }
    onlyChild = subtree < 3;
    parentLeafAgain = besides == 0;
  }
  DefinitionCarry definition;
  QString definitionFile;
  try {
    const QString use = FirstAccountUse(JcKjFzDbName, code);
    if (!use.isEmpty() && !onlyChild) {
      ShowMessage(AccountUsedRefusal(code, account.mc.trimmed(), use));
      return;
    }
    // Unless the parent takes the code's place, the carry-forwards' lines
    // listing it go with the account, and are named apart.
    const QList<PlaceNaming> places = PlacesNamingAccount(JcKjFzDbName, code, !parentLeafAgain);
    const QStringList carryForwards =
        parentLeafAgain ? QStringList() : CarryForwardsListingAccount(JcKjFzDbName, code);
    // The report definition's formulas lose the code (or name the parent
    // that is a leaf again): rewritten before the chart changes, saved after.
    definitionFile = SetDefinitionFile(JcKjFzDbName);
    QString error;
    // What an earlier change left of the definition is settled before it is read.
    if (!SettleDefinitionFile(JcKjFzDbName, definitionFile, &error)) {
      ShowMessage(DefinitionNotInPlaceMessage(definitionFile, error, QStringLiteral("科目没有删除")));
      return;
    }
    QStringList cells;
    const QString takingOver = parentLeafAgain ? parent : QString();
    if (!DefinitionCellsNamingAccount(definitionFile, code, &cells, &error) ||
        (!cells.isEmpty() && !definition.prepareRemoval(definitionFile, code, takingOver, &error))) {
      ShowMessage(QStringLiteral("报表定义文件 [") + definitionFile +
                  QStringLiteral("] 无法读取或改写：\n\n") + error + QStringLiteral("\n\n科目没有删除。"));
      return;
    }
    if ((!places.isEmpty() || !carryForwards.isEmpty() || !cells.isEmpty()) &&
        !AskYesNo(
            DeleteNamedAccountQuestion(code, account.mc.trimmed(), places, carryForwards, cells, takingOver)))
      return;
    // A used only child's lines go back to its parent: on an account of
    // many lines that takes long, so the progress shows while it runs.
    LongChangeProgress shown(this);
    if (!use.isEmpty())
      shown.start(QStringLiteral("正在将该科目的数据转回上级科目 %1，请稍候......").arg(parent), 1);
    DeleteAccountTree(JcKjFzDbName, code, parent, !use.isEmpty(), &definition);
  } catch (const jetdb::Error& e) {
    ShowMessage(ChartChangeFailedMessage(e.message(), QStringLiteral("科目没有删除")));
    return;
  }
  SetDisplayAll();
  edtKjSearch->clear();
  LoadAccounts();
  FillAccountGrid();
  SelectAccountRow(QString(), row);
  QString error;
  if (!definition.finish(&error)) {
    ShowMessage(QStringLiteral("科目已删除，但报表定义文件 [") + definitionFile +
                QStringLiteral("] 没有改写：\n\n") + error +
                QStringLiteral("\n\n请到 [基础设置－－报表设计] 中去掉公式里的 ") + code +
                QStringLiteral("。"));
    return;
  }
  ShowMessage(QStringLiteral("删除成功！"));
}

// ---- items ----

void TfrmJcKjFz::SelectItemClass(int classIndex, bool reload) {
  grpFzLB->setExclusive(false);
  for (QAbstractButton* b : grpFzLB->buttons()) b->setChecked(grpFzLB->id(b) == classIndex);
  grpFzLB->setExclusive(true);
  if (reload) {
    LoadItems(classIndex);
    FillItemGrid();
  }
}

void TfrmJcKjFz::LoadItems(int classIndex) {
  m_itemClass = classIndex;
  LayoutItemGrid();
  if (JcKjFzDbName.isEmpty() || classIndex == kNoClass) {
    CloseQuery(m_items, true);
    return;
  }
  if (!OpenQuery(m_items, JcKjFzDbName, ChartItemsSql(classIndex), true, {}, {}, {}, {}, true)) return;
  if (chkFzColor->isChecked()) LoadUsedItems();
}

void TfrmJcKjFz::LoadUsedItems() {
  m_usedIds.clear();
  if (JcKjFzDbName.isEmpty() ||
      !OpenQuery(m_usedItems, JcKjFzDbName, UsedItemIdsSql, true, {}, {}, {}, {}, true))
    return;
  try {
    for (m_usedItems->first(); !m_usedItems->eof(); m_usedItems->next())
      m_usedIds << m_usedItems->fieldByName(QStringLiteral("fzid")).asString().trimmed();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
  }
  std::sort(m_usedIds.begin(), m_usedIds.end());
}

void TfrmJcKjFz::LayoutItemGrid() {
  const int cls = m_itemClass == kNoClass ? -1 : m_itemClass;
  StrGrd_fz->setColumnCount(ItemGridColumns);
  StrGrd_fz->setFixedCols(1);
  if (StrGrd_fz->rowCount() < 2) StrGrd_fz->setRowCount(2);
  StrGrd_fz->setRowTexts(0, ItemGridHeaders(cls));
  const QList<bool> shown = ItemColumnsShown(cls);
  for (int c = 0; c < ItemGridColumns; ++c) {
    int width = c == 0 ? 36 : c == 1 ? 150 : 80;
    if (cls == ItemClassFixedAssets && (c == 6 || c == 7)) width = 120;
    if (cls == ItemClassAmortisation && c == 6) width = 120;
    StrGrd_fz->setColWidth(c, shown.at(c) ? width : 0);
    StrGrd_fz->setCellAlignment(c, 0, Qt::AlignCenter);
  }
}

void TfrmJcKjFz::FillItemGrid() {
  const int cls = m_itemClass == kNoClass ? -1 : m_itemClass;
  StrGrd_fz->setUpdatesEnabled(false);
  StrGrd_fz->clearRows();
  QList<QStringList> rows;
  if (m_items && m_items->isOpen() && !JcKjFzDbName.isEmpty()) {
    try {
      int n = 0;
      for (m_items->first(); !m_items->eof(); m_items->next()) rows << ItemRowTexts(cls, ++n, *m_items);
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
    }
  }
  StrGrd_fz->setRowCount(std::max(2, int(rows.size()) + 1));
  const bool colour = chkFzColor->isChecked();
  for (int i = 0; i < rows.size(); ++i) {
    const int row = i + 1;
    StrGrd_fz->setRowTexts(row, rows.at(i));
    StrGrd_fz->setRowHeight(row, 30);
    StrGrd_fz->setCellAlignment(0, row, Qt::AlignCenter);
    if (colour && std::binary_search(m_usedIds.begin(), m_usedIds.end(), rows.at(i).at(ItemIdColumn))) {
      StrGrd_fz->setCellBackground(1, row, kUsedBack);
      StrGrd_fz->setCellForeground(1, row, kUsedText);
    }
  }
  lblFzCount->setText(QStringLiteral(" 共 ") + QString::number(rows.size()) + QStringLiteral(" 条记录"));
  StrGrd_fz->setUpdatesEnabled(true);
}

void TfrmJcKjFz::rdoGrpFzLBClick() {
  edtFzSearch->clear();
  LoadItems(grpFzLB->checkedId());
  FillItemGrid();
}

void TfrmJcKjFz::edtFzSearchChange() {
  if (!NeedSet(kChooseValidSet)) return;
  if (m_items && m_items->isOpen()) {
    try {
      m_items->setFiltered(false);
      const QString filter = BuildSearchFilter(QStringLiteral("py"), QStringLiteral("wb"), QString(),
                                               QStringLiteral("mc"), edtFzSearch->text());
      if (!filter.isEmpty()) {
        m_items->setFilter(filter);
        m_items->setFiltered(true);
      }
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
    }
  }
  FillItemGrid();
}

void TfrmJcKjFz::btnFzFilterClick() { edtFzSearchChange(); }

void TfrmJcKjFz::chkFzColorClick() {
  if (chkFzColor->isChecked())
    LoadUsedItems();
  else
    CloseQuery(m_usedItems, true);
  FillItemGrid();
}

void TfrmJcKjFz::SelectItemRowByName(const QString& name) {
  for (int r = 1; r < StrGrd_fz->rowCount(); ++r)
    if (!name.isEmpty() && StrGrd_fz->cell(1, r) == name) {
      StrGrd_fz->setCurrentCell(r, 1);
      StrGrd_fz->scrollToCell(r, 1);
      return;
    }
}

void TfrmJcKjFz::SelectItemRowById(const QString& id) {
  for (int r = 1; r < StrGrd_fz->rowCount(); ++r)
    if (!id.isEmpty() && StrGrd_fz->cell(ItemIdColumn, r) == id) {
      StrGrd_fz->setCurrentCell(r, 1);
      StrGrd_fz->scrollToCell(r, 1);
      return;
    }
}

void TfrmJcKjFz::btnFzAddClick() {
  if (!HasRight(kGroupRights, 35)) return;
  if (!NeedSet(kChooseValidSet)) return;
  OpenItemEditor(0);
}

void TfrmJcKjFz::btnFzModiClick() {
  if (!HasRight(kGroupRights, 37)) return;
  if (!NeedSet(kChooseValidSet)) return;
  const int row = StrGrd_fz->currentRow();
  if (row < 1 || StrGrd_fz->cell(ItemIdColumn, row).isEmpty()) return;
  OpenItemEditor(2);
}

void TfrmJcKjFz::btnFzDelClick() {
  if (!HasRight(kGroupRights, 36)) return;
  if (!NeedSet(kChooseValidSet)) return;
  const int row = StrGrd_fz->currentRow();
  const QString id = row >= 1 ? StrGrd_fz->cell(ItemIdColumn, row) : QString();
  if (id.isEmpty()) return;
  const QString name = StrGrd_fz->cell(1, row);
  if (!AskYesNo(DeleteItemQuestion(name))) return;
  try {
    const QString use = FirstItemUse(JcKjFzDbName, id.toLongLong());
    if (!use.isEmpty()) {
      ShowMessage(ItemUsedRefusal(name, use));
      return;
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
    return;
  }
  if (!ExecSql(JcKjFzDbName,
               QStringLiteral("DELETE * FROM fzkmGL WHERE id = ") + QString::number(id.toLongLong())))
    return;
  LoadItems(m_itemClass);
  FillItemGrid();
  const int keep = std::min(row, StrGrd_fz->rowCount() - 1);
  if (keep >= 1 && !StrGrd_fz->cell(1, keep).isEmpty()) StrGrd_fz->setCurrentCell(keep, 1);
  ShowMessage(QStringLiteral("删除成功！"));
}

// ---- menus ----

void TfrmJcKjFz::ShowAccountMenu(const QPoint& pos) {
  const int row = StrGrd_kj->rowAt(pos.y());
  if (row < 1 || StrGrd_kj->cell(1, row).trimmed().isEmpty()) return;
  StrGrd_kj->setCurrentCell(row, std::max(1, StrGrd_kj->columnAt(pos.x())));
  const QString account =
      StrGrd_kj->cell(1, row).trimmed() + QLatin1Char(' ') + StrGrd_kj->cell(2, row).trimmed();
  m_kjActions[0]->setText(QStringLiteral("增加 [") + account + QStringLiteral("] 的同级科目"));
  m_kjActions[1]->setText(QStringLiteral("增加 [") + account + QStringLiteral("] 的下级科目"));
  m_kjActions[2]->setText(QStringLiteral("删除 [") + account + QStringLiteral("] "));
  m_kjActions[3]->setText(QStringLiteral("修改 [") + account + QStringLiteral("] 或 设置其属性"));
  PopupMenuKj->popup(StrGrd_kj->viewport()->mapToGlobal(pos));
}

void TfrmJcKjFz::ShowItemMenu(const QPoint& pos) {
  const int row = StrGrd_fz->rowAt(pos.y());
  if (row < 1 || StrGrd_fz->cell(1, row).isEmpty()) return;
  StrGrd_fz->setCurrentCell(row, std::max(1, StrGrd_fz->columnAt(pos.x())));
  const QString name = StrGrd_fz->cell(1, row);
  m_fzActions[0]->setText(QStringLiteral("增加新的辅助科目"));
  m_fzActions[1]->setText(QStringLiteral("删除 [") + name + QStringLiteral("]"));
  m_fzActions[2]->setText(QStringLiteral("修改 [") + name + QStringLiteral("]"));
  PopupMenuFz->popup(StrGrd_fz->viewport()->mapToGlobal(pos));
}

void TfrmJcKjFz::btnOtherClick() {
  if (!NeedSet(kChooseSet)) return;
  ShowOtherMenu();
}

void TfrmJcKjFz::ShowOtherMenu() {
  int accounts = 0;
  for (int r = 1; r < StrGrd_kj->rowCount(); ++r)
    if (!StrGrd_kj->cell(1, r).isEmpty()) ++accounts;
  m_otherActions[0]->setEnabled(accounts >= 2);
  PopupMenuOther->popup(btnOther->mapToGlobal(QPoint(btnOther->width(), 0)));
}

void TfrmJcKjFz::RunOtherMenuItem(int index) {
  if (!NeedSet(kChooseSet)) return;
  const OtherItem& item = kOtherItems[index];
  if (item.right > 0 && !HasRight(kGroupRights, item.right)) return;
  const QString caption = QString::fromUtf8(item.caption);
  switch (index) {
    case 0:
      ExportGridToExcel(StrGrd_kj, JcKjFzSetName + QStringLiteral("_会计科目.xlsx"),
                        QStringLiteral("会计科目表"), 1, QString(), QString(), QString());
      return;
    case 1:
      ExportGridToExcel(StrGrd_fz, JcKjFzSetName + QStringLiteral("_辅助科目.xlsx"),
                        QStringLiteral("辅助科目表"), 1, QString(), QString(), QString());
      return;
    case 3: {
      TfrmJcFz2FrmQtZT dlg(this);
      CopyItemsTargetDbName = JcKjFzDbName;
      CopyItemsDone = false;
      dlg.SetTargetSetName(JcKjFzSetName);
      dlg.exec();
      if (CopyItemsDone) AfterItemsImported(ItemClassUnits);
      return;
    }
    case 10: {
      // Changing an asset's settings changes the item: the modify right too.
      if (!HasRight(kGroupRights, 37)) return;
      TfrmJcFz2S_set_gdzc dlg(this);
      SetGdzcSetName = JcKjFzSetName;
      dlg.exec();
      return;
    }
    case 11: {
      // The settings rewrite the items' fields: the modify right is needed too.
      if (!MayChangeDtytSettings()) return;
      TfrmJcFz2S_set_dtyt dlg(this);
      SetDtytSetName = JcKjFzSetName;
      dlg.exec();
      return;
    }
    case 13: {
      TfrmJcKm2S_set_sx dlg(this);
      SetSxSetName = JcKjFzSetName;
      dlg.exec();
      LoadAccounts();
      FillAccountGrid();
      m_lastClickedClass = -2;
      CloseQuery(m_items, true);
      m_itemClass = kNoClass;
      LayoutItemGrid();
      FillItemGrid();
      return;
    }
    case 14:
      EditReservedItems();
      return;
    case 8:
      if (RunItemsFromRange()) return;
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      if (RunItemImport(index)) return;
      break;
    default:
      break;
  }
  // The import and batch-entry windows are not part of the program yet.
  if (index == 5 || index == 7)
    ShowMessage(MenuItemNotReadyMessage(QString::fromUtf8(kOtherItems[index - 1].caption) +
                                        QStringLiteral("的格式说明")));
  else
    ShowMessage(MenuItemNotReadyMessage(caption));
}

// The item and asset imports and their templates belong to the spreadsheet
// layer above, reached through its import actions; false when the program
// has none.
bool TfrmJcKjFz::RunItemImport(int index) {
  QObject* actions = qApp->findChild<QObject*>(QStringLiteral("ImportActions"), Qt::FindDirectChildrenOnly);
  if (!actions) return false;
  if (index == 5 || index == 7) {
    QMetaObject::invokeMethod(actions, "OpenTemplate", Q_ARG(int, index == 5 ? 11 : 12));
    return true;
  }
  const QString file = ChooseOpenFile(QStringLiteral("请选择一个要导入的 Excel 文件"), QString(),
                                      QStringLiteral("Excel 文件(*.xls *.xlsx *.XLS *.XLSX)"));
  if (file.isEmpty()) return true;
  lblLoading->show();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  bool imported = false;
  QMetaObject::invokeMethod(actions, index == 4 ? "ImportAuxItems" : "ImportFixedAssets",
                            Q_RETURN_ARG(bool, imported), Q_ARG(QString, file), Q_ARG(QString, JcKjFzDbName));
  lblLoading->hide();
  if (imported) AfterItemsImported(index == 4 ? ItemClassUnits : ItemClassFixedAssets);
  return true;
}

// The range window lives in the spreadsheet layer above, found in the table
// of windows and handed the set as a property; false when the program has none.
bool TfrmJcKjFz::RunItemsFromRange() {
  const TileWindow* entry = FindTileWindow(QStringLiteral("TfrmXlsToGrd2Fz"));
  if (!entry) return false;
  std::unique_ptr<QDialog> dialog(entry->create());
  if (!dialog) return false;
  dialog->setProperty("XlsToFzDbName", JcKjFzDbName);
  dialog->exec();
  if (!dialog->property("XlsToFzWritten").toBool()) return true;
  const int top = StrGrd_fz->rowAt(0);
  const int cls = m_itemClass == kNoClass ? -1 : m_itemClass;
  CloseQuery(m_items, true);
  LoadItems(cls);
  FillItemGrid();
  if (top >= 0 && top < StrGrd_fz->rowCount())
    StrGrd_fz->scrollToCell(top, 0, QAbstractItemView::PositionAtTop);
  return true;
}

void TfrmJcKjFz::AfterItemsImported(int classIndex) {
  StrGrd_kj->setCurrentCell(-1, -1);
  StrGrd_kj->clearSelection();
  rdoGrpFzLB->setEnabled(true);
  m_lastClickedClass = -2;
  edtFzSearch->clear();
  SelectItemClass(classIndex, true);
  ResetItemHints();
}

void TfrmJcKjFz::EditReservedItems() {
  if (!m_accounts || !m_accounts->isOpen()) return;
  if (!frmJcKjFzFilt) frmJcKjFzFilt = new TfrmJcKjFzFilt(this);
  frmJcKjFzFilt->ClearAccounts();
  const int recNo = m_accounts->recNo();
  try {
    for (m_accounts->first(); !m_accounts->eof(); m_accounts->next()) {
      const ChartGridAccount a = ReadChartAccount(*m_accounts);
      if (a.sx != 0) frmJcKjFzFilt->AddAccount(a.dm, a.mc.trimmed(), a.sx);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
  }
  frmJcKjFzFilt->ClearItems();
  ReservedItemsSaved = false;
  ReservedItemsChanged = 0;
  frmJcKjFzFilt->exec();
  if (!ReservedItemsSaved) return;
  const int attribute = ReservedItemsAttribute;
  const bool changed = ReservedItemsChanged > 0;
  delete frmJcKjFzFilt;
  frmJcKjFzFilt = nullptr;
  if (recNo > 0 && recNo <= m_accounts->recordCount()) m_accounts->setRecNo(recNo);
  if (changed) {
    edtFzSearch->clear();
    SelectItemClass(ItemClassOfAttribute(attribute), true);
  }
}

// ---- help ----

void TfrmJcKjFz::lnkHowClick() {
  frmJcKjFzHow = new TfrmJcKjFzHow(this);
  frmJcKjFzHow->adjustSize();
  const QRect frame = frameGeometry();
  frmJcKjFzHow->move(frame.left(), frame.bottom() - frmJcKjFzHow->frameGeometry().height());
  frmJcKjFzHow->exec();
  delete frmJcKjFzHow;
  frmJcKjFzHow = nullptr;
}

void TfrmJcKjFz::lnkExampleClick() { ShowHelp(201); }

void TfrmJcKjFz::lnkGdzcClick() { ShowHelp(2); }

// ---- keys and pointer ----

bool TfrmJcKjFz::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (isEnterKey(key->key())) {
      if (watched == edtKjSearch) {
        btnKjFilter->setFocus();
        return true;
      }
      if (watched == edtFzSearch) {
        btnFzFilter->setFocus();
        return true;
      }
    }
    if (watched == StrGrd_fz &&
        (m_itemClass == ItemClassFixedAssets || m_itemClass == ItemClassAmortisation)) {
      const int row = StrGrd_fz->currentRow();
      if (row >= 1 && !StrGrd_fz->cell(1, row).isEmpty() && !key->text().isEmpty()) {
        ShowMessage(ItemSettingsElsewhereMessage(m_itemClass));
        return true;
      }
    }
  }
  if (event->type() == QEvent::FocusIn) {
    // Entering a grid lands on its first data row.
    auto* g = qobject_cast<StringGrid*>(watched);
    if (g && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
      if (g->currentRow() < 1 && g->rowCount() > 1 && !g->cell(1, 1).isEmpty()) g->setCurrentCell(1, 1);
    }
  }
  if (event->type() == QEvent::Enter && watched == pnlOtherHover && !JcKjFzDbName.isEmpty() &&
      !PopupMenuOther->isVisible())
    ShowOtherMenu();
  return FormDialog::eventFilter(watched, event);
}

// ---- editors ----

void TfrmJcKjFz::OpenAccountEditor(int mode, const QString& code, const QString& proposal) {
  const int row = StrGrd_kj->currentRow();
  TfrmJcKm2S dlg(this);
  JcKm2SMode = mode;
  JcKm2SDbName = JcKjFzDbName;
  JcKm2SSetName = JcKjFzSetName;
  JcKm2SCodeRule = JcKjFzCodeRule;
  JcKm2SIsGovernment = JcKjFzZdLX == 1;
  JcKm2SStartYear = JcKjFzStartYear;
  JcKm2SStartMonth = JcKjFzStartMonth;
  JcKm2SAccounts = m_accounts.get();
  try {
    if (mode == 2) JcKm2SOldValues = ReadAccountFields(*m_accounts);
    if (!proposal.isEmpty()) {
      const KmAccountFields clicked = ReadAccountFields(*m_accounts);
      QSet<QString> codes;
      const bool wasFiltered = m_accounts->filtered();
      m_accounts->setFiltered(false);
      for (m_accounts->first(); !m_accounts->eof(); m_accounts->next())
        codes.insert(m_accounts->fieldByName(QStringLiteral("dm")).asString().trimmed());
      m_accounts->setFiltered(wasFiltered);
      dlg.FillProposal(ProposedCode(code, proposal == QStringLiteral("child"), codes), clicked.lb, clicked.fx,
                       clicked.hb == 1, clicked.sx);
    }
  } catch (const jetdb::Error& e) {
    JcKm2SAccounts = nullptr;
    ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
    return;
  }
  dlg.exec();
  JcKm2SAccounts = nullptr;
  if (!JcKm2SSaved) return;
  const QString saved = JcKm2SNewValues.dm;
  if (mode == 0) {
    SetDisplayAll();
    edtKjSearch->clear();
  }
  const QString filter = m_accounts && m_accounts->filtered() ? m_accounts->filter() : QString();
  LoadAccounts();
  if (mode == 2 && !filter.isEmpty() && m_accounts) {
    m_accounts->setFilter(filter);
    m_accounts->setFiltered(true);
  }
  FillAccountGrid();
  SelectAccountRow(saved, mode == 2 ? row : StrGrd_kj->rowCount());
}

QString TfrmJcKjFz::ProposedCode(const QString& code, bool child, const QSet<QString>& taken) const {
  const KmLevelTable levels = BuildLevelTable(JcKjFzCodeRule);
  const int level = CodeLevelOf(levels, code);
  const QString prefix = child ? code : ParentCode(levels, code);
  const int own = child ? level + 1 : level;
  const int length = own >= 1 && own <= levels.Lengths.size() ? levels.Lengths.at(own - 1) : 0;
  return ProposeSubCode(prefix, length, [&](const QString& c) { return taken.contains(c); });
}

bool TfrmJcKjFz::OpenItemEditor(int mode) {
  const int row = StrGrd_fz->currentRow();
  const QString id = row >= 1 ? StrGrd_fz->cell(ItemIdColumn, row) : QString();
  TfrmJcFz2S dlg(this);
  JcFz2SMode = mode;
  JcFz2SDbName = JcKjFzDbName;
  JcFz2SSetName = JcKjFzSetName;
  if (mode == 2) {
    if (!m_items || !m_items->isOpen()) return false;
    int bh = 0;
    JcFz2SItem item;
    try {
      bool found = false;
      for (m_items->first(); !m_items->eof(); m_items->next()) {
        if (m_items->fieldByName(QStringLiteral("id")).asString() == id) {
          found = true;
          break;
        }
      }
      if (!found) return false;
      bh = int(m_items->fieldByName(QStringLiteral("bh")).asInteger());
      JcFz2SItemId = id.toLongLong();
      JcFz2SOldName = m_items->fieldByName(QStringLiteral("mc")).asString().trimmed();
      item.mc = JcFz2SOldName;
      const int cls = ItemClassOfBh(bh);
      if (cls == ItemClassFixedAssets) {
        item.setField(QStringLiteral("dwmc"), StrGrd_fz->cell(2, row));
      } else if (cls != ItemClassAmortisation && m_itemClass != ItemClassFixedAssets &&
                 m_itemClass != ItemClassAmortisation) {
        const char* fields[] = {"dwmc", "address", "bankDetail", "bankNO", "ren", "tel", "fax", "eMail"};
        for (int c = 4; c <= 11; ++c) item.setField(QLatin1String(fields[c - 4]), StrGrd_fz->cell(c, row));
        const QString currency = StrGrd_fz->cell(3, row);
        item.foreign = !currency.isEmpty() && currency != QStringLiteral("人民币");
        item.wbMC = m_items->fieldByName(QStringLiteral("wbMC")).asString().trimmed();
      }
      item.setField(QStringLiteral("bz"), StrGrd_fz->cell(12, row));
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
      return false;
    }
    dlg.LoadItem(bh, item);
    dlg.SetCaption(QStringLiteral("修改辅助科目"));
  } else {
    dlg.SetCaption(QStringLiteral("增加辅助科目"));
  }
  JcKjFzItems = m_items.get();
  dlg.exec();
  JcKjFzItems = nullptr;
  if (!JcFz2SSaved) return false;
  edtFzSearch->clear();
  if (mode == 2) {
    LoadItems(m_itemClass);
    FillItemGrid();
    SelectItemRowById(id);
    return true;
  }
  const int bh = dlg.ChosenClassBh();
  SelectItemClass(bh < 0 ? m_itemClass : ItemClassOfBh(bh), true);
  SelectItemRowByName(dlg.SavedName());
  rdoGrpFzLB->setEnabled(true);
  m_lastClickedClass = -2;
  ResetItemHints();
  return true;
}
