// The batch export of the demonstration set's start month: vouchers,
// ledgers, journals and reports, into the demonstration's own folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "demo/DemoData.h"
#include "demo/DemoSafety.h"
#include "demo/DemoScripts.h"
#include "foundation/MyDataDirs.h"

namespace {

// Window class names; each entry of s.controls pairs one of them with a control name in that
// window.
const QString kMain = QStringLiteral("TfrmMain");
const QString kExport = QStringLiteral("TfrmQtExp2");
const QString kFormat = QStringLiteral("TfrmExpFormat2");

// Control names here are plain ASCII, so converting them as Latin-1 gives the same text.
QString c(const char* name) { return QString::fromLatin1(name); }

}  // namespace

// Removes only .xlsx files whose names start with the set's prefix, or with the report prefix when
// setId is positive. For example, setId 3 gives the report prefix "报表_帐套3_". Hidden and system
// entries are listed too, so none of them escapes the match. The return value is whatever
// removeWritten gives back.
int RemoveDemoExports(const QString& folder, int setId) {
  // The export does not replace files: what an earlier run wrote for the
  // demonstration set goes first, and nothing else in the folder.
  const QString setHead = SafeFileName(DemoSetName() + QLatin1Char('_'));
  const QString reportHead = QStringLiteral("报表_帐套%1_").arg(setId);
  DemoOwnFiles own(folder);
  const QDir dir(folder);
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QString name = f.fileName();
    // The comparison ignores case, so ".XLSX" matches as well.
    if (!name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) continue;
    // When setId is 0 or below, only the set-name prefix counts and the report prefix is never
    // tried.
    if (!name.startsWith(setHead) && !(setId > 0 && name.startsWith(reportHead))) continue;
    // A symbolic link is never noted, so this function removes neither the link nor what it points
    // to.
    if (f.isSymLink()) continue;
    // The owner gets write permission before the file is noted. The result of setPermissions is
    // not checked, so the file is noted even if the change fails.
    QFile::setPermissions(f.absoluteFilePath(), f.permissions() | QFileDevice::WriteOwner);
    own.noteWritten(f.absoluteFilePath());
  }
  return own.removeWritten();
}

DemoScript ScriptExport() {
  DemoScript s;
  s.name = QStringLiteral("DemoExport");
  // Equals the highest case in run below.
  s.lastStep = 26;
  s.controls = {{kMain, c("LabelD")},     {kMain, c("Image12")},    {kExport, c("chkLst")},
                {kExport, c("edtY")},     {kExport, c("edtM1")},    {kExport, c("edtM2")},
                {kExport, c("chkPZ")},    {kExport, c("chkZZ")},    {kExport, c("chkMX1")},
                {kExport, c("chkMx2")},   {kExport, c("chkRjz")},   {kExport, c("chkBB")},
                {kExport, c("btnDir")},   {kExport, c("lblDir")},   {kExport, c("btnSetFormat")},
                {kExport, c("btnStart")}, {kExport, c("btnClose")}, {kFormat, c("btnNO")}};
  // Called once per step number. A step with no case, or one outside 1 to 26, does nothing.
  s.run = [](DemoSteps& d, int step) {
    DemoWork& w = d.work();
    const DemoSetInfo& set = d.demoSet();
    // Clicks only while the box's "checked" property is false. A box that is already ticked is
    // left alone instead of being toggled off.
    const auto check = [&d](const char* box) {
      d.pointerTo(kExport, c(box));
      if (!d.control(kExport, c(box))->property("checked").toBool()) d.click(kExport, c(box));
    };
    switch (step) {
      case 1:
        d.pointerTo(kMain, c("LabelD"));
        break;
      case 2:
        d.subtitle(3, 14,
                   {QStringLiteral("这里可以导出凭证、账簿、报表"),
                    {},
                    QStringLiteral("已按格式排好，可以直接打印")});
        d.pointerTo(kMain, c("Image12"));
        break;
      case 3:
        w.StepFlag = false;
        d.click(kMain, c("Image12"));
        break;  // TfrmQtExp2 opens modally
      case 4:
        d.hideSubtitle();
        d.setFocus(kExport, c("btnClose"));
        d.pointerTo(kExport, c("chkLst"));
        break;
      case 5:
        // Every other set unticked: only the demonstration set is exported.
        d.tickOnlyDemoSet(kExport, c("chkLst"));
        break;
      case 6:
        d.pointerTo(kExport, c("edtY"));
        break;
      case 7:
        d.setText(kExport, c("edtY"), QString::number(set.BeginYear));
        break;
      case 8:
        d.pointerTo(kExport, c("chkPZ"));
        break;
      case 9:
        check("chkPZ");
        break;
      case 10:
        d.pointerTo(kExport, c("edtM1"));
        // Both month fields get the start month, so the range is a single month. For example,
        // BeginMonth 4 gives 4 to 4.
        d.setText(kExport, c("edtM1"), QString::number(set.BeginMonth));
        d.setText(kExport, c("edtM2"), QString::number(set.BeginMonth));
        break;
      case 11:
        d.subtitle(5, 12,
                   {QStringLiteral("可以在平时导出、打印，"),
                    {},
                    QStringLiteral("也可以在年底一次性导出、"),
                    {},
                    QStringLiteral("打印全年账、表")});
        check("chkZZ");
        break;
      case 12:
        check("chkMX1");
        break;
      case 13:
        // When chkMx2 is hidden, this step does nothing.
        if (d.control(kExport, c("chkMx2"))->isVisible()) check("chkMx2");
        break;
      case 14:
        check("chkRjz");
        break;
      case 15:
        check("chkBB");
        break;
      case 16:
        d.subtitle(5, 12,
                   {QStringLiteral("这里设置导出到演示文件夹，"),
                    {},
                    QStringLiteral("等下导出完毕后，"),
                    {},
                    QStringLiteral("你可以到该文件夹去查看")});
        d.pointerTo(kExport, c("btnDir"));
        break;
      case 17: {
        const QString folder = DemoOwnFolder();
        // mkpath also succeeds when the folder already exists; only a failure aborts, with the
        // folder in the text.
        if (!QDir().mkpath(folder)) d.abort(QStringLiteral("TfrmQtExp2.lblDir：") + folder);
        d.setText(kExport, c("lblDir"), folder);
        break;
      }
      case 18:
        d.subtitle(3, 10, {QStringLiteral("导出前，"), {}, QStringLiteral("可以先设置导出的格式")});
        d.pointerTo(kExport, c("btnSetFormat"));
        break;
      case 19:
        d.click(kExport, c("btnSetFormat"));
        break;  // TfrmExpFormat2 opens modally
      case 20:
        // Earlier exports are removed here, while the format window is still open, three steps
        // before the start button is clicked. The result is ignored.
        RemoveDemoExports(DemoOwnFolder(), set.Id);
        break;
      case 21:
        d.hideSubtitle();
        d.click(kFormat, c("btnNO"));
        break;
      case 22:
        d.pointerTo(kExport, c("btnStart"));
        break;
      case 23:
        d.click(kExport, c("btnStart"));
        break;
      case 24:
        d.waitForMessage();
        break;
      case 25:
        d.pointerTo(kExport, c("btnClose"));
        break;
      case 26:
        d.click(kExport, c("btnClose"));
        break;
    }
  };
  return s;
}
