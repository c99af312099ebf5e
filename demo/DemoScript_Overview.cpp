// The overview: the pointer visits the main window's groups and tiles in the
// order of the work; no window opens.
#include "demo/DemoScripts.h"

namespace {

// Every row in the table targets a control in this one window.
const QString kMain = QStringLiteral("TfrmMain");

// One row per step of the script, in order: row k drives step k+1.
struct OverviewStep {
  // A positive value and chars are passed to subtitle together with texts. With 0, the current
  // subtitle stays as it is; for example, the subtitle of the LabelD row is still shown when the
  // pointer moves to LabelE.
  int lines = 0;  // 0: no subtitle; -1: hide
  int chars = 0;
  // Empty entries ({}) are blank lines between the texts.
  QStringList texts;
  // With nullptr the pointer is not moved; this holds only for the last row, which just hides the
  // subtitle.
  const char* target = nullptr;
};

// The list is built once, on the first call, as a function-local static, and later calls get the
// same object.
const QList<OverviewStep>& overviewSteps() {
  const auto s = [](const char* t) { return QString::fromUtf8(t); };
  static const QList<OverviewStep> steps{
      {0, 0, {}, "LabelA"},
      {3, 9, {s("第一步、创建账套"), {}, s("●账套数量不限")}, "Label1"},
      {-1, 0, {}, "LabelB"},
      {3, 9, {s("第二步、科目设置"), {}, s("●这一步最关键！")}, "Label1"},
      {3, 12, {s("第三步、输入初始余额"), {}, s("●可以先输凭证，再来补录")}, "Label2"},
      {1, 12, {s("现在就可以开始日常工作了")}, "LabelC"},
      {3, 8, {s("日常工作第一步："), {}, s("●凭证输入")}, "Label1"},
      {3, 15, {s("日常工作第二步："), {}, s("●凭证检查，有错时要按提示修改")}, "Label2"},
      {3, 8, {s("日常工作第三步："), {}, s("●期末处理")}, "Label3"},
      {3, 13, {s("有错时，"), {}, s("直接回到【凭证输入】中修改")}, "Label1"},
      {3, 11, {s("然后再运行【凭证检查】"), {}, s("有错时要按提示修改")}, "Label2"},
      {3, 12, {s("最后再【期末处理】就行了"), {}, s("很方便！")}, "Label3"},
      {2, 14, {s("在这两个【输出】中，"), s("可以随时查看凭证、账簿、报表")}, "LabelD"},
      {0, 0, {}, "LabelE"},
      {6, 15, {{}, {}, {}, {}, s("　　　　详见后续的演示")}, "lblHeader1"},
      {-1, 0, {}, nullptr},
  };
  return steps;
}

}  // namespace

DemoScript ScriptOverview() {
  DemoScript s;
  s.name = QStringLiteral("DemoOverview");
  // 16 rows give 16 steps.
  s.lastStep = int(overviewSteps().size());
  // Rows without a target add no control. A target used by several rows, such as Label1, is
  // appended once for each of those rows.
  for (const OverviewStep& step : overviewSteps())
    if (step.target) s.controls.append({kMain, QString::fromLatin1(step.target)});
  s.run = [](DemoSteps& d, int step) {
    // Without this guard, a step outside 1 to 16 would index outside the table in at().
    if (step < 1 || step > overviewSteps().size()) return;
    const OverviewStep& row = overviewSteps().at(step - 1);
    if (row.lines > 0) d.subtitle(row.lines, row.chars, row.texts);
    if (row.lines < 0) d.hideSubtitle();
    if (row.target) d.pointerTo(kMain, QString::fromLatin1(row.target));
  };
  return s;
}
