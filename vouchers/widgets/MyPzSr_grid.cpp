// The voucher entry window's line grid: keys, pickers, balancing aids, line
// insertion and deletion, row dragging.

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "foundation/AccountSide.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyCalc.h"
#include "shell/MyMainFrame.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "vouchers/PzSrSave.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr2.h"
#include "vouchers/widgets/PzSrCellDelegate.h"

using namespace pzsr;

namespace {

// True for the five header edits, whose events are handled apart from the grid's.
bool isHeaderEdit(const TfrmPzSr* w, QObject* o) {
  return o == w->edtY || o == w->edtM || o == w->edtD || o == w->edtPzh || o == w->edtFjs;
}

}  // namespace

// Routes events from the header edits, two clickable labels, the grid, its cell editor, its
// viewport and the window itself. Returning true stops an event from going further.
bool TfrmPzSr::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (isHeaderEdit(this, watched)) {
    auto* edit = static_cast<QLineEdit*>(watched);
    if (type == QEvent::FocusIn) {
      HeaderEditEnter(edit);
    } else if (type == QEvent::FocusOut) {
      // When HeaderEditExit refuses the text, the focus goes back to the field through a zero
      // timer, which runs after the focus change in progress has finished.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // A message or popup taking the focus is no leaving of the field.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_closing &&
          isVisible() && !HeaderEditExit(edit))
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
    } else if (type == QEvent::KeyPress) {
      auto* ke = static_cast<QKeyEvent*>(event);
      // Enter is swallowed in the header fields, and the release goes to HeaderEditKeyUp.
      if (isEnterKey(ke->key())) return true;
      // Only printable characters reach HeaderEditKeyPress, which can refuse them by returning
      // true.
      if (!ke->text().isEmpty() && ke->text().at(0).isPrint()) {
        QChar ch = ke->text().at(0);
        if (HeaderEditKeyPress(edit, ch)) return true;
      }
    } else if (type == QEvent::KeyRelease) {
      auto* ke = static_cast<QKeyEvent*>(event);
      // Auto-repeat releases are skipped, so a held key is handled once, when it is released.
      if (!ke->isAutoRepeat()) HeaderEditKeyUp(edit, ke->key());
    }
    return FormDialog::eventFilter(watched, event);
  }
  // A release counts as a click. The preparer label counts only while it shows text.
  if (watched == pnl_dspOther && type == QEvent::MouseButtonRelease) {
    pnl_dspOtherClick();
    return true;
  }
  if (watched == lblModiZD && type == QEvent::MouseButtonRelease && !lblModiZD->text().isEmpty()) {
    lblModiZDClick();
    return true;
  }
  const bool editor = m_delegate && watched == m_delegate->editor();
  if (watched == StringGrid1 || editor) {
    if (type == QEvent::KeyPress) {
      auto* ke = static_cast<QKeyEvent*>(event);
      const int key = ke->key();
      const QString text = ke->text();
      // Space does not count as printable here, because it has its own action in the amount
      // columns through SpaceKey.
      const bool printable = !text.isEmpty() && text.at(0).isPrint() && key != Qt::Key_Space;
      // A character typed on the grid goes to the current cell's editor, opened
      // for it: the item view's own opening keeps only the first of them. A
      // Backspace reaching the grid while that editor is open is the editor's
      // too: the item view would only give the editor the focus.
      const bool erase = key == Qt::Key_Backspace && m_delegate->edits(CurRow(), CurCol());
      if (!editor && (printable || erase) && GridEditable() && !SetDbName.isEmpty() &&
          EntryState != StateBrowse) {
        QLineEdit* e = EditCurrentCell();
        // If no editor could be opened, the key goes on to the view unchanged.
        if (!e) return false;
        e->setFocus();
        QApplication::sendEvent(e, event);
        return true;
      }
      // The pressed key is remembered so that KeyUp runs only for a key whose press the grid saw.
      m_keyDown = key;
      ShowFirstUseTip(CurCol(), CurRow());
      // The order is: KeyDown handling first; then Enter becomes a '\r' key press; then a
      // printable character or Backspace becomes a key press that can be refused.
      if (StringGrid1KeyDown(key)) return true;
      if (isEnterKey(key)) {
        QChar ch(u'\r');
        StringGrid1KeyPress(ch);
        return true;
      }
      if (printable || key == Qt::Key_Backspace) {
        QChar ch = key == Qt::Key_Backspace ? QChar(u'\b') : text.at(0);
        if (StringGrid1KeyPress(ch)) return true;
      }
      return false;
    }
    if (type == QEvent::KeyRelease) {
      auto* ke = static_cast<QKeyEvent*>(event);
      if (ke->isAutoRepeat()) return false;
      const int key = ke->key();
      const bool seen = key == m_keyDown;
      m_keyDown = 0;
      if (seen) StringGrid1KeyUp(key);
      // Enter releases are used up whether or not KeyUp ran.
      return isEnterKey(key);
    }
    // A double click in the open editor acts as F5, through StringGrid1DblClick.
    if (editor && type == QEvent::MouseButtonDblClick) {
      StringGrid1DblClick();
      return true;
    }
    if (!editor && type == QEvent::InputMethod && GridEditable() && EntryState != StateBrowse &&
        !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty()) {
      // An input method's text committed on the grid itself belongs to the
      // current cell's editor, open or not yet: the item view would open the
      // editor without the text, or only give an open one the focus.
      if (QLineEdit* e = EditCurrentCell()) {
        e->setFocus();
        QApplication::sendEvent(e, event);
        return true;
      }
    }
    if (editor && type == QEvent::InputMethod) {
      // Text from the input method counts as typed characters.
      const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
      // Each committed character is checked in turn. The first refused character stops the rest of
      // the commit.
      for (QChar ch : commit)
        if (StringGrid1KeyPress(ch)) return true;
      return false;
    }
    // When the grid gains focus, the cell's input layout is chosen. For an editable cell in
    // columns 1 to ColDfJe, the editor opens after the event, if the grid still has the focus by
    // then.
    if (watched == StringGrid1 && type == QEvent::FocusIn) SelectCellLayout(CurCol());
    if (watched == StringGrid1 && type == QEvent::FocusIn && GridEditable() && CurRow() >= 1 &&
        CurCol() >= 1 && CurCol() <= ColDfJe)
      QTimer::singleShot(0, this, [this] {
        if (GridEditable() && StringGrid1->hasFocus()) EditCurrentCell();
      });
    return FormDialog::eventFilter(watched, event);
  }
  if (watched == StringGrid1->viewport()) {
    if (type == QEvent::Resize) {
      FillGridWidth();
    } else if (type == QEvent::MouseButtonPress) {
      auto* me = static_cast<QMouseEvent*>(event);
      const QModelIndex at = StringGrid1->indexAt(me->position().toPoint());
      // A press on the number column of a line row starts a drag. Any other press clears it.
      m_dragRow = (at.isValid() && at.column() == ColNo && at.row() >= 1) ? at.row() : -1;
      if (at.isValid()) ShowFirstUseTip(at.column(), at.row());
      StringGrid1MouseDown();
    } else if (type == QEvent::MouseButtonRelease && m_dragRow >= 1) {
      auto* me = static_cast<QMouseEvent*>(event);
      const QModelIndex at = StringGrid1->indexAt(me->position().toPoint());
      const int from = m_dragRow;
      m_dragRow = -1;
      // A release on another line row moves the line. A release on the same row or outside the
      // lines ends the drag without any change.
      if (at.isValid() && at.row() >= 1 && at.row() != from) {
        MoveLine(from, at.row());
        return true;
      }
    }
    return FormDialog::eventFilter(watched, event);
  }
  if (watched == this && type == QEvent::MouseMove) {
    const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
    // The side tab is placed when the mouse is within 10 pixels of the window's right edge.
    PlaceSideTab(x >= width() - 10);
  }
  return FormDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- cells

QLineEdit* TfrmPzSr::EditCurrentCell() {
  const int row = CurRow(), col = CurCol();
  // Only columns ColZy to ColDfJe of line rows are edited, and only while m_editable is set.
  if (!m_editable || row < 1 || col < ColZy || col > ColDfJe) return nullptr;
  // The editor is opened through the view only when it is not already on this cell. The result is
  // the delegate's editor if it now edits this cell, else null.
  if (!m_delegate->edits(row, col))
    static_cast<QAbstractItemView*>(StringGrid1)->edit(StringGrid1->currentIndex());
  return m_delegate->edits(row, col) ? m_delegate->editor() : nullptr;
}

bool TfrmPzSr::IsCellValid(int Column, int Row) {
  if (SetDbName.isEmpty() || Row < 1 || Row >= StringGrid1->rowCount()) return false;
  // The current row is normalized first, even when another row is being checked. The checked line
  // is written back because the check may change its cells.
  NormalizeLineCells(CurRow());
  Line l = LineAt(Row);
  const bool valid = pzsr::IsCellValid(Column, l);
  SetLine(Row, l);
  return valid;
}

bool TfrmPzSr::LineNeedsDetail(int Row) {
  if (SetDbName.isEmpty() || Row < 1 || Row >= StringGrid1->rowCount()) return false;
  // The line is written back, because the check may change it.
  Line l = LineAt(Row);
  const bool needs = pzsr::LineNeedsDetail(l);
  SetLine(Row, l);
  return needs;
}

void TfrmPzSr::AutoBalanceLine(int Row) {
  // Nothing happens in a demo, with AutoBalance off, or while OpenItemPicker fills several lines
  // at once.
  if (DemoRunning || !AutoBalance || m_autoBalanceOff) return;
  RecalcVoucherTotals();
  if (Row <= 0 || Row >= StringGrid1->rowCount()) return;
  // Totals are recomputed first, so AutoBalanceAmounts sees the voucher's current sums. Only a
  // fill that applies writes both amounts, and it marks the current row rather than Row.
  const BalanceFill fill = AutoBalanceAmounts(LineAt(Row), TotalsOfLine(Row));
  if (!fill.apply) return;
  StringGrid1->setCell(ColJfJe, Row, fill.debit);
  StringGrid1->setCell(ColDfJe, Row, fill.credit);
  m_delegate->refreshEditor();
  RecalcVoucherTotals();
  MarkLine(CurRow());
}

void TfrmPzSr::StringGrid1SetEditText(int ACol, int ARow, const QString& Value) {
  Q_UNUSED(Value);
  m_delegate->refreshEditor();
  if (ACol == ColJfJe || ACol == ColDfJe) RecalcVoucherTotals();
  // A change marks the line only in modify, outside Filling, and on the row RecordWatchedRow
  // recorded. The line is marked when the entry text, account name or one amount differs from the
  // recorded value.
  if (EntryState != StateModify || Filling || ARow < 1 || ARow != WatchedRow) return;
  const QString now = StringGrid1->cell(ACol, ARow);
  if (((ACol == ColZy || ACol == ColKmMc) && now != WatchedZy) || (ACol == ColJfJe && now != WatchedJf) ||
      (ACol == ColDfJe && now != WatchedDf))
    MarkLine(WatchedRow);
}

// Keeps the current row's entry text and both amounts as they were when a key or a click reached
// the row. StringGrid1SetEditText compares against these values.
void TfrmPzSr::RecordWatchedRow() {
  const int row = CurRow();
  if (row < 1) return;
  WatchedRow = row;
  WatchedZy = StringGrid1->cell(ColZy, row);
  WatchedJf = StringGrid1->cell(ColJfJe, row);
  WatchedDf = StringGrid1->cell(ColDfJe, row);
}

void TfrmPzSr::GoToCell(int Row, int Col) {
  if (Row < 1 || Row >= StringGrid1->rowCount()) return;
  StringGrid1->setCurrentCell(Row, Col);
  StringGrid1->scrollToCell(Row, Col);
}

// Used by key down and mouse down. With no set, or in browse with no voucher lines, it shows a
// message and stops the event.
bool TfrmPzSr::GridRefuses() {
  if (SetDbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套！"));
    return true;
  }
  if (EntryState == StateBrowse && LineRows() <= 1) {
    ShowMessage(BrowseUsageMessage());
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- keys

bool TfrmPzSr::StringGrid1KeyPress(QChar& Key) {
  // A refused key is cleared, and a true return tells the event filter that the key is used up.
  if (SetDbName.isEmpty()) {
    Key = QChar();
    ShowMessage(QStringLiteral("请选择账套"));
    return true;
  }
  if (EntryState != StateAdd && EntryState != StateModify) return false;
  const int row = CurRow(), col = CurCol();
  // Any key except Enter marks the line as changed, even a key that is refused below.
  if (Key != QChar(u'\r')) MarkLine(row);
  // The item name column accepts only Backspace and '.'; every other character is refused.
  if (col == ColFzMc) {
    if (Key != QChar(u'\b') && Key != QChar(u'.')) Key = QChar();
    return Key.isNull();
  }
  if (col == ColJfJe || col == ColDfJe) {
    // '=' opens the calculator instead of being typed.
    if (Key == QChar(u'=')) {
      OpenCalculator();
      Key = QChar();
      return true;
    }
    // A digit from 1 to 9 first clears the other side of the line. 0 does not clear it.
    if (Key >= QChar(u'1') && Key <= QChar(u'9')) {
      Line l = LineAt(row);
      ClearOtherSide(l, col);
      SetLine(row, l);
      RecalcVoucherTotals();
    }
    QString text = StringGrid1->cell(col, row);
    // Without an open editor, the key counts as appended to the cell's text. With an editor open,
    // it replaces the selection or goes in at the cursor.
    int selStart = int(text.size()), selLength = 0;
    if (QLineEdit* e = m_delegate->editor()) {
      text = e->text();
      selStart = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
      selLength = int(e->selectedText().size());
    }
    // FilterNumberKey may change or clear Key, given the text and the selection.
    if (Key != QChar(u'\r')) FilterNumberKey(text, selStart, selLength, Key, 3, 2);
    // A digit that would make an amount the program cannot keep to the cent
    // is refused at the cell, not changed silently at the save.
    if (Key.isDigit()) {
      // The text the digit would make is checked by AmountCellRefusal. For example, "12.3" with
      // the cursor at the end and the digit 4 gives "12.34". A refusal that is not empty clears
      // the key and is shown.
      const QString after = text.left(selStart) + Key + text.mid(selStart + selLength);
      if (const QString refusal = AmountCellRefusal(after, row, col, true); !refusal.isEmpty()) {
        Key = QChar();
        ShowMessage(refusal);
      }
    }
    return Key.isNull();
  }
  return false;
}

bool TfrmPzSr::StringGrid1KeyDown(int Key) {
  // F6 opens the line's balance window and F7 its ledger, in any state, once the line has an
  // account code.
  if (GridRefuses()) return true;
  const int row = CurRow(), col = CurCol();
  if ((Key == Qt::Key_F6 || Key == Qt::Key_F7) && row >= 1 &&
      !StringGrid1->cell(ColKjdm, row).trimmed().isEmpty()) {
    if (Key == Qt::Key_F6)
      OpenBalancePopup();
    else
      OpenLedgerDrillDown();
    return true;
  }
  if ((EntryState != StateAdd && EntryState != StateModify) || !GridEditable() || row < 1) return false;

  if (Key == Qt::Key_Space && (col == ColJfJe || col == ColDfJe)) {
    SpaceKey(col, row);
    return true;
  }
  // Delete or Backspace empties the whole account or item name cell. In other columns it only
  // marks the line and goes on.
  if (Key == Qt::Key_Delete || Key == Qt::Key_Backspace) {
    const bool whole = col == ColKmMc || col == ColFzMc;
    if (whole) {
      StringGrid1->setCell(col, row, QString());
      m_delegate->refreshEditor();
    }
    MarkLine(row);
    if (whole) return true;
  }
  // In modify, every key that reaches this point records the row before anything changes it.
  if (EntryState == StateModify) RecordWatchedRow();
  const bool f5 = Key == Qt::Key_F5, enter = isEnterKey(Key);
  // F6 and F7 on a line without a code pass this test. They reach no picker and end with
  // AutoBalanceLine and a true return.
  if (!f5 && !enter && Key != Qt::Key_F6 && Key != Qt::Key_F7) return false;

  if (col == ColZy && f5) OpenEntryTextPicker(row);

  // The picker starts from the cell: filtered by text typed there that
  // names no account by itself (a mnemonic several accounts share, a part of
  // a code or a name), else with the whole list; never on the row of an
  // earlier search.
  QString typed;
  if (col == ColKmMc && (f5 || enter) && !IsCellValid(ColKmMc, row))
    typed = StringGrid1->cell(ColKmMc, row).trimmed();
  // Enter on the account cell first tries the typed text as a key: exactly one match fills the
  // line. Several matches or none empty the cell, and the picker below then starts from the text
  // captured before it was emptied.
  if (col == ColKmMc && enter) {
    const QString key = TypedAccountKey(StringGrid1->cell(ColKmMc, row));
    if (!key.isEmpty()) {
      const QList<int> found = FindTypedAccounts(Accounts, key);
      if (found.size() == 1) {
        const CachedAccount& a = Accounts[found.first()];
        Line l = LineAt(row);
        PutAccount(l, a.dm, a.sx, a.lb, a.fx, a.mc);
        SetLine(row, l);
        MarkLine(row);
        // The amounts went with the account before.
        RecalcVoucherTotals();
        AutoBalanceLine(row);
        return true;
      }
      StringGrid1->setCell(ColKmMc, row, QString());
      m_delegate->refreshEditor();
    }
  }
  if (col == ColKmMc && (f5 || (enter && !IsCellValid(ColKmMc, row)))) OpenAccountPicker(row, typed);

  if (col == ColFzMc && (f5 || enter)) {
    Line l = LineAt(row);
    // A stale item is dropped before either item picker test runs, and the line is then marked as
    // changed.
    if (DropStaleItem(l)) {
      SetLine(row, l);
      MarkLine(row);
    }
  }
  if (col == ColFzMc && f5) {
    const QString sx = StringGrid1->cell(ColKjsx, row);
    if (StringGrid1->cell(ColKjdm, row).isEmpty())
      ShowMessage(QStringLiteral("请先在会计科目栏选择一个会计科目，才能选择辅助科目。"));
    else if (sx == QLatin1String("0"))
      ShowMessage(NoAttributeMessage());
  }
  // F5 opens the item picker only when the attribute is above "0" compared as text. Enter opens it
  // when the item cell is invalid.
  if (col == ColFzMc &&
      ((f5 && StringGrid1->cell(ColKjsx, row) > QLatin1String("0")) || (enter && !IsCellValid(ColFzMc, row))))
    OpenItemPicker(row);

  // Auto-balancing runs after every F5 or Enter on any column, before the detail window may open.
  AutoBalanceLine(row);
  // F5 opens the line detail only when the line needs it. Enter opens it when the amount cell is
  // invalid.
  if ((col == ColJfJe || col == ColDfJe) &&
      ((f5 && LineNeedsDetail(row)) || (enter && !IsCellValid(col, row))))
    OpenLineDetail(col, row);
  return true;
}

void TfrmPzSr::StringGrid1KeyUp(int Key) {
  if (!isEnterKey(Key) || SetDbName.isEmpty() || !GridEditable()) return;
  const int row = CurRow(), col = CurCol();
  // Enter moves on only from a valid cell.
  if (row < 1 || !IsCellValid(col, row)) return;
  if (col >= ColZy && col <= ColJfJe) {
    GoToCell(row, col + 1);
  } else if (col == ColDfJe) {
    // Enter in the credit column moves to the next line, copying the entry text into it when that
    // line's is empty. On the last line, a new line is added only while the debit and credit
    // totals differ.
    if (row < StringGrid1->rowCount() - 1) {
      if (StringGrid1->cell(ColZy, row + 1).trimmed().isEmpty())
        StringGrid1->setCell(ColZy, row + 1, StringGrid1->cell(ColZy, row));
      GoToCell(row + 1, ColZy);
    } else if (const Totals t = TotalsOfLine(row); t.debit != t.credit) {
      btnAdd2Click();
    }
  }
}

void TfrmPzSr::SpaceKey(int Col, int Row) {
  RecalcVoucherTotals();
  Line l = LineAt(Row);
  // ToCredit and ToDebit move the cursor to that amount cell. Any other result except None only
  // selects the editor's text.
  const SpaceMove move = ApplySpace(l, Col, TotalsOfLine(Row));
  if (move == SpaceMove::None) return;
  SetLine(Row, l);
  RecalcVoucherTotals();
  MarkLine(Row);
  if (move == SpaceMove::ToCredit)
    GoToCell(Row, ColDfJe);
  else if (move == SpaceMove::ToDebit)
    GoToCell(Row, ColJfJe);
  else if (QLineEdit* e = m_delegate->editor())
    e->selectAll();
}

void TfrmPzSr::StringGrid1MouseDown() {
  if (GridRefuses()) return;
  if (EntryState == StateModify) RecordWatchedRow();
}

void TfrmPzSr::StringGrid1DblClick() {
  if (EntryState != StateAdd && EntryState != StateModify) return;
  const int row = CurRow(), col = CurCol();
  if (row < 1 || col < ColZy || col > ColDfJe) return;
  // A double click on an editable line cell acts as F5 there.
  StringGrid1KeyDown(Qt::Key_F5);
}

void TfrmPzSr::StringGrid1Click() {
  ShowCellHint();
  ShowCurrentLineInfo();
  ShowLineBalances();
}

// ---------------------------------------------------------------- pickers

void TfrmPzSr::OpenEntryTextPicker(int Row) {
  // The earlier Select2 window is deleted and its dataset closed before a new window is built,
  // because the result is read from Select2DataSet after exec.
  delete frmSelect2.data();
  CloseQuery(Select2DataSet, true);
  auto* picker = new TfrmSelect2;
  frmSelect2 = picker;
  Select2Request entryTexts;
  entryTexts.mode = QStringLiteral("pzsr_zy");
  entryTexts.setName = Select2SetName;
  entryTexts.dbName = QStringLiteral("cwSys.mdb");
  entryTexts.sql = QStringLiteral("select py,wb,mc from zyGL order by py");
  SetSelect2Request(entryTexts);
  picker->exec();
  // Nothing changes unless the picker reports a pick and its dataset exists.
  if (!Select2Picked || !Select2DataSet) return;
  StringGrid1->setCell(ColZy, Row, Select2DataSet->fieldByName(QStringLiteral("mc")).asString());
  m_delegate->refreshEditor();
  MarkLine(Row);
}

void TfrmPzSr::OpenAccountPicker(int Row, const QString& Typed) {
  const bool existed = !frmSelectKm2.isNull();
  TfrmSelectKm2* picker = SelectKm2Form();
  // The picker window is reused, and SelectKm2DbName is set only when the window is first created.
  if (!existed) SelectKm2DbName = SetDbName;
  SelectKm2Picked = false;
  SelectKm2SetName = cmbZT->currentText();
  SelectKm2StartText = Typed;
  picker->exec();
  // The picker can ask for the voucher rows to be loaded again. That happens even when nothing was
  // picked.
  if (SelectKm2RefreshPending) {
    LoadVoucherRows(edtY->text(), edtM->text(), edtPzh->text(), true);
    SelectKm2RefreshPending = false;
  }
  if (!SelectKm2Picked || !SelectKm2DataSet) return;
  try {
    jetdb::Dataset& d = *SelectKm2DataSet;
    auto f = [&d](const char* name) { return d.fieldByName(QLatin1String(name)).asString(); };
    Line l = LineAt(Row);
    PutAccount(l, f("dm"), f("sx"), f("lb"), f("fx"), f("mc"));
    SetLine(Row, l);
    MarkLine(Row);
    // The amounts went with the account before.
    RecalcVoucherTotals();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), SetDbName);
  }
}

void TfrmPzSr::OpenItemPicker(int Row) {
  delete frmSelect2.data();
  CloseQuery(Select2DataSet, true);
  auto* picker = new TfrmSelect2;
  frmSelect2 = picker;
  Select2Request items;
  items.mode = QStringLiteral("pzsr_fz");
  items.setName = cmbZT->currentText();
  items.dbName = SetDbName;
  items.sql = QStringLiteral("SELECT * FROM fzkmGL_sx_1bh1kj");
  // The item list is limited by the item class of the line's attribute and by the line's account
  // code.
  items.param1 = ItemClassOfAttribute(StringGrid1->cell(ColKjsx, Row));
  items.param2 = StringGrid1->cell(ColKjdm, Row);
  items.classField = QStringLiteral("bh1");
  SetSelect2Request(items);
  // Several items may be picked at once on the last line.
  auto* list = picker->findChild<StringGrid*>(QStringLiteral("StringGrid1"));
  if (list) list->setSelectionMode(QAbstractItemView::ContiguousSelection);
  picker->exec();
  if (!Select2Picked || !Select2DataSet) return;
  // first and last span every selected range in the picker's list. For example, rows 3 to 5
  // selected give first 3 and last 5.
  int first = -1, last = -1;
  if (list) {
    for (const QItemSelectionRange& r : list->selectionModel()->selection()) {
      if (first < 0 || r.top() < first) first = r.top();
      last = std::max(last, r.bottom());
    }
  }
  const bool lastRow = Row == StringGrid1->rowCount() - 1;
  auto fill = [this](int row) {
    jetdb::Dataset& d = *Select2DataSet;
    Line l = LineAt(row);
    PutItem(l, d.fieldByName(QStringLiteral("id")).asString(), d.fieldByName(QStringLiteral("sx")).asString(),
            d.fieldByName(QStringLiteral("mc")).asString());
    SetLine(row, l);
    MarkLine(row);
  };
  try {
    // Only a single line is filled unless the picker was opened on the grid's last row with more
    // than one row picked.
    if (!lastRow || first < 0 || first == last) {
      fill(Row);
      return;
    }
    const Line source = LineAt(Row);
    // With rows 3 to 5 picked, extra is 2. Two copies of the line are appended, and each of the
    // three lines gets one picked item, looked up by name through a filter on Select2DataSet.
    const int extra = last - first;
    StringGrid1->setRowCount(StringGrid1->rowCount() + extra);
    for (int i = 1; i <= extra; ++i) SetLine(Row + i, source);
    RenumberLines();
    // Auto-balance is off while the lines are filled. It is turned on again on both the normal
    // exit and the error exit.
    m_autoBalanceOff = true;
    const int nameCol = 4;  // the picker's 名称 column
    for (int i = 0; i <= extra; ++i) {
      const QString name = list->cell(nameCol, first + i);
      Select2DataSet->setFilter(QStringLiteral(" mc=") + SqlQuoted(name));
      Select2DataSet->setFiltered(true);
      // A name that is not found in the dataset leaves that copy as a duplicate of the source
      // line.
      if (!Select2DataSet->isEmpty()) fill(Row + i);
      Select2DataSet->setFiltered(false);
    }
    GoToCell(Row, ColJfJe);
    m_autoBalanceOff = false;
    RecalcVoucherTotals();
  } catch (const jetdb::Error& e) {
    m_autoBalanceOff = false;
    ShowDbError(e.message(), SetDbName);
  }
}

void TfrmPzSr::OpenCalculator() {
  PrepareEntryCalc(this, 0, edtPzh->text(), CurRow());
  // The calculator writes its result through StringGrid1SetEditText, so totals and modify marks
  // follow. It sets Modified through the second callback.
  CalcPzSr = {StringGrid1, [this](int c, int r, const QString& v) { StringGrid1SetEditText(c, r, v); },
              [this] { Modified = true; }};
  frmCalc->exec();
}

void TfrmPzSr::OpenLineDetail(int Col, int Row) {
  // The detail window is made once and kept. Its inputs and outputs pass through the LineDetail
  // globals.
  if (!frmPzSr2) frmPzSr2 = new TfrmPzSr2(this);
  NormalizeLineCells(Row);
  const Line l = LineAt(Row);
  const bool credit = Col == ColDfJe;
  LineDetailDbName = SetDbName;
  LineDetailAttribute = l[ColKjsx];
  LineDetailItemAttribute = l[ColFzsx];
  LineDetailCounterpartId = l[ColFzdm2].trimmed().toInt();
  LineDetailCounterpartName = l[ColFzdm2Mc];
  LineDetailBillType = l[ColQtxx1];
  LineDetailBillNo = l[ColQtxx2];
  LineDetailCategory = l[ColLb];
  LineDetailStartYear = StartYear;
  LineDetailStartMonth = StartMonth;
  LineDetailYear = edtY->text();
  LineDetailMonth = edtM->text();
  LineDetailVoucherNo = edtPzh->text();
  LineDetailAccountCode = l[ColKjdm];
  LineDetailItemId = l[ColFzdm1];
  // ColBz set to "1" means the adjust flag is on. It is written back as "1" or left empty.
  LineDetailAdjust = l[ColBz] == QLatin1String("1");
  LineDetailNormalSide = AccountSideOfText(l[ColFx]);
  LineDetailRow = Row;
  LineDetailIsCredit = credit;
  LineDetailQuantity = CellNumber(l[credit ? ColDfSl : ColJfSl]);
  LineDetailPrice = CellNumber(l[credit ? ColDfDj : ColJfDj]);
  LineDetailAmount = CellNumber(l[Col]);
  // These are the values ShowLineBalances last computed, or zeros if it returned early.
  LineDetailBalances = LineBalances;
  frmPzSr2->lblKjmcFzmc->setText(l[ColKmMc] + QStringLiteral(" ") + l[ColFzMc]);
  frmPzSr2->exec();

  Line out = LineAt(Row);
  out[ColBz] = LineDetailAdjust ? QStringLiteral("1") : QString();
  out[ColFzdm2] = QString::number(LineDetailCounterpartId);
  out[ColFzdm2Mc] = LineDetailCounterpartName;
  out[ColQtxx1] = LineDetailBillType;
  out[ColQtxx2] = LineDetailBillNo;
  const int sl = credit ? ColDfSl : ColJfSl, dj = credit ? ColDfDj : ColJfDj;
  out[sl] = NumberCellText(LineDetailQuantity);
  out[dj] = NumberCellText(LineDetailPrice);
  out[Col] = NumberCellText(LineDetailAmount);
  // A non-zero amount from the detail window sets the other side's amount, quantity and price to
  // "0". A zero amount leaves them as they are.
  if (LineDetailAmount != 0) {
    const QList<int> other =
        credit ? QList<int>{ColJfJe, ColJfSl, ColJfDj} : QList<int>{ColDfJe, ColDfSl, ColDfDj};
    for (int c : other) out[c] = QStringLiteral("0");
  }
  SetLine(Row, out);
  MarkLine(Row);
  // The amounts changed: the totals follow at once.
  RecalcVoucherTotals();
}

// ---------------------------------------------------------------- lines

void TfrmPzSr::btnAdd2Click() {
  QList<Line> lines;
  for (int r = 1; r < StringGrid1->rowCount(); ++r) lines.append(LineAt(r));
  QString message;
  // RefusedLineForAdd gives the 0-based index in lines of a line that blocks the add, or a
  // negative value. Adding 1 turns that index into the grid row.
  const int refused = RefusedLineForAdd(lines, &message);
  if (refused >= 0) {
    ShowMessage(message);
    GoToCell(refused + 1, ColZy);
    return;
  }
  const int current = std::max(CurRow(), 1);
  // The new line takes the entry text of the current line, or of row 1 when there is no current
  // row.
  const QString zy = StringGrid1->cell(ColZy, current);
  const int row = StringGrid1->rowCount();
  StringGrid1->setRowCount(row + 1);
  RenumberLines();
  StringGrid1->setCell(ColZy, row, zy);
  GoToCell(row, ColZy);
  MarkLine(row);
  StringGrid1->setFocus();
  Panel6->setText(QStringLiteral("若需对各行排序，可用鼠标按住行号并拖动到需要的位置即可。"));
}

void TfrmPzSr::btnDel2Click() {
  const int row = CurRow();
  if (row < 1) return;
  // The row's cells are cleared first. When it was the voucher's only line, it stays as an empty
  // line.
  for (int c = 1; c < ColCount; ++c) StringGrid1->setCell(c, row, QString());
  m_delegate->refreshEditor();
  if (LineRows() <= 1) {
    RecalcVoucherTotals();
    return;
  }
  // The top visible row is kept to scroll back to after the removal, and any open editor is closed
  // before the row goes.
  const int top = StringGrid1->rowAt(0);
  const int col = std::max(CurCol(), 1);
  if (QLineEdit* e = m_delegate->editor()) Q_EMIT m_delegate->closeEditor(e);
  StringGrid1->removeRow(row);
  // The cursor stays on the same row number, or on the new last row when the last row was removed.
  const int now = std::min(row, StringGrid1->rowCount() - 1);
  RenumberLines();
  if (top >= 0 && top < StringGrid1->rowCount())
    StringGrid1->scrollToCell(top, 0, QAbstractItemView::PositionAtTop);
  GoToCell(now, col);
  MarkLine(now);
  RecalcVoucherTotals();
  StringGrid1->setFocus();
  // It ends one column to the right of where it was, at most at ColDfJe.
  GoToCell(now, std::min(col + 1, int(ColDfJe)));
}

void TfrmPzSr::btnCancelClick() {
  if (!AskYesNo(QStringLiteral("确实要放弃吗？"))) return;
  ClearVoucherGrid();
  // A cancelled modify shows the stored voucher again. A cancelled add leaves the grid empty.
  if (EntryState == StateModify) ShowVoucher();
  EntryState = StateBrowse;
  Modified = false;
  ApplyEntryState();
}

void TfrmPzSr::MoveLine(int From, int To) {
  if (QLineEdit* e = m_delegate->editor()) Q_EMIT m_delegate->closeEditor(e);
  const Line moved = LineAt(From);
  if (From < To)
    for (int r = From; r < To; ++r) SetLine(r, LineAt(r + 1));
  else
    for (int r = From; r > To; --r) SetLine(r, LineAt(r - 1));
  SetLine(To, moved);
  RenumberLines();
  GoToCell(To, std::max(CurCol(), 1));
  StringGrid1RowMoved(From, To);
}

void TfrmPzSr::StringGrid1RowMoved(int FromIndex, int ToIndex) {
  Q_UNUSED(FromIndex);
  Q_UNUSED(ToIndex);
  // Every line is marked after a move, because the order of all lines changed. In browse,
  // RowDragMessage is shown as well.
  for (int r = 1; r < StringGrid1->rowCount(); ++r) StringGrid1->setCell(ColMark, r, QStringLiteral("*"));
  if (EntryState == StateBrowse) ShowMessage(RowDragMessage());
}
