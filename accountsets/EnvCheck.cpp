#include "accountsets/EnvCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStandardPaths>

#include "books/print/MyPrintUtils.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyProcess.h"
#include "foundation/widgets/MyToXls.h"
#include "platform/db/JetError.h"
#include "platform/os/AtomicFile.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/XlsReader.h"

namespace {

std::function<bool()>& sheetProbe() {
  static std::function<bool()> probe;
  return probe;
}

const QString kXlsxType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// The desktop's application entries that list the .xlsx type.
bool desktopOpensXlsx() {
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
    QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (f.size() > 1 << 20 || !f.open(QIODevice::ReadOnly)) continue;
      const QByteArray text = f.readAll();
      for (const QByteArray& line : text.split('\n'))
        if (line.startsWith("MimeType=") && line.contains(kXlsxType.toLatin1())) return true;
    }
  }
  return false;
}

QString checkDatabase() {
  try {
    SelectDbPassword(SystemDbFile);
    auto db = jetdb::Connection::open(DbFilePath(SystemDbFile), DbPassword);
    db->execute(QStringLiteral("select count(*) from ztGL"));
    return {};
  } catch (const jetdb::Error& e) {
    return e.message();
  }
}

// A workbook through the engine: written beside the user's workbooks under
// a temporary name, read back, removed.
QString checkWorkbook() {
  const QString path =
      atomicfile::temporaryPath(OtherDir + QStringLiteral("检测.xlsx")) + QStringLiteral(".xlsx");
  QString error;
  {
    sheets::Workbook book(1);
    book.sheet(0)->setText(1, 1, QStringLiteral("123.45"));
    if (!book.saveAs(path)) error = QStringLiteral("无法保存工作簿");
  }
  if (error.isEmpty()) {
    sheets::Workbook back;
    if (!back.open(path) || back.sheet(0)->valueText(1, 1) != QLatin1String("123.45"))
      error = QStringLiteral("无法读回工作簿");
  }
  QFile::remove(path);
  return error;
}

bool chineseFontInstalled() {
  for (const QString& f : QFontDatabase::families())
    if (f.contains(QLatin1String("CJK"), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

void SetSheetProgramProbe(std::function<bool()> probe) { sheetProbe() = std::move(probe); }

EnvFindings CheckEnvironment(const std::function<void()>& step) {
  const auto advance = [&] {
    if (step) step();
  };
  EnvFindings f;
  KillSpreadsheetProcesses();  // ends nothing: no outside program works for this one
  advance();
  f.databaseError = checkDatabase();
  advance();
  f.workbookError = checkWorkbook();
  advance();
  f.xlsReader = QFileInfo(sheets::xlsReaderProgram()).isExecutable();
  advance();
  f.printer = PrinterInstalled(false);
  advance();
  f.sheetProgram = sheetProbe() ? sheetProbe()() : desktopOpensXlsx();
  advance();
  f.chineseFont = chineseFontInstalled();
  advance();
  f.securityTool = FindRunningSecurityTool();
  advance();
  return f;
}

QStringList EnvironmentReportLines(const EnvFindings& f) {
  QStringList lines;
  bool ok = true;
  if (!f.databaseError.isEmpty()) {
    lines << QStringLiteral("●数据库引擎无法打开系统数据库：") << QStringLiteral("  ") + f.databaseError;
    ok = false;
  }
  if (!f.workbookError.isEmpty()) {
    lines << QStringLiteral("●电子表格引擎无法在文件夹：") + OtherDir + QStringLiteral(" 中读写工作簿（") +
                 f.workbookError + QStringLiteral("）。")
          << QStringLiteral("  报表、导入与导出都将无法进行。");
    ok = false;
  }
  if (!f.xlsReader) {
    lines << QStringLiteral("●读取 .xls 文件的辅助程序 ledgerly-xlsreader 不在程序所在的文件夹中。")
          << QStringLiteral("  你无法导入 .xls 格式的文件（.xlsx 格式不受影响）。");
    ok = false;
  }
  if (!f.printer) {
    lines << QStringLiteral("●你的机器没有安装打印机。")
          << QStringLiteral("  打印预览照常进行；打印时内容保存为 PDF 文件，可拿到有打印机的电脑上打印。");
    ok = false;
  }
  if (!f.sheetProgram)
    lines << QStringLiteral(
                 "●你的机器里未安装可以打开 Excel 文件的电子表格程序（如 WPS、LibreOffice Calc）。")
          << QStringLiteral("　本软件自带的电子表格引擎照常生成、预览、打印报表，")
          << QStringLiteral("　只是无法在外部的电子表格程序中打开它们。");
  if (!f.chineseFont) {
    lines << QStringLiteral("●你的机器没有安装中文字体（如 Noto CJK）。")
          << QStringLiteral("  界面与打印中的汉字可能无法正常显示。");
    ok = false;
  }
  if (!f.securityTool.isEmpty())
    lines << QString()
          << QStringLiteral("●期末处理前最好先退出【") + f.securityTool + QStringLiteral("】，以免造成干扰");
  lines << QString();
  if (ok) lines << QStringLiteral("你的机器满足本软件的要求！");
  return lines;
}
