// The voucher entry window's save, new voucher, delete, modify, line
// balances, drill-downs and printing.

#include <QPushButton>

#include "foundation/MessageFacade.h"
#include "shell/MyMainFrame.h"
#include "vouchers/MyPzSr.h"

namespace {

QString caption(const QPushButton* button) { return button->text().remove(QLatin1Char('&')); }

}  // namespace

void TfrmPzSr::btnSaveClick() { ShowMessage(WindowNotReadyMessage(caption(btnSave))); }

void TfrmPzSr::btnAdd1Click() { ShowMessage(WindowNotReadyMessage(caption(btnAdd1))); }

void TfrmPzSr::btnDel1Click() { ShowMessage(WindowNotReadyMessage(caption(btnDel1))); }

void TfrmPzSr::btnModiClick() { ShowMessage(WindowNotReadyMessage(caption(btnModi))); }

void TfrmPzSr::btnPrintClick() { ShowMessage(WindowNotReadyMessage(caption(btnPrint))); }

void TfrmPzSr::ShowLineBalances() {}

void TfrmPzSr::OpenBalancePopup() { ShowMessage(WindowNotReadyMessage(QStringLiteral("F6"))); }

void TfrmPzSr::OpenLedgerDrillDown() { ShowMessage(WindowNotReadyMessage(QStringLiteral("F7"))); }
