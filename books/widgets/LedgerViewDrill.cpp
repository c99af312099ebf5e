#include "books/widgets/LedgerViewDrill.h"

#include <QCheckBox>
#include <QLabel>

#include "shell/MyDspMxAndFz.h"

void OpenLedgerView(QWidget* owner, const LedgerViewRequest& r) {
  if (r.dbName.isEmpty() || r.code.isEmpty()) return;
  DspMxReady = false;
  DspMxYear = r.year;
  TfrmDspMxAndFz view(owner);
  DspMxKind = r.kind;
  DspMxAuxId = r.kind == 2 ? r.itemId : QString();
  DspMxAttribute = r.attribute;
  DspMxCurrencyFlag = r.currencyFlag;
  view.chkDspSLWB->setVisible(r.quantitiesOffered);
  DspMxDbName = r.dbName;
  DspMxSetName = r.setName;
  DspMxMonth = r.month;
  DspMxAccountCode = r.code;
  DspMxAccountName = r.name;
  view.lblZtmc->setText(QStringLiteral("账套：") + r.setName);
  view.lblKjFzmc->setText(r.kind == 2
                              ? QStringLiteral("科目：") + r.name + QStringLiteral("－－") + r.itemName
                              : QString(QStringLiteral("科目：") + r.name));
  DspMxReady = true;
  view.exec();
}
