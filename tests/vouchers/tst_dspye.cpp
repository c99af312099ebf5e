// The balance popup on a small set: the sums over an account's items or of
// one item, the second column in quantities or foreign amounts or hidden,
// and a period without any figure.

#include <QLabel>
#include <QTest>

#include "shell/MyDspYE.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/OnModal.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

struct Shown {
  QString ym, km, fz, slTitle;
  bool fzShown = false, slShown = false;
  QStringList je, sl;
};

}  // namespace

class TstDspYE : public TemplateSetTest {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet({"chart.sql", "budget.sql", "drilldown.sql"})); }
  void cleanupTestCase() {
    delete frmDspYE;
    dropSet();
  }

  void balances_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("auxId");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("auxAttribute");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("je");
    QTest::addColumn<QString>("slTitle");  // empty: the second column is hidden
    QTest::addColumn<QStringList>("sl");
    // Opening 1000 + 200.25 + 300; January debits 50 and 25.5; February a
    // credit of 40 on the third unit.
    QTest::newRow("three items of an account")
        << "11220101"
        << "0"
        << "7"
        << "0"
        << "2" << QStringList{"    1,500.25", "        0.00", "       40.00",
                              "       75.50", "       40.00", "    1,535.75"}
        << QString() << QStringList();
    QTest::newRow("one item") << "11220101"
                              << "3"
                              << "7"
                              << "0"
                              << "2" << QStringList{"      300.00", "        0.00", "       40.00",
                                                    "        0.00", "       40.00", "      260.00"}
                              << QString() << QStringList();
    QTest::newRow("quantity account")
        << "1405"
        << "6"
        << "4"
        << "0"
        << "3" << QStringList{"      100.00", "        0.00", "       20.00",
                              "       30.00", "       20.00", "      110.00"}
        << s("数量") << QStringList{"       10.00", "        0.00", "        1.50",
                                    "        3.00", "        1.50", "       11.50"};
    QTest::newRow("foreign-currency item")
        << "100202"
        << "5"
        << "1"
        << "1"
        << "3" << QStringList{"      700.00", "       71.00", "        0.00",
                              "       71.00", "        0.00", "      771.00"}
        << s("外币") << QStringList{"      100.00", "       10.00", "        0.00",
                                    "       10.00", "        0.00", "      110.00"};
    QTest::newRow("plain account after a quantity one")
        << "1001"
        << "0"
        << "2"
        << "0"
        << "1" << QStringList{"      500.00", "      100.00", "        0.00",
                              "      100.00", "        0.00", "      600.00"}
        << QString() << QStringList();
  }
  void balances() {
    QFETCH(QString, code);
    QFETCH(QString, auxId);
    QFETCH(QString, attribute);
    QFETCH(QString, auxAttribute);
    QFETCH(QString, month);
    QFETCH(QStringList, je);
    QFETCH(QString, slTitle);
    QFETCH(QStringList, sl);
    const Shown shown = show(code, s("科目"), auxId, s("单位丙"), attribute, auxAttribute, month);
    QCOMPARE(shown.ym, s("至2025年") + month + s("月"));
    QCOMPARE(shown.km, s("会计科目：") + code + s(" 科目"));
    QCOMPARE(shown.fzShown, auxId != QLatin1String("0"));
    QCOMPARE(shown.fz, s("辅助科目：单位丙"));
    QCOMPARE(shown.je, je);
    QCOMPARE(shown.slShown, !slTitle.isEmpty());
    if (!slTitle.isEmpty()) {
      QCOMPARE(shown.slTitle, slTitle);
      QCOMPARE(shown.sl, sl);
    }
  }

  // No opening and no line up to the month: every value stays empty.
  void periodWithoutFigures() {
    const Shown shown = show(QStringLiteral("990101"), s("孤儿"), QString(), QString(), QStringLiteral("6"),
                             QStringLiteral("0"), QStringLiteral("1"));
    QVERIFY(!shown.fzShown);
    QCOMPARE(shown.je, QStringList(6));
    QCOMPARE(shown.sl, QStringList(6));
  }

 private:
  Shown show(const QString& code, const QString& name, const QString& auxId, const QString& auxName,
             const QString& attribute, const QString& auxAttribute, const QString& month) {
    DspYEDbName = db();
    DspYEYear = QStringLiteral("2025");
    DspYEMonth = month;
    DspYEAccountCode = code;
    DspYEAccountName = name;
    DspYEAuxId = auxId;
    DspYEAuxName = auxName;
    DspYEAttribute = attribute;
    DspYEAuxAttribute = auxAttribute;
    Shown shown;
    onModal<TfrmDspYE>(this, [&](TfrmDspYE* w) {
      shown.ym = w->lblYM->text();
      shown.km = w->lblKM->text();
      shown.fz = w->lblFZ->text();
      shown.fzShown = !w->lblFZ->isHidden();
      shown.slTitle = w->lblSLTitle->text();
      shown.slShown = !w->lblSLTitle->isHidden() && !w->lblBYSLYE->isHidden();
      for (QLabel* l : {w->lblNCJE, w->lblJFJEYJ, w->lblDFJEYJ, w->lblJFJELJ, w->lblDFJELJ, w->lblBYJEYE})
        shown.je << l->text();
      for (QLabel* l : {w->lblNCSL, w->lblJFSLYJ, w->lblDFSLYJ, w->lblJFSLLJ, w->lblDFSLLJ, w->lblBYSLYE})
        shown.sl << l->text();
      QTest::keyClick(w, Qt::Key_Escape);
    });
    DspYEForm()->exec();
    return shown;
  }
};

QTEST_MAIN(TstDspYE)
#include "tst_dspye.moc"
