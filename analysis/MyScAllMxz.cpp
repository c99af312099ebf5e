#include "analysis/MyScAllMxz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "platform/db/Dataset.h"
#include "shell/MyDspPz.h"

TfrmScAllMxz* frmScAllMxz = nullptr;

namespace {

constexpr int kWidths[AllMxzColumns] = {28,  50,  100, 80,  40,  30,  30,  40,  40, 180, 100,
                                        100, 100, 100, 100, 100, 100, 100, 100, -1, -1};
const char* const kBoxNames[19] = {
    nullptr,   "chkKjdm", "chkKjmc", "chkFzmc", "chkY",    "chkM",    "chkD",    "chkPzh",  "chkFjs", "chkZY",
    "chkJfje", "chkDfje", "chkYeje", "chkJfsl", "chkJfdj", "chkDfsl", "chkDfdj", "chkYesl", "chkYedj"};
const char* const kBoxCaptions[19] = {nullptr,    "会计代码", "会计科目", "辅助科目", "年",
                                      "月",       "日",       "凭证号",   "附件数",   "摘要",
                                      "借方金额", "贷方金额", "余额金额", "借方数量", "借方单价",
                                      "贷方数量", "贷方单价", "余额数量", "余额单价"};

// The ledger grid's shading: carried-forward rows green, month and year totals grey.
class AllMxzDelegate : public LedgerGridDelegate {
 public:
  AllMxzDelegate(StringGrid* grid, QLineEdit* search) : LedgerGridDelegate(grid), m_grid(grid) {
    setFigureColumns(10, 12, 2, 12);
    setFigureColumns(13, 18, 4, 12);
    setEntryTextColumn(9);
    setSearch(search);
    setSearchBrush(QBrush(Qt::blue));
    setCellShade([this](int, int row) {
      const QString zy = m_grid->cell(9, row).trimmed();
      if (zy.contains(QStringLiteral("上年结转"))) return QBrush(QColor(100, 220, 100));
      if (zy.contains(QStringLiteral("月    计"), Qt::CaseInsensitive)) return QBrush(QColor(220, 220, 220));
      if (zy.contains(QStringLiteral("累    计"), Qt::CaseInsensitive)) return QBrush(QColor(192, 192, 192));
      return QBrush(Qt::NoBrush);
    });
  }

 private:
  StringGrid* m_grid;
};

QComboBox* pickList(QWidget* parent, const char* name) {
  auto* c = named(new QComboBox(parent), name);
  c->setMinimumWidth(360);
  return c;
}

}  // namespace

TfrmScAllMxz::TfrmScAllMxz(QWidget* parent)
    : AnalysisWindow(parent, "frmScAllMxz", QStringLiteral("一次查多年账")) {
  frmScAllMxz = this;
  PageControl1 = named(new QTabWidget(this), "PageControl1");
  TabSheet1 = named(new QWidget, "TabSheet1");
  TabSheet2 = named(new QWidget, "TabSheet2");
  PageControl1->addTab(TabSheet1, QStringLiteral("输入条件"));
  PageControl1->addTab(TabSheet2, QStringLiteral("结果"));

  Panel1 = named(new QWidget(TabSheet1), "pnl_zt");
  paintGrey(Panel1);
  makeSetChoice();
  lblBeginYM->setObjectName(QStringLiteral("lblJzYM"));
  makePeriod(true);
  edtY2 = namedEdit(Panel1, "edtY2", 4);
  edtY2->setFixedWidth(edtY1->width());
  edtY2->installEventFilter(this);
  const int year = Today().year();
  edtY2->setText(QString::number(year));
  UpDownY2 = new UpDown(Panel1, "UpDownY2", 1972, 3000);
  UpDownY2->setAssociate(edtY2);
  UpDownY2->setPosition(year);
  connect(UpDownY2, &UpDown::released, this, [this] { ClearResultGrid(); });
  connect(edtY1, &QLineEdit::textEdited, this, [this](const QString& t) { edtY2->setText(t); });
  connect(edtM1, &QLineEdit::textEdited, this, [this](const QString& t) { edtM2->setText(t); });
  btnConfirm = namedButton(Panel1, "btnConfirm", QStringLiteral("确定"));
  btnConfirm->setAutoDefault(false);
  connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
  btnClose = namedButton(Panel1, "btnClose", QStringLiteral("退出&Z"));
  btnClose->setAutoDefault(false);
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  pnl_memo = namedLabel(
      TabSheet1, "pnl_memo",
      QStringLiteral("1）这里仅作为快速查找之用，不作为正式的明细账输出、打印，正式输出请使用输出里"
                     "的明细账、或导出全套证账表；　2）数据量大的时候速度将变慢"));
  pnl_memo->setWordWrap(true);
  pnl_memo->setStyleSheet(QStringLiteral("color: rgb(128, 128, 0);"));
  rdoGrpAll_One =
      new RadioGroup(TabSheet1, "rdoGrpAll_One", QString(),
                     {QStringLiteral("查询全部科目一年的账"), QStringLiteral("查询一个科目多年的账")}, 1);
  rdoGrpAll_One->setItemIndex(0);
  rdoGrpZbLb =
      new RadioGroup(TabSheet1, "rdoGrpZbLb", QString(),
                     {QStringLiteral("查总　　　　账，如：管理费用"),
                      QStringLiteral("查明细　　　账，如：管理费用－－水电费"),
                      QStringLiteral("查明细＋辅助账，如：管理费用－－水电费[设置了属性]－－某某部门")},
                     1);
  rdoGrpZbLb->setItemIndex(0);
  connect(rdoGrpAll_One, &RadioGroup::clicked, this, [this] {
    pnl_selKm->setVisible(rdoGrpAll_One->itemIndex() == 1);
    ShowAccountPickers();
  });
  connect(rdoGrpZbLb, &RadioGroup::clicked, this, [this] { ShowAccountPickers(); });

  pnl_selKm = named(new QWidget(TabSheet1), "pnl_selKm");
  edtSearchZzkm = namedEdit(pnl_selKm, "edtSearchZzkm", 40);
  cmbZzkm = pickList(pnl_selKm, "cmbZzkm");
  lblZzkmCnt = namedLabel(pnl_selKm, "lblZzkmCnt");
  edtSearchMxkm = namedEdit(pnl_selKm, "edtSearchMxkm", 40);
  cmbMxkm = pickList(pnl_selKm, "cmbMxkm");
  lblMxkmCnt = namedLabel(pnl_selKm, "lblMxkmCnt");
  lblKjsx = namedLabel(pnl_selKm, "lblKjsx");
  edtSearchFzkm = namedEdit(pnl_selKm, "edtSearchFzkm", 40);
  cmbFzkm = pickList(pnl_selKm, "cmbFzkm");
  lblFzkmCnt = namedLabel(pnl_selKm, "lblFzkmCnt");
  connect(edtSearchZzkm, &QLineEdit::textChanged, this, [this](const QString& t) { FillLevel1List(t); });
  connect(edtSearchMxkm, &QLineEdit::textChanged, this, [this](const QString& t) { FillLeafList(t); });
  connect(edtSearchFzkm, &QLineEdit::textChanged, this, [this](const QString& t) { FillAuxItemList(t); });
  connect(cmbMxkm, &QComboBox::activated, this, [this] {
    TakeLeafAccount();
    lblKjsx->setText(QStringLiteral("属性：") + AttributeName(m_attribute, false));
    FillAuxItemList({});
  });
  auto* picks = new QGridLayout(pnl_selKm);
  picks->addWidget(new QLabel(QStringLiteral("选择科目："), pnl_selKm), 0, 0);
  picks->addWidget(new QLabel(QStringLiteral("↓这里输入拼音、汉字，可快速过滤对应的科目"), pnl_selKm), 0, 1,
                   1, 3);
  const QList<std::tuple<const char*, const char*, QLineEdit*, QComboBox*, QLabel*>> rows{
      {"lblZzkm", "总账科目：", edtSearchZzkm, cmbZzkm, lblZzkmCnt},
      {"lblMxkm", "明细科目：", edtSearchMxkm, cmbMxkm, lblMxkmCnt},
      {"lblFzkm", "辅助科目：", edtSearchFzkm, cmbFzkm, lblFzkmCnt}};
  int r = 1;
  for (const auto& [name, caption, search, list, count] : rows) {
    picks->addWidget(namedLabel(pnl_selKm, name, QString::fromUtf8(caption)), r, 0);
    picks->addWidget(search, r, 1);
    picks->addWidget(list, r, 2);
    picks->addWidget(count, r, 3);
    ++r;
  }
  picks->addWidget(lblKjsx, 2, 4);
  pnl_selKm->hide();

  // ---- result page
  makeGrid(AllMxzColumns, QStringLiteral("正在提取数据，需要较长时间，请稍候、、、、、、"));
  lblLoading->setParent(TabSheet1);
  lblLoading->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
  lblLoading->setAlignment(Qt::AlignCenter);
  StringGrid1->setParent(TabSheet2);
  StringGrid1->setToolTip(QStringLiteral("双击显示相关凭证"));
  StringGrid1->setRowHeight(0, 35);
  StringGrid1->setFixedRowsFrozen(true);
  makeSearch();
  edtSearch->setParent(TabSheet2);
  lblSearch->setParent(TabSheet2);
  edtSearch->setToolTip(QStringLiteral("清空后再点击过滤，即可显示全部"));
  useGridDelegate(new AllMxzDelegate(StringGrid1, edtSearch));
  connect(edtSearch, &QLineEdit::textChanged, this, [this] {
    StringGrid1->clearSelection();
    StringGrid1->viewport()->update();
  });
  m_voucherCol = 7;
  m_quietDrillDown = true;
  btnToXLS = namedButton(TabSheet2, "btnToXLS", QStringLiteral("导出到 XLS"));
  btnToXLS->setAutoDefault(false);
  connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
  // The column boxes in two rows of nine, so that the page fits a 1024x768 screen.
  auto* filter = new QGridLayout;
  filter->addWidget(lblSearch, 0, 0);
  filter->addWidget(edtSearch, 0, 1);
  for (int c = 1; c <= 18; ++c) {
    chkCol[c] = named(new QCheckBox(QString::fromUtf8(kBoxCaptions[c]), TabSheet2), kBoxNames[c]);
    chkCol[c]->setChecked(true);
    connect(chkCol[c], &QCheckBox::clicked, this, [this] { ApplyColumnChoice(); });
    filter->addWidget(chkCol[c], (c - 1) / 9, 2 + (c - 1) % 9);
  }
  filter->addWidget(btnToXLS, 0, 11);
  filter->setColumnStretch(12, 1);
  auto* page2 = new QVBoxLayout(TabSheet2);
  page2->addLayout(filter);
  page2->addWidget(StringGrid1, 1);

  auto* top = new QHBoxLayout(Panel1);
  top->addWidget(new QLabel(QStringLiteral("选择账套："), Panel1));
  top->addWidget(cmbZT);
  top->addWidget(pnlZT_filter);
  top->addWidget(lblBeginYM);
  top->addStretch(1);
  top->addWidget(btnConfirm);
  top->addWidget(btnClose);
  auto* page1 = new QVBoxLayout(TabSheet1);
  page1->addWidget(Panel1);
  page1->addWidget(pnl_memo);
  page1->addLayout(fieldRow(TabSheet1, {QStringLiteral("输入年月："), edtY1, UpDownY1, QStringLiteral("年"),
                                        edtM1, UpDownM1, QStringLiteral("月～"), edtY2, UpDownY2,
                                        QStringLiteral("年"), edtM2, UpDownM2, QStringLiteral("月")}));
  page1->addLayout(fieldRow(TabSheet1, {QStringLiteral("选择模式："), rdoGrpAll_One}));
  page1->addLayout(fieldRow(TabSheet1, {QStringLiteral("选择账簿类型："), rdoGrpZbLb}));
  page1->addWidget(pnl_selKm);
  page1->addWidget(lblLoading);
  page1->addStretch(1);
  Panel3->hide();
  lblYeFx->hide();
  lblNOData->hide();
  auto* all = new QVBoxLayout(this);
  all->addWidget(PageControl1);
  resize(1018, 720);

  // Paused sets are left out here; the set search lists them.
  FillAccountSetCombo(m_sets, cmbZT, false);
  const QStringList titles = AllMxzTitles();
  for (int c = 0; c < AllMxzColumns; ++c) StringGrid1->setCell(c, 0, titles[c]);
  ClearResultGrid();
  ApplyColumnChoice();
  ShowAccountPickers();
  FitFormToScreen(this);
}

TfrmScAllMxz::~TfrmScAllMxz() {
  if (frmScAllMxz == this) frmScAllMxz = nullptr;
}

void TfrmScAllMxz::FormShow() {
  PageControl1->setCurrentWidget(TabSheet1);
  AnalysisWindow::FormShow();
}

void TfrmScAllMxz::FormClose() {
  m_level1.clear();
  m_leaves.clear();
  m_items.clear();
  AnalysisWindow::FormClose();
}

void TfrmScAllMxz::ClearResultGrid() {
  StringGrid1->setRowCount(2);
  for (int c = 0; c < AllMxzColumns; ++c) StringGrid1->setCell(c, 1, QString());
}

void TfrmScAllMxz::cmbZTSelect() {
  if (!ReadChosenSet()) return;
  edtY1->setText(m_set.jzYear);
  edtY2->setText(m_set.jzYear);
  edtM1->setText(QStringLiteral("1"));
  edtM2->setText(QStringLiteral("12"));
  if (m_set.dbName.isEmpty()) {
    close();
    return;
  }
  m_padWidth = MaxAccountCodeLength(m_set.dbName, 6) + 2;
  m_level1.clear();
  m_leaves.clear();
  m_items.clear();
  DbQuery q;
  try {
    if (OpenQuery(q, m_set.dbName, QStringLiteral("select * from kjkmGL where (jc = 1)   order by dm"), false,
                  {}, {}, {}, {}, true))
      m_level1 = ReadAccounts(*q);
    CloseQuery(q, true);
    if (OpenQuery(q, m_set.dbName, QStringLiteral("select * from kjkmEndALL order by dm"), false, {}, {}, {},
                  {}, true))
      m_leaves = ReadAccounts(*q);
    CloseQuery(q, true);
    if (OpenQuery(q, m_set.dbName, QStringLiteral("select * from fzkmGL     order by bh,mc"), false, {}, {},
                  {}, {}, true)) {
      for (q->first(); !q->eof(); q->next()) {
        Item it;
        it.id = q->fieldByName(QStringLiteral("id")).asString().trimmed();
        it.mc = q->fieldByName(QStringLiteral("mc")).asString().trimmed();
        it.py = q->fieldByName(QStringLiteral("py")).asString().trimmed();
        it.wb = q->fieldByName(QStringLiteral("wb")).asString().trimmed();
        it.bh = int(q->fieldByName(QStringLiteral("bh")).asInteger());
        it.sx = int(q->fieldByName(QStringLiteral("sx")).asInteger());
        m_items << it;
      }
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_set.dbName));
  }
  CloseQuery(q, true);
  ShowAccountPickers();
  FillLevel1List({});
  FillLeafList({});
}

void TfrmScAllMxz::ShowAccountPickers() {
  const int type = rdoGrpZbLb->itemIndex();
  const bool level1 = type == 0, leaf = type >= 1, item = type == 2;
  auto follow = [this](const char* label, QLineEdit* search, QComboBox* list, QLabel* count, bool shown) {
    list->setVisible(shown);
    search->setVisible(shown);
    count->setVisible(shown);
    if (QLabel* l = pnl_selKm->findChild<QLabel*>(QLatin1String(label))) l->setVisible(shown);
    search->blockSignals(true);
    search->clear();
    search->blockSignals(false);
  };
  follow("lblZzkm", edtSearchZzkm, cmbZzkm, lblZzkmCnt, level1);
  follow("lblMxkm", edtSearchMxkm, cmbMxkm, lblMxkmCnt, leaf);
  follow("lblFzkm", edtSearchFzkm, cmbFzkm, lblFzkmCnt, item);
  lblKjsx->setVisible(leaf);
}

void TfrmScAllMxz::FillLevel1List(const QString& search) {
  cmbZzkm->clear();
  for (const LedgerAccount& a : m_level1)
    if (MatchesFilter({a.dm, a.mc, a.py, a.wb}, search))
      cmbZzkm->addItem(AccountEntry(a.dm, a.mc, m_padWidth));
  cmbZzkm->setCurrentIndex(-1);
  lblZzkmCnt->setText(QStringLiteral("共") + QString::number(cmbZzkm->count()) + QStringLiteral("个"));
}

void TfrmScAllMxz::FillLeafList(const QString& search) {
  cmbMxkm->clear();
  for (const LedgerAccount& a : m_leaves)
    if (MatchesFilter({a.dm, a.mc, a.py, a.wb}, search))
      cmbMxkm->addItem(AccountEntry(a.dm, a.mc, m_padWidth));
  cmbMxkm->setCurrentIndex(-1);
  lblMxkmCnt->setText(QStringLiteral("共") + QString::number(cmbMxkm->count()) + QStringLiteral("个"));
}

void TfrmScAllMxz::FillAuxItemList(const QString& search) {
  cmbFzkm->setEnabled(m_attribute != 0);
  cmbFzkm->clear();
  if (m_attribute > 0) {
    const int cls = AuxClassOfAttribute(m_attribute);
    for (const Item& it : m_items)
      if (AuxClassOfAttribute(it.bh) == cls && MatchesFilter({it.mc, it.py, it.wb}, search))
        cmbFzkm->addItem(ItemEntry(it.mc, it.id, 200));
  }
  cmbFzkm->setCurrentIndex(-1);
  lblFzkmCnt->setText(QStringLiteral("共") + QString::number(cmbFzkm->count()) + QStringLiteral("个"));
}

void TfrmScAllMxz::TakeLevel1Account() {
  const QString entry = cmbZzkm->currentIndex() >= 0 ? cmbZzkm->currentText() : QString();
  m_code = EntryCode(entry, m_padWidth);
  m_name = EntryName(entry, m_padWidth);
  m_side = 0;
  if (const LedgerAccount* a = FindAccount(m_level1, m_code)) m_side = a->fx;
  m_attribute = 0;
}

void TfrmScAllMxz::TakeLeafAccount() {
  m_code.clear();
  m_name.clear();
  m_attribute = 0;
  m_side = 0;
  if (cmbMxkm->currentIndex() < 0) return;
  const QString entry = cmbMxkm->currentText();
  m_code = EntryCode(entry, m_padWidth);
  m_name = entry.mid(m_padWidth, 200).trimmed();
  if (const LedgerAccount* a = FindAccount(m_leaves, m_code)) {
    m_attribute = a->sx;
    m_side = a->fx;
  }
}

void TfrmScAllMxz::TakeAuxItem() {
  m_itemId = QStringLiteral("0");
  m_foreign = 0;
  if (cmbFzkm->currentIndex() < 0) return;
  m_itemId = ItemEntryId(cmbFzkm->currentText());
  for (const Item& it : m_items)
    if (it.id == m_itemId) m_foreign = it.sx;
}

bool TfrmScAllMxz::CheckInputs() {
  if (cmbZT->currentIndex() < 0 || m_set.dbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套!"));
    return false;
  }
  const int y1 = edtY1->text().toInt(), y2 = edtY2->text().toInt(), m1 = edtM1->text().toInt(),
            m2 = edtM2->text().toInt();
  if (ComparePeriods(y1, m1, y2, m2, false) == -1) {
    ShowMessage(QStringLiteral("输入的终止年月不能早于起始年月！"));
    return false;
  }
  const int mode = rdoGrpAll_One->itemIndex(), type = rdoGrpZbLb->itemIndex();
  if (mode == 0 && edtY1->text() != edtY2->text()) {
    ShowMessage(QStringLiteral("查全部科目时、只能一次一年！"));
    return false;
  }
  if (mode == 1) {
    if (type == 0 && cmbZzkm->currentIndex() < 0) {
      ShowMessage(QStringLiteral("请选择一个总账科目！"));
      return false;
    }
    if (type >= 1 && cmbMxkm->currentIndex() < 0) {
      ShowMessage(QStringLiteral("请选择一个明细科目！"));
      return false;
    }
    if (type == 2) {
      TakeLeafAccount();
      if (m_attribute > 0 && cmbFzkm->currentIndex() < 0) {
        ShowMessage(QStringLiteral("请选择一个辅助科目！"));
        return false;
      }
    }
  }
  return true;
}

bool TfrmScAllMxz::SpanFieldsValid() const {
  int y = 0, m1 = 0, m2 = 0;
  return edtY1->text().size() == 4 && ParseYear(edtY1->text(), &y) && edtY2->text().size() == 4 &&
         ParseYear(edtY2->text(), &y) && ParseMonth(edtM1->text(), &m1) && ParseMonth(edtM2->text(), &m2) &&
         m2 >= m1;
}

void TfrmScAllMxz::btnConfirmClick() {
  // A span field its check refuses runs nothing: its message has been
  // shown when the field was left, else it is shown now.
  if (!SpanFieldsValid()) {
    if (!m_fieldRefused) {
      for (QLineEdit* e : {edtY1, edtM1, edtY2, edtM2}) {
        SpanFieldExit(e);
        if (m_fieldRefused) break;
      }
    }
    return;
  }
  if (!CheckInputs()) return;
  lblLoading->show();
  StringGrid1->hide();
  lblLoading->repaint();
  ClearResultGrid();
  const int mode = rdoGrpAll_One->itemIndex(), type = rdoGrpZbLb->itemIndex();
  QString from = QStringLiteral("0"), to = QStringLiteral("z");
  qint64 itemId = -1;
  if (mode == 1) {
    if (type == 0) {
      TakeLevel1Account();
      from = m_code;
      to = m_code + QLatin1Char('z');
    } else {
      TakeLeafAccount();
      from = to = m_code;
      if (type == 2) {
        TakeAuxItem();
        bool ok = false;
        itemId = m_itemId.toLongLong(&ok);
        if (!ok) itemId = 0;
      }
    }
  }
  int y1 = 0, y2 = 0, m1 = 0, m2 = 0;
  (void)ParseYear(edtY1->text(), &y1);
  (void)ParseYear(edtY2->text(), &y2);
  (void)ParseMonth(edtM1->text(), &m1);
  (void)ParseMonth(edtM2->text(), &m2);
  // The names, from the lists read at the set's choice.
  QHash<QString, QString> itemNames;
  for (const Item& it : m_items) itemNames.insert(it.id, it.mc);
  QHash<QString, QString> accountNames;
  for (const LedgerAccount& a : type == 0 ? m_level1 : m_leaves) accountNames.insert(a.dm, a.mc);
  // Every year's ledger rows from one read of the span's lines.
  QList<QStringList> texts;
  (void)BuildAllMxzTexts(m_set.dbName, type, from, to, itemId, AllMxzYears(y1, m1, y2, m2), texts,
                         &accountNames, &itemNames);
  m_mode = mode;
  m_ledgerType = type;
  FillGrid(texts);
  for (int c : {3, 13, 14, 15, 16, 17, 18}) chkCol[c]->setChecked(type == 2);
  ApplyColumnChoice();
  StringGrid1->show();
  lblLoading->hide();
  PageControl1->setCurrentWidget(TabSheet2);
}

void TfrmScAllMxz::ApplyColumnChoice() {
  for (int c = 0; c < AllMxzColumns; ++c) {
    const bool hidden = c >= 1 && c <= 18 && !chkCol[c]->isChecked();
    StringGrid1->setColWidth(c, hidden ? -1 : TitleWidth(StringGrid1, c, kWidths[c]));
  }
}

void TfrmScAllMxz::SpanFieldExit(QLineEdit* field) {
  bool ok = true;
  if (field == edtY1 || field == edtY2) {
    ok =
        CheckTextRange(QStringLiteral("年"), field->text(), 4, 4, QStringLiteral("-1"), QStringLiteral("-1"));
  } else if (field == edtM1) {
    ok = CheckFloatRange(QStringLiteral("起始月"), field->text(), 1, 12);
  } else {
    int low = 1;
    if (!ParseMonth(edtM1->text(), &low)) low = 1;
    ok = CheckFloatRange(QStringLiteral("终止月"), field->text(), low, 12);
  }
  m_fieldRefused = !ok;
  if (!ok) field->setFocus();
  ClearResultGrid();
}

// A field that loses the focus because its page goes away (the result page
// shown) is not being left by the user: no check, and the result stays.
void TfrmScAllMxz::edtY1Exit() {
  if (edtY1->isVisible()) SpanFieldExit(edtY1);
}

void TfrmScAllMxz::edtM1Exit() {
  if (edtM1->isVisible()) SpanFieldExit(edtM1);
}

void TfrmScAllMxz::edtM2Exit() {
  if (edtM2->isVisible()) SpanFieldExit(edtM2);
}

bool TfrmScAllMxz::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtY2 && event->type() == QEvent::KeyPress) {
    const QString t = static_cast<QKeyEvent*>(event)->text();
    if (!t.isEmpty() && t.at(0).isPrint()) {
      QChar ch = t.at(0);
      FilterTextKey(edtY2->text(), edtY2->cursorPosition(), int(edtY2->selectedText().size()), ch, 3);
      if (ch.isNull()) return true;
    }
  }
  if (watched == edtY2 && event->type() == QEvent::FocusOut && leavingField(event) && isVisible() &&
      edtY2->isVisible() && !m_y2Checking) {
    m_y2Checking = true;
    SpanFieldExit(edtY2);
    m_y2Checking = false;
  }
  return AnalysisWindow::eventFilter(watched, event);
}

void TfrmScAllMxz::StringGrid1DblClick() {
  const int row = StringGrid1->currentRow();
  const QString year = StringGrid1->cell(4, row).trimmed(), month = StringGrid1->cell(5, row).trimmed(),
                number = StringGrid1->cell(7, row).trimmed();
  if (m_set.dbName.isEmpty() || row < 1 || year.isEmpty() || month.isEmpty() || number.isEmpty()) return;
  TfrmDspPz view(this);
  view.lblZtmc->setText(QStringLiteral("账套名称：") + m_set.name);
  DspPzDbName = m_set.dbName;
  DspPzYear = year;
  DspPzMonth = month;
  DspPzVoucherNo = number;
  view.exec();
}

void TfrmScAllMxz::btnToXLSClick() {
  const QString name =
      AllMxzExportName(cmbZT->currentText(), edtY1->text(), edtM1->text(), edtY2->text(), edtM2->text());
  if (m_mode == 0) {
    ExportGridToExcel(StringGrid1, name, QStringLiteral("所有科目的明细账"), 1, {}, {}, {});
    return;
  }
  ExportGridToExcel(
      StringGrid1, name, m_ledgerType == 0 ? QStringLiteral("总分类账") : QStringLiteral("明细账"),
      AllMxzExportFormat(1, m_ledgerType, m_foreign != 0, m_attribute), cmbZT->currentText(),
      m_code + QStringLiteral("_") + m_name, m_side == 0 ? QStringLiteral("借方") : QStringLiteral("贷方"));
}
