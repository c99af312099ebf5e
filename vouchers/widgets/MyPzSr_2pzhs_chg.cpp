/*
 * Shows a dialog asking how to resolve a clash when a voucher's number is changed to one already
 * taken in its month, and reports the answer through the shared globals. The caller fills
 * TwoPzhYear, TwoPzhMonth, TwoPzhOld and TwoPzhNew before construction, because the constructor's
 * FormCreate builds the message and option texts from them once. TwoPzhChoice is set to 9 when the
 * dialog is built. After that, only a confirmed pick (0, 1 or 2) or 9 on cancel overwrites it.
 */
#include "vouchers/widgets/MyPzSr_2pzhs_chg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"

QString TwoPzhYear;
QString TwoPzhMonth;
int TwoPzhOld = 0;
int TwoPzhNew = 0;
int TwoPzhChoice = 9;
QPointer<TfrmPzSr_2pzhs_chg> frmPzSr_2pzhs_chg;

TfrmPzSr_2pzhs_chg::TfrmPzSr_2pzhs_chg(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzSr_2pzhs_chg"));
  setWindowTitle(QStringLiteral("凭证号重复"));

  Panel1 = namedLabel(this, "Panel1");
  Panel1->setWordWrap(true);
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  Panel1->setMargin(8);
  rdoGrp1 = new RadioGroup(this, "rdoGrp1", QString(), 1);
  btnYes = namedButton(this, "btnYes", QStringLiteral("确定&S"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("放弃&Z"));

  auto* buttons = centredButtonRow(btnYes, btnNO);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(12);
  layout->addWidget(Panel1);
  layout->addWidget(rdoGrp1);
  layout->addLayout(buttons);

  connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
  FormCreate();
}

TfrmPzSr_2pzhs_chg::~TfrmPzSr_2pzhs_chg() = default;

void TfrmPzSr_2pzhs_chg::FormCreate() {
  // Reset here so that a close which bypasses both button handlers leaves 9 (cancelled), not the
  // pick from an earlier run.
  TwoPzhChoice = 9;
  const QString oldNo = QString::number(TwoPzhOld);
  const QString newNo = QString::number(TwoPzhNew);
  Panel1->setText(QStringLiteral("你想把") + TwoPzhYear + QStringLiteral("年") + TwoPzhMonth +
                  QStringLiteral("月的") + oldNo + QStringLiteral("号凭证改为") + newNo +
                  QStringLiteral("号，") + QStringLiteral("但") + newNo +
                  QStringLiteral("号凭证已经存在，请选择处理方式："));
  // Inserting before a smaller number moves the voucher itself up by one
  // first, so the number left empty is the one after its old number.
  const QString emptied = QString::number(TwoPzhNew < TwoPzhOld ? TwoPzhOld + 1 : TwoPzhOld);
  // The item order fixes the index stored in TwoPzhChoice: 0 exchange, 1 insert, 2 merge. For the
  // emptied number, old 7 and new 3 give 8 in the hint, while old 3 and new 7 give 3.
  rdoGrp1->setItems(
      {QStringLiteral("两号互换"),
       QStringLiteral("将") + oldNo + QStringLiteral("号插入") + newNo + QStringLiteral("号之前，原") +
           newNo + QStringLiteral("号及其后续凭证顺延") + QStringLiteral("[处理后，") + emptied +
           QStringLiteral("号将为空号；对空号[删除本笔]可消去空号]"),
       QStringLiteral("将") + oldNo + QStringLiteral("号并入") + newNo + QStringLiteral("号里")});
  // No item starts selected, so pressing OK without a deliberate choice is refused by btnYesClick.
  rdoGrp1->setItemIndex(-1);
  FitFormToScreen(this);
}

void TfrmPzSr_2pzhs_chg::btnYesClick() {
  const int choice = rdoGrp1->itemIndex();
  // itemIndex stays -1 while nothing is picked; the dialog then stays open.
  if (choice < 0) {
    ShowMessage(QStringLiteral("请选择一个处理方式！"));
    return;
  }
  TwoPzhChoice = choice;
  accept();
}

void TfrmPzSr_2pzhs_chg::btnNOClick() {
  // Cancel writes 9 explicitly, the value callers treat as cancelled.
  TwoPzhChoice = 9;
  reject();
}
