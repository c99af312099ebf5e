// System and library errors inside a message are said in Chinese, the paths
// kept: the file routines' and the workbook engine's phrases, the system's
// error texts (full disk, no right to write), libzip's and SQLite's; every
// message passes through the facade's translation.

#include <QTest>
#include <cerrno>
#include <cstring>

#include "foundation/MessageFacade.h"
#include "foundation/SystemErrorText.h"
#include "platform/sheets/XlsReader.h"
#include "platform/sheets/xls/BiffReader.h"
#include "platform/sheets/xls/XlsPipe.h"
#include "tests/support/ScriptedResponder.h"

namespace {

const QString kPassword = QStringLiteral(
    "请在电子表格程序（如 Excel、WPS 表格）中用密码打开这个文件，取消密码后保存，再重新选择它。");
const QString kOldVersion =
    QStringLiteral("请在电子表格程序中打开这个文件，另存为 .xlsx 格式的工作簿，再选择另存的文件。");
const QString kDamaged = QStringLiteral(
    "请在电子表格程序中打开并修复这个文件（修复后另存为 .xlsx 格式），再选择修复后的文件；无法修复时，"
    "请换用一份完好的副本。");
const QString kNotWorkbook = QStringLiteral(
    "请确认选择的是 Excel 工作簿：若它是其他格式的表格（如网页、文本），请在电子表格程序中打开它，另存为 "
    ".xlsx 格式的工作簿，再选择另存的文件；若是损坏的工作簿，请换用一份完好的副本。");

}  // namespace

class TstSystemErrorText : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void phrases_data() {
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("no temporary file") << "cannot create a temporary file in /data/导出: Permission denied"
                                       << "无法在此文件夹中建立临时文件：/data/导出：没有写入权限";
    QTest::newRow("full disk in the zip writer")
        << "writing the workbook failed: Write error: No space left on device"
        << "写入工作簿失败：写入出错：磁盘已满";
    QTest::newRow("file routine") << "cannot write /a b/.~x.xlsx.1a2b3c4d.tmp: No space left on device"
                                  << "无法写入文件：/a b/.~x.xlsx.1a2b3c4d.tmp：磁盘已满";
    QTest::newRow("not readable") << "cannot read /a/cover_bb1.xlsx: Permission denied"
                                  << "无法读取文件：/a/cover_bb1.xlsx：没有读取权限";
    QTest::newRow("read-only disk") << "cannot replace /mnt/u/a.xlsx: Read-only file system"
                                    << "无法替换文件：/mnt/u/a.xlsx：磁盘是只读的";
    QTest::newRow("database") << "database or disk is full"
                              << "数据库或磁盘已满";
    QTest::newRow("Chinese stays") << "文件写入失败：报表_帐套1_202505.xlsx"
                                   << "文件写入失败：报表_帐套1_202505.xlsx";
  }
  void phrases() {
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(SystemErrorText(english), chinese);
  }

  // Every reason the .xls reader gives for a file it cannot read, as its
  // helper reports it and as the reading routine words it, is said in
  // Chinese, the file's path kept.
  // A file that cannot be read as it is also gets what the user does next.
  void xlsReasons_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("no workbook") << int(sheets::xls::Failure::NotWorkbook)
                                 << "这个 .xls 文件不是 Excel 工作簿：/账/a.xls\n" + kNotWorkbook;
    QTest::newRow("damaged") << int(sheets::xls::Failure::Damaged)
                             << ".xls 文件已损坏：/账/a.xls\n" + kDamaged;
    QTest::newRow("too old") << int(sheets::xls::Failure::OldVersion)
                             << ".xls 文件是 Excel 97 以前的版本，无法读取：/账/a.xls\n" + kOldVersion;
    QTest::newRow("password") << int(sheets::xls::Failure::Encrypted)
                              << ".xls 文件设有密码，无法读取：/账/a.xls\n" + kPassword;
    QTest::newRow("out of memory") << int(sheets::xls::Failure::OutOfMemory)
                                   << "读取这个 .xls 文件需要的内存超出了限制：/账/a.xls";
    QTest::newRow("unreadable") << int(sheets::xls::Failure::Unreadable) << ".xls 文件无法读取：/账/a.xls";
  }
  void xlsReasons() {
    QFETCH(int, failure);
    QFETCH(QString, chinese);
    QByteArray answer(sheets::xls::kPipeMagic, sizeof sheets::xls::kPipeMagic);
    answer += 'E';
    answer += QByteArray("\x01\x00\x00\x00", 4);
    answer += char(failure);
    sheets::XlsBook book;
    QString reason;
    QVERIFY(!sheets::decodeXlsOutput(answer, book, &reason));
    // As readXlsFile words it.
    QCOMPARE(SystemErrorText(QStringLiteral("the .xls file ") + reason + QStringLiteral(": /账/a.xls")),
             chinese);
  }
  void xlsReaderTexts_data() {
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("no answer") << "the .xls file cannot be read (the reader gave no answer): /a.xls"
                               << ".xls 文件无法读取（读取程序没有回答）：/a.xls";
    QTest::newRow("stopped")
        << "the .xls file cannot be read (the reader stopped, out of memory or time): /a.xls"
        << ".xls 文件无法读取（读取程序因内存或时间不够而中止）：/a.xls";
    QTest::newRow("too large") << "the .xls file is too large: /a.xls"
                               << ".xls 文件过大：/a.xls";
    QTest::newRow("too slow") << "the .xls file takes too long to read: /a.xls"
                              << "读取 .xls 文件的时间过长：/a.xls";
    QTest::newRow("no helper") << "the .xls reader program is missing: /opt/ledgerly-xlsreader"
                               << "缺少读取 .xls 文件的程序：/opt/ledgerly-xlsreader";
    QTest::newRow("cancelled") << sheets::xlsCancelledText() + QStringLiteral(": /a.xls")
                               << ".xls 文件的读取已取消：/a.xls";
  }
  void xlsReaderTexts() {
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(SystemErrorText(english), chinese);
  }

  // The workbook engine's reasons for an .xlsx or any file it cannot open:
  // the advice after the text, once, and none for a file that is missing.
  void workbookAdvice_data() {
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("cut short")
        << "无法读取电子表：/a.xlsx\n\ncannot open the package: Not a zip archive"
        << "无法读取电子表：/a.xlsx\n\n无法打开文件：不是工作簿文件（不是压缩包）\n\n" + kDamaged;
    QTest::newRow("inconsistent") << "cannot open the package: Zip archive inconsistent"
                                  << "无法打开文件：文件已损坏（压缩包内容不一致）\n" + kDamaged;
    QTest::newRow("sheet") << "/a.xlsx: the sheet \"总账\" cannot be read: bad"
                           << "/a.xlsx: 工作表“总账”无法读取：bad\n" + kDamaged;
    QTest::newRow("text file") << "打开失败！\r\rnot a workbook: /a.xls"
                               << "打开失败！\r\r不是工作簿文件：/a.xls\n\n" + kNotWorkbook;
    QTest::newRow("a zip of something else") << "no content types: not a workbook"
                                             << "不是工作簿文件\n" + kNotWorkbook;
    QTest::newRow("damaged part")
        << "/a.xlsx: the sheet \"Sheet1\" cannot be read: the part xl/worksheets/sheet1.xml is damaged"
        << "/a.xlsx: 工作表“Sheet1”无法读取：工作簿的部件 xl/worksheets/sheet1.xml 已损坏\n" + kDamaged;
    QTest::newRow("damaged sheet XML")
        << "/a.xlsx: the sheet \"Sheet1\" cannot be read: not a worksheet: an unclosed start tag at 812"
        << "/a.xlsx: 工作表“Sheet1”无法读取：不是工作表（内容有误）\n" + kDamaged;
    QTest::newRow("encrypted workbook")
        << "无法读取电子表：/a.xlsx\n\nthe workbook is protected by a password: /a.xlsx"
        << "无法读取电子表：/a.xlsx\n\n工作簿设有密码，无法读取：/a.xlsx\n\n" + kPassword;
    QTest::newRow("missing") << "no such file: /a.xlsx"
                             << "文件不存在：/a.xlsx";
  }
  void workbookAdvice() {
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(SystemErrorText(english), chinese);
    // Said once: a text already in Chinese gets nothing more.
    QCOMPARE(SystemErrorText(SystemErrorText(english)), chinese);
  }

  // The system's own text, in whatever language the process runs.
  void systemTexts() {
    QCOMPARE(SystemErrorText(QString::fromLocal8Bit(std::strerror(ENOSPC))), QStringLiteral("磁盘已满"));
    QCOMPARE(SystemErrorText(QString::fromLocal8Bit(std::strerror(EACCES))), QStringLiteral("没有写入权限"));
  }

  void messagesAreTranslated() {
    ScriptedResponder r;
    ShowMessage(
        QStringLiteral("导出没有全部完成：\n\n测试账套：凭证（文件写入失败：cannot create a temporary "
                       "file in /out: Permission denied）"));
    QCOMPARE(r.last(), QStringLiteral("导出没有全部完成：\n\n测试账套：凭证（文件写入失败："
                                      "无法在此文件夹中建立临时文件：/out：没有写入权限）"));
  }
};

QTEST_GUILESS_MAIN(TstSystemErrorText)
#include "tst_systemerrortext.moc"
