// The codes a report formula or a list names: a code is found and carried
// whole, in a formula only among a call's arguments; the definition
// workbook's formula cells are named by sheet and cell and carried.

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <tuple>

#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/AccountPlaces.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportWorkbook.h"
#include "tests/reports/TemplateSheets.h"
#include "tests/support/InstallFixture.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// How often a report formula (a sum of calls, as the templates write them)
// reads code: each term naming it or a code above it, with its sign.
int Reads(const QString& formula, const QString& code) {
  int total = 0, sign = 1, depth = 0;
  QString term;
  auto close = [&] {
    const QStringList codes = AccountCodesInFormula(term);
    if (std::any_of(codes.begin(), codes.end(), [&](const QString& c) { return code.startsWith(c); }))
      total += sign;
    term.clear();
  };
  for (const QChar c : formula) {
    if (c == u'(') ++depth;
    if (c == u')') --depth;
    if (depth == 0 && (c == u'+' || c == u'-')) {
      if (!term.trimmed().isEmpty()) close();
      sign = c == u'-' ? -1 : 1;
      continue;
    }
    term += c;
  }
  if (!term.trimmed().isEmpty()) close();
  return total;
}

// The codes of the terms of a template figure taken away ("- E6602014")
// whose parent the figure adds ("E6602"), as parent → child.
QList<QPair<QString, QString>> SubtractedChildren(const QString& figure) {
  static const QRegularExpression term(QStringLiteral("([+-]?)\\s*(OM|[BIEO])([0-9]+)"));
  QList<std::tuple<int, QString, QString>> terms;
  for (auto m = term.globalMatch(figure); m.hasNext();) {
    const auto t = m.next();
    terms.append({t.captured(1) == QLatin1String("-") ? -1 : 1, t.captured(2), t.captured(3)});
  }
  QList<QPair<QString, QString>> out;
  for (const auto& [sign, kind, code] : terms)
    for (const auto& [sign2, kind2, code2] : terms)
      if (sign < 0 && sign2 > 0 && kind == kind2 && code != code2 && code.startsWith(code2))
        out.append({code2, code});
  return out;
}

}  // namespace

class TstAccountPlaces : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
  }
  void cleanup() { m_install.reset(); }

  // 5602008 is carried to 5602016 wherever it stands whole; 56020081, a
  // number outside a call and the value of a numeric parameter stay.
  void formulaTokens_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("carried");
    QTest::addColumn<QStringList>("codes");
    auto row = [](const char* name, const char* formula, const char* carried, const QStringList& codes) {
      QTest::newRow(name) << s(formula) << s(carried) << codes;
    };
    row("plain", "?cw(5602008,6)", "?cw(5602016,6)", {"5602008"});
    row("longer code kept", "?cw(56020081,6)+cw(5602008,6)", "?cw(56020081,6)+cw(5602016,6)",
        {"56020081", "5602008"});
    row("prefix kept", "?cw(560200,6)", "?cw(560200,6)", {"560200"});
    row("fetch code kept", "?cw(5602,5602008,0)", "?cw(5602,5602008,0)", {"5602"});
    row("profit and loss", "?-本年本月损益净额(3103,5602008)", "?-本年本月损益净额(3103,5602016)",
        {"3103", "5602008"});
    row("or-joined", "?本年累计损益净额(3103或5602008,5602)", "?本年累计损益净额(3103或5602016,5602)",
        {"3103", "5602008", "5602"});
    row("account flow", "?本月科目流动(1001,5602008)", "?本月科目流动(1001,5602016)", {"1001", "5602008"});
    row("cash flow", "?本年本月现金流入(1122,5602008)", "?本年本月现金流入(1122,5602016)",
        {"1122", "5602008"});
    row("number outside a call", "?cw(5602,6)-5602008", "?cw(5602,6)-5602008", {"5602"});
    row("bracketed number", "?(5602008)*cw(5602008,6)", "?(5602008)*cw(5602016,6)", {"5602008"});
    row("full-width", "?ｃｗ（５６０２００８，６）", "?ｃｗ（5602016，６）", {"5602008"});
    row("sequence parameters", "?会计科目金额序列(过滤科目=5602008,取数代号=5602008)",
        "?会计科目金额序列(过滤科目=5602016,取数代号=5602008)", {"5602008"});
    row("name with digit", "?辅助科目金额序列2(过滤科目=5602008,过滤行数=5602008)",
        "?辅助科目金额序列2(过滤科目=5602016,过滤行数=5602008)", {"5602008"});
    row("item sequence", "?辅助科目名称序列(客户,5602008,5602008)", "?辅助科目名称序列(客户,5602008,5602016)",
        {"5602008"});
    row("nested", "?cwif(cw(5602008,6)>0,cw(5602008,6),0)", "?cwif(cw(5602016,6)>0,cw(5602016,6),0)",
        {"5602008"});
    row("unknown function", "?某函数(5602008)", "?某函数(5602008)", {});
    row("letters", "?cw(5602008A,6)", "?cw(5602008A,6)", {});
    row("unbalanced", "?cw(5602008,6", "?cw(5602016,6", {"5602008"});
    row("no formula", "业务招待费 5602008", "业务招待费 5602008", {});
  }
  void formulaTokens() {
    QFETCH(QString, formula);
    QFETCH(QString, carried);
    QFETCH(QStringList, codes);
    QCOMPARE(RenameAccountInFormula(formula, QStringLiteral("5602008"), QStringLiteral("5602016")), carried);
    QCOMPARE(AccountCodesInFormula(formula), codes);
  }

  void listTokens_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("carried");
    QTest::newRow("middle") << "1001,5602008,5602"
                            << "1001,5602016,5602";
    QTest::newRow("longer kept") << "56020081, 5602008"
                                 << "56020081, 5602016";
    QTest::newRow("absent") << "5602"
                            << "5602";
  }
  void listTokens() {
    QFETCH(QString, list);
    QFETCH(QString, carried);
    QCOMPARE(RenameAccountInList(list, QStringLiteral("5602008"), QStringLiteral("5602016")), carried);
  }

  // A further sub-account 5603005 goes where its sibling 5603004 goes, once:
  // beside it in a cash flow's list, as a twin of a single-account call
  // with the call's sign, bracketed inside a product, beside the sibling
  // also where the formula takes the sibling away from the parent; a
  // formula naming the new code, or a cash flow's list reading it through
  // its parent, is left.
  void siblingJoined_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("joined");
    auto row = [](const char* name, const char* formula, const char* joined) {
      QTest::newRow(name) << s(formula) << s(joined);
    };
    row("cash flow list", "?本年本月现金流出(5602,5603002,5603004,5711)",
        "?本年本月现金流出(5602,5603002,5603004,5603005,5711)");
    row("list covering the parent", "?本年本月现金流入(5602,5603,5711)", "?本年本月现金流入(5602,5603,5711)");
    row("list covering it already", "?本年本月现金流出(5603004,5603005)",
        "?本年本月现金流出(5603004,5603005)");
    row("first term", "?cw(5603004,6)", "?cw(5603004,6)+cw(5603005,6)");
    row("subtracted", "?cw(1212,6)-cw(5603004,6)", "?cw(1212,6)-cw(5603004,6)-cw(5603005,6)");
    row("negated", "?-本年本月损益净额(3103,5603004)",
        "?-本年本月损益净额(3103,5603004)-本年本月损益净额(3103,5603005)");
    row("in the middle", "?cw(1001,6)+cw(5603004,6)-cw(1002,6)",
        "?cw(1001,6)+cw(5603004,6)+cw(5603005,6)-cw(1002,6)");
    row("in a product", "?2*cw(5603004,6)", "?2*(cw(5603004,6)+cw(5603005,6))");
    row("subtracted in a product", "?2*-cw(5603004,6)", "?2*-(cw(5603004,6)+cw(5603005,6))");
    row("taken from the parent", "?cw(5603,6)-cw(5603004,6)", "?cw(5603,6)-cw(5603004,6)-cw(5603005,6)");
    row("taken from the parent's net", "?-本年本月损益净额(3103,5603)+本年本月损益净额(3103,5603004)",
        "?-本年本月损益净额(3103,5603)+本年本月损益净额(3103,5603004)+本年本月损益净额(3103,5603005)");
    row("names it already", "?cw(5603,6)-cw(5603004,6)-cw(5603005,6)",
        "?cw(5603,6)-cw(5603004,6)-cw(5603005,6)");
    row("list with the parent", "?本年本月现金流出(5603,5603004)", "?本年本月现金流出(5603,5603004)");
    row("list taken from the parent's", "?本年本月现金流出(5603)-本年本月现金流出(5603004)",
        "?本年本月现金流出(5603)-本年本月现金流出(5603004,5603005)");
    row("no sibling", "?cw(5603003,6)", "?cw(5603003,6)");
    row("longer code", "?cw(56030041,6)", "?cw(56030041,6)");
    row("every call", "?cw(5603004,6)-cw(5603004,1)",
        "?cw(5603004,6)+cw(5603005,6)-cw(5603004,1)-cw(5603005,1)");
    row("sequence left", "?会计科目金额序列(过滤科目=5603004)", "?会计科目金额序列(过滤科目=5603004)");
    row("unit price left", "?辅助单价(5603004,甲)", "?辅助单价(5603004,甲)");
    row("unbalanced left", "?cw(5603004,6", "?cw(5603004,6");
  }
  void siblingJoined() {
    QFETCH(QString, formula);
    QFETCH(QString, joined);
    QCOMPARE(JoinSiblingInFormula(formula, QStringLiteral("5603004"), QStringLiteral("5603005")), joined);
  }

  void siblingJoinedInList_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("joined");
    QTest::newRow("beside") << "2221013,5603004,5711"
                            << "2221013,5603004,5603005,5711";
    QTest::newRow("last") << "5603004"
                          << "5603004,5603005";
    QTest::newRow("parent covers") << "5603,5603004"
                                   << "5603,5603004";
    QTest::newRow("absent") << "5603003"
                            << "5603003";
  }
  void siblingJoinedInList() {
    QFETCH(QString, list);
    QFETCH(QString, joined);
    QCOMPARE(JoinSiblingInList(list, QStringLiteral("5603004"), QStringLiteral("5603005")), joined);
  }

  // Every shipped statement line that takes a listed sub-account away from
  // its parent ("管理费用 = E6602 - E6602014 + E6604"): a further
  // sub-account beside that child is read by every formula of the workbook
  // as the child is, so it lands on the child's line alone and the parent's
  // line takes it away too.
  void subtractedChildJoined_data() {
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QString>("child");
    const TemplateSource source = templatesheets::Sources();
    for (const TemplateWorkbook& wb : source.workbooks)
      for (const TemplateSheetRef& ref : wb.sheets) {
        const auto st = source.statements.constFind(ref.statement);
        if (st == source.statements.cend()) continue;
        for (const TemplateLine& l : st->lines)
          for (const auto& [parent, child] : SubtractedChildren(l.figure)) {
            const QString name = wb.file + u' ' + ref.name + u' ' + l.label.trimmed() + u' ' + child;
            QTest::newRow(qPrintable(name)) << wb.file << child;
          }
      }
  }
  void subtractedChildJoined() {
    QFETCH(QString, workbook);
    QFETCH(QString, child);
    const TemplateSource source = templatesheets::Sources();
    const auto wb = std::find_if(source.workbooks.begin(), source.workbooks.end(),
                                 [&](const TemplateWorkbook& w) { return w.file == workbook; });
    QVERIFY(wb != source.workbooks.end());
    sheets::Workbook book(1);
    QString error;
    QVERIFY2(BuildTemplateWorkbook(source, *wb, book, &error), qPrintable(error));
    // The next code of the child's level under its parent that no line names.
    QString added = child;
    added[added.size() - 1] = u'9';
    QVERIFY(added != child);
    int childLines = 0, joined = 0;
    for (int i = 0; i < book.sheetCount(); ++i) {
      const sheets::Worksheet* ws = book.sheet(i);
      ws->forEachHeldCell(ws->usedRange(), [&](int r, int c) {
        const QString text = ws->value(r, c).textValue();
        QString before, after;
        if (!ReportCellFormula(text, &before)) return;
        QVERIFY(!AccountCodesInFormula(before).contains(added));
        ReportCellFormula(JoinSiblingInFormula(text, child, added), &after);
        if (after != before) ++joined;
        if (Reads(after, child) != 0) ++childLines;
        QVERIFY2(Reads(after, added) == Reads(after, child),
                 qPrintable(ws->name() + u' ' + sheets::cellName(r, c) + u' ' + after));
      });
    }
    QVERIFY(childLines > 0);
    QVERIFY(joined > 0);
  }

  // The statement checks' markers: the accounts a result is carried into
  // follow a new code, take a further sub-account beside a sibling listed
  // one by one (a listed parent covers it), and lose a deleted one unless it
  // is the last; the other fields and other texts stay as they were.
  void markerRewritten_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("rewritten");
    auto row = [](const char* name, const char* marker, const char* op, const char* rewritten) {
      QTest::newRow(name) << s(marker) << s(op) << s(rewritten);
    };
    const char* unit = "#核对 result + A C:本月金额,D:本年累计金额 3301,3401,3402,3403";
    row("new code", unit, "rename 3402 3999",
        "#核对 result + A C:本月金额,D:本年累计金额 3301,3401,3999,3403");
    row("new code of another", unit, "rename 340 3999", unit);
    row("every entry", "#核对 result + A C:本月金额 4103;result - A C:本月金额 4103", "rename 4103 4999",
        "#核对 result + A C:本月金额 4999;result - A C:本月金额 4999");
    row("no result", "#核对 assets + A B:期末余额;equities + D E:期末余额", "rename 4103 4999",
        "#核对 assets + A B:期末余额;equities + D E:期末余额");
    row("no marker", "?cw(4103,6)", "rename 4103 4999", "?cw(4103,6)");
    row("beside a listed sibling", "#核对 result + A C:本月金额 410301,410302", "join 410302 410303",
        "#核对 result + A C:本月金额 410301,410302,410303");
    row("the parent covers it", "#核对 result + A C:本月金额 4103", "join 410302 410303",
        "#核对 result + A C:本月金额 4103");
    row("deleted", unit, "remove 3403", "#核对 result + A C:本月金额,D:本年累计金额 3301,3401,3402");
    row("the last one kept", "#核对 result + A C:本月金额 4103", "remove 4103",
        "#核对 result + A C:本月金额 4103");
    row("the parent takes it", "#核对 result + A C:本月金额 410302", "remove 410302 4103",
        "#核对 result + A C:本月金额 4103");
  }
  void markerRewritten() {
    QFETCH(QString, marker);
    QFETCH(QString, op);
    QFETCH(QString, rewritten);
    const QStringList f = op.split(u' ');
    QString out;
    if (f[0] == QLatin1String("rename")) out = RenameAccountInMarker(marker, f[1], f[2]);
    if (f[0] == QLatin1String("join")) out = JoinSiblingInMarker(marker, f[1], f[2]);
    if (f[0] == QLatin1String("remove")) out = RemoveAccountFromMarker(marker, f[1], f.value(2));
    QCOMPARE(out, rewritten);
  }

  // A deleted, unused code leaves the formulas; a parent that is a leaf
  // again takes its place unless the formula reads the parent already.
  void accountRemoved_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("removed");
    auto row = [](const char* name, const char* formula, const char* parent, const char* removed) {
      QTest::newRow(name) << s(formula) << s(parent) << s(removed);
    };
    row("only term", "?-本年本月损益净额(3103,5711007)", "", "?0");
    row("first of a sum", "?cw(5711007,6)+cw(1002,6)", "", "?cw(1002,6)");
    row("first before a minus", "?cw(5711007,6)-cw(1002,6)", "", "?-cw(1002,6)");
    row("later term", "?cw(1001,6)-cw(5711007,6)+cw(1002,6)", "", "?cw(1001,6)+cw(1002,6)");
    row("in a list", "?本年本月现金流出(5602,5711007,5801)", "", "?本年本月现金流出(5602,5801)");
    row("last of a list", "?本年本月现金流出(5602,5711007)", "", "?本年本月现金流出(5602)");
    row("alone in a list", "?本年本月现金流出(5711007)+cw(1,6)", "", "?cw(1,6)");
    row("below it", "?cw(5711007001,6)+cw(1002,6)", "", "?cw(1002,6)");
    row("in a product", "?2*cw(5711007,6)", "", "?2*0");
    row("sibling kept", "?cw(5711008,6)", "", "?cw(5711008,6)");
    row("parent takes it", "?cw(5711007,6)", "5711", "?cw(5711,6)");
    row("parent read already", "?cw(5711,6)-cw(5711007,6)", "5711", "?cw(5711,6)");
  }
  void accountRemoved() {
    QFETCH(QString, formula);
    QFETCH(QString, parent);
    QFETCH(QString, removed);
    QCOMPARE(RemoveAccountFromFormula(formula, QStringLiteral("5711007"), parent), removed);
  }

  // The definition workbook: the formula cells and the check markers are
  // named by sheet and cell and carried token by token; other cells and
  // texts stay.
  void definitionCarried() {
    const QString file = m_install->path(s("报表定义_帐套9.xlsx"));
    {
      sheets::Workbook book(1);
      sheets::Worksheet* ws = book.sheet(0);
      QVERIFY(book.renameSheet(0, s("利润表")));
      QVERIFY(ws->setValue(20, 1, sheets::Value::text(s("业务招待费 5602008"))));
      QVERIFY(ws->setValue(20, 3, sheets::Value::text(s("?-本年一月至本月损益净额(3103,5602008)"))));
      QVERIFY(ws->setValue(20, 4, sheets::Value::text(s("?-本年本月损益净额(3103,56020081)"))));
      QVERIFY(ws->setValue(21, 4, sheets::Value::text(s("??cw(5602008,6)"))));
      QVERIFY(ws->setValue(25, 6, sheets::Value::text(s("#核对 result + A C:本月金额 3103,5602008"))));
      QVERIFY(book.saveAs(file));
    }
    QList<CodePlace> places;
    QString error;
    QVERIFY(AccountPlacesInDefinition(file, &places, &error));
    QCOMPARE(PlacesNaming(places, QStringLiteral("5602008")),
             (QStringList{s("报表定义【利润表】C20"), s("报表定义【利润表】F25（报表核对）")}));
    DefinitionCarry carry;
    QVERIFY(carry.prepare(file, QStringLiteral("5602008"), QStringLiteral("5602016"), &error));
    QCOMPARE(carry.cellsChanged(), 2);
    QVERIFY(carry.save(&error));
    sheets::Workbook book;
    QVERIFY(book.open(file));
    const sheets::Worksheet* ws = book.sheet(0);
    QCOMPARE(ws->value(20, 1).textValue(), s("业务招待费 5602008"));
    QCOMPARE(ws->value(20, 3).textValue(), s("?-本年一月至本月损益净额(3103,5602016)"));
    QCOMPARE(ws->value(20, 4).textValue(), s("?-本年本月损益净额(3103,56020081)"));
    QCOMPARE(ws->value(21, 4).textValue(), s("??cw(5602008,6)"));
    QCOMPARE(ws->value(25, 6).textValue(), s("#核对 result + A C:本月金额 3103,5602016"));
  }

  // A workbook that is none: a clear refusal, the file left as it was.
  void definitionUnreadable() {
    const QString file = m_install->path(s("报表定义_帐套9.xlsx"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 not a workbook");
    f.close();
    QList<CodePlace> places;
    QString error;
    QVERIFY(!AccountPlacesInDefinition(file, &places, &error));
    QVERIFY(!error.isEmpty());
    DefinitionCarry carry;
    QVERIFY(!carry.prepare(file, QStringLiteral("5602008"), QStringLiteral("5602016"), &error));
    QCOMPARE(f.size(), qint64(strlen("PK\x03\x04 not a workbook")));
  }
};

QTEST_GUILESS_MAIN(TstAccountPlaces)
#include "tst_accountplaces.moc"
