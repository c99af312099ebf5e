// The budget-line and budget-number dialogs, opened from voucher entry of a
// government-rules set: what each choice writes, the messages, the rights,
// the refusals, and the voucher entry shows afterwards.

#include <sqlite3.h>

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/db/Connection.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/vouchers/VoucherToolFixture.h"
#include "vouchers/BudgetEntries.h"
#include "vouchers/widgets/MyZfkjzd_gen.h"

using namespace pzsr;
using namespace tooltest;

namespace {

// "pzh kjdm jf df zdRen" of January 2026: an authorised quota received,
// goods paid from it, cash drawn (no rule fits), operating revenue.
const char* const kVouchers[] = {"1 1011 80000 0 甲", "1 400101 0 80000 甲", "2 500102 2600 0 甲",
                                 "2 1011 0 2600 甲",  "3 1001 3000 0 乙",    "3 1002 0 3000 乙",
                                 "4 1002 12000 0 乙", "4 4101 0 12000 乙"};

// The budget lines the shipped rules give them: "pzh kjdm jf df".
QStringList generated(const QList<int>& vouchers = {1, 2, 4}) {
  QStringList out;
  for (int n : vouchers) {
    if (n == 1) out << s("1 800101 80000.00 0.00") << s("1 60010102 0.00 80000.00");
    if (n == 2) out << s("2 720101010201 2600.00 0.00") << s("2 800101 0.00 2600.00");
    if (n == 4) out << s("4 800102 12000.00 0.00") << s("4 610102 0.00 12000.00");
  }
  return out;
}

const QString kHand = s("3 800102 3000.00 0.00");  // typed by hand into voucher 3

const QString kBusy = s("增加、修改凭证时不能操作该项！凭证保存后再操作。");
const QString kNote =
    s("\r\r注：由于预算号会随主号、凭证内容实时改变，且期末处理时会自动再次全面生成，\r"
      "　　故平时可以不用管、让其在期末处理时自动生成。");

QString rightsWithout(int id) {
  QString r(RightsCatalogueSize, QLatin1Char('1'));
  for (int i = 0; i < RightsCatalogue().size(); ++i)
    if (RightsCatalogue().at(i).id == id) r[i] = QLatin1Char('0');
  return PackRights(r);
}

// A government-rules set made as the wizard makes it, with the vouchers
// above; restored before each case.
class GovSet {
 public:
  bool make() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 12, 12));
    if (!m_install->isValid()) return false;
    StartOnInstallation(*m_install);
    NewAccountSet input = SeedSetInput(s("事业单位"), QStringLiteral("42222222"));
    input.dwmc = s("澄川市第一中学");
    input.zdbh = 41;
    input.zdLX = 1;
    input.systemEntry = s("41    政府会计制度");
    const CreateResult created = CreateAccountSet(input);
    if (created.outcome != CreateOutcome::Created) return false;
    db = created.dbname;
    QStringList sql;
    QHash<QString, int> order;
    for (const char* v : kVouchers) {
      const QStringList f = s(v).split(QLatin1Char(' '));
      sql << QStringLiteral(
                 "insert into pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, kjdm, jfJE, dfJE, zdRen) "
                 "values (2026, 1, 8, %1, %2, 1, '业务', '%3', %4, %5, '%6')")
                 .arg(f[0])
                 .arg(++order[f[0]])
                 .arg(f[1], f[2], f[3], f[4]);
    }
    if (!ExecSqlBatch(db, sql, {}, QStringLiteral("fixture failed"))) return false;
    m_backup = SysDataDir + QStringLiteral("gov.bak");
    return QFile::copy(SysDataDir + db, m_backup);
  }
  bool restore() {
    QFile::remove(SysDataDir + db);
    if (!QFile::copy(m_backup, SysDataDir + db)) return false;
    QFile(SysDataDir + db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return ExecSql(
        QStringLiteral("cwSys.mdb"),
        QStringLiteral("UPDATE ztGL SET jzYear = 2026, jzMonth = 1 WHERE dbname = ") + SqlQuoted(db));
  }
  void release() { m_install.reset(); }

  QString db;

 private:
  std::unique_ptr<InstallFixture> m_install;
  QString m_backup;
};

void sqliteExec(const QString& db, const QString& sql) {
  auto c = jetdb::Connection::open(DbFilePath(db), AccountSetDbPassword());
  char* error = nullptr;
  if (sqlite3_exec(c->handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    qWarning("%s", error);
    sqlite3_free(error);
  }
}

// What a dialog showed and whether it stayed open after 确定.
struct DialogRun {
  bool opened = false;
  bool stayedOpen = false;
  QList<int> defaults;
};

}  // namespace

class TstZfkjzdGen : public QObject {
  Q_OBJECT

  GovSet m_set;

  // Budget lines of January: "pzh kjdm jf df" by pzh, XhinPzh, id.
  QStringList budgetLines() {
    QStringList out;
    for (const QStringList& r :
         rows(m_set.db,
              QStringLiteral("select pzh, kjdm, jfJE, dfJE from pzGL where [year] = 2026 and [month] = 1 and "
                             "kjdm in (select dm from kjkmGL where lb > 6) order by pzh, XhinPzh, id")))
      out << QStringLiteral("%1 %2 %3 %4")
                 .arg(r[0], r[1])
                 .arg(r[2].toDouble(), 0, 'f', 2)
                 .arg(r[3].toDouble(), 0, 'f', 2);
    return out;
  }
  QStringList numbers() {
    QStringList out;
    for (const QStringList& r :
         rows(m_set.db, QStringLiteral("select distinct pzh, pzh2 from pzGL where "
                                       "[year] = 2026 and [month] = 1 order by pzh, pzh2")))
      out << r[0] + QLatin1Char('=') + r[1];
    return out;
  }
  // The account codes the entry grid shows.
  static QStringList gridCodes(TfrmPzSr& w) {
    QStringList out;
    for (int r = 1; r <= w.LineRows(); ++r)
      if (!w.StringGrid1->cell(ColKjdm, r).isEmpty()) out << w.StringGrid1->cell(ColKjdm, r);
    return out;
  }
  QStringList dbCodes(int pzh) {
    QStringList out;
    for (const QStringList& r : rows(m_set.db, QStringLiteral("select kjdm from pzGL where [year] = 2026 and "
                                                              "[month] = 1 and pzh = %1 order by XhInPzh, id")
                                                   .arg(pzh)))
      out << r[0];
    return out;
  }
  void generateMonthWithHandLine() {
    QCOMPARE(GenerateBudgetEntriesMonth(m_set.db, QStringLiteral("2026"), QStringLiteral("1"), false), 3);
    QVERIFY(
        ExecSql(m_set.db, s("insert into pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, jfJE, dfJE, "
                            "zdRen) values (2026, 1, 8, 3, 3, '手工', '800102', 3000, 0, '乙')")));
  }

  // Opens the budget-line dialog from the entry window, picks the options
  // (-1 leaves a group as it is) and presses 确定; 取消 when it stays open.
  DialogRun runLines(TfrmPzSr& w, int what, int del) {
    DialogRun run;
    onModal<TfrmZfkjzd_genYSFL>(&w, [&](TfrmZfkjzd_genYSFL* d) {
      run.opened = true;
      run.defaults = {d->rdoGrp1->itemIndex(), d->rdoGrp2->itemIndex()};
      if (what >= 0) clickRadio(d->rdoGrp1->button(what));
      if (del >= 0) clickRadio(d->rdoGrp2->button(del));
      click(d->btnYES);
      run.stayedOpen = d->isVisible();
      if (d->isVisible()) click(d->btnNO);
    });
    click(w.btnGenYsFL);
    return run;
  }
  DialogRun runNumbers(TfrmPzSr& w, int what) {
    DialogRun run;
    onModal<TfrmZfkjzd_genPzh2>(&w, [&](TfrmZfkjzd_genPzh2* d) {
      run.opened = true;
      run.defaults = {d->rdoGrp1->itemIndex()};
      if (what >= 0) clickRadio(d->rdoGrp1->button(what));
      click(d->btnYES);
      run.stayedOpen = d->isVisible();
      if (d->isVisible()) click(d->btnNO);
    });
    click(w.btnGenPzh2);
    return run;
  }

 private Q_SLOTS:
  void initTestCase() {
    ScriptedResponder r;
    InitRightsCatalogue();
    QVERIFY(m_set.make());
  }
  void init() {
    QVERIFY(m_set.restore());
    OperatorName = s("甲");
    OperatorRights.clear();
  }
  void cleanup() { OperatorRights.clear(); }
  void cleanupTestCase() { m_set.release(); }

  // Typical vouchers of a school typed through voucher entry on the set the
  // wizard made from system 41 with its template rules: a quota received, a
  // salary and goods paid from the zero-balance account, a non-fiscal
  // receipt, cash drawn, which needs no budget entry, then a salary with tax
  // and insurance withheld, goods bought with input VAT, and wages with
  // goods and services in one voucher. One month run gives each the budget
  // lines of the published parallel entries (the amount actually paid, one
  // line per expenditure class), and the vouchers with budget lines are
  // numbered 1..n.
  void typedVouchersGetTheirBudgetLines() {
    QVERIFY(!rows(m_set.db, QStringLiteral("select bh from pz2pzMcGL")).isEmpty());
    QVERIFY(!rows(m_set.db, QStringLiteral("select bh from pz2pzDyGL")).isEmpty());
    // Bank, quota and stock kept without journal or goods data, so no line
    // asks for it.
    QVERIFY(ExecSqlBatch(m_set.db,
                         {QStringLiteral("delete from pzGL"),
                          QStringLiteral("update kjkmGL set sx=0 where dm in ('1001','1002','1011','1302')")},
                         {}, {}));
    // The one-time tips were seen already.
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("IME_chn"),
                           QStringLiteral("0")));
    for (const char* tip : {"First_pz_use_calc", "First_pz_Add_kj", "First_pz_Add_fz", "First_pz_Add_je"})
      QVERIFY(
          IniWriteString(IniFileName(), QStringLiteral("First"), QLatin1String(tip), QStringLiteral("1")));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const auto key = [&](Qt::Key k) {
      QWidget* f = QApplication::focusWidget();
      QTest::keyClick(f ? f : &w, k);
      settle();
    };
    const auto type = [&](const QString& text) {
      QWidget* f = QApplication::focusWidget();
      QTest::keyClicks(f ? f : &w, text);
      settle();
    };
    // "code debit credit" per line, "-" for an empty amount.
    const QList<QStringList> vouchers{{"1011 80000 -", "400101 - 80000"},
                                      {"220101 5000 -", "1011 - 5000"},
                                      {"500102 2600 -", "1011 - 2600"},
                                      {"1002 12000 -", "4101 - 12000"},
                                      {"1001 3000 -", "1002 - 3000"},
                                      {"220101 10000 -", "220105 - 1000", "210207 - 500", "1011 - 8500"},
                                      {"1302 1000 -", "21010101 130 -", "1002 - 1130"},
                                      {"220101 6000 -", "500102 400 -", "1011 - 6400"}};
    for (const QStringList& v : vouchers) {
      r.clear();
      click(w.btnAdd1);
      for (int i = 0; i < 6 && QApplication::focusWidget() != w.StringGrid1 &&
                      !w.StringGrid1->isAncestorOf(QApplication::focusWidget());
           ++i)
        key(Qt::Key_Return);
      for (const QString& line : v) {
        const QStringList f = line.split(QLatin1Char(' '));
        type(QStringLiteral("school"));
        key(Qt::Key_Return);
        type(f[0]);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        if (f[1] != QLatin1String("-")) type(f[1]);
        key(Qt::Key_Return);
        if (f[2] != QLatin1String("-")) type(f[2]);
        key(Qt::Key_Return);
      }
      click(w.btnSave);
      QCOMPARE(r.shown(), QStringList{s("保存成功！")});
    }
    QCOMPARE(numbers(), (QStringList{"1=0", "2=0", "3=0", "4=0", "5=0", "6=0", "7=0", "8=0"}));

    r.clear();
    const DialogRun run = runLines(w, 1, -1);
    QVERIFY(run.opened);
    QVERIFY(!run.stayedOpen);
    QCOMPARE(r.shown(), QStringList{s("2026年1月共生成了预算分录数为：7")});
    QCOMPARE(
        budgetLines(),
        (QStringList{
            s("1 800101 80000.00 0.00"), s("1 60010102 0.00 80000.00"), s("2 720101010101 5000.00 0.00"),
            s("2 800101 0.00 5000.00"), s("3 720101010201 2600.00 0.00"), s("3 800101 0.00 2600.00"),
            s("4 800102 12000.00 0.00"), s("4 610102 0.00 12000.00"), s("6 720101010101 8500.00 0.00"),
            s("6 800101 0.00 8500.00"), s("7 720103010201 1130.00 0.00"), s("7 800102 0.00 1130.00"),
            s("8 720101010101 6000.00 0.00"), s("8 720101010201 400.00 0.00"), s("8 800101 0.00 6400.00")}));
    QCOMPARE(numbers(), (QStringList{"1=1", "2=2", "3=3", "4=4", "5=0", "6=5", "7=6", "8=7"}));
    // The financial lines stay as typed.
    QCOMPARE(rows(m_set.db, QStringLiteral("select count(*) from pzGL where bz is null or bz <> 'ys_auto'")),
             QList<QStringList>{{QStringLiteral("20")}});
  }

  // The shown voucher alone, with the defaults (no deletion): its lines
  // come in behind its own, the month is numbered and the entry window shows
  // the voucher again; a second default run adds a second set, a run that
  // deletes the generated lines first brings it back to one.
  void currentVoucher() {
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("2")));
    QVERIFY(w.pnl_zfkjzd->isVisible());
    DialogRun run = runLines(w, -1, -1);
    QVERIFY(run.opened);
    QCOMPARE(run.defaults, (QList<int>{0, 2}));
    QVERIFY(!run.stayedOpen);
    QCOMPARE(r.shown(), QStringList{s("2026年1月2号凭证对应的预算分录已生成！")});
    QCOMPARE(budgetLines(), generated({2}));
    QCOMPARE(numbers(), (QStringList{s("1=0"), s("2=1"), s("3=0"), s("4=0")}));
    QCOMPARE(gridCodes(w), dbCodes(2));
    QCOMPARE(gridCodes(w).size(), 4);
    QCOMPARE(w.lblPzh2->text(), QStringLiteral("1"));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("2"));

    runLines(w, -1, -1);
    QCOMPARE(budgetLines(), generated({2}) + generated({2}));
    QCOMPARE(gridCodes(w).size(), 6);
    for (int del : {1, 0, 1}) {
      r.clear();
      runLines(w, -1, del);
      QCOMPARE(r.shown(), QStringList{s("2026年1月2号凭证对应的预算分录已生成！")});
      QCOMPARE(budgetLines(), generated({2}));
      QCOMPARE(gridCodes(w), dbCodes(2));
    }
  }

  // A rule whose budget account is no longer a leaf (60010102 got a
  // sub-account) is refused by the month's generation, named with its
  // account; nothing is written, the earlier lines stay.
  void ruleOnAParentWritesNothing() {
    generateMonthWithHandLine();
    const QStringList before = budgetLines();
    QVERIFY(ExecSqlBatch(m_set.db,
                         {s("insert into kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) values "
                            "('6001010201', '甲', 4, True, 13, 1, 0, False)"),
                          s("update kjkmGL set mj=False where dm='60010102'")},
                         {}, QStringLiteral("fixture failed")));
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
    const DialogRun run = runLines(w, 1, 1);
    QVERIFY(run.opened);
    QCOMPARE(r.shown().size(), 1);
    QCOMPARE(r.shown().value(0), s("2026年1月的预算分录没有生成（也没有删除任何分录），因为以下匹配规则的预算"
                                   "科目不是末级科目或已不存在：\n\n"
                                   "规则[收到财政授权支付额度]（编号 1）：科目 60010102 不是末级科目\n\n"
                                   "请到[设置规则]中把这些规则的科目改为末级科目后再生成。"));
    QCOMPARE(budgetLines(), before);
  }

  // Regenerating the shown voucher with either deletion option takes only
  // its own generated lines away: the month's other generated lines and the
  // lines typed by hand (in it too) stay, and no message speaks of the
  // month's deletion.
  void currentVoucherKeepsMonth_data() {
    QTest::addColumn<int>("del");
    QTest::newRow("all of the month asked") << 0;
    QTest::newRow("generated asked") << 1;
  }
  void currentVoucherKeepsMonth() {
    QFETCH(int, del);
    generateMonthWithHandLine();
    QVERIFY(
        ExecSql(m_set.db, s("insert into pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, jfJE, dfJE, "
                            "zdRen) values (2026, 1, 8, 4, 9, '手工', '6101', 0, 5, '乙')")));
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("4")));
    for (int round = 0; round < 2; ++round) {
      r.clear();
      runLines(w, 0, del);
      QCOMPARE(r.shown(), QStringList{s("2026年1月4号凭证对应的预算分录已生成！")});
      QCOMPARE(budgetLines(),
               generated({1, 2}) + QStringList{kHand} + generated({4}) + QStringList{s("4 6101 0.00 5.00")});
      QCOMPARE(numbers(), (QStringList{s("1=1"), s("2=2"), s("3=3"), s("4=4")}));
      QCOMPARE(gridCodes(w), dbCodes(4));
    }
  }

  // The whole month with each deletion option, after an earlier run and a
  // budget line typed by hand into voucher 3.
  void wholeMonth_data() {
    QTest::addColumn<int>("del");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("numbered");
    const QString count = s("2026年1月共生成了预算分录数为：3");
    QTest::newRow("delete all") << 0 << QStringList{s("2026年1月的预算分录（全部）删除完毕！"), count}
                                << generated() << QStringList{s("1=1"), s("2=2"), s("3=0"), s("4=3")};
    QTest::newRow("delete generated")
        << 1 << QStringList{s("2026年1月的预算分录（仅删除自动生成的）删除完毕！"), count}
        << (generated({1, 2}) + QStringList{kHand} + generated({4}))
        << QStringList{s("1=1"), s("2=2"), s("3=3"), s("4=4")};
    QTest::newRow("no deletion") << 2 << QStringList{count}
                                 << (generated({1}) + generated({1}) + generated({2}) + generated({2}) +
                                     QStringList{kHand} + generated({4}) + generated({4}))
                                 << QStringList{s("1=1"), s("2=2"), s("3=3"), s("4=4")};
  }
  void wholeMonth() {
    QFETCH(int, del);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, numbered);
    generateMonthWithHandLine();
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
    const DialogRun run = runLines(w, 1, del);
    QVERIFY(!run.stayedOpen);
    QCOMPARE(r.shown(), messages);
    QCOMPARE(budgetLines(), lines);
    QCOMPARE(numbers(), numbered);
    QCOMPARE(gridCodes(w), dbCodes(1));
    QCOMPARE(w.lblPzh2->text(), QStringLiteral("1"));
  }

  // 不生成 with 本月全部删除 only deletes, and the month is renumbered.
  void deleteOnly() {
    generateMonthWithHandLine();
    QVERIFY(NumberBudgetVouchersMonth(m_set.db, QStringLiteral("2026"), QStringLiteral("1"), false));
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("2")));
    QCOMPARE(w.lblPzh2->text(), QStringLiteral("2"));
    runLines(w, 2, 0);
    QCOMPARE(r.shown(), QStringList{s("2026年1月的预算分录（全部）删除完毕！")});
    QCOMPARE(budgetLines(), QStringList());
    QCOMPARE(numbers(), (QStringList{s("1=0"), s("2=0"), s("3=0"), s("4=0")}));
    QCOMPARE(gridCodes(w), (QStringList{s("500102"), s("1011")}));
    QCOMPARE(w.lblPzh2->text(), QStringLiteral("0"));
  }

  // A deletion the database refuses is reported, nothing is generated or
  // renumbered, the dialog stays open and 取消 leaves the voucher as shown.
  void failedDeletion_data() {
    QTest::addColumn<int>("what");
    QTest::addColumn<int>("del");
    QTest::newRow("month") << 1 << 0;
    QTest::newRow("shown voucher") << 0 << 1;
    QTest::newRow("deletion only") << 2 << 1;
  }
  void failedDeletion() {
    QFETCH(int, what);
    QFETCH(int, del);
    generateMonthWithHandLine();
    sqliteExec(m_set.db, QStringLiteral("create trigger no_delete before delete on pzGL begin select "
                                        "raise(abort, 'locked'); end;"));
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
    const QStringList before = budgetLines();
    const DialogRun run = runLines(w, what, del);
    QVERIFY(run.stayedOpen);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY2(r.last().startsWith(s("2026年1月的预算分录删除失败")), qPrintable(r.last()));
    QCOMPARE(budgetLines(), before);
    QCOMPARE(numbers(), (QStringList{s("1=0"), s("2=0"), s("3=0"), s("4=0")}));
    QCOMPARE(gridCodes(w), dbCodes(1));
  }

  // Budget numbers of the month 1..n in voucher order, or of the shown
  // voucher among the present ones; the entry window shows the new number.
  void numbering_data() {
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("numbered");
    QTest::newRow("shown voucher") << -1 << s("2026年1月4号凭证对应的预算号为：3号，已生成完毕！") + kNote
                                   << QStringList{s("1=0"), s("2=0"), s("3=0"), s("4=3")};
    QTest::newRow("month") << 1 << s("2026年1月的预算号生成完毕！") + kNote
                           << QStringList{s("1=1"), s("2=2"), s("3=0"), s("4=3")};
  }
  void numbering() {
    QFETCH(int, what);
    QFETCH(QString, message);
    QFETCH(QStringList, numbered);
    QCOMPARE(GenerateBudgetEntriesMonth(m_set.db, QStringLiteral("2026"), QStringLiteral("1"), false), 3);
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("4")));
    QCOMPARE(w.lblPzh2->text(), QStringLiteral("0"));
    const DialogRun run = runNumbers(w, what);
    QCOMPARE(run.defaults, QList<int>{0});
    QVERIFY(!run.stayedOpen);
    QCOMPARE(r.shown(), QStringList{message});
    QCOMPARE(numbers(), numbered);
    QCOMPARE(w.lblPzh2->text(), QStringLiteral("3"));
  }

  // Numbers and generated lines are written into the vouchers: 甲 needs the
  // right to change his own vouchers and, where the run reaches them, 乙's,
  // in an open or a closed month. A refusal leaves the dialog open and
  // writes nothing.
  void rights_data() {
    QTest::addColumn<bool>("lines");  // the budget-line dialog, else numbering
    QTest::addColumn<int>("what");
    QTest::addColumn<int>("refused");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("number month, others' refused") << false << 1 << 60 << false << false;
    QTest::newRow("number month, own refused") << false << 1 << 58 << false << false;
    QTest::newRow("number own voucher, others' refused") << false << 0 << 60 << false << true;
    QTest::newRow("number month, closed, others' closed refused") << false << 1 << 61 << true << false;
    QTest::newRow("number month, closed, open right refused") << false << 1 << 60 << true << true;
    QTest::newRow("lines of own voucher, others' refused") << true << 0 << 60 << false << false;
    QTest::newRow("lines of the month, closed refused") << true << 1 << 59 << true << false;
    QTest::newRow("lines of the month, open") << true << 1 << 59 << false << true;
  }
  void rights() {
    QFETCH(bool, lines);
    QFETCH(int, what);
    QFETCH(int, refused);
    QFETCH(bool, closed);
    QFETCH(bool, allowed);
    if (!lines)
      QCOMPARE(GenerateBudgetEntriesMonth(m_set.db, QStringLiteral("2026"), QStringLiteral("1"), false), 3);
    if (closed)
      QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                      QStringLiteral("UPDATE ztGL SET jzMonth = 2 WHERE dbname = ") + SqlQuoted(m_set.db)));
    OperatorRights = rightsWithout(refused);
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
    const QStringList beforeLines = budgetLines();
    const QStringList beforeNumbers = numbers();
    const DialogRun run = lines ? runLines(w, what, -1) : runNumbers(w, what);
    QVERIFY(run.opened);
    QCOMPARE(run.stayedOpen, !allowed);
    if (!allowed) {
      QCOMPARE(r.shown(), QStringList{RightsRefusalMessage(OperatorRights, 50, refused)});
      QCOMPARE(budgetLines(), beforeLines);
      QCOMPARE(numbers(), beforeNumbers);
    } else {
      QVERIFY(numbers() != beforeNumbers);
    }
  }

  // Neither dialog opens while a voucher is added or modified, and the
  // budget-line dialog needs right 62.
  void refused_data() {
    QTest::addColumn<bool>("lines");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("refused");
    QTest::newRow("lines, adding") << true << int(TfrmPzSr::StateAdd) << 0;
    QTest::newRow("lines, modifying") << true << int(TfrmPzSr::StateModify) << 0;
    QTest::newRow("numbers, adding") << false << int(TfrmPzSr::StateAdd) << 0;
    QTest::newRow("lines without right 62") << true << int(TfrmPzSr::StateBrowse) << 62;
    QTest::newRow("numbers without right 62") << false << int(TfrmPzSr::StateBrowse) << 62;
  }
  void refused() {
    QFETCH(bool, lines);
    QFETCH(int, state);
    QFETCH(int, refused);
    if (refused) OperatorRights = rightsWithout(refused);
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("4")));  // the last: 新增 asks nothing
    if (state == TfrmPzSr::StateModify) {
      click(w.btnModi);
      QCOMPARE(w.EntryState, int(TfrmPzSr::StateModify));
    } else if (state == TfrmPzSr::StateAdd) {
      click(w.btnAdd1);
      QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
    }
    r.clear();
    const DialogRun run = lines ? runLines(w, -1, -1) : runNumbers(w, -1);
    const bool opens = state == TfrmPzSr::StateBrowse && !(lines && refused == 62);
    QCOMPARE(run.opened, opens);
    if (state != TfrmPzSr::StateBrowse)
      QCOMPARE(r.shown(), QStringList{kBusy});
    else if (lines)
      QCOMPARE(r.shown(), QStringList{RightsRefusalMessage(OperatorRights, 50, 62)});
    if (!opens) QCOMPARE(budgetLines(), QStringList());
  }

  // 取消 writes nothing and leaves the voucher as shown.
  void cancel() {
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
    bool closed = false;
    onModal<TfrmZfkjzd_genYSFL>(&w, [&](TfrmZfkjzd_genYSFL* d) {
      clickRadio(d->rdoGrp1->button(1));
      click(d->btnNO);
      closed = !d->isVisible();
    });
    click(w.btnGenYsFL);
    QVERIFY(closed);
    QVERIFY(r.shown().isEmpty());
    QCOMPARE(budgetLines(), QStringList());
    QCOMPARE(gridCodes(w), dbCodes(1));
  }
};

QTEST_MAIN(TstZfkjzdGen)
#include "tst_zfkjzd_gen.moc"
