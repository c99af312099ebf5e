// The editor's panels of the classes 0 to 5: the custom lines with their
// in-cell pickers, the sales-cost, carry-forward and offset pickers, and the
// memos of the depreciation and amortisation classes.

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "periodend/AutoPzShared.h"
#include "periodend/widgets/MyJcAutoPz_set.h"

namespace {

// Column indexes of the custom grid, used as the first argument of cell and setCell, which take
// the column before the row; column 0 holds the fixed row numbers and row 0 the titles.
constexpr int kZyCol = 1;
constexpr int kAccountCol = 2;
constexpr int kItemCol = 3;
constexpr int kJfCol = 4;
constexpr int kDfCol = 5;
constexpr int kItemIdCol = 6;  // hidden: the picked item's id

// The account and item cells are chosen from the lists, never typed.
class CustomGrid : public StringGrid {
 public:
  using StringGrid::StringGrid;

 protected:
  // Refusing the editor for the account, item and hidden id columns means typing or
  // double-clicking there opens no text editor; those cells are filled only by the combo boxes
  // that CustomSelectCell lays over them.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
    if (index.column() == kAccountCol || index.column() == kItemCol || index.column() == kItemIdCol)
      return false;
    return StringGrid::edit(index, trigger, event);
  }
};

// A read-only explanation box whose text is the given lines joined with newlines.
QPlainTextEdit* memo(QWidget* parent, const char* name, const QStringList& lines) {
  auto* m = named(new QPlainTextEdit(parent), name);
  m->setReadOnly(true);
  m->setPlainText(lines.join(QLatin1Char('\n')));
  return m;
}

// Builds a memo's lines: an optional blank line, the heading, a blank line, then the given lines
// decoded as UTF-8; memoLines({"a"}) gives "", "△说明：", "", "a", and with leadingBlank false the
// first blank is left out.
QStringList memoLines(std::initializer_list<const char*> lines, bool leadingBlank = true) {
  QStringList out;
  if (leadingBlank) out << QString();
  out << QStringLiteral("△说明：") << QString();
  for (const char* l : lines) out << QString::fromUtf8(l);
  return out;
}

// The picker's entry whose code is code; -1 when none.
int indexOfCode(QComboBox* picker, const QString& code, int width = 20) {
  // An empty code is never matched, so an empty stored code leaves the picker with no choice;
  // otherwise the first entry whose code part, cut at width, equals code wins.
  if (code.isEmpty()) return -1;
  for (int i = 0; i < picker->count(); ++i)
    if (AutoPzPickerCode(picker->itemText(i), width) == code) return i;
  return -1;
}

// With no choice (index -1, as FillPickers leaves every picker) this gives an empty code, so the
// refusal checks see the account as not chosen.
QString chosenCode(QComboBox* picker) {
  return picker->currentIndex() < 0 ? QString() : AutoPzPickerCode(picker->currentText());
}

}  // namespace

void TfrmJcAutoPz_set::BuildCustomPanel() {
  QWidget* p = pnl_[0];
  StrGrd_0_dy = named(new CustomGrid(p), "StrGrd_0_dy");
  // Both lists are children of the grid's viewport, so the viewport coordinates from visualRect in
  // CustomSelectCell place them exactly over a cell.
  cmbKjkm = named(new QComboBox(StrGrd_0_dy->viewport()), "cmbKjkm");
  cmbFzkm = named(new QComboBox(StrGrd_0_dy->viewport()), "cmbFzkm");
  // They stay hidden until an account or item cell becomes current.
  cmbKjkm->hide();
  cmbFzkm->hide();
  StrGrd_0_dy->setColumnCount(7);
  // One title row plus kCustomRows line rows; rows 1 to kCustomRows are the voucher lines.
  StrGrd_0_dy->setRowCount(kCustomRows + 1);
  StrGrd_0_dy->setFixedRows(1);
  StrGrd_0_dy->setFixedCols(1);
  // The overridden edit still refuses these triggers in the list columns.
  StrGrd_0_dy->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
  // The id column gets width 0, so it holds the picked item's id without being seen.
  const int widths[] = {35, 170, 280, 180, 180, 180, 0};
  const char* titles[] = {"行号", "摘要", "会计科目", "辅助科目", "借方公式", "贷方公式", "id"};
  for (int c = 0; c < 7; ++c) {
    StrGrd_0_dy->setColWidth(c, widths[c]);
    StrGrd_0_dy->setCell(c, 0, QString::fromUtf8(titles[c]));
  }
  for (int r = 1; r <= kCustomRows; ++r) {
    StrGrd_0_dy->setCell(0, r, QString::number(r));
    StrGrd_0_dy->setRowHeight(r, 30);
  }
  auto* layout = new QVBoxLayout(p);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(StrGrd_0_dy, 1);
  layout->addWidget(new QLabel(QStringLiteral(" ↓ 鼠标按住行号可以移动行"), p));

  // The blank first entry carries data 0; choosing it clears the id cell, because 0 converts to
  // false below. CustomReloadItems puts it back after each clear.
  cmbFzkm->addItem(QString(), 0);
  for (QComboBox* list : {cmbKjkm, cmbFzkm}) {
    // The filter catches the lists' FocusOut, which writes their choice through CustomListExit.
    list->installEventFilter(this);
    list->setMaxVisibleItems(20);
    // A choice is written at once into the row the list was opened for; a list already hidden or a
    // row below 1 is ignored. Choosing an account also refills the item list for that account.
    connect(list, &QComboBox::activated, this, [this, list] {
      const int row = m_listRow;
      if (row < 1 || !list->isVisible()) return;
      StrGrd_0_dy->setCell(list == cmbKjkm ? kAccountCol : kItemCol, row, list->currentText());
      if (list == cmbFzkm)
        StrGrd_0_dy->setCell(kItemIdCol, row,
                             list->currentData().toLongLong() ? list->currentData().toString() : QString());
      else
        CustomReloadItems(list->currentText());
    });
  }
  // Mouse presses and releases on the viewport drive the dragging of rows by their number in
  // eventFilter.
  StrGrd_0_dy->viewport()->installEventFilter(this);
  // Each move of the grid's cursor hides the lists and, on an account or item cell, opens the
  // matching one.
  connect(StrGrd_0_dy->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) CustomSelectCell(current.row(), current.column());
          });
}

void TfrmJcAutoPz_set::BuildSalesCostPanel() {
  QWidget* p = pnl_[1];
  cmb_1_Km_sp = named(new QComboBox(p), "cmb_1_Km_sp");
  cmb_1_Km_sr = named(new QComboBox(p), "cmb_1_Km_sr");
  cmb_1_Km_cb = named(new QComboBox(p), "cmb_1_Km_cb");
  lbl_1_Km_sp_sx = namedLabel(p, "lbl_1_Km_sp_sx");
  lbl_1_Km_sr_sx = namedLabel(p, "lbl_1_Km_sr_sx");
  lbl_1_Km_cb_sx = namedLabel(p, "lbl_1_Km_cb_sx");
  // Defaults to the first price choice so the stored km_dj is a valid index even if the user never
  // clicks.
  rdoGrp_1_Km_dj = new RadioGroup(p, "rdoGrp_1_Km_dj", QStringLiteral("计算成本所用的单价："),
                                  {QStringLiteral("加权平均单价"), QStringLiteral("上月末单价")}, 2);
  rdoGrp_1_Km_dj->setItemIndex(0);
  auto* left = new QGridLayout;
  left->addWidget(
      namedLabel(p, "lbl_1_set", QStringLiteral("请按要求选择以下三类科目，以便系统能够自动结转销售成本：")),
      0, 0, 1, 2);
  const struct {
    const char* caption;
    QComboBox* picker;
    QLabel* label;
  } rows[] = {{"记录商品库存的科目（在大部分制度中都命名为：库存商品）", cmb_1_Km_sp, lbl_1_Km_sp_sx},
              {"记录销售收入的科目（在大部分制度中都命名为：主营业务收入）", cmb_1_Km_sr, lbl_1_Km_sr_sx},
              {"记录销售成本的科目（在大部分制度中都命名为：主营业务成本）", cmb_1_Km_cb, lbl_1_Km_cb_sx}};
  // Each account uses two layout rows, a caption across both columns and then picker plus
  // attribute label: rows 1–2, 3–4 and 5–6, leaving row 7 for the price group.
  int r = 1;
  for (const auto& row : rows) {
    left->addWidget(new QLabel(QString::fromUtf8(row.caption), p), r++, 0, 1, 2);
    left->addWidget(row.picker, r, 0);
    left->addWidget(row.label, r++, 1);
    QComboBox* picker = row.picker;
    QLabel* label = row.label;
    // Each picker keeps its own label current; with no choice, or a code that is not a leaf, the
    // label is cleared.
    connect(picker, &QComboBox::currentIndexChanged, this,
            [this, picker, label] { ShowAttribute(picker, label, QStringLiteral("科目属性：")); });
  }
  left->addWidget(rdoGrp_1_Km_dj, r, 0, 1, 2);
  auto* layout = new QHBoxLayout(p);
  layout->setContentsMargins(0, 0, 0, 0);
  // Controls and memo share the width 3 to 2.
  layout->addLayout(left, 3);
  layout->addWidget(
      memo(p, "mem_1_sm",
           memoLines({"　1)按照左侧的要求，选择三个科目，系统即可自动完成结转成本的凭证；",
                      "　2)左侧三个科目的名称不一定非得是：", "　　库存商品、主营业务收入、主营业务成本，",
                      "　　只要分别具备记录库存、记录销售收入、记录成本的功能即可；",
                      "　3)如果三个科目的属性设置不符合要求，则无法选择。",
                      "　　记录库　　存的科目，其属性必须是：实物加数量",
                      "　　记录销售收入的科目，其属性必须是：实物加数量",
                      "　　记录成　　本的科目，其属性必须是：无、实物、实物加数量　三者之一"},
                     false)),
      2);
}

void TfrmJcAutoPz_set::BuildCarryForwardPanel() {
  QWidget* p = pnl_[2];
  chkLst_2_OUT = named(new QListWidget(p), "chkLst_2_OUT");
  cmb_2_IN = named(new QComboBox(p), "cmb_2_IN");
  lbl_2_ToDm_sx = namedLabel(p, "lbl_2_ToDm_sx");
  rdoGrp_2_FX2 = new RadioGroup(p, "rdoGrp_2_FX2", QStringLiteral("转入方向："),
                                {QStringLiteral("借方"), QStringLiteral("贷方")}, 2);
  rdoGrp_2_ToUseYe = new RadioGroup(
      p, "rdoGrp_2_ToUseYe", QStringLiteral("转出数额："),
      {QStringLiteral("本期余额转出"), QStringLiteral("本期发生额转出"), QStringLiteral("上月余额转出")}, 3);
  // The amount and sign-filter groups get defaults; the direction group has none, so the entry
  // preview stays empty until a direction is picked.
  rdoGrp_2_ToUseYe->setItemIndex(0);
  rdoGrp_2_ToBz = new RadioGroup(
      p, "rdoGrp_2_ToBz", QString(),
      {QStringLiteral("全部转出"), QStringLiteral("大于零才转出"), QStringLiteral("小于零才转出")}, 3);
  rdoGrp_2_ToBz->setItemIndex(0);
  mem_2_DspPZ = named(new QPlainTextEdit(p), "mem_2_DspPZ");
  mem_2_DspPZ->setReadOnly(true);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("转出方："), p));
  left->addWidget(chkLst_2_OUT, 1);
  auto* right = new QVBoxLayout;
  right->addLayout(fieldRow(p, {QStringLiteral("转入方："), cmb_2_IN}));
  right->addWidget(lbl_2_ToDm_sx);
  right->addWidget(rdoGrp_2_FX2);
  right->addWidget(rdoGrp_2_ToUseYe);
  right->addWidget(rdoGrp_2_ToBz);
  right->addWidget(mem_2_DspPZ, 1);
  auto* layout = new QHBoxLayout(p);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(left, 1);
  layout->addLayout(right, 1);
  // The preview depends on both the receiving account and the direction, so either change redraws
  // it.
  connect(cmb_2_IN, &QComboBox::currentIndexChanged, this, [this] {
    ShowAttribute(cmb_2_IN, lbl_2_ToDm_sx, QStringLiteral("科目属性："));
    RefreshCarryForwardPreview();
  });
  connect(rdoGrp_2_FX2, &RadioGroup::clicked, this, [this] { RefreshCarryForwardPreview(); });
}

void TfrmJcAutoPz_set::BuildMemoPanels() {
  // Classes 3 and 5 have nothing to set; their panels only explain that saving is enough.
  auto* three = new QVBoxLayout(pnl_[3]);
  three->setContentsMargins(0, 0, 0, 0);
  three->addWidget(memo(pnl_[3], "mem_3_sm",
                        memoLines({"　对于计提折旧类的设置，只要直接保存即可、不需要其他的设置了。　",
                                   "　设置后，如果数据完备，系统就会在 [期末处理] 时自动生成折旧凭证。",
                                   "　除了本处的方法外，自动生成折旧还有另一种方法，即：",
                                   "　在 [凭证输入]－[其他快捷]－[生成折旧] 中，可以马上看到生成结果。",
                                   "　你可根据自己的情况任选一种即可。"})));
  auto* five = new QVBoxLayout(pnl_[5]);
  five->setContentsMargins(0, 0, 0, 0);
  five->addWidget(memo(pnl_[5], "mem_5_sm",
                       memoLines({"　对于摊销或预提类的设置，只要直接保存即可、不需要其他的设置了。　",
                                  "　设置后，如果数据完备，系统就会在 [期末处理] 时自动生成摊提凭证。",
                                  "　除了本处的方法外，自动摊销或预提还有另一种方法，即：",
                                  "　在 [凭证输入]－[其他快捷]－[生成摊销或预提] 中，可以马上看到生成结果。",
                                  "　你可根据自己的情况任选一种即可。"})));
}

void TfrmJcAutoPz_set::BuildOffsetPanel() {
  QWidget* p = pnl_[4];
  cmb_4_fromKM = named(new QComboBox(p), "cmb_4_fromKM");
  cmb_4_toKM = named(new QComboBox(p), "cmb_4_toKM");
  lbl_4_fromSX = namedLabel(p, "lbl_4_fromSX");
  lbl_4_toSX = namedLabel(p, "lbl_4_toSX");
  rdoGrp_4_gz =
      new RadioGroup(p, "rdoGrp_4_gz", QStringLiteral(" [ 对冲规则 ] "),
                     {QStringLiteral("余额为负的一方转到另一方"), QStringLiteral("余额小的的一方转到另一方"),
                      QStringLiteral("左侧科目转到右侧科目[余额负数才转出]"),
                      QStringLiteral("左侧科目转到右侧科目[余额全　部转出]")},
                     2);
  // Defaults to the second rule, which moves the side with the smaller balance.
  rdoGrp_4_gz->setItemIndex(1);
  auto* left = new QGridLayout;
  left->addWidget(namedLabel(p, "lbl_4_1", QStringLiteral("请选择要进行余额对冲的两个科目：")), 0, 0, 1, 2);
  left->addWidget(cmb_4_fromKM, 1, 0);
  left->addWidget(cmb_4_toKM, 1, 1);
  left->addWidget(lbl_4_fromSX, 2, 0);
  left->addWidget(lbl_4_toSX, 2, 1);
  left->addWidget(rdoGrp_4_gz, 3, 0, 1, 2);
  auto* layout = new QHBoxLayout(p);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(left, 3);
  layout->addWidget(memo(p, "mem_4_sm",
                         memoLines({"1)一般可以增加三对科目：",
                                    "　[应收账款、预收账款]；[应付账款、预付账款]；[其他应收款、其他应付款]",
                                    "2)如果双方科目下都有辅助科目，则将对每个辅助科目分别判断、处理。如：　",
                                    "　应收账款、预收账款下均有：A公司、B公司，则对这两个公司分别判断。",
                                    "　否则只对应收账款、预收账款进行判断、处理。"})),
                    2);
  connect(cmb_4_fromKM, &QComboBox::currentIndexChanged, this,
          [this] { ShowAttribute(cmb_4_fromKM, lbl_4_fromSX, QStringLiteral("属性：")); });
  connect(cmb_4_toKM, &QComboBox::currentIndexChanged, this,
          [this] { ShowAttribute(cmb_4_toKM, lbl_4_toSX, QStringLiteral("属性：")); });
}

void TfrmJcAutoPz_set::FillPickers() {
  // Only the custom account list gets a blank first entry, so an account cell can be emptied
  // again; it also uses AutoPzCodeWidth for the code part, as the grid's account text does.
  cmbKjkm->clear();
  cmbKjkm->addItem(QString());
  for (QComboBox* c :
       {cmb_1_Km_sp, cmb_1_Km_sr, cmb_1_Km_cb, cmb_2_IN, cmb_4_fromKM, cmb_4_toKM, cmb_6_FL_jf, cmb_6_FL_df})
    c->clear();
  chkLst_2_OUT->clear();
  for (const AutoPzAccount& a : m_set.leaves) {
    cmbKjkm->addItem(AutoPzPickerText(a.dm, a.mc, AutoPzCodeWidth));
    const QString line = AutoPzPickerText(a.dm, a.mc);
    // The three sales-cost pickers offer only leaves passing these lb and sx tests, so an account
    // failing them cannot be chosen at all.
    if (a.lb == 0 && a.sx == 4) cmb_1_Km_sp->addItem(line);
    if (a.lb == 3 && a.sx == 4) cmb_1_Km_sr->addItem(line);
    if (a.lb > 3 && (a.sx == 0 || a.sx == 3 || a.sx == 4)) cmb_1_Km_cb->addItem(line);
    // Every leaf goes into the carry-forward, offset and tax pickers and into the out-account
    // checklist.
    for (QComboBox* c : {cmb_2_IN, cmb_4_fromKM, cmb_4_toKM, cmb_6_FL_jf, cmb_6_FL_df}) c->addItem(line);
    auto* item = new QListWidgetItem(line, chkLst_2_OUT);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
  // Adding items to an empty QComboBox makes its first item current, so each picker is reset to no
  // choice; ShowAttribute then clears the labels and chosenCode returns empty until LoadDefinition
  // or the user chooses.
  for (QComboBox* c :
       {cmb_1_Km_sp, cmb_1_Km_sr, cmb_1_Km_cb, cmb_2_IN, cmb_4_fromKM, cmb_4_toKM, cmb_6_FL_jf, cmb_6_FL_df})
    c->setCurrentIndex(-1);
  // The tax pages list every account of the chart, not only the leaves.
  for (QListWidget* list : {chkLst_6_num_km, chkLst_6_condi_km}) {
    list->clear();
    for (const AutoPzAccount& a : m_set.accounts) {
      auto* item = new QListWidgetItem(AutoPzChartText(a), list);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
      item->setCheckState(Qt::Unchecked);
    }
  }
}

void TfrmJcAutoPz_set::ShowAttribute(QComboBox* picker, QLabel* label, const QString& prefix) {
  const AutoPzAccount* a = m_set.leaf(chosenCode(picker));
  // The label names the chosen leaf's attribute after the prefix, or is emptied when the code
  // matches no leaf.
  label->setText(a ? prefix + AttributeName(a->sx, false) : QString());
}

void TfrmJcAutoPz_set::RefreshCarryForwardPreview() {
  // Without a receiving account and a direction the old preview text is left as it is.
  if (cmb_2_IN->currentIndex() < 0 || rdoGrp_2_FX2->itemIndex() < 0) return;
  // The receiving account text is cut to 50 characters for the preview.
  const QString item = cmb_2_IN->currentText().left(50);
  QStringList lines{QStringLiteral("该项结转将自动生成如下分录："), QString(), QString()};
  // Direction 0 debits the receiving account and credits the ticked ones; direction 1 is the
  // reverse.
  if (rdoGrp_2_FX2->itemIndex() == 0)
    lines << QStringLiteral("　借：") + item << QString() << QStringLiteral("　　贷：(左侧打勾的转出方科目)");
  else
    lines << QStringLiteral("　借：(左侧打勾的转出方科目)") << QString() << QStringLiteral("　　贷：") + item;
  mem_2_DspPZ->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfrmJcAutoPz_set::LoadDefinition() {
  // Loads at most once per window, and only when changing a definition whose head is already
  // written; m_loaded is set before reading, so a failed read is not retried.
  if (m_loaded || AutoPzEditMode != 2 || AutoPzEditBh <= 0 || AutoPzDbName.isEmpty()) return;
  m_loaded = true;
  const AutoVoucherHead& h = AutoPzCurrent;
  switch (AutoPzEditClass) {
    case 0:
    case 2: {
      QList<AutoVoucherDetail> lines;
      // A failed detail read leaves the panel with its defaults.
      if (!ReadAutoPzDetails(AutoPzDbName, AutoPzEditBh, lines)) return;
      if (AutoPzEditClass == 0) {
        LoadCustomLines(lines);
        break;
      }
      int first = -1;
      // Each out-account whose code appears as the fromKjdm of any stored line is ticked; the list
      // is then scrolled to the first ticked one.
      for (int i = 0; i < chkLst_2_OUT->count(); ++i) {
        const QString code = AutoPzPickerCode(chkLst_2_OUT->item(i)->text());
        for (const AutoVoucherDetail& d : lines)
          if (d.fromKjdm == code) {
            chkLst_2_OUT->item(i)->setCheckState(Qt::Checked);
            if (first < 0) first = i;
          }
      }
      if (first >= 0) chkLst_2_OUT->scrollToItem(chkLst_2_OUT->item(first), QAbstractItemView::PositionAtTop);
      // The receiving account is set before the direction, so the preview drawn by its change
      // signal lacks the direction; the explicit refresh after setting the direction redraws it.
      cmb_2_IN->setCurrentIndex(indexOfCode(cmb_2_IN, h.toKjdm));
      rdoGrp_2_FX2->setItemIndex(h.toKjfx);
      RefreshCarryForwardPreview();
      rdoGrp_2_ToUseYe->setItemIndex(h.toUseYe);
      // Stored bz "1" or "2" picks that sign filter; anything else picks "transfer all".
      rdoGrp_2_ToBz->setItemIndex(h.bz == QLatin1String("1") ? 1 : h.bz == QLatin1String("2") ? 2 : 0);
      break;
    }
    case 1:
      cmb_1_Km_sp->setCurrentIndex(indexOfCode(cmb_1_Km_sp, h.km_sp));
      cmb_1_Km_sr->setCurrentIndex(indexOfCode(cmb_1_Km_sr, h.km_sr));
      cmb_1_Km_cb->setCurrentIndex(indexOfCode(cmb_1_Km_cb, h.km_cb));
      rdoGrp_1_Km_dj->setItemIndex(h.km_dj);
      break;
    case 4:
      // The offset class reuses head fields: km_sp holds the left account, toKjdm the right one
      // and toKjfx the rule, exactly as CheckAndFillClass writes them.
      cmb_4_fromKM->setCurrentIndex(indexOfCode(cmb_4_fromKM, h.km_sp));
      cmb_4_toKM->setCurrentIndex(indexOfCode(cmb_4_toKM, h.toKjdm));
      rdoGrp_4_gz->setItemIndex(h.toKjfx);
      break;
    case 6:
      // The tax class starts with its entry fields hidden and its list reloaded with no selection.
      TaxShowFields(false, false);
      TaxRefreshList(true);
      break;
    default:
      break;
  }
}

void TfrmJcAutoPz_set::LoadCustomLines(const QList<AutoVoucherDetail>& lines) {
  // Stored line i fills grid row i + 1; lines beyond kCustomRows are not shown.
  for (int i = 0; i < lines.size() && i < kCustomRows; ++i) {
    const AutoVoucherDetail& d = lines.at(i);
    const int r = i + 1;
    // The account text is rebuilt from the stored code and the leaf's current name, with an empty
    // name when the code is no longer a leaf; an item is looked up only for a nonzero id.
    const AutoPzAccount* a = m_set.leaf(d.zdy_Kjdm);
    const AutoPzItem* item = d.zdy_Fzdm1 ? m_set.item(d.zdy_Fzdm1) : nullptr;
    StrGrd_0_dy->setCell(kZyCol, r, d.zdy_zy1);
    StrGrd_0_dy->setCell(kAccountCol, r,
                         AutoPzPickerText(d.zdy_Kjdm, a ? a->mc : QString(), AutoPzCodeWidth));
    StrGrd_0_dy->setCell(kItemCol, r, item ? item->mc : QString());
    StrGrd_0_dy->setCell(kItemIdCol, r, item ? QString::number(item->id) : QString());
    StrGrd_0_dy->setCell(kJfCol, r, d.zdy_jfje);
    StrGrd_0_dy->setCell(kDfCol, r, d.zdy_dfje);
  }
}

void TfrmJcAutoPz_set::CustomSelectCell(int row, int column) {
  // Both lists are hidden first, so at most one is ever shown.
  cmbKjkm->hide();
  cmbFzkm->hide();
  if (row < 1 || (column != kAccountCol && column != kItemCol)) return;
  QComboBox* list = column == kAccountCol ? cmbKjkm : cmbFzkm;
  const QRect cell = StrGrd_0_dy->visualRect(StrGrd_0_dy->model()->index(row, column));
  // The list takes the cell's position and width but its own preferred height.
  list->setGeometry(cell.left(), cell.top(), cell.width(), list->sizeHint().height());
  // The list starts on the entry exactly matching the cell's text, or on none (-1) when nothing
  // matches.
  list->setCurrentIndex(list->findText(StrGrd_0_dy->cell(column, row), Qt::MatchExactly));
  // The row is remembered so the choice goes back to this cell even after the grid's cursor moves
  // on.
  m_listRow = row;
  list->show();
  list->raise();
  list->setFocus(Qt::OtherFocusReason);
  list->showPopup();
}

// Leaving a list writes its choice into the cell it lies over; a chosen
// account brings the items of its class into the item list.
void TfrmJcAutoPz_set::CustomListExit(QComboBox* list) {
  // A list already hidden was handled before; hiding it first means any focus loss caused by the
  // hiding finds it invisible and returns here.
  if (!list->isVisible()) return;
  list->hide();
  // the cell the list was laid over, wherever the grid's cursor went since
  const int row = m_listRow;
  // With no entry chosen the cell keeps its old text.
  if (row < 1 || list->currentIndex() < 0) return;
  StrGrd_0_dy->setCell(list == cmbKjkm ? kAccountCol : kItemCol, row, list->currentText());
  if (list == cmbFzkm) {
    StrGrd_0_dy->setCell(kItemIdCol, row,
                         list->currentData().toLongLong() ? list->currentData().toString() : QString());
    return;
  }
  CustomReloadItems(list->currentText());
}

void TfrmJcAutoPz_set::CustomReloadItems(const QString& accountText) {
  // The list is rebuilt from scratch, starting with the blank entry with data 0.
  cmbFzkm->clear();
  cmbFzkm->addItem(QString(), 0);
  const QString code = AutoPzPickerCode(accountText, AutoPzCodeWidth);
  // An empty code, an unknown leaf or an attribute of 0 or less leaves only the blank entry.
  if (code.isEmpty()) return;
  const AutoPzAccount* a = m_set.leaf(code);
  if (!a || a->sx <= 0) return;
  const int cls = AuxClassOfAttribute(a->sx);
  for (const AutoPzItem& it : m_set.items) {
    // An item belongs when its bh equals the account's attribute, or when both map to the same
    // nonzero class through AuxClassOfAttribute; the entry's data is the item's id.
    const bool same = it.bh == a->sx || (AuxClassOfAttribute(it.bh) == cls && cls != 0);
    if (same) cmbFzkm->addItem(it.mc, it.id);
  }
}

// All rows are copied, the moved row is lifted out and reinserted, and every row is written back;
// moving 2 to 5 puts old row 2 at row 5 and shifts old rows 3–5 up to 2–4. The row-number column
// is left as it is.
void TfrmJcAutoPz_set::MoveCustomRow(int from, int to) {
  QList<QStringList> rows;
  for (int r = 1; r <= kCustomRows; ++r) {
    QStringList cells;
    for (int c = kZyCol; c <= kItemIdCol; ++c) cells << StrGrd_0_dy->cell(c, r);
    rows << cells;
  }
  rows.move(from - 1, to - 1);
  for (int r = 1; r <= kCustomRows; ++r)
    for (int c = kZyCol; c <= kItemIdCol; ++c) StrGrd_0_dy->setCell(c, r, rows.at(r - 1).at(c - kZyCol));
}

QList<AutoPzCustomRow> TfrmJcAutoPz_set::CustomRows() const {
  QList<AutoPzCustomRow> rows;
  // All kCustomRows rows are returned, empty ones too; an empty or non-numeric id cell becomes 0.
  for (int r = 1; r <= kCustomRows; ++r)
    rows << AutoPzCustomRow{StrGrd_0_dy->cell(kZyCol, r),   StrGrd_0_dy->cell(kAccountCol, r),
                            StrGrd_0_dy->cell(kItemCol, r), StrGrd_0_dy->cell(kJfCol, r),
                            StrGrd_0_dy->cell(kDfCol, r),   StrGrd_0_dy->cell(kItemIdCol, r).toLongLong()};
  return rows;
}

bool TfrmJcAutoPz_set::CheckAndFillClass(AutoPzDefinition& def) {
  AutoVoucherHead& h = def.head;
  QString refusal;
  switch (AutoPzEditClass) {
    case 0: {
      QList<AutoPzCustomRow> rows = CustomRows();
      int last = 0;
      // AutoPzCustomRefusal takes the rows by reference and sets last; whatever it leaves in them
      // is written back to the visible columns below, refused or not.
      refusal = AutoPzCustomRefusal(rows, m_set, AutoPzCodeWidth, last);
      for (int r = 1; r <= kCustomRows; ++r) {
        const AutoPzCustomRow& row = rows.at(r - 1);
        StrGrd_0_dy->setCell(kZyCol, r, row.zy);
        StrGrd_0_dy->setCell(kAccountCol, r, row.account);
        StrGrd_0_dy->setCell(kItemCol, r, row.item);
        StrGrd_0_dy->setCell(kJfCol, r, row.jf);
        StrGrd_0_dy->setCell(kDfCol, r, row.df);
      }
      // The lines to write are built only when the check passes.
      if (refusal.isEmpty()) def.customLines = AutoPzCustomLines(rows, last, AutoPzCodeWidth, h.zy0);
      break;
    }
    case 1:
      h.km_sp = chosenCode(cmb_1_Km_sp);
      h.km_sr = chosenCode(cmb_1_Km_sr);
      h.km_cb = chosenCode(cmb_1_Km_cb);
      // An unchosen price group is stored as 0 rather than -1.
      h.km_dj = std::max(0, rdoGrp_1_Km_dj->itemIndex());
      refusal = AutoPzSalesCostRefusal(h.km_sp, h.km_sr, h.km_cb, m_set);
      break;
    case 2: {
      QStringList ticked;
      for (int i = 0; i < chkLst_2_OUT->count(); ++i)
        if (chkLst_2_OUT->item(i)->checkState() == Qt::Checked)
          ticked << AutoPzPickerCode(chkLst_2_OUT->item(i)->text());
      // The check gets the receiving account's whole text, or an empty string with no choice,
      // while only its code part is kept in the head.
      const QString receiving = cmb_2_IN->currentIndex() < 0 ? QString() : cmb_2_IN->currentText();
      refusal = AutoPzCarryForwardRefusal(rdoGrp_2_FX2->itemIndex(), receiving, rdoGrp_2_ToUseYe->itemIndex(),
                                          ticked, m_set);
      // The head and the ticked codes are filled even when the check refuses; the caller only gets
      // false then.
      h.toKjdm = AutoPzPickerCode(receiving);
      h.toKjfx = rdoGrp_2_FX2->itemIndex();
      h.toUseYe = rdoGrp_2_ToUseYe->itemIndex();
      h.bz = QString::number(std::max(0, rdoGrp_2_ToBz->itemIndex()));
      def.fromCodes = ticked;
      break;
    }
    case 4:
      h.km_sp = chosenCode(cmb_4_fromKM);
      h.toKjdm = chosenCode(cmb_4_toKM);
      h.toKjfx = std::max(0, rdoGrp_4_gz->itemIndex());
      refusal = AutoPzOffsetRefusal(h.km_sp, h.toKjdm, m_set);
      break;
    // Classes 3, 5 and 6 have no checks here and always pass.
    default:
      break;
  }
  // On refusal the message is shown and false returned, so the caller stops before writing.
  if (refusal.isEmpty()) return true;
  ShowMessage(refusal);
  return false;
}

bool TfrmJcAutoPz_set::eventFilter(QObject* watched, QEvent* event) {
  auto* list = qobject_cast<QComboBox*>(watched);
  // Three cases are handled; every event then goes on to FormDialog's filter, except a number key
  // that the filter refuses.
  if ((list == cmbKjkm || list == cmbFzkm) && event->type() == QEvent::FocusOut) {
    // the list's own pop-up takes the focus while it is open
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !list->view()->isVisible())
      CustomListExit(list);
  } else if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) &&
             watched->property("taxNumber").toBool()) {
    // digits, a sign and one point with at most 8 decimals
    auto* e = static_cast<QLineEdit*>(watched);
    // Only a single printable character without Ctrl or Alt is checked, so editing keys and
    // shortcuts pass untouched.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().size() == 1 && key->text().at(0).isPrint() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      QChar c = key->text().at(0);
      // FilterNumberKey gets the text, the selection start (or the cursor when nothing is
      // selected), the selection length and the key, and may null the key; a nulled key is
      // swallowed by returning true.
      FilterNumberKey(e->text(), e->hasSelectedText() ? e->selectionStart() : e->cursorPosition(),
                      int(e->selectedText().size()), c, 3, 8);
      if (c.isNull()) return true;
    }
  } else if (StrGrd_0_dy && StrGrd_6_mc2 &&
             (watched == StrGrd_0_dy->viewport() || watched == StrGrd_6_mc2->viewport()) &&
             (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
    // a row is dragged by its number to another row
    StringGrid* grid = watched == StrGrd_0_dy->viewport() ? StrGrd_0_dy : StrGrd_6_mc2;
    // The filter sits on the viewport, so the event position is already in the coordinates indexAt
    // expects.
    const QModelIndex at = grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
      // Only a press on the row-number column, below the title row, records a row; any other press
      // records 0, so its release moves nothing.
      m_pressedRow = at.isValid() && at.column() == 0 ? at.row() : 0;
      m_pressedGrid = grid;
    } else {
      const int from = m_pressedRow;
      m_pressedRow = 0;
      // A move needs press and release on the same grid, a valid target row of at least 1 and a
      // different row; the custom grid moves its own rows, while the tax grid moves only while
      // enabled, through StrGrd_6_mc2RowMoved.
      if (m_pressedGrid == grid && from >= 1 && at.isValid() && at.row() >= 1 && at.row() != from) {
        if (grid == StrGrd_0_dy)
          MoveCustomRow(from, at.row());
        else if (grid->isEnabled())
          StrGrd_6_mc2RowMoved(from, at.row());
      }
    }
  }
  return FormDialog::eventFilter(watched, event);
}
