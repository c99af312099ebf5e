/*
 * Offers a checklist of quick items for the entry window and stores the ticked ones in the ini
 * file under PzSr/custom. The items are built once in the constructor. FormShow, run on every
 * show, ticks those named in the current CustomText. 确定 turns the ticked items' short names into
 * the stored value and warns when QuickCustomValue reports an overflow.
 */
#include "vouchers/widgets/MyPzSr_setQuick.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/MyScreenFit.h"
#include "vouchers/PzSrMenu.h"

using namespace pzsr;

QPointer<TfrmPzSr_setQuick> frmPzSr_setQuick;

TfrmPzSr_setQuick::TfrmPzSr_setQuick(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzSr_setQuick"));
  setWindowTitle(QStringLiteral("设置（打勾需要放到界面上的项目）"));
  setFormShow(Show::Every);
  chkLst1 = named(new QListWidget(this), "chkLst1");
  for (int index : QuickListItems()) {
    auto* item = new QListWidgetItem(QuickListItem(index), chkLst1);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
  btnYes = namedButton(this, "btnYes", QStringLiteral("确定&Y"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(chkLst1, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(btnYes);
  row->addStretch(1);
  layout->addLayout(row);
  resize(560, 560);
  connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
  FitFormToScreen(this);
}

void TfrmPzSr_setQuick::FormShow() {
  const QStringList ticked = QuickTickedNames(CustomText);
  for (int i = 0; i < chkLst1->count(); ++i) {
    QListWidgetItem* item = chkLst1->item(i);
    // Matching is by short name, so an item's full list text may differ from what is stored.
    item->setCheckState(ticked.contains(QuickListShortName(item->text())) ? Qt::Checked : Qt::Unchecked);
  }
  chkLst1->setFocus();
  if (chkLst1->count() > 0) chkLst1->setCurrentRow(0);
}

void TfrmPzSr_setQuick::btnYesClick() {
  QStringList ticked;
  for (int i = 0; i < chkLst1->count(); ++i)
    if (chkLst1->item(i)->checkState() == Qt::Checked) ticked << QuickListShortName(chkLst1->item(i)->text());
  bool overflow = false;
  const QString value = QuickCustomValue(ticked, &overflow);
  if (overflow) ShowMessage(QStringLiteral("最多只能勾选6个，超过的部分无效！"));
  // If the write fails, the dialog stays open and is not accepted.
  if (!IniWriteString(IniFileName(), QStringLiteral("PzSr"), QStringLiteral("custom"), value)) {
    ShowIniWriteFailed(IniFileName());
    return;
  }
  accept();
}
