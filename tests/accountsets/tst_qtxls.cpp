// The handy-spreadsheet window: which files of the other folder it lists, a
// workbook added from elsewhere, the refused additions, deleting with and
// without consent, and the sheet names of a clicked workbook.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "accountsets/MyQtXls.h"
#include "foundation/MyDataDirs.h"
#include "platform/sheets/Workbook.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

bool writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A workbook of two named sheets.
bool makeWorkbook(const QString& path) {
  sheets::Workbook book(2);
  book.sheet(0)->setText(1, 1, QStringLiteral("折旧"));
  return book.saveAs(path);
}

QStringList items(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

void clickItem(QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  QCOMPARE(found.size(), 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

}  // namespace

class TstQtXls : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QTemporaryDir m_outside;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    QVERIFY(QDir().mkpath(m_install->path(QStringLiteral("其他"))));
    StartOnInstallation(*m_install);
    QVERIFY(makeWorkbook(OtherDir + QStringLiteral("财务实用小表格.xlsx")));
    QVERIFY(writeFile(OtherDir + QStringLiteral("旧表.XLS"), "old"));
    QVERIFY(writeFile(OtherDir + QStringLiteral("备份.xls.bak"), "bak"));
    QVERIFY(writeFile(OtherDir + QStringLiteral("说明.txt"), "txt"));
  }
  void cleanup() { m_install.reset(); }

  void listsWorkbooks() {
    TfrmQtXls w;
    w.show();
    QCOMPARE(items(child<QListWidget>(&w, "lstXls")),
             (QStringList{QStringLiteral("备份.xls.bak"), QStringLiteral("旧表.XLS"),
                          QStringLiteral("财务实用小表格.xlsx")}));
    QCOMPARE(child<QLabel>(&w, "Panel1")->text(), QStringLiteral("现有表( 共 3 张 )"));
  }

  void add_data() {
    QTest::addColumn<QString>("from");  // "outside" or "other"
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("count");
    QTest::newRow("from elsewhere") << "outside" << QStringLiteral("固定资产折旧.xlsx")
                                    << QStringLiteral("加入完毕！") << 4;
    QTest::newRow("from the folder itself")
        << "other" << QStringLiteral("旧表.XLS") << QStringLiteral("不能从本处选择！") << 3;
    QTest::newRow("name taken, other case") << "outside" << QStringLiteral("旧表.xls")
                                            << QStringLiteral("本系统中已存在同名文件，无法加入！") << 3;
  }
  void add() {
    QFETCH(QString, from);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, count);
    const QString path = from == QLatin1String("other") ? OtherDir + name : m_outside.filePath(name);
    if (from == QLatin1String("outside")) QVERIFY(makeWorkbook(path));
    ScriptedResponder r;
    r.answerPath(path);
    TfrmQtXls w;
    w.show();
    QTest::mouseClick(child<QPushButton>(&w, "btnAdd"), Qt::LeftButton);
    QCOMPARE(r.last(), message);
    auto* list = child<QListWidget>(&w, "lstXls");
    QCOMPARE(list->count(), count);
    QCOMPARE(HandyWorkbookNames(OtherDir).size(), count);
    if (count == 4) {
      QVERIFY(items(list).contains(name));
      QCOMPARE(child<QLabel>(&w, "Panel1")->text(), QStringLiteral("表格列表(共有 4 张)"));
    }
    // The workbook already there is untouched.
    QFile old(OtherDir + QStringLiteral("旧表.XLS"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
  }

  void remove_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
  }
  void remove() {
    QFETCH(bool, yes);
    ScriptedResponder r;
    TfrmQtXls w;
    w.show();
    auto* list = child<QListWidget>(&w, "lstXls");
    QTest::mouseClick(child<QPushButton>(&w, "btnDel"), Qt::LeftButton);
    QCOMPARE(r.last(), QStringLiteral("请先选择一张表。"));
    clickItem(list, QStringLiteral("旧表.XLS"));
    QCOMPARE(child<QLabel>(&w, "Panel2")->text(), QStringLiteral("旧表.XLS"));
    if (yes)
      r.answerYes();
    else
      r.answerNo();
    r.clear();
    QTest::mouseClick(child<QPushButton>(&w, "btnDel"), Qt::LeftButton);
    QCOMPARE(QFileInfo::exists(OtherDir + QStringLiteral("旧表.XLS")), !yes);
    QCOMPARE(list->count(), yes ? 2 : 3);
    QCOMPARE(r.last(), yes ? QStringLiteral("删除成功！") : QStringLiteral("确实要删除当前所选中的表格吗？"));
  }

  void sheetNames() {
    ScriptedResponder r;
    TfrmQtXls w;
    w.show();
    QTest::mouseClick(child<QPushButton>(&w, "btnOpen"), Qt::LeftButton);
    QCOMPARE(r.last(), QStringLiteral("请先选择一张具体的表。"));
    auto* box = child<QCheckBox>(&w, "chkDspSht");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    clickItem(child<QListWidget>(&w, "lstXls"), QStringLiteral("财务实用小表格.xlsx"));
    QCOMPARE(child<QPlainTextEdit>(&w, "Memo1")->toPlainText(),
             QStringLiteral("\n该表格中共有如下几个工作表：\n\n●Sheet1\n\n●Sheet2"));
    // A file that is no workbook gives the engine's reason, not a crash.
    clickItem(child<QListWidget>(&w, "lstXls"), QStringLiteral("备份.xls.bak"));
    QVERIFY(!child<QPlainTextEdit>(&w, "Memo1")->toPlainText().contains(QStringLiteral("●")));
    // The engine's reason is said in Chinese, with what to do about it.
    clickItem(child<QListWidget>(&w, "lstXls"), QStringLiteral("旧表.XLS"));
    QCOMPARE(
        child<QPlainTextEdit>(&w, "Memo1")->toPlainText(),
        QStringLiteral("不是工作簿文件：") + OtherDir + QStringLiteral("旧表.XLS") +
            QStringLiteral("\n请确认选择的是 Excel 工作簿：若它是其他格式的表格（如网页、文本），请在电子表格"
                           "程序中打开它，另存为 .xlsx 格式的工作簿，再选择另存的文件；若是损坏的工作簿，"
                           "请换用一份完好的副本。"));
  }
};

QTEST_MAIN(TstQtXls)
#include "tst_qtxls.moc"
