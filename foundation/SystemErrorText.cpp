#include "foundation/SystemErrorText.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

struct Words {
  QString english, chinese;
};

// What the system says for an error number, English (a helper process may
// run in the C locale) and in this process's own language.
struct SystemError {
  int code;
  const char* english;
  const char* chinese;
};
const SystemError kSystemErrors[] = {
    {ENOSPC, "No space left on device", "磁盘已满"},
    {EDQUOT, "Disk quota exceeded", "超出了磁盘配额"},
    {EACCES, "Permission denied", "没有写入权限"},
    {EPERM, "Operation not permitted", "操作不被允许"},
    {EROFS, "Read-only file system", "磁盘是只读的"},
    {ENOENT, "No such file or directory", "文件或文件夹不存在"},
    {EEXIST, "File exists", "文件已存在"},
    {EISDIR, "Is a directory", "这是一个文件夹"},
    {ENOTDIR, "Not a directory", "路径中有一项不是文件夹"},
    {ENAMETOOLONG, "File name too long", "文件名过长"},
    {EMFILE, "Too many open files", "打开的文件过多"},
    {EIO, "Input/output error", "磁盘读写出错"},
    {EBUSY, "Device or resource busy", "设备正忙"},
    {ETXTBSY, "Text file busy", "文件正在使用"},
    {EFBIG, "File too large", "文件过大"},
    {EXDEV, "Invalid cross-device link", "不能跨磁盘移动"},
    {ENOMEM, "Cannot allocate memory", "内存不足"},
    {ELOOP, "Too many levels of symbolic links", "符号链接的层数过多"},
    {EINVAL, "Invalid argument", "参数无效"},
};

// The file routines', the workbook engine's, Qt's, libzip's and SQLite's
// phrases. A phrase followed by ": " takes the Chinese colon.
const Words kPhrases[] = {
    {"cannot create a temporary file for ", "无法建立临时文件，目标文件："},
    {"cannot create a temporary file in ", "无法在此文件夹中建立临时文件："},
    {"cannot flush ", "无法把数据写入磁盘："},
    {"cannot replace ", "无法替换文件："},
    {"cannot write the workbook: ", "无法写入工作簿："},
    {"writing the workbook failed: ", "写入工作簿失败："},
    {"cannot write part ", "无法写入工作簿的部件 "},
    {"cannot add part ", "无法写入工作簿的部件 "},
    {"cannot write ", "无法写入文件："},
    {"cannot read ", "无法读取文件："},
    {"cannot open the package: ", "无法打开文件："},
    {"the folder does not exist: ", "文件夹不存在："},
    {"not a workbook: ", "不是工作簿文件："},
    {"no such file: ", "文件不存在："},
    {"the package is too large", "文件过大"},
    {"no content types: not a workbook", "不是工作簿文件"},
    {"no package relationships: not a workbook", "不是工作簿文件"},
    {"no workbook part: not a spreadsheet", "不是电子表格文件"},
    {"the workbook has no relationships", "工作簿已损坏"},
    {"the style part cannot be read", "工作簿的格式无法读取"},
    {"the workbook has no sheets", "工作簿中没有工作表"},
    {"the workbook has no file name yet", "工作簿还没有文件名"},
    {"the sheet holds too many cells", "工作表的单元格过多"},
    {"the .xls file holds no sheets: ", ".xls 文件中没有工作表："},
    // The .xls reader and its helper program.
    {"the .xls file holds no workbook: ", "这个 .xls 文件不是 Excel 工作簿："},
    {"the .xls file is damaged: ", ".xls 文件已损坏："},
    {"the .xls file is of an Excel version before 97, which is not read: ",
     ".xls 文件是 Excel 97 以前的版本，无法读取："},
    {"the .xls file is protected by a password: ", ".xls 文件设有密码，无法读取："},
    {"the workbook is protected by a password: ", "工作簿设有密码，无法读取："},
    {"the .xls file needs more memory to read than allowed: ", "读取这个 .xls 文件需要的内存超出了限制："},
    {"the .xls file holds too many sheets: ", ".xls 文件中的工作表过多："},
    {"the .xls file cannot be read (the reader gave no answer): ", ".xls 文件无法读取（读取程序没有回答）："},
    {"the .xls file cannot be read (the reader's answer is malformed): ",
     ".xls 文件无法读取（读取程序的回答有误）："},
    {"the .xls file cannot be read (the reader's answer is too long): ",
     ".xls 文件无法读取（读取程序的回答过长）："},
    {"the .xls file cannot be read (the reader stopped, out of memory or time): ",
     ".xls 文件无法读取（读取程序因内存或时间不够而中止）："},
    {"the .xls file cannot be read: ", ".xls 文件无法读取："},
    {"the .xls file is too large: ", ".xls 文件过大："},
    {"the .xls file takes too long to read: ", "读取 .xls 文件的时间过长："},
    {"the .xls reader program is missing: ", "缺少读取 .xls 文件的程序："},
    {"the .xls reader program cannot be started: ", "读取 .xls 文件的程序无法启动："},
    {"the reading of the .xls file was cancelled: ", ".xls 文件的读取已取消："},
    {"the reading of the .xls file was cancelled", ".xls 文件的读取已取消"},
    {"not a worksheet", "不是工作表"},
    {"out of memory", "内存不足"},
    {"no package", "工作簿没有打开"},
    {"no file name", "没有文件名"},
    {"Partial write. Partition full?", "只写入了一部分，磁盘已满"},
    {"Destination file exists", "目标文件已存在"},
    {"Unknown error", "未知错误"},
    // libzip
    {"Renaming temporary file failed", "临时文件改名失败"},
    {"Failure to create temporary file", "无法建立临时文件"},
    {"Closing zip archive failed", "关闭压缩包失败"},
    {"Zip archive inconsistent", "文件已损坏（压缩包内容不一致）"},
    {"Not a zip archive", "不是工作簿文件（不是压缩包）"},
    {"Premature end of file", "文件不完整"},
    {"Compression method not supported", "不支持的压缩方法"},
    {"Encryption method not supported", "文件已加密，无法读取"},
    {"Compressed data invalid", "文件已损坏（压缩数据无效）"},
    {"Can't open file", "无法打开文件"},
    {"Can't remove file", "无法删除文件"},
    {"Malloc failure", "内存不足"},
    {"Write error", "写入出错"},
    {"Read error", "读取出错"},
    {"Seek error", "定位出错"},
    {"CRC error", "文件已损坏（校验错误）"},
    {"Zlib error", "解压出错"},
    // SQLite
    {"database or disk is full", "数据库或磁盘已满"},
    {"disk I/O error", "磁盘读写出错"},
    {"attempt to write a readonly database", "数据库文件是只读的，无法写入"},
    {"unable to open database file", "无法打开数据库文件"},
    {"database is locked", "数据库正被其他程序使用"},
    {"file is not a database", "不是数据库文件"},
    {"database disk image is malformed", "数据库文件已损坏"},
};

// Sheet-specific phrases of the workbook engine.
struct Pattern {
  const char* english;
  const char* chinese;
};
const Pattern kPatterns[] = {
    {R"re(the sheet "([^"]*)" could not be read; nothing was saved)re", "工作表“\\1”无法读取，没有保存"},
    {R"re(the sheet "([^"]*)" cannot be read: )re", "工作表“\\1”无法读取："},
    {R"re(the sheet "([^"]*)" cannot be read)re", "工作表“\\1”无法读取"},
    {R"re(the sheet "([^"]*)" shares its part with another sheet)re", "工作表“\\1”已损坏"},
    {R"re(the sheet "([^"]*)" has no part)re", "工作表“\\1”已损坏"},
    {R"re(the shared strings cannot be read[^\r\n]*)re", "工作簿的文字无法读取"},
    {R"re(the part (.+?) is damaged)re", "工作簿的部件 \\1 已损坏"},
    {R"re(the part (.+?) is missing)re", "工作簿缺少部件 \\1"},
    {R"re(the part (.+?) is too large)re", "工作簿的部件 \\1 过大"},
    // What the XML reader found wrong says nothing more to a user.
    {R"re(not a worksheet: [^\r\n]*)re", "不是工作表（内容有误）"},
    {R"re(Cannot open (.+) for input)re", "无法打开 \\1"},
    {R"re(Cannot create (.+) for output)re", "无法建立 \\1"},
    {R"re(Existing file (.+) is not writable)re", "文件 \\1 不允许写入"},
};

// What the user does about a workbook that cannot be read, by the reason
// the engine gave for it (its English words, before they are said in
// Chinese). A file that is missing or may not be read gets no advice: its
// reason says all there is.
enum class Advice { Password, OldVersion, Damaged, NotWorkbook };
struct Unreadable {
  const char* english;
  Advice advice;
};
const Unreadable kUnreadable[] = {
    {"the .xls file is protected by a password: ", Advice::Password},
    {"cannot open the package: Encryption method not supported", Advice::Password},
    {"the workbook is protected by a password: ", Advice::Password},
    {"the .xls file is of an Excel version before 97, which is not read: ", Advice::OldVersion},
    {"the .xls file is damaged: ", Advice::Damaged},
    {"cannot open the package: Not a zip archive", Advice::Damaged},
    {"cannot open the package: Zip archive inconsistent", Advice::Damaged},
    {"cannot open the package: Premature end of file", Advice::Damaged},
    {"cannot open the package: Compressed data invalid", Advice::Damaged},
    {"cannot open the package: CRC error", Advice::Damaged},
    {"the workbook has no relationships", Advice::Damaged},
    {"the style part cannot be read", Advice::Damaged},
    {"the shared strings cannot be read", Advice::Damaged},
    {"the .xls file holds no workbook: ", Advice::NotWorkbook},
    {"not a workbook: ", Advice::NotWorkbook},
    {"no content types: not a workbook", Advice::NotWorkbook},
    {"no package relationships: not a workbook", Advice::NotWorkbook},
    {"no workbook part: not a spreadsheet", Advice::NotWorkbook},
};
// A sheet of an .xlsx that cannot be read is damage too.
const char* const kDamagedSheet = R"re(the sheet "[^"]*" (cannot be read|shares its part|has no part))re";

QString AdviceText(Advice a) {
  switch (a) {
    case Advice::Password:
      return QStringLiteral(
          "请在电子表格程序（如 Excel、WPS 表格）中用密码打开这个文件，取消密码后保存，"
          "再重新选择它。");
    case Advice::OldVersion:
      return QStringLiteral("请在电子表格程序中打开这个文件，另存为 .xlsx 格式的工作簿，再选择另存的文件。");
    case Advice::Damaged:
      return QStringLiteral(
          "请在电子表格程序中打开并修复这个文件（修复后另存为 .xlsx 格式），再选择修复后的"
          "文件；无法修复时，请换用一份完好的副本。");
    case Advice::NotWorkbook:
      return QStringLiteral(
          "请确认选择的是 Excel 工作簿：若它是其他格式的表格（如网页、文本），请在电子表格"
          "程序中打开它，另存为 .xlsx 格式的工作簿，再选择另存的文件；若是损坏的工作簿，"
          "请换用一份完好的副本。");
  }
  return {};
}

// The advice for every kind of unreadable workbook the text names, once each.
QStringList AdviceFor(const QString& text) {
  static const QRegularExpression damagedSheet(QString::fromUtf8(kDamagedSheet));
  QList<Advice> kinds;
  for (const Unreadable& u : kUnreadable)
    if (text.contains(QLatin1String(u.english)) && !kinds.contains(u.advice)) kinds << u.advice;
  if (!kinds.contains(Advice::Damaged) && text.contains(damagedSheet)) kinds << Advice::Damaged;
  QStringList out;
  for (Advice a : kinds) out << AdviceText(a);
  return out;
}

QList<Words> phraseTable() {
  QList<Words> table;
  for (const SystemError& e : kSystemErrors) {
    const QString chinese = QString::fromUtf8(e.chinese);
    table.append({QString::fromLatin1(e.english), chinese});
    const QString own = QString::fromLocal8Bit(std::strerror(e.code));
    if (own != QString::fromLatin1(e.english)) table.append({own, chinese});
  }
  for (const Words& w : kPhrases) table.append(w);
  // The longer phrase first, so that one holding another wins.
  std::stable_sort(table.begin(), table.end(),
                   [](const Words& a, const Words& b) { return a.english.size() > b.english.size(); });
  return table;
}

}  // namespace

QString SystemErrorText(const QString& text) {
  static const QList<Words> phrases = phraseTable();
  static const QList<std::pair<QRegularExpression, QString>> patterns = [] {
    QList<std::pair<QRegularExpression, QString>> out;
    for (const Pattern& p : kPatterns)
      out.append({QRegularExpression(QString::fromUtf8(p.english)), QString::fromUtf8(p.chinese)});
    return out;
  }();
  QString out = text;
  const QStringList advice = AdviceFor(text);
  // A file that could not be read lacks the right to read, not to write.
  const bool reading =
      text.contains(QStringLiteral("cannot read ")) || text.contains(QStringLiteral("Cannot open "));
  for (const auto& [re, chinese] : patterns) out.replace(re, chinese);
  for (const Words& w : phrases) {
    if (!out.contains(w.english)) continue;
    QString chinese = w.chinese;
    if (reading && chinese == QStringLiteral("没有写入权限")) chinese = QStringLiteral("没有读取权限");
    out.replace(QStringLiteral(": ") + w.english, QStringLiteral("：") + chinese);
    out.replace(w.english, chinese);
  }
  // What to do comes last, after the file's name; a message of several
  // lines keeps a blank line before it.
  if (!advice.isEmpty()) {
    const bool lines = out.contains(QLatin1Char('\n')) || out.contains(QLatin1Char('\r'));
    out += (lines ? QStringLiteral("\n\n") : QStringLiteral("\n")) + advice.join(QLatin1Char('\n'));
  }
  return out;
}
