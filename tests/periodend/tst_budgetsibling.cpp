// A further sub-account of a government set added in the chart window beside
// a sibling the budget rules name: the rules that match the sibling match
// it too, so voucher entry's 生成 gives its payments their budget lines;
// a payment on a sub-account no rule names, beside ones the rules name, is
// told instead of passed over.

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/vouchers/VoucherToolFixture.h"
#include "vouchers/widgets/MyZfkjzd_gen.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// One voucher of January: amount debited to one account, credited to the
// other.
void book(const QString& db, int pzh, const QString& debit, const QString& credit, const QString& amount) {
  QVERIFY(ExecSqlBatch(
      db,
      {s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) VALUES "
         "(2026,1,10,%1,1,'业务','%2',0,%3,0,False,'张会计')")
           .arg(pzh)
           .arg(debit, amount),
       s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) VALUES "
         "(2026,1,10,%1,2,'业务','%2',0,0,%3,False,'张会计')")
           .arg(pzh)
           .arg(credit, amount)},
      {}, s("fixture failed")));
}

// The month's budget lines as "pzh kjdm jf df".
QStringList budgetLines(const QString& db) {
  QStringList out;
  for (const QStringList& r : tooltest::rows(
           db,
           QStringLiteral("select pzh, kjdm, jfJE, dfJE from pzGL where [year] = 2026 and [month] = 1 and "
                          "kjdm in (select dm from kjkmGL where lb > 6) order by pzh, XhinPzh, id")))
    out << QStringLiteral("%1 %2 %3 %4")
               .arg(r[0], r[1])
               .arg(r[2].toDouble(), 0, 'f', 2)
               .arg(r[3].toDouble(), 0, 'f', 2);
  return out;
}

// 生成 in voucher entry for the whole month, nothing deleted first.
void generateMonth() {
  TfrmPzSr w;
  QVERIFY(tooltest::showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
  bool opened = false;
  onModal<TfrmZfkjzd_genYSFL>(&w, [&](TfrmZfkjzd_genYSFL* d) {
    opened = true;
    tooltest::clickRadio(d->rdoGrp1->button(1));
    tooltest::click(d->btnYES);
    if (d->isVisible()) tooltest::click(d->btnNO);
  });
  tooltest::click(w.btnGenYsFL);
  QVERIFY(opened);
}

}  // namespace

class TstBudgetSibling : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    NewAccountSet input = SeedSetInput(s("事业单位"), QStringLiteral("42222222"));
    input.zdbh = 41;
    input.zdLX = 1;
    input.systemEntry = s("41    政府会计制度");
    m_db = MakePeriodEndSetFrom(*m_install, input);
    QVERIFY(!m_db.isEmpty());
    OperatorName = s("张会计");
    OperatorRights.clear();
  }
  void cleanup() { m_install.reset(); }

  // System 41: 其他商品和服务费用 added under 业务活动费用 beside 商品和服务费用
  // (500102), whose rules the question names. January pays 200.00 on
  // 500102 and 300.00 on the new 500110 from the bank, each its own
  // voucher: both get 事业支出 (720103010201) on the debit and 货币资金
  // (800102) on the credit, 500.00 in all; 对企业补助费用 (500104), which no
  // rule names though the rules name its siblings, paid 150.00 from the
  // bank, is named; depreciation (500105 against 1602) is no payment and is
  // left alone.
  void furtherSubAccountGetsItsSiblingsBudgetLines() {
    ScriptedResponder r;
    chartsteps::SiblingAsked asked;
    QCOMPARE(chartsteps::addChild(QStringLiteral("5001"), s("其他商品和服务费用"), QStringLiteral("500102"),
                                  &asked),
             QStringLiteral("500110"));
    QCOMPARE(r.shown(), QStringList{s("增加成功！")});
    QVERIFY2(asked.places.contains(s("预算分录规则【银行存款支付业务活动商品和服务费用】")),
             qPrintable(asked.places));

    book(m_db, 1, QStringLiteral("500102"), QStringLiteral("1002"), QStringLiteral("200.00"));
    book(m_db, 2, QStringLiteral("500110"), QStringLiteral("1002"), QStringLiteral("300.00"));
    book(m_db, 3, QStringLiteral("500104"), QStringLiteral("1002"), QStringLiteral("150.00"));
    book(m_db, 4, QStringLiteral("500105"), QStringLiteral("1602"), QStringLiteral("80.00"));
    r.clear();
    generateMonth();
    QCOMPARE(r.shown().value(0), s("2026年1月共生成了预算分录数为：2"));
    QCOMPARE(r.shown().value(1),
             s("2026年1月以下凭证中的科目没有匹配规则（其同级科目有匹配规则），未生成预算分录：\n\n"
               "3号凭证：500104\n\n"
               "请在[设置规则]中增加相应的规则，或手工录入预算分录；不需要预算分录的可不必理会。"));
    QCOMPARE(r.shown().size(), 2);
    QCOMPARE(budgetLines(m_db), (QStringList{s("1 720103010201 200.00 0.00"), s("1 800102 0.00 200.00"),
                                             s("2 720103010201 300.00 0.00"), s("2 800102 0.00 300.00")}));
  }

  // The same beside a 商品和服务费用 whose equivalent-account group has no
  // free place: the rules whose financial account it is cannot take the
  // new account, so the question does not name them (only those whose
  // amount sources take it), and the 300.00 paid on it is told at 生成
  // instead of passed over.
  void fullGroupIsToldInstead() {
    QVERIFY(ExecSql(m_db, s("INSERT INTO pz2pzKmGL (LB,kjdm1,kjdm2,kjdm3,kjdm4,kjdm5,kjdm6) VALUES "
                            "('1','500102','4601','4602','4603','4604','4605')")));
    ScriptedResponder r;
    chartsteps::SiblingAsked asked;
    QCOMPARE(chartsteps::addChild(QStringLiteral("5001"), s("其他商品和服务费用"), QStringLiteral("500102"),
                                  &asked),
             QStringLiteral("500110"));
    QVERIFY2(!asked.places.contains(s("预算分录规则【银行存款支付业务活动商品和服务费用】")),
             qPrintable(asked.places));
    QVERIFY2(asked.places.contains(s("预算分录规则【银行存款支付单位管理商品和服务费用】")),
             qPrintable(asked.places));

    book(m_db, 1, QStringLiteral("500110"), QStringLiteral("1002"), QStringLiteral("300.00"));
    r.clear();
    generateMonth();
    QCOMPARE(
        r.shown(),
        (QStringList{s("2026年1月都没有匹配的预算分录！"),
                     s("2026年1月以下凭证中的科目没有匹配规则（其同级科目有匹配规则），未生成预算分录：\n\n"
                       "1号凭证：500110\n\n"
                       "请在[设置规则]中增加相应的规则，或手工录入预算分录；不需要预算分录的可不必理会。")}));
    QCOMPARE(budgetLines(m_db), QStringList());
  }
};

QTEST_MAIN(TstBudgetSibling)
#include "tst_budgetsibling.moc"
