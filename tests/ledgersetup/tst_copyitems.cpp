// Copying auxiliary items from another account set: which items come over
// (same class and exact name skipped, only those with a balance at a month's
// end when asked), what they carry, the reservation to an account the target
// lacks, a failure that must leave the target as it was, and the dialog's
// refusals and field checks.

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "accountsets/SystemDbSource.h"
#include "foundation/MyDBUtils.h"
#include "ledgersetup/FzCopyItems.h"
#include "ledgersetup/MyJcFz2FrmQtZT.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"

namespace {

const QString kSource = QStringLiteral("cw2.mdb");
const QString kTarget = QStringLiteral("cw1.mdb");
const char* const kColumns = "bh mc sx wbMC dwmc tel flMc f_y1 f_m1 f_per_per f_kjdm f_resi_v";

// Another set from the template, filled from a fixture file.
bool MakeSet(const QString& dbName, const QString& fixture) {
  if (!QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + dbName)) return false;
  QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/accountsets/") + fixture);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QList<SourceStep> steps;
  QString error;
  if (!ParseSqlSource(QString::fromUtf8(f.readAll()), &steps, &error)) return false;
  QStringList statements;
  for (const SourceStep& s : steps)
    if (s.kind == SourceStep::Statement) statements << s.sql;
  return ExecSqlBatch(dbName, statements, {}, QStringLiteral("fixture failed"));
}

QStringList targetItems() {
  return QueryRows(kTarget, QStringLiteral("select * from fzkmGL where id > 2 order by id"),
                   Columns(kColumns));
}

void refuseInserts(int bh) {
  DbConnection c;
  QVERIFY(OpenDbConnection(c, kTarget));
  const QByteArray sql = QStringLiteral(
                             "CREATE TRIGGER refuse_items BEFORE INSERT ON fzkmGL WHEN NEW.bh = %1 "
                             "BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                             .arg(bh)
                             .toUtf8();
  QCOMPARE(sqlite3_exec(c->handle(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
  CloseDbConnection(c, true);
}

const QString kJia = QStringLiteral("7|甲公司|0|-|-|123|1122|0|0|0|-|0");
const QString kYi = QStringLiteral("7|乙公司|0|-|-|-||0|0|0|-|0");
const QString kOther = QStringLiteral("7|其它|0|-|-|-|-|0|0|0|-|0");
const QString kLathe = QStringLiteral("13|车床|0|-|台|-|-|2024|3|12.5|6602|100");
const QString kDollar = QStringLiteral("1|美元户|1|美元|-|-|-|0|0|0|-|0");
const QString kAbc = QStringLiteral("7|ABC|0|-|-|-|-|0|0|0|-|0");
const QString kSteel = QStringLiteral("3|钢材|0|-|吨|-|-|0|0|0|-|0");

}  // namespace

class TstCopyItems : public QObject {
  Q_OBJECT

  std::unique_ptr<TemplateSetFixture> m_set;

  ScriptedResponder& responder() { return m_set->responder(); }

 private Q_SLOTS:
  void init() {
    m_set = std::make_unique<TemplateSetFixture>(QStringList{QStringLiteral("copytarget.sql")});
    QVERIFY(m_set->isValid());
    QVERIFY(MakeSet(kSource, QStringLiteral("copysource.sql")));
  }
  void cleanup() {
    QVERIFY2(responder().unexpected().isEmpty(),
             qPrintable(responder().unexpected().join(QLatin1Char('\n'))));
    m_set.reset();
  }

  // Which items come over, in the source's order, and what they hold.
  void copies_data() {
    QTest::addColumn<bool>("onlyWithBalance");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("all") << false << 0 << 0 << QStringList{kOther, kJia, kYi, kLathe, kDollar, kAbc, kSteel};
    QTest::newRow("balance at the end of December") << true << 2024 << 12 << QStringList{kJia, kYi, kSteel};
    QTest::newRow("balance at the end of November") << true << 2024 << 11 << QStringList{kJia, kSteel};
    QTest::newRow("balance in a year without rows") << true << 2023 << 12 << QStringList();
  }
  void copies() {
    QFETCH(bool, onlyWithBalance);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QStringList, rows);
    QList<int> steps;
    const FzCopyResult r = CopyAuxItems({kSource, kTarget, onlyWithBalance, year, month},
                                        [&steps](int done, int total) { steps << done << total; });
    QVERIFY(r.ok);
    QCOMPARE(r.copied, int(rows.size()));
    QCOMPARE(targetItems(), rows);
    QCOMPARE(steps.size(), 16);
    QCOMPARE(steps.mid(14), (QList<int>{8, 8}));
    // New ids after the target's own; py and wb come along.
    if (!rows.isEmpty())
      QCOMPARE(
          QueryRows(kTarget, QStringLiteral("select id,py from fzkmGL where mc='钢材'"), Columns("id py")),
          QStringList{QString::number(2 + rows.size()) + QStringLiteral("|gc")});
    // The source is only read.
    QCOMPARE(QueryRows(kSource, QStringLiteral("select count(*) as n from fzkmGL"), Columns("n")),
             QStringList{"8"});
  }

  // A failing item undoes the items appended before it.
  void failureLeavesTheTargetAsItWas() {
    refuseInserts(1);
    const FzCopyResult r = CopyAuxItems({kSource, kTarget, false, 0, 0});
    QVERIFY(!r.ok);
    QCOMPARE(r.copied, 0);
    QVERIFY(r.error.contains(QStringLiteral("refused by test")));
    QCOMPARE(targetItems(), QStringList());
  }
};

// The dialog driven as a user does.
class TstCopyItemsWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<TemplateSetFixture> m_set;
  std::unique_ptr<TfrmJcFz2FrmQtZT> m_w;

  ScriptedResponder& responder() { return m_set->responder(); }

  void open() {
    CopyItemsTargetDbName = kTarget;
    m_w = std::make_unique<TfrmJcFz2FrmQtZT>();
    m_w->SetTargetSetName(QStringLiteral("目标账套"));
    m_w->show();
    QApplication::setActiveWindow(m_w.get());
  }

  // Picks a set in the list with the keyboard.
  void choose(const QString& name) {
    auto* combo = child<QComboBox>(m_w.get(), "cmbZT_frm");
    QTest::mouseClick(combo, Qt::LeftButton);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != name; ++i)
      QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), name);
  }

  void type(const char* field, const QString& text) {
    auto* e = child<QLineEdit>(m_w.get(), field);
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClicks(e, text);
  }

  void ok() { QTest::mouseClick(child<QPushButton>(m_w.get(), "btnYES"), Qt::LeftButton); }

 private Q_SLOTS:
  void init() {
    m_set = std::make_unique<TemplateSetFixture>(QStringList{QStringLiteral("copytarget.sql")});
    QVERIFY(m_set->isValid());
    QVERIFY(MakeSet(kSource, QStringLiteral("copysource.sql")));
    QVERIFY(ExecSqlBatch(
        QStringLiteral("cwSys.mdb"),
        {QStringLiteral(
             "insert into ztGL (mc, xh, dbname, IsSelect, pause) values ('目标账套', '1', 'cw1.mdb', "
             "False, False)"),
         QStringLiteral(
             "insert into ztGL (mc, xh, dbname, IsSelect, pause) values ('来源账套', '2', ' cw2.mdb ', "
             "False, False)"),
         QStringLiteral(
             "insert into ztGL (mc, xh, dbname, IsSelect, pause) values ('缺文件账套', '3', 'cw9.mdb', "
             "False, False)")},
        {}, QStringLiteral("fixture failed")));
  }
  void cleanup() {
    m_w.reset();
    QVERIFY2(responder().unexpected().isEmpty(),
             qPrintable(responder().unexpected().join(QLatin1Char('\n'))));
    m_set.reset();
  }

  void opens() {
    open();
    QVERIFY(m_w->windowTitle().endsWith(QStringLiteral("从其他账套导入辅助科目")));
    QCOMPARE(child<QComboBox>(m_w.get(), "cmbZT_frm")->count(), 3);
    QVERIFY(child<QCheckBox>(m_w.get(), "chkHaveYE_frm")->isChecked());
    QCOMPARE(CopyItemsDone, false);
  }

  void refusals_data() {
    QTest::addColumn<QString>("set");  // "" none chosen
    QTest::addColumn<bool>("untick");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("message");
    QTest::newRow("no set") << "" << false << "2024"
                            << "12"
                            << "请先选择一个有效的账套！";
    QTest::newRow("missing file") << "缺文件账套" << false << "2024"
                                  << "12"
                                  << "请先选择一个有效的账套！";
    QTest::newRow("itself") << "目标账套" << false << "2024"
                            << "12"
                            << "不能选择自身账套！";
    QTest::newRow("no year") << "来源账套" << false << ""
                             << "12"
                             << "请输入年、月";
    QTest::newRow("no month") << "来源账套" << false << "2024"
                              << ""
                              << "请输入年、月";
    QTest::newRow("no month needed") << "来源账套" << true << ""
                                     << ""
                                     << "导入完毕！ 共导入 [ 7 ] 个辅助科目";
  }
  void refusals() {
    QFETCH(QString, set);
    QFETCH(bool, untick);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, message);
    open();
    if (!set.isEmpty()) choose(set);
    if (untick)
      QTest::mouseClick(child<QCheckBox>(m_w.get(), "chkHaveYE_frm"), Qt::LeftButton, {}, QPoint(8, 8));
    if (!year.isEmpty()) type("edtY", year);
    if (!month.isEmpty()) type("edtM", month);
    responder().clear();
    ok();
    QCOMPARE(responder().last(), message);
    const bool ran = message.startsWith(QStringLiteral("导入完毕"));
    QCOMPARE(CopyItemsDone, ran);
    QCOMPARE(child<QPushButton>(m_w.get(), "btnYES")->isEnabled(), !ran);
    QCOMPARE(targetItems().size(), ran ? 7 : 0);
  }

  void runOnce() {
    open();
    choose(QStringLiteral("来源账套"));
    type("edtY", QStringLiteral("2024"));
    type("edtM", QStringLiteral("12"));
    ok();
    QCOMPARE(responder().shown(), QStringList{QStringLiteral("导入完毕！ 共导入 [ 3 ] 个辅助科目")});
    auto* bar = child<QProgressBar>(m_w.get(), "ProgressBar1");
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 100);
    QVERIFY(CopyItemsDone);
    QCOMPARE(targetItems(), (QStringList{kJia, kYi, kSteel}));
  }

  void failureIsReported() {
    refuseInserts(3);
    open();
    choose(QStringLiteral("来源账套"));
    type("edtY", QStringLiteral("2024"));
    type("edtM", QStringLiteral("12"));
    ok();
    QCOMPARE(responder().shown().size(), 1);
    QVERIFY(responder().last().startsWith(QStringLiteral("●错误信息：")));
    QVERIFY(responder().last().contains(QStringLiteral("refused by test")));
    QCOMPARE(targetItems(), QStringList());
  }

  // Digits only; a year of other than 4 digits or a month outside 1..12
  // keeps the focus in its field.
  void fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("year") << "edtY"
                          << "2024"
                          << "2024" << false;
    QTest::newRow("short year") << "edtY"
                                << "24"
                                << "24" << true;
    QTest::newRow("letters") << "edtY"
                             << "2a0b24"
                             << "2024" << false;
    QTest::newRow("month") << "edtM"
                           << "12"
                           << "12" << false;
    QTest::newRow("month 13") << "edtM"
                              << "13"
                              << "13" << true;
    QTest::newRow("month 0") << "edtM"
                             << "0"
                             << "0" << true;
  }
  void fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    open();
    auto* e = child<QLineEdit>(m_w.get(), field.toLatin1().constData());
    type(field.toLatin1().constData(), typed);
    QCOMPARE(e->text(), text);
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(responder().shown().size(), refused ? 1 : 0);
    if (refused) {
      QVERIFY(responder().last().contains(field == QStringLiteral("edtY") ? QStringLiteral("[ 年 ]")
                                                                          : QStringLiteral("[ 月 ]")));
      QCOMPARE(QApplication::focusWidget(), e);
    } else {
      QVERIFY(QApplication::focusWidget() != e);
    }
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int status = 0;
  {
    TstCopyItems t;
    status |= QTest::qExec(&t, argc, argv);
  }
  {
    TstCopyItemsWindow t;
    status |= QTest::qExec(&t, argc, argv);
  }
  return status;
}

#include "tst_copyitems.moc"
