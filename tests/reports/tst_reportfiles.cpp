// The files of the report browser and of a definition's replacement: which
// month's workbooks a set lists and in which order, export (its refusals,
// the name of the copy, never a silent overwrite), deletion, and replacing a
// definition workbook with a dated backup of the replaced one.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "reports/ReportFiles.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestReportFiles : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void listing_data();
  void listing();
  void exportRefusals();
  void exportCopies();
  void deletion();
  void replacement();
  void replacementRefusals_data();
  void replacementRefusals();
  void codingRule();
};

void TestReportFiles::listing_data() {
  QTest::addColumn<int>("setId");
  QTest::addColumn<bool>("newestFirst");
  QTest::addColumn<QStringList>("expected");
  const QStringList one{"报表_帐套1_202403.xlsx", "报表_帐套1_202402.xlsx", "报表_帐套1_202401.xlsx"};
  QStringList oneAscending = one;
  std::reverse(oneAscending.begin(), oneAscending.end());
  QTest::newRow("newest first") << 1 << true << one;
  QTest::newRow("oldest first") << 1 << false << oneAscending;
  QTest::newRow("set 12 apart from set 1") << 12 << true << QStringList{"报表_帐套12_202401.xlsx"};
  QTest::newRow("no workbooks") << 3 << true << QStringList{};
}

void TestReportFiles::listing() {
  QFETCH(int, setId);
  QFETCH(bool, newestFirst);
  QFETCH(QStringList, expected);
  QTemporaryDir dir;
  for (const char* n : {"报表_帐套1_202402.xlsx", "报表_帐套1_202401.xlsx", "报表_帐套1_202403.xlsx",
                        "报表_帐套12_202401.xlsx", "报表定义_帐套1.xlsx", "其他.xlsx"})
    WriteFile(dir.filePath(QString::fromUtf8(n)), "x");
  QDir(dir.path()).mkdir(QStringLiteral("报表_帐套3_子目录"));
  QCOMPARE(MonthReportFiles(dir.path(), setId, newestFirst), expected);
}

void TestReportFiles::exportRefusals() {
  QTemporaryDir root, outside;
  QDir(root.path()).mkpath(QStringLiteral("报表/下层"));
  QCOMPARE(ReportExportRefusal(QString(), root.path()), QStringLiteral("请选择要导出到哪个文件夹？"));
  QVERIFY(ReportExportRefusal(outside.filePath("无此目录"), root.path())
              .endsWith("该文件夹不存在，请重新选择！"));
  const QString inside =
      QStringLiteral("请不要将报表导出到澄川财务系统目前所在的位置！\n\n请重新选择一个文件夹！");
  QCOMPARE(ReportExportRefusal(root.path(), root.path()), inside);
  QCOMPARE(ReportExportRefusal(root.filePath("报表/下层"), root.path()), inside);
  QVERIFY(ReportExportRefusal(QStringLiteral("/"), root.path()).startsWith("请不要直接导出到某个盘符下"));
  QCOMPARE(ReportExportRefusal(outside.path(), root.path()), QString());
  // A sibling whose name only begins like the data root is not inside it.
  QDir(outside.path()).mkdir("data");
  QDir(outside.path()).mkdir("data2");
  QCOMPARE(ReportExportRefusal(outside.filePath("data2"), outside.filePath("data")), QString());
}

void TestReportFiles::exportCopies() {
  QTemporaryDir reports, target;
  const QString name = QStringLiteral("报表_帐套1_202403.xlsx");
  WriteFile(reports.filePath(name), "march");
  const QString unit = QStringLiteral("澄川/商贸");

  ReportCopyResult r = ExportMonthReport(reports.path(), name, target.path(), unit, false);
  QVERIFY(r.done());
  // The unit's name cannot lead into a sub-folder.
  QCOMPARE(r.targetPath, target.path() + "/澄川_商贸_" + name);
  QCOMPARE(ReadFile(r.targetPath), QByteArray("march"));

  WriteFile(reports.filePath(name), "march again");
  r = ExportMonthReport(reports.path(), name, target.path(), unit, false);
  QCOMPARE(r.outcome, ReportCopyResult::Outcome::TargetExists);
  QCOMPARE(ReadFile(r.targetPath), QByteArray("march"));
  r = ExportMonthReport(reports.path(), name, target.path(), unit, true);
  QVERIFY(r.done());
  QCOMPARE(ReadFile(r.targetPath), QByteArray("march again"));
  QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary left

  QCOMPARE(ExportMonthReport(reports.path(), "无此表.xlsx", target.path(), unit, false).outcome,
           ReportCopyResult::Outcome::SourceMissing);
  QCOMPARE(ExportMonthReport(reports.path(), "../" + name, target.path(), unit, false).outcome,
           ReportCopyResult::Outcome::SourceMissing);
  // A folder that cannot be written: a failure, not a success.
  QCOMPARE(ExportMonthReport(reports.path(), name, target.filePath("无此目录"), unit, false).outcome,
           ReportCopyResult::Outcome::Failed);
}

void TestReportFiles::deletion() {
  QTemporaryDir dir, other;
  WriteFile(dir.filePath("报表_帐套1_202401.xlsx"), "x");
  WriteFile(dir.filePath("报表_帐套1_202402.xlsx"), "x");
  WriteFile(other.filePath("keep.xlsx"), "x");
  QVERIFY(DeleteMonthReport(dir.path(), "报表_帐套1_202401.xlsx"));
  QCOMPARE(MonthReportFiles(dir.path(), 1, true), QStringList{"报表_帐套1_202402.xlsx"});
  QVERIFY(DeleteMonthReport(dir.path(), "报表_帐套1_202401.xlsx"));  // already gone
  QVERIFY(!DeleteMonthReport(dir.path(), "../" + QFileInfo(other.path()).fileName() + "/keep.xlsx"));
  QVERIFY(QFile::exists(other.filePath("keep.xlsx")));
}

void TestReportFiles::replacement() {
  QTemporaryDir sys;
  WriteFile(sys.filePath("bbdy_zd1.xlsx"), "system 1");
  WriteFile(sys.filePath("bbdy_zd2.xlsx"), "system 2");
  const QString target = QStringLiteral("报表定义_帐套5.xlsx");
  const QDateTime first(QDate(2026, 3, 1), QTime(9, 0, 0));
  const QDateTime second(QDate(2026, 3, 1), QTime(9, 5, 0));

  // No definition yet: nothing to keep.
  ReportCopyResult r = ReplaceReportDefinition(sys.filePath("bbdy_zd1.xlsx"), sys.path(), target, first);
  QVERIFY(r.done());
  QVERIFY(r.backupPath.isEmpty());
  QCOMPARE(ReadFile(sys.filePath(target)), QByteArray("system 1"));

  WriteFile(sys.filePath(target), "own design");
  r = ReplaceReportDefinition(sys.filePath("bbdy_zd1.xlsx"), sys.path(), target, first);
  QVERIFY(r.done());
  QCOMPARE(r.backupPath, sys.path() + "/报表定义_帐套5.xlsx.20260301-090000.bak");
  QCOMPARE(ReadFile(r.backupPath), QByteArray("own design"));
  QCOMPARE(ReadFile(sys.filePath(target)), QByteArray("system 1"));

  // A second replacement from another system leaves that system's workbook.
  r = ReplaceReportDefinition(sys.filePath("bbdy_zd2.xlsx"), sys.path(), target, second);
  QVERIFY(r.done());
  QCOMPARE(ReadFile(sys.filePath(target)), QByteArray("system 2"));
  QCOMPARE(ReadFile(r.backupPath), QByteArray("system 1"));
  QCOMPARE(ReadFile(sys.path() + "/报表定义_帐套5.xlsx.20260301-090000.bak"), QByteArray("own design"));

  QCOMPARE(ReplaceReportDefinition(sys.filePath("无此表.xlsx"), sys.path(), target, second).outcome,
           ReportCopyResult::Outcome::SourceMissing);
  QCOMPARE(ReadFile(sys.filePath(target)), QByteArray("system 2"));
}

void TestReportFiles::replacementRefusals_data() {
  QTest::addColumn<bool>("fromSystem");
  QTest::addColumn<QString>("comboText");
  QTest::addColumn<QString>("setName");
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<QString>("expectedStart");
  QTest::newRow("no system") << true << ""
                             << ""
                             << ""
                             << "请先选择一个会计制度！";
  QTest::newRow("no set") << false << ""
                          << ""
                          << ""
                          << "请先选择一个账套！";
  QTest::newRow("the set itself") << false << "目标"
                                  << "目标"
                                  << "报表定义_帐套5.xlsx"
                                  << "不能选择自身账套！";
  QTest::newRow("template missing")
      << true << "3 小企业会计准则"
      << ""
      << "bbdy_zd3.xlsx"
      << "会计制度【3 小企业会计准则】所对应的报表定义表不存在！\n无法导入！\n\n处理方法：";
  QTest::newRow("template named outside") << true << "1 企业会计制度"
                                          << ""
                                          << "../bbdy_zd1.xlsx"
                                          << "会计制度【1 企业会计制度】所对应的报表定义表不存在！";
  QTest::newRow("set's workbook missing") << false << "乙"
                                          << "乙"
                                          << "报表定义_帐套9.xlsx"
                                          << "账套【乙】所对应的报表定义表不存在！\n无法导入！";
  QTest::newRow("template present") << true << "1 企业会计制度"
                                    << ""
                                    << "bbdy_zd1.xlsx"
                                    << "";
  QTest::newRow("set present") << false << "甲"
                               << "甲"
                               << "报表定义_帐套2.xlsx"
                               << "";
}

void TestReportFiles::replacementRefusals() {
  QFETCH(bool, fromSystem);
  QFETCH(QString, comboText);
  QFETCH(QString, setName);
  QFETCH(QString, fileName);
  QFETCH(QString, expectedStart);
  QTemporaryDir root;
  QDir(root.path()).mkdir("sysdata");
  const QString sys = root.filePath("sysdata");
  WriteFile(sys + "/bbdy_zd1.xlsx", "t");
  WriteFile(root.filePath("bbdy_zd1.xlsx"), "t");
  WriteFile(sys + "/报表定义_帐套2.xlsx", "d");
  ReportDefSource s{fromSystem, comboText, setName, fileName, "4222"};
  const QString refusal = ReportDefSourceRefusal(s, "目标", sys);
  if (expectedStart.isEmpty())
    QCOMPARE(refusal, QString());
  else
    QVERIFY2(refusal.startsWith(expectedStart), qPrintable(refusal));
}

void TestReportFiles::codingRule() {
  QCOMPARE(ReportDefRuleRefusal("4222", " 4222 ", "甲"), QString());
  const QString refusal = ReportDefRuleRefusal("42222", "4222", "甲");
  QCOMPARE(refusal,
           QStringLiteral(
               "要导入的报表定义表　与　\n账套【甲】\n\n的科目规则完全不同，以后据之生成的报表将无法准确。"
               "\n\n所以没有导入！"));
  QVERIFY(!ReportDefRuleRefusal("", "4222", "甲").isEmpty());
}

QTEST_GUILESS_MAIN(TestReportFiles)
#include "tst_reportfiles.moc"
