#include "ledgersetup/MyScNcYe2.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "foundation/AmountText.h"
#include "foundation/AppClock.h"
#include "foundation/Decimal15.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyZtUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyGridUtils.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetValue.h"
#include "shell/MyCalc.h"
#include "shell/MyZt_search.h"

TfrmScNcYe2* frmScNcYe2 = nullptr;

namespace {

constexpr int kCols = 14;
const QColor kLightCoral(240, 128, 128);

bool amountCol(int col) { return col == 6 || col == 8 || col == 9 || col == 10; }
bool quantityCol(int col) { return col == 7 || col >= 11; }

QString shownNumber(const QString& text, int decimals) { return FormatAmountText(text, decimals); }

// Figures with separators and fixed decimals; a negative one on light coral.
class ScNcYe2Delegate : public QStyledItemDelegate {
 public:
  explicit ScNcYe2Delegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int col = index.column(), row = index.row();
    if (row == 0) {
      option->backgroundBrush = m_grid->palette().button();
      option->displayAlignment = Qt::AlignCenter;
      return;
    }
    if (amountCol(col)) option->text = shownNumber(option->text, 2);
    if (quantityCol(col)) option->text = shownNumber(option->text, 4);
    if (col >= 5 && option->text.contains(QLatin1Char('-'))) option->backgroundBrush = kLightCoral;
    option->displayAlignment = (col >= 1 && col <= 4) ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
  }

 private:
  StringGrid* m_grid;
};

}  // namespace

TfrmScNcYe2::TfrmScNcYe2(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmScNcYe2"));
  setWindowTitle(QStringLiteral("初始余额汇总表"));
  ActivateFirstKeyboardLayout();
  setToolTip(
      QStringLiteral("[无汉字输入法时]按等号调出计算器；\r\r右击表格中的数字可自动进入计算器进行合计"));
  lblTitle = namedLabel(this, "lblTitle", QStringLiteral("初始余额汇总表"));
  QFont f = lblTitle->font();
  f.setPointSize(f.pointSize() + 4);
  f.setBold(true);
  lblTitle->setFont(f);

  lstZT = named(new QListWidget(this), "lstZT");
  lstZT->setMaximumWidth(200);
  connect(lstZT, &QListWidget::itemClicked, this, [this] { lstZTClick(); });
  pnlZT_filter = namedButton(this, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setAutoDefault(false);
  pnlZT_filter->hide();
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });

  edtY1 = namedEdit(this, "edtY1", 4);
  edtY1->setText(QString::number(Today().year()));
  edtY1->setMaximumWidth(60);
  edtY1->installEventFilter(this);
  rdoZZ = named(new QRadioButton(QStringLiteral("总帐科目"), this), "rdoZZ");
  rdoMX = named(new QRadioButton(QStringLiteral("明细科目"), this), "rdoMX");
  rdoFZ = named(new QRadioButton(QStringLiteral("辅助科目"), this), "rdoFZ");
  rdoZZ->setChecked(true);
  connect(rdoZZ, &QRadioButton::clicked, this, [this] { viewChosen(0); });
  connect(rdoMX, &QRadioButton::clicked, this, [this] { viewChosen(1); });
  connect(rdoFZ, &QRadioButton::clicked, this, [this] { viewChosen(2); });
  chkDspALL = named(new QCheckBox(QStringLiteral("显示账套启用月月初数据"), this), "chkDspALL");
  chkDspALL->hide();
  connect(chkDspALL, &QCheckBox::toggled, this, [this] { ApplySummaryColumns(); });
  lblNote = namedLabel(this, "lblNote", QStringLiteral("  注：更改时间/科目类别后，须点击账套才生效"));
  lblSum = namedLabel(this, "lblSum");
  lblSlWb = namedLabel(this, "lblSlWb");
  lblSlWb->hide();

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  StringGrid1->setItemDelegate(new ScNcYe2Delegate(StringGrid1));
  StringGrid1->setToolTip(
      QStringLiteral("点击某格子可显示该栏合计数；\r\r右击某格子可将该格子内容复制到粘贴板"));
  StringGrid1->verticalHeader()->setDefaultSectionSize(35);
  StringGrid1->viewport()->installEventFilter(this);
  StringGrid1->installEventFilter(this);
  lstZT->installEventFilter(this);
  connect(StringGrid1, &StringGrid::cellClicked, this, [this] { StringGrid1Click(); });

  btnToXLS = namedButton(this, "btnToXLS", QStringLiteral("导出到Excel"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退　出&Z"));
  for (QPushButton* b : {btnToXLS, btnClose}) b->setAutoDefault(false);
  connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });

  Panel3 = named(new QGroupBox(this), "Panel3");
  auto* upper = new QHBoxLayout(Panel3);
  upper->addWidget(new QLabel(QStringLiteral("时间区段："), this));
  upper->addWidget(edtY1);
  upper->addWidget(new QLabel(QStringLiteral("年"), this));
  upper->addSpacing(20);
  upper->addWidget(rdoZZ);
  upper->addWidget(rdoMX);
  upper->addWidget(rdoFZ);
  upper->addSpacing(20);
  upper->addWidget(chkDspALL);
  upper->addStretch();
  auto* left = new QVBoxLayout;
  auto* listHead = new QHBoxLayout;
  listHead->addWidget(new QLabel(QStringLiteral("选择账套"), this));
  listHead->addStretch();
  listHead->addWidget(pnlZT_filter);
  left->addLayout(listHead);
  left->addWidget(lstZT, 1);
  auto* body = new QHBoxLayout;
  body->addLayout(left);
  body->addWidget(StringGrid1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lblSum);
  bottom->addWidget(lblNote);
  bottom->addStretch();
  bottom->addWidget(btnToXLS);
  bottom->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lblTitle, 0, Qt::AlignHCenter);
  v->addWidget(Panel3);
  v->addLayout(body, 1);
  v->addLayout(bottom);
  for (QWidget* w : QList<QWidget*>{Panel3}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, kLightGrey);
    w->setPalette(p);
    w->setAutoFillBackground(true);
  }
  resize(1000, 640);

  LayoutSummaryGrid();
  FillAccountSetList(m_sets, lstZT, true);
  FitFormToScreen(this);
}

TfrmScNcYe2::~TfrmScNcYe2() {
  FormClose();
  if (frmScNcYe2 == this) frmScNcYe2 = nullptr;
}

void TfrmScNcYe2::FormShow() {
  pnlZT_filter->setVisible(lstZT->count() >= 5);
  setMinimumSize(size());
}

void TfrmScNcYe2::FormClose() {
  CloseQuery(m_sets, true);
  CloseQuery(m_view, true);
  if (frmCalc && frmCalc->parent() == this) delete frmCalc.data();
}

int TfrmScNcYe2::view() const { return rdoFZ->isChecked() ? 2 : rdoMX->isChecked() ? 1 : 0; }

void TfrmScNcYe2::lstZTClick() {
  QListWidgetItem* item = lstZT->currentItem();
  if (!item) return;
  m_dbName.clear();
  m_setName.clear();
  if (!m_sets || !LocateAccountSet(m_sets, item->text())) return;
  QString beginMonth, jzYear, jzMonth;
  try {
    m_setName = m_sets->fieldByName(QStringLiteral("mc")).asString().trimmed();
    const QString db = m_sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
    m_beginYear = int(m_sets->fieldByName(QStringLiteral("beginYear")).asInteger());
    beginMonth = m_sets->fieldByName(QStringLiteral("beginMonth")).asString();
    jzYear = m_sets->fieldByName(QStringLiteral("jzYear")).asString();
    jzMonth = m_sets->fieldByName(QStringLiteral("jzMonth")).asString();
    if (AccountSetDbExists(db, true)) m_dbName = db;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
  }
  Panel3->setTitle(m_setName + QStringLiteral("(启用年月：") + QString::number(m_beginYear) +
                   QStringLiteral(".") + beginMonth + QStringLiteral("；") + QStringLiteral("记账年月：") +
                   jzYear + QStringLiteral(".") + jzMonth + QStringLiteral(")"));
  chkDspALL->setVisible(QString::number(m_beginYear) == edtY1->text().trimmed());
  OpenSummaryQuery();
  ClearSummaryGrid();
  LayoutSummaryGrid();
  FillSummaryGrid();
}

void TfrmScNcYe2::OpenSummaryQuery() {
  CloseQuery(m_view, true);
  m_totals = ScNcYe2Totals();
  if (m_setName.isEmpty() || m_dbName.isEmpty()) return;
  SummaryQueryName = ScNcYe2QueryName(view());
  // The year reaches the query only as a number.
  bool ok = false;
  const int year = edtY1->text().trimmed().toInt(&ok);
  if (!ok) return;
  if (!OpenQuery(m_view, m_dbName, QStringLiteral("select * from ") + SummaryQueryName, false,
                 QStringLiteral("0"), QStringLiteral("z"), QString::number(year)))
    return;
  SumSummaryColumns();
}

void TfrmScNcYe2::SumSummaryColumns() {
  m_totals = ScNcYe2Totals();
  if (!m_view || m_setName.isEmpty()) return;
  try {
    m_totals = ScNcYe2Sum(*m_view, view());
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), m_dbName);
  }
}

void TfrmScNcYe2::LayoutSummaryGrid() {
  StringGrid* g = StringGrid1;
  g->setColumnCount(kCols);
  if (g->rowCount() < 2) g->setRowCount(2);
  g->setFixedRows(1);
  g->setFixedCols(1);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const QStringList headers{"行号",
                            "年",
                            "会计科目代码",
                            "会计科目名称",
                            "辅助科目名称",
                            "方向",
                            "年初余额",
                            "年初数量余额",
                            "月初借方累计",
                            "月初贷方累计",
                            "月初余额",
                            "月初借方数量累计",
                            "月初贷方数量累计",
                            "月初数量余额"};
  for (int c = 0; c < kCols; ++c) g->setCell(c, 0, headers[c]);
  // The row number column is wide enough for its title "行号".
  const int widths[kCols] = {36, 40, 80, 160, 120, 40, 100, 100, 100, 100, 100, 100, 100, 100};
  for (int c = 0; c < kCols; ++c) g->setColWidth(c, widths[c]);
  if (view() != 2)
    for (int c : {4, 7, 11, 12, 13}) g->setColWidth(c, 0);
  if (!chkDspALL->isChecked())
    for (int c = 8; c <= 13; ++c) g->setColWidth(c, 0);
  lblSlWb->hide();
  FitGridToScreen(g);
}

void TfrmScNcYe2::ApplySummaryColumns() {
  StringGrid* g = StringGrid1;
  const bool items = view() == 2;
  const bool all = chkDspALL->isChecked();
  g->setColWidth(6, 100);
  g->setColWidth(7, items ? 100 : 0);
  for (int c = 8; c <= 10; ++c) g->setColWidth(c, all ? 100 : 0);
  for (int c = 11; c <= 13; ++c) g->setColWidth(c, all && items ? 100 : 0);
}

void TfrmScNcYe2::ClearSummaryGrid() {
  StringGrid* g = StringGrid1;
  for (int r = 1; r < g->rowCount(); ++r)
    for (int c = 1; c < kCols; ++c) g->setCell(c, r, QString());
  g->setRowCount(2);
}

void TfrmScNcYe2::FillSummaryGrid() {
  if (!m_view) return;
  StringGrid* g = StringGrid1;
  g->hide();
  g->setRowCount(2);
  try {
    int n = 0;
    for (m_view->first(); !m_view->eof(); m_view->next()) {
      ++n;
      if (n >= g->rowCount()) g->setRowCount(n + 1);
      g->setRowTexts(n, ScNcYe2RowCells(*m_view, view(), n));
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), m_dbName);
  }
  g->show();
}

void TfrmScNcYe2::viewChosen(int) {
  SummaryQueryName = ScNcYe2QueryName(view());
  ClearSummaryGrid();
  LayoutSummaryGrid();
}

void TfrmScNcYe2::edtY1Exit() {
  if (!CheckTextRange(QStringLiteral("年"), edtY1->text(), 4, 4, QStringLiteral("-1"),
                      QStringLiteral("-1"))) {
    edtY1->setFocus();
    return;
  }
  ClearSummaryGrid();
  chkDspALL->setVisible(!m_setName.isEmpty() && QString::number(m_beginYear) == edtY1->text().trimmed());
}

void TfrmScNcYe2::StringGrid1Click() {
  if (m_setName.isEmpty()) return;
  lblSum->clear();
  const ScNcYe2Totals& t = m_totals;
  auto n = [](double v) { return jetdb::numberText(v); };
  switch (StringGrid1->currentColumn()) {
    case 6:
      lblSum->setText(QStringLiteral("本列借方合计=") + n(t.ncDebit) + QStringLiteral("\n") +
                      QStringLiteral("本列贷方合计=") + n(t.ncCredit));
      break;
    case 8:
      lblSum->setText(QStringLiteral("本列合计=") + n(t.jfLJ));
      break;
    case 9:
      lblSum->setText(QStringLiteral("本列合计=") + n(t.dfLJ));
      break;
    case 10:
      lblSum->setText(QStringLiteral("本列借方合计=") + n(t.monthDebit) + QStringLiteral("\n") +
                      QStringLiteral("本列贷方合计=") + n(t.monthCredit));
      break;
    default:
      break;
  }
}

void TfrmScNcYe2::btnToXLSClick() {
  QListWidgetItem* item = lstZT->currentItem();
  if (m_setName.isEmpty() || !item) return;
  ExportGridToExcel(StringGrid1, item->text() + QStringLiteral("_初始余额表.xlsx"), QString(), 0, QString(),
                    QString(), QString());
}

void TfrmScNcYe2::pnlZT_filterClick() {
  m_dbName.clear();
  FillAccountSetList(m_sets, lstZT, true);
  ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
  lstZT->setFocus();
}

void TfrmScNcYe2::gridRightClick() {
  const QString text = StringGrid1->cell(StringGrid1->currentColumn(), StringGrid1->currentRow()).trimmed();
  if (text.isEmpty()) return;
  if (!AppendToCalcTape(text)) CopyToClipboard(text, true);
}

void TfrmScNcYe2::keyPressEvent(QKeyEvent* event) {
  if (!CalcKey(event)) FormDialog::keyPressEvent(event);
}

bool TfrmScNcYe2::CalcKey(QKeyEvent* event) {
  if (event->text() != QStringLiteral("=")) return false;
  ShowCalculator(this);
  return true;
}

bool TfrmScNcYe2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtY1) {
    if (event->type() == QEvent::FocusOut) edtY1Exit();
    if (event->type() == QEvent::KeyPress) {
      const QString t = static_cast<QKeyEvent*>(event)->text();
      if (!t.isEmpty() && t.at(0).isPrint()) {
        QChar ch = t.at(0);
        FilterTextKey(edtY1->text(), edtY1->cursorPosition(), int(edtY1->selectedText().size()), ch, 3);
        if (ch.isNull()) return true;
      }
    }
  }
  // The window sees "=" before its controls do.
  if ((watched == StringGrid1 || watched == lstZT) && event->type() == QEvent::KeyPress &&
      CalcKey(static_cast<QKeyEvent*>(event)))
    return true;
  if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    const QModelIndex at = StringGrid1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (at.isValid() && at.row() >= 1) StringGrid1->setCurrentCell(at.row(), at.column());
    gridRightClick();
  }
  return FormDialog::eventFilter(watched, event);
}
