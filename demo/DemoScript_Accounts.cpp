// The account scripts: the accounts' attributes, the auxiliary items and how
// attributes link the two sides. Each opens the accounts and items window on
// the demonstration set.
#include "demo/DemoData.h"
#include "demo/DemoScripts.h"

namespace {

const QString kMain = QStringLiteral("TfrmMain");
const QString kChart = QStringLiteral("TfrmJcKjFz");
const QString kAccount = QStringLiteral("TfrmJcKm2S");
const QString kItem = QStringLiteral("TfrmJcFz2S");

QString c(const char* name) { return QString::fromLatin1(name); }

// Steps 1 to 6 of each: open the window through its tile, choose the set.
void openChart(DemoSteps& d, int step, bool withSubtitle) {
  switch (step) {
    case 1:
      d.pointerTo(kMain, c("LabelB"));
      break;
    case 2:
      if (withSubtitle)
        d.subtitle(
            3, 12,
            {QStringLiteral("科目设置这一步最为关键！"), {}, QStringLiteral("●它决定了核算的详细程度")});
      d.pointerTo(kMain, c("Image1"));
      break;
    case 3:
      d.click(kMain, c("Image1"));
      break;  // TfrmJcKjFz opens modally
    case 4:
      d.hideSubtitle();
      d.pointerTo(kChart, c("cmbZT"));
      break;
    case 5:
      d.chooseDemoSet(kChart, c("cmbZT"));
      break;  // its selection handler loads the set
    case 6:
      break;
  }
}

QStringList attributeSubtitle(int attribute) {
  switch (attribute) {
    case 1:
    case 2:
      return {QStringLiteral("对现金、银行存款设置【户头或日记账】属性，"),
              {},
              QStringLiteral("这样以后就可以核算到具体的户头")};
    case 3:
    case 4:
      return {QStringLiteral("对库存商品、主营收入设置【实物或实物数量】属性"),
              {},
              QStringLiteral("以后就会有数量账、进销存表")};
    case 5:
      return {
          QStringLiteral("设置了【项目】属性的会计科目，"), {}, QStringLiteral("以后就可以核算到具体的项目")};
    case 6:
      return {
          QStringLiteral("设置了【部门】属性的会计科目，"), {}, QStringLiteral("以后就可以核算到具体的部门")};
    case 7:
      return {QStringLiteral("一般对往来科目设置【单位】属性，"),
              {},
              QStringLiteral("这样以后就可以核算到具体的往来单位")};
    case 13:
    case 14:
      return {QStringLiteral("对固定资产、累计折旧设置【固定资产】属性，"),
              {},
              QStringLiteral("以后就可以自动计提折旧")};
    default:
      return {};
  }
}

QStringList itemSubtitle(int itemClass) {
  static const char* const kinds[] = {"户头", "实物", "项目", "部门", "单位", "固定资产"};
  static const char* const uses[] = {"户头或日记账", "实物或实物数量", "项目", "部门", "单位", "固定资产"};
  if (itemClass < 0 || itemClass > 5) return {};
  const QString tail = itemClass <= 1 ? QStringLiteral("属性的会计科目就可一起使用")
                                      : QStringLiteral("属性的会计科目就可以一起使用");
  return {QStringLiteral("增加一些【") + QString::fromUtf8(kinds[itemClass]) + QStringLiteral("】名称，"),
          {},
          QStringLiteral("凡是设了") + QString::fromUtf8(uses[itemClass]) + tail};
}

}  // namespace

DemoScript ScriptAccountAttributes() {
  DemoScript s;
  s.name = QStringLiteral("DemoAccountAttributes");
  s.lastStep = 18;
  s.controls = {{kMain, c("LabelB")},      {kMain, c("Image1")},     {kChart, c("cmbZT")},
                {kChart, c("StrGrd_kj")},  {kChart, c("btnKjModi")}, {kChart, c("btnClose")},
                {kAccount, c("rdoGrpSX")}, {kAccount, c("btnSave")}, {kAccount, c("btnCancel")}};
  s.run = [](DemoSteps& d, int step) {
    const QList<DemoAccountAttributeEntry>& entries = DemoAccountAttribute();
    DemoWork& w = d.work();
    const DemoAccountAttributeEntry& entry = entries.at(qBound(0, w.LoopIndex - 1, int(entries.size()) - 1));
    if (step <= 6) {
      openChart(d, step, true);
      return;
    }
    switch (step) {
      case 7:
        d.pointerTo(kChart, c("StrGrd_kj"));
        break;
      case 8:
        d.typeIntoGrid(kChart, c("StrGrd_kj"), QStringLiteral("LBUTTON"));
        break;
      case 9: {
        ++w.LoopIndex;
        const DemoAccountAttributeEntry& e = entries.at(qMin(w.LoopIndex, int(entries.size())) - 1);
        d.subtitle(
            3, 14,
            {QStringLiteral("这里要根据核算的要求，"), {}, QStringLiteral("对需要详细核算的科目设置属性")});
        const int row = d.findRow(kChart, c("StrGrd_kj"), 1, e.account, 1);
        if (row < 0) {
          d.gotoStep(w.LoopIndex > 7 ? 16 : 8);
          break;
        }
        d.setCurrentCell(kChart, c("StrGrd_kj"), 1, row);
        break;
      }
      case 10:
        d.hideSubtitle();
        d.pointerTo(kChart, c("btnKjModi"));
        break;
      case 11:
        d.click(kChart, c("btnKjModi"));
        break;  // the account editor opens modally
      case 12:
        d.subtitle(3, 23, attributeSubtitle(entry.attribute));
        d.pointerTo(kAccount, c("rdoGrpSX"));
        break;
      case 13: {
        w.SavedValue = d.chosenIndex(kAccount, c("rdoGrpSX"));
        if (w.SavedValue != entry.attribute) d.choose(kAccount, c("rdoGrpSX"), entry.attribute);
        break;
      }
      case 14:
        d.hideSubtitle();
        d.pointerTo(kAccount, w.SavedValue == entry.attribute ? c("btnCancel") : c("btnSave"));
        break;
      case 15:
        d.click(kAccount, w.SavedValue == entry.attribute ? c("btnCancel") : c("btnSave"));
        break;
      case 16:
        if (w.LoopIndex < int(entries.size())) d.gotoStep(8);
        if (w.SavedValue != entry.attribute) d.waitForMessage();
        break;
      case 17:
        d.pointerTo(kChart, c("btnClose"));
        break;
      case 18:
        d.click(kChart, c("btnClose"));
        break;
    }
  };
  return s;
}

DemoScript ScriptAuxItems() {
  DemoScript s;
  s.name = QStringLiteral("DemoAuxItems");
  s.lastStep = 22;
  s.controls = {{kMain, c("LabelB")},      {kMain, c("Image1")},     {kChart, c("cmbZT")},
                {kChart, c("rdoGrpFzLB")}, {kChart, c("btnFzAdd")},  {kChart, c("btnClose")},
                {kItem, c("rdoGrpLB")},    {kItem, c("edtMC")},      {kItem, c("btnSave")},
                {kItem, c("btnCancel")},   {kItem, c("btnAddMore")}, {kItem, c("btnAddExit")}};
  s.run = [](DemoSteps& d, int step) {
    const QList<DemoAuxItemEntry>& entries = DemoAuxItem();
    DemoWork& w = d.work();
    const DemoAuxItemEntry& entry = entries.at(qBound(0, w.LoopIndex - 1, int(entries.size()) - 1));
    if (step <= 6) {
      openChart(d, step, false);
      return;
    }
    switch (step) {
      case 7:
        d.pointerTo(kChart, c("rdoGrpFzLB"));
        break;
      case 8:
        d.choose(kChart, c("rdoGrpFzLB"), 0);
        break;
      case 9:
        d.choose(kChart, c("rdoGrpFzLB"), 1);
        break;
      case 10:
        d.choose(kChart, c("rdoGrpFzLB"), 4);
        break;
      case 11:
        d.pointerTo(kChart, c("btnFzAdd"));
        break;
      case 12:
        d.click(kChart, c("btnFzAdd"));
        break;  // the item editor opens modally
      case 13:
        ++w.LoopIndex;
        if (d.enabled(kItem, c("btnAddMore"))) d.click(kItem, c("btnAddMore"));
        break;
      case 14:
        d.subtitle(3, 24, itemSubtitle(entry.itemClass));
        d.pointerTo(kItem, c("rdoGrpLB"));
        break;
      case 15:
        d.choose(kItem, c("rdoGrpLB"), entry.itemClass);
        break;
      case 16:
        d.setText(kItem, c("edtMC"), entry.name);
        break;
      case 17: {
        d.hideSubtitle();
        const int count = d.countOnDemoSet(
            QStringLiteral("select id,mc from fzkmGL where (Trim(mc) = ") + QLatin1Char('\'') +
            QString(entry.name).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("') and ") +
            DemoItemClassCondition(entry.itemClass));
        w.StepFlag = count > 0;
        d.click(kItem, w.StepFlag ? c("btnCancel") : c("btnSave"));
        break;
      }
      case 18:
        if (w.LoopIndex < int(entries.size())) d.gotoStep(12);
        if (!w.StepFlag) d.waitForMessage();
        break;
      case 19:
        d.pointerTo(kItem, c("btnAddExit"));
        break;
      case 20:
        d.closeWindow(kItem);
        break;
      case 21:
        d.pointerTo(kChart, c("btnClose"));
        break;
      case 22:
        d.click(kChart, c("btnClose"));
        break;
    }
  };
  return s;
}

DemoScript ScriptAttributeLinks() {
  DemoScript s;
  s.name = QStringLiteral("DemoAttributeLinks");
  s.lastStep = 13;
  s.controls = {{kMain, c("LabelB")},
                {kMain, c("Image1")},
                {kChart, c("cmbZT")},
                {kChart, c("StrGrd_kj")},
                {kChart, c("btnClose")}};
  s.run = [](DemoSteps& d, int step) {
    if (step <= 6) {
      openChart(d, step, false);
      return;
    }
    const QString grid = c("StrGrd_kj");
    switch (step) {
      case 7:
        d.pointerTo(kChart, grid);
        break;
      case 8:
        d.typeIntoGrid(kChart, grid, QStringLiteral("LBUTTON"));
        break;
      case 9:
        d.subtitle(7, 20,
                   {QStringLiteral("设置了某种属性的会计科目，"),
                    {},
                    QStringLiteral("就能够使用右侧辅助科目的相应类别中的名称"),
                    {},
                    QStringLiteral("而没有属性的会计科目就不能使用了"),
                    {},
                    QStringLiteral("●通过属性把两边科目联系起来！")});
        if (d.rowCount(kChart, grid) > 1) d.setCurrentCell(kChart, grid, 1, 1);
        break;
      case 10:
        if (d.rowCount(kChart, grid) > 2) d.setCurrentCell(kChart, grid, 1, 2);
        break;
      case 11:
        if (d.rowCount(kChart, grid) > 3) d.setCurrentCell(kChart, grid, 1, 3);
        break;
      case 12:
        d.hideSubtitle();
        d.pointerTo(kChart, c("btnClose"));
        break;
      case 13:
        d.click(kChart, c("btnClose"));
        break;
    }
  };
  return s;
}
