// Queries, books and printing: the windows of the output group over the
// demonstration set, the ledgers' printing through the preview.
#include <QListWidget>
#include <QWidget>

#include "demo/DemoData.h"
#include "demo/DemoInput.h"
#include "demo/DemoScripts.h"

namespace {

const QString kMain = QStringLiteral("TfrmMain");
const QString kVoucherList = QStringLiteral("TfrmScPz2");
const QString kVoucherInfo = QStringLiteral("TfrmScPz4");
const QString kSummary = QStringLiteral("TfrmScJd2");
const QString kTrial = QStringLiteral("TfrmScJdy2");
const QString kGeneral = QStringLiteral("TfrmScZz2");
const QString kDetail = QStringLiteral("TfrmScMxAndFz");
const QString kJournal = QStringLiteral("TfrmScRjz2");
const QString kReports = QStringLiteral("TfrmScBb");
const QString kPrintSet = QStringLiteral("TfrmPrintZBSet");
const QString kPreview = QStringLiteral("TfrmPreviewZB_top");

QString c(const char* name) { return QString::fromLatin1(name); }

// Looks up the named control and casts it to QListWidget; when the cast yields null, abort
// receives the text window.name, e.g. TfrmScZz2.chkLstKjdm.
QListWidget* listOf(DemoSteps& d, const QString& window, const QString& name) {
  auto* list = qobject_cast<QListWidget*>(d.control(window, name));
  if (!list) d.abort(window + QLatin1Char('.') + name);
  return list;
}

// ORs the maximised flag into the current state, so any other state flags the window already has
// are kept.
void maximise(DemoSteps& d, const QString& window) {
  QWidget* w = d.control(window);
  w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

// A radio button or check box checked as a user checks it.
void check(DemoSteps& d, const QString& window, const char* box) {
  d.pointerTo(window, c(box));
  // The state is read through the generic checked property, so one helper serves radio buttons and
  // check boxes alike; clicking only when unchecked keeps a check box from being turned off.
  if (!d.control(window, c(box))->property("checked").toBool()) d.click(window, c(box));
}

// Steps 1 to 3: the tile of the output group.
bool openTile(DemoSteps& d, int step, const char* tile, int lines, int chars, const QStringList& texts) {
  // Returns true for steps 1 to 3 so that each script's run returns at once; any other step
  // returns false and falls through to the script's own switch.
  switch (step) {
    case 1:
      d.pointerTo(kMain, c("LabelD"));
      return true;
    case 2:
      d.subtitle(lines, chars, texts);
      d.pointerTo(kMain, c(tile));
      return true;
    case 3:
      d.click(kMain, c(tile));
      return true;  // the window opens modally
  }
  return false;
}

// Each entry of the list in turn, one a tick; past the last one the script
// goes on after the step pastEnd.
void walkList(DemoSteps& d, const QString& window, const char* name, int pastEnd) {
  DemoWork& w = d.work();
  QListWidget* list = listOf(d, window, c(name));
  // The index is raised before use, so callers set it to -1 first; with three entries the ticks
  // choose 0 and repeat, choose 1 and repeat, then choose 2 without repeating, and the script
  // moves on to its next step.
  ++w.LoopIndex;
  // With an empty list the first tick already sees 0 >= 0 and jumps to pastEnd without choosing
  // anything.
  if (w.LoopIndex >= list->count()) {
    d.gotoStep(pastEnd);
    return;
  }
  d.choose(window, c(name), w.LoopIndex);
  // No repeat after the last entry, so the following call runs the next step instead of a tick
  // that would take the jump.
  if (w.LoopIndex < list->count() - 1) d.repeatStep();
}

// Steps 12 to 20 of the ledgers: print through the preview, then close.
void printAndClose(DemoSteps& d, const QString& window, int step) {
  switch (step) {
    case 12:
      d.pointerTo(window, c("btnPrint"));
      break;
    case 13:
      d.click(window, c("btnPrint"));
      break;  // TfrmPrintZBSet opens modally
    case 14:
      d.pointerTo(kPrintSet, c("btnOK"));
      break;
    case 15:
      d.click(kPrintSet, c("btnOK"));
      break;  // the preview opens modally
    // Step 16 has no case, so the preview stays on screen for one call before it is closed here.
    case 17:
      // Closed only when open, so a preview that never appeared or was already shut is left alone.
      if (d.windowOpen(kPreview)) d.closeWindow(kPreview);
      break;
    case 18:
      // The print setting window is checked separately after the preview, as it may still be open
      // once the preview has gone.
      if (d.windowOpen(kPrintSet)) d.closeWindow(kPrintSet);
      break;
    case 19:
      d.pointerTo(window, c("btnClose"));
      break;
    case 20:
      d.click(window, c("btnClose"));
      break;
  }
}

// Steps 4 to 7 shared by the three ledgers: the set and the year.
void ledgerHeader(DemoSteps& d, const QString& window, int step) {
  switch (step) {
    case 4:
      d.hideSubtitle();
      maximise(d, window);
      break;
    case 5:
      d.chooseDemoSet(window, c("cmbZT"));
      break;
    case 6:
      d.pointerTo(window, c("edtY1"));
      // BeginYear of the demo set is written as decimal text through QString::number.
      d.setText(window, c("edtY1"), QString::number(d.demoSet().BeginYear));
      break;
  }
}

// The controls all three ledger scripts share: the output-group label and tile, the set box, the
// year edit, print and close, and btnOK of TfrmPrintZBSet; each caller appends its own.
QList<DemoControlRef> ledgerControls(const QString& window, const char* tile) {
  return {{kMain, c("LabelD")},    {kMain, c(tile)},        {window, c("cmbZT")},   {window, c("edtY1")},
          {window, c("btnPrint")}, {window, c("btnClose")}, {kPrintSet, c("btnOK")}};
}

}  // namespace

DemoScript ScriptVoucherList() {
  DemoScript s;
  s.name = QStringLiteral("DemoVoucherList");
  // Steps 10 and 11 have no case, so the query result stays on screen for two calls before step 12
  // closes the window.
  s.lastStep = 12;
  s.controls = {{kMain, c("LabelD")},
                {kMain, c("Image1")},
                {kVoucherList, c("cmbZT")},
                {kVoucherList, c("edtY1")},
                {kVoucherList, c("btnQuery")}};
  s.run = [](DemoSteps& d, int step) {
    if (openTile(d, step, "Image1", 1, 12, {QStringLiteral("这里以一览表形式查看凭证")})) return;
    switch (step) {
      case 4:
        d.hideSubtitle();
        d.pointerTo(kVoucherList, c("cmbZT"));
        break;
      case 5:
        d.chooseDemoSet(kVoucherList, c("cmbZT"));
        break;
      case 6:
        d.subtitle(3, 13,
                   {QStringLiteral("输入查询条件，"), {}, QStringLiteral("系统将过滤出符合条件的凭证")});
        d.pointerTo(kVoucherList, c("edtY1"));
        break;
      case 7:
        d.setText(kVoucherList, c("edtY1"), QString::number(d.demoSet().BeginYear));
        break;
      case 8:
        d.hideSubtitle();
        d.pointerTo(kVoucherList, c("btnQuery"));
        break;
      case 9:
        d.click(kVoucherList, c("btnQuery"));
        break;
      case 12:
        // Closed through closeWindow; no close button is among this script's controls.
        d.closeWindow(kVoucherList);
        break;
    }
  };
  return s;
}

DemoScript ScriptVoucherInfo() {
  DemoScript s;
  s.name = QStringLiteral("DemoVoucherInfo");
  s.lastStep = 13;
  s.controls = {{kMain, c("LabelD")},        {kMain, c("Image2")},           {kVoucherInfo, c("edtY1")},
                {kVoucherInfo, c("lstZT")},  {kVoucherInfo, c("GroupBox1")}, {kVoucherInfo, c("rdoXM2")},
                {kVoucherInfo, c("rdoXM3")}, {kVoucherInfo, c("rdoXM4")},    {kVoucherInfo, c("rdoXM5")},
                {kVoucherInfo, c("rdoXM6")}, {kVoucherInfo, c("btnClose")}};
  s.run = [](DemoSteps& d, int step) {
    if (openTile(d, step, "Image2", 1, 12, {QStringLiteral("这里可查看凭证的汇总信息")})) return;
    // Indexed by step - 7: step 7 checks rdoXM2, step 8 rdoXM3, and step 11 rdoXM6.
    static const char* const kItems[] = {"rdoXM2", "rdoXM3", "rdoXM4", "rdoXM5", "rdoXM6"};
    switch (step) {
      case 4:
        d.hideSubtitle();
        d.pointerTo(kVoucherInfo, c("edtY1"));
        d.setText(kVoucherInfo, c("edtY1"), QString::number(d.demoSet().BeginYear));
        break;
      case 5:
        d.pointerTo(kVoucherInfo, c("lstZT"));
        d.chooseDemoSet(kVoucherInfo, c("lstZT"));
        break;
      case 6:
        d.subtitle(1, 9, {QStringLiteral("凭证的各种汇总信息")});
        d.pointerTo(kVoucherInfo, c("GroupBox1"));
        break;
      case 7:
      case 8:
      case 9:
      case 10:
      case 11:
        check(d, kVoucherInfo, kItems[step - 7]);
        break;
      case 12:
        d.hideSubtitle();
        d.pointerTo(kVoucherInfo, c("btnClose"));
        break;
      case 13:
        d.click(kVoucherInfo, c("btnClose"));
        break;
    }
  };
  return s;
}

DemoScript ScriptAccountSummary() {
  DemoScript s;
  s.name = QStringLiteral("DemoAccountSummary");
  s.lastStep = 13;
  s.controls = {{kMain, c("LabelD")},   {kMain, c("Image3")},     {kSummary, c("edtY1")},
                {kSummary, c("rdoFZ")}, {kSummary, c("rdoMX")},   {kSummary, c("rdoZZ")},
                {kSummary, c("lstZT")}, {kSummary, c("btnClose")}};
  s.run = [](DemoSteps& d, int step) {
    if (openTile(d, step, "Image3", 1, 14, {QStringLiteral("这里可以查看各级科目的汇总表")})) return;
    switch (step) {
      case 4:
        d.hideSubtitle();
        d.pointerTo(kSummary, c("edtY1"));
        break;
      case 5:
        d.setText(kSummary, c("edtY1"), QString::number(d.demoSet().BeginYear));
        break;
      case 6:
        check(d, kSummary, "rdoFZ");
        break;
      case 8:
        check(d, kSummary, "rdoMX");
        break;
      case 10:
        check(d, kSummary, "rdoZZ");
        break;
      // Each level radio (steps 6, 8, 10) is followed in the next step by choosing the demo set
      // again in lstZT.
      case 7:
      case 9:
      case 11:
        d.chooseDemoSet(kSummary, c("lstZT"));
        break;
      case 12:
        d.pointerTo(kSummary, c("btnClose"));
        break;
      case 13:
        d.click(kSummary, c("btnClose"));
        break;
    }
  };
  return s;
}

DemoScript ScriptTrialBalance() {
  DemoScript s;
  s.name = QStringLiteral("DemoTrialBalance");
  s.lastStep = 14;
  s.controls = {{kMain, c("LabelD")}, {kMain, c("Image4")}, {kTrial, c("edtY1")},
                {kTrial, c("edtM1")}, {kTrial, c("rdoFZ")}, {kTrial, c("rdoMX")},
                {kTrial, c("rdoZZ")}, {kTrial, c("lstZT")}, {kTrial, c("btnClose")}};
  s.run = [](DemoSteps& d, int step) {
    if (openTile(d, step, "Image4", 1, 15, {QStringLiteral("这里可查看各级科目的借、贷、余")})) return;
    // Read only after openTile has declined the step, so steps 1 to 3 never touch the set.
    const DemoSetInfo& set = d.demoSet();
    switch (step) {
      case 4:
        d.hideSubtitle();
        maximise(d, kTrial);
        break;
      case 5:
        d.pointerTo(kTrial, c("edtY1"));
        d.setText(kTrial, c("edtY1"), QString::number(set.BeginYear));
        break;
      case 6:
        d.pointerTo(kTrial, c("edtM1"));
        d.setText(kTrial, c("edtM1"), QString::number(set.BeginMonth));
        break;
      case 7:
        d.subtitle(5, 12,
                   {QStringLiteral("借贷余一览表功能强大"),
                    {},
                    QStringLiteral("请注意观察界面上的按钮，"),
                    {},
                    QStringLiteral("这些按钮提供了强大的功能")});
        check(d, kTrial, "rdoFZ");
        break;
      case 9:
        check(d, kTrial, "rdoMX");
        break;
      case 11:
        check(d, kTrial, "rdoZZ");
        break;
      // Steps 8, 10 and 12 choose the demo set again after rdoFZ, rdoMX and rdoZZ in turn; 10 and
      // 12 also change the subtitle.
      case 8:
        d.chooseDemoSet(kTrial, c("lstZT"));
        break;
      case 10:
        d.subtitle(5, 11,
                   {QStringLiteral("如：双击表格中的科目，"),
                    {},
                    QStringLiteral("可以调出相应的明细账，"),
                    {},
                    QStringLiteral("进而再调出相应的凭证。")});
        d.chooseDemoSet(kTrial, c("lstZT"));
        break;
      case 12:
        d.subtitle(5, 12,
                   {QStringLiteral("如：可以过滤出某类科目，"),
                    {},
                    QStringLiteral("　　比如往来科目，"),
                    {},
                    QStringLiteral("然后按格式导出到外部。")});
        d.chooseDemoSet(kTrial, c("lstZT"));
        break;
      case 13:
        d.hideSubtitle();
        d.pointerTo(kTrial, c("btnClose"));
        break;
      case 14:
        d.click(kTrial, c("btnClose"));
        break;
    }
  };
  return s;
}

DemoScript ScriptBalanceTable() {
  DemoScript s;
  s.name = QStringLiteral("DemoBalanceTable");
  s.lastStep = 16;
  s.controls = {{kMain, c("LabelD")},    {kMain, c("Image4")},      {kTrial, c("edtY1")},
                {kTrial, c("edtM1")},    {kTrial, c("rdoFZ")},      {kTrial, c("rdoMX")},
                {kTrial, c("rdoZZ")},    {kTrial, c("lstZT")},      {kTrial, c("btnFilt")},
                {kTrial, c("btnClose")}, {kTrial, c("StringGrid1")}};
  s.run = [](DemoSteps& d, int step) {
    if (openTile(d, step, "Image4", 1, 15, {QStringLiteral("这里可查看各级科目的借、贷、余")})) return;
    const DemoSetInfo& set = d.demoSet();
    // Checked in the opposite order to the trial-balance script: (step - 7) / 2 maps step 7 to
    // rdoZZ, 9 to rdoMX and 11 to rdoFZ.
    static const char* const kLevels[] = {"rdoZZ", "rdoMX", "rdoFZ"};
    switch (step) {
      case 4:
        maximise(d, kTrial);
        break;
      case 5:
        d.hideSubtitle();
        d.pointerTo(kTrial, c("edtY1"));
        d.setText(kTrial, c("edtY1"), QString::number(set.BeginYear));
        break;
      case 6:
        d.pointerTo(kTrial, c("edtM1"));
        d.setText(kTrial, c("edtM1"), QString::number(set.BeginMonth));
        break;
      case 7:
      case 9:
      case 11:
        check(d, kTrial, kLevels[(step - 7) / 2]);
        break;
      case 8:
      case 10:
      case 12:
        d.chooseDemoSet(kTrial, c("lstZT"));
        break;
      case 13:
        // A table of three rows or fewer: the window stays open for the user.
        if (d.rowCount(kTrial, c("StringGrid1")) <= 3) d.gotoStep(22);
        break;
      case 14:
        // btnFilt is only pointed at, never clicked.
        d.pointerTo(kTrial, c("btnFilt"));
        break;
      case 15:
        d.pointerTo(kTrial, c("btnClose"));
        break;
      case 16:
        d.click(kTrial, c("btnClose"));
        break;
    }
  };
  return s;
}

DemoScript ScriptGeneralLedger() {
  DemoScript s;
  s.name = QStringLiteral("DemoGeneralLedger");
  s.lastStep = 20;
  s.controls = ledgerControls(kGeneral, "Image5");
  // The ledger-specific controls are appended after the shared ones from ledgerControls.
  s.controls << DemoControlRef{kGeneral, c("rdoGrpKjkmUse")} << DemoControlRef{kGeneral, c("chkLstKjdm")}
             << DemoControlRef{kGeneral, c("chkDspYJLJ")};
  s.run = [](DemoSteps& d, int step) {
    if (openTile(d, step, "Image5", 5, 12,
                 {QStringLiteral("这里可以查询、打印总账，"),
                  {},
                  QStringLiteral("在【导出全套证账表】里，"),
                  {},
                  QStringLiteral("则可以一次性导出、打印")}))
      return;
    DemoWork& w = d.work();
    switch (step) {
      case 4:
      case 5:
      case 6:
        ledgerHeader(d, kGeneral, step);
        break;
      case 7:
        d.pointerTo(kGeneral, c("rdoGrpKjkmUse"));
        d.choose(kGeneral, c("rdoGrpKjkmUse"), 2);
        // Set to -1 so walkList's first increment in step 8 chooses entry 0 of chkLstKjdm.
        w.LoopIndex = -1;
        break;
      case 8:
        // Step 8 repeats once per entry; only an empty chkLstKjdm takes the jump, past the print
        // steps to the closing ones at 19 and 20.
        walkList(d, kGeneral, "chkLstKjdm", 19);
        break;
      case 9:
        d.pointerTo(kGeneral, c("chkDspYJLJ"));
        break;
      case 10:
        check(d, kGeneral, "chkDspYJLJ");
        break;
      case 11: {
        d.pointerTo(kGeneral, c("chkLstKjdm"));
        QListWidget* list = listOf(d, kGeneral, c("chkLstKjdm"));
        // Marks the last entry, the one the walk ended on; the list cannot be empty here, as an
        // empty one made step 8 jump past this step.
        SelectListItemByIndex(list, list->count() - 1, true);
        break;
      }
      default:
        // Steps 12 to 20 go to printAndClose; a step it does not cover, such as 16, does nothing.
        printAndClose(d, kGeneral, step);
    }
  };
  return s;
}

DemoScript ScriptDetailLedger() {
  DemoScript s;
  s.name = QStringLiteral("DemoDetailLedger");
  s.lastStep = 20;
  s.controls = ledgerControls(kDetail, "Image6");
  s.controls << DemoControlRef{kDetail, c("rdoGrpKjkmUse")} << DemoControlRef{kDetail, c("chkLstKjdm")}
             << DemoControlRef{kDetail, c("chkLstFzdm")};
  s.run = [](DemoSteps& d, int step) {
    if (openTile(d, step, "Image6", 5, 13,
                 {QStringLiteral("这里可以查询、打印明细账，"),
                  {},
                  QStringLiteral("在【导出全套证账表】里，"),
                  {},
                  QStringLiteral("则可以一次性导出、打印")}))
      return;
    DemoWork& w = d.work();
    switch (step) {
      case 4:
      case 5:
      case 6:
        ledgerHeader(d, kDetail, step);
        break;
      case 7:
        d.pointerTo(kDetail, c("rdoGrpKjkmUse"));
        d.choose(kDetail, c("rdoGrpKjkmUse"), 2);
        w.LoopIndex = -1;
        break;
      case 8:
        d.subtitle(5, 17,
                   {QStringLiteral("对设了【实物加数量】的科目，"),
                    {},
                    QStringLiteral("除了选择会计科目外，"),
                    {},
                    QStringLiteral("还要选择下方的实物，才能显示数量账")});
        // The subtitle is reshown on every repeat of step 8; an empty list jumps to 18, skipping
        // the goods-account and print steps.
        walkList(d, kDetail, "chkLstKjdm", 18);
        break;
      case 9: {
        d.hideSubtitle();
        // Cleared first and set only when a 1405 entry is found; step 10 reads it to decide
        // whether to go on.
        w.StepFlag = false;
        // The goods account, whose ledger shows quantities once a holder is chosen.
        QListWidget* list = listOf(d, kDetail, c("chkLstKjdm"));
        // Each entry's key is its first 15 characters, trimmed, up to the first space: an entry
        // starting with 1405, a space and a name yields 1405. The first match wins.
        for (int i = 0; i < list->count(); ++i) {
          if (list->item(i)->text().left(15).trimmed().section(QLatin1Char(' '), 0, 0) ==
              QLatin1String("1405")) {
            w.StepFlag = true;
            d.choose(kDetail, c("chkLstKjdm"), i);
            break;
          }
        }
        break;
      }
      case 10:
        // Without a 1405 entry, or with no entries in chkLstFzdm, the holder and print steps are
        // skipped.
        if (!w.StepFlag || listOf(d, kDetail, c("chkLstFzdm"))->count() == 0) {
          d.gotoStep(18);
          break;
        }
        d.pointerTo(kDetail, c("chkLstFzdm"));
        d.choose(kDetail, c("chkLstFzdm"), 0);
        break;
      case 11:
        // Marks the first holder, the one chosen in step 10.
        SelectListItemByIndex(listOf(d, kDetail, c("chkLstFzdm")), 0, true);
        break;
      default:
        printAndClose(d, kDetail, step);
    }
  };
  return s;
}

DemoScript ScriptJournal() {
  DemoScript s;
  s.name = QStringLiteral("DemoJournal");
  s.lastStep = 20;
  s.controls = ledgerControls(kJournal, "Image8");
  s.controls << DemoControlRef{kJournal, c("lstKjdm")} << DemoControlRef{kJournal, c("chkLstFzdm")}
             << DemoControlRef{kJournal, c("StringGrid1")};
  s.run = [](DemoSteps& d, int step) {
    if (openTile(d, step, "Image8", 5, 13,
                 {QStringLiteral("这里可以查询、打印日记账，"),
                  {},
                  QStringLiteral("在【导出全套证账表】里，"),
                  {},
                  QStringLiteral("则可以一次性导出、打印")}))
      return;
    DemoWork& w = d.work();
    switch (step) {
      case 4:
      case 5:
      case 6:
        ledgerHeader(d, kJournal, step);
        break;
      case 7:
        w.LoopIndex = -1;
        // Here RememberedRow holds an index into chkLstFzdm, not a grid row; -1 means no holder
        // had a journal with lines.
        w.RememberedRow = -1;
        // An empty account list leaves nothing to query, so the script jumps past the holder and
        // print steps.
        if (listOf(d, kJournal, c("lstKjdm"))->count() == 0) {
          d.gotoStep(18);
          break;
        }
        d.choose(kJournal, c("lstKjdm"), 0);
        break;
      case 8: {
        // The holders in turn; the last one whose journal has lines is remembered.
        QListWidget* list = listOf(d, kJournal, c("chkLstFzdm"));
        ++w.LoopIndex;
        if (w.LoopIndex >= list->count()) {
          d.gotoStep(18);
          break;
        }
        d.choose(kJournal, c("chkLstFzdm"), w.LoopIndex);
        // More than three grid rows counts as having lines, the same threshold the balance-table
        // script uses; with four holders where only 0 and 2 pass, RememberedRow ends at 2.
        if (d.rowCount(kJournal, c("StringGrid1")) > 3) w.RememberedRow = w.LoopIndex;
        if (w.LoopIndex < list->count() - 1) d.repeatStep();
        break;
      }
      case 9:
        // No holder passed, so printing is skipped and the script goes to the closing steps.
        if (w.RememberedRow < 0) {
          d.gotoStep(19);
          break;
        }
        d.pointerTo(kJournal, c("chkLstFzdm"));
        d.choose(kJournal, c("chkLstFzdm"), w.RememberedRow);
        break;
      case 11:
        SelectListItemByIndex(listOf(d, kJournal, c("chkLstFzdm")), w.RememberedRow, true);
        break;
      // Step 10 is an empty pause between choosing the holder and marking it in step 11.
      case 10:
        break;
      default:
        printAndClose(d, kJournal, step);
    }
  };
  return s;
}

DemoScript ScriptReports() {
  DemoScript s;
  s.name = QStringLiteral("DemoReports");
  s.lastStep = 9;
  s.controls = {{kMain, c("LabelD")},      {kMain, c("Image11")},     {kReports, c("lstZT")},
                {kReports, c("ListBox1")}, {kReports, c("btnQuery")}, {kReports, c("btnClose")}};
  s.run = [](DemoSteps& d, int step) {
    if (openTile(d, step, "Image11", 1, 12, {QStringLiteral("这里可以查看、打印报表")})) return;
    switch (step) {
      case 4:
        d.hideSubtitle();
        // The window gets focus before the demo set is chosen in lstZT.
        d.control(kReports)->setFocus(Qt::OtherFocusReason);
        d.chooseDemoSet(kReports, c("lstZT"));
        break;
      case 5:
        // Steps 5 and 6 act only when ListBox1 has entries; otherwise the window is just shown
        // until step 9 closes it.
        if (listOf(d, kReports, c("ListBox1"))->count() > 0) d.choose(kReports, c("ListBox1"), 0);
        break;
      case 6:
        if (listOf(d, kReports, c("ListBox1"))->count() > 0) d.click(kReports, c("btnQuery"));
        break;
      case 9:
        d.click(kReports, c("btnClose"));
        break;
    }
  };
  return s;
}
