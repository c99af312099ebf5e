// The functions users overlook: the quick-function menus of voucher entry
// and of the accounts window, the input method of the run parameters and
// the library of handy spreadsheets.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "demo/DemoData.h"
#include "demo/DemoRunner.h"
#include "demo/DemoScripts.h"

namespace {

const QString kMain = QStringLiteral("TfrmMain");
const QString kEntry = QStringLiteral("TfrmPzSr");
const QString kChart = QStringLiteral("TfrmJcKjFz");
const QString kParams = QStringLiteral("TfrmParams");
const QString kXls = QStringLiteral("TfrmQtXls");

QString c(const char* name) { return QString::fromLatin1(name); }

// A quick-function menu may hold the click in its own loop, where no step
// runs: it is closed without a choice after two ticks' time, whichever way
// it was opened.
void closeMenuLater(DemoSteps& d) {
  int wait = 0;
  if (auto* runner = dynamic_cast<DemoRunner*>(&d)) wait = 2 * runner->timer()->interval();
  QTimer::singleShot(wait, qApp, [] {
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
}

void openMenu(DemoSteps& d, const QString& window) {
  closeMenuLater(d);
  d.click(window, c("btnOther"));
}

}  // namespace

DemoScript ScriptTips() {
  DemoScript s;
  s.name = QStringLiteral("DemoTips");
  s.lastStep = 35;
  s.controls = {
      {kMain, c("LabelC")},    {kMain, c("LabelB")},       {kMain, c("LabelF")},    {kMain, c("Image1")},
      {kMain, c("Image2")},    {kMain, c("Image4")},       {kEntry, c("cmbZT")},    {kEntry, c("btnOther")},
      {kEntry, c("btnClose")}, {kChart, c("cmbZT")},       {kChart, c("btnOther")}, {kChart, c("btnClose")},
      {kParams, c("cmbIME")},  {kParams, c("btnConfirm")}, {kXls, c("lstXls")},     {kXls, c("btnClose")}};
  s.run = [](DemoSteps& d, int step) {
    const QStringList hidden{QStringLiteral("这里隐藏着不少功能")};
    switch (step) {
      // Voucher entry's quick functions.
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
        d.chooseDemoSet(kEntry, c("cmbZT"));
        break;
      case 5:
        d.subtitle(1, 10, hidden);
        d.pointerTo(kEntry, c("btnOther"));
        break;
      case 6:
        openMenu(d, kEntry);
        break;
      case 8:
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        break;
      case 9:
        d.hideSubtitle();
        d.pointerTo(kEntry, c("btnClose"));
        break;
      case 10:
        d.click(kEntry, c("btnClose"));
        break;

      // The accounts window's quick functions.
      case 11:
        d.pointerTo(kMain, c("LabelB"));
        break;
      case 12:
        d.pointerTo(kMain, c("Image1"));
        break;
      case 13:
        d.click(kMain, c("Image1"));
        break;  // TfrmJcKjFz opens modally
      case 14:
        d.pointerTo(kChart, c("cmbZT"));
        d.chooseDemoSet(kChart, c("cmbZT"));
        break;
      case 15:
        d.subtitle(1, 10, hidden);
        d.pointerTo(kChart, c("btnOther"));
        break;
      case 16:
        openMenu(d, kChart);
        break;
      case 18:
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        break;
      case 19:
        d.hideSubtitle();
        d.pointerTo(kChart, c("btnClose"));
        break;
      case 20:
        d.click(kChart, c("btnClose"));
        break;

      // The input method of the run parameters (put back when the
      // demonstration closes, as every setting it changes).
      case 21:
        d.pointerTo(kMain, c("LabelF"));
        break;
      case 22:
        d.pointerTo(kMain, c("Image2"));
        break;
      case 23:
        d.click(kMain, c("Image2"));
        break;  // TfrmParams opens modally
      case 24:
        d.subtitle(5, 13,
                   {QStringLiteral("可以在这里选择一种输入法"),
                    {},
                    QStringLiteral("以后输入凭证时，"),
                    {},
                    QStringLiteral("在摘要处自动切换为该输入法")});
        d.pointerTo(kParams, c("cmbIME"));
        break;
      case 25: {
        const int last = d.control(kParams, c("cmbIME"))->property("count").toInt() - 1;
        if (last >= 0) d.choose(kParams, c("cmbIME"), last);
        break;
      }
      case 26:
        d.pointerTo(kParams, c("btnConfirm"));
        break;
      case 27:
        d.hideSubtitle();
        d.click(kParams, c("btnConfirm"));
        break;

      // The handy spreadsheets.
      case 28:
        d.pointerTo(kMain, c("LabelF"));
        break;
      case 29:
        d.pointerTo(kMain, c("Image4"));
        break;
      case 31:
        d.click(kMain, c("Image4"));
        break;  // TfrmQtXls opens modally
      case 32:
        d.subtitle(1, 12, {QStringLiteral("这里有账簿封面等实用表格")});
        d.pointerTo(kXls, c("lstXls"));
        break;
      case 33:
        d.chooseText(kXls, c("lstXls"), QStringLiteral("财务实用小表格.xlsx"), false);
        break;
      case 34:
        d.hideSubtitle();
        d.pointerTo(kXls, c("btnClose"));
        break;
      case 35:
        d.click(kXls, c("btnClose"));
        break;
    }
  };
  return s;
}
