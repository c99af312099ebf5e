/*
 * The window of a wizard that turns invoice and bank statement workbooks into vouchers over five
 * tabs: an intro; the category, workbook, header row and column mapping; the entry model with an
 * account per row; the pairing of counterparts and goods with auxiliary items; and the run. The
 * window holds the working state (m_mapping, m_rows, m_counterparts, m_goods, the chart, the items
 * and m_stored) and leaves checking, saving and voucher writing to the importxls functions.
 * Changing the workbook, header row or mapping clears the rows and pairings; LoadRowAccounts and
 * rdoGrp_FzLBClick rebuild them when a later tab or button needs them. The set's names arrive as
 * window properties read in showEvent.
 */
#include "spreadsheetio/MyImportXLS.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"

using namespace importxls;

// The wizard's global pointer; nothing in this file creates the window.
TfrmImportXLS* frmImportXLS = nullptr;
// Describe the open set for the whole run; showEvent overwrites each one from the matching window
// property when that property is set, otherwise the previous value stays.
QString ImportXlsDbName;
QString ImportXlsSetName;
QString ImportXlsUnitName;
int ImportXlsStartYear = 0, ImportXlsStartMonth = 0;
int ImportXlsBookYear = 0, ImportXlsBookMonth = 0;
// Reset on every show and set only after a run that wrote vouchers; it is mirrored as the
// ImportXlsGenerated property.
bool ImportXlsGenerated = false;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Row grid columns beyond the ten field columns.
enum RowCol { ColCode = 11, ColName = 12, ColSx = 13, ColAttr = 14, ColSpare = 21, RowCols = 22 };
// Pairing grid columns.
enum PairCol { PName = 1, PSpec = 2, PUnit = 3, PItem = 5, PItemUnit = 7, PFactor = 8, PId = 9, PParse = 10 };

// Background for a pairing whose name has no item (itemId 0).
const QColor kRed(240, 128, 128);

// The code is left-aligned in a 20-character field, followed by the name, so "1122" is followed by
// 16 spaces and then the name. Every reader of a list gets the code back with left(20).trimmed(),
// so the two widths must agree.
QString AccountItem(const Account& a) { return QStringLiteral("%1").arg(a.code, -20) + a.name; }

QLabel* Bold(QWidget* parent, const char* name) {
  QLabel* l = namedLabel(parent, name);
  QFont f = l->font();
  f.setBold(true);
  f.setPixelSize(16);
  l->setFont(f);
  return l;
}

QComboBox* List(QWidget* parent, const char* name) {
  auto* c = named(new QComboBox(parent), name);
  c->setMinimumWidth(300);
  return c;
}

QLabel* Attr(QWidget* parent, const char* name) {
  QLabel* l = namedLabel(parent, name);
  l->setMinimumWidth(140);
  return l;
}

}  // namespace

TfrmImportXLS::TfrmImportXLS(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmImportXLS"));
  setWindowTitle(u("从外部XLS导入生成凭证"));
  // Builds all tabs and connections before any data is loaded; the set's names come later, in
  // showEvent.
  buildPages();
  resize(1020, 727);
}

TfrmImportXLS::~TfrmImportXLS() {
  FormClose();
  // The global is cleared only if it still names this window, so a newer window's pointer is kept.
  if (frmImportXLS == this) frmImportXLS = nullptr;
}

void TfrmImportXLS::buildPages() {
  PageControl1 = named(new QTabWidget(this), "PageControl1");
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(PageControl1);

  // The tabs are added in this order, giving indices 0 to 4; PageControl1Change,
  // StrGrd_col2fldSelectCell and goToPage rely on 1 being 第一步, 2 第二步 and 4 第四步.
  buildIntroPage();
  buildWorkbookPage();
  buildEntryPage();
  buildPairingPage();
  buildGeneratePage();
  // Runs last, because it hides panels and wires widgets that the build steps above created.
  connectPages();
}

// 说明: the set, its unit and month, what the wizard does.
void TfrmImportXLS::buildIntroPage() {
  auto* tab1 = named(new QWidget, "TabSheet1");
  lblZtmc = Bold(tab1, "lblZtmc");
  lblDwmc = Bold(tab1, "lblDwmc");
  lblYM = Bold(tab1, "lblYM");
  Memo0 = named(new QPlainTextEdit(tab1), "Memo0");
  Memo0->setReadOnly(true);
  Memo0->setPlainText(
      u("▲本功能可以从各种销项票据、进项票据、银行流水直接导入生成凭证；\n\n"
        "▲这些票据可以从税务系统、开票系统、银行系统等导出；\n\n"
        "▲可以对电子表文件先整理，以便符合导入格式。"));
  QFont big = Memo0->font();
  big.setPointSize(big.pointSize() + 5);
  Memo0->setFont(big);
  auto* v1 = new QVBoxLayout(tab1);
  v1->addWidget(lblZtmc);
  v1->addWidget(lblDwmc);
  v1->addWidget(lblYM);
  v1->addWidget(Memo0, 1);
  PageControl1->addTab(tab1, u("说明"));
}

// 第一步: category, workbook, header row and the column mapping.
void TfrmImportXLS::buildWorkbookPage() {
  auto* tab2 = named(new QWidget, "TabSheet2");
  QStringList choices;
  for (const CategoryInfo& c : Categories()) choices << c.choice;
  rdoGrp_LB = new RadioGroup(tab2, "rdoGrp_LB", u("[ 请选择类别 ]"), choices, 5);
  pnl_xlsName = named(new QWidget(tab2), "pnl_xlsName");
  btnXLS = namedButton(pnl_xlsName, "btnXLS", u("请选择一个电子表"));
  btnXLS->setAutoDefault(false);
  lblXLS = namedLabel(pnl_xlsName, "lblXLS");
  PrgBar3 = named(new QProgressBar(pnl_xlsName), "PrgBar3");
  // readWorkbook moves it to 5, 10 and 15 as reading, filling the raw grid and restoring settings
  // finish.
  PrgBar3->setRange(0, 15);
  PrgBar3->setValue(0);
  PrgBar3->setTextVisible(false);
  PrgBar3->setMaximumWidth(120);
  edtHeader_row = named(new QLineEdit(pnl_xlsName), "edtHeader_row");
  edtHeader_row->setMaximumWidth(60);
  // The same green marks the header row in the raw grid.
  edtHeader_row->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(144,238,144); }"));
  // There is no validator: eventFilter drops non-digit keys, and editingFinished limits the length
  // to four.
  edtHeader_row->setValidator(nullptr);
  auto* h2 = new QHBoxLayout(pnl_xlsName);
  h2->setContentsMargins(0, 0, 0, 0);
  h2->addWidget(btnXLS);
  h2->addWidget(lblXLS, 1);
  h2->addWidget(PrgBar3);
  h2->addWidget(new QLabel(u("请输入电子表中列标题所在行号："), pnl_xlsName));
  h2->addWidget(edtHeader_row);
  pnl_xlsOrg = named(new QWidget(tab2), "pnl_xlsOrg");
  StrGrd_xlsOrg = named(new StringGrid(2, 2, pnl_xlsOrg), "StrGrd_xlsOrg");
  StrGrd_xlsOrg->setFixedCols(1);
  StrGrd_xlsOrg->verticalHeader()->setDefaultSectionSize(25);
  auto* vOrg = new QVBoxLayout(pnl_xlsOrg);
  vOrg->setContentsMargins(0, 0, 0, 0);
  vOrg->addWidget(new QLabel(u("电子表的原始内容如下"), pnl_xlsOrg));
  vOrg->addWidget(StrGrd_xlsOrg, 1);
  pnl_col2fld = named(new QWidget(tab2), "pnl_col2fld");
  StrGrd_col2fld = named(new StringGrid(2, 6, pnl_col2fld), "StrGrd_col2fld");
  StrGrd_col2fld->verticalHeader()->setDefaultSectionSize(35);
  const QStringList mapHeads{u("行号"),           u("列名"),          u("说明"), u("对应电子表中的列标题"),
                             u("对应db字段名称"), u("对应xls 的列号")};
  StrGrd_col2fld->setRowTexts(0, mapHeads);
  // The last two columns, the db field code and the sheet column number, get zero width: they are
  // kept in the grid but not shown.
  const int widths[6] = {28, 100, 60, 220, 0, 0};
  for (int c = 0; c < 6; ++c) StrGrd_col2fld->setColWidth(c, widths[c]);
  StrGrd_col2fld->setMinimumWidth(440);
  auto* vMap = new QVBoxLayout(pnl_col2fld);
  vMap->setContentsMargins(0, 0, 0, 0);
  vMap->addWidget(new QLabel(u("请选择对应的列（用鼠标点击选择↓）"), pnl_col2fld));
  vMap->addWidget(StrGrd_col2fld, 1);
  // Parented to the grid's viewport so that the rectangle from visualCellRect places it exactly
  // over a cell; hidden until a title cell is chosen.
  cmbXLSTitle = named(new QComboBox(StrGrd_col2fld->viewport()), "cmbXLSTitle");
  QFont cf = cmbXLSTitle->font();
  cf.setPointSize(cf.pointSize() + 5);
  cmbXLSTitle->setFont(cf);
  cmbXLSTitle->hide();
  auto* grids = new QHBoxLayout;
  grids->addWidget(pnl_xlsOrg, 3);
  grids->addWidget(pnl_col2fld, 2);
  auto* v2 = new QVBoxLayout(tab2);
  v2->addWidget(rdoGrp_LB);
  v2->addWidget(pnl_xlsName);
  v2->addLayout(grids, 1);
  PageControl1->addTab(tab2, u("第一步"));
}

// 第二步: entry model, grouping and an account per row.
void TfrmImportXLS::buildEntryPage() {
  auto* tab3 = named(new QWidget, "TabSheet3");
  buildEntryModels(tab3);

  pnl_pz1genMode = named(new QWidget(tab3), "pnl_pz1genMode");
  cmb_pz1genMode = named(new QComboBox(pnl_pz1genMode), "cmb_pz1genMode");
  cmb_pz1genMode->addItems({u("每一行　　　　　生成一笔凭证"), u("全部内容只　　　生成一笔凭证"),
                            u("某一列内容相同的生成一笔凭证"), u("某两列内容相同的生成一笔凭证")});
  // No mode is chosen, so currentSetup reports genMode -1.
  cmb_pz1genMode->setCurrentIndex(-1);
  lbl_pz1genMode_Fld = namedLabel(pnl_pz1genMode, "lbl_pz1genMode_Fld", u("请选择列："));
  cmb_pz1genMode_Fld1 = named(new QComboBox(pnl_pz1genMode), "cmb_pz1genMode_Fld1");
  cmb_pz1genMode_Fld2 = named(new QComboBox(pnl_pz1genMode), "cmb_pz1genMode_Fld2");
  auto* hg = new QHBoxLayout(pnl_pz1genMode);
  hg->addWidget(new QLabel(u("请选择凭证生成的方式："), pnl_pz1genMode));
  hg->addWidget(cmb_pz1genMode);
  hg->addWidget(lbl_pz1genMode_Fld);
  hg->addWidget(cmb_pz1genMode_Fld1);
  hg->addWidget(cmb_pz1genMode_Fld2);
  hg->addStretch();
  // activated fires only on the user's choice; restoreSettings sets the index and calls
  // cmb_pz1genModeChange itself.
  connect(cmb_pz1genMode, &QComboBox::activated, this, [this] { cmb_pz1genModeChange(); });

  pnl_row2km = named(new QWidget(tab3), "pnl_row2km");
  StrGrd_row2km = named(new StringGrid(2, RowCols, pnl_row2km), "StrGrd_row2km");
  StrGrd_row2km->setFixedCols(1);
  StrGrd_row2km->verticalHeader()->setDefaultSectionSize(35);
  // Double-click does not start editing, so it stays free to open the account picker; typing or
  // the edit key edits a code directly.
  StrGrd_row2km->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  // The filter turns F5 and Enter into picking an account and copying it down.
  StrGrd_row2km->installEventFilter(this);
  auto* vRow = new QVBoxLayout(pnl_row2km);
  vRow->setContentsMargins(0, 0, 0, 0);
  vRow->addWidget(new QLabel(
      u("在上述分录中，有未定的科目，请在表格中（双击）或（按F5）选择；回车、则可以自动带入下一行"),
      pnl_row2km));
  vRow->addWidget(StrGrd_row2km, 1);
  // Typing a code clears its name and attribute at once; CheckBeforeGenerate fills them again from
  // the chart. Grid row n is m_rows[n - 1], and row 0 is the header.
  connect(StrGrd_row2km, &StringGrid::cellEdited, this, [this](int col, int row, const QString& text) {
    if (col != ColCode || row < 1 || row > m_rows.size()) return;
    Row& r = m_rows[row - 1];
    r.account = text.trimmed();
    r.accountName.clear();
    r.accountSx = 0;
    StrGrd_row2km->setCell(ColName, row, QString());
    StrGrd_row2km->setCell(ColSx, row, QString());
    StrGrd_row2km->setCell(ColAttr, row, QString());
  });
  // This signal gives (row, col), while cellEdited gives (col, row).
  connect(StrGrd_row2km, &StringGrid::cellDoubleClicked, this, [this](int row, int col) {
    if (col == ColCode && row >= 1) chooseRowAccount(row);
  });
  auto* v3 = new QVBoxLayout(tab3);
  v3->addWidget(pnl_FL_LB1x);
  v3->addWidget(pnl_FL_LB2x);
  v3->addWidget(pnl_FL_LB3x);
  v3->addWidget(pnl_pz1genMode);
  v3->addWidget(pnl_row2km, 1);
  PageControl1->addTab(tab3, u("第二步"));
}

// The entry model of each category: its account lists and their attribute
// labels.
void TfrmImportXLS::buildEntryModels(QWidget* tab) {
  pnl_FL_LB1x = named(new QWidget(tab), "pnl_FL_LB1x");
  cmb_FL_LB1x_JF_YS = List(pnl_FL_LB1x, "cmb_FL_LB1x_JF_YS");
  cmb_FL_LB1x_DF_SR = List(pnl_FL_LB1x, "cmb_FL_LB1x_DF_SR");
  cmb_FL_LB1x_DF_XX = List(pnl_FL_LB1x, "cmb_FL_LB1x_DF_XX");
  lbl_FL_LB1x_JF_YS = Attr(pnl_FL_LB1x, "lbl_FL_LB1x_JF_YS");
  lbl_FL_LB1x_DF_SR = Attr(pnl_FL_LB1x, "lbl_FL_LB1x_DF_SR");
  lbl_FL_LB1x_DF_XX = Attr(pnl_FL_LB1x, "lbl_FL_LB1x_DF_XX");
  lblOutputVat = namedLabel(pnl_FL_LB1x, "lblOutputVat");
  auto* g1 = new QGridLayout(pnl_FL_LB1x);
  g1->addWidget(new QLabel(u("请设置销项的分录模型："), pnl_FL_LB1x), 0, 0, 1, 4);
  g1->addWidget(new QLabel(u("借："), pnl_FL_LB1x), 1, 0);
  g1->addWidget(cmb_FL_LB1x_JF_YS, 1, 1);
  g1->addWidget(new QLabel(u("<---选择应收科目"), pnl_FL_LB1x), 1, 2);
  g1->addWidget(lbl_FL_LB1x_JF_YS, 1, 3);
  g1->addWidget(new QLabel(u("贷："), pnl_FL_LB1x), 2, 0);
  g1->addWidget(cmb_FL_LB1x_DF_SR, 2, 1);
  g1->addWidget(new QLabel(u("<---选择收入科目"), pnl_FL_LB1x), 2, 2);
  g1->addWidget(lbl_FL_LB1x_DF_SR, 2, 3);
  g1->addWidget(new QLabel(u("贷："), pnl_FL_LB1x), 3, 0);
  g1->addWidget(cmb_FL_LB1x_DF_XX, 3, 1);
  g1->addWidget(lblOutputVat, 3, 2);
  g1->addWidget(lbl_FL_LB1x_DF_XX, 3, 3);
  g1->addWidget(new QLabel(u("(可以不选！)"), pnl_FL_LB1x), 3, 4);
  pnl_FL_LB2x = named(new QWidget(tab), "pnl_FL_LB2x");
  cmb_FL_LB2x_JF_JX = List(pnl_FL_LB2x, "cmb_FL_LB2x_JF_JX");
  cmb_FL_LB2x_DF_YF = List(pnl_FL_LB2x, "cmb_FL_LB2x_DF_YF");
  lbl_FL_LB2x_JF_JX = Attr(pnl_FL_LB2x, "lbl_FL_LB2x_JF_JX");
  lbl_FL_LB2x_DF_YF = Attr(pnl_FL_LB2x, "lbl_FL_LB2x_DF_YF");
  auto* g2 = new QGridLayout(pnl_FL_LB2x);
  g2->addWidget(new QLabel(u("请设置进项的分录模型："), pnl_FL_LB2x), 0, 0, 1, 4);
  g2->addWidget(
      new QLabel(u("借：【这个根据业务而不同，可能是原材料、库存商品、管理费用、、、等】"), pnl_FL_LB2x), 1,
      0, 1, 4);
  g2->addWidget(new QLabel(u("借："), pnl_FL_LB2x), 2, 0);
  g2->addWidget(cmb_FL_LB2x_JF_JX, 2, 1);
  g2->addWidget(new QLabel(u("<---选择进项科目"), pnl_FL_LB2x), 2, 2);
  g2->addWidget(lbl_FL_LB2x_JF_JX, 2, 3);
  g2->addWidget(new QLabel(u("(可以不选！)"), pnl_FL_LB2x), 2, 4);
  g2->addWidget(new QLabel(u("贷："), pnl_FL_LB2x), 3, 0);
  g2->addWidget(cmb_FL_LB2x_DF_YF, 3, 1);
  g2->addWidget(new QLabel(u("<---选择应付科目"), pnl_FL_LB2x), 3, 2);
  g2->addWidget(lbl_FL_LB2x_DF_YF, 3, 3);
  pnl_FL_LB3x = named(new QWidget(tab), "pnl_FL_LB3x");
  cmb_FL_LB3x_kjkm = List(pnl_FL_LB3x, "cmb_FL_LB3x_kjkm");
  lbl_FL_LB3x_kjsx = Attr(pnl_FL_LB3x, "lbl_FL_LB3x_kjsx");
  lbl_FL_LB3x_fzkm = namedLabel(pnl_FL_LB3x, "lbl_FL_LB3x_fzkm", u("请选择辅助科目："));
  cmb_FL_LB3x_fzkm = List(pnl_FL_LB3x, "cmb_FL_LB3x_fzkm");
  auto* g3 = new QGridLayout(pnl_FL_LB3x);
  g3->addWidget(new QLabel(u("请选择要导入哪个银行科目？"), pnl_FL_LB3x), 0, 0);
  g3->addWidget(cmb_FL_LB3x_kjkm, 0, 1);
  g3->addWidget(lbl_FL_LB3x_kjsx, 0, 2);
  g3->addWidget(lbl_FL_LB3x_fzkm, 1, 0);
  g3->addWidget(cmb_FL_LB3x_fzkm, 1, 1);
  for (QComboBox* c : {cmb_FL_LB1x_JF_YS, cmb_FL_LB1x_DF_SR, cmb_FL_LB1x_DF_XX, cmb_FL_LB2x_JF_JX,
                       cmb_FL_LB2x_DF_YF, cmb_FL_LB3x_kjkm, cmb_FL_LB3x_fzkm}) {
    QFont f = c->font();
    f.setPointSize(f.pointSize() + 2);
    c->setFont(f);
  }
  // Each sales and purchase list shows the chosen account's attribute beside it.
  // currentIndexChanged also fires on selection from code, so restoreSettings updates the labels;
  // fillAccountList blocks it while refilling.
  const QList<QPair<QComboBox*, QLabel*>> attrLists{{cmb_FL_LB1x_JF_YS, lbl_FL_LB1x_JF_YS},
                                                    {cmb_FL_LB1x_DF_SR, lbl_FL_LB1x_DF_SR},
                                                    {cmb_FL_LB1x_DF_XX, lbl_FL_LB1x_DF_XX},
                                                    {cmb_FL_LB2x_JF_JX, lbl_FL_LB2x_JF_JX},
                                                    {cmb_FL_LB2x_DF_YF, lbl_FL_LB2x_DF_YF}};
  for (const auto& pair : attrLists) {
    QComboBox* list = pair.first;
    QLabel* label = pair.second;
    connect(list, &QComboBox::currentIndexChanged, this,
            [this, list, label] { ShowAccountAttribute(list, label); });
  }
  // Choosing the bank account also rebuilds the auxiliary item list that the account needs.
  connect(cmb_FL_LB3x_kjkm, &QComboBox::currentIndexChanged, this, [this] { cmb_FL_LB3x_kjkmSelect(); });
}

// 第三步: counterparts and goods paired with items.
void TfrmImportXLS::buildPairingPage() {
  auto* tab4 = named(new QWidget, "TabSheet4");
  pnl_fz1to1 = named(new QWidget(tab4), "pnl_fz1to1");
  // Index 0 shows the counterpart (unit) grid, index 1 the goods grid.
  rdoGrp_FzLB = new RadioGroup(pnl_fz1to1, "rdoGrp_FzLB", QString(), {u("单位名称"), u("实物名称")}, 2);
  Memo3 = named(new QPlainTextEdit(pnl_fz1to1), "Memo3");
  Memo3->setReadOnly(true);
  Memo3->setMaximumHeight(130);
  Memo3->setPlainText(
      u("\n▲在生成凭证时，如果会计科目是【单位】属性、就需要用到下表的【对方单位】，\n"
        "　　　　　　　　如果会计科目是【实物或实物数量】属性、就需要用到下表的【商品名称】与【规格】；\n"
        "▲下表中的单位名称、商品名称可能与软件的【辅助科目】里的名称不一致；\n"
        "▲这时就需要进行配对，请在下表中（双击）或（按F5）选择；\n"
        "▲对于未选择配对的、如果需要用到、则将自动增加；增加时，将自动从【商品名称】与【规格】分析出实物名称"
        "。"));
  auto* hz = new QHBoxLayout(pnl_fz1to1);
  hz->addWidget(new QLabel(u("选择类别："), pnl_fz1to1));
  hz->addWidget(rdoGrp_FzLB);
  hz->addWidget(new QLabel(u("说明："), pnl_fz1to1));
  hz->addWidget(Memo3, 1);
  connect(rdoGrp_FzLB, &RadioGroup::clicked, this, [this](int i) { rdoGrp_FzLBClick(i); });
  StrGrd_fz1to1_dw = named(new StringGrid(2, 11, tab4), "StrGrd_fz1to1_dw");
  StrGrd_fz1to1_sw = named(new StringGrid(2, 11, tab4), "StrGrd_fz1to1_sw");
  for (StringGrid* g : {StrGrd_fz1to1_dw, StrGrd_fz1to1_sw}) {
    g->setFixedCols(1);
    // As in the row grid: double-click and F5 open the item picker, and typing edits the item name
    // or the factor.
    g->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    g->installEventFilter(this);
    // rdoGrp_FzLBClick shows them one at a time.
    g->hide();
    connect(g, &StringGrid::cellDoubleClicked, this, [this, g](int row, int col) {
      if (col == PItem && row >= 1) choosePairing(g, row);
    });
    // Typed text updates only the pairing's item name or factor; the itemId chosen earlier stays
    // as it was. Grid rows beyond the list, such as the blank row of an empty grid, are ignored.
    connect(g, &StringGrid::cellEdited, this, [this, g](int col, int row, const QString& text) {
      QList<Pairing>& list = g == StrGrd_fz1to1_dw ? m_counterparts : m_goods;
      if (row < 1 || row > list.size()) return;
      if (col == PItem) list[row - 1].itemName = text.trimmed();
      if (col == PFactor) list[row - 1].factor = text.trimmed();
    });
  }
  auto* v4 = new QVBoxLayout(tab4);
  v4->addWidget(pnl_fz1to1);
  v4->addWidget(StrGrd_fz1to1_dw, 1);
  v4->addWidget(StrGrd_fz1to1_sw, 1);
  PageControl1->addTab(tab4, u("第三步"));
}

// 第四步: month, first number, entry text and the start buttons.
void TfrmImportXLS::buildGeneratePage() {
  auto* tab5 = named(new QWidget, "TabSheet5");
  pnl_OK = named(new QWidget(tab5), "pnl_OK");
  edtY = namedEdit(pnl_OK, "edtY", 4);
  edtM = namedEdit(pnl_OK, "edtM", 2);
  edtPzh_begin = namedEdit(pnl_OK, "edtPzh_begin", 5);
  // The first voucher number and the attachment count both start at 1.
  edtPzh_begin->setText(QStringLiteral("1"));
  edtFjs = namedEdit(pnl_OK, "edtFjs", 5);
  edtFjs->setText(QStringLiteral("1"));
  edtZY = namedEdit(pnl_OK, "edtZY", 120);
  Memo4_zy = named(new QPlainTextEdit(pnl_OK), "Memo4_zy");
  Memo4_zy->setReadOnly(true);
  Memo4_zy->setMaximumHeight(110);
  Memo4_zy->setPlainText(
      u("↑摘要如果含有{{日期}}、{{摘要}}、{{单位名称}}、{{商品名称}}、{{备用}}，　则将以相应的内容替换。　　"
        "大括号内不能使用别的名称、且不能有任何空格！\n"
        "　其中，{{备用}}　　　　　 表示取完整内容\n"
        "　　　　{{备用(4)}}　　　　表示取前 4位  \n"
        "　　　　{{备用(-4)}}　　　 表示取后 4位，以此类推。\n"
        "　　　　位数应尽量采用偶数、以免出现汉字被截取半个的情形。"));
  // Its caption is replaced with the category's kind once a category is chosen.
  chkDelOldPz = named(new QCheckBox(u("删除本月本类别上次导入的凭证"), pnl_OK), "chkDelOldPz");
  prgBar1 = named(new QProgressBar(pnl_OK), "prgBar1");
  // btnGenPZClick moves it to 2, 5 and 10, and sets it back to 0 after a refused or failed run.
  prgBar1->setRange(0, 10);
  prgBar1->setValue(0);
  prgBar2 = named(new QProgressBar(pnl_OK), "prgBar2");
  prgBar2->setValue(0);
  btnSaveSetOnly = namedButton(pnl_OK, "btnSaveSetOnly", u("保存设置，但不生成凭证"));
  btnGenPZ = namedButton(pnl_OK, "btnGenPZ", u("开始生成凭证"));
  // With autoDefault off, neither button becomes the default button, so Enter in an edit or grid
  // never starts a save or a run.
  for (QPushButton* b : {btnSaveSetOnly, btnGenPZ}) b->setAutoDefault(false);
  connect(btnSaveSetOnly, &QPushButton::clicked, this, [this] { btnSaveSetOnlyClick(); });
  connect(btnGenPZ, &QPushButton::clicked, this, [this] { btnGenPZClick(); });
  auto* form = new QGridLayout(pnl_OK);
  form->addWidget(new QLabel(u("凭证年月："), pnl_OK), 0, 0);
  auto* ym = new QHBoxLayout;
  ym->addWidget(edtY);
  ym->addWidget(new QLabel(u("年"), pnl_OK));
  ym->addWidget(edtM);
  ym->addWidget(new QLabel(u("月"), pnl_OK));
  ym->addSpacing(20);
  ym->addWidget(new QLabel(u("开始凭证号："), pnl_OK));
  ym->addWidget(edtPzh_begin);
  ym->addSpacing(20);
  ym->addWidget(new QLabel(u("附件数："), pnl_OK));
  ym->addWidget(edtFjs);
  ym->addStretch();
  form->addLayout(ym, 0, 1);
  form->addWidget(new QLabel(u("摘要："), pnl_OK), 1, 0);
  form->addWidget(edtZY, 1, 1);
  form->addWidget(Memo4_zy, 2, 1);
  form->addWidget(chkDelOldPz, 3, 1);
  form->addWidget(prgBar1, 4, 1);
  form->addWidget(prgBar2, 5, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSaveSetOnly);
  buttons->addWidget(btnGenPZ);
  form->addLayout(buttons, 6, 1);
  Memo4 = named(new QPlainTextEdit(tab5), "Memo4");
  Memo4->setReadOnly(true);
  QFont mf = Memo4->font();
  mf.setPointSize(mf.pointSize() + 5);
  Memo4->setFont(mf);
  auto* v5 = new QVBoxLayout(tab5);
  v5->addWidget(pnl_OK);
  v5->addWidget(Memo4, 1);
  PageControl1->addTab(tab5, u("第四步"));
}

// Panels hidden until needed, and the handlers of the first page and the tabs.
void TfrmImportXLS::connectPages() {
  // Hidden until a category and a workbook are chosen.
  for (QWidget* w : {pnl_xlsName, pnl_xlsOrg, pnl_col2fld, pnl_FL_LB1x, pnl_FL_LB2x, pnl_FL_LB3x,
                     pnl_pz1genMode, pnl_row2km, pnl_fz1to1, static_cast<QWidget*>(lbl_pz1genMode_Fld),
                     static_cast<QWidget*>(cmb_pz1genMode_Fld1), static_cast<QWidget*>(cmb_pz1genMode_Fld2),
                     static_cast<QWidget*>(lbl_FL_LB3x_fzkm), static_cast<QWidget*>(cmb_FL_LB3x_fzkm)})
    w->hide();

  connect(rdoGrp_LB, &RadioGroup::clicked, this, [this](int i) { rdoGrp_LBClick(i); });
  connect(btnXLS, &QPushButton::clicked, this, [this] { btnXLSClick(); });
  connect(edtHeader_row, &QLineEdit::textChanged, this, [this] { edtHeader_rowChange(); });
  // Checked only once the raw grid is showing; the warning returns focus to the edit but keeps the
  // text.
  connect(edtHeader_row, &QLineEdit::editingFinished, this, [this] {
    if (!pnl_xlsOrg->isVisible()) return;
    const QString t = edtHeader_row->text().trimmed();
    if (t.size() > 4) {
      ShowMessage(u("列标题所在行号 的长度不能超过 4 位！"));
      edtHeader_row->setFocus();
    }
  });
  // Digits only.
  edtHeader_row->installEventFilter(this);
  // The first voucher number takes digits only, through the same filter.
  edtPzh_begin->installEventFilter(this);
  // Both keyboard moves and clicks reach the handler; its own checks keep the popup to one per
  // cell.
  connect(StrGrd_col2fld, &StringGrid::currentCellChanged, this,
          [this](int row, int col, int, int) { StrGrd_col2fldSelectCell(row, col); });
  connect(StrGrd_col2fld, &StringGrid::cellClicked, this,
          [this](int row, int col) { StrGrd_col2fldSelectCell(row, col); });
  connect(cmbXLSTitle, &QComboBox::activated, this, [this](int i) { cmbXLSTitleChange(i); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { PageControl1Change(i); });
}

void TfrmImportXLS::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  // A window below this layer hands the set as properties.
  auto take = [this](const char* name, auto& var) {
    const QVariant v = property(name);
    if (v.isValid()) var = v.value<std::remove_reference_t<decltype(var)>>();
  };
  take("ImportXlsDbName", ImportXlsDbName);
  take("ImportXlsSetName", ImportXlsSetName);
  take("ImportXlsUnitName", ImportXlsUnitName);
  take("ImportXlsStartYear", ImportXlsStartYear);
  take("ImportXlsStartMonth", ImportXlsStartMonth);
  take("ImportXlsBookYear", ImportXlsBookYear);
  take("ImportXlsBookMonth", ImportXlsBookMonth);
  // Year and month fill the 第四步 edits only when given; otherwise the edits keep what they hold.
  if (const QVariant y = property("ImportXlsYear"); y.isValid()) edtY->setText(y.toString());
  if (const QVariant m = property("ImportXlsMonth"); m.isValid()) edtM->setText(m.toString());
  ImportXlsGenerated = false;
  setProperty("ImportXlsGenerated", false);
  lblZtmc->setText(u("账套名称：") + ImportXlsSetName);
  lblDwmc->setText(u("单位名称：") + ImportXlsUnitName);
  lblYM->setText(u("启用年月：") + QString::number(ImportXlsStartYear) + QLatin1Char('.') +
                 QString::number(ImportXlsStartMonth) + u(" 记账年月：") +
                 QString::number(ImportXlsBookYear) + QLatin1Char('.') + QString::number(ImportXlsBookMonth));
}

void TfrmImportXLS::FormClose() {
  // Each picker is fresh per use; none outlives the wizard.
  FreeSharedPickers();
}

bool TfrmImportXLS::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are filtered.
  if (event->type() != QEvent::KeyPress) return FormDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == edtHeader_row || watched == edtPzh_begin) {
    const QString t = key->text();
    // A printable non-digit is swallowed; digits, editing and navigation keys pass on to the edit
    // without reaching the base filter.
    if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit()) return true;
    return false;
  }
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // A key an open editor passed on is the editor's; Enter stops here, not at the dialog.
  if (auto* view = qobject_cast<StringGrid*>(watched); view && view->indexWidget(view->currentIndex()))
    return enter;
  if (watched == StrGrd_row2km) {
    const int row = StrGrd_row2km->currentRow(), col = StrGrd_row2km->currentColumn();
    // Only the code column of a data row takes F5 and Enter; other cells keep the grid's own key
    // handling.
    if (col != ColCode || row < 1) return false;
    // F5 always opens the picker, and Enter opens it only on an empty code. After picking, F5
    // stops here, and so does Enter when nothing was chosen. Enter with a code now present carries
    // on to copy it down: after choosing 6602 with Enter on an empty row 3, an empty row 4 also
    // gets 6602 and the cursor moves there.
    if (key->key() == Qt::Key_F5 || (enter && StrGrd_row2km->cell(ColCode, row).trimmed().isEmpty())) {
      chooseRowAccount(row);
      if (!enter || StrGrd_row2km->cell(ColCode, row).trimmed().isEmpty()) return true;
    }
    if (enter) {
      rowGridEnter(row);
      return true;
    }
    return false;
  }
  if (watched == StrGrd_fz1to1_dw || watched == StrGrd_fz1to1_sw) {
    auto* g = static_cast<StringGrid*>(watched);
    const int row = g->currentRow(), col = g->currentColumn();
    if (row < 1) return false;
    // In the item column, F5, or Enter on an empty item, opens the picker.
    if (col == PItem && (key->key() == Qt::Key_F5 || (enter && g->cell(PItem, row).trimmed().isEmpty()))) {
      choosePairing(g, row);
      return true;
    }
    // Enter moves down a row in the item column, and also in the goods grid's factor column; on
    // the last row (rowCount - 1) it stays put but is still swallowed.
    if (enter && (col == PItem || (col == PFactor && g == StrGrd_fz1to1_sw))) {
      if (row < g->rowCount() - 1) g->setCurrentCell(row + 1, col);
      return true;
    }
  }
  // Other keys, and Enter in read-only pairing columns, go to the base filter.
  return FormDialog::eventFilter(watched, event);
}

// ---- 第一步

void TfrmImportXLS::rdoGrp_LBClick(int index) {
  // The category is fixed by the first valid choice: later clicks return here, and the radio group
  // is disabled below.
  if (ImportCategory != 0) return;
  const int code = CategoryCode(index);
  const CategoryInfo* info = FindCategory(code);
  if (!info) return;
  ImportCategory = code;
  rdoGrp_LB->setEnabled(false);
  // Sales categories show the receivable, revenue and output model, 21 shows the purchase model,
  // and 31 shows the bank model.
  pnl_FL_LB1x->setVisible(IsSalesCategory(code));
  pnl_FL_LB2x->setVisible(code == 21);
  pnl_FL_LB3x->setVisible(code == 31);
  pnl_pz1genMode->show();
  pnl_xlsName->show();
  lblOutputVat->setText(info->outputVatLabel);
  chkDelOldPz->setText(u("先删除本月上次导入的【") + info->kind + u("】凭证"));
  edtZY->setText(info->defaultEntry);
  // Each group list starts with an empty entry, and nothing is selected.
  for (QComboBox* c : {cmb_pz1genMode_Fld1, cmb_pz1genMode_Fld2}) {
    c->clear();
    c->addItem(QString());
    c->addItems(GroupCaptions(code));
    c->setCurrentIndex(-1);
  }
  // A fresh mapping for the category. Its rows fill the mapping grid, with the first three columns
  // shaded as not to be chosen.
  m_mapping = EmptyMapping(code);
  StrGrd_col2fld->setRowCount(int(m_mapping.size()) + 1);
  for (int i = 0; i < m_mapping.size(); ++i) {
    const Mapping& m = m_mapping.at(i);
    StrGrd_col2fld->setRowTexts(i + 1, {QString::number(i + 1), m.caption,
                                        m.required ? u("必选-->") : QString(), QString(), m.code, QString()});
    for (int c = 0; c < 3; ++c) StrGrd_col2fld->setCellBackground(c, i + 1, palette().button());
  }
  ClearRowGrid();
  ClearPairingGrids();
  // The chart and items are loaded only while m_chartLoaded is false, and it is set only when both
  // loads succeed.
  if (!m_chartLoaded) {
    m_chartLoaded = LoadChart(ImportXlsDbName, &m_chart) && LoadItems(ImportXlsDbName, &m_items);
  }
  // Class 7 holds units and class 3 goods, as the pairing picker queries them. With neither there
  // is nothing to pair, so the pairing choice is disabled.
  if (!m_items.hasClass(7) && !m_items.hasClass(3)) {
    Memo3->setPlainText(u("\n由于软件的辅助科目里还没有单位和实物资料，故可以跳过这一步！"));
    QFont f = Memo3->font();
    f.setBold(true);
    f.setPixelSize(16);
    Memo3->setFont(f);
    rdoGrp_FzLB->setEnabled(false);
  }
  // Each list offers only the accounts that pass its filter on lb or hb.
  fillAccountList(cmb_FL_LB1x_JF_YS, [](const Account& a) { return a.lb == 0 || a.lb == 1; });
  fillAccountList(cmb_FL_LB1x_DF_SR, [](const Account& a) { return a.lb == 3; });
  fillAccountList(cmb_FL_LB1x_DF_XX, [](const Account& a) { return a.lb == 1; });
  fillAccountList(cmb_FL_LB2x_JF_JX, [](const Account& a) { return a.lb == 1; });
  fillAccountList(cmb_FL_LB2x_DF_YF, [](const Account& a) { return a.lb == 0 || a.lb == 1; });
  fillAccountList(cmb_FL_LB3x_kjkm, [](const Account& a) { return a.hb; });
}

void TfrmImportXLS::fillAccountList(QComboBox* list, const std::function<bool(const Account&)>& offered) {
  // Signals are blocked while refilling so the attribute labels and the bank item list do not
  // react to the clear. Item 0 is empty, each other item carries its code as data, and index -1
  // leaves nothing chosen.
  const QSignalBlocker block(list);
  list->clear();
  list->addItem(QString());
  for (const Account& a : m_chart.accounts)
    if (offered(a)) list->addItem(AccountItem(a), a.code);
  list->setCurrentIndex(-1);
}

void TfrmImportXLS::btnXLSClick() {
  // No workbook can be read before a category is chosen, because the mapping depends on it.
  if (ImportCategory == 0) return;
  const QString path = ChooseOpenFile(QString(), QString(), u("Excel 文件(*.xls *.xlsx *.XLS *.XLSX)"));
  if (path.isEmpty()) return;
  readWorkbook(path);
}

void TfrmImportXLS::readWorkbook(const QString& path) {
  PrgBar3->setValue(0);
  // Reading into a local copy first means a failed read leaves m_sheet and every grid as they
  // were.
  SheetCopy copy;
  QString error;
  if (!copy.read(path, &error)) {
    // The grids and the workbook's name keep what they showed.
    ShowMessage(u("无法读取电子表：") + path + u("\n\n") + error);
    return;
  }
  lblXLS->setText(path);
  PrgBar3->setValue(5);
  m_sheet = std::move(copy);
  pnl_xlsOrg->show();
  StrGrd_xlsOrg->setRowCount(m_sheet.rowCount());
  StrGrd_xlsOrg->setColumnCount(m_sheet.columnCount());
  QList<QStringList> rows;
  // Row 0 numbers the columns and column 0 numbers the rows, so each sheet cell is shown at its
  // own 1-based row and column.
  QStringList head{QString()};
  for (int c = 1; c < m_sheet.columnCount(); ++c) head << QString::number(c);
  rows << head;
  for (int r = 1; r < m_sheet.rowCount(); ++r) {
    QStringList cells{QString::number(r)};
    for (int c = 1; c < m_sheet.columnCount(); ++c) cells << m_sheet.text(r, c);
    rows << cells;
  }
  StrGrd_xlsOrg->setRowsTexts(0, rows);
  for (int c = 1; c < m_sheet.columnCount(); ++c) StrGrd_xlsOrg->setColWidth(c, 80);
  StrGrd_xlsOrg->setColWidth(0, 40);
  StrGrd_xlsOrg->setColWidth(m_sheet.columnCount() - 1, 0);
  PrgBar3->setValue(10);
  // The flag is raised around the clear, which re-runs edtHeader_rowChange and drops the mapping's
  // columns and the rows before settings are restored.
  m_headerWarned = true;
  edtHeader_row->clear();
  m_headerWarned = false;
  ClearRowGrid();
  ClearPairingGrids();
  // Restores the stored header row, mapping and choices for this category where they fit the new
  // sheet.
  restoreSettings();
  PrgBar3->setValue(15);
}

void TfrmImportXLS::edtHeader_rowChange() {
  // Before any workbook is read, typing a header row warns once and empties the edit;
  // m_headerWarned stops the clear's own textChanged from warning again.
  if (!pnl_xlsOrg->isVisible() && m_sheet.isEmpty()) {
    if (edtHeader_row->text().isEmpty() || m_headerWarned) return;
    m_headerWarned = true;
    ShowMessage(u("请先选择一个外部的电子表！"));
    edtHeader_row->clear();
    m_headerWarned = false;
    return;
  }
  // Any change to the header row invalidates every mapped column, the rows and the pairings.
  // restoreSettings relies on this by setting the text before it restores the mapping.
  for (int r = 1; r < StrGrd_col2fld->rowCount(); ++r) {
    StrGrd_col2fld->setCell(3, r, QString());
    StrGrd_col2fld->setCell(5, r, QString());
  }
  for (Mapping& m : m_mapping) {
    m.column = 0;
    m.title.clear();
  }
  ClearRowGrid();
  ClearPairingGrids();
  bool ok = false;
  const int h = edtHeader_row->text().trimmed().toInt(&ok);
  // Only a number that parses highlights a row; an out-of-range row then stops before the title
  // list is built.
  for (int r = 1; r < StrGrd_xlsOrg->rowCount(); ++r)
    for (int c = 0; c < StrGrd_xlsOrg->columnCount(); ++c)
      StrGrd_xlsOrg->setCellBackground(c, r, ok && r == h ? QBrush(QColor(144, 238, 144)) : QBrush());
  if (!ok || !HeaderRowInRange(m_sheet, h)) return;
  pnl_col2fld->show();
  // The titles of header row h feed the drop-down list, after an empty entry that unmaps a field.
  m_titles = HeaderTitles(m_sheet, h);
  cmbXLSTitle->clear();
  cmbXLSTitle->addItem(QString());
  for (const Title& t : m_titles) cmbXLSTitle->addItem(t.text);
}

void TfrmImportXLS::StrGrd_col2fldSelectCell(int row, int column) {
  // Only the user's own choice of a cell drops the list down.
  if (PageControl1->currentIndex() != 1 || !StrGrd_col2fld->isVisible() || !StrGrd_col2fld->hasFocus())
    return;
  // Only column 3 (the sheet title) of a mapping row opens the list; any other cell hides it.
  if (row < 1 || column != 3 || row > m_mapping.size()) {
    cmbXLSTitle->hide();
    return;
  }
  // A press and its release select the same cell: one list.
  if (cmbXLSTitle->isVisible() && cmbXLSTitle->property("row").toInt() == row) return;
  const QRect rect = StrGrd_col2fld->visualCellRect(row, column);
  // Covers the cell, but is never shorter than the list's own height.
  cmbXLSTitle->setGeometry(rect.x(), rect.y(), rect.width(),
                           std::max(rect.height(), cmbXLSTitle->sizeHint().height()));
  // Preselects the current title, or the empty entry when none matches.
  const int i = cmbXLSTitle->findText(StrGrd_col2fld->cell(3, row));
  cmbXLSTitle->setCurrentIndex(i < 0 ? 0 : i);
  // The grid row is stored on the list itself, where cmbXLSTitleChange reads it back.
  cmbXLSTitle->setProperty("row", row);
  cmbXLSTitle->show();
  cmbXLSTitle->raise();
  cmbXLSTitle->setFocus();
  cmbXLSTitle->showPopup();
}

void TfrmImportXLS::cmbXLSTitleChange(int index) {
  const int row = cmbXLSTitle->property("row").toInt();
  cmbXLSTitle->hide();
  if (row < 1 || row > m_mapping.size()) return;
  // Index 0, or no index, unmaps the field; otherwise MapField finds the title among m_titles and
  // sets the column.
  MapField(m_mapping, row - 1, index <= 0 ? QString() : cmbXLSTitle->itemText(index), m_titles);
  const Mapping& m = m_mapping.at(row - 1);
  StrGrd_col2fld->setCell(3, row, m.title);
  StrGrd_col2fld->setCell(5, row, m.column > 0 ? QString::number(m.column) : QString());
  // 第二步 rebuilds its rows from the new mapping.
  ClearRowGrid();
  ClearPairingGrids();
  // Focus returns to the grid, so the next cell chosen there counts as the user's own choice.
  StrGrd_col2fld->setFocus();
}

// ---- 第二步

void TfrmImportXLS::ShowAccountAttribute(QComboBox* list, QLabel* label) {
  label->clear();
  // The code is the first 20 characters of the entry; a code not in the chart shows attribute 0.
  const QString code = list->currentText().left(20).trimmed();
  if (code.isEmpty()) return;
  const Account* a = m_chart.find(code);
  const int sx = a ? a->sx : 0;
  label->setText(u("属性：") + AttributeName(sx, false) + QStringLiteral("    ") + QString::number(sx));
}

void TfrmImportXLS::cmb_FL_LB3x_kjkmSelect() {
  ShowAccountAttribute(cmb_FL_LB3x_kjkm, lbl_FL_LB3x_kjsx);
  // The item list is rebuilt from scratch and stays empty and hidden unless the account's
  // attribute has an auxiliary class.
  cmb_FL_LB3x_fzkm->clear();
  cmb_FL_LB3x_fzkm->hide();
  lbl_FL_LB3x_fzkm->hide();
  const Account* a = m_chart.find(cmb_FL_LB3x_kjkm->currentText().left(20).trimmed());
  if (!a) return;
  const int cls = AuxClassOfAttribute(a->sx);
  if (cls <= 0) return;
  cmb_FL_LB3x_fzkm->addItems(m_items.namesOf(cls));
  cmb_FL_LB3x_fzkm->setCurrentIndex(-1);
  cmb_FL_LB3x_fzkm->show();
  lbl_FL_LB3x_fzkm->show();
}

void TfrmImportXLS::cmb_pz1genModeChange() {
  // Changing the mode drops earlier group choices. Mode 2 shows one group list, mode 3 shows both,
  // and modes 0 and 1 show none.
  for (QComboBox* c : {cmb_pz1genMode_Fld1, cmb_pz1genMode_Fld2}) c->setCurrentIndex(-1);
  const int mode = cmb_pz1genMode->currentIndex();
  lbl_pz1genMode_Fld->setVisible(mode >= 2);
  cmb_pz1genMode_Fld1->setVisible(mode >= 2);
  cmb_pz1genMode_Fld2->setVisible(mode == 3);
}

void TfrmImportXLS::SelectAccountInCombo(QComboBox* list, const QString& code) {
  // Selects by the full display text, so the account must be in the chart and in the list's
  // filter; otherwise the list keeps its choice.
  const Account* a = m_chart.find(code);
  if (!a) return;
  const int i = list->findText(AccountItem(*a));
  if (i >= 0) list->setCurrentIndex(i);
}

void TfrmImportXLS::ClearRowGrid() {
  // Empties m_rows too, so LoadRowAccounts will rebuild them.
  m_rows.clear();
  StrGrd_row2km->setRowCount(2);
  StrGrd_row2km->clearRows();
  QStringList heads{u("行号")};
  QList<Field> fields = Fields(ImportCategory);
  // Field captions fill columns 1 onward, except bz, which appears in the spare column 21. Padding
  // brings the account headers to start at index 11 (ColCode), for 22 columns in all.
  for (const Field& f : fields)
    if (f.code != QLatin1String("bz")) heads << f.caption;
  while (heads.size() < ColCode) heads << QString();
  heads << u("对应的会计代码") << u("会计名称") << u("kjsx") << u("科目属性") << u("to_kjkm2")
        << u("to_kjsx2") << u("to_kjkm3") << u("to_kjsx3") << u("fzdm1_dfmc") << u("fzdm1_sp") << u("备用");
  StrGrd_row2km->setRowTexts(0, heads);
  // Per-row accounts are shown only for categories 21 and 31; other categories get zero-width
  // code, name and attribute columns.
  const bool accounts = ImportCategory == 21 || ImportCategory == 31;
  // The widths work out as follows: column 0 is 35, columns 1 to 8 are 70 (column 8 is 0 for
  // category 31), and the spare column is 70. Columns 9 and 10, ColSx and the to_ and fzdm1
  // columns are all 0.
  for (int c = 0; c < RowCols; ++c) {
    int w = 0;
    if (c == 0)
      w = 35;
    else if (c <= 8)
      w = (c == 8 && ImportCategory == 31) ? 0 : 70;
    else if (c == ColCode || c == ColName || c == ColAttr)
      w = accounts ? 100 : 0;
    else if (c == ColSpare)
      w = 70;
    StrGrd_row2km->setColWidth(c, w);
  }
}

void TfrmImportXLS::ClearPairingGrids() {
  m_counterparts.clear();
  m_goods.clear();
  for (StringGrid* g : {StrGrd_fz1to1_dw, StrGrd_fz1to1_sw}) {
    g->setRowCount(2);
    g->clearRows();
  }
}

void TfrmImportXLS::LoadRowAccounts(bool withSaved) {
  // Builds rows only when none exist, so accounts picked on 第二步 survive page changes until the
  // header row or mapping changes.
  if (!m_rows.isEmpty()) return;
  const int h = edtHeader_row->text().trimmed().toInt();
  if (!HeaderRowInRange(m_sheet, h)) return;
  m_rows = RowsFromSheet(m_sheet, h, m_mapping);
  // withSaved gives rows the accounts stored for a matching date and counterpart.
  if (withSaved) ApplyStoredAccounts(m_rows, m_stored, m_chart);
  showRows();
}

void TfrmImportXLS::showRows() {
  // There are at least two rows, so the fixed header always has a row below it; data row i sits at
  // grid row i + 1.
  StrGrd_row2km->setRowCount(std::max<int>(2, int(m_rows.size()) + 1));
  QList<Field> fields = Fields(ImportCategory);
  for (int i = 0; i < m_rows.size(); ++i) {
    const Row& r = m_rows.at(i);
    QStringList cells{QString::number(i + 1)};
    for (const Field& f : fields)
      if (f.code != QLatin1String("bz")) cells << r.value(f.code);
    while (cells.size() < ColCode) cells << QString();
    cells << r.account << r.accountName << (r.account.isEmpty() ? QString() : QString::number(r.accountSx))
          << (r.account.isEmpty() ? QString() : AttributeName(r.accountSx, false));
    while (cells.size() < ColSpare) cells << QString();
    cells << r.value(QStringLiteral("bz"));
    StrGrd_row2km->setRowTexts(i + 1, cells);
    // Only the code column stays editable; every other cell is enabled but not editable, and
    // shaded.
    for (int c = 1; c < RowCols; ++c) {
      if (c == ColCode) continue;
      StrGrd_row2km->setCellFlags(c, i + 1, Qt::ItemIsEnabled);
      StrGrd_row2km->setCellBackground(c, i + 1, palette().button());
    }
  }
  // A date shows whole: the designed width holds fewer characters than a date has.
  const QFontMetrics fm(StrGrd_row2km->font());
  int dateWidth = 70;
  // Column 1 shows the category's first field. Its width is the widest text plus the focus frame
  // margin on both sides plus 8 pixels, and never less than 70.
  for (const Row& r : m_rows)
    if (!fields.isEmpty())
      dateWidth = std::max(dateWidth, fm.horizontalAdvance(r.value(fields.first().code)) +
                                          2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8);
  StrGrd_row2km->setColWidth(1, dateWidth);
}

void TfrmImportXLS::chooseRowAccount(int row) {
  if (row < 1 || row > m_rows.size()) return;
  // The previous picker is deleted and a fresh one made; its globals are set before exec so it
  // reloads from this set with no filter.
  delete frmSelectKm2.data();
  TfrmSelectKm2* picker = SelectKm2Form();
  SelectKm2Reload = true;
  SelectKm2DbName = ImportXlsDbName;
  SelectKm2SetName = ImportXlsSetName;
  SelectKm2Where.clear();
  SelectKm2Picked = false;
  picker->exec();
  // A cancelled pick, a missing dataset, a failed field read, or a code not in the chart all leave
  // the row unchanged.
  if (!SelectKm2Picked || !SelectKm2DataSet) return;
  QString code;
  try {
    code = SelectKm2DataSet->fieldByName(QStringLiteral("dm")).asString().trimmed();
  } catch (const jetdb::Error&) {
    return;
  }
  const Account* a = m_chart.find(code);
  if (!a) return;
  // The chart's code, name and attribute are written both to the row and to the four account
  // columns.
  Row& r = m_rows[row - 1];
  r.account = a->code;
  r.accountName = a->name;
  r.accountSx = a->sx;
  StrGrd_row2km->setCell(ColCode, row, a->code);
  StrGrd_row2km->setCell(ColName, row, a->name);
  StrGrd_row2km->setCell(ColSx, row, QString::number(a->sx));
  StrGrd_row2km->setCell(ColAttr, row, AttributeName(a->sx, false));
}

void TfrmImportXLS::rowGridEnter(int row) {
  // Commits an open editor first, so a code typed just now is read.
  StrGrd_row2km->commitEditor();
  // On the last grid row, Enter does nothing more.
  if (row >= StrGrd_row2km->rowCount() - 1) return;
  const int next = row + 1;
  // Copies only from a filled code into an empty one, and only while the next grid row is a data
  // row; the cursor moves down either way.
  if (!StrGrd_row2km->cell(ColCode, row).trimmed().isEmpty() &&
      StrGrd_row2km->cell(ColCode, next).trimmed().isEmpty() && next <= m_rows.size()) {
    const Row from = m_rows.at(row - 1);
    Row& to = m_rows[next - 1];
    to.account = from.account;
    to.accountName = from.accountName;
    to.accountSx = from.accountSx;
    for (int c = ColCode; c <= ColAttr; ++c) StrGrd_row2km->setCell(c, next, StrGrd_row2km->cell(c, row));
  }
  StrGrd_row2km->setCurrentCell(next, ColCode);
}

// ---- 第三步

void TfrmImportXLS::rdoGrp_FzLBClick(int index) {
  const bool units = index == 0;
  StrGrd_fz1to1_dw->setVisible(units);
  StrGrd_fz1to1_sw->setVisible(!units);
  // New names join the lists; pairings already made stay.
  auto merge = [](QList<Pairing>& list, const QList<Pairing>& fresh) {
    for (const Pairing& p : fresh) {
      // A name and spec pair that is already listed is skipped, so it keeps its item and factor.
      const bool has = std::any_of(list.cbegin(), list.cend(),
                                   [&p](const Pairing& q) { return q.name == p.name && q.spec == p.spec; });
      if (!has) list << p;
    }
  };
  // Names seen for the first time take a stored pairing, whichever category made it.
  QList<Pairing> cps = CounterpartList(m_rows), goods = GoodsList(m_rows);
  ApplyStoredPairings(cps, m_stored);
  ApplyStoredPairings(goods, m_stored);
  merge(m_counterparts, cps);
  // Goods are listed only for invoice categories, so statements pair counterparts alone.
  if (IsInvoiceCategory(ImportCategory)) merge(m_goods, goods);
  // After merging, names still without an item are resolved against the items by name.
  ResolvePairingIds(m_counterparts, m_items.byName);
  ResolvePairingIds(m_goods, m_items.byName);
  showPairings(StrGrd_fz1to1_dw, m_counterparts);
  showPairings(StrGrd_fz1to1_sw, m_goods);
  StringGrid* shown = units ? StrGrd_fz1to1_dw : StrGrd_fz1to1_sw;
  // Puts the cursor on the first item cell of the grid now shown, when that grid has data.
  if (shown->rowCount() > 1 && !(units ? m_counterparts : m_goods).isEmpty()) shown->setCurrentCell(1, PItem);
}

void TfrmImportXLS::showPairings(StringGrid* g, const QList<Pairing>& list) {
  const bool goods = g == StrGrd_fz1to1_sw;
  g->setRowCount(std::max<int>(2, int(list.size()) + 1));
  g->clearRows();
  g->setRowCount(std::max<int>(2, int(list.size()) + 1));
  // Eleven columns laid out as in PairCol.
  QStringList heads(11);
  heads[0] = u("行号");
  heads[PName] = goods ? u("商品名称") : u("对方单位");
  if (goods) {
    heads[PSpec] = u("规格");
    heads[PUnit] = u("计量单位");
    heads[PItemUnit] = u("计量单位");
    heads[PFactor] = u("数量转换");
  }
  heads[PItem] = goods ? u("辅助科目_实物") : u("辅助科目_单位");
  heads[PId] = QStringLiteral("fzdm1");
  heads[PParse] = QStringLiteral("parse_mc");
  g->setRowTexts(0, heads);
  // For units, spec, unit, item unit and factor get zero width; columns 4, 6, 9 and 10 are always
  // zero width.
  const int widths[11] = {
      35, 200, goods ? 100 : 0, goods ? 100 : 0, 0, 200, 0, goods ? 80 : 0, goods ? 100 : 0, 0, 0};
  for (int c = 0; c < 11; ++c) g->setColWidth(c, widths[c]);
  for (int i = 0; i < list.size(); ++i) {
    const Pairing& p = list.at(i);
    QStringList cells(11);
    cells[0] = QString::number(i + 1);
    cells[PName] = p.name;
    cells[PSpec] = p.spec;
    cells[PUnit] = p.unit;
    cells[PItem] = p.itemName;
    cells[PItemUnit] = p.itemUnit;
    cells[PFactor] = p.factor;
    // An itemId of 0 is shown as "0", and the name cell is marked red below.
    cells[PId] = QString::number(p.itemId);
    cells[PParse] = p.parseName;
    g->setRowTexts(i + 1, cells);
    for (int c = 1; c < 11; ++c) {
      // Only the item cell, and for goods the factor, stay editable.
      const bool editable = c == PItem || (goods && c == PFactor);
      if (!editable) {
        g->setCellFlags(c, i + 1, Qt::ItemIsEnabled);
        g->setCellBackground(c, i + 1, palette().button());
      }
    }
    if (p.itemId == 0) g->setCellBackground(PName, i + 1, kRed);
  }
}

void TfrmImportXLS::choosePairing(StringGrid* g, int row) {
  const bool goods = g == StrGrd_fz1to1_sw;
  QList<Pairing>& list = goods ? m_goods : m_counterparts;
  if (row < 1 || row > list.size()) return;
  // The previous query and picker are closed and deleted. A fresh picker lists class 3 items for
  // goods or class 7 for units, ordered by py.
  CloseQuery(Select2DataSet, true);
  delete frmSelect2.data();
  auto* picker = new TfrmSelect2;
  frmSelect2 = picker;
  Select2Request rq;
  rq.mode.clear();
  rq.setName = ImportXlsSetName;
  rq.dbName = ImportXlsDbName;
  rq.sql = goods ? QStringLiteral("SELECT * FROM fzkmGL where (bh=3) order by py")
                 : QStringLiteral("SELECT * FROM fzkmGL where (bh=7) order by py");
  SetSelect2Request(rq);
  picker->exec();
  // A cancelled pick leaves the pairing as it was.
  if (!Select2Picked || !Select2DataSet) return;
  Pairing& p = list[row - 1];
  try {
    p.itemId = Select2DataSet->fieldByName(QStringLiteral("id")).asInteger();
    p.itemName = Select2DataSet->fieldByName(QStringLiteral("mc")).asString();
    // Only goods take the item's unit.
    if (goods) p.itemUnit = Select2DataSet->fieldByName(QStringLiteral("dwmc")).asString();
  } catch (const jetdb::Error&) {
    return;
  }
  // The picker may have added an item.
  LoadItems(ImportXlsDbName, &m_items);
  // Redrawn so the new item shows and the red mark clears.
  showPairings(g, list);
  g->setCurrentCell(row, PItem);
}

// ---- settings and page flow

AccountChoice TfrmImportXLS::listChoice(QComboBox* list) const {
  AccountChoice c;
  // Index 0 is the empty entry and -1 means no choice; both give an unchosen AccountChoice. The
  // attribute comes from the chart and is 0 when the code is unknown.
  if (list->currentIndex() <= 0) return c;
  c.code = list->currentText().left(20).trimmed();
  if (const Account* a = m_chart.find(c.code)) c.sx = a->sx;
  return c;
}

Setup TfrmImportXLS::currentSetup() const {
  Setup s;
  s.category = ImportCategory;
  // A workbook counts as read only when its name is shown and the sheet holds data.
  s.workbookRead = !lblXLS->text().isEmpty() && !m_sheet.isEmpty();
  s.headerRowText = edtHeader_row->text();
  s.mapping = m_mapping;
  s.receivable = listChoice(cmb_FL_LB1x_JF_YS);
  s.revenue = listChoice(cmb_FL_LB1x_DF_SR);
  s.outputVat = listChoice(cmb_FL_LB1x_DF_XX);
  s.inputVat = listChoice(cmb_FL_LB2x_JF_JX);
  s.payable = listChoice(cmb_FL_LB2x_DF_YF);
  s.bank = listChoice(cmb_FL_LB3x_kjkm);
  // isHidden reads the widget's own hidden state, so these answers hold while 第二步 is not the
  // current tab.
  s.bankItemListShown = !cmb_FL_LB3x_fzkm->isHidden();
  s.bankItemName = cmb_FL_LB3x_fzkm->currentIndex() >= 0 ? cmb_FL_LB3x_fzkm->currentText() : QString();
  s.genMode = cmb_pz1genMode->currentIndex();
  s.group1 = cmb_pz1genMode_Fld1->isHidden() ? QString() : cmb_pz1genMode_Fld1->currentText();
  s.group2 = cmb_pz1genMode_Fld2->isHidden() ? QString() : cmb_pz1genMode_Fld2->currentText();
  s.entryTemplate = edtZY->text();
  return s;
}

void TfrmImportXLS::restoreSettings() {
  // Nothing is restored when loading fails, when nothing is stored for the category, or when the
  // stored header row is not positive.
  if (!LoadSettings(ImportXlsDbName, ImportCategory, &m_stored) || !m_stored.found || m_stored.headerRow <= 0)
    return;
  // The stored header row is used only if every mapped column's title still appears at that row of
  // the new sheet: a field stored as column 3 titled 金额 needs 金额 at row 2, column 3 when the
  // header row was 2.
  bool same = true;
  for (const Mapping& m : m_stored.mapping)
    if (m.column != 0 && m_sheet.text(m_stored.headerRow, m.column) != m.title) same = false;
  // Setting the text runs edtHeader_rowChange, which clears the mapping, so the loop below must
  // map again afterwards.
  if (same) edtHeader_row->setText(QString::number(m_stored.headerRow));
  const QList<Title> titles = HeaderTitles(m_sheet, m_stored.headerRow);
  // Fields are matched by caption, and stored columns are applied even when the header row was not
  // restored.
  for (int i = 0; i < m_mapping.size(); ++i)
    for (const Mapping& s : m_stored.mapping)
      if (s.caption == m_mapping.at(i).caption && s.column != 0) {
        m_mapping[i].column = s.column;
        m_mapping[i].title = s.title;
        StrGrd_col2fld->setCell(3, i + 1, s.title);
        StrGrd_col2fld->setCell(5, i + 1, QString::number(s.column));
      }
  // Rows are built at once only on a matching sheet, taking the stored per-row accounts.
  if (same) {
    pnl_row2km->show();
    LoadRowAccounts(true);
  }
  if (ImportCategory == 31) {
    // Selecting the bank account refills the item list through cmb_FL_LB3x_kjkmSelect, so the
    // stored item can then be found by name.
    SelectAccountInCombo(cmb_FL_LB3x_kjkm, m_stored.bank.code);
    if (const Item* it = m_items.find(m_stored.bankItemId)) {
      const int i = cmb_FL_LB3x_fzkm->findText(it->mc);
      if (i >= 0) cmb_FL_LB3x_fzkm->setCurrentIndex(i);
    }
  }
  const QHash<QString, QComboBox*> slots{{QStringLiteral("LB1x_JF_YS"), cmb_FL_LB1x_JF_YS},
                                         {QStringLiteral("LB1x_DF_SR"), cmb_FL_LB1x_DF_SR},
                                         {QStringLiteral("LB1x_DF_XX"), cmb_FL_LB1x_DF_XX},
                                         {QStringLiteral("LB2x_JF_JX"), cmb_FL_LB2x_JF_JX},
                                         {QStringLiteral("LB2x_DF_YF"), cmb_FL_LB2x_DF_YF}};
  // Stored slots that have no list here are ignored.
  for (auto it = m_stored.slots.cbegin(); it != m_stored.slots.cend(); ++it)
    if (QComboBox* list = slots.value(it.key())) SelectAccountInCombo(list, it.value().code);
  if (m_stored.genMode >= 0 && m_stored.genMode <= 3) {
    cmb_pz1genMode->setCurrentIndex(m_stored.genMode);
    // setCurrentIndex does not emit activated, so the group lists are shown here; findText gives
    // -1 for a missing group, which leaves it unchosen.
    cmb_pz1genModeChange();
    if (!cmb_pz1genMode_Fld1->isHidden())
      cmb_pz1genMode_Fld1->setCurrentIndex(cmb_pz1genMode_Fld1->findText(m_stored.group1));
    if (!cmb_pz1genMode_Fld2->isHidden())
      cmb_pz1genMode_Fld2->setCurrentIndex(cmb_pz1genMode_Fld2->findText(m_stored.group2));
  }
  pnl_fz1to1->show();
  // Clicking goods and then units builds both pairing lists and leaves the units grid shown.
  rdoGrp_FzLB->setItemIndex(1);
  rdoGrp_FzLBClick(1);
  rdoGrp_FzLB->setItemIndex(0);
  rdoGrp_FzLBClick(0);
  // Stored pairings are applied again to the merged lists, which also covers entries that were
  // already in them.
  ApplyStoredPairings(m_counterparts, m_stored);
  ApplyStoredPairings(m_goods, m_stored);
  showPairings(StrGrd_fz1to1_dw, m_counterparts);
  showPairings(StrGrd_fz1to1_sw, m_goods);
  // The stored entry text replaces the category default set when the category was chosen.
  edtZY->setText(m_stored.entryTemplate);
}

void TfrmImportXLS::goToPage(int index) {
  // m_inPageChange keeps PageControl1Change from running its checks on this move.
  m_inPageChange = true;
  PageControl1->setCurrentIndex(index);
  m_inPageChange = false;
  m_page = index;
}

void TfrmImportXLS::PageControl1Change(int index) {
  if (m_inPageChange) return;
  m_page = index;
  // The intro and 第一步 need no checks, and 第四步 is checked only when saving or generating.
  if (index <= 1) return;
  cmbXLSTitle->hide();
  if (index == 4) return;
  Setup s = currentSetup();
  // Entering 第二步 checks level 1 and entering 第三步 checks level 2; a refusal on the first page
  // always returns there.
  const int level = index == 2 ? 1 : 2;
  const int r = CheckBeforeGenerate(level, s, m_rows, m_chart);
  if (r == 1) return goToPage(1);
  if (index == 2) {
    // The row grid appears only once the mapping grid has been shown.
    if (!pnl_col2fld->isHidden()) pnl_row2km->show();
    LoadRowAccounts(false);
    // Rows just taken that hold an error value are refused at once.
    if (CheckBeforeGenerate(1, s, m_rows, m_chart) == 1) return goToPage(1);
    return;
  }
  // A level-2 refusal on 第二步 returns there; otherwise the rows are redrawn, now with the names and
  // attributes the check took from the chart.
  if (r == 2) return goToPage(2);
  showRows();
  if (!pnl_row2km->isHidden()) pnl_fz1to1->show();
}

void TfrmImportXLS::btnSaveSetOnlyClick() {
  // Text in an open editor is committed before the setup is read.
  StrGrd_row2km->commitEditor();
  Setup s = currentSetup();
  // Saving needs the first two pages to pass (9); a refusal has already been shown by the check.
  if (CheckBeforeGenerate(2, s, m_rows, m_chart) != 9) return;
  if (!SaveSettings(ImportXlsDbName, s, m_rows, m_counterparts, m_goods, m_items)) return;
  ShowMessage(u("设置保存完毕！可退出或继续！"));
}

void TfrmImportXLS::btnGenPZClick() {
  // All three grids commit their editors, so text being typed is part of the run.
  StrGrd_row2km->commitEditor();
  StrGrd_fz1to1_dw->commitEditor();
  StrGrd_fz1to1_sw->commitEditor();
  prgBar1->setValue(0);
  // A first run that skipped 第二步 takes its rows now.
  LoadRowAccounts(false);
  Setup s = currentSetup();
  const int r = CheckBeforeGenerate(9, s, m_rows, m_chart);
  // A refusal names page 1, 2 or 4, and that tab is shown.
  if (r != 9) return goToPage(r == 4 ? 4 : r);
  prgBar1->setValue(2);
  // The pairing lists follow the rows even when 第三步 was skipped.
  if (m_counterparts.isEmpty() && m_goods.isEmpty()) {
    rdoGrp_FzLBClick(rdoGrp_FzLB->itemIndex() == 1 ? 1 : 0);
  }
  QList<QWidget*> pages;
  for (int i = 0; i < 4; ++i) pages << PageControl1->widget(i);
  // The first four tabs and the generate panel are disabled during the run, so nothing can be
  // changed under it.
  for (QWidget* w : pages) w->setEnabled(false);
  pnl_OK->setEnabled(false);
  // The parameters are copies of the window's state, and GenerateVouchers works on them alone.
  GenerateParams p;
  p.dbName = ImportXlsDbName;
  p.setup = s;
  p.rows = m_rows;
  p.counterparts = m_counterparts;
  p.goods = m_goods;
  p.yearText = edtY->text();
  p.monthText = edtM->text();
  p.firstNumberText = edtPzh_begin->text();
  p.attachmentsText = edtFjs->text();
  p.deleteEarlier = chkDelOldPz->isChecked();
  p.startYear = ImportXlsStartYear;
  p.startMonth = ImportXlsStartMonth;
  p.bookYear = ImportXlsBookYear;
  p.bookMonth = ImportXlsBookMonth;
  prgBar1->setValue(5);
  const GenerateOutcome out = GenerateVouchers(p);
  if (!out.done) {
    // Nothing was written: every page may be changed and the run repeated.
    for (QWidget* w : pages) w->setEnabled(true);
    pnl_OK->setEnabled(true);
    prgBar1->setValue(0);
    return;
  }
  ImportXlsGenerated = true;
  setProperty("ImportXlsGenerated", true);
  // The range is at least 1, because a 0-to-0 range would show a busy bar instead of a full one.
  prgBar2->setRange(0, std::max(1, out.vouchers));
  prgBar2->setValue(std::max(1, out.vouchers));
  prgBar1->setValue(10);
  Memo4->appendPlainText(QString());
  // Reports the count and the first and last numbers returned by the run.
  Memo4->appendPlainText(u("▲本次共生成 ") + QString::number(out.vouchers) + u(" 笔凭证，从 ") +
                         QString::number(out.first) + u(" 号到 ") + QString::number(out.last) + u(" 号；"));
  for (const char* line :
       {"▲有些凭证可能生成得不完整；", "▲去【日常业务----凭证检查】、运行它可以查出不完整的凭证；",
        "▲去【日常业务----凭证输入】、运行它可以补充录入不完整的凭证；",
        "▲在【凭证输入----其他快捷】里、有批量删除凭证的功能。"}) {
    Memo4->appendPlainText(QString());
    Memo4->appendPlainText(u(line));
  }
  ShowMessage(u("凭证生成完成！请看界面上的说明！"));
}
