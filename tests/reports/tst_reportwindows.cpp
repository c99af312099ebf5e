// The report browser, the report design window and the replacement of a
// set's report definition, driven as a user drives them: which workbooks a
// set lists, opening, deleting and exporting one, an empty definition made
// on the first design, and a definition replaced from a system's template or
// another set after the password, with the replaced one kept.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyPassword.h"
#include "foundation/MyRights.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "platform/sheets/widgets/WorkbookViewer.h"
#include "reports/FormulaContext.h"
#include "reports/ReportWorkbook.h"
#include "reports/widgets/MyJcBBCopy.h"
#include "reports/widgets/MyJcBb.h"
#include "reports/widgets/MyScBb.h"
#include "shell/MyZt_search.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ListClicks.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

bool writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stored rights string that holds everything but the item.
QString rightsWithout(int item) {
  QString rights(StoredRightsLength, QLatin1Char('1'));
  const auto& catalogue = RightsCatalogue();
  for (int i = 0; i < catalogue.size(); ++i)
    if (catalogue.at(i).id == item) rights[i] = QLatin1Char('0');
  return rights;
}

// A paused set P1 (id 3) on set 1's database, then four more sets, so that
// both windows show 搜 with or without the paused one.
bool addPausedAndMoreSets(const QString& db) {
  QStringList sql;
  for (const char* name : {"P1", "B1", "B2", "B3", "B4"})
    sql << s("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, dwmc, "
             "IsSelect, "
             "pause, fax) values ('") +
               s(name) + s("', '9', '") + db + s("', '433333', 2026, 1, 2026, 1, '停业单位', False, ") +
               (qstrcmp(name, "P1") == 0 ? s("True") : s("False")) + s(", '')");
  return ExecSqlBatch(DbFilePath(QString(SystemDbFile)), sql, {}, s("fixture failed"));
}

// Types part of a name into the 搜 popup and takes the first match.
void searchFor(QWidget* w, const QString& part) {
  onModal<TfrmZt_search>(w, [part](TfrmZt_search* p) {
    QTest::keyClicks(p->edtZT_filter, part);
    QTest::keyClick(p->edtZT_filter, Qt::Key_Return);
  });
  click(w, "pnlZT_filter");
  QTRY_VERIFY(!QApplication::activeModalWidget());
}

}  // namespace

class TstReportWindows : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db1;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
    QVERIFY(QDir().mkpath(m_install->path(s("报表"))));
    ReportDir = m_install->path(s("报表")) + QLatin1Char('/');
    m_db1 = MakeSeedSet(s("商贸"));  // set 1
    QVERIFY(!m_db1.isEmpty());
    QVERIFY(!MakeSeedSet(s("工厂")).isEmpty());  // set 2, same coding rule
    for (const char* n : {"报表_帐套1_202601.xlsx", "报表_帐套1_202602.xlsx", "报表_帐套1_202603.xlsx",
                          "报表_帐套12_202601.xlsx"})
      QVERIFY(writeFile(ReportDir + s(n), QByteArray(n)));
    OperatorPassword = HashPassword(s("abc"));
    OperatorRights.clear();
  }
  void cleanup() {
    OperatorPassword.clear();
    m_install.reset();
  }

  void browserLists() {
    ScriptedResponder r;
    TfrmScBb w;
    w.show();
    QCOMPARE(w.pnlZT->text(), s("选择账套( 共 2 个)"));
    clickItem(w.lstZT, s("商贸"));
    QCOMPARE(items(w.ListBox1), (QStringList{s("报表_帐套1_202603.xlsx"), s("报表_帐套1_202602.xlsx"),
                                             s("报表_帐套1_202601.xlsx")}));
    QVERIFY(w.Panel2->text().startsWith(s("(共 3 个表文件；账套启用年月：2026.1；记账年月：")));
    QTest::mouseClick(w.chkOrder, Qt::LeftButton, {}, QPoint(4, w.chkOrder->height() / 2));
    QCOMPARE(items(w.ListBox1).first(), s("报表_帐套1_202601.xlsx"));
    clickItem(w.lstZT, s("工厂"));
    QCOMPARE(items(w.ListBox1), QStringList());
    click(&w, "btnQuery");
    QCOMPARE(r.last(), s("请先选择一个账套与具体的报表。"));
  }

  // A double click shows the month's workbook filled from the set's
  // definition; a file that is no workbook is refused with its reason.
  void browserOpens() {
    QVERIFY(IniWriteString(IniFileName(), s("RunParams"), s("XLS_WPS"), s("1")));  // the built-in viewer
    // April's report of set 1, filled from its definition as the period end fills it.
    const QString definition = SysDataDir + ReportDefinitionFileName(1);
    {
      sheets::Workbook designed;
      designed.sheet(0)->setText(1, 1, s("?单位()"));
      designed.sheet(0)->setText(2, 1, s("?cw(1001,6)"));
      QVERIFY(designed.saveAs(definition));
    }
    FormulaSettings april;
    april.dbName = m_db1;
    april.year = 2026;
    april.month = 4;
    april.rangeTo = 4;
    april.beginYear = 2026;
    april.beginMonth = 1;
    april.unitName = s("澄川市第一商贸有限公司");
    FormulaContext ctx;
    ctx.SetContext(april);
    ctx.OpenCwCache();
    ctx.OpenAuxItemCache();
    const QString name = MonthReportFileName(1, 2026, 4);
    QVERIFY(FillReportWorkbook(ctx, definition, ReportDir + name, ReportSheets::All).filled());
    ScriptedResponder r;
    TfrmScBb w;
    w.show();
    clickItem(w.lstZT, s("商贸"));
    QCOMPARE(items(w.ListBox1).first(), name);
    // As a mouse sends it: press, release, double click, release.
    clickItem(w.ListBox1, name);
    const QPoint at = w.ListBox1->visualItemRect(w.ListBox1->currentItem()).center();
    QTest::mouseDClick(w.ListBox1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.ListBox1->viewport(), Qt::LeftButton, {}, at);
    sheets::WorkbookViewer* viewer = w.findChild<sheets::WorkbookViewer*>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->workbook()->sheet(0)->valueText(1, 1), s("澄川市第一商贸有限公司"));
    QVERIFY(!viewer->workbook()->sheet(0)->valueText(2, 1).contains(s("cw")));  // filled, not the formula
    viewer->close();
    QVERIFY(r.shown().isEmpty());

    clickItem(w.ListBox1, s("报表_帐套1_202602.xlsx"));  // text, not a workbook
    click(&w, "btnQuery");
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.last().startsWith(s("打开失败！\r\r")));
  }

  void browserDeletes() {
    ScriptedResponder r;
    TfrmScBb w;
    w.show();
    clickItem(w.lstZT, s("商贸"));
    clickItem(w.ListBox1, s("报表_帐套1_202602.xlsx"));
    r.answerNo();
    click(&w, "btnDel");
    QVERIFY(QFile::exists(ReportDir + s("报表_帐套1_202602.xlsx")));
    r.answerYes();
    click(&w, "btnDel");
    QCOMPARE(r.last(), s("删除成功！"));
    QVERIFY(!QFile::exists(ReportDir + s("报表_帐套1_202602.xlsx")));
    // Toggling the order does not bring the deleted name back.
    QTest::mouseClick(w.chkOrder, Qt::LeftButton, {}, QPoint(4, w.chkOrder->height() / 2));
    QCOMPARE(items(w.ListBox1), (QStringList{s("报表_帐套1_202601.xlsx"), s("报表_帐套1_202603.xlsx")}));
    QVERIFY(QFile::exists(ReportDir + s("报表_帐套12_202601.xlsx")));
  }

  void browserExports() {
    QTemporaryDir outside;
    const QString folder = QDir(outside.path()).absolutePath() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder));
    ScriptedResponder r;
    TfrmScBb w;
    w.show();
    clickItem(w.lstZT, s("商贸"));
    click(&w, "btnToDir");
    QCOMPARE(r.last(), s("请先选择一个账套、与具体的报表。"));
    clickItem(w.ListBox1, s("报表_帐套1_202603.xlsx"));
    click(&w, "btnToDir");
    QCOMPARE(r.last(), s("请选择要导出到哪个文件夹？"));

    // Inside the data root: refused.
    r.answerPath(m_install->path(s("报表")));
    click(&w, "btnSelDir");
    click(&w, "btnToDir");
    QCOMPARE(r.last(), s("请不要将报表导出到澄川财务系统目前所在的位置！\n\n请重新选择一个文件夹！"));

    r.answerPath(folder);
    click(&w, "btnSelDir");
    QCOMPARE(w.lblToDir->text(), folder);
    QCOMPARE(IniReadString(IniFileName(), s("Dir"), s("ExpBBDir"), QString()), folder);
    click(&w, "btnToDir");
    QCOMPARE(r.last(), s("导出完毕！"));
    const QString copy = folder + s("澄川市第一商贸有限公司_报表_帐套1_202603.xlsx");
    QCOMPARE(readFile(copy), QByteArray("报表_帐套1_202603.xlsx"));

    // A second export asks before it overwrites.
    QVERIFY(writeFile(copy, "changed outside"));
    r.answerNo();
    click(&w, "btnToDir");
    QCOMPARE(readFile(copy), QByteArray("changed outside"));
    r.answerYes();
    click(&w, "btnToDir");
    QCOMPARE(r.last(), s("导出完毕！"));
    QCOMPARE(readFile(copy), QByteArray("报表_帐套1_202603.xlsx"));
  }

  // The refusals of the export folder, each before anything is copied.
  void browserRefusesFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("file-system root") << QDir::rootPath()
                                      << s("请不要直接导出到某个盘符下【如：D:\\】\n\n而应该导出到一个具体的"
                                           "文件夹下【如：D:\\报表\\】");
    QTest::newRow("missing folder") << s("/no/such/folder/")
                                    << s("/no/such/folder/\r\r该文件夹不存在，请重新选择！");
  }
  void browserRefusesFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmScBb w;
    w.show();
    clickItem(w.lstZT, s("商贸"));
    clickItem(w.ListBox1, s("报表_帐套1_202603.xlsx"));
    r.answerPath(folder);
    click(&w, "btnSelDir");
    r.clear();
    click(&w, "btnToDir");
    QCOMPARE(r.shown(), QStringList{message});
    if (QDir(folder).exists())
      QVERIFY(!QFile::exists(QDir(folder).filePath(s("澄川市第一商贸有限公司_报表_帐套1_202603.xlsx"))));
  }

  // The browser lists paused sets from the start; 搜 finds one among them.
  void browserSearchesPausedSets() {
    QVERIFY(addPausedAndMoreSets(m_db1));
    QVERIFY(writeFile(ReportDir + s("报表_帐套3_202605.xlsx"), "paused"));
    ScriptedResponder r;
    TfrmScBb w;
    w.show();
    QCOMPARE(w.pnlZT->text(), s("选择账套( 共 7 个)"));
    QVERIFY(items(w.lstZT).contains(s("P1")));
    QVERIFY(w.pnlZT_filter->isVisibleTo(&w));
    searchFor(&w, s("P1"));
    QCOMPARE(items(w.lstZT), QStringList{s("P1")});
    // Nothing listed until the found set is chosen.
    QCOMPARE(items(w.ListBox1), QStringList());
    click(&w, "btnQuery");
    QCOMPARE(r.last(), s("请先选择一个账套与具体的报表。"));
    r.clear();
    clickItem(w.lstZT, s("P1"));
    QCOMPARE(items(w.ListBox1), QStringList{s("报表_帐套3_202605.xlsx")});
    QVERIFY(r.shown().isEmpty());
  }

  // The design list leaves paused sets out until 搜, which takes them in.
  void designSearchesPausedSets() {
    QVERIFY(addPausedAndMoreSets(m_db1));
    ScriptedResponder r;
    TfrmJcBb w;
    w.show();
    QCOMPARE(w.cmbZT->count(), 6);
    QCOMPARE(w.cmbZT->findText(s("P1")), -1);
    QVERIFY(w.pnlZT_filter->isVisibleTo(&w));
    searchFor(&w, s("P1"));
    QCOMPARE(w.cmbZT->currentText(), s("P1"));
    QString toSet, file;
    onModal<TfrmJcBBCopy>(&w, [&](TfrmJcBBCopy* c) {
      toSet = c->lblToZTMC->text();
      file = c->ReportDefTargetFile;
      click(c, "btnNO");
    });
    click(&w, "btnCopy");
    QCOMPARE(toSet, s("P1"));
    QCOMPARE(file, s("报表定义_帐套3.xlsx"));
    QVERIFY(r.shown().isEmpty());
  }

  // A set whose database is gone is told once; its definition cannot be
  // replaced until a set with data is chosen.
  void designSetWithoutDatabase() {
    QVERIFY(ExecSqlBatch(DbFilePath(QString(SystemDbFile)),
                         {s("UPDATE ztGL SET dbname='gone.mdb' WHERE id=2")}, {}, s("fixture failed")));
    ScriptedResponder r;
    TfrmJcBb w;
    w.show();
    chooseIn(w.cmbZT, s("工厂"));
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.last().contains(s("gone.mdb")));
    r.clear();
    bool opened = false;
    onModal<TfrmJcBBCopy>(&w, [&](TfrmJcBBCopy* c) {
      opened = true;
      c->reject();
    });
    click(&w, "btnCopy");
    QCOMPARE(r.shown(), QStringList{s("请先选择一个账套！")});
    QVERIFY(!opened);
  }

  // Replacing a definition undoes a design: it asks the design right.
  void designImportNeedsDesignRight() {
    InitRightsCatalogue();
    OperatorRights = rightsWithout(43);
    const QString refusal = RightsRefusalMessage(OperatorRights, 30, 43);
    QVERIFY(!refusal.isEmpty());
    ScriptedResponder r;
    TfrmJcBb w;
    w.show();
    chooseIn(w.cmbZT, s("工厂"));
    bool opened = false;
    onModal<TfrmJcBBCopy>(&w, [&](TfrmJcBBCopy* c) {
      opened = true;
      c->reject();
    });
    click(&w, "btnCopy");
    QCOMPARE(r.shown(), QStringList{refusal});
    QVERIFY(!opened);
  }

  // 开始设计 makes a missing definition and opens it in the editor, where
  // a formula typed into a cell is saved into the definition.
  void designMakesEmptyDefinition() {
    const QString path = SysDataDir + ReportDefinitionFileName(2);
    QFile::remove(path);
    QVERIFY(!QFile::exists(path));
    ScriptedResponder r;
    TfrmJcBb w;
    w.show();
    click(&w, "btnDesign");
    QCOMPARE(r.last(), s("请选择一个账套！"));
    chooseIn(w.cmbZT, s("工厂"));
    bool edited = false;
    onModal<sheets::WorkbookViewer>(&w, [&](sheets::WorkbookViewer* editor) {
      edited = true;
      QVERIFY(QFile::exists(path));
      sheets::SheetView* view = editor->currentView();
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(2, 2).center());
      for (const char c : QByteArray("?cw(1002,6)")) QTest::keyClick(QApplication::focusWidget(), c);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      click(editor, "btnSave");
      click(editor, "btnClose");
    });
    click(&w, "btnDesign");
    QVERIFY(edited);
    QVERIFY2(r.shown().size() == 1, qPrintable(r.shown().join(u'|')));
    sheets::Workbook book;
    QVERIFY(book.open(path));
    QCOMPARE(book.sheet(0)->valueText(2, 2), s("?cw(1002,6)"));
  }

  // A set's own design is opened as it stands, never made afresh.
  void designKeepsOwnDefinition() {
    const QString path = SysDataDir + ReportDefinitionFileName(2);
    {
      sheets::Workbook own;
      own.sheet(0)->setText(1, 1, s("?cw(1002,6)"));
      QVERIFY(own.saveAs(path));
    }
    const QByteArray before = readFile(path);
    ScriptedResponder r;
    TfrmJcBb w;
    w.show();
    chooseIn(w.cmbZT, s("工厂"));
    QString shown;
    onModal<sheets::WorkbookViewer>(&w, [&](sheets::WorkbookViewer* editor) {
      shown = editor->findChild<QLineEdit*>(s("edtCell"))->text();
      click(editor, "btnClose");
    });
    click(&w, "btnDesign");
    QCOMPARE(shown, s("?cw(1002,6)"));
    QVERIFY(r.shown().isEmpty());
    QCOMPARE(readFile(path), before);
  }

  // Resting the mouse on a topic label shows its text; leaving hides the frame.
  void designTopics() {
    ScriptedResponder r;
    TfrmJcBb w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.Memo1->toPlainText().contains(s("←鼠标指向各个项目时，有具体说明。")));
    QLabel* use3 = w.topicLabels.at(4);
    QCOMPARE(use3->objectName(), s("lblUse3"));
    QTest::mouseMove(use3, use3->rect().center());
    QTRY_VERIFY(w.topicBevels.at(4)->isVisible());
    QVERIFY(w.Memo1->toPlainText().startsWith(s("\n●公式使用举例(三)\n\n\n")));
    QTest::mouseMove(w.btnClose, w.btnClose->rect().center());
    QTRY_VERIFY(!w.topicBevels.at(4)->isVisible());
  }

  // 从别处导入 names the chosen set to the replacement window, with the
  // system it was made from when the set records one.
  void designOpensReplacement_data() {
    QTest::addColumn<QString>("eMail");
    QTest::addColumn<QString>("system");
    QTest::newRow("recorded") << QString() << s("【原来所用制度：51    小企业会计准则(小规模、一般)】");
    QTest::newRow("not recorded") << s("abc@example.com") << s("【原来所用制度：未知】");
  }
  void designOpensReplacement() {
    QFETCH(QString, eMail);
    QFETCH(QString, system);
    if (!eMail.isEmpty())
      QVERIFY(ExecSqlBatch(DbFilePath(QString(SystemDbFile)),
                           {s("UPDATE ztGL SET eMail='") + eMail + s("' WHERE id=2")}, {},
                           s("fixture failed")));
    ScriptedResponder r;
    TfrmJcBb w;
    w.show();
    chooseIn(w.cmbZT, s("工厂"));
    QString toSet, file, rule, shown;
    onModal<TfrmJcBBCopy>(&w, [&](TfrmJcBBCopy* c) {
      toSet = c->lblToZTMC->text();
      file = c->ReportDefTargetFile;
      rule = c->ReportDefTargetRule;
      shown = c->lblKjzd->text();
      click(c, "btnNO");
    });
    click(&w, "btnCopy");
    QCOMPARE(toSet, s("工厂"));
    QCOMPARE(file, s("报表定义_帐套2.xlsx"));
    QCOMPARE(rule, s("433333"));
    QCOMPARE(shown, system);
  }

  void replacement_data() {
    QTest::addColumn<bool>("fromSystem");
    QTest::addColumn<QString>("source");  // combo text
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("targetRule");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sourceFile");  // the file now in place; empty: unchanged
    QTest::newRow("system template") << true << s("51 小企业会计准则(小规模、一般)") << s("ABC")
                                     << s("433333") << s("导入成功！") << s("bbdy_zd51.xlsx");
    QTest::newRow("another set, same rule")
        << false << s("工厂") << s("abc") << s("433333") << s("导入成功！") << s("报表定义_帐套2.xlsx");
    QTest::newRow("wrong password") << true << s("51 小企业会计准则(小规模、一般)") << s("abd") << s("433333")
                                    << s("密码不符，不能修改！") << QString();
    QTest::newRow("another coding rule") << false << s("工厂") << s("abc") << s("4222")
                                         << s("要导入的报表定义表　与　\n账套【商贸】\n\n的科目规则完全不同，"
                                              "以后据之生成的报表将无法准确。\n\n所以没有导入！")
                                         << QString();
    QTest::newRow("itself") << false << s("商贸") << s("abc") << s("433333") << s("不能选择自身账套！")
                            << QString();
  }
  void replacement() {
    QFETCH(bool, fromSystem);
    QFETCH(QString, source);
    QFETCH(QString, password);
    QFETCH(QString, targetRule);
    QFETCH(QString, message);
    QFETCH(QString, sourceFile);
    const QString target = SysDataDir + ReportDefinitionFileName(1);
    QVERIFY(writeFile(target, "own design"));
    QVERIFY(writeFile(SysDataDir + ReportDefinitionFileName(2), "set 2"));
    ScriptedResponder r;
    TfrmJcBBCopy w;
    w.lblToZTMC->setText(s("商贸"));
    w.ReportDefTargetFile = ReportDefinitionFileName(1);
    w.ReportDefTargetRule = targetRule;
    w.show();
    if (!fromSystem) QTest::mouseClick(w.rdoFrmZT, Qt::LeftButton, {}, QPoint(4, w.rdoFrmZT->height() / 2));
    QCOMPARE(w.cmbFrmZT->isVisible(), !fromSystem);
    chooseIn(fromSystem ? w.cmbFrmZD : w.cmbFrmZT, source);
    r.answerYes();
    r.answerPassword(password);
    click(&w, "btnYES");
    QCOMPARE(r.last(), message);
    const QStringList backups = QDir(SysDataDir).entryList({ReportDefinitionFileName(1) + s(".*.bak")});
    if (sourceFile.isEmpty()) {
      QCOMPARE(readFile(target), QByteArray("own design"));
      QVERIFY(backups.isEmpty());
      return;
    }
    QCOMPARE(readFile(target), readFile(SysDataDir + sourceFile));
    QCOMPARE(backups.size(), 1);
    QCOMPARE(readFile(SysDataDir + backups.first()), QByteArray("own design"));
  }

  void replacementNeedsChoice() {
    ScriptedResponder r;
    TfrmJcBBCopy w;
    w.lblToZTMC->setText(s("商贸"));
    w.show();
    click(&w, "btnYES");
    QCOMPARE(r.last(), s("请先选择一个会计制度！"));
  }
};

QTEST_MAIN(TstReportWindows)
#include "tst_reportwindows.moc"
