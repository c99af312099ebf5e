// After entry: the first voucher of the start month changed and saved, the
// data check and the period end, each over the demonstration set alone.
#include "demo/DemoData.h"
#include "demo/DemoScripts.h"
#include "foundation/widgets/MyToXls.h"

namespace {

const QString kMain = QStringLiteral("TfrmMain");
const QString kEntry = QStringLiteral("TfrmPzSr");
const QString kDetail = QStringLiteral("TfrmPzSr2");
const QString kCheck = QStringLiteral("TfrmPzJc");
const QString kClose = QStringLiteral("TfrmPzQm");

QString c(const char* name) { return QString::fromLatin1(name); }

// Only "0" and "0.00", after trimming, count as zero. An empty cell or "0.0" counts as non-zero.
bool isZero(const QString& cell) {
  const QString t = cell.trimmed();
  return t == QLatin1String("0") || t == QLatin1String("0.00");
}

// The amount grown by 111, in its shortest decimal form; a cell that holds
// no number stops the run.
QString plus111(DemoSteps& d, const QString& cell) {
  bool ok = false;
  const double v = cell.trimmed().toDouble(&ok);
  if (!ok) d.abort(QStringLiteral("TfrmPzSr.StringGrid1：") + cell);
  // With 'g' and 15 significant digits, "200.50" becomes "311.5" and "1000" becomes "1111".
  return QString::number(v + 111, 'g', 15);
}

// Step 14 without the F5 (and the end of step 17): after the first line
// comes the opposite one, after that the save.
void nextChangedLine(DemoSteps& d) {
  // SavedValue holds the grid row being changed. When it is 1, the first line was just done: the
  // column swaps between 4 and 5 and the remembered row becomes the next target. Going back to
  // step 11 repeats the change steps, and step 11's setup is skipped because SavedValue is no
  // longer 0. After the second line, SavedValue is no longer 1, so the run moves on to the save.
  DemoWork& w = d.work();
  if (w.SavedValue == 1) {
    w.LoopIndex = w.LoopIndex == 4 ? 5 : 4;
    w.SavedValue = w.RememberedRow;
    d.gotoStep(11);
  } else {
    // Step 17 acts only when StepFlag is set, and StepFlag is taken again from each line at step
    // 12.
    d.gotoStep(17);
  }
}

}  // namespace

DemoScript ScriptModifyVoucher() {
  DemoScript s;
  s.name = QStringLiteral("DemoModifyVoucher");
  // Step 6 has no case and does nothing.
  s.lastStep = 23;
  s.controls = {{kMain, c("LabelC")},    {kMain, c("Image1")},    {kEntry, c("cmbZT")},
                {kEntry, c("edtY")},     {kEntry, c("edtM")},     {kEntry, c("StringGrid1")},
                {kEntry, c("btnModi")},  {kEntry, c("btnFirst")}, {kEntry, c("btnSave")},
                {kEntry, c("btnClose")}, {kDetail, c("edtSL")},   {kDetail, c("edtDJ")},
                {kDetail, c("edtJE")},   {kDetail, c("btnSave")}};
  s.run = [](DemoSteps& d, int step) {
    const QString grid = c("StringGrid1");
    DemoWork& w = d.work();
    const DemoSetInfo& set = d.demoSet();
    switch (step) {
      case 1:
        d.pointerTo(kMain, c("LabelC"));
        break;
      case 2:
        d.pointerTo(kMain, c("Image1"));
        break;
      case 3:
        d.click(kMain, c("Image1"));
        break;  // TfrmPzSr opens modally
      case 4:
        d.pointerTo(kEntry, c("cmbZT"));
        break;
      case 5:
        d.chooseDemoSet(kEntry, c("cmbZT"));
        break;
      case 7:
        d.subtitle(5, 11,
                   {QStringLiteral("要修改某一笔凭证，"),
                    {},
                    QStringLiteral("先输入年、月、凭证号，"),
                    {},
                    QStringLiteral("再点击【修改本笔】")});
        d.pointerTo(kEntry, c("edtY"));
        d.setText(kEntry, c("edtY"), QString::number(set.BeginYear));
        break;
      case 8:
        d.pointerTo(kEntry, c("edtM"));
        d.setText(kEntry, c("edtM"), QString::number(set.BeginMonth));
        break;
      case 9:
        d.hideSubtitle();
        d.key(kEntry, c("edtM"), Qt::Key_Return);
        // The month's first voucher shows.
        d.click(kEntry, c("btnFirst"));
        break;
      case 10:
        // No voucher in the month: nothing to change, the window closes.
        if (d.rowCount(kEntry, grid) > 2)
          d.pointerTo(kEntry, c("btnModi"));
        else
          d.gotoStep(21);
        break;
      case 11:
        // Depends on SavedValue being 0 the first time the script reaches this step. Later passes
        // come from nextChangedLine with SavedValue set to a row, and they skip all of this.
        if (w.SavedValue == 0) {
          // The first line and the first line on the other side.
          const int rows = d.rowCount(kEntry, grid);
          w.SavedValue = 1;
          // The changed column is the side that row 1 uses: a zero in column 4 means column 5. For
          // example, 500 in column 4 gives LoopIndex 4 and other 5.
          w.LoopIndex = isZero(d.cell(kEntry, grid, 4, 1)) ? 5 : 4;
          const int other = w.LoopIndex == 4 ? 5 : 4;
          w.RememberedRow = rows;
          // Finds the first row from 2 onwards with a non-zero amount on the other side. If none
          // is found, RememberedRow stays equal to rows and the check below aborts.
          for (int r = 2; r < rows; ++r) {
            if (!isZero(d.cell(kEntry, grid, other, r))) {
              w.RememberedRow = r;
              break;
            }
          }
          if (w.RememberedRow >= rows) d.abort(QStringLiteral("TfrmPzSr.StringGrid1"));
          d.click(kEntry, c("btnModi"));
          // Column 19 of both lines to be changed is marked with "*".
          d.setCell(kEntry, grid, 19, 1, QStringLiteral("*"));
          d.setCell(kEntry, grid, 19, w.RememberedRow, QStringLiteral("*"));
        }
        break;
      case 12:
        // StepFlag is set when column 7 of the current line trims to "4". Only such lines go
        // through the detail window in steps 14 to 17.
        w.StepFlag = d.cell(kEntry, grid, 7, w.SavedValue).trimmed() == QLatin1String("4");
        d.setCurrentCell(kEntry, grid, w.LoopIndex, w.SavedValue);
        d.typeIntoGrid(kEntry, grid, QStringLiteral("LBUTTON"));
        break;
      case 13:
        // Both lines grow by the same 111, each in its own column, so the two sides change by
        // equal amounts.
        d.setCell(kEntry, grid, w.LoopIndex, w.SavedValue,
                  plus111(d, d.cell(kEntry, grid, w.LoopIndex, w.SavedValue)));
        break;
      case 14:
        if (w.StepFlag)
          d.key(kEntry, grid, Qt::Key_F5);  // the line-detail window opens modally
        else
          nextChangedLine(d);
        break;
      case 15:
        if (w.StepFlag) {
          d.setFocus(kDetail, c("edtSL"));
          // The three detail fields get focus in turn, quantity field first and amount field last.
          d.setFocus(kDetail, c("edtDJ"));
          d.setFocus(kDetail, c("edtJE"));
        }
        break;
      case 16:
        if (w.StepFlag) d.pointerTo(kDetail, c("btnSave"));
        break;
      case 17:
        if (w.StepFlag) {
          d.click(kDetail, c("btnSave"));
          nextChangedLine(d);
        }
        break;
      case 18:
        d.subtitle(
            3, 18,
            {QStringLiteral("修改完凭证，"), {}, QStringLiteral("还应再运行【凭证检查】、【期末处理】")});
        d.pointerTo(kEntry, c("btnSave"));
        break;
      case 19:
        d.click(kEntry, c("btnSave"));
        break;
      case 20:
        d.enterOnMessage();
        break;
      case 21:
        // A second message is answered only when the start month differs from the book month.
        // Otherwise the step does nothing.
        if (set.BeginMonth != set.BookMonth) d.enterOnMessage();
        break;
      case 22:
        d.pointerTo(kEntry, c("btnClose"));
        break;
      case 23:
        d.hideSubtitle();
        d.click(kEntry, c("btnClose"));
        break;
    }
  };
  return s;
}

DemoScript ScriptVoucherCheck() {
  DemoScript s;
  s.name = QStringLiteral("DemoVoucherCheck");
  s.lastStep = 13;
  s.controls = {{kMain, c("LabelC")}, {kMain, c("Image2")}, {kCheck, c("chkLst")},   {kCheck, c("edtY")},
                {kCheck, c("edtM1")}, {kCheck, c("edtM2")}, {kCheck, c("btnStart")}, {kCheck, c("btnClose")}};
  s.run = [](DemoSteps& d, int step) {
    const DemoSetInfo& set = d.demoSet();
    switch (step) {
      case 1:
        d.pointerTo(kMain, c("LabelC"));
        break;
      case 2:
        d.pointerTo(kMain, c("Image2"));
        break;
      case 3:
        d.click(kMain, c("Image2"));
        break;  // TfrmPzJc opens modally
      case 4:
        d.subtitle(7, 13,
                   {QStringLiteral("平时应该经常运行凭证检查，"),
                    {},
                    QStringLiteral("（可以一次性检查全年数据）"),
                    {},
                    QStringLiteral("并按提示修改直到没错为止！"),
                    {},
                    QStringLiteral("以确保数据的正确。")});
        d.pointerTo(kCheck, c("chkLst"));
        break;
      case 5:
        // Every other set unticked: the check runs over ours alone.
        d.tickOnlyDemoSet(kCheck, c("chkLst"));
        break;
      case 6:
        d.pointerTo(kCheck, c("edtY"));
        d.setText(kCheck, c("edtY"), QString::number(set.BeginYear));
        break;
      case 7:
        d.pointerTo(kCheck, c("edtM1"));
        // The check runs from month 1 to the start month. For example, BeginMonth 4 checks months
        // 1 to 4 of BeginYear, whereas the export covers the start month alone.
        d.setText(kCheck, c("edtM1"), QStringLiteral("1"));
        break;
      case 8:
        d.pointerTo(kCheck, c("edtM2"));
        d.setText(kCheck, c("edtM2"), QString::number(set.BeginMonth));
        break;
      case 9:
        d.hideSubtitle();
        d.pointerTo(kCheck, c("btnStart"));
        break;
      case 10:
        d.click(kCheck, c("btnStart"));
        break;
      case 11:
        d.waitForMessage();
        break;
      case 12:
        d.pointerTo(kCheck, c("btnClose"));
        break;
      case 13:
        d.click(kCheck, c("btnClose"));
        break;
    }
  };
  return s;
}

DemoScript ScriptPeriodEnd() {
  DemoScript s;
  s.name = QStringLiteral("DemoPeriodEnd");
  s.lastStep = 12;
  s.controls = {{kMain, c("LabelC")}, {kMain, c("Image3")}, {kClose, c("chkLst")},   {kClose, c("edtY")},
                {kClose, c("edtM")},  {kClose, c("Memo1")}, {kClose, c("btnStart")}, {kClose, c("btnClose")}};
  s.run = [](DemoSteps& d, int step) {
    DemoWork& w = d.work();
    const DemoSetInfo& set = d.demoSet();
    switch (step) {
      case 1:
        d.pointerTo(kMain, c("LabelC"));
        break;
      case 2:
        d.pointerTo(kMain, c("Image3"));
        break;
      case 3:
        // Clearing StepFlag here lets step 4 tell its first pass from its repeat.
        w.StepFlag = false;
        d.click(kMain, c("Image3"));
        break;  // TfrmPzQm opens modally
      case 4:
        d.setFocus(kClose, c("btnClose"));
        // On the first pass with no spreadsheet, StepFlag is set, the step is queued to repeat,
        // and a message is shown. On the repeat, the message is answered and the run jumps to step
        // 14, beyond lastStep 12. The break skips the subtitle in both passes.
        if (!CheckSpreadsheetApp(false, false)) {
          // Without a spreadsheet the month's report workbook cannot be filled.
          if (!w.StepFlag) {
            w.StepFlag = true;
            d.repeatStep();
            d.message(QStringLiteral("电脑中没有Excel或Wps，无法演示！"));
          } else {
            d.enterOnMessage();
            d.gotoStep(14);
          }
          break;
        }
        d.subtitle(7, 15,
                   {QStringLiteral("期末处理相当于结账，"),
                    {},
                    QStringLiteral("处理后如果发现有错，"),
                    {},
                    QStringLiteral("可以到凭证输入那里修改，"),
                    {},
                    QStringLiteral("然后再回到这里再次处理就行了")});
        d.pointerTo(kClose, c("chkLst"));
        break;
      case 5:
        // Every other set unticked: the period end closes ours alone.
        d.tickOnlyDemoSet(kClose, c("chkLst"));
        break;
      case 6:
        d.hideSubtitle();
        d.pointerTo(kClose, c("edtY"));
        d.setText(kClose, c("edtY"), QString::number(set.BeginYear));
        break;
      case 7:
        d.pointerTo(kClose, c("edtM"));
        d.setText(kClose, c("edtM"), QString::number(set.BeginMonth));
        break;
      case 8:
        d.pointerTo(kClose, c("btnStart"));
        break;
      case 9:
        d.click(kClose, c("btnStart"));
        break;
      case 10:
        d.waitForMessage();
        break;
      case 11:
        // The extra subtitle and the pointer to Memo1 appear only when number() is 16 and
        // subtitles are on. The pointer then always goes on to btnClose.
        if (d.number() == 16 && d.subtitlesOn()) {
          d.pointerTo(kClose, c("Memo1"));
          d.subtitle(7, 11,
                     {QStringLiteral("如果是12月份，"),
                      {},
                      QStringLiteral("将自动生成下年初余额，"),
                      {},
                      QStringLiteral("不必再进行其他操作，"),
                      {},
                      QStringLiteral("即可进行下年的工作了")});
        }
        d.pointerTo(kClose, c("btnClose"));
        break;
      case 12:
        d.hideSubtitle();
        d.click(kClose, c("btnClose"));
        break;
    }
  };
  return s;
}
