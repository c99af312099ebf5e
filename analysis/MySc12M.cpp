#include "analysis/MySc12M.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>
#include <memory>

#include "foundation/AccountSide.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "platform/db/Dataset.h"

TfrmSc12M* frmSc12M = nullptr;

namespace {

// Row 1 of each month block in light green or light sky blue, by turns.
class TwelveGridDelegate : public LedgerGridDelegate {
 public:
  using LedgerGridDelegate::LedgerGridDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    LedgerGridDelegate::initStyleOption(option, index);
    const int col = index.column();
    if (index.row() == 1 && col >= 4 && col <= 147)
      option->backgroundBrush = ((col - 4) / 12) % 2 == 0 ? QColor(144, 238, 144) : QColor(135, 206, 250);
  }
};

// Scrolls the rows under the four header rows so that the first data row lies
// scrolled pixels above the top of the viewport (0: whole, at the top).
void ScrollDataRows(StringGrid* g, int scrolled) {
  // The scroll range follows the header rows' heights now, not later.
  g->doItemsLayout();
  QScrollBar* bar = g->verticalScrollBar();
  bar->setValue(bar->value() + g->rowViewportPosition(4) + scrolled);
}

int dataWidth() { return ScreenFactorX > 1.0 ? int(ScreenFactorX * 120) : 120; }

QCheckBox* box(QWidget* parent, const char* name, const QString& caption) {
  auto* b = named(new QCheckBox(caption, parent), name);
  b->setChecked(true);
  return b;
}

}  // namespace

TfrmSc12M::TfrmSc12M(QWidget* parent)
    : AnalysisWindow(parent, "frmSc12M", QStringLiteral("科目12个月数据表")) {
  frmSc12M = this;
  PageControl1 = named(new QTabWidget(this), "PageControl1");
  TabSheet1 = named(new QWidget, "TabSheet1");
  TabSheet2 = named(new QWidget, "TabSheet2");
  PageControl1->addTab(TabSheet1, QStringLiteral("输入条件"));
  PageControl1->addTab(TabSheet2, QStringLiteral("输出结果"));

  // ---- input page
  Panel1 = named(new QWidget(TabSheet1), "Panel1");
  paintGrey(Panel1);
  lblTitle = titleLabel(Panel1, QStringLiteral("12个月科目数据表"));
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  makeSetChoice();
  lblBeginYM->setObjectName(QStringLiteral("lblBegin_JzYM"));
  makePeriod(false);
  makeMonth();
  edtY1->setObjectName(QStringLiteral("edtY"));
  edtM1->setObjectName(QStringLiteral("edtM"));
  for (QLineEdit* e : {edtY1, edtM1}) e->setAttribute(Qt::WA_InputMethodEnabled, false);
  rdoGrp12LX = new RadioGroup(Panel1, "rdoGrp12LX", QString(),
                              {QStringLiteral("本年1月至本月"), QStringLiteral("从本月起，往前12个月")}, 2);
  rdoGrp12LX->setItemIndex(0);
  rdoGrpY_M =
      new RadioGroup(Panel1, "rdoGrpY_M", QString(), {QStringLiteral("年度表"), QStringLiteral("月度表")}, 2);
  rdoGrpY_M->setItemIndex(0);
  rdoGrpKj_Fz = new RadioGroup(
      Panel1, "rdoGrpKj_Fz", QString(),
      {QStringLiteral("仅会计科目"), QStringLiteral("仅辅助科目"), QStringLiteral("会计科目＋辅助科目")}, 3);
  connect(rdoGrpKj_Fz, &RadioGroup::clicked, this, [this] { rdoGrpKj_FzClick(); });
  rdoGrpKj_Fz0 = new RadioGroup(Panel1, "rdoGrpKj_Fz0", QString(),
                                {QStringLiteral("一级会计科目"), QStringLiteral("二级及以下级会计科目"),
                                 QStringLiteral("三级及以下级会计科目"),
                                 QStringLiteral("四级及以下级会计科目"), QStringLiteral("全级会计科目")},
                                1);
  rdoGrpKj_Fz0->setItemIndex(4);
  chkLstKjkm1 = named(new QListWidget(Panel1), "chkLstKjkm1");
  rdoGrpKj_Fz2 = new RadioGroup(
      Panel1, "rdoGrpKj_Fz2", QString(),
      {QStringLiteral("一级会计科目　　　　＋辅助科目"), QStringLiteral("二级及以下级会计科目＋辅助科目"),
       QStringLiteral("三级及以下级会计科目＋辅助科目"), QStringLiteral("四级及以下级会计科目＋辅助科目"),
       QStringLiteral("全级会计科目　　　　＋辅助科目")},
      1);
  rdoGrpKj_Fz2->setItemIndex(4);
  for (QWidget* w : {static_cast<QWidget*>(rdoGrpKj_Fz0), static_cast<QWidget*>(chkLstKjkm1),
                     static_cast<QWidget*>(rdoGrpKj_Fz2)})
    w->hide();
  memKj_Fz = named(new QPlainTextEdit(Panel1), "memKj_Fz");
  memKj_Fz->setReadOnly(true);
  memKj_Fz->setFrameShape(QFrame::NoFrame);
  memKj_Fz->hide();
  prgBar1 = named(new QProgressBar(Panel1), "prgBar1");
  prgBar2 = named(new QProgressBar(Panel1), "prgBar2");
  for (QProgressBar* p : {prgBar1, prgBar2}) p->setRange(0, 100), p->setValue(0);
  btnYes = namedButton(Panel1, "btnYes", QStringLiteral("确定"));
  btnNO = namedButton(Panel1, "btnNO", QStringLiteral("退出&Z"));
  btnYes->setAutoDefault(false);
  btnNO->setAutoDefault(false);
  connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { close(); });

  auto* in = new QVBoxLayout(Panel1);
  in->addWidget(lblTitle);
  in->addLayout(fieldRow(Panel1, {QStringLiteral("选择账套："), cmbZT, pnlZT_filter, lblBeginYM}));
  in->addLayout(fieldRow(Panel1, {QStringLiteral("输入年月："), edtY1, UpDownY1, QStringLiteral("年"), edtM1,
                                  UpDownM1, QStringLiteral("月")}));
  in->addLayout(fieldRow(Panel1, {QStringLiteral("12个月的类型："), rdoGrp12LX}));
  in->addLayout(fieldRow(Panel1, {QStringLiteral("报表类型："), rdoGrpY_M,
                                  QStringLiteral("←年度表显示的是累计数；月度表显示的是月计数")}));
  in->addLayout(fieldRow(Panel1, {QStringLiteral("会计科目、辅助科目："), rdoGrpKj_Fz}));
  auto* kinds = new QHBoxLayout;
  kinds->addWidget(rdoGrpKj_Fz0);
  kinds->addWidget(chkLstKjkm1, 1);
  kinds->addWidget(rdoGrpKj_Fz2);
  kinds->addWidget(memKj_Fz, 1);
  in->addLayout(kinds, 1);
  in->addWidget(prgBar1);
  in->addWidget(prgBar2);
  in->addLayout(centredButtonRow(btnYes, btnNO));
  auto* page1 = new QVBoxLayout(TabSheet1);
  page1->addWidget(Panel1);

  // ---- result page
  makeGrid(TwelveColumns, QStringLiteral("正在提取数据，请稍候......"));
  StringGrid1->setParent(TabSheet2);
  StringGrid1->setToolTip(QStringLiteral("双击可联查：账簿、凭证"));
  StringGrid1->setFixedRows(4);
  useGridDelegate(new TwelveGridDelegate(StringGrid1));
  setGridLook(4, 147, 1);
  auto* filters = new QVBoxLayout;
  auto* months = new QHBoxLayout;
  months->addWidget(new QLabel(QStringLiteral("月份筛选："), TabSheet2));
  for (int m = 1; m <= 12; ++m) {
    const QByteArray name = "chkM" + QByteArray::number(m);
    chkM[m] = box(TabSheet2, name.constData(), QString::number(m));
    connect(chkM[m], &QCheckBox::clicked, this, [this] { ApplyColumnFilters(); });
    months->addWidget(chkM[m]);
  }
  months->addStretch(1);
  filters->addLayout(months);
  auto* groups = new QHBoxLayout;
  groups->addWidget(new QLabel(QStringLiteral("对第二行的列进行筛选："), TabSheet2));
  chkQcYe = box(TabSheet2, "chkQcYe", QStringLiteral("期初余额列"));
  chkJF = box(TabSheet2, "chkJF", QStringLiteral("借方列"));
  chkDF = box(TabSheet2, "chkDF", QStringLiteral("贷方列"));
  chkQmYe = box(TabSheet2, "chkQmYe", QStringLiteral("期末余额列"));
  for (QCheckBox* b : {chkQcYe, chkJF, chkDF, chkQmYe}) {
    connect(b, &QCheckBox::clicked, this, [this] { ApplyColumnFilters(); });
    groups->addWidget(b);
  }
  Panel6 = named(new QWidget(TabSheet2), "Panel6");
  auto* p6 = new QHBoxLayout(Panel6);
  p6->setContentsMargins(0, 0, 0, 0);
  p6->addWidget(new QLabel(QStringLiteral("对第三行的列进行筛选："), Panel6));
  chkSL = box(Panel6, "chkSL", QStringLiteral("数量列"));
  chkDJ = box(Panel6, "chkDJ", QStringLiteral("单价列"));
  chkJE = box(Panel6, "chkJE", QStringLiteral("金额列"));
  for (QCheckBox* b : {chkSL, chkDJ, chkJE}) {
    connect(b, &QCheckBox::clicked, this, [this] { ApplyColumnFilters(); });
    p6->addWidget(b);
  }
  groups->addWidget(Panel6);
  chkLockLeft = named(new QCheckBox(QStringLiteral("锁定左侧列"), TabSheet2), "chkLockLeft");
  connect(chkLockLeft, &QCheckBox::clicked, this, [this] {
    StringGrid1->setFixedCols(chkLockLeft->isChecked() ? 4 : 1);
    StringGrid1->setFixedColsFrozen(chkLockLeft->isChecked());
  });
  groups->addWidget(chkLockLeft);
  groups->addStretch(1);
  btnToXLS = namedButton(TabSheet2, "btnToXls", QStringLiteral("导出到 Excel"));
  btnToXLS->setAutoDefault(false);
  connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
  groups->addWidget(btnToXLS);
  filters->addLayout(groups);
  auto* page2 = new QVBoxLayout(TabSheet2);
  page2->addLayout(filters);
  page2->addWidget(StringGrid1, 1);
  page2->addWidget(lblLoading);
  Panel3->hide();
  lblYeFx->hide();
  auto* all = new QVBoxLayout(this);
  all->addWidget(PageControl1);
  resize(1000, 700);

  m_periods = TwelvePeriods(0, 0, false);
  StringGrid1->setRowCount(5);
  WriteHeader();
  FillSets();
  FitFormToScreen(this);
  StringGrid1->verticalHeader()->setDefaultSectionSize(30);
}

TfrmSc12M::~TfrmSc12M() {
  if (frmSc12M == this) frmSc12M = nullptr;
}

void TfrmSc12M::FormClose() {
  m_accounts.clear();
  m_itemNames.clear();
  AnalysisWindow::FormClose();
}

void TfrmSc12M::edtY1Exit() {
  // The result page keeps its run; only the field is checked.
  if (!CheckTextRange(QStringLiteral("年"), edtY1->text(), 4, 4, QStringLiteral("-1"), QStringLiteral("-1")))
    edtY1->setFocus();
}

void TfrmSc12M::cmbZTSelect() {
  if (!ReadChosenSet()) return;
  edtY1->setText(m_set.jzYear);
  edtM1->setText(m_set.jzMonth);
  m_accounts.clear();
  m_itemNames.clear();
  chkLstKjkm1->clear();
  if (m_set.dbName.isEmpty()) return;
  DbQuery q;
  try {
    if (OpenQuery(q, m_set.dbName, QStringLiteral("select dm,mc,jc,mj,lb,fx,sx from kjkmGL order by dm"),
                  false, {}, {}, {}, {}, true)) {
      for (q->first(); !q->eof(); q->next()) {
        TwelveAccount a;
        a.dm = q->fieldByName(QStringLiteral("dm")).asString().trimmed();
        a.mc = q->fieldByName(QStringLiteral("mc")).asString().trimmed();
        a.jc = int(q->fieldByName(QStringLiteral("jc")).asInteger());
        a.leaf = q->fieldByName(QStringLiteral("mj")).asInteger() != 0;
        a.fx = StoredAccountSide(q->fieldByName(QStringLiteral("fx")));  // -1: none, counted credit-side
        a.sx = int(q->fieldByName(QStringLiteral("sx")).asInteger());
        m_accounts << a;
        if (a.sx > 0) {
          auto* it = new QListWidgetItem(a.dm.leftJustified(20) + QStringLiteral("【") +
                                             AttributeName(a.sx, false) + QStringLiteral("】 ") + a.mc,
                                         chkLstKjkm1);
          it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
          it->setCheckState(Qt::Unchecked);
        }
      }
    }
    CloseQuery(q, true);
    if (OpenQuery(q, m_set.dbName, QStringLiteral("select id,bh,mc,py,dwmc from fzkmGL order by py"), false,
                  {}, {}, {}, {}, true))
      for (q->first(); !q->eof(); q->next())
        m_itemNames.insert(q->fieldByName(QStringLiteral("id")).asString().trimmed(),
                           q->fieldByName(QStringLiteral("mc")).asString().trimmed());
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_set.dbName));
  }
  CloseQuery(q, true);
}

void TfrmSc12M::rdoGrpKj_FzClick() {
  const int kind = rdoGrpKj_Fz->itemIndex();
  rdoGrpKj_Fz0->setVisible(kind == 0);
  chkLstKjkm1->setVisible(kind == 1);
  rdoGrpKj_Fz2->setVisible(kind == 2);
  memKj_Fz->show();
  memKj_Fz->clear();
  if (kind == 1)
    memKj_Fz->setPlainText(
        QStringLiteral("△说明：\n\n　同一个辅助科目（如户头：张三）同时出现在应收账款、其他应收款下时，将合并"
                       "为一行显示，\n\n"
                       "　请自己选择、甄别。\n"));
  else
    memKj_Fz->setPlainText(QStringLiteral("\n"));
}

bool TfrmSc12M::CheckInputs(int year, int month) {
  if (RefusedBeforeStart(year, month)) return false;
  const int kind = rdoGrpKj_Fz->itemIndex();
  if (kind < 0) {
    ShowMessage(QStringLiteral("请选择科目组合类别！"));
    return false;
  }
  if ((kind == 0 && rdoGrpKj_Fz0->itemIndex() < 0) || (kind == 2 && rdoGrpKj_Fz2->itemIndex() < 0)) {
    ShowMessage(QStringLiteral("请选择科目！"));
    return false;
  }
  if (kind == 1) {
    bool any = false;
    for (int i = 0; i < chkLstKjkm1->count() && !any; ++i)
      any = chkLstKjkm1->item(i)->checkState() == Qt::Checked;
    if (!any) {
      ShowMessage(QStringLiteral("请勾择科目！"));
      return false;
    }
  }
  return true;
}

void TfrmSc12M::WriteHeader() {
  const QList<QStringList> h = TwelveHeader(m_periods, m_monthly, chkDJ->isChecked(), chkJE->isChecked());
  for (int r = 0; r < 4; ++r) StringGrid1->setRowTexts(r, h[r]);
}

void TfrmSc12M::btnYesClick() {
  if (m_set.dbName.isEmpty() || cmbZT->currentIndex() < 0) {
    ShowMessage(QStringLiteral("请先选择一个账套！"));
    return;
  }
  int year = 0, month = 0;
  if (!ParseYear(edtY1->text(), &year) || !ParseMonth(edtM1->text(), &month)) return;
  if (!CheckInputs(year, month)) return;
  prgBar1->setValue(0);
  TwelveInput in;
  in.kind = rdoGrpKj_Fz->itemIndex() + 1;
  in.level = (in.kind == 3 ? rdoGrpKj_Fz2 : rdoGrpKj_Fz0)->itemIndex() + 1;
  for (int i = 0; i < chkLstKjkm1->count(); ++i)
    if (chkLstKjkm1->item(i)->checkState() == Qt::Checked)
      in.ticked << chkLstKjkm1->item(i)->text().left(20).trimmed();
  in.monthly = rdoGrpY_M->itemIndex() == 1;
  in.backwards = rdoGrp12LX->itemIndex() == 1;
  in.query = {year, month};
  in.begin = {m_set.beginYear.toInt(), m_set.beginMonth.toInt()};
  in.accounts = m_accounts;
  in.itemNames = m_itemNames;
  const QString db = m_set.dbName;
  // Each year's months are read at once, once per run.
  std::map<int, std::unique_ptr<YearBalances>> years;
  int steps = 0;
  const YearFetch fetch = [&](int y, int) -> const YearBalances* {
    auto found = years.find(y);
    if (found == years.end()) {
      auto read = std::make_unique<YearBalances>();
      // A year that cannot be read stays unread: its message shows once.
      if (!read->read(db, y)) read.reset();
      found = years.emplace(y, std::move(read)).first;
    }
    if (!found->second) return nullptr;
    prgBar1->setValue(std::min(100, ++steps * 100 / 16));
    return found->second.get();
  };
  ShowLoadingNote();
  const QList<QStringList> rows = TwelveRows(in, fetch);
  HideLoadingNote();
  m_kind = in.kind;
  m_monthly = in.monthly;
  m_periods = TwelvePeriods(year, month, in.backwards);
  StringGrid* g = StringGrid1;
  g->setUpdatesEnabled(false);
  g->setRowCount(4 + int(rows.size()));
  WriteHeader();
  g->setRowsTexts(4, rows);
  g->setRowHeight(0, 30);
  g->setColWidth(0, 35);
  g->setColWidth(1, 200);
  for (int c = 4; c <= 147; ++c) g->setColWidth(c, dataWidth());
  for (int c : {2, 3, 148, 149, 150}) g->setColWidth(c, -1);
  g->setUpdatesEnabled(true);
  // The first kind carries amounts only.
  if (m_kind == 1) {
    chkSL->setChecked(false);
    chkDJ->setChecked(false);
  }
  ApplyColumnFilters();
  // A new table starts at its first row, whatever the last one was scrolled to.
  ScrollDataRows(g, 0);
  prgBar1->setValue(100);
  PageControl1->setCurrentWidget(TabSheet2);
}

void TfrmSc12M::ApplyColumnFilters() {
  if (!chkQcYe->isChecked() && !chkJF->isChecked() && !chkDF->isChecked() && !chkQmYe->isChecked()) {
    ShowMessage(QStringLiteral("期初、借、贷、余额　四个至少要勾选一个！"));
    chkQmYe->setChecked(true);
  }
  if (!chkSL->isChecked() && !chkDJ->isChecked() && !chkJE->isChecked()) {
    ShowMessage(QStringLiteral("数量、单价、金额　三个至少要勾选一个！"));
    chkJE->setChecked(true);
  }
  StringGrid* g = StringGrid1;
  // The rows scrolled past stay scrolled past when the header rows change height.
  const int scrolled = std::max(0, -g->rowViewportPosition(4));
  g->setUpdatesEnabled(false);
  g->setRowHeight(3, 30);
  for (int c = 4; c <= 147; ++c) {
    const int offset = (c - 4) % 12, block = (c - 4) / 12 + 1, group = offset / 3, pos = offset % 3;
    const QCheckBox* groupBox[4] = {chkQcYe, chkJF, chkDF, chkQmYe};
    const QCheckBox* posBox[3] = {chkSL, chkDJ, chkJE};
    const bool shown = chkM[block]->isChecked() && groupBox[group]->isChecked() && posBox[pos]->isChecked();
    g->setColWidth(c, shown ? dataWidth() : -1);
  }
  if (!chkSL->isChecked() && !chkDJ->isChecked()) g->setRowHeight(3, 0);
  Panel6->setVisible(m_kind != 1);
  if (m_kind == 1) g->setRowHeight(3, 0);
  WriteHeader();
  g->setUpdatesEnabled(true);
  ScrollDataRows(g, scrolled);
}

void TfrmSc12M::StringGrid1DblClick() {
  if (m_set.dbName.isEmpty()) return;
  if (m_kind == 2) {
    ShowMessage(QStringLiteral("在上个界面选择了[仅辅助科目]则不支持联查账本！"));
    return;
  }
  if (StringGrid1->cell(1, 4).isEmpty()) return;
  const int row = StringGrid1->currentRow();
  const QString code = StringGrid1->cell(TwelveCodeCol, row).trimmed();
  const QString itemId = StringGrid1->cell(TwelveItemIdCol, row).trimmed();
  const QString itemName = StringGrid1->cell(TwelveItemNameCol, row).trimmed();
  const TwelveAccount* a = nullptr;
  for (const TwelveAccount& x : m_accounts)
    if (x.dm == code) a = &x;
  if (!a || (a->jc != 1 && !a->leaf)) {
    ShowMessage(QStringLiteral("请在一级科目或末级科目所在行双击！"));
    return;
  }
  const bool noItem = itemId.isEmpty() || itemId == QLatin1String("0");
  // A level-1 account without item shows its general ledger; a level-1
  // account that is no leaf shows it also for a row of one of its items.
  int kind = 0;
  if (a->leaf && !(a->jc == 1 && noItem)) kind = noItem ? 1 : 2;
  ShowLedger(kind, code, a->mc, itemId, itemName, a->sx, a->sx == 4 || a->sx == 14);
}

void TfrmSc12M::btnToXLSClick() {
  ExportGridToExcel(StringGrid1, TwelveExportName(cmbZT->currentText(), edtY1->text()), QString(), 0, {}, {},
                    {});
}
