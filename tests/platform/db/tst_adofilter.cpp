#include <QTest>

#include "platform/db/AdoFilter.h"

using jetdb::AdoFilter;

namespace {

const QVariant N;  // database NULL

// One small table covering text, number, decimal and NULL columns; kjdm and
// 科目代码 repeat dm, bh repeats flag.
const QStringList kColumns = {QStringLiteral("id"),    QStringLiteral("dm"),        QStringLiteral("mc"),
                              QStringLiteral("py"),    QStringLiteral("wb"),        QStringLiteral("fax"),
                              QStringLiteral("flag"),  QStringLiteral("netValue2"), QStringLiteral("jc"),
                              QStringLiteral("fzdm1"), QStringLiteral("month"),     QStringLiteral("bz"),
                              QStringLiteral("kjdm"),  QStringLiteral("科目代码"),  QStringLiteral("bh")};

QVariantList makeRow(int id, const QString& dm, const QString& mc, const QVariant& py, const QVariant& wb,
                     const QVariant& fax, int flag, const QVariant& netValue2, int jc, qlonglong fzdm1,
                     const QVariant& month, const QVariant& bz) {
  return {id, dm, mc, py, wb, fax, flag, netValue2, jc, fzdm1, month, bz, dm, dm, qlonglong(flag)};
}

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QList<QVariantList>& rows() {
  static const QList<QVariantList> r = {
      makeRow(1, s("1001"), s("现金"), s("xj"), s("gq"), s("default"), 3, 0.0049, 1, 0, 1, s("1")),
      makeRow(2, s("100101"), s("人民币"), s("rmb"), s("wnt"), N, 8, 0.0048, 2, 3, N, N),
      makeRow(3, s("1002"), s("银行存款"), s("yhck"), s("qgdp"), s(""), 1, 12.5, 1, 3, 2, s("")),
      makeRow(4, s("10中文"), s("北京"), s("bj"), s("uy"), s("Default set"), 2, -1.0, 2, 7, 12, s("x")),
      makeRow(5, s("10做"), s("O'Brien"), s("OB"), s("ob"), s("x"), 3, 0.0, 2, 0, N, s("1")),
      makeRow(6, s("2001"), s("Ab"), s("AB"), s("AB"), s("DEFAULT"), 0, 0.005, 1, 0, 3, N),
      makeRow(7, s("做账"), s("做账"), N, N, N, 0, 100.0, 1, 0, 0, s("2")),
      makeRow(8, s("1"), s("x bj y"), s("xby"), s("xby"), N, 9, N, 1, 0, 5, s("3")),
  };
  return r;
}

QString matchingIds(const AdoFilter& f) {
  QStringList ids;
  for (const QVariantList& row : rows())
    if (f.matches(row)) ids << row.front().toString();
  return ids.join(u' ');
}

}  // namespace

class TstAdoFilter : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void filterForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ids");
    const QString all = QStringLiteral("1 2 3 4 5 6 7 8");

    QTest::newRow("number equality") << s("(id=3)") << s("3");
    QTest::newRow("number equality, several") << s("(fzdm1=3)") << s("2 3");
    QTest::newRow("quoted text equality") << s("(dm='1002')") << s("3");
    QTest::newRow("text equality ignores ASCII case") << s("(mc='ab')") << s("6");
    QTest::newRow("doubled quote") << s("(mc='O''Brien')") << s("5");
    QTest::newRow("and") << s("(kjdm='1002') and (fzdm1=3)") << s("3");
    QTest::newRow("and, no row") << s("(kjdm='1002') and (fzdm1=0)") << s("");
    QTest::newRow("unbracketed <>") << s("flag <> 3") << s("2 3 4 6 7 8");
    QTest::newRow("unbracketed =") << s("month = 12") << s("4");
    QTest::newRow("decimal >=") << s("(netValue2>=0.0049)") << s("1 3 6 7");
    QTest::newRow("<= number") << s("(jc<=1)") << s("1 3 6 7 8");
    QTest::newRow("like, unquoted pattern") << s("(fax like %default%)") << s("1 4 6");
    QTest::newRow("like, unquoted, or-list")
        << s(" (mc like %bj%) or (py like %bj%) or (wb like %bj%)") << s("4 8");
    QTest::newRow("like, unquoted with a blank") << s("(mc like %x bj%)") << s("8");
    QTest::newRow("like, unquoted with a quote") << s("(mc like %o'b%)") << s("5");
    QTest::newRow("like, quoted, extra blanks")
        << s("(kjdm   like '%10%') or (mc like '%10%') ") << s("1 2 3 4 5");
    QTest::newRow("prefix like") << s("(dm like '100%')") << s("1 2 3");
    QTest::newRow("like without wildcard is equality") << s("(dm like '1001')") << s("1");
    QTest::newRow("like with *") << s("(dm like '10*')") << s("1 2 3 4 5");
    QTest::newRow("like, wildcard inside") << s("(mc like '银%款')") << s("3");
    QTest::newRow("like, head and tail do not overlap") << s("(dm like '1%1')") << s("1 2");
    QTest::newRow("like on a number column") << s("(month like '1%')") << s("1 4");
    QTest::newRow("search filter: range and like")
        << s("( dm >= '10' and dm <= '10做') or ( dm like '%10%') or "
             "( py >= '10' and py <= '10做') or ( py like '%10%') or "
             "( wb >= '10' and wb <= '10做') or ( wb like '%10%') or "
             "( mc >= '10' and mc <= '10做') or ( mc like '%10%')    ")
        << s("1 2 3 4 5");
    QTest::newRow("picker wrapper") << s("(( dm >= '10' and dm <= '10做') or ( dm like '%10%') or "
                                         "( py >= '10' and py <= '10做') or ( py like '%10%') or "
                                         "( wb >= '10' and wb <= '10做') or ( wb like '%10%') or "
                                         "( mc >= '10' and mc <= '10做') or ( mc like '%10%') )")
                                    << s("1 2 3 4 5");
    QTest::newRow("picker wrapper, empty text")
        << s("(( dm >= '' and dm <= '做') or ( py >= '' and py <= '做') or "
             "( wb >= '' and wb <= '做') or ( mc >= '' and mc <= '做'))")
        << s("1 2 3 4 5 6 8");
    // 银 and 北 come after 做 in code-point order but before it in GBK.
    QTest::newRow("GBK order") << s("(mc <= '做')") << s("1 2 3 4 5 6 8");
    QTest::newRow("> and <= text range") << s("(dm>'1001') and (dm<='1001z')") << s("2");
    QTest::newRow("nested or") << s(" ((bh = 1) or (bh = 2)) ") << s("3 4");
    QTest::newRow("nested or, no blank") << s(" ((bh =13) or (bh =14)) ") << s("");
    QTest::newRow("single term, blanks") << s("  (bh = 9) ") << s("8");
    QTest::newRow("Chinese column, or-list") << s("(科目代码 = '1001') or (科目代码 = '10中文')") << s("1 4");
    QTest::newRow("= null or empty, number column") << s("(month= null) or (month='')") << s("2 5");
    QTest::newRow("= null or empty, text column") << s("(bz= null) or (bz='')") << s("2 3 6");
    QTest::newRow("<> null") << s("(bz <> NULL)") << s("1 3 4 5 7 8");
    QTest::newRow("number column vs quoted text") << s("month='12'") << s("4");
    QTest::newRow("number column vs a word") << s("(month=abc)") << s("");
    QTest::newRow("<> skips NULL") << s("(bz<>'1')") << s("3 4 7 8");
    QTest::newRow("unquoted number vs text column") << s("(dm=1001)") << s("1");
    QTest::newRow("unquoted number compares as text") << s("(dm=1001.0)") << s("");
    QTest::newRow("double blanks") << s("(jc  = 2) and (month = 12) and (fzdm1   = 7)") << s("4");
    QTest::newRow("and binds before or") << s("(id=1) or (id=2) and (jc=1)") << s("1");
    QTest::newRow("upper-case keywords and names") << s("(ID=1) OR (DM LIKE '2%')") << s("1 6");
    QTest::newRow("bracketed name") << s("[科目代码] = '1' or [fzdm1]=7") << s("4 8");
    QTest::newRow("blank text") << s("   ") << all;
  }
  void filterForms() {
    QFETCH(QString, text);
    QFETCH(QString, ids);
    AdoFilter f;
    QString error;
    QVERIFY2(f.parse(text, &error), qPrintable(error));
    QVERIFY2(f.bind(kColumns, &error), qPrintable(error));
    QCOMPARE(f.text(), text);
    QCOMPARE(matchingIds(f), ids);
  }

  // A wildcard in brackets is the character itself, so a name holding % or *
  // can be searched for without the text turning into a pattern.
  void bracketedWildcardsAreLiteral_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("matches");
    QTest::newRow("percent inside") << s("%[%]%") << s("50%折");
    QTest::newRow("star inside") << s("%[*]%") << s("a*b");
    QTest::newRow("bracket inside") << s("%[[]x]%") << s("[x]");
    QTest::newRow("literal head") << s("[%]%") << QString();
    QTest::newRow("literal tail") << s("%[*]b") << s("a*b");
    QTest::newRow("only literals is equality") << s("a[*]b") << s("a*b");
    QTest::newRow("plain wildcard still wild") << s("a*b") << s("a*b ab axb");
    QTest::newRow("unclosed bracket is text") << s("%[%") << s("[x]");
  }
  void bracketedWildcardsAreLiteral() {
    QFETCH(QString, pattern);
    QFETCH(QString, matches);
    const QStringList names = {s("50%折"), s("a*b"), s("[x]"), s("ab"), s("axb")};
    AdoFilter f;
    QString error;
    QVERIFY2(f.parse(s("(mc like '") + pattern + s("')"), &error), qPrintable(error));
    QVERIFY2(f.bind({s("mc")}, &error), qPrintable(error));
    QStringList found;
    for (const QString& name : names)
      if (f.matches({name})) found << name;
    QCOMPARE(found.join(u' '), matches);
  }

  void malformed_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("missing )") << s("(dm='1001'");
    QTest::newRow("extra )") << s("dm='1001')");
    QTest::newRow("open quote") << s("(dm='1001)");
    QTest::newRow("no operator") << s("dm");
    QTest::newRow("no value") << s("dm =");
    QTest::newRow("no field") << s("= 1");
    QTest::newRow("dangling and") << s("(dm='1' and)");
    QTest::newRow("dangling or") << s("(dm='1') or");
    QTest::newRow("empty brackets") << s("()");
    QTest::newRow("null with >") << s("(dm > null)");
    QTest::newRow("like null") << s("(dm like null)");
    QTest::newRow("two terms without and/or") << s("(dm='1') (dm='2')");
    QTest::newRow("doubled operator") << s("dm == 1");
    QTest::newRow("text after quoted value") << s("(kjdm like '1001'%)");
    QTest::newRow("open bracketed name") << s("[dm='1'");
    QTest::newRow("unknown operator") << s("dm ! 1");
    QTest::newRow("nesting without end") << QString(5000, u'(');
  }
  void malformed() {
    QFETCH(QString, text);
    AdoFilter f;
    QString error;
    QVERIFY(!f.parse(text, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!f.isEmpty());
    // A filter that could not be read lets no row through.
    QVERIFY(!f.bind(kColumns));
    QCOMPARE(matchingIds(f), QString());
  }

  void unknownColumn() {
    AdoFilter f;
    QVERIFY(f.parse(s("(dm='1001') or (nosuch=1)")));
    QString error;
    QVERIFY(!f.bind(kColumns, &error));
    QVERIFY(error.contains(s("nosuch")));
    QCOMPARE(matchingIds(f), QString());
    // Bound again against columns that hold the name.
    QVERIFY(f.bind(kColumns + QStringList{s("NoSuch")}));
    QVERIFY(f.matches(rows().front() + QVariantList{2}));
  }

  void reparseReplacesTheFilter() {
    AdoFilter f;
    QVERIFY(f.parse(s("(id=1)")));
    QVERIFY(f.bind(kColumns));
    QVERIFY(!f.parse(s("(id=")));
    QCOMPARE(matchingIds(f), QString());
    QVERIFY(f.parse(QString()));
    QVERIFY(f.isEmpty());
    QCOMPARE(matchingIds(f), s("1 2 3 4 5 6 7 8"));
    QVERIFY(f.parse(s("(id=2)")));
    QVERIFY(f.bind(kColumns));
    AdoFilter moved = std::move(f);
    QCOMPARE(matchingIds(moved), s("2"));
  }
};

QTEST_APPLESS_MAIN(TstAdoFilter)
#include "tst_adofilter.moc"
