#include "ledgersetup/MyJcYe3.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyZtUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/MyJcYe3_fz.h"
#include "ledgersetup/MyScNcYe2.h"
#include "ledgersetup/MyXlsToGrd2YE.h"
#include "ledgersetup/OpeningBalances.h"
#include "platform/db/JetError.h"
#include "shell/MyCalc.h"
#include "shell/MyMainFrame.h"
#include "shell/MyZt_search.h"
#include "shell/TileWindows.h"

using namespace opening;

namespace {

const char* const kNeedSet = "请先选择一个账套！";

// The grid's cells as the widget-free routines read them.
class GridCells : public Cells {
 public:
  explicit GridCells(StringGrid* g) : m_g(g) {}
  int rowCount() const override { return m_g->rowCount(); }
  void setRowCount(int rows) override { m_g->setRowCount(rows); }
  QString cell(int col, int row) const override { return m_g->cell(col, row); }
  void setCell(int col, int row, const QString& text) override { m_g->setCell(col, row, text); }

 private:
  StringGrid* m_g;
};

bool isAmountCol(int col) { return col >= ColYear && col <= ColMonth; }

}  // namespace

// Amount cells and the difference column: shown figures, colours, and the
// cell editor whose keys the window filters.
class OpeningAmountDelegate : public QStyledItemDelegate {
 public:
  OpeningAmountDelegate(TfrmJcYe3* form, StringGrid* grid)
      : QStyledItemDelegate(grid), m_form(form), m_grid(grid), m_search(form->edtSearch) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->setObjectName(QStringLiteral("StringGrid1Editor"));
      e->installEventFilter(m_form);
    }
    return w;
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // Pasted text is read as the figure it means; text that is none, or a
    // figure that would not be kept, leaves the cell as it was.
    auto* e = qobject_cast<QLineEdit*>(editor);
    QString figure;
    if (e && isAmountCol(index.column()) && !AcceptFigureText(e->text(), 2, true, &figure)) return;
    if (e && isAmountCol(index.column()))
      model->setData(index, figure, Qt::EditRole);
    else
      QStyledItemDelegate::setModelData(editor, model, index);
    Q_EMIT m_grid->cellEdited(index.column(), index.row(), index.data(Qt::DisplayRole).toString());
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int col = index.column(), row = index.row();
    const QPalette& pal = m_grid->palette();
    const QColor face = pal.color(QPalette::Button);
    QColor bg = pal.color(QPalette::Window);
    QColor fg = Qt::black;
    if (isAmountCol(col) && row >= 2) {
      option->text = ShownAmount(option->text);
      option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
      GridCells cells(m_grid);
      if (row < FirstAccountRow) {
        bg = face;
        fg = Qt::blue;
      } else if (!IsLeaf(cells, row)) {
        bg = face;
        fg = face;
      } else if (HasAttribute(cells, row)) {
        bg = face;
      } else {
        bg = Qt::white;
      }
    } else if (col == ColDiff && row >= 2) {
      option->text = ShownAmount(option->text);
      bg = option->text.isEmpty() ? face : QColor(Qt::red);
      option->displayAlignment = Qt::AlignCenter;
    } else if (row < FirstAccountRow) {
      bg = face;
    }
    const QString search = m_search ? m_search->text().trimmed() : QString();
    if (!search.isEmpty() && row >= 2 && col >= 1 && col <= ColMonth) {
      QString shown = option->text;
      if (isAmountCol(col)) shown.remove(u',');
      if (shown.contains(search, Qt::CaseInsensitive)) bg = kMoneyGreen;
    }
    option->backgroundBrush = bg;
    option->palette.setColor(QPalette::Text, fg);
    option->palette.setColor(QPalette::HighlightedText,
                             fg == face ? face : pal.color(QPalette::HighlightedText));
  }

 private:
  TfrmJcYe3* m_form;
  StringGrid* m_grid;
  // The grid may still paint while the dialog is being torn down, after the
  // form's own members are gone; the search box is reached through a guard.
  QPointer<QLineEdit> m_search;
};

TfrmJcYe3::TfrmJcYe3(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmJcYe3"));
  setWindowTitle(QStringLiteral("录入初始余额"));
  lblTitle = namedLabel(this, "lblTitle", QStringLiteral("录入初始余额"));
  cmbZT = named(new QComboBox(this), "cmbZT");
  cmbZT->setMinimumWidth(220);
  pnlZT_filter = namedButton(this, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setFixedWidth(32);
  lblYM = namedLabel(this, "lblYM");
  lblSearch = namedLabel(this, "lblSearch", QStringLiteral("查找内容："));
  edtSearch = namedEdit(this, "edtSearch", 40);
  edtSearch->setFixedWidth(160);
  lblCalc = namedLabel(this, "lblCalc");
  lblMemo1 = namedLabel(this, "lblMemo1");
  lblF5 = namedLabel(this, "lblF5");
  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  btnFrmGS = namedButton(this, "btnFrmGS", QStringLiteral("查看导入格式"));
  btnFrmXLS = namedButton(this, "btnFrmXLS", QStringLiteral("从Excel导入"));
  btnToXLS = namedButton(this, "btnToXLS", QStringLiteral("导出到Excel"));
  btnFetchFrmXLS = namedButton(this, "btnFetchFrmXLS", QStringLiteral("取 Excel 局部数"));
  btnDisp = namedButton(this, "btnDisp", QStringLiteral("查看汇总表"));
  btnB_S = namedButton(this, "btnB_S", QStringLiteral("查看负债表"));
  btnCheck = namedButton(this, "btnCheck", QStringLiteral("全面检测"));
  btnSave = namedButton(this, "btnSave", QStringLiteral("保存&S"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  for (QPushButton* b :
       {btnFrmGS, btnFrmXLS, btnFetchFrmXLS, btnToXLS, btnDisp, btnB_S, btnCheck, btnSave, btnClose})
    b->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(lblTitle);
  top->addSpacing(20);
  top->addWidget(cmbZT);
  top->addWidget(pnlZT_filter);
  top->addWidget(lblYM);
  top->addStretch();
  auto* hints = new QHBoxLayout;
  hints->addWidget(lblSearch);
  hints->addWidget(edtSearch);
  hints->addSpacing(10);
  hints->addWidget(lblCalc);
  hints->addStretch();
  auto* hints2 = new QHBoxLayout;
  hints2->addWidget(lblMemo1);
  hints2->addStretch();
  hints2->addWidget(lblF5);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnFrmGS);
  bottom->addWidget(btnFrmXLS);
  bottom->addWidget(btnFetchFrmXLS);
  bottom->addWidget(btnToXLS);
  bottom->addWidget(btnDisp);
  bottom->addWidget(btnB_S);
  bottom->addStretch();
  bottom->addWidget(btnCheck);
  bottom->addWidget(btnSave);
  bottom->addWidget(btnClose);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(5, 5, 5, 8);
  main->addLayout(top);
  main->addLayout(hints);
  main->addLayout(hints2);
  main->addWidget(StringGrid1, 1);
  main->addLayout(bottom);

  StringGrid1->setColumnCount(ColumnCount);
  StringGrid1->setRowCount(FirstAccountRow + 1);
  StringGrid1->setFixedRows(FirstAccountRow);
  // The titles and the three total rows stay in sight while the accounts scroll.
  StringGrid1->setFixedRowsFrozen(true);
  StringGrid1->setFixedCols(1);
  auto* delegate = new OpeningAmountDelegate(this, StringGrid1);
  for (int c = ColYear; c <= ColMonth; ++c) StringGrid1->setItemDelegateForColumn(c, delegate);
  StringGrid1->setItemDelegateForColumn(ColDiff, delegate);
  StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed);
  StringGrid1->installEventFilter(this);
  StringGrid1->viewport()->installEventFilter(this);
  edtSearch->installEventFilter(this);

  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  connect(pnlZT_filter, &QPushButton::clicked, this, &TfrmJcYe3::pnlZT_filterClick);
  connect(edtSearch, &QLineEdit::textChanged, this, [this] { edtSearchChange(); });
  connect(btnToXLS, &QPushButton::clicked, this, &TfrmJcYe3::btnToXLSClick);
  connect(btnFrmGS, &QPushButton::clicked, this, &TfrmJcYe3::btnFrmGSClick);
  connect(btnFrmXLS, &QPushButton::clicked, this, &TfrmJcYe3::btnFrmXLSClick);
  connect(btnFetchFrmXLS, &QPushButton::clicked, this, &TfrmJcYe3::btnFetchFrmXLSClick);
  connect(btnDisp, &QPushButton::clicked, this, &TfrmJcYe3::btnDispClick);
  connect(btnB_S, &QPushButton::clicked, this, &TfrmJcYe3::btnB_SClick);
  connect(btnCheck, &QPushButton::clicked, this, &TfrmJcYe3::btnCheckClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmJcYe3::btnSaveClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  connect(StringGrid1, &StringGrid::cellEdited, this, &TfrmJcYe3::StringGrid1SetEditText);
  connect(StringGrid1, &StringGrid::currentCellChanged, this,
          [this](int row, int col, int oldRow, int oldCol) {
            // Only the amount cells of the account rows take the cursor.
            if (row < 0 || col < 0) return;
            const bool ok = row >= FirstAccountRow && isAmountCol(col) && StringGrid1->colWidth(col) > 0;
            if (!ok && oldRow >= 0 && oldCol >= 0) {
              QSignalBlocker b(StringGrid1);
              StringGrid1->setCurrentCell(oldRow, oldCol);
            }
          });
  connect(StringGrid1, &StringGrid::cellClicked, this, [this](int row, int col) {
    if (row < FirstAccountRow || !isAmountCol(col)) return;
    m_editing = true;
    StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::CurrentChanged |
                                 QAbstractItemView::SelectedClicked);
    static_cast<QAbstractItemView*>(StringGrid1)->edit(StringGrid1->currentIndex());
  });
  FormCreate();
}

TfrmJcYe3::~TfrmJcYe3() {
  // An open cell editor commits while the grid is torn down; by then this
  // window is no longer one to hand the figure to.
  StringGrid1->disconnect(this);
  FormClose();
}

bool TfrmJcYe3::HasAccountSets() const { return cmbZT->count() > 0; }

void TfrmJcYe3::FormCreate() {
  for (QLabel* l : {lblTitle, lblYM, lblSearch, lblCalc, lblMemo1, lblF5})
    l->setStyleSheet(QStringLiteral("color: rgb(128, 128, 0);"));
  QFont f = lblTitle->font();
  f.setPointSizeF(f.pointSizeF() * 1.4);
  f.setBold(true);
  lblTitle->setFont(f);
  edtSearch->setStyleSheet(QStringLiteral("color: red;"));
  StringGrid1->setToolTip(QString());
  lblYM->clear();
  lblCalc->setText(QStringLiteral("△在单元格里按等号键可调出计算器"));
  lblMemo1->setText(
      QStringLiteral("△以下只有白色区域才可录入；灰色表示非末级或有属性；非末级科目不显示数据；粘贴无效"));
  lblF5->setText(QStringLiteral("△在有属性的行，双击、或按F5，可以弹出子窗口以录入辅助科目初始余额"));
  resize(1000, 680);
  setMinimumSize(1000, 680);
  LayoutOpeningGrid();
  FitFormToScreen(this);
}

void TfrmJcYe3::FormShow() {
  ClearCurrentSet();
  FillAccountSetCombo(m_sets, cmbZT, false);
  cmbZT->setCurrentIndex(-1);
  LayoutOpeningGrid();
  ClearOpeningGrid();
  pnlZT_filter->setVisible(cmbZT->count() >= 5);
  if (cmbZT->count() == 1) {
    cmbZT->setCurrentIndex(0);
  } else {
    const int d = m_sets && m_sets->isOpen() ? DefaultAccountSetIndexCombo(m_sets, cmbZT) : -1;
    if (d < 0) return;
    cmbZT->setCurrentIndex(d);
  }
  cmbZTSelect();
}

void TfrmJcYe3::FormClose() {
  CloseQuery(m_sets, true);
  CloseQuery(m_accounts, true);
  CloseQuery(m_sums, true);
  if (frmCalc && frmCalc->parent() == this) delete frmCalc.data();
}

void TfrmJcYe3::done(int result) {
  if (!CanClose()) return;
  FormDialog::done(result);
}

bool TfrmJcYe3::CanClose() {
  GridCells g(StringGrid1);
  if (m_dbName.isEmpty() || !AnyMarked(g)) return true;
  return !AskYesNo(QStringLiteral("你已经录入了数据，是否先保存？"));
}

void TfrmJcYe3::ClearCurrentSet() {
  m_dbName.clear();
  m_setName.clear();
  m_year = m_month = 0;
  CloseQuery(m_accounts, true);
  CloseQuery(m_sums, true);
}

bool TfrmJcYe3::NeedSet() {
  if (!m_dbName.isEmpty()) return true;
  ShowMessage(QString::fromUtf8(kNeedSet));
  return false;
}

void TfrmJcYe3::cmbZTSelect() {
  ClearCurrentSet();
  const QString name = cmbZT->currentText().trimmed();
  if (name.isEmpty() || !m_sets || !LocateAccountSet(m_sets, name)) return;
  QString db;
  try {
    db = m_sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
    m_year = int(m_sets->fieldByName(QStringLiteral("beginYear")).asInteger());
    m_month = int(m_sets->fieldByName(QStringLiteral("beginMonth")).asInteger());
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
    return;
  }
  if (!AccountSetDbExists(db, true)) {
    m_year = m_month = 0;
    return;
  }
  m_dbName = db;
  m_setName = name;
  lblYM->setText(QStringLiteral("△启用年月：%1年%2月").arg(m_year).arg(m_month));
  ClearOpeningGrid();
  LayoutOpeningGrid();
  Reload();
  DbQuery dup;
  if (OpenQuery(dup, m_dbName, DuplicateRowsSql(m_year)) && !dup->isEmpty())
    ShowMessage(QStringLiteral("系统监测出因更改属性而导致的数据不一致现象，\r\r如：代码为 [") +
                dup->fieldByName(QStringLiteral("kjdm")).asString() + QStringLiteral("] 的会计科目") +
                QStringLiteral("\r\r") + QStringLiteral("请先去运行 [日常业务－凭证检查]，并按其提示处理！"));
  CloseQuery(dup, true);
}

void TfrmJcYe3::pnlZT_filterClick() {
  ClearCurrentSet();
  FillAccountSetCombo(m_sets, cmbZT, true);
  ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
  if (cmbZT->count() > 0 && cmbZT->currentIndex() >= 0) cmbZTSelect();
  cmbZT->setFocus();
}

void TfrmJcYe3::OpenOpeningQueries() {
  if (m_dbName.isEmpty()) return;
  // The grid is filled only from two open queries; a failure has shown its error.
  if (!OpenQuery(m_accounts, m_dbName, AccountsSql(), false, {}, {}, {}, {}, true)) return;
  if (!OpenQuery(m_sums, m_dbName, StartSumsSql(m_year, m_month), false, {}, {}, {}, {}, true)) return;
}

void TfrmJcYe3::LayoutOpeningGrid() {
  StringGrid* g = StringGrid1;
  const QString y = m_dbName.isEmpty() ? QString() : QString::number(m_year) + QStringLiteral("年");
  const QString ym = m_dbName.isEmpty() ? QString() : y + QString::number(m_month) + QStringLiteral("月");
  const QStringList row0{QStringLiteral("行号"),
                         QString(),
                         QStringLiteral("会计科目"),
                         QStringLiteral("余额"),
                         QStringLiteral("是否"),
                         QStringLiteral("属性 "),
                         y,
                         ym,
                         ym,
                         ym,
                         QString(),
                         QStringLiteral("差额"),
                         QStringLiteral("修改标记"),
                         QString(),
                         QStringLiteral("kjsx")};
  const QStringList row1{QString(),
                         QStringLiteral("代码"),
                         QStringLiteral("名称"),
                         QStringLiteral("方向"),
                         QStringLiteral("末级"),
                         QString(),
                         QStringLiteral("年初余额"),
                         QStringLiteral("月初借方累计"),
                         QStringLiteral("月初贷方累计"),
                         QStringLiteral("月初余额")};
  g->setRowTexts(0, row0);
  g->setRowTexts(1, row1);
  g->setCell(1, 2, QStringLiteral("余额方向为借方的科目合计"));
  g->setCell(1, 3, QStringLiteral("余额方向为贷方的科目合计"));
  g->setCell(1, 4, m_month > 1 ? QStringLiteral("年初借贷差、月初借贷差") : QStringLiteral("年初借贷差"));
  for (int r = 2; r <= 4; ++r) {
    g->setCell(3, r, QStringLiteral("→"));
    g->setSpan(r, 1, 1, 2);
  }
  const bool one = m_month <= 1;
  // Row number, side and leaf mark are wider than designed so that their two-character captions fit.
  const int widths[ColumnCount] = {40,
                                   one ? 125 : 95,
                                   one ? 255 : 155,
                                   40,
                                   40,
                                   one ? 100 : 65,
                                   one ? 155 : 120,
                                   one ? 0 : 120,
                                   one ? 0 : 120,
                                   one ? 0 : 120,
                                   0,
                                   65,
                                   0,
                                   0,
                                   0};
  for (int c = 0; c < ColumnCount; ++c) g->setColWidth(c, widths[c]);
  for (int r = 0; r < g->rowCount(); ++r) g->setRowHeight(r, 30);
  g->verticalHeader()->setDefaultSectionSize(30);
  FitGridToScreen(g);
}

void TfrmJcYe3::ClearOpeningGrid() {
  GridCells cells(StringGrid1);
  ClearRows(cells);
  if (!edtSearch->text().isEmpty()) edtSearch->clear();
}

void TfrmJcYe3::FillOpeningGrid() {
  if (!m_accounts || !m_accounts->isOpen() || !m_sums || !m_sums->isOpen() || m_dbName.isEmpty()) return;
  StringGrid1->hide();
  m_filling = true;
  GridCells cells(StringGrid1);
  FillRows(cells, *m_accounts, *m_sums, m_month);
  for (int r = FirstAccountRow; r < StringGrid1->rowCount(); ++r) StringGrid1->setRowHeight(r, 30);
  m_filling = false;
  StringGrid1->show();
  if (StringGrid1->rowCount() > FirstAccountRow) StringGrid1->setCurrentCell(FirstAccountRow, ColYear);
}

void TfrmJcYe3::Reload() {
  OpenOpeningQueries();
  ClearOpeningGrid();
  FillOpeningGrid();
}

void TfrmJcYe3::edtSearchChange() {
  if (m_dbName.isEmpty()) {
    if (!edtSearch->text().isEmpty()) ShowMessage(QStringLiteral("请先选择一个有效账套！"));
    return;
  }
  const QString t = edtSearch->text().trimmed();
  for (int r = FirstAccountRow; r < StringGrid1->rowCount(); ++r) {
    const bool hit = t.isEmpty() || StringGrid1->cell(ColCode, r).contains(t, Qt::CaseInsensitive) ||
                     StringGrid1->cell(ColName, r).contains(t, Qt::CaseInsensitive);
    StringGrid1->setRowHidden(r, !hit);
  }
  StringGrid1->viewport()->update();
}

void TfrmJcYe3::btnToXLSClick() {
  if (!NeedSet()) return;
  ShowMessage(QStringLiteral(
      "请按以下操作：\n\n　　点击　[查看汇总表]\n\n--->选择：辅助科目\n\n--->点击：账套名称\n\n"
      "--->勾选：显示启用月月初数据\n\n--->点击：导出到 Excel"));
}

void TfrmJcYe3::btnB_SClick() {
  ShowMessage(
      QStringLiteral("请按以下操作：\n\n　　退出本处，进入【日常业务－－期末处理】，\n\n--->"
                     "选择本账套，并在其右侧年月处输入：启用年、月，\n\n"
                     "--->点击【开始】，即可生成启用年、月的资产负债表，并按提示查看，\n\n"
                     "--->可多次往复，即：发现有误时可再去输入初余后，再去运行期末处理。"));
}

bool TfrmJcYe3::CheckOpeningBalances() {
  if (!NeedSet()) return false;
  GridCells cells(StringGrid1);
  ProfitReceivers profits;
  if (m_month > 1) {
    try {
      profits = ReadProfitAccounts(m_dbName);
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(m_dbName));
      return false;
    }
  }
  return CheckRows(cells, m_month, !m_sums || m_sums->isEmpty(), profits.profits, profits.closing);
}

void TfrmJcYe3::btnCheckClick() {
  if (CheckOpeningBalances()) ShowMessage(QStringLiteral("数据正确！"));
}

void TfrmJcYe3::btnSaveClick() {
  if (!NeedSet()) return;
  GridCells cells(StringGrid1);
  if (!m_accounts || m_accounts->isEmpty()) {
    ShowMessage(QStringLiteral("没有任何会计科目，无法保存！"));
    return;
  }
  if (!AnyMarked(cells)) {
    ShowMessage(QStringLiteral("没有修改，不必保存！"));
    return;
  }
  for (int r = FirstAccountRow; r < StringGrid1->rowCount(); ++r) {
    if (!IsAccountRow(cells, r) || cells.cell(ColDiff, r).isEmpty() || HasAttribute(cells, r)) continue;
    const QString q = QStringLiteral("第 ") + cells.cell(0, r).trimmed() + QStringLiteral(" 行的科目：") +
                      cells.cell(ColCode, r).trimmed() + QStringLiteral(" ") +
                      cells.cell(ColName, r).trimmed() + QStringLiteral(" 不平！　必须满足以下等式：") +
                      QStringLiteral("\r\r") +
                      IdentityText(cells.cell(ColSide, r) != QStringLiteral("借"), m_month) +
                      QStringLiteral("\r\r\r") + QStringLiteral("仍然先保存吗？");
    if (!AskYesNo(q)) return;
    break;
  }
  try {
    SaveRows(m_dbName, m_year, m_month, MarkedRows(cells, m_month));
  } catch (const jetdb::Error& e) {
    // Nothing was kept; the marks stay so that the user can save again.
    ShowDbError(e.message(), DbFilePath(m_dbName));
    return;
  }
  Reload();
  ShowMessage(QStringLiteral("保存完毕"));
}

void TfrmJcYe3::StringGrid1SetEditText(int ACol, int ARow, const QString&) {
  if (m_filling || m_dbName.isEmpty() || ARow < FirstAccountRow || !isAmountCol(ACol)) return;
  GridCells cells(StringGrid1);
  CellEdited(cells, ACol, ARow, m_month);
}

QString TfrmJcYe3::RowText(int row) const {
  return QStringLiteral("本行科目：") + StringGrid1->cell(ColCode, row) + QStringLiteral(" ") +
         StringGrid1->cell(ColName, row).trimmed();
}

void TfrmJcYe3::MarkRow(int row) {
  GridCells cells(StringGrid1);
  if (IsAccountRow(cells, row) && IsLeaf(cells, row) && !HasAttribute(cells, row))
    StringGrid1->setCell(ColMark, row, QStringLiteral("*"));
}

bool TfrmJcYe3::eventFilter(QObject* watched, QEvent* event) {
  auto* editor = qobject_cast<QLineEdit*>(watched);
  if (editor && editor->objectName() != QLatin1String("StringGrid1Editor")) editor = nullptr;
  if (watched == edtSearch && event->type() == QEvent::FocusIn) {
    m_editing = false;
    StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed);
  }
  if (watched == StringGrid1 && event->type() == QEvent::FocusIn) ActivateFirstKeyboardLayout();
  if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // A double click is F5.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    StringGrid1KeyDown(&f5, nullptr);
    return true;
  }
  if ((watched == StringGrid1 || editor) && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (StringGrid1KeyDown(k, editor)) return true;
    if (StringGrid1KeyPress(k, editor)) return true;
  }
  return FormDialog::eventFilter(watched, event);
}

bool TfrmJcYe3::StringGrid1KeyDown(QKeyEvent* event, QLineEdit* editor) {
  const int key = event->key();
  if (key != Qt::Key_F5 && key != Qt::Key_Delete && !isEnterKey(key)) return false;
  if (!NeedSet()) return true;
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  GridCells cells(StringGrid1);
  if (!IsAccountRow(cells, row)) return true;
  if (isEnterKey(key)) {
    if (editor) {
      // The editor's own handling commits the text first (queued); the move follows it.
      QTimer::singleShot(0, this, [this] { EnterMove(nullptr); });
      return true;
    }
    EnterMove(nullptr);
    return true;
  }
  if (key == Qt::Key_Delete) {
    if (!isAmountCol(col)) return true;
    if (!IsLeaf(cells, row)) {
      ShowMessage(RowText(row) + QStringLiteral("\r\r") +
                  QStringLiteral("不是末级的科目，不能更改！系统将自动汇总（但不会显示）！"));
      return true;
    }
    if (HasAttribute(cells, row)) {
      ShowMessage(RowText(row) + QStringLiteral("\r\r") +
                  QStringLiteral("有属性，不能直接录入，请按 F5 或 双击，然后在弹出的窗口里录入！"));
      return true;
    }
    MarkRow(row);
    return false;
  }
  // F5
  if (!IsLeaf(cells, row)) {
    ShowMessage(RowText(row) + QStringLiteral("\r\r") +
                QStringLiteral("不是末级的科目，不能录入！系统将自动汇总（但不会显示）！") +
                QStringLiteral("\r\r") + QStringLiteral("只能录入到最后一级科目去！"));
  } else if (!HasAttribute(cells, row)) {
    ShowMessage(RowText(row) + QStringLiteral("\r\r") + QStringLiteral("没有属性，可以直接录入。") +
                QStringLiteral("\r\r") + QStringLiteral("只有在有属性的行双击、或按F5，") +
                QStringLiteral("\r") + QStringLiteral("才会弹出子窗口以录入辅助科目的初始余额。"));
  } else {
    ShowItemWindow(row);
  }
  return true;
}

bool TfrmJcYe3::StringGrid1KeyPress(QKeyEvent* event, QLineEdit* editor) {
  const QString text = event->text();
  if (text.size() != 1 || event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab) return false;
  QChar ch = text.at(0);
  // Cursor keys and other keys without a character pass as they are.
  if (ch.unicode() < 32 && ch != QChar(8)) return false;
  if (!NeedSet()) return true;
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  GridCells cells(StringGrid1);
  const bool allowed =
      ch == QChar(8) || ch == QChar(127) || ch == u'-' || ch == u'.' || ch == u'=' || ch.isDigit();
  if (!allowed || !isAmountCol(col) || !IsAccountRow(cells, row)) return true;
  const QString rowText = RowText(row);
  const QString attrMessage =
      QStringLiteral("有属性，不能直接录入，请按 F5 或 双击，然后在弹出的窗口里录入！");
  if (!IsLeaf(cells, row)) {
    if (ch == QChar(8))
      ShowMessage(rowText + QStringLiteral("\r\r") +
                  QStringLiteral("不是末级的科目，不能更改！系统将自动汇总（但不会显示）！"));
    else if (ch != QChar(127))
      ShowMessage(rowText + QStringLiteral("\r\r") +
                  QStringLiteral("不是末级科目，不能录入，系统将自动汇总（但不会显示）！") +
                  QStringLiteral("\r\r") + QStringLiteral("只能录入到最后一级科目去！"));
    return true;
  }
  if (HasAttribute(cells, row)) {
    if (ch != QChar(127)) ShowMessage(rowText + QStringLiteral("\r\r") + attrMessage);
    return true;
  }
  MarkRow(row);
  if (ch == u'=') {
    if (editor) StringGrid1->setFocus();
    OpenCalculator();
    return true;
  }
  // The grid hands the key to a new editor that replaces the cell's text.
  const QString current = editor ? editor->text() : QString();
  const int selStart =
      editor ? (editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition()) : 0;
  const int selLength = editor ? int(editor->selectedText().size()) : 0;
  FilterNumberKey(current, selStart, selLength, ch, 3, 2);
  RefuseFigureKey(current, selStart, selLength, ch, 2);
  return ch.isNull();
}

void TfrmJcYe3::EnterMove(QLineEdit*) {
  if (!m_editing) return;
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  int nextRow = row, nextCol = col;
  if (m_month <= 1 || col >= ColMonth) {
    nextRow = row + 1;
    nextCol = ColYear;
    while (nextRow < StringGrid1->rowCount() && StringGrid1->isRowHidden(nextRow)) ++nextRow;
    if (nextRow >= StringGrid1->rowCount()) return;
  } else {
    nextCol = col + 1;
  }
  StringGrid1->setCurrentCell(nextRow, nextCol);
}

void TfrmJcYe3::OpenCalculator() {
  const int row = StringGrid1->currentRow();
  const int col = StringGrid1->currentColumn();
  if (frmCalc && row != m_calcRow) {
    delete frmCalc;
    frmCalc = nullptr;
  }
  if (!frmCalc) frmCalc = new TfrmCalc(this);
  if (CalcTarget != 9 || row != m_calcRow) {
    CalcResultText.clear();
    CalcErrorText.clear();
    frmCalc->btnClearClick();
    frmCalc->edtJG->clear();
  }
  m_calcRow = row;
  CalcTarget = 9;
  CalcSent = false;
  frmCalc->exec();
  GridCells cells(StringGrid1);
  if (CalcSent && IsAccountRow(cells, row) && IsLeaf(cells, row) && !HasAttribute(cells, row)) {
    StringGrid1->setCell(col, row, CalcResultText);
    MarkRow(row);
    StringGrid1SetEditText(col, row, CalcResultText);
  }
}

void TfrmJcYe3::ShowItemWindow(int row) {
  GridCells cells(StringGrid1);
  if (AnyMarked(cells)) {
    ShowMessage(QStringLiteral(
        "你已经录入了一些数据，请先保存，\r\r否则下面将调出的子窗口会冲掉目前已经录入的数据！"));
    return;
  }
  const int attr = cells.cell(ColAttrCode, row).toInt();
  DbQuery items;
  if (OpenQuery(items, m_dbName,
                QStringLiteral("select top 1 id from fzkmGL  where ") + AuxClassFilter(attr)) &&
      items->isEmpty())
    ShowMessage(QStringLiteral(
        "没有任何的辅助科目！\r\r注：1)对会计科目设置属性后，\r　　　还必须在[辅助科目设置]"
        "的对应类别里增加具体的名称。 "
        "\r　　　请先到 "
        "[基础设置－会计科目与辅助科目设置]里去增加。\r\r　　　或者：\r\r　　2)你也可以在下个界面里通过 "
        "[取 Excel 局部数] 功能，  \r　　　直接从外部电子表中取数并同时增加不存在的辅助科目。 "));
  CloseQuery(items, true);
  const QString code = cells.cell(ColCode, row);
  JcYe3FzDbName = m_dbName;
  JcYe3FzSetName = m_setName;
  JcYe3FzYear = m_year;
  JcYe3FzMonth = m_month;
  JcYe3FzAccountCode = code;
  JcYe3FzAccountName = cells.cell(ColName, row).trimmed();
  JcYe3FzSide = cells.cell(ColSide, row);
  JcYe3FzAttrName = cells.cell(ColAttr, row);
  JcYe3FzAttrText = cells.cell(ColAttrCode, row);
  JcYe3FzAttr = attr;
  JcYe3FzSaved = false;
  {
    TfrmJcYe3_fz window(this);
    window.lblZT->setText(QStringLiteral("账套名称：") + cmbZT->currentText());
    window.lblYM->setText(lblYM->text());
    window.exec();
  }
  if (!JcYe3FzSaved) return;
  Reload();
  for (int r = FirstAccountRow; r < StringGrid1->rowCount(); ++r)
    if (StringGrid1->cell(ColCode, r) == code) {
      StringGrid1->setCurrentCell(r, ColYear);
      break;
    }
}

// The template and the import dialog belong to the spreadsheet layer above:
// reached through the import actions and the table of windows.
void TfrmJcYe3::btnFrmGSClick() {
  if (!NeedSet()) return;
  QObject* actions = qApp->findChild<QObject*>(QStringLiteral("ImportActions"), Qt::FindDirectChildrenOnly);
  if (!actions) {
    ShowMessage(WindowNotReadyMessage(btnFrmGS->text()));
    return;
  }
  QMetaObject::invokeMethod(actions, "OpenTemplate", Q_ARG(int, m_month == 1 ? 21 : 22));
}

void TfrmJcYe3::btnFrmXLSClick() {
  if (!NeedSet()) return;
  if (!m_accounts || m_accounts->isEmpty()) {
    ShowMessage(QStringLiteral("没有任何会计科目！无法导入！"));
    return;
  }
  const TileWindow* entry = FindTileWindow(QStringLiteral("TfrmJcYE_FrmXLS"));
  if (!entry || !m_sets || !LocateAccountSet(m_sets, m_setName)) {
    ShowMessage(WindowNotReadyMessage(btnFrmXLS->text()));
    return;
  }
  std::unique_ptr<QDialog> dialog(entry->create());
  if (!dialog) return;
  const int jzYear = int(m_sets->fieldByName(QStringLiteral("jzYear")).asInteger());
  const int jzMonth = int(m_sets->fieldByName(QStringLiteral("jzMonth")).asInteger());
  if (auto* l = dialog->findChild<QLabel*>(QStringLiteral("lblToZtMC"))) l->setText(m_setName);
  if (auto* l = dialog->findChild<QLabel*>(QStringLiteral("lblYM")))
    l->setText(
        QStringLiteral("[启用年月:%1.%2 记账年月:%3.%4]").arg(m_year).arg(m_month).arg(jzYear).arg(jzMonth));
  dialog->setProperty("BalanceImportDbName", m_dbName);
  dialog->setProperty("BalanceImportCodeRule", m_sets->fieldByName(QStringLiteral("kjgs")).asString());
  dialog->setProperty("BalanceImportBeginYear", m_year);
  dialog->setProperty("BalanceImportBeginMonth", m_month);
  dialog->exec();
  if (dialog->property("BalanceImportDone").toBool()) Reload();
}

void TfrmJcYe3::btnFetchFrmXLSClick() {
  if (!NeedSet()) return;
  if (!m_accounts || m_accounts->isEmpty()) {
    ShowMessage(QStringLiteral("没有任何会计科目！无法操作！"));
    return;
  }
  XlsToGrd2YEDbName = m_dbName;
  XlsToGrd2YEYear = m_year;
  XlsToGrd2YEMonth = m_month;
  XlsToGrd2YEMode = 1;
  XlsToGrd2YEJanuary = m_month == 1;
  XlsToGrd2YEQuantityAllowed = false;
  XlsToGrd2YEAccountCode.clear();
  XlsToGrd2YEAccountAttr = 0;
  XlsToGrd2YEWritten = false;
  {
    TfrmXlsToGrd2YE window;
    window.exec();
  }
  if (XlsToGrd2YEWritten) Reload();
}

void TfrmJcYe3::btnDispClick() {
  if (!NeedSet()) return;
  if (!m_accounts || m_accounts->isEmpty()) {
    ShowMessage(QStringLiteral("没有任何会计科目！"));
    return;
  }
  TfrmScNcYe2 window(this);
  window.edtY1->setText(QString::number(m_year));
  window.edtY1->setEnabled(false);
  for (int i = window.lstZT->count() - 1; i >= 0; --i)
    if (window.lstZT->item(i)->text().trimmed() != m_setName) delete window.lstZT->takeItem(i);
  window.exec();
}
