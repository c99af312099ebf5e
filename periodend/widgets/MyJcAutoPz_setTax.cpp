// The editor's page of the tax class: the list of the definition's entries
// and the fields of the entry in progress. Entries are stored one at a time
// while the window stays open, each together with the definition's head.

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyUtils.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "periodend/AutoPzShared.h"
#include "periodend/widgets/MyJcAutoPz_set.h"

namespace {

// Builds each figure field of the page the same way: at most 110 pixels wide, carrying the
// taxNumber property, and passing its events to the given filter object, which every caller here
// supplies as the form itself.
QLineEdit* numberEdit(QWidget* parent, const char* name, QObject* filter) {
  auto* e = named(new QLineEdit(parent), name);
  e->setMaximumWidth(110);
  e->setProperty("taxNumber", true);
  e->installEventFilter(filter);
  return e;
}

QLabel* wrapped(QLabel* l) {
  l->setWordWrap(true);
  return l;
}

QGroupBox* panel(QWidget* parent, const char* name, const QString& caption) {
  auto* g = named(new QGroupBox(caption, parent), name);
  return g;
}

// Collects, in list order, the picker code of each ticked item. A list with nothing ticked gives
// an empty list.
QStringList tickedCodes(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) out << AutoPzPickerCode(list->item(i)->text());
  return out;
}

// Ticks exactly the items whose picker code appears in the comma-separated codes, then scrolls the
// first ticked item to the top. Every item is unticked first, so ticks from an entry loaded
// earlier never survive.
void tickCodes(QListWidget* list, const QString& codes) {
  for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
  QStringList parts(30);
  // When SplitList reports failure, the whole trimmed text is taken as one code, so a single code
  // with no comma still ticks its item.
  if (!SplitList(codes, QStringLiteral(","), parts)) parts = QStringList{codes.trimmed()};
  int first = -1;
  for (int i = 0; i < list->count(); ++i) {
    const QString code = AutoPzPickerCode(list->item(i)->text());
    // An item whose own code is empty is skipped, so it is never ticked even when parts holds
    // empty strings.
    if (code.isEmpty() || !parts.contains(code)) continue;
    list->item(i)->setCheckState(Qt::Checked);
    if (first < 0) first = i;
  }
  if (first >= 0) list->scrollToItem(list->item(first), QAbstractItemView::PositionAtTop);
}

// Returns the row whose picker code equals code, or -1 for an empty or unknown code. Passing -1 to
// setCurrentIndex leaves the box with no selection.
int indexOfCode(QComboBox* picker, const QString& code) {
  if (code.isEmpty()) return -1;
  for (int i = 0; i < picker->count(); ++i)
    if (AutoPzPickerCode(picker->itemText(i)) == code) return i;
  return -1;
}

QString figure(double v) { return QString::number(v, 'g', 15); }

}  // namespace

// Builds the list on the left and the four-step entry panel with its two tab pages on the right,
// then resets every field. Every widget must exist before TaxResetFields runs, because it touches
// each of them.
void TfrmJcAutoPz_set::BuildTaxPanel() {
  QWidget* p = pnl_[6];
  // Row 0 is the header and column 0 holds row numbers. Column 2 holds each entry's id at zero
  // width: it is hidden from view, but the click, modify, delete and sort handlers read it.
  // setCell takes the column first, then the row.
  StrGrd_6_mc2 = named(new StringGrid(p), "StrGrd_6_mc2");
  StrGrd_6_mc2->setColumnCount(3);
  // The grid starts with the header plus one blank row, the shape that TaxListEmpty treats as an
  // empty list when the summary is blank.
  StrGrd_6_mc2->setRowCount(2);
  StrGrd_6_mc2->setFixedRows(1);
  StrGrd_6_mc2->setFixedCols(1);
  StrGrd_6_mc2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StrGrd_6_mc2->setColWidth(0, 35);
  StrGrd_6_mc2->setColWidth(1, 250);
  StrGrd_6_mc2->setColWidth(2, 0);
  StrGrd_6_mc2->setCell(0, 0, QStringLiteral("行号"));
  StrGrd_6_mc2->setCell(1, 0, QStringLiteral("子摘要"));
  StrGrd_6_mc2->setCell(2, 0, QStringLiteral("id"));
  StrGrd_6_mc2->setRowHeight(1, 22);
  StrGrd_6_mc2->setBackgroundRole(QPalette::Button);
  // The grid's cell area passes its events to the form's own event filter.
  StrGrd_6_mc2->viewport()->installEventFilter(this);
  btn_6_add = namedButton(p, "btn_6_add", QStringLiteral("增加分录"));
  btn_6_modi = namedButton(p, "btn_6_modi", QStringLiteral("修改分录"));
  btn_6_del = namedButton(p, "btn_6_del", QStringLiteral("删除分录"));
  btn_6_Sort = namedButton(p, "btn_6_Sort", QStringLiteral("保存排序"));

  // This panel holds the four numbered steps on its left and the two tab pages on its right;
  // TaxShowFields hides or shows it as one piece.
  pnl_6_entry = new QWidget(p);
  pnl_6_entry->setObjectName(QStringLiteral("pnl_6_entry"));
  QGroupBox* zy1 = panel(pnl_6_entry, "pnl_6_zy1", QStringLiteral("① 录入子摘要："));
  edt_6_zy1 = named(new QLineEdit(zy1), "edt_6_zy1");
  (new QVBoxLayout(zy1))->addWidget(edt_6_zy1);
  QGroupBox* fl = panel(pnl_6_entry, "pnl_6_FL", QStringLiteral("② 生成分录："));
  cmb_6_FL_jf = named(new QComboBox(fl), "cmb_6_FL_jf");
  cmb_6_FL_df = named(new QComboBox(fl), "cmb_6_FL_df");
  cmb_6_roundTo = named(new QComboBox(fl), "cmb_6_roundTo");
  cmb_6_roundTo->addItems(AutoPzRoundToTexts());
  auto* flLayout = new QVBoxLayout(fl);
  flLayout->addLayout(fieldRow(fl, {QStringLiteral("借："), cmb_6_FL_jf}));
  flLayout->addLayout(fieldRow(fl, {QStringLiteral("贷："), cmb_6_FL_df}));
  flLayout->addLayout(fieldRow(fl, {QStringLiteral("保留几位小数？"), cmb_6_roundTo}));
  QGroupBox* condi =
      panel(pnl_6_entry, "pnl_6_condi", QStringLiteral("③ 是否需要满足一定条件才生成以上分录："));
  rdoGrp_6_condi = new RadioGroup(condi, "rdoGrp_6_condi", QString(),
                                  {QStringLiteral("否"), QStringLiteral("是(见右侧的[设置条件])")}, 2);
  (new QVBoxLayout(condi))->addWidget(rdoGrp_6_condi);
  QGroupBox* num = panel(pnl_6_entry, "pnl_6_num", QString());
  (new QVBoxLayout(num))
      ->addWidget(new QLabel(QStringLiteral(" ④ 请在右侧的 [设置如何生成分录金额]  进行设置"), num));

  // The condition page is added as tab 0 and the amount page as tab 1. TaxShowFields,
  // rdoGrp_6_condiClick and TaxResetFields hide or show tab 0 by its index, so this order must
  // stay.
  pageCtrl_6 = named(new QTabWidget(pnl_6_entry), "pageCtrl_6");
  tab_6_condi = named(new QWidget, "tab_6_condi");
  tab_6_num = named(new QWidget, "tab_6_num");
  const QString kmCaption =
      QStringLiteral("1) 选择取数的科目（尽量勾选上级科目，上级科目自动包含所有下级）：");

  // the amount page
  chkLst_6_num_km = named(new QListWidget(tab_6_num), "chkLst_6_num_km");
  cmb_6_num_fetchM = named(new QComboBox(tab_6_num), "cmb_6_num_fetchM");
  cmb_6_num_fetchM->addItems(AutoPzFetchModeTexts());
  cmb_6_num_neg = named(new QComboBox(tab_6_num), "cmb_6_num_neg");
  cmb_6_num_neg->addItems({QStringLiteral("   00) 负数转为 0"), QStringLiteral("   01) 负数保持不变"),
                           QStringLiteral("   02) 负数转为正数")});
  cmb_6_num_calcM = named(new QComboBox(tab_6_num), "cmb_6_num_calcM");
  cmb_6_num_calcM->addItems(AutoPzCalcModeTexts());
  // Three panels sit under the calculation mode box, and cmb_6_num_calcMChange shows them
  // according to the mode: calcM0 holds the rate, calcM1 the parameters m and n, and calcM2 the
  // segment amounts and rates.
  pnl_6_num_calcM0 = named(new QWidget(tab_6_num), "pnl_6_num_calcM0");
  edt_6_num_rate = numberEdit(pnl_6_num_calcM0, "edt_6_num_rate", this);
  auto* rate = new QHBoxLayout(pnl_6_num_calcM0);
  rate->setContentsMargins(0, 0, 0, 0);
  rate->addWidget(
      wrapped(new QLabel(QStringLiteral("对以上数据再乘以一个比率（若取上述计算后的全部数据，应填100）："),
                         pnl_6_num_calcM0)),
      1);
  rate->addWidget(edt_6_num_rate);
  rate->addWidget(new QLabel(QStringLiteral("％"), pnl_6_num_calcM0));
  pnl_6_num_calcM1 = named(new QWidget(tab_6_num), "pnl_6_num_calcM1");
  edt_6_num_P1 = numberEdit(pnl_6_num_calcM1, "edt_6_num_P1", this);
  edt_6_num_P2 = numberEdit(pnl_6_num_calcM1, "edt_6_num_P2", this);
  m_lblNumP2 = new QLabel(QStringLiteral("请录入上述模式中的参数 n ："), pnl_6_num_calcM1);
  auto* mn = new QGridLayout(pnl_6_num_calcM1);
  mn->setContentsMargins(0, 0, 0, 0);
  mn->addWidget(new QLabel(QStringLiteral("请录入上述模式中的参数 m ："), pnl_6_num_calcM1), 0, 0);
  mn->addWidget(edt_6_num_P1, 0, 1);
  mn->addWidget(m_lblNumP2, 1, 0);
  mn->addWidget(edt_6_num_P2, 1, 1);
  mn->setColumnStretch(2, 1);
  pnl_6_num_calcM2 = named(new QWidget(tab_6_num), "pnl_6_num_calcM2");
  edt_6_num_2_P1 = numberEdit(pnl_6_num_calcM2, "edt_6_num_2_P1", this);
  edt_6_num_2_P2 = numberEdit(pnl_6_num_calcM2, "edt_6_num_2_P2", this);
  edt_6_num_2_r1 = numberEdit(pnl_6_num_calcM2, "edt_6_num_2_r1", this);
  edt_6_num_2_r2 = numberEdit(pnl_6_num_calcM2, "edt_6_num_2_r2", this);
  edt_6_num_2_r3 = numberEdit(pnl_6_num_calcM2, "edt_6_num_2_r3", this);
  // The second segment amount and the third rate are moved into their own small widgets together
  // with their labels, so mode 12 can show or hide each field and its label as one piece.
  m_segP2 = new QWidget(pnl_6_num_calcM2);
  auto* segP2 = new QHBoxLayout(m_segP2);
  segP2->setContentsMargins(0, 0, 0, 0);
  edt_6_num_2_P2->setParent(m_segP2);
  segP2->addWidget(edt_6_num_2_P2);
  segP2->addWidget(new QLabel(QStringLiteral("元 ───→"), m_segP2));
  m_segR3 = new QWidget(pnl_6_num_calcM2);
  auto* segR3 = new QHBoxLayout(m_segR3);
  segR3->setContentsMargins(0, 0, 0, 0);
  edt_6_num_2_r3->setParent(m_segR3);
  segR3->addWidget(edt_6_num_2_r3);
  segR3->addWidget(new QLabel(QStringLiteral("％"), m_segR3));
  auto* seg = new QGridLayout(pnl_6_num_calcM2);
  seg->setContentsMargins(0, 0, 0, 0);
  seg->addWidget(new QLabel(QStringLiteral("分段金额："), pnl_6_num_calcM2), 0, 0);
  seg->addWidget(new QLabel(QStringLiteral("←───"), pnl_6_num_calcM2), 0, 1);
  seg->addWidget(edt_6_num_2_P1, 0, 2);
  seg->addWidget(new QLabel(QStringLiteral("元 ───→"), pnl_6_num_calcM2), 0, 3);
  seg->addWidget(m_segP2, 0, 4);
  seg->addWidget(new QLabel(QStringLiteral("分段比率："), pnl_6_num_calcM2), 1, 0);
  seg->addWidget(edt_6_num_2_r1, 1, 2);
  seg->addWidget(new QLabel(QStringLiteral("％"), pnl_6_num_calcM2), 1, 3);
  auto* r2 = new QHBoxLayout;
  r2->addWidget(edt_6_num_2_r2);
  r2->addWidget(new QLabel(QStringLiteral("％"), pnl_6_num_calcM2));
  r2->addWidget(m_segR3);
  seg->addLayout(r2, 1, 4);
  seg->setColumnStretch(5, 1);
  auto* numPage = new QVBoxLayout(tab_6_num);
  numPage->addWidget(wrapped(new QLabel(kmCaption, tab_6_num)));
  numPage->addWidget(chkLst_6_num_km, 1);
  numPage->addLayout(fieldRow(tab_6_num, {QStringLiteral("2) 选择取什么数据："), cmb_6_num_fetchM}));
  numPage->addLayout(fieldRow(tab_6_num, {QStringLiteral("3) 当取得的为负数时的处理："), cmb_6_num_neg}));
  numPage->addLayout(
      fieldRow(tab_6_num, {QStringLiteral("4) 对上述金额按某种模式再计算："), cmb_6_num_calcM}));
  numPage->addWidget(pnl_6_num_calcM0);
  numPage->addWidget(pnl_6_num_calcM1);
  numPage->addWidget(pnl_6_num_calcM2);

  // the condition page
  chkLst_6_condi_km = named(new QListWidget(tab_6_condi), "chkLst_6_condi_km");
  cmb_6_condi_fetchM = named(new QComboBox(tab_6_condi), "cmb_6_condi_fetchM");
  cmb_6_condi_fetchM->addItems(AutoPzFetchModeTexts());
  cmb_6_condi_calcM = named(new QComboBox(tab_6_condi), "cmb_6_condi_calcM");
  cmb_6_condi_calcM->addItems(AutoPzConditionTexts());
  pnl_6_condi_P = named(new QWidget(tab_6_condi), "pnl_6_condi_P");
  edt_6_condi_P1 = numberEdit(pnl_6_condi_P, "edt_6_condi_P1", this);
  edt_6_condi_P2 = numberEdit(pnl_6_condi_P, "edt_6_condi_P2", this);
  m_lblCondiP2 = new QLabel(QStringLiteral("请录入上述条件中的参数 n ："), pnl_6_condi_P);
  auto* cp = new QGridLayout(pnl_6_condi_P);
  cp->setContentsMargins(0, 0, 0, 0);
  cp->addWidget(new QLabel(QStringLiteral("请录入上述条件中的参数 m ："), pnl_6_condi_P), 0, 0);
  cp->addWidget(edt_6_condi_P1, 0, 1);
  cp->addWidget(m_lblCondiP2, 1, 0);
  cp->addWidget(edt_6_condi_P2, 1, 1);
  cp->setColumnStretch(2, 1);
  auto* condiPage = new QVBoxLayout(tab_6_condi);
  condiPage->addWidget(wrapped(new QLabel(kmCaption, tab_6_condi)));
  condiPage->addWidget(chkLst_6_condi_km, 1);
  condiPage->addLayout(fieldRow(tab_6_condi, {QStringLiteral("2) 选择取什么数据："), cmb_6_condi_fetchM}));
  condiPage->addLayout(
      fieldRow(tab_6_condi, {QStringLiteral("3) 上述数据满足以下条件："), cmb_6_condi_calcM}));
  condiPage->addWidget(pnl_6_condi_P);
  condiPage->addStretch();
  pageCtrl_6->addTab(tab_6_condi, QStringLiteral("      ● 设置条件      "));
  pageCtrl_6->addTab(tab_6_num, QStringLiteral("  ● 设置如何生成分录金额  "));

  auto* steps = new QVBoxLayout;
  steps->addWidget(zy1);
  steps->addWidget(fl);
  steps->addWidget(condi);
  steps->addWidget(num);
  steps->addStretch();
  auto* entry = new QHBoxLayout(pnl_6_entry);
  entry->setContentsMargins(0, 0, 0, 0);
  entry->addLayout(steps, 2);
  entry->addWidget(pageCtrl_6, 3);

  // Two rows of buttons keep the list narrow enough for the entry fields
  // beside it on a small screen.
  auto* listButtons = new QGridLayout;
  // Places the four buttons two per row: add at (0,0), modify at (0,1), delete at (1,0) and save
  // order at (1,1).
  int at = 0;
  for (QPushButton* b : {btn_6_add, btn_6_modi, btn_6_del, btn_6_Sort}) {
    listButtons->addWidget(b, at / 2, at % 2);
    ++at;
  }
  auto* left = new QVBoxLayout;
  left->addWidget(StrGrd_6_mc2, 1);
  left->addLayout(listButtons);
  auto* layout = new QHBoxLayout(p);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(left, 1);
  layout->addWidget(pnl_6_entry, 3);
  // Lists of accounts and modes are long: their boxes take the room the
  // layout gives them instead of widening the window to their longest entry.
  for (QComboBox* c : pnl_6_entry->findChildren<QComboBox*>()) {
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
  }
  TaxResetFields();
}

// Grid clicks pass only the row; the column is ignored. Both calculation boxes react to index
// changes, which also fire when code sets a different index.
void TfrmJcAutoPz_set::ConnectTaxEvents() {
  connect(StrGrd_6_mc2, &StringGrid::cellClicked, this, [this](int row, int) { StrGrd_6_mc2Click(row); });
  connect(btn_6_add, &QPushButton::clicked, this, [this] { btn_6_addClick(); });
  connect(btn_6_modi, &QPushButton::clicked, this, [this] { btn_6_modiClick(); });
  connect(btn_6_del, &QPushButton::clicked, this, [this] { btn_6_delClick(); });
  connect(btn_6_Sort, &QPushButton::clicked, this, [this] { btn_6_SortClick(); });
  connect(rdoGrp_6_condi, &RadioGroup::clicked, this, [this] { rdoGrp_6_condiClick(); });
  connect(cmb_6_num_calcM, &QComboBox::currentIndexChanged, this, [this] { cmb_6_num_calcMChange(); });
  connect(cmb_6_condi_calcM, &QComboBox::currentIndexChanged, this, [this] { cmb_6_condi_calcMChange(); });
}

// Shows the parameter panels for the amount calculation mode. Mode 0 shows only the rate; 1 to 3
// add m; 4 to 7 also add n; 11 shows the segment panel with one boundary and two rates; 12 adds
// the second boundary and the third rate. For example, mode 5 shows rate, m and n, and no
// selection (-1) shows only the rate. Modes 8 to 10 return at once and leave each panel as the
// previous mode set it.
void TfrmJcAutoPz_set::cmb_6_num_calcMChange() {
  const int mode = cmb_6_num_calcM->currentIndex();
  if (mode >= 8 && mode <= 10) return;
  pnl_6_num_calcM0->setVisible(mode <= 7);
  pnl_6_num_calcM1->setVisible(mode >= 1 && mode <= 7);
  edt_6_num_P2->setVisible(mode >= 4);
  m_lblNumP2->setVisible(mode >= 4);
  pnl_6_num_calcM2->setVisible(mode >= 11);
  m_segP2->setVisible(mode == 12);
  m_segR3->setVisible(mode == 12);
}

// Condition modes 0 and 1, and no selection, need no parameters. Modes 2 and above show m, and
// only mode 5 also shows n.
void TfrmJcAutoPz_set::cmb_6_condi_calcMChange() {
  const int mode = cmb_6_condi_calcM->currentIndex();
  pnl_6_condi_P->setVisible(mode >= 2);
  edt_6_condi_P2->setVisible(mode == 5);
  m_lblCondiP2->setVisible(mode == 5);
}

// Item 1 means the entry has a condition: the condition tab is shown and brought forward.
// Otherwise the condition tab is hidden and the amount tab takes its place.
void TfrmJcAutoPz_set::rdoGrp_6_condiClick() {
  const bool yes = rdoGrp_6_condi->itemIndex() == 1;
  pageCtrl_6->setTabVisible(0, yes);
  pageCtrl_6->setCurrentWidget(yes ? tab_6_condi : tab_6_num);
}

// Puts every field back to the values a new entry starts with: rounding at index 2, no condition,
// negatives kept as they are (index 1), calculation mode 0 with rate 100, every other figure "0",
// and no account picked or ticked.
void TfrmJcAutoPz_set::TaxResetFields() {
  edt_6_zy1->clear();
  cmb_6_FL_jf->setCurrentIndex(-1);
  cmb_6_FL_df->setCurrentIndex(-1);
  cmb_6_roundTo->setCurrentIndex(2);
  rdoGrp_6_condi->setItemIndex(0);
  pageCtrl_6->setTabVisible(0, false);
  pageCtrl_6->setCurrentWidget(tab_6_num);
  cmb_6_num_fetchM->setCurrentIndex(-1);
  cmb_6_condi_fetchM->setCurrentIndex(-1);
  cmb_6_condi_calcM->setCurrentIndex(-1);
  // Called directly because setCurrentIndex emits no change signal when the index is already the
  // one being set, and the panels must still match the mode.
  cmb_6_condi_calcMChange();
  cmb_6_num_calcM->setCurrentIndex(0);
  cmb_6_num_calcMChange();
  cmb_6_num_neg->setCurrentIndex(1);
  for (QListWidget* list : {chkLst_6_num_km, chkLst_6_condi_km})
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
  for (QLineEdit* e : {edt_6_condi_P1, edt_6_condi_P2, edt_6_num_P1, edt_6_num_P2, edt_6_num_2_P1,
                       edt_6_num_2_P2, edt_6_num_2_r1, edt_6_num_2_r2, edt_6_num_2_r3})
    e->setText(QStringLiteral("0"));
  edt_6_num_rate->setText(QStringLiteral("100"));
}

// Hiding returns before the tabs are touched, so a hidden panel keeps its last tab layout until it
// is shown again.
void TfrmJcAutoPz_set::TaxShowFields(bool show, bool withCondition) {
  pnl_6_entry->setVisible(show);
  if (!show) return;
  pageCtrl_6->setTabVisible(0, withCondition);
  pageCtrl_6->setCurrentWidget(withCondition ? tab_6_condi : tab_6_num);
}

// Locks the grid and its four buttons while an entry is being added or edited, so the selection
// cannot change under the open fields.
void TfrmJcAutoPz_set::TaxEnableList(bool on) {
  for (QWidget* w : {static_cast<QWidget*>(StrGrd_6_mc2), static_cast<QWidget*>(btn_6_add),
                     static_cast<QWidget*>(btn_6_modi), static_cast<QWidget*>(btn_6_del),
                     static_cast<QWidget*>(btn_6_Sort)})
    w->setEnabled(on);
}

// True only when the grid still has its starting shape of header plus one row, and that row's
// summary is blank. Any grid with three or more rows counts as non-empty.
bool TfrmJcAutoPz_set::TaxListEmpty() const {
  return StrGrd_6_mc2->rowCount() <= 2 && StrGrd_6_mc2->cell(1, 1).trimmed().isEmpty();
}

// Reloads this definition's entries into m_taxEntries and rewrites the grid from them. Nothing is
// read until the definition has a number above zero and a database name. A failed read also leaves
// the list empty rather than partly filled.
void TfrmJcAutoPz_set::TaxRefreshList(bool clearSelection) {
  m_taxEntries.clear();
  if (AutoPzEditBh > 0 && !AutoPzDbName.isEmpty() &&
      !ReadAutoPzTaxEntries(AutoPzDbName, AutoPzEditBh, m_taxEntries))
    m_taxEntries.clear();
  // All existing rows are blanked first. Rows are only ever added here, so when there are fewer
  // entries than rows the extra rows stay blank. For example, three entries in a two-row grid grow
  // it to four rows, numbered 1 to 3.
  for (int r = 1; r < StrGrd_6_mc2->rowCount(); ++r)
    for (int c = 0; c < 3; ++c) StrGrd_6_mc2->setCell(c, r, QString());
  for (int i = 0; i < m_taxEntries.size(); ++i) {
    const int r = i + 1;
    if (r >= StrGrd_6_mc2->rowCount()) {
      StrGrd_6_mc2->setRowCount(r + 1);
      StrGrd_6_mc2->setRowHeight(r, 22);
    }
    StrGrd_6_mc2->setCell(0, r, QString::number(r));
    StrGrd_6_mc2->setCell(1, r, m_taxEntries.at(i).entry.zy1);
    StrGrd_6_mc2->setCell(2, r, QString::number(m_taxEntries.at(i).id));
  }
  // Passing true also forgets the clicked row, so modify and delete then ask for a new selection.
  if (clearSelection) {
    m_taxRow = 0;
    StrGrd_6_mc2->clearSelection();
    StrGrd_6_mc2->setCurrentIndex(QModelIndex());
  }
}

// Each click first hides the entry fields; during sorting that is all it does. A click on the
// header or on a blank row leaves the entry id at "0". A click on a filled row takes the id from
// the hidden column, switches to edit mode 2 and loads that entry.
void TfrmJcAutoPz_set::StrGrd_6_mc2Click(int row) {
  TaxShowFields(false, false);
  if (AutoPzTaxSorting) return;
  m_taxRow = row >= 1 ? row : 0;
  AutoPzTaxEntryId = QStringLiteral("0");
  if (row < 1 || StrGrd_6_mc2->cell(1, row).trimmed().isEmpty()) return;
  AutoPzTaxEntryId = StrGrd_6_mc2->cell(2, row);
  AutoPzEditMode = 2;
  TaxLoadEntry();
}

// Finds the entry by comparing its id, as text, with the one picked in the grid. With duplicates
// the last match wins; with no match nothing changes and the fields stay hidden.
void TfrmJcAutoPz_set::TaxLoadEntry() {
  const AutoPzTaxRow* found = nullptr;
  for (const AutoPzTaxRow& r : m_taxEntries)
    if (QString::number(r.id) == AutoPzTaxEntryId) found = &r;
  if (!found) return;
  const AutoVoucherTaxEntry& t = found->entry;
  // Resetting first means fields the entry does not use keep their defaults. For example, an entry
  // with calculation mode 9 fills neither parameter set, so those fields read "0" and "100".
  TaxResetFields();
  edt_6_zy1->setText(t.zy1);
  cmb_6_num_fetchM->setCurrentIndex(t.num_fetchMode);
  cmb_6_condi_fetchM->setCurrentIndex(t.condi_fetchMode);
  cmb_6_num_neg->setCurrentIndex(t.num_neg_is_0);
  // The mode is set and its panels shown before the figures are filled, so the visible fields
  // match the stored mode.
  cmb_6_num_calcM->setCurrentIndex(t.num_calcMode);
  cmb_6_num_calcMChange();
  if (t.num_calcMode <= 7) {
    edt_6_num_P1->setText(figure(t.num_p[0]));
    edt_6_num_P2->setText(figure(t.num_p[1]));
    edt_6_num_rate->setText(figure(t.num_r[0]));
  } else if (t.num_calcMode > 10) {
    edt_6_num_2_P1->setText(figure(t.num_p[0]));
    edt_6_num_2_P2->setText(figure(t.num_p[1]));
    edt_6_num_2_r1->setText(figure(t.num_r[0]));
    edt_6_num_2_r2->setText(figure(t.num_r[1]));
    edt_6_num_2_r3->setText(figure(t.num_r[2]));
  }
  rdoGrp_6_condi->setItemIndex(t.condi_if > 0 ? 1 : 0);
  cmb_6_condi_calcM->setCurrentIndex(t.condi_calcMode);
  cmb_6_condi_calcMChange();
  edt_6_condi_P1->setText(figure(t.condi_p1));
  edt_6_condi_P2->setText(figure(t.condi_p2));
  cmb_6_roundTo->setCurrentIndex(AutoPzRoundToIndex(t.num_roundTo));
  // A code no longer found in the picker leaves that side blank instead of picking a wrong
  // account.
  cmb_6_FL_jf->setCurrentIndex(indexOfCode(cmb_6_FL_jf, t.jf_Kjdm));
  cmb_6_FL_df->setCurrentIndex(indexOfCode(cmb_6_FL_df, t.df_Kjdm));
  tickCodes(chkLst_6_num_km, t.num_kjdmStr);
  tickCodes(chkLst_6_condi_km, t.condi_kjdmStr);
  // The tab layout is set here from condi_if, independently of any handler on the radio group.
  TaxShowFields(true, t.condi_if > 0);
}

// Starts a new entry: edit mode 0 and id "0" mark it as new for SaveTax, and the fields start from
// their defaults without the condition tab. The list is locked; a successful SaveTax unlocks it.
void TfrmJcAutoPz_set::btn_6_addClick() {
  rdoGrpLB->setEnabled(false);
  AutoPzTaxEntryId = QStringLiteral("0");
  AutoPzEditMode = 0;
  TaxResetFields();
  TaxShowFields(true, false);
  TaxEnableList(false);
  ShowMessage(
      QStringLiteral("请按以下４个步骤填写完整后保存！  \r\r可以在本处增加多次，每次生成一个子分录，\r"
                     "则期末处理后将生成在同一笔凭证上。"));
}

// Modifying needs a clicked data row whose hidden id and the loaded entry id are both set and not
// "0". The row click has already filled the fields, so this only locks the list and confirms edit
// mode 2.
void TfrmJcAutoPz_set::btn_6_modiClick() {
  if (TaxListEmpty()) {
    ShowMessage(QStringLiteral("没有任何分录，无法修改！"));
    return;
  }
  const QString rowId = m_taxRow >= 1 ? StrGrd_6_mc2->cell(2, m_taxRow).trimmed() : QString();
  const auto none = [](const QString& id) { return id.isEmpty() || id == QLatin1String("0"); };
  if (m_taxRow >= 1 && !none(AutoPzTaxEntryId) && !none(rowId)) {
    AutoPzEditMode = 2;
    TaxEnableList(false);
    ShowMessage(QStringLiteral("请对以下各个选项修改后保存！"));
    return;
  }
  ShowMessage(QStringLiteral("请先点击选择一个要修改的分录！"));
}

// Deletes the clicked row's entry by its hidden id after the user confirms. A failed delete
// returns with the grid and fields as they were.
void TfrmJcAutoPz_set::btn_6_delClick() {
  if (TaxListEmpty()) {
    ShowMessage(QStringLiteral("没有任何分录，无法删除！"));
    return;
  }
  const QString id = m_taxRow >= 1 ? StrGrd_6_mc2->cell(2, m_taxRow).trimmed() : QString();
  if (id.isEmpty() || id == QLatin1String("0")) {
    ShowMessage(QStringLiteral("请选择一个要删除的一行分录！"));
    return;
  }
  if (!AskYesNo(QStringLiteral("确实要删除分录：[") + StrGrd_6_mc2->cell(1, m_taxRow) +
                QStringLiteral("]吗？")))
    return;
  if (!DeleteAutoPzTaxEntry(AutoPzDbName, id.toLongLong())) return;
  AutoPzSaved = true;
  // The last remaining row is kept rather than removed, so the grid keeps the header-plus-one-row
  // shape that TaxListEmpty recognises; the refresh then blanks that row.
  if (StrGrd_6_mc2->rowCount() > 2) StrGrd_6_mc2->removeRow(m_taxRow);
  AutoPzEditMode = -1;
  AutoPzTaxEntryId = QStringLiteral("0");
  // Passing true clears the clicked row, so a second delete needs a new click.
  TaxRefreshList(true);
  TaxResetFields();
  TaxShowFields(false, false);
  TaxEnableList(true);
  ShowMessage(m_taxEntries.isEmpty()
                  ? QStringLiteral("现在本处已经没有任何分录，请点击 [增加分录] 增加一个分录")
                  : QStringLiteral("你现在可以点击 [增加分录]、或 [修改分录] 或者 [退出]。"));
}

// Applies a drag of data row from to position to, both 1-based and within the data rows, by
// copying the row texts in the new order. Every column moves, including the hidden id. For
// example, with three rows, moving row 1 to position 3 gives the order 2, 3, 1, which is then
// renumbered 1, 2, 3.
void TfrmJcAutoPz_set::StrGrd_6_mc2RowMoved(int from, int to) {
  // the row moves with its id
  std::vector<int> order;
  const int rows = StrGrd_6_mc2->rowCount() - 1;
  for (int r = 1; r <= rows; ++r) order.push_back(r);
  const int moved = order[size_t(from - 1)];
  order.erase(order.begin() + (from - 1));
  order.insert(order.begin() + (to - 1), moved);
  QList<QStringList> texts;
  for (int r : order) texts << StrGrd_6_mc2->rowTexts(r);
  for (int i = 0; i < rows; ++i) StrGrd_6_mc2->setRowTexts(i + 1, texts.at(i));
  // Only rows with a summary get a number, so blank rows stay unnumbered.
  for (int r = 1; r <= rows; ++r)
    if (!StrGrd_6_mc2->cell(1, r).isEmpty()) StrGrd_6_mc2->setCell(0, r, QString::number(r));
  AutoPzEditMode = -1;
  TaxShowFields(false, false);
  // Add, delete and modify stay disabled until the order is saved; the grid and the save-order
  // button remain usable. The hint is shown once per sorting round.
  for (QPushButton* b : {btn_6_add, btn_6_del, btn_6_modi}) b->setEnabled(false);
  if (!AutoPzTaxSorting) {
    ShowMessage(QStringLiteral("全部排序完毕后，请点击 [保存排序] "));
    AutoPzTaxSorting = true;
  }
}

// Writes the grid's current order of ids, but only after at least one drag has happened. The
// sorting flag is cleared and the buttons are re-enabled before the write, whatever its result.
void TfrmJcAutoPz_set::btn_6_SortClick() {
  if (TaxListEmpty()) {
    AutoPzTaxEntryId = QStringLiteral("0");
    AutoPzEditMode = -1;
    TaxShowFields(false, false);
    ShowMessage(QStringLiteral("没有任何内容，无法排序！"));
    return;
  }
  if (!AutoPzTaxSorting) {
    ShowMessage(QStringLiteral("请先拖动行号进行排序，再点击 [保存排序] "));
    return;
  }
  for (QPushButton* b : {btn_6_add, btn_6_del, btn_6_modi}) b->setEnabled(true);
  AutoPzTaxSorting = false;
  QList<qint64> ids;
  bool stopped = false;
  // Ids are taken from top to bottom and stop at the first row without an id. In that case the
  // order is still written, but the list is neither reloaded nor unlocked.
  for (int r = 1; r < StrGrd_6_mc2->rowCount(); ++r) {
    const QString id = StrGrd_6_mc2->cell(2, r).trimmed();
    if (id.isEmpty()) {
      stopped = true;
      break;
    }
    ids << id.toLongLong();
  }
  if (!SaveAutoPzTaxOrder(AutoPzDbName, ids)) return;
  AutoPzSaved = true;
  TaxShowFields(false, false);
  AutoPzEditMode = -1;
  if (stopped) return;
  TaxRefreshList(false);
  AutoPzTaxEntryId = QStringLiteral("0");
  TaxEnableList(true);
}

// Reads every field into an input record without checking it. A box with no selection gives an
// empty account code or an index of -1; the condition and negative-handling indexes are raised to
// at least 0.
AutoPzTaxInput TfrmJcAutoPz_set::TaxInput() const {
  AutoPzTaxInput in;
  in.zy1 = edt_6_zy1->text();
  in.jf = cmb_6_FL_jf->currentIndex() < 0 ? QString() : AutoPzPickerCode(cmb_6_FL_jf->currentText());
  in.df = cmb_6_FL_df->currentIndex() < 0 ? QString() : AutoPzPickerCode(cmb_6_FL_df->currentText());
  in.roundIndex = cmb_6_roundTo->currentIndex();
  in.condition = std::max(0, rdoGrp_6_condi->itemIndex());
  in.fetchMode = cmb_6_num_fetchM->currentIndex();
  in.negMode = std::max(0, cmb_6_num_neg->currentIndex());
  in.calcMode = cmb_6_num_calcM->currentIndex();
  in.numCodes = tickedCodes(chkLst_6_num_km);
  in.condFetchMode = cmb_6_condi_fetchM->currentIndex();
  in.condCalcMode = cmb_6_condi_calcM->currentIndex();
  in.condCodes = tickedCodes(chkLst_6_condi_km);
  in.m = edt_6_num_P1->text();
  in.n = edt_6_num_P2->text();
  in.rate = edt_6_num_rate->text();
  in.seg1 = edt_6_num_2_P1->text();
  in.seg2 = edt_6_num_2_P2->text();
  in.r1 = edt_6_num_2_r1->text();
  in.r2 = edt_6_num_2_r2->text();
  in.r3 = edt_6_num_2_r3->text();
  in.condM = edt_6_condi_P1->text();
  in.condN = edt_6_condi_P2->text();
  return in;
}

// Saves the head of the definition and, unless only the head is to be written, the entry in the
// fields as well. After a successful write, the editing state is cleared and the list is reloaded
// and unlocked. Every failure shows a message and leaves the fields open.
void TfrmJcAutoPz_set::SaveTax(AutoPzDefinition& def, AutoPzHeadInput& head) {
  bool headOnly = false;
  // Edit mode 2 with no clicked row means no entry is open, so only the head is written.
  if (AutoPzEditMode == 2 && m_taxRow < 1) {
    ShowMessage(
        QStringLiteral("你没有先点击 [修改分录]，\r现在只更新 [摘要]、[有效区间]、[生成时间]！\r\r"
                       "如果要修改分录的具体内容，须先点击 [修改分录]。"));
    headOnly = true;
  }
  if (!headOnly) {
    // The entry panel is visible only after add or a row click, so this refuses to save an entry
    // the user never opened.
    if (!pnl_6_entry->isVisible()) {
      ShowMessage(QStringLiteral("请先点击 [增加分录] 或 [修改分录]，才能操作、保存！"));
      return;
    }
    def.tax = TaxInput();
    const QString refusal = AutoPzTaxRefusal(def.tax);
    // Only when the input is accepted is each figure field given the text now held in def.tax. A
    // refused input leaves the fields as typed and saves nothing.
    for (auto [edit, text] : {std::pair{edt_6_num_P1, def.tax.m},
                              {edt_6_num_P2, def.tax.n},
                              {edt_6_num_rate, def.tax.rate},
                              {edt_6_num_2_P1, def.tax.seg1},
                              {edt_6_num_2_P2, def.tax.seg2},
                              {edt_6_num_2_r1, def.tax.r1},
                              {edt_6_num_2_r2, def.tax.r2},
                              {edt_6_num_2_r3, def.tax.r3},
                              {edt_6_condi_P1, def.tax.condM},
                              {edt_6_condi_P2, def.tax.condN}})
      if (refusal.isEmpty()) edit->setText(text);
    if (!refusal.isEmpty()) {
      ShowMessage(refusal);
      return;
    }
    def.withTaxEntry = true;
    // An id of 0 with edit mode 0 marks a new entry; any other mode writes over the entry picked
    // in the grid. taxXh takes the row last clicked.
    def.taxEntryId = AutoPzEditMode != 0 ? AutoPzTaxEntryId.toLongLong() : 0;
    def.taxXh = m_taxRow;
  }
  if (!AutoPzHeadFromInput(head, def.head)) {
    ShowMessage(QStringLiteral("保存失败！"));
    return;
  }
  QString error;
  if (WriteAutoPzDefinition(AutoPzDbName, def, &error) != AutoPzWriteResult::Saved) {
    ShowMessage(QStringLiteral("保存失败！") +
                (error.isEmpty() ? QString() : QStringLiteral("\r\r") + error));
    return;
  }
  // Keeping the definition's number lets TaxRefreshList show the entries of a definition saved for
  // the first time, since it reads nothing while the number is 0 or below.
  AutoPzEditBh = def.head.bh;
  AutoPzSaved = true;
  AutoPzTaxEntryId = QStringLiteral("0");
  AutoPzEditMode = -1;
  TaxShowFields(false, false);
  TaxRefreshList(false);
  TaxEnableList(true);
  ShowMessage(
      QStringLiteral("保存成功！\r\r你可以继续点击 [增加分录] ，  \r在本处增加多次，每次一个分录，\r"
                     "则期末处理后将生成在同一笔凭证上。"));
}
