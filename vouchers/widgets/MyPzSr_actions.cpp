// The voucher entry window's save, new voucher, delete, modify, line
// balances, drill-downs and printing. What they check and write is in
// PzSrSave, PzSrNumbers and PzSrBalances.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "books/print/MyPrintSet2.h"
#include "foundation/AccountSide.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyDspMxAndFz.h"
#include "shell/MyDspYE.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "vouchers/PzSrBalances.h"
#include "vouchers/PzSrNumbers.h"
#include "vouchers/PzSrSave.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr_2pzhs_chg.h"

using namespace pzsr;

namespace {

// 新增一笔 answered Yes to placing the new voucher before the shown number:
// the later numbers move only when the voucher is saved, so that a cancelled
// or refused voucher leaves every other number as it was.
struct PendingInsert {
  // db, year and month identify the month the insert was asked for. number is the shown voucher
  // number that the new voucher goes before.
  QString db;
  int year = 0, month = 0, number = 0;
};
// There is one pending insert for the whole program, and a default value, with number 0, means
// none. btnAdd1Click sets it only after a Yes. A successful save, a new 新增 and the delete path
// clear it.
PendingInsert g_pendingInsert;

// The preparer of the voucher when 修改本笔 began.
QString g_modifyPreparer;

// Returns the trimmed text as an int. Text that is not a number gives 0, so an empty header field
// reads as 0.
int intOf(const QString& text) { return text.trimmed().toInt(); }

QString field(jetdb::Dataset& d, const char* name) { return d.fieldByName(QLatin1String(name)).asString(); }

}  // namespace

// ---------------------------------------------------------------- save

void TfrmPzSr::btnSaveClick() {
  // Only an add or a modify can be saved. With no set chosen the button does nothing.
  if (SetDbName.isEmpty() || (EntryState != StateAdd && EntryState != StateModify)) return;
  const pzsr::EntryState state = EntryState == StateAdd ? pzsr::EntryState::Add : pzsr::EntryState::Modify;
  // Index 0 of the LineGrid is a blank placeholder line, so that grid indices match table row
  // numbers. The voucher lines sit at 1 and above.
  const auto readGrid = [this] {
    LineGrid grid{Line(ColCount, QString())};
    for (int r = 1; r < StringGrid1->rowCount(); ++r) grid.append(LineAt(r));
    return grid;
  };
  // The checks below can change cells, so their result is copied back from index 1 up to the
  // shorter of the grid and the table.
  const auto writeGrid = [this](const LineGrid& grid) {
    for (int r = 1; r < grid.size() && r < StringGrid1->rowCount(); ++r) SetLine(r, grid[r]);
  };

  SaveCheckInput in;
  in.state = state;
  in.header = {edtY->text(), edtM->text(), edtD->text(), edtPzh->text(), edtFjs->text()};
  in.start = {LoadedKey.year, LoadedKey.month, LoadedKey.day, LoadedKey.pzh, LoadedKey.fjs};
  in.preparer = g_modifyPreparer;
  in.modified = Modified;
  in.set = {StartYear, StartMonth, JzYear, JzMonth};
  LineGrid grid = readGrid();
  // CheckSaveHeader may rewrite in.header.fjs and in.modified. Both are copied back to the edit
  // and to Modified before the null result stops the save.
  const std::optional<HeaderNumbers> h = CheckSaveHeader(in, grid);
  if (edtFjs->text() != in.header.fjs) edtFjs->setText(in.header.fjs);
  Modified = in.modified;
  if (!h) return;

  const PendingInsert& p = g_pendingInsert;
  // The pending insert counts only when it was recorded for this set, year and month; otherwise 0
  // passes no insert position. For example, a pending insert made while the header said month 3
  // gives 0 if the header now says month 4.
  const int pending = p.db == SetDbName && p.year == h->year && p.month == h->month ? p.number : 0;
  const NumberPlan plan = PlanVoucherNumber(SetDbName, state, *h, in.start, grid, pending);
  // The planner may change lines, so the grid is written back even when the plan stops the save.
  writeGrid(grid);
  if (plan.step == NumberStep::Stop) return;
  // When the header's number collides with another voucher, the 2pzhs_chg dialog asks what to do.
  // TwoPzhChoice is preset to cancelled, so a dialog closed without a choice cancels the save.
  if (plan.step == NumberStep::Collision) {
    // Any earlier instance is deleted before a new one is made, and the new one is deleted again
    // after exec. The choice is then read from the TwoPzhChoice global.
    delete frmPzSr_2pzhs_chg;
    TwoPzhYear = QString::number(h->year);
    TwoPzhMonth = QString::number(h->month);
    TwoPzhOld = intOf(LoadedKey.pzh);
    TwoPzhNew = h->number;
    TwoPzhChoice = CollisionCancelled;
    frmPzSr_2pzhs_chg = new TfrmPzSr_2pzhs_chg;
    frmPzSr_2pzhs_chg->exec();
    delete frmPzSr_2pzhs_chg;
    const int choice = TwoPzhChoice;
    if (choice == CollisionCancelled) return;
    // After ApplyNumberCollision succeeds, nothing below this point runs. The balance cache is
    // dropped, the summary, number list and the header's voucher are loaded again, and the window
    // returns to browse showing that voucher.
    if (!ApplyNumberCollision(SetDbName, h->year, h->month, TwoPzhOld, h->number, choice)) return;
    BalanceCacheKey.clear();
    ShowLastVoucherNumber();
    OpenMonthSummary();
    OpenNumberList();
    LoadVoucherRows(edtY->text(), edtM->text(), edtPzh->text(), true);
    EntryState = StateBrowse;
    Modified = false;
    ApplyEntryState();
    ClearVoucherGrid();
    ShowVoucher();
    return;
  }

  // A voucher of one empty line is not saved. An add then ends in browse. A modify reads the now
  // cleared grid again and goes on to validation with it.
  if (IsSingleEmptyLine(grid)) {
    ClearVoucherGrid();
    ShowMessage(QStringLiteral("凭证不完整：只有一行，没有保存！"));
    if (state == pzsr::EntryState::Add) {
      EntryState = StateBrowse;
      Modified = false;
      ApplyEntryState();
      return;
    }
    grid = readGrid();
  }

  ValidateInput check;
  check.state = state;
  check.setKind = SetKind;
  // The warning about several debits and credits is on only when the ShowMultiJD setting is the
  // text "0".
  check.multiDebitCreditWarning = ShowMultiJD == QLatin1String("0");
  // An account code that is not in the Accounts cache counts as not a money account.
  check.isMoneyAccount = [this](const QString& code) {
    for (const CachedAccount& a : Accounts)
      if (a.dm == code) return a.hb;
    return false;
  };
  CellPos cursor;
  const bool valid = ValidateVoucher(grid, check, &cursor);
  writeGrid(grid);
  RecalcVoucherTotals();
  // ValidateVoucher can mark lines. Any marked line keeps the voucher counted as modified, even
  // when the voucher is refused.
  if (AnyLineMarked(grid)) Modified = true;
  if (!valid) {
    StringGrid1->setFocus();
    // cursor.row stays at 0 when the check names no cell; in that case only the grid gets the
    // focus.
    if (cursor.row > 0) GoToCell(cursor.row, cursor.col);
    return;
  }

  WriteRequest w;
  w.dbName = SetDbName;
  w.state = state;
  w.header = *h;
  // The old key is what LoadedKey held when the save began. btnModiClick fills LoadedKey from the
  // header at the start of a modify.
  w.oldYear = intOf(LoadedKey.year);
  w.oldMonth = intOf(LoadedKey.month);
  w.oldNumber = intOf(LoadedKey.pzh);
  w.insertAt = plan.insertAt;
  w.preparer = OperatorName;
  w.reviewer = SetReviewer;
  w.poster = SetPoster;
  w.supervisor = SetSupervisor;
  // If the write fails, everything stays as it was, the pending insert included, so the user can
  // correct the voucher and save again.
  if (!WriteVoucher(w, grid)) return;
  g_pendingInsert = {};
  // The header shows the saved key as plain numbers.
  edtY->setText(QString::number(h->year));
  edtM->setText(QString::number(h->month));
  edtD->setText(QString::number(h->day));
  edtPzh->setText(QString::number(h->number));
  edtFjs->setText(QString::number(h->fjs));
  // Only an insert moved later numbers, so only then are the month summary and the number list
  // opened again.
  if (plan.insertAt > 0) {
    OpenMonthSummary();
    OpenNumberList();
  }
  LoadVoucherRows(edtY->text(), edtM->text(), edtPzh->text(), true);
  BalanceCacheKey.clear();
  ShowLastVoucherNumber();

  // If the account picker's setup was used, or Select2 items were edited during entry, the account
  // and item caches are reloaded and both flags are reset.
  if (SelectKm2SetupUsed || Select2ItemsEdited) {
    OpenAccountCache();
    OpenItemCache();
    SelectKm2SetupUsed = false;
    Select2ItemsEdited = false;
  }

  EntryState = StateBrowse;
  Modified = false;
  ApplyEntryState();
  // With AutoAddPZ set and no demo running, a saved add goes straight on to a new voucher, and no
  // success message is shown.
  if (state == pzsr::EntryState::Add && !DemoRunning && AutoAddPZ) {
    btnAdd1Click();
    return;
  }
  ShowVoucher();
  ShowMessage(QStringLiteral("保存成功！"));
}

// ---------------------------------------------------------------- new, delete, modify

void TfrmPzSr::btnAdd1Click() {
  if (SetDbName.isEmpty()) return;
  const int year = intOf(edtY->text()), month = intOf(edtM->text());
  // The closed-month test compares the header's year and month with the set's JzYear and JzMonth.
  // A refusal leaves the entry state unchanged.
  if (!CheckVoucherRight(VoucherAction::Add, true, IsClosedMonth(JzYear, JzMonth, year, month))) return;
  // Any earlier pending insert is dropped before a number is proposed for the new voucher.
  g_pendingInsert = {};
  EntryState = StateAdd;
  Modified = false;
  ClearVoucherTotals();
  lblIsAuto->clear();
  ApplyEntryState();

  std::optional<int> max;
  // max stays empty when the month has no summary row, so ProposeNewNumber gets no highest number.
  if (OpenMonthSummary() && !MonthSummary->isEmpty())
    max = int(MonthSummary->fieldByName(QStringLiteral("pzhMax")).asInteger());
  const int shown = intOf(edtPzh->text());
  const NewNumberProposal proposal = ProposeNewNumber(max, shown);
  // When the proposal asks about inserting, the shown number stays in the header whatever the
  // answer. Only a Yes records it, and the later numbers then move at the save.
  if (proposal.askInsert) {
    if (AskYesNo(InsertBeforeQuestion(shown))) g_pendingInsert = {SetDbName, year, month, shown};
  } else {
    edtPzh->setText(QString::number(proposal.number));
  }
  edtFjs->setText(QStringLiteral("0"));
  ClearVoucherGrid();
  edtY->setFocus();
}

void TfrmPzSr::btnDel1Click() {
  if (edtY->text().trimmed().isEmpty() || edtM->text().trimmed().isEmpty() ||
      edtPzh->text().trimmed().isEmpty()) {
    ShowMessage(QStringLiteral("请注意：年、月、凭证号都不能为空！"));
    return;
  }
  // Without an open lines dataset, nothing is deleted.
  if (SetDbName.isEmpty() || !VoucherLines || !VoucherLines->isOpen()) return;
  jetdb::Dataset& lines = *VoucherLines;
  const bool hasLines = !lines.isEmpty();
  QString preparer;
  bool automatic = false;
  if (hasLines) {
    // The rights check uses the preparer on the last line and the automatic flag on the first
    // line, the same places btnModiClick reads them from.
    lines.last();
    preparer = field(lines, "zdRen");
    lines.first();
    automatic = lines.fieldByName(QStringLiteral("IsAuto")).asBoolean();
  }
  const int year = intOf(edtY->text()), month = intOf(edtM->text()), number = intOf(edtPzh->text());
  // An empty number counts as another operator's voucher.
  if (!CheckVoucherRight(VoucherAction::Delete, hasLines && IsOwnVoucher(preparer),
                         IsClosedMonth(JzYear, JzMonth, year, month)))
    return;
  if (!AskYesNo(QStringLiteral("确实要删除本笔凭证吗？"))) return;
  // For an automatic voucher the notice is shown, but the delete still goes on.
  if (automatic)
    ShowMessage(
        QStringLiteral("提醒：本号凭证为系统自动产生，即使需要重新结账，\n      "
                       "即重做[期末处理]，也不必手工删除。\n\n      在运行[日常"
                       "业务]-[期末处理]时，系统将：\n    1)自动删除这些自动产生的凭证，\n      "
                       "同时重新产生新的自动凭证；\n    "
                       "2)对自动凭证重新编号。"));
  // The grid and the balance cache are cleared before the state test. In an add, the typed lines
  // are therefore dropped without any delete in the database.
  ClearVoucherGrid();
  BalanceCacheKey.clear();
  if (EntryState == StateBrowse || EntryState == StateModify) {
    if (hasLines) {
      // The delete uses LoadedKey, the voucher last loaded, and not the header text. The rows of
      // that same key are then loaded again.
      if (DeleteVoucherLines(SetDbName, intOf(LoadedKey.year), intOf(LoadedKey.month),
                             intOf(LoadedKey.pzh))) {
        LoadVoucherRows(LoadedKey.year, LoadedKey.month, LoadedKey.pzh, true);
        ShowMessage(QStringLiteral("删除完毕！"));
      }
    } else if (AskYesNo(QStringLiteral("当前凭证号 #") + edtPzh->text().trimmed() + QStringLiteral(" 为空 ") +
                        QStringLiteral("\n") + QStringLiteral("\n") +
                        QStringLiteral("是否要将本号之后的所有凭证号都前移一位？"))) {
      // A voucher number with no lines can close its gap after a Yes. Only a Shifted result
      // reloads the month and reports success.
      if (ShiftVoucherNumbers(SetDbName, year, month, number, 1) == ShiftResult::Shifted) {
        OpenMonthSummary();
        OpenNumberList();
        LoadVoucherRows(edtY->text(), edtM->text(), edtPzh->text(), true);
        ShowVoucher();
        ShowMessage(QStringLiteral("凭证号移动成功！"));
      }
    }
  }
  // Every path that gets past the confirmation ends here: in browse, with no pending insert.
  g_pendingInsert = {};
  ShowLastVoucherNumber();
  EntryState = StateBrowse;
  Modified = false;
  ApplyEntryState();
}

void TfrmPzSr::btnModiClick() {
  if (SetDbName.isEmpty() || !VoucherLines || !VoucherLines->isOpen()) return;
  // In browse with no loaded lines, this only explains how to find a voucher. The method then
  // still goes on and enters modify.
  if (EntryState == StateBrowse && LineRows() <= 1)
    ShowMessage(QStringLiteral(
        "若要修改凭证，需要先输入：年、月、凭证号，\n找到要修改的凭证，再点击【修改本笔】按钮。"));
  jetdb::Dataset& lines = *VoucherLines;
  QString preparer;
  if (!lines.isEmpty()) {
    lines.last();
    const QString last = field(lines, "zdRen");
    // The rights check uses the last line's preparer. A refusal returns before the state changes.
    if (!CheckVoucherRight(VoucherAction::Modify, IsOwnVoucher(last),
                           IsClosedMonth(JzYear, JzMonth, intOf(edtY->text()), intOf(edtM->text()))))
      return;
    lines.first();
    // A voucher whose first line is flagged IsAuto cannot be modified.
    if (lines.fieldByName(QStringLiteral("IsAuto")).asBoolean()) {
      ShowMessage(
          QStringLiteral("本号凭证为系统自动产生的，不能修改！\n\n注：在运行[日常业务]-[期末处理]"
                         "时，系统将：\n    1)自动删除这些自动"
                         "产生的凭证，\n      同时重新产生新的自动凭证；\n    2)对自动凭证重新编号。"));
      return;
    }
    // The preparer kept for the save is the one on the first line. It stays empty for a voucher
    // with no lines.
    preparer = field(lines, "zdRen");
  }
  EntryState = StateModify;
  Modified = false;
  g_modifyPreparer = preparer;
  // The header as it is now becomes the starting key. The save compares the header with it and
  // takes its old-key fields from it.
  LoadedKey.year = edtY->text();
  LoadedKey.month = edtM->text();
  LoadedKey.pzh = edtPzh->text();
  LoadedKey.day = edtD->text();
  LoadedKey.fjs = edtFjs->text();
  ApplyEntryState();
  StringGrid1->setFocus();
  GoToCell(1, ColZy);
}

// ---------------------------------------------------------------- balances, drill-downs, printing

void TfrmPzSr::ShowLineBalances() {
  // The labels and LineBalances are reset first. Every early return therefore leaves them empty
  // and at zero, and OpenLineDetail passes those zeros on.
  for (QLabel* l : {lblYE1, lblYE2, lblYE3}) l->clear();
  for (double& v : LineBalances) v = 0;
  const int row = CurRow();
  if (SetDbName.isEmpty() || row < 1 || row >= StringGrid1->rowCount()) return;
  const QString code = StringGrid1->cell(ColKjdm, row).trimmed();
  QString item = StringGrid1->cell(ColFzdm1, row).trimmed();
  // A line with no item uses item 0.
  if (item.isEmpty()) item = QStringLiteral("0");
  if (code.isEmpty()) return;
  const CachedAccount* account = nullptr;
  for (const CachedAccount& a : Accounts)
    if (a.dm == code) account = &a;
  if (!account) return;
  // An account with an attribute needs its item first.
  if (account->sx.trimmed() != QLatin1String("0") && item == QLatin1String("0")) return;
  bool itemOk = false;
  const qlonglong itemId = item.toLongLong(&itemOk);
  // An item id that is not a number shows no balance.
  if (!itemOk) return;

  const int year = intOf(edtY->text()), month = intOf(edtM->text()), number = intOf(edtPzh->text());
  // The balance datasets are kept across calls together with BalanceCacheKey. The save and delete
  // paths clear that key after they change data.
  if (!OpenBalanceSources(BalanceOpening, BalanceEarlier, BalanceCacheKey, SetDbName, StartYear, StartMonth,
                          year, month, number, code))
    return;
  pzsr::LineBalances b;
  try {
    // The first month of the set is flagged: the flag is true only when the header's year and
    // month equal StartYear and StartMonth.
    b = ComputeLineBalances(*BalanceOpening, *BalanceEarlier, year == StartYear && month == StartMonth, code,
                            itemId, AccountSideOfText(account->fx));
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), SetDbName);
    return;
  }
  // The order in LineBalances is opening quantity, price and amount, then the same three up to
  // this voucher.
  const double values[6] = {b.openQuantity,   b.openPrice,   b.openAmount,
                            b.beforeQuantity, b.beforePrice, b.beforeAmount};
  for (int i = 0; i < 6; ++i) LineBalances[i] = values[i];

  lblYE1->setText(
      code + QStringLiteral("　") +
      (item != QLatin1String("0") ? StringGrid1->cell(ColFzMc, row) : StringGrid1->cell(ColKmMc, row)) +
      QStringLiteral("："));
  lblYE2->setText(QStringLiteral("上　月　余额：") + AmountDisplayText(NumberCellText(b.openAmount)));
  lblYE3->setText(QStringLiteral("至本笔前余额：") + AmountDisplayText(NumberCellText(b.beforeAmount)));
  const QColor normal = lblCurLn->palette().color(QPalette::WindowText);
  SetTextColour(lblYE1, normal);
  // Negative balances are shown in red only for money accounts, those with hb set.
  SetTextColour(lblYE2, account->hb && b.openAmount < 0 ? QColor(Qt::red) : normal);
  SetTextColour(lblYE3, account->hb && b.beforeAmount < 0 ? QColor(Qt::red) : normal);
}

void TfrmPzSr::OpenBalancePopup() {
  const int row = CurRow();
  if (SetDbName.isEmpty() || row < 1 || row >= StringGrid1->rowCount()) return;
  const QString code = StringGrid1->cell(ColKjdm, row).trimmed();
  if (code.isEmpty()) return;
  // The balance window reads all its inputs from the DspYE globals, so every one of them is set
  // before exec.
  DspYEDbName = SetDbName;
  DspYEYear = QString::number(intOf(edtY->text()));
  DspYEMonth = QString::number(intOf(edtM->text()));
  DspYEAccountCode = code;
  DspYEAuxId = StringGrid1->cell(ColFzdm1, row).trimmed();
  DspYEAccountName = StringGrid1->cell(ColKmMc, row);
  DspYEAuxName = StringGrid1->cell(ColFzMc, row);
  DspYEAttribute = StringGrid1->cell(ColKjsx, row).trimmed();
  DspYEAuxAttribute = StringGrid1->cell(ColFzsx, row).trimmed();
  DspYEForm()->exec();
}

void TfrmPzSr::OpenLedgerDrillDown() {
  const int row = CurRow();
  if (SetDbName.isEmpty() || row < 1 || row >= StringGrid1->rowCount()) return;
  const QString code = StringGrid1->cell(ColKjdm, row).trimmed();
  if (code.isEmpty()) return;
  DspMxYear = QString::number(intOf(edtY->text()));
  // DspMxReady stays false while the view is built and its globals are filled. It is set true just
  // before exec.
  DspMxReady = false;
  TfrmDspMxAndFz view(this);
  const QString itemName = StringGrid1->cell(ColFzMc, row);
  const QString accountName = StringGrid1->cell(ColKmMc, row);
  // Kind is 2 when the line has an item name, else 1. The quantity and foreign-currency box shows
  // only for kind 2 with currency flag 1, or with attribute 4 or 14.
  DspMxKind = itemName.trimmed().isEmpty() ? 1 : 2;
  DspMxAuxId = StringGrid1->cell(ColFzdm1, row).trimmed();
  DspMxAttribute = intOf(StringGrid1->cell(ColKjsx, row));
  DspMxCurrencyFlag = intOf(StringGrid1->cell(ColFzsx, row));
  view.chkDspSLWB->setVisible(DspMxKind == 2 &&
                              (DspMxCurrencyFlag == 1 || DspMxAttribute == 4 || DspMxAttribute == 14));
  DspMxDbName = SetDbName;
  DspMxSetName = cmbZT->currentText();
  DspMxYear = QString::number(intOf(edtY->text()));
  DspMxMonth = QString::number(intOf(edtM->text()));
  DspMxAccountCode = code;
  DspMxAccountName = accountName;
  view.lblZtmc->setText(QStringLiteral("账套：") + cmbZT->currentText());
  view.lblKjFzmc->setText(DspMxKind == 2
                              ? QStringLiteral("科目：") + accountName + QStringLiteral("－－") + itemName
                              : QString(QStringLiteral("科目：") + accountName));
  DspMxReady = true;
  view.exec();
}

void TfrmPzSr::btnPrintClick() {
  if (SetDbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套！"));
    return;
  }
  // The print window is made once and kept. Each call fills its range with the current voucher
  // number as both ends.
  if (!frmPrintSet2) frmPrintSet2 = new TfrmPrintSet2(this);
  VoucherPrintSetKind = SetKind;
  VoucherPrintDbName = SetDbName;
  VoucherPrintUnitName = SetUnitName;
  VoucherPrintSetName = cmbZT->currentText();
  frmPrintSet2->edtY->setText(edtY->text().trimmed());
  frmPrintSet2->edtM->setText(edtM->text().trimmed());
  frmPrintSet2->edtPzh1->setText(edtPzh->text().trimmed());
  frmPrintSet2->edtPzh2->setText(edtPzh->text().trimmed());
  frmPrintSet2->exec();
  // Only action 2 prints and then closes the print queries. Any other value prints nothing here.
  if (VoucherPrintAction == 2) {
    PrintVouchers(2);
    CloseVoucherPrintQueries();
  }
}
