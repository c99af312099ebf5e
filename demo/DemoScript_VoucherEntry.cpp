// Voucher entry: the four demonstration vouchers, line by line, through the
// voucher window and its pickers, on the demonstration set.
#include "demo/DemoData.h"
#include "demo/DemoScripts.h"

namespace {

const QString kMain = QStringLiteral("TfrmMain");
const QString kEntry = QStringLiteral("TfrmPzSr");
const QString kAccounts = QStringLiteral("TfrmSelectKm2");
const QString kItems = QStringLiteral("TfrmSelect2");
const QString kDetail = QStringLiteral("TfrmPzSr2");

QString c(const char* name) { return QString::fromLatin1(name); }

// The step after a script's own end: the run stops in the tick that jumps there.
constexpr int kEnd = 52;

enum class Kind { Plain, Item, Goods };

const DemoLineEntry& currentLine(DemoWork& w) { return DemoLine().at(qBound(0, w.CurrentLine - 1, 12)); }

bool hasNextLine(DemoWork& w) {
  return w.CurrentLine < DemoLine().size() && DemoLine().at(w.CurrentLine).voucherNo == w.CurrentVoucher;
}

Kind kindOf(const QString& attribute) {
  if (attribute == QLatin1String("0")) return Kind::Plain;
  if (attribute == QLatin1String("4")) return Kind::Goods;
  return Kind::Item;
}

// After the amounts: the voucher's save, or the next line's row.
void pointToNextLine(DemoSteps& d, DemoWork& w) {
  if (!hasNextLine(w))
    d.gotoStep(45);
  else
    d.pointerTo(kEntry, c("btnAdd2"));
}

void addNextLine(DemoSteps& d, DemoWork& w) {
  if (!hasNextLine(w)) return;
  d.click(kEntry, c("btnAdd2"));
  d.gotoStep(19);
}

// Steps 34 to 45: the item, the amount and, for goods, the quantity.
void itemAndAmount(DemoSteps& d, int step) {
  DemoWork& w = d.work();
  const DemoLineEntry& l = currentLine(w);
  const int row = l.lineNo;
  const QString grid = c("StringGrid1");
  const bool debit = l.side == DemoSide::Debit;
  if (step == 34) w.LineAttribute = d.cell(kEntry, grid, 7, row).trimmed();
  const Kind kind = kindOf(w.LineAttribute);

  if (step == 34) {
    if (d.subtitlesOn()) {
      d.pointerTo(kEntry, c("lblTitle"));
      d.subtitle(
          3, 15,
          {QStringLiteral("在辅助科目栏按回车、或【F5】，"), QStringLiteral("如果该会计科目设置了某种属性，"),
           QStringLiteral("就会自动调出辅助科目选择窗口。")});
    }
    if (kind == Kind::Plain)
      d.setCurrentCell(kEntry, grid, 4, row);
    else
      d.key(kEntry, grid, Qt::Key_F5);  // the item picker opens modally
    return;
  }

  if (kind == Kind::Plain) {
    switch (step) {
      case 35:
        if (d.subtitlesOn()) {
          d.pointerTo(kEntry, c("btnFirst"));
          d.subtitle(3, 12,
                     {QStringLiteral("在借、贷方处，"), QStringLiteral("按空格键，可以自动平衡，"),
                      QStringLiteral("按等号键，可以调出计算器")});
        }
        if (debit)
          d.setCell(kEntry, grid, 4, row, l.amount);
        else
          d.setCurrentCell(kEntry, grid, 5, row);
        break;
      case 36:
        w.StepFlag = false;
        if (debit)
          d.setCurrentCell(kEntry, grid, 5, row);
        else
          d.setCell(kEntry, grid, 5, row, l.amount);
        break;
      case 37:
        pointToNextLine(d, w);
        break;
      case 38:
        d.hideSubtitle();
        addNextLine(d, w);
        break;
    }
    return;
  }

  // With an item: steps 35 to 38 inside the item picker.
  switch (step) {
    case 35:
      if (!l.auxSearchCode.isEmpty()) d.typeText(kItems, c("txtInput"), l.auxSearchCode.left(3));
      return;
    case 36: {
      w.StepFlag = false;
      if (d.subtitlesOn()) {
        d.pointerTo(kItems, c("btnCancel"));
        d.subtitle(3, 13,
                   {QStringLiteral("和选择会计科目一样，"), QStringLiteral("输入拼音码、或五笔码，"),
                    QStringLiteral("可以快速找到想要的辅助科目")});
      }
      d.key(kItems, c("txtInput"), Qt::Key_Down);
      const int found = d.findRow(kItems, grid, 4, l.auxItem, 1);
      if (found < 0) {
        d.pointerTo(kItems, c("btnCancel"));
        return;
      }
      d.setCurrentCell(kItems, grid, 1, found);
      w.StepFlag = true;
      d.typeIntoGrid(kItems, grid, QStringLiteral("LBUTTON"));
      return;
    }
    case 37:
      if (w.StepFlag)
        d.pointerTo(kItems, c("btnConfirm"));
      else
        d.click(kItems, c("btnCancel"));
      return;
    case 38:
      d.hideSubtitle();
      if (!w.StepFlag) {
        d.pointerTo(kEntry, c("btnCancel"));
        return;
      }
      d.click(kItems, c("btnConfirm"));
      if (kind == Kind::Goods) d.setCurrentCell(kEntry, grid, 4, row);
      return;
  }
  // The item was not listed: the voucher is given up and the script ends.
  if (!w.StepFlag) {
    if (step == 39) d.click(kEntry, c("btnCancel"));
    if (step == 40) {
      d.enterOnMessage();
      d.gotoStep(kEnd);
    }
    return;
  }

  if (kind == Kind::Item) {
    switch (step) {
      case 39:
        if (debit)
          d.setCell(kEntry, grid, 4, row, l.amount);
        else
          d.setCurrentCell(kEntry, grid, 5, row);
        break;
      case 40:
        if (debit)
          d.setCurrentCell(kEntry, grid, 5, row);
        else
          d.setCell(kEntry, grid, 5, row, l.amount);
        break;
      case 41:
        pointToNextLine(d, w);
        break;
      case 42:
        addNextLine(d, w);
        break;
    }
    return;
  }

  // Goods with quantity: the line-detail window takes the quantity; its
  // price follows from the amount.
  const int shift = debit ? 0 : 1;
  if (step == 39) {
    if (debit)
      d.setCell(kEntry, grid, 4, row, l.amount);
    else
      d.setCurrentCell(kEntry, grid, 5, row);
    return;
  }
  if (!debit && step == 40) {
    d.setCell(kEntry, grid, 5, row, l.amount);
    return;
  }
  switch (step - shift) {
    case 40:
      d.key(kEntry, grid, Qt::Key_F5);  // the line-detail window opens modally
      break;
    case 41:
      d.setText(kDetail, c("edtSL"), l.quantity);
      d.pointerTo(kDetail, c("edtDJ"));
      d.setFocus(kDetail, c("edtDJ"));
      break;
    case 42:
      d.click(kDetail, c("btnSave"));
      break;
    case 43:
      pointToNextLine(d, w);
      break;
    case 44:
      addNextLine(d, w);
      break;
  }
}

// Steps 1 to 12: the window on the set's start month, at its last voucher.
void openVoucherWindow(DemoSteps& d, int step) {
  const DemoSetInfo& set = d.demoSet();
  switch (step) {
    case 1:
      d.pointerTo(kMain, c("LabelC"));
      break;
    case 2:
      d.subtitle(3, 11, {QStringLiteral("凭证的输入、修改、删除"), {}, QStringLiteral("都在这里")});
      d.pointerTo(kMain, c("Image1"));
      break;
    case 3:
      d.click(kMain, c("Image1"));
      break;  // TfrmPzSr opens modally
    case 4:
      d.hideSubtitle();
      d.pointerTo(kEntry, c("cmbZT"));
      break;
    case 5:
      d.chooseDemoSet(kEntry, c("cmbZT"));
      break;  // its selection handler loads the set
    case 7:
      d.pointerTo(kEntry, c("edtY"));
      d.setText(kEntry, c("edtY"), QString::number(set.BeginYear));
      break;
    case 8:
      d.pointerTo(kEntry, c("edtM"));
      d.setText(kEntry, c("edtM"), QString::number(set.BeginMonth));
      break;
    case 9:
      d.key(kEntry, c("edtM"), Qt::Key_Return);
      break;
    case 10:
      d.pointerTo(kEntry, c("btnLast"));
      break;
    case 11:
      d.click(kEntry, c("btnLast"));
      break;
    case 12: {
      const QString shown = d.text(kEntry, c("edtPzh")).trimmed();
      if (shown == QLatin1String("0") || shown == QLatin1String("1")) d.enterOnMessage();
      break;
    }
  }
}

// Steps 13 to 19, each voucher: a new one with the proposed date and number.
void startVoucher(DemoSteps& d, int step) {
  DemoWork& w = d.work();
  switch (step) {
    case 13:
      ++w.CurrentVoucher;
      d.subtitle(3, 8, {QStringLiteral("要输入一笔凭证，"), {}, QStringLiteral("点击【新增一笔】")});
      d.pointerTo(kEntry, c("btnAdd1"));
      break;
    case 14:
      d.click(kEntry, c("btnAdd1"));
      break;
    case 15:
      if (d.subtitlesOn()) {
        d.pointerTo(kEntry, c("edtD"));
        d.subtitle(3, 11, {QStringLiteral("输入年、月、凭证号，等"), {}, QStringLiteral("每输完一个就回车")});
      }
      break;
    case 17:
      d.key(kEntry, c("edtY"), Qt::Key_Return);
      d.key(kEntry, c("edtM"), Qt::Key_Return);
      d.key(kEntry, c("edtD"), Qt::Key_Return);
      break;
    case 18:
      d.key(kEntry, c("edtPzh"), Qt::Key_Return);
      break;
    case 19:
      d.key(kEntry, c("edtFjs"), Qt::Key_Return);
      break;
  }
}

// Steps 20 to 22, each line: the entry text, then the account picker opens.
void enterLineText(DemoSteps& d, int step) {
  const QString grid = c("StringGrid1");
  DemoWork& w = d.work();
  switch (step) {
    case 20: {
      ++w.CurrentLine;
      const DemoLineEntry& l = currentLine(w);
      if (d.subtitlesOn()) {
        d.pointerTo(kEntry, c("lblJzYM"));
        d.subtitle(3, 13,
                   {QStringLiteral("摘要可以直接输入，"), {}, QStringLiteral("也可以按【F5】调出选择窗口")});
      }
      d.setCell(kEntry, grid, 1, l.lineNo, l.entryText);
      break;
    }
    case 21:
      d.setCurrentCell(kEntry, grid, 2, currentLine(w).lineNo);
      break;
    case 22: {
      const DemoLineEntry& l = currentLine(w);
      if (d.subtitlesOn()) {
        d.pointerTo(kEntry, c("lblTitle"));
        d.subtitle(3, 12,
                   {QStringLiteral("在会计科目栏，"), QStringLiteral("可以按回车、或【F5】，"),
                    QStringLiteral("调出会计科目选择窗口")});
      }
      // The same account as the line before: no typing; the account is
      // looked up in the list as the picker opens (it may show another row).
      if (l.lineNo >= 2 && w.CurrentLine >= 2 &&
          DemoLine().at(w.CurrentLine - 2).accountCode == l.accountCode) {
        w.StepFlag = true;
        d.gotoStep(29);
      }
      d.key(kEntry, grid, Qt::Key_F5);  // the account picker opens modally
      break;
    }
  }
}

// Steps 23 to 33: the account typed into its picker, found and confirmed.
void pickAccount(DemoSteps& d, int step) {
  const QString grid = c("StringGrid1");
  DemoWork& w = d.work();
  switch (step) {
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29: {
      const int k = step - 23;
      const QString code = currentLine(w).searchCode;
      if (step == 26 && d.subtitlesOn() && d.windowOpen(kAccounts)) {
        d.pointerTo(kAccounts, c("btnCancel"));
        d.subtitle(
            3, 17,
            {QStringLiteral("输入会计科目代码、"), QStringLiteral("或每个字的第一个拼音码、或五笔码，"),
             QStringLiteral("都可以快速找到想要的会计科目")});
      }
      if (code.size() < k) {
        d.gotoStep(29);
        break;
      }
      d.typeText(kAccounts, c("txtInput"), code.mid(k - 1, 1));
      break;
    }
    case 30: {
      d.hideSubtitle();
      w.StepFlag = false;
      const int found = d.findRow(kAccounts, grid, 1, currentLine(w).accountCode, 1);
      if (found < 0) {
        d.click(kAccounts, c("btnCancel"));
        break;
      }
      d.setCurrentCell(kAccounts, grid, 1, found);
      w.StepFlag = true;
      d.typeIntoGrid(kAccounts, grid, QStringLiteral("LBUTTON"));
      break;
    }
    case 31:
      if (w.StepFlag)
        d.pointerTo(kAccounts, c("btnConfirm"));
      else
        d.pointerTo(kEntry, c("btnCancel"));
      break;
    case 32:
      // An account the picker does not list: the voucher is given up.
      if (w.StepFlag)
        d.click(kAccounts, c("btnConfirm"));
      else
        d.click(kEntry, c("btnCancel"));
      break;
    case 33:
      if (w.StepFlag) {
        d.setCurrentCell(kEntry, grid, 3, currentLine(w).lineNo);
      } else {
        d.enterOnMessage();
        d.gotoStep(kEnd);
      }
      break;
  }
}

// Steps 46 to 50, end of a voucher: save; a month other than the
// bookkeeping month asks first.
void saveVoucher(DemoSteps& d, int step) {
  DemoWork& w = d.work();
  const DemoSetInfo& set = d.demoSet();
  switch (step) {
    case 46:
      d.pointerTo(kEntry, c("btnSave"));
      break;
    case 47:
      d.click(kEntry, c("btnSave"));
      break;
    case 48:
      d.enterOnMessage();
      break;
    case 49:
      if (set.BeginMonth != set.BookMonth) d.enterOnMessage();
      if (w.CurrentLine >= DemoLine().size())
        d.pointerTo(kEntry, c("btnClose"));
      else
        d.gotoStep(12);
      break;
    case 50:
      d.click(kEntry, c("btnClose"));
      break;
  }
}

}  // namespace

DemoScript ScriptVoucherEntry() {
  DemoScript s;
  s.name = QStringLiteral("DemoVoucherEntry");
  s.lastStep = 50;
  s.controls = {{kMain, c("LabelC")},        {kMain, c("Image1")},          {kEntry, c("cmbZT")},
                {kEntry, c("edtY")},         {kEntry, c("edtM")},           {kEntry, c("edtD")},
                {kEntry, c("edtPzh")},       {kEntry, c("edtFjs")},         {kEntry, c("lblJzYM")},
                {kEntry, c("lblTitle")},     {kEntry, c("btnFirst")},       {kEntry, c("btnLast")},
                {kEntry, c("btnAdd1")},      {kEntry, c("btnAdd2")},        {kEntry, c("btnSave")},
                {kEntry, c("btnCancel")},    {kEntry, c("btnClose")},       {kEntry, c("StringGrid1")},
                {kAccounts, c("txtInput")},  {kAccounts, c("StringGrid1")}, {kAccounts, c("btnConfirm")},
                {kAccounts, c("btnCancel")}, {kItems, c("txtInput")},       {kItems, c("StringGrid1")},
                {kItems, c("btnConfirm")},   {kItems, c("btnCancel")},      {kDetail, c("edtSL")},
                {kDetail, c("edtDJ")},       {kDetail, c("btnSave")}};
  s.run = [](DemoSteps& d, int step) {
    if (step <= 12)
      openVoucherWindow(d, step);
    else if (step <= 19)
      startVoucher(d, step);
    else if (step <= 22)
      enterLineText(d, step);
    else if (step <= 33)
      pickAccount(d, step);
    else if (step <= 45)
      itemAndAmount(d, step);
    else
      saveVoucher(d, step);
  };
  return s;
}
