// The account-set status view: what it shows of a set and which set it
// preselects.

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "accountsets/MyScZt.h"
#include "tests/accountsets/MaintFixture.h"
#include "tests/support/InstallFixture.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

}  // namespace

class TstScZt : public QObject {
  Q_OBJECT

  std::unique_ptr<MaintFixture> m_fx;

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<MaintFixture>(QStringList{s("甲公司账套"), s("乙公司账套"), s("丙公司账套")});
    QVERIFY(m_fx->isValid());
  }
  void init() { QVERIFY(m_fx->restore()); }
  void cleanupTestCase() { m_fx.reset(); }

  void showsTheSet_data() {
    QTest::addColumn<QString>("eMail");
    QTest::addColumn<QString>("system");
    QTest::newRow("with a system") << s("ZD=51    小企业会计准则")
                                   << s(" 所用制度：【51    小企业会计准则】");
    QTest::newRow("made without one") << s("ZD=( 不选择 )") << s(" 所用制度：【( 不选择 )】");
    QTest::newRow("unknown") << s("zd51") << s(" 所用制度：【未知】");
  }
  void showsTheSet() {
    QFETCH(QString, eMail);
    QFETCH(QString, system);
    QVERIFY(
        ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET eMail=%1, bbMode=82, pause=True, TID='9133', "
                                             "bbXls='other.xlsx' WHERE id=2")
                                  .arg(SqlQuoted(eMail))));
    QFile::remove(SysDataDir + s("报表定义_帐套2.xlsx"));
    ScriptedResponder r;
    TfrmScZt w;
    w.show();
    QCOMPARE(w.pnlZT->text(), s("现有账套( 共 3 个)"));
    QVERIFY(!w.pnlZT_filter->isVisible());
    const auto item = w.lstZT->findItems(s("乙公司账套"), Qt::MatchExactly).first();
    QTest::mouseClick(w.lstZT->viewport(), Qt::LeftButton, {}, w.lstZT->visualItemRect(item).center());
    const QStringList memo = w.Memo1->toPlainText().split('\n');
    QCOMPARE(memo.value(1), s(" 账套名称：乙公司账套"));
    QCOMPARE(memo.value(6), system);
    QCOMPARE(memo.value(7), s(" 数据库名：") + SysDataDir + "cw2.mdb");
    QCOMPARE(memo.value(8), s("             [该文件存在]"));
    QCOMPARE(memo.value(9), s(" 报表定义：") + SysDataDir + s("报表定义_帐套2.xlsx"));
    QCOMPARE(memo.value(10), s("             [该文件不存在]"));
    QCOMPARE(memo.value(11), s(" 账套状态：暂停"));
    QCOMPARE(memo.value(12), s("             [ver：bbMode=82]"));
    QCOMPARE(memo.value(14), s(" 纳税人识别号：9133"));
    QCOMPARE(memo.last(), s(" 备    注："));
    QVERIFY(r.shown().isEmpty());
  }

  // The default set is chosen at opening wherever it stands, the first
  // place included; a missing file is reported.
  void preselectsTheDefault_data() {
    QTest::addColumn<int>("id");
    QTest::newRow("first") << 1;
    QTest::newRow("third") << 3;
  }
  void preselectsTheDefault() {
    QFETCH(int, id);
    QVERIFY(ExecSql(SystemDbFile,
                    QStringLiteral("UPDATE ztGL SET fax='default' WHERE id=") + QString::number(id)));
    ScriptedResponder r;
    TfrmScZt w;
    w.show();
    QCOMPARE(w.lstZT->currentRow(), id - 1);
    QVERIFY(w.Memo1->toPlainText().contains(QStringLiteral("cw%1.mdb").arg(id)));
  }

  void missingFileReported() {
    QVERIFY(QFile::remove(SysDataDir + QStringLiteral("cw3.mdb")));
    ScriptedResponder r;
    TfrmScZt w;
    w.show();
    const auto item = w.lstZT->item(2);
    QTest::mouseClick(w.lstZT->viewport(), Qt::LeftButton, {}, w.lstZT->visualItemRect(item).center());
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(w.Memo1->toPlainText().contains(s("[该文件不存在]")));
  }
};

QTEST_MAIN(TstScZt)
#include "tst_sczt.moc"
