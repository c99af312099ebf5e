#include "shell/MyDspMxAndFz.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/DspMxRows.h"
#include "shell/MyDspPz.h"

QString DspMxDbName;
QString DspMxSetName;
QString DspMxYear;
QString DspMxMonth;
QString DspMxAccountCode;
QString DspMxAccountName;
QString DspMxAuxId;
int DspMxKind = 0;
int DspMxAttribute = 0;
int DspMxCurrencyFlag = 0;
bool DspMxReady = false;

namespace {

constexpr int kWidths[10] = {28, 40, 30, 30, 50, 50, 185, 120, 120, 120};
constexpr int kYearLow = 1970;
constexpr int kYearHigh = 3000;
const QColor kMonthGrey(220, 220, 220);
const QColor kCumulativeGrey(192, 192, 192);

class DspMxDelegate : public QStyledItemDelegate {
 public:
  explicit DspMxDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int col = index.column(), row = index.row();
    option->displayAlignment = col == 6 && row > 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    if (row == 0) return;
    if (col >= 7 && col <= 9) option->text = FormatAmountText(option->text, 2, 12);
    if (col >= 10) option->text = FormatAmountText(option->text, 4, 14);
    const QString zy = m_grid->cell(6, row);
    if (col >= 1 && zy.contains(QStringLiteral("月    计"))) option->backgroundBrush = kMonthGrey;
    if (col >= 1 && zy.contains(QStringLiteral("累    计"))) option->backgroundBrush = kCumulativeGrey;
    if (row == m_grid->currentRow() && col == m_grid->currentColumn()) {
      option->backgroundBrush = kMoneyGreen;
      option->state &= ~QStyle::State_Selected;
    }
  }

 private:
  StringGrid* m_grid;
};

// A designed column width as the screen fitting widens it.
int fitted(int width) {
  return ScreenSettings.fit2Screen && ScreenFactorX > 1 ? int(width * ScreenFactorX) : width;
}

LedgerRow readRow(jetdb::Dataset& q, int kind) {
  auto text = [&](const char* name) {
    const jetdb::Field f = q.fieldByName(QLatin1String(name));
    return f.isNull() ? QString() : f.asString();
  };
  auto number = [&](const char* name) { return q.fieldByName(QLatin1String(name)).asFloat(); };
  LedgerRow r;
  r.year = text("year");
  r.month = text("month");
  r.day = text("day");
  r.pzh = text("pzh");
  r.fjs = text("fjs");
  r.zy = text("zy");
  r.flag = int(q.fieldByName(QStringLiteral("flag")).asInteger());
  r.jfje = number("jfje");
  r.dfje = number("dfje");
  r.yeje = number("yeje");
  if (kind == 2) {
    r.jfsl = number("jfsl");
    r.jfdj = number("jfdj");
    r.dfsl = number("dfsl");
    r.dfdj = number("dfdj");
    r.yesl = number("yesl");
    r.yedj = number("yedj");
  }
  return r;
}

}  // namespace

TfrmDspMxAndFz::TfrmDspMxAndFz(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmDspMxAndFz"));
  setWindowTitle(QStringLiteral("明细账"));
  lblTitle = titleLabel(this, QStringLiteral("明细账"));
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  lblESC = namedLabel(this, "lblESC", QStringLiteral("ESC 退出"));
  lblZtmc = namedLabel(this, "lblZtmc");
  lblKjFzmc = namedLabel(this, "lblKjFzmc");
  lblKjFzmc->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));

  edtY = namedEdit(this, "edtY", 4);
  edtY->setFixedWidth(edtY->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
  edtY->setText(DspMxYear);
  edtY->installEventFilter(this);
  connect(edtY, &QLineEdit::textChanged, this, [this] { edtYChange(); });
  UpDown1 = named(new QWidget(this), "UpDown1");
  auto* up = named(new QToolButton(UpDown1), "UpDown1Up");
  auto* down = named(new QToolButton(UpDown1), "UpDown1Down");
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  auto* ud = new QVBoxLayout(UpDown1);
  ud->setContentsMargins(0, 0, 0, 0);
  ud->setSpacing(0);
  for (QToolButton* b : {up, down}) {
    b->setFixedSize(18, 12);
    b->setFocusPolicy(Qt::NoFocus);
    ud->addWidget(b);
  }
  auto step = [this](int by) {
    bool ok = false;
    int year = edtY->text().toInt(&ok);
    if (!ok) year = kYearLow;
    edtY->setText(QString::number(qBound(kYearLow, year + by, kYearHigh)));
  };
  connect(up, &QToolButton::clicked, this, [step] { step(1); });
  connect(down, &QToolButton::clicked, this, [step] { step(-1); });
  lblY = namedLabel(this, "lblY", QStringLiteral("年"));

  chkDspYJLJ = named(new QCheckBox(QStringLiteral("只显示月计累计，不显示明细数据"), this), "chkDspYJLJ");
  connect(chkDspYJLJ, &QCheckBox::clicked, this, [this] { chkDspYJLJClick(); });
  chkDspSLWB = named(new QCheckBox(QStringLiteral("显示数量及外币(以☆表示)"), this), "chkDspSLWB");
  chkDspSLWB->hide();
  connect(chkDspSLWB, &QCheckBox::clicked, this, [this] { chkDspSLWBClick(); });
  btnToExcel = namedButton(this, "btnToExcel", QStringLiteral("导出到Excel"));
  btnToExcel->setAutoDefault(false);
  connect(btnToExcel, &QPushButton::clicked, this, [this] { btnToExcelClick(); });

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  StringGrid1->setToolTip(QStringLiteral("双击显示相关凭证"));
  StringGrid1->verticalHeader()->setDefaultSectionSize(35);
  StringGrid1->setItemDelegate(new DspMxDelegate(StringGrid1));
  StringGrid1->setColumnCount(kDspMxCols);
  StringGrid1->setRowCount(2);
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
  connect(StringGrid1, &StringGrid::currentCellChanged, StringGrid1->viewport(),
          qOverload<>(&QWidget::update));

  auto* top = new QHBoxLayout;
  top->addStretch(1);
  top->addWidget(lblTitle, 2);
  top->addWidget(lblESC, 1, Qt::AlignRight | Qt::AlignTop);
  auto* heading = new QHBoxLayout;
  heading->addWidget(lblZtmc);
  heading->addSpacing(12);
  heading->addWidget(lblKjFzmc, 1);
  auto* options = new QHBoxLayout;
  options->addWidget(edtY);
  options->addWidget(UpDown1);
  options->addWidget(lblY);
  options->addSpacing(12);
  options->addWidget(chkDspYJLJ);
  options->addWidget(chkDspSLWB);
  options->addStretch(1);
  options->addWidget(btnToExcel);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addLayout(heading);
  v->addLayout(options);
  v->addWidget(StringGrid1, 1);
  resize(900, 600);
  FitFormToScreen(this);
  FitGridToScreen(StringGrid1);
}

TfrmDspMxAndFz::~TfrmDspMxAndFz() { FormClose(); }

void TfrmDspMxAndFz::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmDspMxAndFz::FormShow() {
  {
    const QSignalBlocker quiet(edtY);
    edtY->setText(DspMxYear);
  }
  LoadRows(true);
}

void TfrmDspMxAndFz::SetQuantityColumns() {
  const bool shown = ShowsQuantityColumns(DspMxAttribute, DspMxCurrencyFlag) && chkDspSLWB->isChecked();
  for (int c = 10; c < kDspMxCols; ++c) StringGrid1->setColWidth(c, shown ? fitted(100) : 0);
}

void TfrmDspMxAndFz::LoadRows(bool selectMonth) {
  StringGrid1->clearRows();
  StringGrid1->setColumnCount(kDspMxCols);
  static const char* const heads[10] = {"行号",   "年",   "月",   "日",   "凭证号",
                                        "附件数", "摘要", "借方", "贷方", "余额"};
  for (int c = 0; c < 10; ++c) {
    StringGrid1->setColWidth(c, fitted(kWidths[c]));
    StringGrid1->setCell(c, 0, QString::fromUtf8(heads[c]));
  }
  // The row numbers' head needs a little more than its designed width.
  StringGrid1->setColWidth(
      0, qMax(StringGrid1->colWidth(0),
              StringGrid1->fontMetrics().horizontalAdvance(QString::fromUtf8(heads[0])) + 12));
  const QStringList qHeads = QuantityHeads(DspMxAttribute, DspMxCurrencyFlag);
  for (int c = 10; c < kDspMxCols; ++c)
    StringGrid1->setCell(c, 0, DspMxKind == 2 ? qHeads.value(c - 10) : QString());
  SetQuantityColumns();

  CloseQuery(m_rows, true);
  m_monthBalances.clear();
  const LedgerSource src = LedgerSourceFor(DspMxKind, DspMxAccountCode, DspMxAuxId);
  if (src.sql.isEmpty() ||
      !OpenQuery(m_rows, DspMxDbName, src.sql, false, src.codeFrom, src.codeTo, DspMxYear, {}, true)) {
    CloseQuery(m_rows, true);
    return;
  }
  if (DspMxKind != 2) {
    QList<LedgerRow> all;
    for (m_rows->first(); !m_rows->eof(); m_rows->next()) all << readRow(*m_rows, DspMxKind);
    m_monthBalances = MonthBalances(all);
  }
  if (chkDspYJLJ->isChecked()) {
    m_rows->setFilter(QStringLiteral("flag <> 3"));
    m_rows->setFiltered(true);
  }
  FillGrid();
  if (!selectMonth) return;
  for (int r = 1; r < StringGrid1->rowCount(); ++r) {
    if (StringGrid1->cell(2, r) != DspMxMonth) continue;
    StringGrid1->setCurrentCell(r, 6);
    const int topRow = r <= 2 ? r : r - 1;
    if (topRow <= 1)
      StringGrid1->scrollToTop();
    else
      StringGrid1->scrollTo(StringGrid1->model()->index(topRow, 6), QAbstractItemView::PositionAtTop);
    break;
  }
}

void TfrmDspMxAndFz::FillGrid() {
  StringGrid1->clearRows();
  if (!m_rows) return;
  QList<QStringList> texts;
  const bool totalsOnly = chkDspYJLJ->isChecked();
  for (m_rows->first(); !m_rows->eof(); m_rows->next())
    texts << LedgerRowTexts(readRow(*m_rows, DspMxKind), int(texts.size()) + 1, DspMxKind, totalsOnly,
                            m_monthBalances);
  StringGrid1->setRowCount(qMax(2, int(texts.size()) + 1));
  for (int i = 0; i < texts.size(); ++i) StringGrid1->setRowTexts(i + 1, texts[i]);
}

bool TfrmDspMxAndFz::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtY) {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const QString t = key->text();
      // Shortcuts such as Ctrl+A are no typing.
      const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
      if (!shortcut && !t.isEmpty() && t.at(0).isPrint()) {
        QChar ch = t.at(0);
        FilterTextKey(edtY->text(), edtY->cursorPosition(), int(edtY->selectedText().size()), ch, 3);
        if (ch.isNull()) return true;
      }
    }
    if (event->type() == QEvent::FocusOut) {
      // Only a move within the window checks; a message box or closing does not.
      const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
      const bool leaving = why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
                           why == Qt::MouseFocusReason || why == Qt::ShortcutFocusReason ||
                           why == Qt::OtherFocusReason;
      if (leaving && isVisible() &&
          !CheckTextRange(QStringLiteral("年"), edtY->text(), 4, 4, QStringLiteral("-1"),
                          QStringLiteral("-1")))
        edtY->setFocus();
    }
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmDspMxAndFz::edtYChange() {
  if (!DspMxReady || edtY->text().isEmpty()) return;
  DspMxYear = edtY->text();
  LoadRows(false);
}

void TfrmDspMxAndFz::chkDspYJLJClick() {
  if (!m_rows) return;
  m_rows->setFiltered(false);
  if (chkDspYJLJ->isChecked()) {
    m_rows->setFilter(QStringLiteral("flag <> 3"));
    m_rows->setFiltered(true);
  }
  FillGrid();
}

void TfrmDspMxAndFz::chkDspSLWBClick() { SetQuantityColumns(); }

void TfrmDspMxAndFz::StringGrid1DblClick() {
  const int row = StringGrid1->currentRow();
  const QString year = StringGrid1->cell(1, row), month = StringGrid1->cell(2, row),
                number = StringGrid1->cell(4, row);
  if (row < 1 || year.isEmpty() || month.isEmpty() || number.isEmpty() || DspMxDbName.isEmpty()) {
    ShowMessage(QStringLiteral("双击有凭证号的行，才能显示对应的凭证！"));
    return;
  }
  m_voucherView = new TfrmDspPz(this);
  m_voucherView->lblZtmc->setText(QStringLiteral("账套名称：") + DspMxSetName);
  DspPzDbName = DspMxDbName;
  DspPzYear = year;
  DspPzMonth = month;
  DspPzVoucherNo = number;
  m_voucherView->exec();
  delete m_voucherView;
}

void TfrmDspMxAndFz::btnToExcelClick() {
  if (StringGrid1->rowCount() <= 3) return;
  const QString name = LedgerExportName(lblKjFzmc->text(), DspMxYear);
  ExportGridToExcel(StringGrid1, name, name, 0, {}, {}, {});
}

void TfrmDspMxAndFz::FormClose() {
  CloseQuery(m_rows, true);
  delete m_voucherView;
}
