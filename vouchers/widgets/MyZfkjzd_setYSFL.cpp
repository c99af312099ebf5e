/*
 * Edits the rules that pair financial journal lines with budget journal lines, stored in the
 * database named by ZfkjzdSetDbName. LoadData reads rule heads, account groups and three
 * code-to-name lookups. FillList shows the heads in StrGrd_zy, a click shows that rule's lines in
 * StringGrid1, and FillGroups shows the groups in StrGrd_km. Add and Modify move m_state out of
 * Browse, which enables Save and Cancel; Save checks the grid through budgetrules::CheckRule,
 * writes with SaveRule and rereads the heads. Each picker writes readable text into a visible cell
 * and the raw code into a hidden column, and the hidden columns are what RowAt sends to the checks
 * and the save.
 */
#include "vouchers/widgets/MyZfkjzd_setYSFL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetError.h"
#include "shell/MyHelp.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "vouchers/PzSrLines.h"
#include "vouchers/widgets/MyZfkjzd_change.h"
#include "vouchers/widgets/MyZfkjzd_copy.h"
#include "vouchers/widgets/MyZfkjzd_setYSFL_je.h"

using budgetrules::EditorRow;
using budgetrules::RuleHead;

// Database name read by LoadData, ShowRuleLines, every save and delete, and every picker; it has
// to be set before the dialog is shown or reloaded.
QString ZfkjzdSetDbName;
// Guarded pointer to the open instance; the destructor clears it only when it points at that
// instance.
QPointer<TfrmZfkjzd_setYSFL> frmZfkjzd_setYSFL;

namespace {

// Shown when a picker is asked for while m_state is Browse.
const QString kNotInEdit = QStringLiteral("只有点击[增加]、或[修改]后才能操作！");
// Shown when a printable key is typed into a column whose value can only come from a picker.
const QString kPickHint = QStringLiteral("按F5 或双击 或回车，均可弹出子窗口以便选择科目。");

// Rules the editor added or modified in sky blue, the current cell in money green.
class RuleListDelegate : public QStyledItemDelegate {
 public:
  // The grid is also the delegate's parent, so the delegate is destroyed with the grid it reads.
  explicit RuleListDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

 protected:
  // Header cells (row 0 or column 0) keep the default look. The current cell is drawn green; a row
  // with a bh and an addMode other than "0" is drawn blue; every other cell is white.
  // StringGrid::cell takes the column first, then the row.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int row = index.row(), col = index.column();
    if (row < 1 || col < 1) return;
    if (m_grid->currentRow() == row && m_grid->currentColumn() == col)
      option->backgroundBrush = QColor(0xC0, 0xDC, 0xC0);
    else if (!m_grid->cell(TfrmZfkjzd_setYSFL::ListBh, row).isEmpty() &&
             m_grid->cell(TfrmZfkjzd_setYSFL::ListAddMode, row) != QLatin1String("0"))
      option->backgroundBrush = QColor(0xA6, 0xCA, 0xF0);
    else
      option->backgroundBrush = QColor(Qt::white);
  }

 private:
  // Not owned; the grid outlives the delegate because it is its parent.
  StringGrid* m_grid;
};

// These four columns get their values only from pickers: double-click and F5 open one, and typing
// in them only shows kPickHint.
bool IsPickColumn(int col) {
  return col == TfrmZfkjzd_setYSFL::ColKm || col == TfrmZfkjzd_setYSFL::ColKm2 ||
         col == TfrmZfkjzd_setYSFL::ColFz || col == TfrmZfkjzd_setYSFL::ColJe;
}

// A fresh item picker for one request.
TfrmSelect2* NewItemPicker(const Select2Request& request) {
  // The previous picker and its shared dataset are dropped before the new one is made, so
  // Select2Picked and Select2DataSet afterwards describe only this request.
  delete frmSelect2.data();
  CloseQuery(Select2DataSet, true);
  auto* picker = new TfrmSelect2;
  frmSelect2 = picker;
  SetSelect2Request(request);
  return picker;
}

}  // namespace

// Builds the widgets, layouts and signal connections, installs the key and mouse filters, then
// sets up the three grids through BuildGrids before sizing the window to the screen.
TfrmZfkjzd_setYSFL::TfrmZfkjzd_setYSFL(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmZfkjzd_setYSFL"));
  setWindowTitle(QStringLiteral("平行分录匹配规则的设置"));

  StrGrd_zy = named(new StringGrid(this), "StrGrd_zy");
  StrGrd_zy->setToolTip(QStringLiteral("双击可使得项目暂停、或取消暂停！"));
  StrGrd_zy->setItemDelegate(new RuleListDelegate(StrGrd_zy));
  edtFilter = namedEdit(this, "edtFilter", 40);

  pnlZY = named(new QFrame(this), "pnlZY");
  pnlZY->setFrameShape(QFrame::StyledPanel);
  edtZY = namedEdit(pnlZY, "edtZY", 120);
  edtZY_yes1 = namedEdit(pnlZY, "edtZY_yes1", 10);
  edtZY_yes1->setMaximumWidth(140);

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  // The side combo is a child of the grid's viewport, so the viewport-relative rectangle from
  // visualRect places it exactly over a cell; it stays hidden until ShowSideList.
  cmbJD = named(new QComboBox(StringGrid1->viewport()), "cmbJD");
  cmbJD->hide();

  btnAdd = namedButton(this, "btnAdd", QStringLiteral("增加"));
  btnDel = namedButton(this, "btnDel", QStringLiteral("删除"));
  btnModi = namedButton(this, "btnModi", QStringLiteral("修改"));
  btnSave = namedButton(this, "btnSave", QStringLiteral("保存&S"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("放弃&Z"));
  btnCopy = namedButton(this, "btnCopy", QStringLiteral("从另一账套复制"));
  btnChange = namedButton(this, "btnChange", QStringLiteral("行业切换"));
  btnHelp = namedButton(this, "btnHelp", QStringLiteral("匹配规则的说明"));

  chkKm =
      named(new QCheckBox(QStringLiteral("显示对等科目表（含义见下方的[匹配规则的说明]）"), this), "chkKm");
  grpKm = named(new QGroupBox(QStringLiteral("对等科目表"), this), "grpKm");
  StrGrd_km = named(new StringGrid(grpKm), "StrGrd_km");
  btnKmEdit = namedButton(grpKm, "btnKmEdit", QStringLiteral("编辑"));
  btnKmSave = namedButton(grpKm, "btnKmSave", QStringLiteral("保存"));
  btnKmCancel = namedButton(grpKm, "btnKmCancel", QStringLiteral("取消"));
  grpKm->hide();

  // With autoDefault off, Enter pressed in a grid or an edit does not trigger a push button; the
  // grids use Enter themselves.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

  // Layout: the rule list on the left; the entry texts, the groups and the
  // lines on the right.
  auto* left = new QVBoxLayout;
  left->addWidget(StrGrd_zy, 1);
  auto* filter = new QHBoxLayout;
  filter->addWidget(edtFilter);
  auto* filterHint =
      new QLabel(QStringLiteral("←在此录入后，左侧表格即过滤为 [摘要] 仅显示含有该内容的项目"), this);
  filterHint->setWordWrap(true);
  filter->addWidget(filterHint, 1);
  left->addLayout(filter);

  auto* zy = new QGridLayout(pnlZY);
  zy->addWidget(new QLabel(QStringLiteral("预算分录的摘要："), pnlZY), 0, 0);
  zy->addWidget(edtZY, 0, 1, 1, 2);
  zy->addWidget(new QLabel(QStringLiteral("财务摘要含有："), pnlZY), 1, 0);
  zy->addWidget(edtZY_yes1, 1, 1);
  auto* keyHint =
      new QLabel(QStringLiteral("←此项一般可以不填；若填，则表示匹配时除了下表中的分录要满足对应关系外，"
                                "财务凭证中起码要有一行的摘要必须含有该[关键摘要]"),
                 pnlZY);
  keyHint->setWordWrap(true);
  zy->addWidget(keyHint, 1, 2);
  zy->setColumnStretch(2, 1);

  auto* kmButtons = new QHBoxLayout;
  kmButtons->addStretch();
  kmButtons->addWidget(btnKmEdit);
  kmButtons->addWidget(btnKmSave);
  kmButtons->addWidget(btnKmCancel);
  auto* km = new QVBoxLayout(grpKm);
  km->addWidget(StrGrd_km, 1);
  km->addLayout(kmButtons);

  auto* red =
      new QLabel(QStringLiteral("▲下表中：在左右[分录]、[金额来源]栏按F5、或双击，可选择科目；Del可删除。"
                                "右上[对等科目]表的操作也类似。"),
                 this);
  red->setObjectName(QStringLiteral("lblHint"));
  red->setStyleSheet(QStringLiteral("color: red"));
  red->setWordWrap(true);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnAdd, btnDel, btnModi, btnSave, btnCancel}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {btnCopy, btnChange, btnHelp}) buttons->addWidget(b);

  auto* right = new QVBoxLayout;
  right->addWidget(pnlZY);
  right->addWidget(chkKm);
  right->addWidget(grpKm);
  right->addWidget(red);
  right->addWidget(StringGrid1, 1);
  right->addLayout(buttons);

  auto* body = new QHBoxLayout;
  body->addLayout(left, 2);
  body->addLayout(right, 5);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(6, 6, 6, 6);
  v->addWidget(titleLabel(this, QStringLiteral("平行分录匹配规则的设置")));
  v->addLayout(body, 1);

  // The list reacts to clicks by row only; the column clicked does not matter.
  connect(StrGrd_zy, &StringGrid::cellClicked, this, [this](int row, int) { StrGrd_zyClick(row); });
  connect(StrGrd_zy, &StringGrid::cellDoubleClicked, this, [this](int row, int) { StrGrd_zyDblClick(row); });
  connect(edtFilter, &QLineEdit::textChanged, this, [this] { edtFilterChange(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
  connect(btnChange, &QPushButton::clicked, this, [this] { btnChangeClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnKmEdit, &QPushButton::clicked, this, [this] { btnKmEditClick(); });
  connect(btnKmSave, &QPushButton::clicked, this, [this] { btnKmSaveClick(); });
  connect(btnKmCancel, &QPushButton::clicked, this, [this] { btnKmCancelClick(); });
  // The checkbox shows or hides the group box directly; FormShow makes the two agree again on
  // every show.
  connect(chkKm, &QCheckBox::toggled, grpKm, &QWidget::setVisible);
  // Both the current-cell change and a click call ShowSideList, so clicking the cell that is
  // already current still brings the combo back.
  connect(StringGrid1, &StringGrid::currentCellChanged, this, [this] { ShowSideList(); });
  connect(StringGrid1, &StringGrid::cellClicked, this, [this] { ShowSideList(); });
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this](int row, int col) {
    if (IsPickColumn(col)) LinesPick(row, col);
  });
  // activated fires only on a choice made by the user, not when ShowSideList fills the list or
  // sets its index.
  connect(cmbJD, &QComboBox::activated, this, [this](int index) { SideChosen(index); });
  connect(StrGrd_km, &StringGrid::cellClicked, this, [this](int row, int col) { GroupsClick(row, col); });
  // Double-click on a group cell picks an account only while the groups are in edit mode.
  connect(StrGrd_km, &StringGrid::cellDoubleClicked, this, [this](int row, int col) {
    if (m_kmEditing) GroupsPick(row, col);
  });
  // These filters route keys to LinesKey, GroupsKey and the combo's own navigation, and catch
  // mouse presses on the entry panel.
  StringGrid1->installEventFilter(this);
  StrGrd_km->installEventFilter(this);
  pnlZY->installEventFilter(this);
  cmbJD->installEventFilter(this);

  BuildGrids();
  resize(1000, 700);
  FitFormToScreen(this);
}

TfrmZfkjzd_setYSFL::~TfrmZfkjzd_setYSFL() {
  if (frmZfkjzd_setYSFL == this) frmZfkjzd_setYSFL = nullptr;
}

// The rule list has six columns; width 0 marks a column as hidden, so bh and addMode are kept but
// not shown.
void TfrmZfkjzd_setYSFL::BuildGrids() {
  StringGrid* z = StrGrd_zy;
  z->setColumnCount(6);
  z->setRowCount(2);
  z->setFixedRows(1);
  z->setFixedCols(1);
  const QStringList zt = {QStringLiteral("行号"),           QStringLiteral("预算分录的摘要"),
                          QStringLiteral("暂停"),           QStringLiteral("bh"),
                          QStringLiteral("财务摘要含有："), QStringLiteral("addMode")};
  const int zw[] = {40, 170, 40, 0, 110, 0};
  for (int c = 0; c < 6; ++c) {
    z->setCell(c, 0, zt[c]);
    if (zw[c] == 0)
      z->setColumnHidden(c, true);
    else
      z->setColWidth(c, zw[c]);
  }

  // The lines grid has two header rows: row 0 names the two sides, row 1 names each visible
  // column.
  StringGrid* g = StringGrid1;
  g->setColumnCount(ColCount);
  g->setRowCount(HeaderRows + LineRows);
  g->setFixedRows(HeaderRows);
  g->setFixedCols(1);
  g->setCell(ColNo, 0, QStringLiteral("行号"));
  g->setCell(ColKm, 0, QStringLiteral("财务分录"));
  g->setCell(ColKm2, 0, QStringLiteral("预算分录"));
  const QStringList row1 = {QString(),
                            QStringLiteral("方向"),
                            QStringLiteral("分录"),
                            QStringLiteral("方向"),
                            QStringLiteral("会计科目"),
                            QStringLiteral("辅助科目"),
                            QStringLiteral("金额来源")};
  for (int c = 0; c < row1.size(); ++c) g->setCell(c, 1, row1[c]);
  // Hidden names are assigned by position starting at ColBh, so ColCount - ColBh has to equal the
  // seven names here and the enum order has to match them.
  const QStringList hidden = {QStringLiteral("bh"),       QStringLiteral("kjdm"),  QStringLiteral("kjdm2"),
                              QStringLiteral("修改标记"), QStringLiteral("kjsx2"), QStringLiteral("fzdm1_2"),
                              QStringLiteral("xh")};
  for (int c = ColBh; c < ColCount; ++c) {
    g->setCell(c, 0, hidden[c - ColBh]);
    g->setColumnHidden(c, true);
  }
  // Seven widths cover columns 0 through ColJe, so ColJe has to be column 6.
  const int widths[] = {40, 50, 220, 50, 220, 110, 150};
  for (int c = 0; c <= ColJe; ++c) g->setColWidth(c, widths[c]);

  // Groups grid: column 0 numbers the rows and columns 1 to 6 each hold one account code.
  StringGrid* k = StrGrd_km;
  k->setColumnCount(7);
  k->setRowCount(1 + LineRows);
  k->setFixedRows(1);
  k->setFixedCols(1);
  for (int c = 1; c <= 6; ++c) {
    k->setCell(c, 0, QStringLiteral("科目") + QString::number(c));
    k->setColWidth(c, 90);
  }
  k->setColWidth(0, 40);
  k->setMinimumHeight(150);
  for (int r = 1; r <= LineRows; ++r) k->setCell(0, r, QString::number(r));
  FitGridToScreen(StrGrd_zy);
  FitGridToScreen(StringGrid1);
  FitGridToScreen(StrGrd_km);
}

// Syncs the group box with its checkbox, then rereads everything from the database.
void TfrmZfkjzd_setYSFL::FormShow() {
  grpKm->setVisible(chkKm->isChecked());
  ReloadAll();
}

// Deleting through data() on an empty QPointer passes null, which does nothing.
void TfrmZfkjzd_setYSFL::FormClose() {
  delete frmZfkjzd_copy.data();
  delete frmZfkjzd_change.data();
}

// Clears the three lookups, then reads heads and groups through budgetrules and fills the chart
// names (dm to mc), the leaf names and attributes (dm to mc and sx) and the item names (id to mc).
// Codes are trimmed here because every lookup uses trimmed keys. A database error stops the
// remaining queries, keeps what was already read and is reported; the query is closed in every
// case.
void TfrmZfkjzd_setYSFL::LoadData() {
  m_chartNames.clear();
  m_leafNames.clear();
  m_leafSx.clear();
  m_itemNames.clear();
  const QString db = ZfkjzdSetDbName;
  budgetrules::ReadRuleHeads(db, &m_heads);
  budgetrules::ReadGroups(db, &m_groups);
  DbQuery q;
  try {
    if (OpenQuery(q, db, QStringLiteral("select * from kjkmGL order by dm")))
      for (q->first(); !q->eof(); q->next())
        m_chartNames.insert(q->fieldByName(QStringLiteral("dm")).asString().trimmed(),
                            q->fieldByName(QStringLiteral("mc")).asString().trimmed());
    if (OpenQuery(q, db, QStringLiteral("select * from kjkmEndALL order by dm"), false, {}, {}, {}, {}, true))
      for (q->first(); !q->eof(); q->next()) {
        const QString dm = q->fieldByName(QStringLiteral("dm")).asString().trimmed();
        m_leafNames.insert(dm, q->fieldByName(QStringLiteral("mc")).asString().trimmed());
        m_leafSx.insert(dm, q->fieldByName(QStringLiteral("sx")).asString().trimmed());
      }
    if (OpenQuery(q, db, QStringLiteral("select id,mc from fzkmGL order by mc"), false, {}, {}, {}, {}, true))
      for (q->first(); !q->eof(); q->next())
        m_itemNames.insert(q->fieldByName(QStringLiteral("id")).asInteger(),
                           q->fieldByName(QStringLiteral("mc")).asString());
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
  }
  CloseQuery(q, true);
}

// LoadData runs first because FillList and FillGroups read m_heads and m_groups; selection, edit
// bh and group edit mode all return to their idle values.
void TfrmZfkjzd_setYSFL::ReloadAll() {
  LoadData();
  m_selBh = 0;
  m_editBh = 0;
  m_kmEditing = false;
  edtZY->clear();
  edtZY_yes1->clear();
  ClearLines();
  FillList();
  FillGroups();
  SetEditState(Browse);
}

// Browse enables Add, Delete, Modify, Copy and the filter and disables Save, Cancel and both entry
// texts; Adding and Modifying do the opposite. The group buttons depend only on m_kmEditing, so
// the group handlers call this with the unchanged m_state just to refresh them.
void TfrmZfkjzd_setYSFL::SetEditState(int state) {
  m_state = state;
  const bool browse = state == Browse;
  for (QWidget* w : std::initializer_list<QWidget*>{btnAdd, btnDel, btnModi, btnCopy, edtFilter})
    w->setEnabled(browse);
  for (QWidget* w : std::initializer_list<QWidget*>{btnSave, btnCancel, edtZY, edtZY_yes1})
    w->setEnabled(!browse);
  btnKmEdit->setEnabled(!m_kmEditing);
  btnKmSave->setEnabled(m_kmEditing);
  btnKmCancel->setEnabled(m_kmEditing);
  if (browse) cmbJD->hide();
}

// Shows only the heads that FilterRuleHeads keeps for the filter text, numbered 1 to n in that
// filtered order. At least two rows are kept so one empty data row exists below the fixed header:
// no heads gives 2 rows, three heads give 4. m_selBh is reset because row positions have changed.
void TfrmZfkjzd_setYSFL::FillList() {
  const QList<RuleHead> shown = budgetrules::FilterRuleHeads(m_heads, edtFilter->text());
  StringGrid* z = StrGrd_zy;
  z->clearRows();
  z->setRowCount(std::max<int>(2, int(shown.size()) + 1));
  for (int i = 0; i < shown.size(); ++i) {
    const RuleHead& h = shown[i];
    z->setRowTexts(i + 1, {QString::number(i + 1), h.zy0, h.pause ? QStringLiteral("暂停") : QString(),
                           QString::number(h.bh), h.zyYes1, QString::number(h.addMode)});
  }
  m_selBh = 0;
}

// Resets the lines grid to LineRows empty rows numbered 1 to LineRows and hides the side combo,
// which could otherwise stay over a cleared cell.
void TfrmZfkjzd_setYSFL::ClearLines() {
  cmbJD->hide();
  StringGrid* g = StringGrid1;
  g->clearRows();
  g->setRowCount(HeaderRows + LineRows);
  for (int r = 0; r < LineRows; ++r) g->setCell(ColNo, HeaderRows + r, QString::number(r + 1));
  g->scrollToTop();
}

// A known code is padded to 20 characters and followed by its name, for example "1001" plus 16
// spaces plus the name; an unknown code is returned alone. PickAmountSource relies on this
// 20-character width to read the code back.
QString TfrmZfkjzd_setYSFL::AccountCell(const QString& code) const {
  const auto it = m_chartNames.constFind(code);
  return it == m_chartNames.constEnd() ? code : code.leftJustified(20, QLatin1Char(' ')) + it.value();
}

// Shows the saved lines of rule bh; if they cannot be read the grid stays empty. The grid grows
// beyond LineRows when the rule has more lines. Visible cells get code plus name, the hidden
// columns get the raw codes that RowAt reads back. The budget side is filled only when kjdm2 is
// set; an unknown leaf gives attribute "0", and item id 0 gives an empty item name.
void TfrmZfkjzd_setYSFL::ShowRuleLines(int bh) {
  ClearLines();
  QList<BudgetRuleLine> lines;
  if (!budgetrules::ReadRuleLines(ZfkjzdSetDbName, bh, &lines)) return;
  StringGrid* g = StringGrid1;
  if (lines.size() > LineRows) {
    g->setRowCount(HeaderRows + int(lines.size()));
    for (int r = LineRows; r < lines.size(); ++r) g->setCell(ColNo, HeaderRows + r, QString::number(r + 1));
  }
  for (int i = 0; i < lines.size(); ++i) {
    const BudgetRuleLine& l = lines[i];
    const int row = HeaderRows + i;
    QStringList t(ColCount);
    t[ColNo] = QString::number(i + 1);
    t[ColJd] = l.jd;
    t[ColKm] = l.kjdm.isEmpty() ? QString() : AccountCell(l.kjdm);
    if (!l.kjdm2.isEmpty()) {
      t[ColJd2] = l.jd2;
      const auto leaf = m_leafNames.constFind(l.kjdm2);
      t[ColKm2] = leaf == m_leafNames.constEnd() ? l.kjdm2 : l.kjdm2 + QStringLiteral("  ") + leaf.value();
    }
    t[ColFz] = l.fzdm1_2 == 0 ? QString() : m_itemNames.value(l.fzdm1_2);
    t[ColJe] = l.je2Calc;
    t[ColBh] = QString::number(l.bh);
    t[ColKjdm] = l.kjdm;
    t[ColKjdm2] = l.kjdm2;
    t[ColKjsx2] = m_leafSx.value(l.kjdm2, QStringLiteral("0"));
    t[ColFzdm] = QString::number(l.fzdm1_2);
    t[ColXh] = QString::number(l.xh);
    g->setRowTexts(row, t);
  }
  g->scrollToTop();
}

// Clears the six code columns, grows the grid when there are more groups than LineRows (it never
// shrinks), then writes each group's codes; value() yields empty text for a group with fewer than
// six codes. The title is reset, dropping the name GroupsClick may have shown.
void TfrmZfkjzd_setYSFL::FillGroups() {
  StringGrid* k = StrGrd_km;
  for (int r = 1; r < k->rowCount(); ++r)
    for (int c = 1; c <= 6; ++c) k->setCell(c, r, QString());
  if (m_groups.size() > LineRows) {
    k->setRowCount(1 + int(m_groups.size()));
    for (int r = LineRows + 1; r < k->rowCount(); ++r) k->setCell(0, r, QString::number(r));
  }
  for (int i = 0; i < m_groups.size(); ++i)
    for (int c = 0; c < 6; ++c) k->setCell(c + 1, i + 1, m_groups[i].value(c));
  grpKm->setTitle(QStringLiteral("对等科目表"));
}

// Looks up bh in the rows now visible, so a rule hidden by the filter returns -1, which makes
// Delete and Modify refuse it. On success the row becomes current and m_selBh is set.
int TfrmZfkjzd_setYSFL::SelectRuleRow(int bh) {
  for (int r = 1; r < StrGrd_zy->rowCount(); ++r)
    if (StrGrd_zy->cell(ListBh, r) == QString::number(bh)) {
      StrGrd_zy->setCurrentCell(r, ListZy);
      m_selBh = bh;
      return r;
    }
  return -1;
}

// Codes come from the hidden columns, not the visible text. An empty or non-numeric item id
// converts to 0.
EditorRow TfrmZfkjzd_setYSFL::RowAt(int row) const {
  const StringGrid* g = StringGrid1;
  EditorRow r;
  r.label = g->cell(ColNo, row);
  r.jd = g->cell(ColJd, row).trimmed();
  r.kjdm = g->cell(ColKjdm, row).trimmed();
  r.jd2 = g->cell(ColJd2, row).trimmed();
  r.kjdm2 = g->cell(ColKjdm2, row).trimmed();
  r.itemName = g->cell(ColFz, row).trimmed();
  r.itemId = g->cell(ColFzdm, row).trimmed().toLongLong();
  r.je2Calc = g->cell(ColJe, row).trimmed();
  return r;
}

// Every data row is returned, blank ones included, so CheckRule sees the grid exactly as it
// stands.
QList<EditorRow> TfrmZfkjzd_setYSFL::Rows() const {
  QList<EditorRow> out;
  for (int r = HeaderRows; r < StringGrid1->rowCount(); ++r) out << RowAt(r);
  return out;
}

// Names of all loaded heads, not just the filtered ones, used for the duplicate-name check; while
// modifying, the rule being edited is left out so it may keep its own name.
QStringList TfrmZfkjzd_setYSFL::OtherNames() const {
  QStringList out;
  for (const RuleHead& h : m_heads)
    if (!(m_state == Modifying && h.bh == m_editBh)) out << h.zy0;
  return out;
}

// Puts "*" in the hidden mark column of a data row; header rows are never marked. btnSaveClick
// turns any mark into linesChanged.
void TfrmZfkjzd_setYSFL::MarkRow(int row) {
  if (row >= HeaderRows) StringGrid1->setCell(ColMark, row, QStringLiteral("*"));
}

// The rule list.

void TfrmZfkjzd_setYSFL::StrGrd_zyClick(int row) {
  // While adding or modifying, a list click would replace the lines being edited, so it is
  // refused.
  if (m_state != Browse) {
    ShowMessage(QStringLiteral("增加、修改时不要点击它！"));
    return;
  }
  const QString bh = StrGrd_zy->cell(ListBh, row);
  // Row 0 and the spare empty row have no bh.
  if (row < 1 || bh.isEmpty()) return;
  m_selBh = bh.toInt();
  edtZY->setText(StrGrd_zy->cell(ListZy, row));
  edtZY_yes1->setText(StrGrd_zy->cell(ListZyYes, row));
  ShowRuleLines(m_selBh);
}

// Toggles the pause state in any edit state: the new state is the opposite of what the row shows.
// The database is written first; the grid cell and m_heads change only on success, so refiltering
// keeps the new state. Example: a row showing the pause text gets pause = false and its cell is
// cleared.
void TfrmZfkjzd_setYSFL::StrGrd_zyDblClick(int row) {
  const QString bh = StrGrd_zy->cell(ListBh, row);
  if (row < 1 || bh.isEmpty()) return;
  const bool pause = StrGrd_zy->cell(ListPause, row) != QStringLiteral("暂停");
  QString error;
  if (!budgetrules::SetRulePaused(ZfkjzdSetDbName, bh.toInt(), pause, &error)) {
    ShowDbError(error, DbFilePath(ZfkjzdSetDbName));
    return;
  }
  StrGrd_zy->setCell(ListPause, row, pause ? QStringLiteral("暂停") : QString());
  for (RuleHead& h : m_heads)
    if (h.bh == bh.toInt()) h.pause = pause;
}

// The filter box is disabled outside Browse, and the guard keeps a rebuild from dropping the
// selection while editing.
void TfrmZfkjzd_setYSFL::edtFilterChange() {
  if (m_state != Browse) return;
  ClearLines();
  FillList();
}

// m_editBh is already 0 in Browse, so the save that follows sends bh 0 together with the Adding
// state.
void TfrmZfkjzd_setYSFL::btnAddClick() {
  edtZY->clear();
  edtZY_yes1->clear();
  ClearLines();
  SetEditState(Adding);
  edtZY->setFocus();
}

void TfrmZfkjzd_setYSFL::btnDelClick() {
  // The selected rule must still be visible in the list; a rule filtered out counts as not
  // selected.
  const int row = m_selBh > 0 ? SelectRuleRow(m_selBh) : -1;
  if (row < 0) {
    ShowMessage(QStringLiteral("请先点击选择左侧表格中要删除的项目！"));
    return;
  }
  if (!AskYesNo(QStringLiteral("确实要删除此项吗？\n\n") + StrGrd_zy->cell(ListZy, row))) return;
  QString error;
  if (!budgetrules::DeleteRule(ZfkjzdSetDbName, m_selBh, &error)) {
    ShowDbError(error, DbFilePath(ZfkjzdSetDbName));
    return;
  }
  // Heads are reread after the delete; FillList then resets m_selBh.
  budgetrules::ReadRuleHeads(ZfkjzdSetDbName, &m_heads);
  edtZY->clear();
  edtZY_yes1->clear();
  ClearLines();
  FillList();
  SetEditState(Browse);
}

void TfrmZfkjzd_setYSFL::btnModiClick() {
  // edtZY is filled only by a list click, so an empty entry text means no rule has been opened.
  // The lines already shown from that click are edited in place.
  if (edtZY->text().trimmed().isEmpty() || m_selBh <= 0 || SelectRuleRow(m_selBh) < 0) {
    ShowMessage(QStringLiteral("请先点击选择左侧表格中要修改的项目！"));
    return;
  }
  m_editBh = m_selBh;
  SetEditState(Modifying);
  edtZY->setFocus();
}

void TfrmZfkjzd_setYSFL::btnSaveClick() {
  if (m_state == Browse) return;
  // Text still inside an open cell editor is written to the grid first, so Rows() includes it.
  StringGrid1->commitEditor();
  const QList<EditorRow> rows = Rows();
  // A non-empty refusal text means the rule fails the check; it is shown and the dialog stays in
  // its edit state.
  const QString refusal = budgetrules::CheckRule(edtZY->text(), OtherNames(), rows, true);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  budgetrules::SaveRequest request;
  request.state = m_state;
  request.bh = m_editBh;
  request.zy0 = edtZY->text();
  request.zyYes1 = edtZY_yes1->text();
  request.rows = rows;
  request.linesChanged = false;
  // linesChanged is true when any row carries the mark set by MarkRow.
  for (int r = HeaderRows; r < StringGrid1->rowCount(); ++r)
    if (StringGrid1->cell(ColMark, r) == QLatin1String("*")) request.linesChanged = true;
  QString error;
  // SaveRule returns the rule's bh, or 0 on failure, in which case the error is shown and editing
  // continues.
  const int bh = budgetrules::SaveRule(ZfkjzdSetDbName, request, &error);
  if (bh == 0) {
    ShowDbError(error, DbFilePath(ZfkjzdSetDbName));
    return;
  }
  // After a save the heads are reread and the saved rule is shown and reselected, which also sets
  // m_selBh to it.
  budgetrules::ReadRuleHeads(ZfkjzdSetDbName, &m_heads);
  SetEditState(Browse);
  FillList();
  ShowRuleLines(bh);
  SelectRuleRow(bh);
  m_editBh = 0;
}

void TfrmZfkjzd_setYSFL::btnCancelClick() {
  if (m_state == Browse) return;
  if (!AskYesNo(QStringLiteral("确实不保存吗？"))) return;
  // Adding clears the entry texts; modifying restores them from the rule's list row, or clears
  // them if that row is not visible. The lines are cleared, not reloaded.
  if (m_state == Adding) {
    edtZY->clear();
    edtZY_yes1->clear();
  } else {
    const int row = SelectRuleRow(m_editBh);
    edtZY->setText(row < 0 ? QString() : StrGrd_zy->cell(ListZy, row));
    edtZY_yes1->setText(row < 0 ? QString() : StrGrd_zy->cell(ListZyYes, row));
  }
  ClearLines();
  m_editBh = 0;
  SetEditState(Browse);
}

// The copy dialog is created once and given the database name through a global. Only when
// ZfkjzdCopyDone is set is it deleted and the whole form reloaded, since the copy changed the
// stored rules.
void TfrmZfkjzd_setYSFL::btnCopyClick() {
  if (!frmZfkjzd_copy) frmZfkjzd_copy = new TfrmZfkjzd_copy(this);
  ZfkjzdCopyDbName = ZfkjzdSetDbName;
  frmZfkjzd_copy->exec();
  if (!ZfkjzdCopyDone) return;
  delete frmZfkjzd_copy.data();
  ReloadAll();
}

// Same pattern as the copy dialog, driven by ZfkjzdChangeDbName and ZfkjzdChangeDone.
void TfrmZfkjzd_setYSFL::btnChangeClick() {
  if (!frmZfkjzd_change) frmZfkjzd_change = new TfrmZfkjzd_change(this);
  ZfkjzdChangeDbName = ZfkjzdSetDbName;
  frmZfkjzd_change->exec();
  if (!ZfkjzdChangeDone) return;
  delete frmZfkjzd_change.data();
  ReloadAll();
}

void TfrmZfkjzd_setYSFL::btnHelpClick() { ShowHelp(511); }

// The lines grid.

void TfrmZfkjzd_setYSFL::ShowSideList() {
  // The combo appears only while editing, on a data row, in one of the two direction columns;
  // anything else hides it.
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  if (m_state == Browse || row < HeaderRows || (col != ColJd && col != ColJd2)) {
    cmbJD->hide();
    return;
  }
  // Refilling and setting the index emit no signals while blocked. The first direction column
  // offers three choices, the second two. findText returns -1 for a cell text not in the list,
  // which leaves nothing selected.
  const QSignalBlocker block(cmbJD);
  cmbJD->clear();
  cmbJD->addItems(col == ColJd
                      ? QStringList{QStringLiteral("借"), QStringLiteral("贷"), QStringLiteral("借或贷")}
                      : QStringList{QStringLiteral("借"), QStringLiteral("贷")});
  cmbJD->setCurrentIndex(cmbJD->findText(StringGrid1->cell(col, row)));
  cmbJD->setGeometry(StringGrid1->visualRect(StringGrid1->model()->index(row, col)));
  // Row and column are kept on the combo because the grid's current cell may move before a choice
  // arrives.
  cmbJD->setProperty("row", row);
  cmbJD->setProperty("col", col);
  cmbJD->show();
  cmbJD->setFocus();
}

// Writes the chosen text into the cell saved by ShowSideList and marks the row.
void TfrmZfkjzd_setYSFL::SideChosen(int index) {
  const int row = cmbJD->property("row").toInt(), col = cmbJD->property("col").toInt();
  if (m_state == Browse || index < 0 || row < HeaderRows) return;
  StringGrid1->setCell(col, row, cmbJD->itemText(index));
  MarkRow(row);
}

void TfrmZfkjzd_setYSFL::ClearCells(int row, int col) {
  StringGrid* g = StringGrid1;
  MarkRow(row);
  // Delete on the financial side clears its direction, text and code together so display and
  // hidden code stay in step.
  if (col == ColJd || col == ColKm) {
    g->setCell(ColJd, row, QString());
    g->setCell(ColKm, row, QString());
    g->setCell(ColKjdm, row, QString());
  } else if (col == ColJd2 || col == ColKm2) {
    for (int c : {int(ColJd2), int(ColKm2), int(ColKjdm2), int(ColFz), int(ColJe)})
      g->setCell(c, row, QString());
    g->setCell(ColKjsx2, row, QStringLiteral("0"));
    g->setCell(ColFzdm, row, QStringLiteral("0"));
  } else if (col == ColFz) {
    g->setCell(ColFz, row, QString());
    g->setCell(ColFzdm, row, QStringLiteral("0"));
  } else if (col == ColJe) {
    g->setCell(ColJe, row, QString());
  }
}

// Enter opens a picker only on an empty account cell while editing. Every other key marks the row
// first, navigation keys included. F5 always reaches LinesPick, which refuses in Browse; Delete
// clears only while editing; a printable key other than "." in a pick column only shows the hint.
// eventFilter swallows all non-navigation keys afterwards, so typing never edits a cell directly.
void TfrmZfkjzd_setYSFL::LinesKey(QKeyEvent* key) {
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  if (row < HeaderRows) return;
  if (isEnterKey(key->key())) {
    if (m_state != Browse && (col == ColKm || col == ColKm2) &&
        StringGrid1->cell(col, row).trimmed().isEmpty())
      LinesPick(row, col);
    return;
  }
  MarkRow(row);
  if (key->key() == Qt::Key_F5) {
    LinesPick(row, col);
  } else if (key->key() == Qt::Key_Delete) {
    if (m_state != Browse) ClearCells(row, col);
  } else if (IsPickColumn(col) && !key->text().isEmpty() && key->text().at(0).isPrint() &&
             key->text() != QLatin1String(".")) {
    ShowMessage(kPickHint);
  }
}

// Direction columns and hidden columns have no picker; their calls do nothing.
void TfrmZfkjzd_setYSFL::LinesPick(int row, int col) {
  if (m_state == Browse) {
    ShowMessage(kNotInEdit);
    return;
  }
  if (row < HeaderRows) return;
  if (col == ColKm)
    PickFinancialAccount(row);
  else if (col == ColKm2)
    PickBudgetAccount(row);
  else if (col == ColFz)
    PickBudgetItem(row);
  else if (col == ColJe)
    PickAmountSource(row);
}

// Opens the item picker on chart accounts with lb below 6 and returns the picked trimmed dm, or
// empty text when nothing was picked, no dataset exists or reading it fails. The financial column
// and the groups grid both use it.
QString TfrmZfkjzd_setYSFL::PickChartCode() {
  Select2Request accounts;
  accounts.mode = QStringLiteral("zfkjzd_km");
  accounts.dbName = ZfkjzdSetDbName;
  accounts.sql = QStringLiteral("SELECT * FROM kjkmGL where (lb<6)");
  accounts.codeField = QStringLiteral("dm");
  TfrmSelect2* picker = NewItemPicker(accounts);
  picker->exec();
  if (!Select2Picked || !Select2DataSet) return {};
  try {
    return Select2DataSet->fieldByName(QStringLiteral("dm")).asString().trimmed();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(ZfkjzdSetDbName));
    return {};
  }
}

// Display text and hidden code are written together.
void TfrmZfkjzd_setYSFL::PickFinancialAccount(int row) {
  const QString code = PickChartCode();
  if (code.isEmpty()) return;
  StringGrid1->setCell(ColKm, row, AccountCell(code));
  StringGrid1->setCell(ColKjdm, row, code);
  MarkRow(row);
}

// Uses the shared budget account form limited to lb above 6. A reload is forced whenever the
// database or filter differs from its last use, so a list cached for another caller is not shown.
// SelectKm2Picked is cleared first so an earlier pick is not taken as this one.
void TfrmZfkjzd_setYSFL::PickBudgetAccount(int row) {
  TfrmSelectKm2* picker = SelectKm2Form();
  const QString where = QStringLiteral(" Where (lb>6)");
  if (SelectKm2DbName != ZfkjzdSetDbName || SelectKm2Where != where) SelectKm2Reload = true;
  SelectKm2DbName = ZfkjzdSetDbName;
  SelectKm2Where = where;
  SelectKm2Picked = false;
  picker->exec();
  if (!SelectKm2Picked || !SelectKm2DataSet) return;
  try {
    jetdb::Dataset& d = *SelectKm2DataSet;
    const QString dm = d.fieldByName(QStringLiteral("dm")).asString().trimmed();
    StringGrid1->setCell(ColKm2, row,
                         dm + QStringLiteral("  ") + d.fieldByName(QStringLiteral("mc")).asString());
    StringGrid1->setCell(ColKjdm2, row, dm);
    // The attribute stored here decides whether PickBudgetItem allows an item for this row.
    StringGrid1->setCell(ColKjsx2, row, d.fieldByName(QStringLiteral("sx")).asString().trimmed());
    MarkRow(row);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(ZfkjzdSetDbName));
  }
}

// An item can be chosen only after a budget account with a non-empty attribute other than "0" has
// been picked in this row.
void TfrmZfkjzd_setYSFL::PickBudgetItem(int row) {
  const QString sx = StringGrid1->cell(ColKjsx2, row).trimmed();
  if (StringGrid1->cell(ColKjdm2, row).trimmed().isEmpty() || sx.isEmpty() || sx == QLatin1String("0")) {
    ShowMessage(QStringLiteral("预算分录对应行的会计科目必须已选择、且有属性才能选择[辅助科目]"));
    return;
  }
  Select2Request items;
  items.mode = QStringLiteral("zfkjzd_fz");
  items.dbName = ZfkjzdSetDbName;
  items.sql = QStringLiteral("SELECT * FROM fzkmGL_sx_1bh1kj");
  // The attribute selects the item class passed as param1.
  items.param1 = pzsr::ItemClassOfAttribute(sx);
  // Items reserved to another account stay out of the list.
  items.param2 = StringGrid1->cell(ColKjdm2, row).trimmed();
  items.classField = QStringLiteral("bh1");
  TfrmSelect2* picker = NewItemPicker(items);
  picker->exec();
  if (!Select2Picked || !Select2DataSet) return;
  try {
    StringGrid1->setCell(ColFz, row, Select2DataSet->fieldByName(QStringLiteral("mc")).asString());
    StringGrid1->setCell(ColFzdm, row, Select2DataSet->fieldByName(QStringLiteral("id")).asString());
    MarkRow(row);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(ZfkjzdSetDbName));
  }
}

// The rule so far is checked before the picker opens, and the row needs a budget account.
void TfrmZfkjzd_setYSFL::PickAmountSource(int row) {
  const QString refusal = budgetrules::CheckRule(edtZY->text(), OtherNames(), Rows(), false);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  if (StringGrid1->cell(ColKjdm2, row).trimmed().isEmpty()) {
    ShowMessage(QStringLiteral("预算分录的对应行必须有内容才能选择[金额来源]"));
    return;
  }
  // The choices are the rows that have a financial code, each as its visible text followed by its
  // direction in brackets.
  QStringList items;
  for (int r = HeaderRows; r < StringGrid1->rowCount(); ++r)
    if (!StringGrid1->cell(ColKjdm, r).trimmed().isEmpty())
      items << StringGrid1->cell(ColKm, r) + QStringLiteral("[") + StringGrid1->cell(ColJd, r) +
                   QStringLiteral("]");
  TfrmZfkjzd_setYSFL_je picker(this);
  picker.lblCaption->setText(QStringLiteral("请选择：[") + StringGrid1->cell(ColJd2, row) +
                             QStringLiteral("][") + StringGrid1->cell(ColKm2, row) +
                             QStringLiteral("]  的金额来源"));
  picker.SetItems(items);
  ZfkjzdJeConfirmed = false;
  picker.exec();
  // ZfkjzdJeConfirmed was cleared before exec, so only a confirmation made in this dialog counts.
  if (!ZfkjzdJeConfirmed) return;
  QStringList codes;
  // Each ticked choice is cut to its first 20 characters and trimmed to get the code back from
  // AccountCell's padding: "1001" padded to 20, then the name and "[借]", gives "1001". Codes are
  // joined with commas, for example "1001,1002".
  for (const QString& t : picker.TickedItems()) codes << t.left(20).trimmed();
  StringGrid1->setCell(ColJe, row, codes.join(QLatin1Char(',')));
  MarkRow(row);
}

// The groups grid.

bool TfrmZfkjzd_setYSFL::GroupsKey(QKeyEvent* key) {
  const int row = StrGrd_km->currentRow(), col = StrGrd_km->currentColumn();
  if (row < 1 || col < 1) return false;
  if (key->key() == Qt::Key_F5 || (isEnterKey(key->key()) && StrGrd_km->cell(col, row).trimmed().isEmpty())) {
    if (!m_kmEditing) {
      if (key->key() == Qt::Key_F5) ShowMessage(QStringLiteral("先点击[编辑]才可选择科目！"));
      return key->key() == Qt::Key_F5;
    }
    GroupsPick(row, col);
    return true;
  }
  if (key->key() == Qt::Key_Delete) {
    if (m_kmEditing) StrGrd_km->setCell(col, row, QString());
    return true;
  }
  return !key->text().isEmpty() && key->text().at(0).isPrint();
}

// Only the bare code is stored here, with no name.
void TfrmZfkjzd_setYSFL::GroupsPick(int row, int col) {
  if (row < 1 || col < 1) return;
  const QString code = PickChartCode();
  if (!code.isEmpty()) StrGrd_km->setCell(col, row, code);
}

// Outside edit mode, clicking a code shows it with its chart name in the box title; a code missing
// from the chart gets a message instead.
void TfrmZfkjzd_setYSFL::GroupsClick(int row, int col) {
  if (m_kmEditing || row < 1 || col < 1) return;
  const QString code = StrGrd_km->cell(col, row).trimmed();
  if (code.isEmpty()) return;
  const auto it = m_chartNames.constFind(code);
  if (it == m_chartNames.constEnd()) {
    ShowMessage(QStringLiteral("代码为：") + code + QStringLiteral("的科目不存在，请双击、或按F5重新选择！"));
    return;
  }
  grpKm->setTitle(QStringLiteral("对等科目表           [") + code + QStringLiteral(" ") + it.value() +
                  QStringLiteral("]"));
}

// Only the group edit flag changes; the rule edit state is passed back unchanged so SetEditState
// just refreshes the group buttons.
void TfrmZfkjzd_setYSFL::btnKmEditClick() {
  m_kmEditing = true;
  SetEditState(m_state);
  StrGrd_km->setFocus();
}

void TfrmZfkjzd_setYSFL::btnKmSaveClick() {
  // All rows are collected with six trimmed codes each, blank rows included.
  QList<QStringList> rows;
  for (int r = 1; r < StrGrd_km->rowCount(); ++r) {
    QStringList codes;
    for (int c = 1; c <= 6; ++c) codes << StrGrd_km->cell(c, r).trimmed();
    rows << codes;
  }
  int count = 0;
  // CheckGroups also reports how many leading rows to keep, and only those are saved.
  const QString refusal = budgetrules::CheckGroups(rows, &count);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  QString error;
  if (!budgetrules::SaveGroups(ZfkjzdSetDbName, rows.mid(0, count), &error)) {
    ShowDbError(error, DbFilePath(ZfkjzdSetDbName));
    return;
  }
  // Rereads the saved groups and leaves edit mode.
  btnKmCancelClick();
}

void TfrmZfkjzd_setYSFL::btnKmCancelClick() {
  // Rereading from the database throws away any unsaved edits in the grid.
  budgetrules::ReadGroups(ZfkjzdSetDbName, &m_groups);
  FillGroups();
  m_kmEditing = false;
  SetEditState(m_state);
}

bool TfrmZfkjzd_setYSFL::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == StringGrid1) {
      const int k = key->key();
      // Navigation keys and Escape go on to the grid after LinesKey; every other key is swallowed.
      const bool moves = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right ||
                         k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_PageUp ||
                         k == Qt::Key_PageDown || k == Qt::Key_Home || k == Qt::Key_End ||
                         k == Qt::Key_Escape;
      LinesKey(key);
      return !moves;
    }
    if (watched == StrGrd_km) return GroupsKey(key);
    if (watched == cmbJD) {
      // Moving on leaves the list and goes back to the grid.
      const int k = key->key();
      // Left, Right, Tab, Backtab, Enter and Escape leave the combo and return focus to the grid;
      // Up and Down stay with the combo so the user can change the choice.
      if (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Tab || k == Qt::Key_Backtab ||
          isEnterKey(k) || k == Qt::Key_Escape) {
        cmbJD->hide();
        StringGrid1->setFocus();
        // Left, Right, Tab and Backtab are sent again to the grid so the move still happens; Enter
        // and Escape are not.
        if (k != Qt::Key_Escape && !isEnterKey(k)) {
          QKeyEvent copy(QEvent::KeyPress, k, key->modifiers());
          QCoreApplication::sendEvent(StringGrid1, &copy);
        }
        return true;
      }
    }
  }
  // In Browse a press on the entry panel is swallowed and explains that Add or Modify must come
  // first.
  if (event->type() == QEvent::MouseButtonPress && watched == pnlZY && m_state == Browse) {
    ShowMessage(QStringLiteral("只有点击[增加]、或[修改]后才能录入！"));
    return true;
  }
  return FormDialog::eventFilter(watched, event);
}
