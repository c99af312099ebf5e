// The quick-report design: a workbook of the demonstration's own in the
// quick-report folder, explained and filled with nine formula rows, each
// generated for the demonstration set after it is written.
#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QWidget>
#include <memory>

#include "demo/DemoData.h"
#include "demo/DemoScripts.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/MyToXls.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "platform/sheets/widgets/WorkbookViewer.h"

namespace {

const QString kMain = QStringLiteral("TfrmMain");
const QString kQuick = QStringLiteral("TfrmQtBB");

QString c(const char* name) { return QString::fromLatin1(name); }

// label goes to (row, col), formula to col+1 and note to col+2. The last two rows use the three
// fields as three plain cells.
struct FormulaRow {
  int row, col;
  const char* label;
  const char* formula;
  const char* note;
};

// Row, first column, label, formula and note of the nine rows.
const FormulaRow kRows[] = {
    {2, 2, "取年月：", "?年月()", "←这个年月就是上一个界面选择的年、月"},
    {3, 2, "取银行存款余额：", "?cw(1002,6)", "←1002：表示银行存款，6：表示余额；请见[财务公式一览表]"},
    {4, 2, "取银行存款本月贷方：", "?cw(1002,3)", "←3：表示取贷方发生额"},
    {5, 2, "取现金、银行存款余额：", "?cw(1001,6)+cw(1002,6)", "←公式可以加减"},
    {6, 2, "取现金、银行存款余额：", "?cw(100,6)", "←100 表示以 100 开头的所有会计科目"},
    {7, 2, "取单位名称：", "?辅助科目名称序列(单位)", "←取出类别为[单位]的辅助科目名称，会有多行"},
    {7, 3, "", "?辅助科目金额序列(1122,6)", "←取出会计代码为 1122 下的辅助科目的余额，会有多行"},
    {12, 2, "客户名称", "应收账款", "应付账款"},
    {13, 2, "?辅助科目名称序列(单位)", "?辅助科目金额序列(1122,6)", "?辅助科目金额序列(2202,6)"},
};

// Paired by index with kIntroRows: line k is written to row kIntroRows[k], column 2.
const char* const kIntro[] = {
    "做报表有两种方法：",
    "一种是在[基础设置－报表设计]中设计，在[日常业务－期末处理]里生成，在[数据输出－会计报表]里查看",
    "另一种就是这里：可以边设计，边马上查看结果",
    "这两种方法产生结果是一样的，区别在于：",
    "前者在生成时会先进行结转、结账等，而后者没有；这里比较灵活！",
    "下面将真正开始演示！",
};
const int kIntroRows[] = {2, 3, 4, 6, 7, 9};

// The workbook the design button opened, in its editor on screen.
sheets::WorkbookViewer* editor(DemoSteps& d) {
  // The workbook editor must be the active modal widget and hold a workbook; otherwise the run
  // aborts.
  auto* viewer = qobject_cast<sheets::WorkbookViewer*>(QApplication::activeModalWidget());
  if (!viewer || !viewer->workbook()) d.abort(QStringLiteral("TfrmQtBB.btnDesign"));
  return viewer;
}

sheets::Worksheet* activeSheet(DemoSteps& d) {
  sheets::Workbook* book = editor(d)->workbook();
  sheets::Worksheet* sheet = book->sheet(book->activeSheetIndex());
  if (!sheet) d.abort(QStringLiteral("TfrmQtBB.btnDesign"));
  return sheet;
}

void put(DemoSteps& d, int row, int col, const QString& text) {
  activeSheet(d)->setValue(row, col, sheets::Value::text(text));
  // Each write repaints the editor, so every cell appears as soon as it is written.
  editor(d)->update();
}

void clearCells(DemoSteps& d, int lastRow) {
  sheets::Worksheet* sheet = activeSheet(d);
  // Columns 1 to 18 of every row from 1 to lastRow are set to an empty Value.
  for (int r = 1; r <= lastRow; ++r)
    for (int col = 1; col <= 18; ++col) sheet->setValue(r, col, sheets::Value());
}

void saveWorkbook(DemoSteps& d) {
  sheets::WorkbookViewer* viewer = editor(d);
  // The modified flag is checked right after the emit, so a workbook still marked modified counts
  // as a failed save.
  Q_EMIT viewer->saveRequested();
  if (viewer->workbook()->isModified())
    d.abort(QStringLiteral("TfrmQtBB.btnDesign：") + DemoQuickReportName());
}

// The editor or viewer of the quick-report window is let go.
void releaseWorkbook() {
  // Closes every visible top-level workbook viewer, whether it was opened by the design button or
  // the run button.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<sheets::WorkbookViewer*>(w) && w->isVisible()) w->close();
}

QListWidget* reportList(DemoSteps& d) {
  auto* list = qobject_cast<QListWidget*>(d.control(kQuick, c("lstBB")));
  if (!list) d.abort(QStringLiteral("TfrmQtBB.lstBB"));
  return list;
}

int indexOfReport(DemoSteps& d) {
  QListWidget* list = reportList(d);
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == DemoQuickReportName()) return i;
  return -1;
}

}  // namespace

DemoScript ScriptReportDesign() {
  DemoScript s;
  s.name = QStringLiteral("DemoReportDesign");
  s.lastStep = 50;
  s.controls = {{kMain, c("LabelE")},     {kMain, c("Image7")},  {kQuick, c("lstBB")},
                {kQuick, c("cmbZT")},     {kQuick, c("edtY")},   {kQuick, c("edtM")},
                {kQuick, c("btnDesign")}, {kQuick, c("btnRun")}, {kQuick, c("btnClose")}};
  s.run = [](DemoSteps& d, int step) {
    DemoWork& w = d.work();
    const DemoSetInfo& set = d.demoSet();
    if (step >= 14 && step <= 24 && step % 2 == 0) {
      const int k = (step - 14) / 2;
      put(d, kIntroRows[k], 2, QString::fromUtf8(kIntro[k]));
      return;
    }
    if (step >= 28 && step <= 48) {
      // LoopIndex is clamped to 0..8 as the index. At step 28, f is taken before the increment,
      // but that step does not use f.
      const FormulaRow& f = kRows[qBound(0, w.LoopIndex - 1, 8)];
      switch (step) {
        case 28:
          ++w.LoopIndex;
          d.pointerTo(kQuick, c("btnDesign"));
          break;
        case 29:
          d.click(kQuick, c("btnDesign"));
          break;  // the workbook opens again in its editor
        case 30:
          // Only the first formula row clears rows 1 to 18; later rows add to what is already
          // there.
          if (w.LoopIndex == 1) clearCells(d, 18);
          break;
        case 31:
          // An empty label writes nothing. For example, the second row-7 entry writes only its
          // formula and note, starting at column 4.
          if (*f.label) put(d, f.row, f.col, QString::fromUtf8(f.label));
          break;
        case 32:
          put(d, f.row, f.col + 1, QString::fromUtf8(f.formula));
          break;
        case 33:
          put(d, f.row, f.col + 2, QString::fromUtf8(f.note));
          break;
        case 37:
          saveWorkbook(d);
          break;
        case 38:
          releaseWorkbook();
          break;
        case 40:
          d.pointerTo(kQuick, c("btnRun"));
          break;
        case 41:
          d.click(kQuick, c("btnRun"));
          break;  // computed for the chosen set, year and month, and shown
        case 46:
          releaseWorkbook();
          break;
        case 48:
          // Rows are counted by LoopIndex; after the ninth, the steps run on to 49.
          if (w.LoopIndex < 9) d.gotoStep(27);
          break;
      }
      return;
    }
    switch (step) {
      case 1:
        d.pointerTo(kMain, c("LabelE"));
        break;
      case 2:
        d.pointerTo(kMain, c("Image7"));
        break;
      case 3:
        w.StepFlag = false;
        d.click(kMain, c("Image7"));
        break;  // TfrmQtBB opens modally
      case 4: {
        d.setFocus(kQuick, c("btnClose"));
        // StepFlag records whether the report was already in the list before this step. Step 5
        // chooses it when it was; step 6 chooses it after it was added here.
        w.StepFlag = indexOfReport(d) >= 0;
        if (w.StepFlag) {
          d.pointerTo(kQuick, c("lstBB"));
          break;
        }
        // The demonstration's own workbook, made once in the quick-report folder.
        const QString path = QuickReportDir + DemoQuickReportName();
        // An existing file is reused as it is; only a missing one is created with a single sheet.
        if (!QFileInfo::exists(path)) {
          sheets::Workbook book(1);
          if (!SaveWorkbookAs(&book, path)) {
            d.message(QStringLiteral("无法保存：\r\r") + path);
            // When the save fails, a message is shown and the report is not added to the list, so
            // steps 5 and 6 find nothing to choose.
            break;
          }
        }
        reportList(d)->addItem(DemoQuickReportName());
        break;
      }
      case 5:
      case 6:
        if (w.StepFlag == (step == 5)) {
          const int index = indexOfReport(d);
          if (index >= 0) d.choose(kQuick, c("lstBB"), index);
        }
        break;
      case 7:
        d.pointerTo(kQuick, c("cmbZT"));
        break;
      case 8:
        d.chooseDemoSet(kQuick, c("cmbZT"));
        break;
      case 9:
        d.pointerTo(kQuick, c("edtY"));
        d.setText(kQuick, c("edtY"), QString::number(set.BeginYear));
        break;
      case 10:
        d.pointerTo(kQuick, c("edtM"));
        d.setText(kQuick, c("edtM"), QString::number(set.BeginMonth));
        break;
      case 11:
        d.pointerTo(kQuick, c("btnDesign"));
        break;
      case 12:
        d.click(kQuick, c("btnDesign"));
        break;  // the workbook opens in its editor
      case 13: {
        clearCells(d, 20);
        sheets::Worksheet* sheet = activeSheet(d);
        sheet->setColumnWidth(1, 2);
        sheet->setColumnWidth(2, 5, 25);
        sheet->setRowHeight(2, 18, 18);
        break;
      }
      case 26:
        saveWorkbook(d);
        break;
      case 27:
        releaseWorkbook();
        // Set to 0 so that step 28's increment makes the first formula row number 1.
        w.LoopIndex = 0;
        break;
      case 49:
        d.pointerTo(kQuick, c("btnClose"));
        break;
      case 50:
        d.click(kQuick, c("btnClose"));
        break;
    }
  };
  return s;
}
