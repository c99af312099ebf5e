// The save of a voucher without the window: the rights of voucher entry, the
// header checks in their order, the check of the whole voucher over the
// grid's lines, the amount clean-up, and the writing into pzGL of a set made
// from the template, all lines in one transaction.

#include <sqlite3.h>

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "platform/db/Connection.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/ChildProcess.h"
#include "vouchers/PzSrSave.h"

using namespace pzsr;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// The rights string with every right but the given items.
QString rightsWithout(const QList<int>& ids) {
  QString flags(RightsCatalogueSize, QLatin1Char('1'));
  const auto& cat = RightsCatalogue();
  for (int i = 0; i < cat.size(); ++i)
    if (ids.contains(cat[i].id)) flags[i] = QLatin1Char('0');
  return PackRights(flags);
}

Line emptyRow() { return Line(ColCount, QString()); }

// A line: entry text, code, debit, credit, and optional cells by column.
QStringList lineRow(const QString& code, const QString& debit, const QString& credit,
                    const QList<std::pair<int, QString>>& more = {}) {
  QStringList r = emptyRow();
  r[ColZy] = s("摘要");
  r[ColKjdm] = code;
  r[ColKmMc] = QStringLiteral("n") + code;
  r[ColJfJe] = debit;
  r[ColDfJe] = credit;
  r[ColKjsx] = QStringLiteral("0");
  r[ColKjsxRead] = QStringLiteral("0");
  r[ColFzdm1] = QStringLiteral("0");
  r[ColFzsx] = QStringLiteral("0");
  r[ColFzsxRead] = QStringLiteral("0");
  r[ColLb] = QStringLiteral("0");
  r[ColFx] = QStringLiteral("0");
  for (const auto& [c, text] : more) r[c] = text;
  return r;
}

LineGrid gridOf(const QList<QStringList>& lines) {
  LineGrid g{emptyRow()};
  g += lines;
  return g;
}

SetPeriods periods() { return {2026, 1, 2026, 3}; }

// The modification the kill test interrupts: of voucher 5 of June 2024 the
// first line is rewritten, the second removed and two lines added.
WriteRequest killedWrite() {
  WriteRequest w;
  w.dbName = QStringLiteral("cw1.mdb");
  w.state = EntryState::Modify;
  w.header = {2024, 6, 20, 5, 0};
  w.oldYear = 2024;
  w.oldMonth = 6;
  w.oldNumber = 5;
  w.preparer = QStringLiteral("me");
  return w;
}

int writeInChild(const QStringList& args) {
  SysDataDir = args.value(0);
  LineGrid g{emptyRow(), lineRow("1001", "9", "0", {{ColId, args.value(1)}, {ColMark, "*"}}),
             lineRow("5001", "1", "0"), lineRow("2202", "0", "10")};
  return WriteVoucher(killedWrite(), g) ? 0 : 1;
}

}  // namespace

class TstPzSrSave : public TemplateSetTest {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { InitRightsCatalogue(); }
  void cleanup() {
    OperatorRights.clear();
    OperatorName.clear();
    dropSet();
  }

  void rightItems_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("item");
    const int add = int(VoucherAction::Add), mod = int(VoucherAction::Modify),
              del = int(VoucherAction::Delete);
    QTest::newRow("add open") << add << true << false << 52;
    QTest::newRow("add closed") << add << false << true << 53;
    QTest::newRow("modify own open") << mod << true << false << 58;
    QTest::newRow("modify own closed") << mod << true << true << 59;
    QTest::newRow("modify other open") << mod << false << false << 60;
    QTest::newRow("modify other closed") << mod << false << true << 61;
    QTest::newRow("delete own open") << del << true << false << 54;
    QTest::newRow("delete own closed") << del << true << true << 55;
    QTest::newRow("delete other open") << del << false << false << 56;
    QTest::newRow("delete other closed") << del << false << true << 57;
  }
  void rightItems() {
    QFETCH(int, action);
    QFETCH(bool, own);
    QFETCH(bool, closed);
    QFETCH(int, item);
    QCOMPARE(VoucherRightItem(VoucherAction(action), own, closed), item);
    // Held everywhere but that item: refused with the rights message.
    ScriptedResponder r;
    OperatorRights = rightsWithout({item});
    QVERIFY(!CheckVoucherRight(VoucherAction(action), own, closed));
    QVERIFY(r.last().startsWith(s("对不起！你没有")));
  }

  void closedMonth_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("closed");
    QTest::newRow("before") << 2026 << 2 << true;
    QTest::newRow("previous year") << 2025 << 12 << true;
    QTest::newRow("bookkeeping month") << 2026 << 3 << false;
    QTest::newRow("later") << 2026 << 4 << false;
  }
  void closedMonth() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(bool, closed);
    QCOMPARE(IsClosedMonth(2026, 3, year, month), closed);
  }

  // The header checks in their order; answers are given to the questions
  // in turn ("y"/"n"); shown lists the start of each text shown.
  void headerChecks_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("header");  // year month day number fjs
    QTest::addColumn<QStringList>("start");   // at modify start
    QTest::addColumn<QString>("preparer");
    QTest::addColumn<QString>("rights");  // item refused, or empty
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("ok");
    const int add = int(EntryState::Add), mod = int(EntryState::Modify);
    const QStringList none;
    const QStringList start{"2026", "3", "5", "2", "1"};
    QTest::newRow("empty day") << add << QStringList{"2026", "3", " ", "1", ""} << none << ""
                               << "" << false << ""
                               << QStringList{s("请注意：年、月、日、凭证号都不能为空！")} << false;
    QTest::newRow("number not a number")
        << add << QStringList{"2026", "3", "1", "x", ""} << none << ""
        << "" << false << "" << QStringList{s("请注意：年、月、日、凭证号都不能为空！")} << false;
    QTest::newRow("add open refused") << add << QStringList{"2026", "3", "1", "1", ""} << none << ""
                                      << "52" << false << "" << QStringList{s("对不起！你没有")} << false;
    QTest::newRow("add closed needs 53") << add << QStringList{"2026", "2", "1", "1", ""} << none << ""
                                         << "53" << false << "" << QStringList{s("对不起！你没有")} << false;
    QTest::newRow("add closed, 52 refused does not matter")
        << add << QStringList{"2026", "2", "1", "1", ""} << none << ""
        << "52" << false << "y" << QStringList{s("该凭证是已经结账")} << true;
    QTest::newRow("modify own closed needs 59")
        << mod << QStringList{"2026", "2", "5", "2", "1"} << QStringList{"2026", "2", "5", "2", "1"} << "me"
        << "59" << true << "" << QStringList{s("对不起！你没有")} << false;
    QTest::newRow("modify other open needs 60")
        << mod << start << start << "other"
        << "60" << true << "" << QStringList{s("对不起！你没有")} << false;
    QTest::newRow("moving out of a closed month needs 59")
        << mod << QStringList{"2026", "3", "5", "2", "1"} << QStringList{"2026", "2", "5", "2", "1"} << "me"
        << "59" << false << "" << QStringList{s("对不起！你没有")} << false;
    QTest::newRow("modify nothing changed")
        << mod << start << start << "me"
        << "" << false << "" << QStringList{s("没有修改，不必保存！")} << false;
    QTest::newRow("modify a marked line") << mod << start << start << "me"
                                          << "" << true << "" << none << true;
    QTest::newRow("modify the day") << mod << QStringList{"2026", "3", "6", "2", "1"} << start << "me"
                                    << "" << false << "" << none << true;
    QTest::newRow("31 April") << add << QStringList{"2026", "4", "31", "1", ""} << none << ""
                              << "" << false << ""
                              << QStringList{s("日 大于该月份的最大日期，非法！请修改！")} << false;
    QTest::newRow("30 February") << add << QStringList{"2027", "2", "30", "1", ""} << none << ""
                                 << "" << false << ""
                                 << QStringList{s("日 大于该月份的最大日期，非法！请修改！")} << false;
    QTest::newRow("29 February of a leap year")
        << add << QStringList{"2028", "2", "29", "1", ""} << none << ""
        << "" << false << "y" << QStringList{s("你所输入的日期不是记账年月")} << true;
    QTest::newRow("before the start month")
        << add << QStringList{"2025", "12", "1", "1", ""} << none << ""
        << "" << false << "" << QStringList{s("年月小于账套的启用年月，非法！请修改！")} << false;
    QTest::newRow("later month, No") << add << QStringList{"2026", "4", "1", "1", ""} << none << ""
                                     << "" << false << "n" << QStringList{s("你所输入的日期不是记账年月")}
                                     << false;
    QTest::newRow("closed month, No") << add << QStringList{"2026", "1", "1", "1", ""} << none << ""
                                      << "" << false << "n" << QStringList{s("该凭证是已经结账")} << false;
    QTest::newRow("number 0") << add << QStringList{"2026", "3", "1", "0", ""} << none << ""
                              << "" << false << "" << QStringList{s("非法凭证号，请更换！")} << false;
    QTest::newRow("closed month, Yes, number -1")
        << add << QStringList{"2026", "1", "1", "-1", ""} << none << ""
        << "" << false << "y" << QStringList{s("该凭证是已经结账"), s("非法凭证号，请更换！")} << false;
    QTest::newRow("plain") << add << QStringList{"2026", "3", "1", "1", ""} << none << ""
                           << "" << false << "" << none << true;
  }
  void headerChecks() {
    QFETCH(int, state);
    QFETCH(QStringList, header);
    QFETCH(QStringList, start);
    QFETCH(QString, preparer);
    QFETCH(QString, rights);
    QFETCH(bool, marked);
    QFETCH(QString, answers);
    QFETCH(QStringList, shown);
    QFETCH(bool, ok);
    ScriptedResponder r;
    for (const QChar a : answers) a == QLatin1Char('y') ? r.answerYes() : r.answerNo();
    OperatorName = QStringLiteral("me");
    if (!rights.isEmpty()) OperatorRights = rightsWithout({rights.toInt()});
    SaveCheckInput in;
    in.state = EntryState(state);
    in.header = {header[0], header[1], header[2], header[3], header[4]};
    if (!start.isEmpty()) in.start = {start[0], start[1], start[2], start[3], start[4]};
    in.preparer = preparer;
    in.set = periods();
    LineGrid g = gridOf({lineRow("1001", "1", "0")});
    if (marked) g[1][ColMark] = QStringLiteral("*");
    const auto result = CheckSaveHeader(in, g);
    QCOMPARE(result.has_value(), ok);
    QCOMPARE(r.shown().size(), shown.size());
    for (int i = 0; i < shown.size(); ++i)
      QVERIFY2(r.shown()[i].startsWith(shown[i]), qPrintable(r.shown()[i]));
    QCOMPARE(r.pendingAnswers(), 0);
    if (ok) {
      QCOMPARE(result->year, header[0].toInt());
      QCOMPARE(result->fjs, header[4].trimmed().isEmpty() ? 0 : header[4].toInt());
      QCOMPARE(in.header.fjs.trimmed().isEmpty(), false);
    }
  }

  // The phases of the whole-voucher check: messages, answers, the cell the
  // cursor goes to, and what the amounts become.
  void validate_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("setKind");
    QTest::addColumn<QList<QStringList>>("lines");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("amounts");  // debit|credit per line afterwards
    const int add = int(EntryState::Add), mod = int(EntryState::Modify);
    const QStringList none;
    using Lines = QList<QStringList>;
    QTest::newRow("pasted thirds balance")
        << add << 0
        << Lines{lineRow("5001", "33.333", "0"), lineRow("5001", "66.667", "0"), lineRow("2202", "", "100")}
        << "" << true << none << 0 << 0 << QStringList{"33.33|0", "66.67|0", "0|100"};
    QTest::newRow("pasted with separators")
        << add << 0 << Lines{lineRow("5001", "1,234.50\r\n", "0"), lineRow("2202", "0", "1234.5")} << ""
        << true << none << 0 << 0 << QStringList{"1234.5|0", "0|1234.5"};
    QTest::newRow("illegal characters")
        << add << 0 << Lines{lineRow("5001", "12", "0"), lineRow("2202", "0", "1/2")} << "" << false
        << QStringList{s(
               "第 2 行的贷方含有非法字符，无法保存！\r\r注：从电子表复制而来的数字，往往包含非法字符。")}
        << 2 << 5 << QStringList{"12|0", "0|1/2"};
    QTest::newRow("unbalanced") << add << 0 << Lines{lineRow("5001", "10", "0"), lineRow("2202", "0", "9.99")}
                                << "" << false << QStringList{s("借贷方不平衡 ！")} << 0 << 0
                                << QStringList{"10|0", "0|9.99"};
    QTest::newRow("half cents round per cell")
        << add << 0
        << Lines{lineRow("5001", "0.005", "0"), lineRow("5001", "0.005", "0"), lineRow("2202", "0", "0.02")}
        << "" << true << none << 0 << 0 << QStringList{"0.01|0", "0.01|0", "0|0.02"};
    QTest::newRow("both zero") << add << 0 << Lines{lineRow("5001", "10", "0"), lineRow("2202", "-", "")}
                               << "" << false
                               << QStringList{s("对[第 2 行]的提醒：\n\n不允许借贷方都为 0 ！")} << 2 << 4
                               << QStringList{"10|0", "0|0"};
    const QList<std::pair<int, QString>> income{{ColLb, "3"}, {ColFx, "1"}};
    QTest::newRow("income on its debit side, No")
        << add << 0 << Lines{lineRow("5051", "10", "0", income), lineRow("1001", "0", "10")} << "n" << false
        << QStringList{s("对[第 1 行]的提醒：\n\n对于收支类科目，要求： ")} << 1 << 4
        << QStringList{"10|0", "0|10"};
    QTest::newRow("income on its debit side, Yes")
        << add << 0 << Lines{lineRow("5051", "10", "0", income), lineRow("1001", "0", "10")} << "y" << true
        << QStringList{s("对[第 1 行]的提醒：")} << 0 << 0 << QStringList{"10|0", "0|10"};
    QTest::newRow("income negative credit passes")
        << add << 0 << Lines{lineRow("5051", "0", "-10", income), lineRow("1001", "-10", "0")} << "" << true
        << none << 0 << 0 << QStringList{"0|-10", "-10|0"};
    QTest::newRow("modify attribute changed")
        << mod << 0 << Lines{lineRow("5001", "10", "0", {{ColKjsx, "5"}}), lineRow("2202", "0", "10")} << ""
        << false << QStringList{s("[第 1 行]\n\n原来对该会计科目设置了某种属性")} << 1 << 2
        << QStringList{"10|0", "0|10"};
    QTest::newRow("modify currency item changed")
        << mod << 0 << Lines{lineRow("5001", "10", "0", {{ColFzsxRead, "1"}}), lineRow("2202", "0", "10")}
        << "" << false << QStringList{s("[第 1 行]\n\n原来对该辅助科目设置了币种属性")} << 1 << 3
        << QStringList{"10|0", "0|10"};
    QTest::newRow("add ignores stored attributes")
        << add << 0
        << Lines{lineRow("5001", "10", "0", {{ColKjsx, "5"}, {ColFzdm1, "3"}, {ColFzMc, "x"}}),
                 lineRow("2202", "0", "10")}
        << "" << true << none << 0 << 0 << QStringList{"10|0", "0|10"};
    const Lines multi{lineRow("1001", "10", "0"), lineRow("5001", "5", "0"), lineRow("2202", "0", "7"),
                      lineRow("100201", "0", "8")};
    QTest::newRow("many debits, many credits with cash")
        << add << 0 << multi << "" << true << QStringList{s("应尽量少用多借多贷！")} << 0 << 0
        << QStringList{"10|0", "5|0", "0|7", "0|8"};
    QTest::newRow("many debits, many credits, government set")
        << add << 1 << multi << "" << true << none << 0 << 0 << QStringList{"10|0", "5|0", "0|7", "0|8"};
    QTest::newRow("item cell refused")
        << add << 0 << Lines{lineRow("5001", "10", "0"), lineRow("11220101", "0", "10", {{ColKjsx, "7"}})}
        << "" << false
        << QStringList{s(
               "第2行非法！\n\n该行的会计科目：11220101 n11220101 属性为：单位\n\n所以，请在该行的[辅助科目]"
               "栏处按 F5 "
               "或回车，\n以便选择一个具体的辅助科目！\n\n（列表中还没有的，可在选择窗口中点击[增加]，"
               "加入后再选择。）")}
        << 2 << 3 << QStringList{"10|0", "0|10"};
    // A journal line names what it lacks: a counterpart chosen from the list.
    const QList<std::pair<int, QString>> bank{{ColKjsx, "2"}, {ColFzdm1, "9"}, {ColFzMc, s("基本户")}};
    QTest::newRow("journal line without counterpart")
        << add << 0 << Lines{lineRow("5001", "10", "0"), lineRow("1002", "0", "10", bank)} << "" << false
        << QStringList{s(
               "第2行非法！\n\n该行的会计科目：1002 n1002 属性为：日记账  还缺少对方单位，\n\n所以，"
               "请在该行的借方或贷方金额栏处按 F5 ，\n在[对方单位]框中按 F5，从列表中选择一个对方单位"
               "（手工录入的名称无效）！\n\n（列表中还没有的，可在选择窗口中点击[增加]，加入后再选择。）")}
        << 2 << 5 << QStringList{"10|0", "0|10"};
    QList<std::pair<int, QString>> paid = bank;
    paid.append({ColFzdm2, "3"});
    QTest::newRow("journal line with its counterpart")
        << add << 0 << Lines{lineRow("5001", "10", "0"), lineRow("1002", "0", "10", paid)} << "" << true
        << none << 0 << 0 << QStringList{"10|0", "0|10"};
    QTest::newRow("account cell refused")
        << add << 0 << Lines{lineRow("5001", "10", "0", {{ColKmMc, ""}}), lineRow("2202", "0", "10")} << ""
        << false << QStringList{s("第1行非法！\n\n请在该行的[会计科目]栏处按 F5 重新选择一个会计科目！")} << 1
        << 2 << QStringList{"10|0", "0|10"};
    QTest::newRow("amount cell refused")
        << add << 0
        << Lines{lineRow("1405", "10", "0", {{ColKjsx, "4"}, {ColFzdm1, "6"}, {ColFzMc, "goods"}}),
                 lineRow("2202", "0", "10")}
        << "" << false
        << QStringList{s(
               "第1行非法！\n\n该行的会计科目：1405 n1405 属性为：实物加数量  需要录入额外的辅助账数据，"
               "\n\n所以，请在该行的借方或贷方金额栏处按 F5 ，\n以便输入相应的辅助账数据！")}
        << 1 << 4 << QStringList{"10|0", "0|10"};
    const auto goods = [](const char* qty, const char* price) {
      return QList<std::pair<int, QString>>{{ColKjsx, "4"},
                                            {ColFzdm1, "6"},
                                            {ColFzMc, "goods"},
                                            {ColJfSl, QString::fromUtf8(qty)},
                                            {ColJfDj, QString::fromUtf8(price)}};
    };
    QTest::newRow("quantity within a cent")
        << add << 0 << Lines{lineRow("1405", "100", "0", goods("3", "33.33")), lineRow("2202", "0", "100")}
        << "" << true << none << 0 << 0 << QStringList{"100|0", "0|100"};
    QTest::newRow("price off")
        << add << 0 << Lines{lineRow("1405", "100", "0", goods("3", "33.3")), lineRow("2202", "0", "100")}
        << "" << false
        << QStringList{s(
               "第1行非法！\n\n借方金额 ≠借方数量(或外币) ×借方单价(或汇率)\n100≠3×33.3\n请在借方处按 F5 "
               "重新输入！")}
        << 1 << 4 << QStringList{"100|0", "0|100"};
    QTest::newRow("no quantity")
        << add << 0 << Lines{lineRow("1405", "100", "0", goods("0", "33.3")), lineRow("2202", "0", "100")}
        << "" << false
        << QStringList{s(
               "第1行非法！\n\n该行的会计科目：1405 n1405 属性为：实物加数量  需要录入额外的辅助账数据，")}
        << 1 << 4 << QStringList{"100|0", "0|100"};
    QTest::newRow("adjustment line needs no quantity")
        << add << 0
        << Lines{lineRow("1405", "100", "0",
                         {{ColKjsx, "4"}, {ColFzdm1, "6"}, {ColFzMc, "goods"}, {ColBz, "1"}}),
                 lineRow("2202", "0", "100")}
        << "" << true << none << 0 << 0 << QStringList{"100|0", "0|100"};
    QTest::newRow("credit side price off")
        << add << 0
        << Lines{lineRow("2202", "50", "0"),
                 lineRow("1001", "0", "50", {{ColFzsx, "1"}, {ColDfSl, "7"}, {ColDfDj, "7"}})}
        << "" << false
        << QStringList{s(
               "第2行非法！\n\n贷方金额 ≠贷方数量(或外币) ×贷方单价(或汇率)\n50≠7×7\n请在贷方处按 F5 "
               "重新输入！")}
        << 2 << 5 << QStringList{"50|0", "0|50"};
  }
  void validate() {
    QFETCH(int, state);
    QFETCH(int, setKind);
    QFETCH(QList<QStringList>, lines);
    QFETCH(QString, answers);
    QFETCH(bool, ok);
    QFETCH(QStringList, shown);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QStringList, amounts);
    ScriptedResponder r;
    for (const QChar a : answers) a == QLatin1Char('y') ? r.answerYes() : r.answerNo();
    LineGrid g = gridOf(lines);
    ValidateInput in;
    in.state = EntryState(state);
    in.setKind = setKind;
    in.isMoneyAccount = [](const QString& code) { return code.startsWith(QLatin1String("100")); };
    CellPos cursor;
    QCOMPARE(ValidateVoucher(g, in, &cursor), ok);
    QCOMPARE(r.shown().size(), shown.size());
    for (int i = 0; i < shown.size(); ++i)
      QVERIFY2(r.shown()[i].startsWith(shown[i]), qPrintable(r.shown()[i]));
    QCOMPARE(r.pendingAnswers(), 0);
    if (!ok) {
      QCOMPARE(cursor.row, row);
      QCOMPARE(cursor.col, column);
    }
    QStringList after;
    for (int i = 1; i < g.size(); ++i) after << g[i][ColJfJe] + QLatin1Char('|') + g[i][ColDfJe];
    QCOMPARE(after, amounts);
  }

  // A cleaned cell marks its line for writing.
  void cleaningMarksLine() {
    ScriptedResponder r;
    LineGrid g = gridOf({lineRow("5001", "1,000", "0"), lineRow("2202", "0", "1000")});
    ValidateInput in;
    CellPos cursor;
    QVERIFY(ValidateVoucher(g, in, &cursor));
    QCOMPARE(g[1][ColMark], QStringLiteral("*"));
    QCOMPARE(g[2][ColMark], QString());
    QCOMPARE(g[1][ColJfSl], QStringLiteral("0"));
  }

  // Writing: a new voucher, its insertion before a taken number, a modified
  // voucher, and failures that leave everything as it was.
  void writeNew() {
    QVERIFY(makeSet({"vouchers.sql"}));
    ScriptedResponder r;
    LineGrid g = gridOf({lineRow("1001", "100", "0", {{ColZy, s("  提现  ")}, {ColQtxx1, "x"}}),
                         lineRow("100201", "0", "100", {{ColFzdm1, "3"}, {ColFzsx, "1"}, {ColBz, "1"}})});
    WriteRequest w;
    w.dbName = db();
    w.state = EntryState::Add;
    w.header = {2024, 6, 21, 6, 2};
    w.preparer = s("张三");
    w.reviewer = s("审");
    w.poster = s("记");
    w.supervisor = s("主");
    QVERIFY(WriteVoucher(w, g));
    QCOMPARE(
        QueryRows(
            db(), "select * from pzGL where year=2024 and month=6 and pzh=6 order by XhInPzh",
            Columns("day fjs XhInPzh zy kjdm kjsx fzdm1 fzsx jfJE dfJE qtxx1 bz zdRen shRen jzRen zgRen")),
        QStringList({s("21|2|1|提现|1001|0|0|0|100|0|x||张三|审|记|主"),
                     s("21|2|2|摘要|100201|0|3|1|0|100||1|张三|审|记|主")}));
    QVERIFY(r.shown().isEmpty());
  }

  void writeInsertBefore() {
    QVERIFY(makeSet({"vouchers.sql"}));
    ScriptedResponder r;
    WriteRequest w;
    w.dbName = db();
    w.header = {2024, 6, 2, 2, 0};
    w.insertAt = 2;
    QVERIFY(WriteVoucher(w, gridOf({lineRow("1001", "1", "0"), lineRow("1001", "0", "1")})));
    QCOMPARE(
        QueryRows(db(),
                  "select pzh,count(*) as n from pzGL where year=2024 and month=6 group by pzh order by pzh",
                  Columns("pzh n")),
        QStringList({"1|2", "2|2", "3|2", "6|2"}));
    // Other months keep their numbers.
    QCOMPARE(QueryRows(db(), "select pzh from pzGL where year=2024 and month=7 order by pzh", Columns("pzh")),
             QStringList({"-1", "0", "0", "1"}));
  }

  void writeModified() {
    QVERIFY(makeSet({"vouchers.sql"}));
    ScriptedResponder r;
    const QStringList ids = QueryRows(
        db(), "select id from pzGL where year=2024 and month=6 and pzh=5 order by XhInPzh", Columns("id"));
    QCOMPARE(ids.size(), 2);
    // Line 1 kept unmarked, line 2 removed, a new line, and line 1 again
    // stays as stored.
    LineGrid g = gridOf({lineRow("1001", "7", "0", {{ColId, ids[0]}}), lineRow("5001", "0", "7")});
    WriteRequest w;
    w.dbName = db();
    w.state = EntryState::Modify;
    w.header = {2024, 6, 20, 5, 0};
    w.oldYear = 2024;
    w.oldMonth = 6;
    w.oldNumber = 5;
    w.preparer = QStringLiteral("me");
    QVERIFY(WriteVoucher(w, g));
    QCOMPARE(QueryRows(db(), "select * from pzGL where year=2024 and month=6 and pzh=5 order by XhInPzh",
                       Columns("XhInPzh kjdm jfJE dfJE zdRen")),
             QStringList({"1|1001|0|0|-", "2|5001|0|7|me"}));

    // Marked: rewritten under a new number with the preparer kept when the
    // preparer dialog chose other vouchers.
    g = gridOf({lineRow("1001", "7", "0", {{ColId, ids[0]}, {ColMark, "*"}}),
                lineRow("5001", "0", "7",
                        {{ColId, QueryRows(db(), "select id from pzGL where kjdm='5001'", Columns("id"))[0]},
                         {ColMark, "*"}})});
    w.header = {2024, 6, 20, 4, 0};
    w.preparerDialog = PreparerDialog::Other;
    w.preparer = QStringLiteral("other");
    QVERIFY(WriteVoucher(w, g));
    QCOMPARE(
        QueryRows(db(), "select * from pzGL where year=2024 and month=6 and pzh in (4,5) order by XhInPzh",
                  Columns("pzh XhInPzh kjdm jfJE dfJE zdRen")),
        QStringList({"4|1|1001|7|0|-", "4|2|5001|0|7|me"}));
    QVERIFY(r.shown().isEmpty());
  }

  // The third line is refused by the database: nothing of the voucher, nor
  // the move of the later numbers, stays.
  void failedWriteLeavesVoucher() {
    QVERIFY(makeSet({"vouchers.sql"}));
    {
      auto conn = jetdb::Connection::open(DbFilePath(db()), AccountSetDbPassword());
      char* error = nullptr;
      QCOMPARE(sqlite3_exec(conn->handle(),
                            "CREATE TRIGGER refuse_third BEFORE INSERT ON pzGL WHEN NEW.XhinPzh = 3 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                            nullptr, nullptr, &error),
               SQLITE_OK);
    }
    const QStringList before =
        QueryRows(db(), "select * from pzGL order by id", Columns("id year month pzh kjdm"));
    ScriptedResponder r;
    WriteRequest w;
    w.dbName = db();
    w.header = {2024, 6, 2, 1, 0};
    w.insertAt = 1;
    QVERIFY(!WriteVoucher(
        w, gridOf({lineRow("1001", "1", "0"), lineRow("1001", "1", "0"), lineRow("2202", "0", "2")})));
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.last().contains(QStringLiteral("refused")));
    QCOMPARE(QueryRows(db(), "select * from pzGL order by id", Columns("id year month pzh kjdm")), before);

    // The same in modify state: the deletion and the edits go back too.
    r.clear();
    const QStringList ids = QueryRows(
        db(), "select id from pzGL where year=2024 and month=6 and pzh=5 order by XhInPzh", Columns("id"));
    w.state = EntryState::Modify;
    w.header = {2024, 6, 20, 5, 0};
    w.oldYear = 2024;
    w.oldMonth = 6;
    w.oldNumber = 5;
    w.insertAt = 0;
    QVERIFY(!WriteVoucher(w, gridOf({lineRow("1001", "3", "0", {{ColId, ids[0]}, {ColMark, "*"}}),
                                     lineRow("1001", "0", "1"), lineRow("2202", "0", "2")})));
    QCOMPARE(QueryRows(db(), "select * from pzGL order by id", Columns("id year month pzh kjdm")), before);
  }

  // The write killed before each of its steps in turn: the voucher is
  // either as it was or as it was saved, never a part of it.
  void killedWriteLeavesOldOrNew() {
    QVERIFY(makeSet({"vouchers.sql"}));
    const QString where =
        QStringLiteral("select * from pzGL where year=2024 and month=6 and pzh=5 order by XhInPzh");
    const QStringList columns = Columns("XhInPzh kjdm jfJE dfJE");
    const QStringList before = QueryRows(db(), where, columns);
    const QStringList after{"1|1001|9|0", "2|5001|1|0", "3|2202|0|10"};
    const QString id = QueryRows(db(), where, Columns("id"))[0];
    const QString file = SysDataDir + db(), pristine = SysDataDir + QStringLiteral("before.mdb");
    QVERIFY(QFile::copy(file, pristine));
    bool ranToEnd = false;
    int kills = 0;
    for (int at = 1; at < 20 && !ranToEnd; ++at) {
      QFile::remove(file);
      QVERIFY(QFile::copy(pristine, file));
      const ChildEnd end = RunChild(QStringLiteral("write"), {SysDataDir, id}, at);
      ranToEnd = !end.crashed;
      kills += end.crashed ? 1 : 0;
      if (ranToEnd) QCOMPARE(end.exitCode, 0);
      const QStringList found = QueryRows(db(), where, columns);
      QVERIFY2(found == before || found == after,
               qPrintable(QString::number(at) + found.join(QLatin1Char(' '))));
      if (ranToEnd) QCOMPARE(found, after);
    }
    QVERIFY(ranToEnd);
    QVERIFY(kills > 0);
  }

  // A text that is no number never reaches pzGL.
  void notANumberRefused_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("debit") << ColJfJe << "1/2";
    QTest::newRow("quantity") << ColJfSl << "abc";
    QTest::newRow("item id") << ColFzdm1 << "1.5";
    QTest::newRow("line id") << ColId << "x";
  }
  void notANumberRefused() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QVERIFY(makeSet({"vouchers.sql"}));
    ScriptedResponder r;
    const int rows = QueryRecordCount(db(), "select * from pzGL");
    WriteRequest w;
    w.dbName = db();
    w.header = {2024, 8, 1, 1, 0};
    QVERIFY(
        !WriteVoucher(w, gridOf({lineRow("1001", "1", "0"), lineRow("2202", "0", "1", {{column, text}})})));
    QCOMPARE(r.shown(), QStringList{s("第 2 行含有不是数字的数据，无法保存！")});
    QCOMPARE(QueryRecordCount(db(), "select * from pzGL"), rows);
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(argc, argv, {{QStringLiteral("write"), &writeInChild}}); rc >= 0) return rc;
  QCoreApplication app(argc, argv);
  TstPzSrSave t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "tst_pzsrsave.moc"
