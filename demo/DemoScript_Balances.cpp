// Opening balances: 1002 through its item sub-window, 3001 straight into the
// grid of the opening-balance window, on the demonstration set.
#include "demo/DemoData.h"
#include "demo/DemoScripts.h"

namespace {

const QString kMain = QStringLiteral("TfrmMain");
const QString kBalances = QStringLiteral("TfrmJcYe3");
const QString kItems = QStringLiteral("TfrmJcYe3_fz");

// Turns an ASCII control name into a QString with fromLatin1; every name passed to it here is a
// plain ASCII literal.
QString c(const char* name) { return QString::fromLatin1(name); }

}  // namespace

DemoScript ScriptBalances() {
  DemoScript s;
  s.name = QStringLiteral("DemoBalances");
  // Matches the highest case below, step 19, which closes the TfrmJcYe3 window.
  s.lastStep = 19;
  // Each entry pairs a window class with a control name, so StringGrid1, btnSave and btnClose are
  // listed once for each of the two windows that have them.
  s.controls = {{kMain, c("LabelB")},          {kMain, c("Image2")},      {kBalances, c("cmbZT")},
                {kBalances, c("StringGrid1")}, {kBalances, c("btnSave")}, {kBalances, c("btnClose")},
                {kItems, c("StringGrid1")},    {kItems, c("btnSave")},    {kItems, c("btnClose")}};
  // Each call carries out one numbered step; a step with no case, such as 7, does nothing and only
  // lets time pass between its neighbours.
  s.run = [](DemoSteps& d, int step) {
    const QString grid = c("StringGrid1");
    DemoWork& w = d.work();
    switch (step) {
      case 1:
        d.pointerTo(kMain, c("LabelB"));
        break;
      case 2:
        d.subtitle(5, 17,
                   {QStringLiteral("设置完科目，就可以输入初始余额了，"),
                    {},
                    QStringLiteral("但也可以先去输入凭证，"),
                    {},
                    QStringLiteral("以后再来这里补录初始余额。")});
        d.pointerTo(kMain, c("Image2"));
        break;
      case 3:
        d.click(kMain, c("Image2"));
        break;  // TfrmJcYe3 opens modally
      case 4:
        d.pointerTo(kBalances, c("cmbZT"));
        break;
      case 5:
        d.chooseDemoSet(kBalances, c("cmbZT"));
        break;
      case 6: {
        d.hideSubtitle();
        const int row = d.findRow(kBalances, grid, 1, QStringLiteral("1002"), 1);
        // Both the grid row and a kjkmGL row are needed; 1002 must have sx not zero here, while
        // step 14 needs sx equal to zero for 3001, matching the sub-window path and the direct
        // path.
        if (row < 0 ||
            d.countOnDemoSet(QStringLiteral("select dm from kjkmGL where (dm='1002') and (sx<>0)")) == 0) {
          d.message(QStringLiteral(
              "会计科目不全，或没有设置完整，无法继续演示！\r请先演示上一步：演示如何设置科目"));
          // The failure jumps toward the closing steps, which press Enter on the message and close
          // the window; break keeps a negative row from ever reaching setCurrentCell.
          d.gotoStep(18);
          break;
        }
        // Column 6 of the found row becomes current so that the F5 of step 8 acts on the 1002 row.
        d.setCurrentCell(kBalances, grid, 6, row);
        if (d.subtitlesOn()) {
          d.pointerTo(kBalances, grid);
          d.subtitle(3, 12,
                     {QStringLiteral("对有辅助科目的行，"), QStringLiteral("应该按F5、或双击鼠标，"),
                      QStringLiteral("然后在弹出的子窗口中录入。")});
        }
        break;
      }
      case 8:
        d.key(kBalances, grid, Qt::Key_F5);
        break;  // TfrmJcYe3_fz opens modally
      case 9:
        // A message may or may not follow F5; Enter is pressed only when one is open.
        if (d.messageOpen()) d.enterOnMessage();
        break;
      case 10: {
        d.hideSubtitle();
        // Without the item sub-window there is nothing to fill, so the script jumps to the closing
        // steps.
        if (!d.windowOpen(kItems)) {
          d.gotoStep(18);
          break;
        }
        // fixedRows counts the header rows, so it is also the index of the first data row: with
        // one fixed row the amounts go into row 1.
        const int first = d.fixedRows(kItems, grid);
        d.setCell(kItems, grid, 4, first, DemoOpeningAmount());
        d.setCell(kItems, grid, 10, first, DemoOpeningAmount());
        d.setCell(kItems, grid, 12, first, QStringLiteral("*"));
        break;
      }
      case 11:
        d.pointerTo(kItems, c("btnSave"));
        d.click(kItems, c("btnSave"));
        break;
      case 12:
        d.enterOnMessage();
        break;
      case 13:
        d.pointerTo(kItems, c("btnClose"));
        d.click(kItems, c("btnClose"));
        d.enterOnMessage();
        break;
      case 14: {
        // Cleared before the lookup, so a failed lookup never leaves an earlier row in place.
        w.RememberedRow = 0;
        const int row = d.findRow(kBalances, grid, 1, QStringLiteral("3001"), 1);
        if (row < 0 ||
            d.countOnDemoSet(QStringLiteral("select dm from kjkmGL where (dm='3001') and (sx=0)")) == 0) {
          d.message(
              QStringLiteral("会计科目不全，或属性不对，无法继续演示！\r请先演示上一步：演示如何设置科目"));
          d.gotoStep(18);
          break;
        }
        d.setCurrentCell(kBalances, grid, 1, row);
        d.setTopRow(kBalances, grid, row);
        // Steps 15 and 16 run in later calls, so the row is kept in the shared DemoWork rather
        // than in a local.
        w.RememberedRow = row;
        if (d.subtitlesOn()) {
          d.pointerTo(kBalances, grid);
          d.subtitle(3, 11, {QStringLiteral("对没有辅助科目的行，"), QStringLiteral("可以直接录入。")});
        }
        break;
      }
      case 15:
        d.clickCell(kBalances, grid, 6, w.RememberedRow);
        d.typeText(kBalances, grid, DemoOpeningAmount());
        break;
      case 16:
        d.hideSubtitle();
        d.clickCell(kBalances, grid, 9, w.RememberedRow);
        d.typeText(kBalances, grid, DemoOpeningAmount());
        d.setCurrentCell(kBalances, grid, 1, w.RememberedRow);
        d.setCell(kBalances, grid, 12, w.RememberedRow, QStringLiteral("*"));
        break;
      case 17:
        d.pointerTo(kBalances, c("btnSave"));
        d.click(kBalances, c("btnSave"));
        break;
      case 18:
        // Step 18 also acknowledges the error message left by the failure jumps of steps 6 and 14.
        d.enterOnMessage();
        break;
      case 19:
        d.pointerTo(kBalances, c("btnClose"));
        d.click(kBalances, c("btnClose"));
        d.enterOnMessage();
        break;
    }
  };
  return s;
}
