/*
 * Lists the vouchers of the chosen account set that match a period, a voucher-number range, text
 * in the summary, account or item name, and debit or credit amount ranges. The first tab collects
 * these conditions. btnQueryClick checks them, builds the statements with the saved sort order,
 * fills the grid and switches to the results tab. A double-click on a result opens either the
 * voucher through LedgerWindow or a ledger view at that row's account, item, year and month. A key
 * filter on the condition fields moves focus along field chains and limits what can be typed.
 */
#include "books/widgets/MyScPz2.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "books/ScPz2Rows.h"
#include "books/print/MyPrintPZ2.h"
#include "books/print/MyPrintSet2.h"
#include "books/widgets/LedgerViewDrill.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyKmUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"

// The constructor points this at the new window, and the destructor clears it only while it still
// points at that window.
TfrmScPz2* frmScPz2 = nullptr;

namespace {

// One width per grid column; the last three start at width 0. SetupGrid sets VlPzh2 separately.
constexpr int kWidths[kVoucherListColumns] = {40,  50,  40,  30,  50,  50,  50,  200, 80, 180, 180,
                                              100, 100, 100, 100, 100, 100, 100, 100, 0,  0,   0};
// Rows whose voucher number is even get this colour, so neighbouring vouchers alternate.
const QColor kEvenVoucher(175, 230, 238);
const QColor kSearchBlue(100, 160, 255);

// The sort order comes from RunParams/PZOrder in the ini file, with "0" as the default, and is
// read again on each query.
QString sortOrder() {
  return IniReadString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("PZOrder"),
                       QStringLiteral("0"));
}

}  // namespace

TfrmScPz2::TfrmScPz2(QWidget* parent) : LedgerWindow(parent, "frmScPz2", QStringLiteral("凭证一览表")) {
  frmScPz2 = this;
  PageControl1 = named(new QTabWidget(this), "PageControl1");
  TabSheet1 = named(new QWidget, "TabSheet1");
  TabSheet2 = named(new QWidget, "TabSheet2");
  PageControl1->addTab(TabSheet1, QStringLiteral("输入查询条件"));
  PageControl1->addTab(TabSheet2, QStringLiteral("查询结果"));

  // The conditions: Panel1 (grey) holds the caption and the fields.
  Panel1 = named(new QWidget(TabSheet1), "Panel1");
  paintGrey(Panel1);
  makeSetChoice();
  lblBeginYM->setObjectName(QStringLiteral("lblJzYM"));
  makePeriod(true);
  auto field = [this](const char* name, int length, int width) {
    QLineEdit* e = namedEdit(Panel1, name, length);
    e->setFixedWidth(width);
    e->installEventFilter(this);
    return e;
  };
  // A fixed maximum on edtY1 (anything under 10000, far below QWIDGETSIZE_MAX) is copied so the
  // two year fields line up; otherwise edtY1's current width is used.
  const int yearWidth = edtY1->width();
  edtY2 = field("edtY2", 4, edtY1->maximumWidth() < 10000 ? edtY1->maximumWidth() : yearWidth);
  edtY2->setText(edtY1->text());
  // The end-year spinner accepts 1972 to 3000 and starts at today's year.
  UpDownY2 = new UpDown(Panel1, "UpDownY2", 1972, 3000);
  UpDownY2->setAssociate(edtY2);
  UpDownY2->setPosition(Today().year());
  edtPzh1 = field("edtPzh1", 9, 90);
  edtPzh2 = field("edtPzh2", 9, 90);
  edtZY = field("edtZY", 100, 360);
  edtKM = field("edtKM", 100, 360);
  btnKM = namedButton(Panel1, "btnKM", QStringLiteral("..."));
  edtFZ = field("edtFZ", 100, 360);
  btnFZ = namedButton(Panel1, "btnFZ", QStringLiteral("..."));
  edtJF1 = field("edtJF1", 18, 150);
  edtJF2 = field("edtJF2", 18, 150);
  edtDF1 = field("edtDF1", 18, 150);
  edtDF2 = field("edtDF2", 18, 150);
  for (QPushButton* b : {btnKM, btnFZ}) b->setAutoDefault(false);
  rdoGrpZfkjzd =
      new RadioGroup(Panel1, "rdoGrpZfkjzd", QStringLiteral("[ 政府会计制度 ]"),
                     {QStringLiteral("全部"), QStringLiteral("仅财务分录"), QStringLiteral("仅预算分录")}, 3);
  rdoGrpZfkjzd->setItemIndex(0);
  // Typing a start year or start month copies it into the end field; the end field can still be
  // edited afterwards.
  connect(edtY1, &QLineEdit::textChanged, edtY2, &QLineEdit::setText);
  connect(edtM1, &QLineEdit::textChanged, edtM2, &QLineEdit::setText);
  connect(btnKM, &QPushButton::clicked, this, [this] { btnKMClick(); });
  connect(btnFZ, &QPushButton::clicked, this, [this] { btnFZClick(); });

  auto* caption = namedLabel(Panel1, "lblCaption", QStringLiteral("请输入查询条件"));
  caption->setAlignment(Qt::AlignCenter);
  auto* form = new QGridLayout;
  form->setHorizontalSpacing(6);
  int formRow = 0;
  auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), Panel1); };
  // Each call puts a right-aligned label in column 0 and the widgets, followed by a stretch, in
  // column 1. formRow then advances, so the rows appear in call order.
  auto line = [&](const char* text, const QList<QWidget*>& widgets) {
    form->addWidget(label(text), formRow, 0, Qt::AlignRight);
    auto* h = new QHBoxLayout;
    h->setSpacing(3);
    for (QWidget* w : widgets) h->addWidget(w);
    h->addStretch(1);
    form->addLayout(h, formRow++, 1);
  };
  line("选择账套：", {cmbZT, pnlZT_filter, lblBeginYM});
  line("起止年月：", {edtY1, UpDownY1, label("年"), edtM1, UpDownM1, label("月  至  "), edtY2, UpDownY2,
                      label("年"), edtM2, UpDownM2, label("月")});
  line("起止凭证号：", {edtPzh1, label("至"), edtPzh2});
  line("摘要中含有：", {edtZY});
  line("会计科目名称中含有：", {edtKM, btnKM});
  line("辅助科目名称中含有：", {edtFZ, btnFZ});
  line("起止借方金额：", {edtJF1, label("至"), edtJF2});
  line("起止贷方金额：", {edtDF1, label("至"), edtDF2});
  // The entry-kind choice goes below the last line; cmbZTSelect shows it only for sets whose zdLX
  // is 1.
  form->addWidget(rdoGrpZfkjzd, formRow, 1);
  auto* p1 = new QVBoxLayout(Panel1);
  p1->addWidget(caption);
  p1->addLayout(form);
  p1->addStretch(1);
  auto* t1 = new QVBoxLayout(TabSheet1);
  t1->addWidget(Panel1);

  // The results.
  makeGrid(kVoucherListColumns, QString());
  StringGrid1->setParent(TabSheet2);
  StringGrid1->setToolTip(QStringLiteral(
      "[无汉字输入法时]"
      "按等号调出计算器；\r\r右击某格子可将该格子内容复制到粘贴板\r\r双击：显示与本行对应的凭证 或 "
      "显示与本行对应的明细账"));
  // The base-class handler is removed so that StringGrid1DblClick can choose between showing the
  // voucher and showing the ledger.
  disconnect(StringGrid1, &StringGrid::cellDoubleClicked, this, nullptr);
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
  auto* panel6 = named(new QWidget(TabSheet2), "panel6");
  lblSearch = namedLabel(panel6, "lblSearch", QStringLiteral("查找表中内容："));
  edtSearch = namedEdit(panel6, "edtSearch", 100);
  edtSearch->setFixedWidth(200);
  // Each change of the search text clears the selection and repaints, so the delegate marks the
  // matches again with kSearchBlue.
  connect(edtSearch, &QLineEdit::textChanged, this, [this] {
    StringGrid1->clearSelection();
    StringGrid1->viewport()->update();
  });
  rdoGrpDsp = new RadioGroup(panel6, "rdoGrpDsp", QStringLiteral("[双击下表时显示什么？]"),
                             {QStringLiteral("双击显示凭证"), QStringLiteral("双击显示明细账")}, 2);
  rdoGrpDsp->setItemIndex(0);
  btnPrint = namedButton(this, "btnPrint", QStringLiteral("打印凭证"));
  btnToXLS = namedButton(panel6, "btnToXLS", QStringLiteral("导出到 Excel"));
  btnQuery = namedButton(this, "btnQuery", QStringLiteral("查询"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出"));
  for (QPushButton* b : {btnPrint, btnToXLS, btnQuery, btnClose}) b->setAutoDefault(false);
  connect(btnQuery, &QPushButton::clicked, this, [this] { btnQueryClick(); });
  connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
  connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  auto* p6 = new QHBoxLayout(panel6);
  p6->setContentsMargins(0, 0, 0, 0);
  p6->addWidget(lblSearch);
  p6->addWidget(edtSearch);
  p6->addSpacing(12);
  p6->addWidget(rdoGrpDsp);
  p6->addStretch(1);
  p6->addWidget(btnToXLS);
  p6->addSpacing(10);
  auto* t2 = new QVBoxLayout(TabSheet2);
  t2->addWidget(panel6);
  t2->addWidget(StringGrid1, 1);
  gridDelegate()->setSearch(edtSearch);
  gridDelegate()->setEntryTextColumn(VlKjkmMc);
  gridDelegate()->setFigureColumns(VlJfJe, VlDfJe, 2, 12);
  gridDelegate()->setFigureColumns(VlJfSl, VlJfSl, 4, 12);
  gridDelegate()->setFigureColumns(VlDfDj, VlDfDj, 4, 12);
  gridDelegate()->setSearchBrush(kSearchBlue);
  // Only columns up to VlFzdm1 are shaded, and only when the voucher number reads as an even
  // integer. For example, "12" is shaded, while "7", "" and "A3" are not.
  gridDelegate()->setCellShade([this](int col, int row) {
    if (col > VlFzdm1) return QBrush();
    bool ok = false;
    const int number = StringGrid1->cell(VlPzh, row).trimmed().toInt(&ok);
    return ok && number % 2 == 0 && !StringGrid1->cell(VlPzh, row).trimmed().isEmpty() ? QBrush(kEvenVoucher)
                                                                                       : QBrush();
  });

  Panel4 = namedLabel(this, "Panel4");
  paintGrey(Panel4);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Panel4, 1);
  buttons->addWidget(btnQuery);
  buttons->addWidget(btnPrint);
  buttons->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 4);
  v->addWidget(PageControl1, 1);
  v->addLayout(buttons);
  // These base-class labels stay children of the window but are hidden, since this layout has no
  // place for them.
  lblLoading->setParent(this);
  lblLoading->hide();
  lblNOData->setParent(this);
  lblNOData->hide();
  Panel3->setParent(this);
  Panel3->hide();
  lblYeFx->setParent(this);
  lblYeFx->hide();
  resize(1000, 660);

  // SetupGrid runs before any set is chosen, so VlPzh2 starts from whatever m_set holds at that
  // point.
  FillSets();
  SetupGrid();
  ClearGrid();
  RememberPeriod();
  FitFormToScreen(this);
}

TfrmScPz2::~TfrmScPz2() {
  if (frmScPz2 == this) frmScPz2 = nullptr;
}

// Select2DataSet is the shared dataset that the item picker in btnFZClick leaves open.
void TfrmScPz2::FormClose() {
  CloseQuery(Select2DataSet, true);
  LedgerWindow::FormClose();
}

void TfrmScPz2::SetupGrid() {
  StringGrid* g = StringGrid1;
  g->setColumnCount(kVoucherListColumns);
  const QStringList titles = VoucherListTitles();
  for (int c = 0; c < kVoucherListColumns; ++c) {
    g->setCell(c, 0, titles[c]);
    g->setColWidth(c, kWidths[c]);
  }
  g->setColWidth(VlPzh2, m_set.zdLX == 1 ? 50 : 0);
  FitGrid();
}

// The grid keeps the header and one blank row numbered "1"; StringGrid1DblClick treats a grid of
// two or fewer rows as holding no results.
void TfrmScPz2::ClearGrid() {
  StringGrid* g = StringGrid1;
  g->setRowCount(2);
  for (int c = 1; c < g->columnCount(); ++c) g->setCell(c, 1, QString());
  g->setCell(0, 1, QStringLiteral("1"));
}

// For sets whose zdLX is 1 the entry-kind choice is shown, reset to 全部, and VlPzh2 opens at a
// fitted width of 50; other sets hide both.
void TfrmScPz2::cmbZTSelect() {
  if (cmbZT->currentIndex() < 0) return;
  if (!ReadChosenSet()) return;
  edtY1->setText(m_set.jzYear);
  rdoGrpZfkjzd->setItemIndex(0);
  rdoGrpZfkjzd->setVisible(m_set.zdLX == 1);
  StringGrid1->setColWidth(VlPzh2, m_set.zdLX == 1 ? Fitted(50) : 0);
  RememberPeriod();
}

// The fields are read in the order start year, start month, end year, end month. The read stops at
// the first field that fails, and that field gets focus. A failing year goes through
// CheckTextRange. The bracketed range message is shown for a month, or for a year that has four
// characters.
bool TfrmScPz2::ReadPeriod(int* y1, int* m1, int* y2, int* m2) {
  struct Field {
    QLineEdit* edit;
    bool year;
    const char* caption;
    int* out;
  };
  const Field fields[] = {{edtY1, true, "年", y1},
                          {edtM1, false, "起始月", m1},
                          {edtY2, true, "年", y2},
                          {edtM2, false, "终止月", m2}};
  for (const Field& f : fields) {
    const bool ok = f.year ? ParseYear(f.edit->text(), f.out) : ParseMonth(f.edit->text(), f.out);
    if (ok) continue;
    if (f.year)
      CheckTextRange(QString::fromUtf8(f.caption), f.edit->text(), 4, 4, QStringLiteral("-1"),
                     QStringLiteral("-1"));
    if (!f.year || f.edit->text().size() == 4)
      ShowMessage(QStringLiteral("[") + QString::fromUtf8(f.caption) +
                  QStringLiteral("]越界，应在：[1]与[12]之间！"));
    f.edit->setFocus();
    return false;
  }
  return true;
}

void TfrmScPz2::btnQueryClick() {
  if (cmbZT->currentIndex() < 0 || m_set.dbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套!"));
    return;
  }
  VoucherListPeriod period;
  if (!ReadPeriod(&period.y1, &period.m1, &period.y2, &period.m2)) return;
  // A result of -1 means the end period is earlier than the start.
  if (ComparePeriods(period.y1, period.m1, period.y2, period.m2, false) == -1) {
    ShowMessage(QStringLiteral("输入的终止年月不能早于起始年月！"));
    return;
  }
  VoucherListFilter filter;
  filter.pzh1 = edtPzh1->text();
  filter.pzh2 = edtPzh2->text();
  filter.zy = edtZY->text();
  filter.km = edtKM->text();
  filter.fz = edtFZ->text();
  filter.jf1 = edtJF1->text();
  filter.jf2 = edtJF2->text();
  filter.df1 = edtDF1->text();
  filter.df2 = edtDF2->text();
  filter.government = m_set.zdLX == 1;
  filter.entries = rdoGrpZfkjzd->itemIndex();
  VoucherListConditions conditions;
  // If the conditions cannot be parsed, the query stops here and the grid is left as it was.
  if (!ParseVoucherListFilter(filter, &conditions)) return;
  // The grid is hidden and the note is repainted at once, so the note shows while the read blocks.
  // The results tab is shown afterwards even when no rows were found.
  Panel4->setText(QStringLiteral("正在提取数据、请稍候、、、"));
  StringGrid1->hide();
  Panel4->repaint();
  ClearGrid();
  QList<QStringList> rows;
  // A failed statement has shown its error; the list stays empty.
  if (ReadVoucherList(m_set.dbName, VoucherListStatements(period, conditions, sortOrder()), &rows))
    FillGrid(rows);
  StringGrid1->show();
  Panel4->clear();
  PageControl1->setCurrentWidget(TabSheet2);
}

void TfrmScPz2::StringGrid1DblClick() {
  // Two or fewer rows means only the header and the blank row exist; row 0 is the header.
  if (StringGrid1->rowCount() <= 2) return;
  const int row = StringGrid1->currentRow();
  if (row < 1) return;
  // Choice 0 shows the voucher through the base class, with m_quietDrillDown set first.
  if (rdoGrpDsp->itemIndex() == 0) {
    m_quietDrillDown = true;
    LedgerWindow::StringGrid1DblClick();
    return;
  }
  LedgerViewRequest r;
  r.dbName = m_set.dbName;
  r.setName = cmbZT->currentText();
  r.code = StringGrid1->cell(VlKjdm, row).trimmed();
  r.name = StringGrid1->cell(VlKjkmMc, row);
  r.itemName = StringGrid1->cell(VlFzMc, row);
  r.itemId = StringGrid1->cell(VlFzdm1, row).trimmed();
  r.attribute = StringGrid1->cell(VlKjsx, row).trimmed().toInt();
  r.currencyFlag = StringGrid1->cell(VlFzsx, row).trimmed().toInt();
  // The item ledger (kind 2) is opened when the account's attribute is positive and the row names
  // an item; otherwise the account ledger (kind 1) is opened. Quantities are offered for a
  // currency flag of 1 or an attribute of 4 or 14.
  r.kind = r.attribute > 0 && !r.itemName.trimmed().isEmpty() ? 2 : 1;
  r.quantitiesOffered = r.currencyFlag == 1 || r.attribute == 4 || r.attribute == 14;
  // The ledger opens at the line's own year and month.
  r.year = StringGrid1->cell(VlYear, row).trimmed();
  r.month = StringGrid1->cell(VlMonth, row).trimmed();
  OpenLedgerView(this, r);
}

void TfrmScPz2::btnKMClick() {
  if (cmbZT->currentIndex() < 0 || m_set.dbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套！"));
    return;
  }
  // The picker communicates through the SelectKm2 globals, which are set before exec. A cancelled
  // pick leaves edtKM empty.
  TfrmSelectKm2 picker;
  SelectKm2DbName = m_set.dbName;
  SelectKm2Picked = false;
  SelectKm2Reload = true;
  picker.exec();
  edtKM->setText(SelectKm2Picked && SelectKm2DataSet
                     ? SelectKm2DataSet->fieldByName(QStringLiteral("mc")).asString()
                     : QString());
}

void TfrmScPz2::btnFZClick() {
  if (cmbZT->currentIndex() < 0 || m_set.dbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套！"));
    return;
  }
  // The picker lists all items from fzkmGL_sx_all, grouped by bh1. Any earlier picker dataset is
  // closed before the dialog opens, and a cancelled pick leaves edtFZ empty.
  Select2Request request;
  request.mode = QStringLiteral("other");
  request.setName = cmbZT->currentText();
  request.dbName = m_set.dbName;
  request.sql = QStringLiteral("SELECT * FROM fzkmGL_sx_all");
  request.classField = QStringLiteral("bh1");
  SetSelect2Request(request);
  CloseQuery(Select2DataSet, false);
  TfrmSelect2 picker;
  picker.exec();
  edtFZ->setText(Select2Picked && Select2DataSet
                     ? Select2DataSet->fieldByName(QStringLiteral("mc")).asString()
                     : QString());
}

void TfrmScPz2::btnPrintClick() {
  if (cmbZT->currentIndex() < 0 || m_set.dbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套！"));
    return;
  }
  // The settings dialog reads these globals and starts with the start year, the start month and
  // the voucher range. Vouchers are printed only when it returns action 2, and the print queries
  // are closed afterwards.
  VoucherPrintSetKind = m_set.zdLX;
  VoucherPrintDbName = m_set.dbName;
  VoucherPrintUnitName = m_set.unitName;
  VoucherPrintSetName = cmbZT->currentText();
  TfrmPrintSet2 settings(this);
  settings.edtY->setText(edtY1->text());
  settings.edtM->setText(edtM1->text());
  settings.edtPzh1->setText(edtPzh1->text());
  settings.edtPzh2->setText(edtPzh2->text());
  settings.exec();
  if (VoucherPrintAction == 2) {
    PrintVouchers(2);
    CloseVoucherPrintQueries();
  }
}

void TfrmScPz2::btnToXLSClick() {
  ExportGridToExcel(
      StringGrid1,
      VoucherListExportName(cmbZT->currentText(), edtY1->text(), edtM1->text(), edtY2->text(), edtM2->text()),
      QString(), 0, {}, {}, {});
}

// ---------------------------------------------------------------- fields

void TfrmScPz2::edtY1Exit() {
  // The start year must be exactly four characters; on failure focus returns to the field.
  if (!CheckTextRange(QStringLiteral("年"), edtY1->text(), 4, 4, QStringLiteral("-1"), QStringLiteral("-1")))
    edtY1->setFocus();
}

// Months are accepted from 0 to 12.
void TfrmScPz2::edtM1Exit() {
  if (!CheckFloatRange(QStringLiteral("起始月"), edtM1->text(), 0, 12)) edtM1->setFocus();
}

void TfrmScPz2::edtM2Exit() {
  if (!CheckFloatRange(QStringLiteral("终止月"), edtM2->text(), 0, 12)) edtM2->setFocus();
}

// Of the fields that eventFilter checks on leaving, only the end year is validated here.
void TfrmScPz2::checkField(QLineEdit* field) {
  if (field == edtY2 &&
      !CheckTextRange(QStringLiteral("年"), edtY2->text(), 4, 4, QStringLiteral("-1"), QStringLiteral("-1")))
    edtY2->setFocus();
}

// Focus moves along two chains: the period, voucher-number and summary fields, then the four
// amount fields. Moving back from edtJF1 jumps to edtZY. The end of a chain, or a field in neither
// chain, gives nullptr. For example, forward from edtM2 reaches edtPzh1, and back from edtDF1
// reaches edtJF2.
QWidget* TfrmScPz2::nextPeriodField(QWidget* field, bool forward) const {
  const QList<QWidget*> chain{edtY1, edtM1, edtY2, edtM2, edtPzh1, edtPzh2, edtZY};
  const QList<QWidget*> amounts{edtJF1, edtJF2, edtDF1, edtDF2};
  for (const QList<QWidget*>* c : {&chain, &amounts}) {
    const qsizetype at = c->indexOf(field);
    if (at < 0) continue;
    if (forward) return at + 1 < c->size() ? c->at(at + 1) : nullptr;
    if (at > 0) return c->at(at - 1);
    return field == edtJF1 ? edtZY : nullptr;
  }
  return nullptr;
}

void TfrmScPz2::conditionKey(QLineEdit* field, QKeyEvent* key, bool* swallow) {
  *swallow = false;
  const bool chained = nextPeriodField(field, true) || nextPeriodField(field, false);
  // For chained fields, Up, Down and Enter are always consumed, even when there is no field to
  // move to.
  if (chained && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up || isEnterKey(key->key()))) {
    if (QWidget* next = nextPeriodField(field, key->key() != Qt::Key_Up)) next->setFocus(Qt::TabFocusReason);
    *swallow = true;
    return;
  }
  const QString t = key->text();
  const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Keys with modifiers, non-printing keys, and the three free-text fields pass through unchanged.
  if (shortcut || t.isEmpty() || !t.at(0).isPrint() || field == edtZY || field == edtKM || field == edtFZ)
    return;
  QChar ch = t.at(0);
  const int at = field->cursorPosition(), selected = int(field->selectedText().size());
  // End year and voucher numbers go through FilterTextKey; amounts go through FilterNumberKey. A
  // filter rejects a character by making ch null, and the key is then consumed.
  if (field == edtY2 || field == edtPzh1 || field == edtPzh2)
    FilterTextKey(field->text(), at, selected, ch, 3);
  else
    FilterNumberKey(field->text(), at, selected, ch, 3, 2);
  *swallow = ch.isNull();
}

bool TfrmScPz2::eventFilter(QObject* watched, QEvent* event) {
  auto* field = qobject_cast<QLineEdit*>(watched);
  // Only line edits on Panel1 are handled, apart from the start year and both months, which have
  // their own exit checks.
  const bool own = field && field != edtY1 && field != edtM1 && field != edtM2 && field->parent() == Panel1;
  if (own && event->type() == QEvent::KeyPress) {
    bool swallow = false;
    conditionKey(field, static_cast<QKeyEvent*>(event), &swallow);
    if (swallow) return true;
  }
  // No check runs while the window is hidden, or when focus leaves because the window was switched
  // or a popup opened.
  if (own && event->type() == QEvent::FocusOut && isVisible() &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    checkField(field);
  return LedgerWindow::eventFilter(watched, event);
}
