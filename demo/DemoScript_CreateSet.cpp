// Set creation: the account-set wizard walked through with the demonstration
// data; a set that exists already is not created again (the wizard is
// abandoned). The set the wizard adds is recorded by its id.
#include "demo/DemoData.h"
#include "demo/DemoScripts.h"

namespace {

const QString kMain = QStringLiteral("TfrmMain");
const QString kWizard = QStringLiteral("TfrmZtAdd");

}  // namespace

DemoScript ScriptCreateSet() {
  DemoScript s;
  s.name = QStringLiteral("DemoCreateSet");
  s.lastStep = 18;
  // Two main-window controls and thirteen wizard controls are registered, each as a window and
  // control name pair.
  for (const char* c : {"LabelA", "Image1"}) s.controls.append({kMain, QString::fromLatin1(c)});
  for (const char* c : {"EditA1", "EditA3", "ButtonA1", "EditB1", "EditB2", "EditB3", "EditB4", "EditB5",
                        "ButtonB2", "lstZD", "ButtonC2", "ButtonD2", "ButtonD3"})
    s.controls.append({kWizard, QString::fromLatin1(c)});
  s.run = [](DemoSteps& d, int step) {
    // Converts an ASCII control name with fromLatin1, as the registration loops above do.
    const auto w = [](const char* c) { return QString::fromLatin1(c); };
    // Read on every call; it picks the unit name in step 8 and which final button steps 16 and 17
    // use.
    const bool exists = d.demoSet().Found;
    switch (step) {
      case 1:
        d.pointerTo(kMain, w("LabelA"));
        break;
      case 2:
        d.subtitle(3, 13,
                   {QStringLiteral("创建账套是一个账套的第一步"), QStringLiteral("有了账套才能做账。"),
                    QStringLiteral("●账套数量不限")});
        d.pointerTo(kMain, w("Image1"));
        break;
      case 3:
        d.click(kMain, w("Image1"));
        break;  // the wizard opens modally
      case 4:
        d.subtitle(3, 22,
                   {QStringLiteral("下面需要输入一些必要信息"),
                    {},
                    QStringLiteral("●账套名称随便起名，主要能用来识别不同的账套")});
        d.setText(kWizard, w("EditA1"), DemoSetName());
        break;
      case 5:
        d.subtitle(3, 13,
                   {QStringLiteral("启用年、月表示："), {}, QStringLiteral("你要从哪个月份开始录入凭证")});
        // EditA3 is only pointed at; the script types nothing into it.
        d.pointerTo(kWizard, w("EditA3"));
        break;
      case 6:
        d.hideSubtitle();
        d.pointerTo(kWizard, w("ButtonA1"));
        break;
      case 7:
        d.click(kWizard, w("ButtonA1"));
        break;
      case 8:
        d.subtitle(3, 22,
                   {QStringLiteral("你为哪家单位做账，单位名称就是那家单位的名称"),
                    {},
                    QStringLiteral("●单位名称将会被打印在凭证、账簿、报表上")});
        d.pointerTo(kWizard, w("EditB1"));
        // An existing set keeps its own UnitName; a new one gets DemoDefaultUnitName.
        d.setText(kWizard, w("EditB1"), exists ? d.demoSet().UnitName : DemoDefaultUnitName());
        break;
      case 9:
        d.pointerTo(kWizard, w("EditB2"));
        d.setText(kWizard, w("EditB2"), DemoSetOfficers().supervisor);
        d.setText(kWizard, w("EditB3"), DemoSetOfficers().chiefAccountant);
        break;
      case 10:
        d.subtitle(1, 13, {QStringLiteral("这些必要信息应尽量完整填写")});
        d.pointerTo(kWizard, w("EditB4"));
        d.setText(kWizard, w("EditB4"), DemoSetOfficers().reviewer);
        d.setText(kWizard, w("EditB5"), DemoSetOfficers().bookKeeper);
        break;
      case 11:
        d.hideSubtitle();
        d.pointerTo(kWizard, w("ButtonB2"));
        break;
      case 12:
        d.click(kWizard, w("ButtonB2"));
        break;
      case 13:
        d.subtitle(3, 17,
                   {QStringLiteral("有专门的制度就应该选择专门的制度，"),
                    {},
                    QStringLiteral("否则，可以选小企业会计准则。")});
        d.pointerTo(kWizard, w("lstZD"));
        d.choose(kWizard, w("lstZD"), 1);
        break;
      case 14:
        d.hideSubtitle();
        d.pointerTo(kWizard, w("ButtonC2"));
        break;
      case 15:
        d.click(kWizard, w("ButtonC2"));
        break;
      case 16:
        d.pointerTo(kWizard, w("ButtonD2"));
        // The pointer goes to ButtonD2 first; for an existing set it then moves on to ButtonD3,
        // otherwise both calls point at ButtonD2.
        d.pointerTo(kWizard, exists ? w("ButtonD3") : w("ButtonD2"));
        break;
      case 17:
        if (exists) {
          d.click(kWizard, w("ButtonD3"));
        } else {
          // noteSetsBeforeCreation runs before the ButtonD2 click and recordCreatedSet one step
          // after it, so one call comes before the wizard adds the set and the other after.
          d.noteSetsBeforeCreation();
          d.click(kWizard, w("ButtonD2"));
        }
        break;
      case 18:
        // For an existing set ButtonD3 was clicked in step 17, so nothing is recorded and no
        // message is awaited.
        if (!exists) {
          d.recordCreatedSet();
          d.waitForMessage();
        }
        break;
    }
  };
  return s;
}
