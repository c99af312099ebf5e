#include "shell/MyDspPz.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "foundation/AmountText.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyKmUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/DspMxRows.h"
#include "shell/DspPzLines.h"

QString DspPzDbName;
QString DspPzYear;
QString DspPzMonth;
QString DspPzVoucherNo;

namespace {

constexpr int kShownWidths[6] = {28, 170, 200, 150, 100, 100};

class DspPzDelegate : public QStyledItemDelegate {
 public:
  explicit DspPzDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int col = index.column(), row = index.row();
    if (row == 0 || col == PzColNo) {
      option->displayAlignment = Qt::AlignCenter;
      return;
    }
    if (col == PzColJf || col == PzColDf) {
      option->text = FormatAmountText(option->text, 2, 12);
      option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    } else {
      option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
    if (IsBudgetCategory(m_grid->cell(PzColLb, row)))
      option->backgroundBrush =
          m_grid->cell(PzColBz, row) == QLatin1String("ys_auto") ? kMoneyGreen : kSkyBlue;
  }

 private:
  StringGrid* m_grid;
};

QFrame* greyPanel(QWidget* parent, const char* name) {
  auto* p = named(new QFrame(parent), name);
  p->setAutoFillBackground(true);
  QPalette pal = p->palette();
  pal.setColor(QPalette::Window, kLightGrey);
  p->setPalette(pal);
  return p;
}

QLabel* totalPanel(QWidget* parent, const char* name, const QString& text, int width) {
  QLabel* l = namedLabel(parent, name, text);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Raised);
  l->setFixedWidth(width);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace

TfrmDspPz::TfrmDspPz(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmDspPz"));
  setWindowTitle(QStringLiteral("记账凭证"));
  m_lineOrder = VoucherLineOrder(IniReadString(IniFileName(), QStringLiteral("RunParams"),
                                               QStringLiteral("PZOrder"), QStringLiteral("0")));

  lblTitle = titleLabel(this, QStringLiteral("记  账  凭  证"));
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  lblESC = namedLabel(this, "lblESC", QStringLiteral("ESC 退出"));
  lblIsAuto = namedLabel(this, "lblIsAuto");
  lblIsAuto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  pnlHead = greyPanel(this, "pnlHead");
  lblZtmc = namedLabel(pnlHead, "lblZtmc");
  lblY = namedLabel(pnlHead, "lblY");
  lblM = namedLabel(pnlHead, "lblM");
  lblD = namedLabel(pnlHead, "lblD");
  lblPzh = namedLabel(pnlHead, "lblPzh");
  lblPzh2 = namedLabel(pnlHead, "lblPzh2");
  lblFjs = namedLabel(pnlHead, "lblFjs");
  auto* head = new QHBoxLayout(pnlHead);
  head->addWidget(lblZtmc, 1);
  head->addWidget(lblY);
  head->addWidget(lblM);
  head->addWidget(lblD);
  head->addSpacing(16);
  head->addWidget(lblPzh);
  head->addWidget(lblPzh2);
  head->addSpacing(16);
  head->addWidget(lblFjs);

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  StringGrid1->setColumnCount(kDspPzCols);
  StringGrid1->setRowCount(2);
  StringGrid1->verticalHeader()->setDefaultSectionSize(35);
  StringGrid1->setItemDelegate(new DspPzDelegate(StringGrid1));
  const QStringList heads = {QStringLiteral("行号"),     QStringLiteral("摘要"),
                             QStringLiteral("会计科目"), QStringLiteral("辅助科目"),
                             QStringLiteral("借方金额"), QStringLiteral("贷方金额")};
  for (int c = 0; c < kDspPzCols; ++c) StringGrid1->setColWidth(c, c < 6 ? kShownWidths[c] : 0);
  for (int c = 0; c < 6; ++c) StringGrid1->setCell(c, 0, heads[c]);
  connect(StringGrid1, &StringGrid::cellClicked, this, [this](int row, int) { StringGrid1Click(row); });

  pnlHj = totalPanel(this, "pnlHj", QStringLiteral("合                计"),
                     kShownWidths[0] + kShownWidths[1] + kShownWidths[2] + kShownWidths[3]);
  pnlHj->setAlignment(Qt::AlignCenter);
  pnlJfHj = totalPanel(this, "pnlJfHj", {}, kShownWidths[4]);
  pnlDfHj = totalPanel(this, "pnlDfHj", {}, kShownWidths[5]);
  auto* totals = new QHBoxLayout;
  totals->setSpacing(0);
  totals->addWidget(pnlHj);
  totals->addWidget(pnlJfHj);
  totals->addWidget(pnlDfHj);
  totals->addStretch(1);

  pnlDetail = greyPanel(this, "pnlDetail");
  CreateLineInfoLabels(pnlDetail, QStringLiteral("当前行附加信息："));
  auto* detail = new QVBoxLayout(pnlDetail);
  auto* line1 = new QHBoxLayout;
  line1->addWidget(lblCurLn);
  line1->addWidget(lblKjdm);
  line1->addWidget(lblKjsx);
  line1->addStretch(1);
  auto* line2 = new QHBoxLayout;
  for (QLabel* l : {lblJfsl, lblJfdj, lblDfsl, lblDfdj}) line2->addWidget(l);
  line2->addStretch(1);
  auto* line3 = new QHBoxLayout;
  for (QLabel* l : {lblRjz0, lblRjz1, lblRjz2, lblRjz3}) line3->addWidget(l);
  line3->addStretch(1);
  detail->addLayout(line1);
  detail->addLayout(line2);
  detail->addLayout(line3);
  for (QLabel* l : LineDetailLabels()) {
    l->setMinimumWidth(120);
    l->hide();
  }

  auto* top = new QHBoxLayout;
  top->addStretch(1);
  top->addWidget(lblTitle, 2);
  auto* right = new QVBoxLayout;
  right->addWidget(lblESC, 0, Qt::AlignRight);
  right->addWidget(lblIsAuto);
  top->addLayout(right, 1);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addWidget(pnlHead);
  v->addWidget(StringGrid1, 1);
  v->addLayout(totals);
  v->addWidget(pnlDetail);
  resize(800, 560);
  FitFormToScreen(this);
  FitGridToScreen(StringGrid1);
  // The row numbers' head needs a little more than its designed width.
  StringGrid1->setColWidth(
      0, qMax(StringGrid1->colWidth(0), StringGrid1->fontMetrics().horizontalAdvance(heads[0]) + 12));
  // The totals line up under their columns.
  pnlHj->setFixedWidth(StringGrid1->columnWidth(0) + StringGrid1->columnWidth(1) +
                       StringGrid1->columnWidth(2) + StringGrid1->columnWidth(3));
  pnlJfHj->setFixedWidth(StringGrid1->columnWidth(PzColJf));
  pnlDfHj->setFixedWidth(StringGrid1->columnWidth(PzColDf));
}

TfrmDspPz::~TfrmDspPz() = default;

void TfrmDspPz::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmDspPz::FormShow() {
  const VoucherView view = ReadVoucherView(DspPzDbName, DspPzYear, DspPzMonth, DspPzVoucherNo, m_lineOrder);
  StringGrid1->clearRows();
  StringGrid1->setRowCount(qMax(2, int(view.rows.size()) + 1));
  for (int i = 0; i < view.rows.size(); ++i) {
    QStringList texts = view.rows[i];
    texts[PzColNo] = QString::number(i + 1);
    StringGrid1->setRowTexts(i + 1, texts);
  }
  lblIsAuto->clear();
  if (view.found) {
    lblY->setText(DspPzYear + QStringLiteral("年"));
    lblM->setText(DspPzMonth + QStringLiteral("月"));
    lblD->setText(view.day + QStringLiteral("日"));
    lblPzh->setText(QStringLiteral("凭证号：") + DspPzVoucherNo);
    lblPzh2->setText(view.pzh2.isEmpty() ? QString()
                                         : QStringLiteral("[预算号：") + view.pzh2 + QStringLiteral("]"));
    lblFjs->setText(QStringLiteral("附件数：") + view.fjs);
    switch (VoucherOriginOf(view.bz, view.isAuto)) {
      case VoucherOrigin::Generated:
        lblIsAuto->setText(QStringLiteral("【本笔由系统自动生成】"));
        lblIsAuto->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
        break;
      case VoucherOrigin::Imported:
        lblIsAuto->setText(QStringLiteral("【本笔由税票、流水等生成】"));
        lblIsAuto->setStyleSheet(QStringLiteral("color: rgb(0, 0, 225);"));
        break;
      case VoucherOrigin::Typed:
        break;
    }
  }
  pnlJfHj->setText(FormatAmount(view.jfTotal, 2, 12));
  pnlDfHj->setText(FormatAmount(view.dfTotal, 2, 12));
}

void TfrmDspPz::StringGrid1Click(int row) {
  if (row < 1 || StringGrid1->cell(PzColKjdm, row).isEmpty()) return;
  for (int c : {PzColJf, PzColDf, PzColKjsx, PzColFzdm1, PzColFzsx, PzColFzdm2, PzColJfsl, PzColJfdj,
                PzColDfsl, PzColDfdj})
    if (StringGrid1->cell(c, row).isEmpty()) StringGrid1->setCell(c, row, QStringLiteral("0"));
  ShowLineInfo({StringGrid1->cell(PzColKjdm, row),
                StringGrid1->cell(PzColKjsx, row),
                StringGrid1->cell(PzColFzsx, row),
                {},
                {StringGrid1->cell(PzColJfsl, row), StringGrid1->cell(PzColJfdj, row),
                 StringGrid1->cell(PzColDfsl, row), StringGrid1->cell(PzColDfdj, row)},
                StringGrid1->cell(PzColFzmc2, row),
                StringGrid1->cell(PzColQtxx1, row),
                StringGrid1->cell(PzColQtxx2, row)});
}
