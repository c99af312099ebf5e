#include "shell/MyDspYE.h"

#include <QGridLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "foundation/AmountText.h"
#include "foundation/widgets/MyScreenFit.h"
#include "shell/DspMxRows.h"
#include "shell/DspYESums.h"

QString DspYEDbName;
QString DspYEYear;
QString DspYEMonth;
QString DspYEAccountCode;
QString DspYEAccountName;
QString DspYEAuxId;
QString DspYEAuxName;
QString DspYEAttribute;
QString DspYEAuxAttribute;

QPointer<TfrmDspYE> frmDspYE;

TfrmDspYE* DspYEForm() {
  if (!frmDspYE) frmDspYE = new TfrmDspYE;
  return frmDspYE;
}

TfrmDspYE::TfrmDspYE(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmDspYE"));
  setWindowTitle(QStringLiteral("余额"));
  setWindowFlag(Qt::Tool);
  lblYM = namedLabel(this, "lblYM");
  lblKM = namedLabel(this, "lblKM");
  lblFZ = namedLabel(this, "lblFZ");
  lblJETitle = namedLabel(this, "lblJETitle", QStringLiteral("金  额"));
  lblSLTitle = namedLabel(this, "lblSLTitle", QStringLiteral("数  量"));
  lblJETitle->setAlignment(Qt::AlignCenter);
  lblSLTitle->setAlignment(Qt::AlignCenter);
  QLabel** je[6] = {&lblNCJE, &lblJFJEYJ, &lblDFJEYJ, &lblJFJELJ, &lblDFJELJ, &lblBYJEYE};
  QLabel** sl[6] = {&lblNCSL, &lblJFSLYJ, &lblDFSLYJ, &lblJFSLLJ, &lblDFSLLJ, &lblBYSLYE};
  static const char* const jeNames[6] = {"lblNCJE",   "lblJFJEYJ", "lblDFJEYJ",
                                         "lblJFJELJ", "lblDFJELJ", "lblBYJEYE"};
  static const char* const slNames[6] = {"lblNCSL",   "lblJFSLYJ", "lblDFSLYJ",
                                         "lblJFSLLJ", "lblDFSLLJ", "lblBYSLYE"};
  const QString rowTexts[6] = {QStringLiteral("年初余额："), QStringLiteral("借方月计："),
                               QStringLiteral("贷方月计："), QStringLiteral("借方累计："),
                               QStringLiteral("贷方累计："), QStringLiteral("本月余额：")};
  auto* grid = new QGridLayout;
  grid->addWidget(lblJETitle, 0, 1);
  grid->addWidget(lblSLTitle, 0, 2);
  for (int i = 0; i < 6; ++i) {
    m_rowLabels[i] = new QLabel(rowTexts[i], this);
    *je[i] = namedLabel(this, jeNames[i]);
    *sl[i] = namedLabel(this, slNames[i]);
    for (QLabel* l : {*je[i], *sl[i]}) {
      l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      l->setMinimumWidth(150);
      l->setFrameShape(QFrame::Panel);
      l->setFrameShadow(QFrame::Sunken);
    }
    grid->addWidget(m_rowLabels[i], i + 1, 0);
    grid->addWidget(*je[i], i + 1, 1);
    grid->addWidget(*sl[i], i + 1, 2);
  }
  for (QLabel* l : {lblBYJEYE, lblBYSLYE})
    l->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255); font-weight: bold;"));
  lblESC = namedLabel(this, "lblESC", QStringLiteral("ESC 退出"));
  lblESC->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lblYM);
  v->addWidget(lblKM);
  v->addWidget(lblFZ);
  v->addLayout(grid);
  v->addWidget(lblESC);
  resize(460, 300);
  FitFormToScreen(this);
}

TfrmDspYE::~TfrmDspYE() = default;

void TfrmDspYE::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmDspYE::FormShow() {
  QLabel* je[6] = {lblNCJE, lblJFJEYJ, lblDFJEYJ, lblJFJELJ, lblDFJELJ, lblBYJEYE};
  QLabel* sl[6] = {lblNCSL, lblJFSLYJ, lblDFSLYJ, lblJFSLLJ, lblDFSLLJ, lblBYSLYE};
  for (int i = 0; i < 6; ++i) {
    je[i]->clear();
    sl[i]->clear();
    sl[i]->setVisible(true);
  }
  lblSLTitle->setVisible(true);
  lblYM->setText(QStringLiteral("至") + DspYEYear + QStringLiteral("年") + DspYEMonth + QStringLiteral("月"));
  lblKM->setText(QStringLiteral("会计科目：") + DspYEAccountCode + QStringLiteral(" ") + DspYEAccountName);
  lblFZ->setText(QStringLiteral("辅助科目：") + DspYEAuxName);
  lblFZ->setVisible(DspYEOneItem(DspYEAuxId));
  const QString title = DspYEQuantityTitle(DspYEAttribute, DspYEAuxAttribute);
  if (!title.isEmpty()) lblSLTitle->setText(title);
  const bool quantities = DspYEShowsQuantities(DspYEAttribute, DspYEAuxAttribute);
  const DspYESums sums = ReadDspYESums(DspYEDbName, DspYEAccountCode, DspYEYear, DspYEMonth, DspYEAuxId);
  if (!sums.found) return;
  for (int i = 0; i < 6; ++i) {
    je[i]->setText(FormatAmount(sums.je[i], 2, 12));
    if (quantities) sl[i]->setText(FormatAmount(sums.sl[i], 2, 12));
  }
  if (!quantities) {
    lblSLTitle->setVisible(false);
    for (QLabel* l : sl) l->setVisible(false);
  }
}
