// The record of what chart changes did to account lists: steps taken in
// order through a formula (a further sub-account beside its sibling, a new
// code, a deletion, the freed code given to another account), through a
// check marker's profit accounts, kept in the set's database with the
// change's transaction, and the further sub-accounts a workbook lists no
// line for.

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/AccountListChanges.h"
#include "reports/QtBBFiles.h"
#include "reports/ReportTemplates.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

using Steps = QList<AccountListChange>;

// "r a b" renamed, "j new sibling" beside, "d code parent" removed, by ";".
Steps Parse(const QString& text) {
  Steps out;
  for (const QString& step : text.split(u';', Qt::SkipEmptyParts)) {
    const QStringList p = step.trimmed().split(u' ');
    const QString a = p.value(1), b = p.value(2);
    if (p[0] == u"r") out << AccountListChange::renamed(a, b, {});
    if (p[0] == u"j") out << AccountListChange::besideSibling(a, b, {});
    if (p[0] == u"d") out << AccountListChange::removed(a, b, {});
  }
  return out;
}

std::shared_ptr<jetdb::Connection> OpenSet(const QString& dbName) {
  const QString path = DbFilePath(dbName, 0);
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

}  // namespace

Q_DECLARE_METATYPE(Steps)

class TstAccountListChanges : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void followsInOrder_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beside in a cash flow's list") << "?现金流出(2221023,2221024,5403)"
                                                  << "j 2221025 2221024"
                                                  << "?现金流出(2221023,2221024,2221025,5403)";
    QTest::newRow("beside as a twin of the call") << "?cw(5602008,2)-cw(5602009,2)"
                                                  << "j 5602016 5602008"
                                                  << "?cw(5602008,2)+cw(5602016,2)-cw(5602009,2)";
    QTest::newRow("without a sibling nothing joins") << "?现金流出(2221023,2221024)"
                                                     << "j 2221025 "
                                                     << "?现金流出(2221023,2221024)";
    QTest::newRow("a parent read already") << "?cw(5602,2)"
                                           << "j 5602016 5602008"
                                           << "?cw(5602,2)";
    QTest::newRow("new code") << "?cw(5602008,2)+cw(56020081,2)"
                              << "r 5602008 5602016"
                              << "?cw(5602016,2)+cw(56020081,2)";
    QTest::newRow("deleted, out of a list") << "?现金流出(5711006,5711007)"
                                            << "d 5711007 "
                                            << "?现金流出(5711006)";
    QTest::newRow("deleted, the parent a leaf again") << "?cw(5603001,2)"
                                                      << "d 5603001 5603"
                                                      << "?cw(5603,2)";
    // The freed code given to another account: the deleted one's line
    // loses it, the new account lands beside its sibling only.
    QTest::newRow("freed code, its old line") << "?cw(5711007,2)"
                                              << "d 5711007 ; j 5711007 5711006"
                                              << "?0";
    QTest::newRow("freed code, the sibling's line") << "?cw(5711006,2)"
                                                    << "d 5711007 ; j 5711007 5711006"
                                                    << "?cw(5711006,2)+cw(5711007,2)";
    // A new code first, then a new account on the old code beside another.
    QTest::newRow("old code reused after a new code") << "?现金流出(5602008,5602009)"
                                                      << "r 5602008 5602016 ; j 5602008 5602009"
                                                      << "?现金流出(5602016,5602009,5602008)";
    QTest::newRow("a fetch code is no account") << "?cw(5602,2)+cw(1001,6)"
                                                << "r 6 7"
                                                << "?cw(5602,2)+cw(1001,6)";
  }
  void followsInOrder() {
    QFETCH(QString, formula);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    QString text = formula;
    for (const AccountListChange& c : Parse(steps)) text = FollowAccountListChange(text, c);
    QCOMPARE(text, expected);
  }

  // A result marker's profit accounts follow as a list; other texts stay.
  void markersFollow() {
    StatementMarkerEntry e;
    e.role = QStringLiteral("result");
    e.labelColumn = 1;
    e.amounts = {{3, s("本月金额")}};
    e.profit = {QStringLiteral("3103")};
    const QString marker = StatementMarkerText({e});
    QList<StatementMarkerEntry> read;
    QVERIFY(ReadStatementMarker(
        FollowAccountListChangeInMarker(marker, AccountListChange::renamed("3103", "3105", {})), &read));
    QCOMPARE(read.value(0).profit, QStringList{"3105"});
    QVERIFY(ReadStatementMarker(
        FollowAccountListChangeInMarker(marker, AccountListChange::removed("3103", "31", {})), &read));
    QCOMPARE(read.value(0).profit, QStringList{"31"});
    QCOMPARE(FollowAccountListChangeInMarker(s("资产总计"), AccountListChange::renamed("3103", "3105", {})),
             s("资产总计"));
  }

  // The record is kept in order by the set, written in the change's
  // transaction: a change undone leaves nothing.
  void recordedWithTheChange() {
    InstallFixture install;
    QVERIFY(install.isValid());
    StartOnInstallation(install);
    const QString db = MakeSeedSet(s("商贸"));
    QVERIFY(!db.isEmpty());
    QList<AccountListChange> read;
    QString error;
    QVERIFY(ReadAccountListChanges(db, &read, &error));
    QCOMPARE(read, Steps());  // a set without the record
    const Steps steps{AccountListChange::removed("5711007", {}, s("税收滞纳金")),
                      AccountListChange::besideSibling("5711007", "5711006", s("违约赔偿"))};
    {
      auto set = OpenSet(db);
      jetdb::Transaction tx(*set);
      for (const AccountListChange& c : steps) RecordAccountListChange(*set, c);
      tx.commit();
    }
    {
      auto set = OpenSet(db);
      jetdb::Transaction tx(*set);
      RecordAccountListChange(*set, AccountListChange::renamed("5602008", "5602016", {}));
    }  // not committed
    QVERIFY(ReadAccountListChanges(db, &read, &error));
    QCOMPARE(read, steps);
  }

  // A workbook's first sheet taken through the steps: the cells changed are
  // named per step; a further sub-account it lists no line for although it
  // lists its siblings is told, one it reads (or whose siblings it does not
  // list) is not.
  void workbookFollowsAndTellsWhatItCannot() {
    sheets::Workbook book(2);
    sheets::Worksheet* ws = book.sheet(0);
    ws->setText(5, 3, s("?现金流出(2221023,2221024,5403)"));
    ws->setText(6, 3, s("?现金流出(5603002,5603003)"));
    ws->setText(7, 3, s("?cw(1002,6)"));
    book.sheet(1)->setText(1, 1, s("?现金流出(2221024)"));
    const Steps steps{AccountListChange::besideSibling("2221025", "2221024", s("应交其他税费")),
                      AccountListChange::besideSibling("5603005", {}, s("其他")),
                      AccountListChange::besideSibling("1002003", {}, s("农行"))};
    const QStringList told = FollowAccountListChanges(book, 1, steps);
    QCOMPARE(told, QStringList{s("　　2221025 应交其他税费：列入 2221024 所在的各行，【Sheet1】C5")});
    QCOMPARE(ws->valueText(5, 3), s("?现金流出(2221023,2221024,2221025,5403)"));
    QCOMPARE(book.sheet(1)->valueText(1, 1), s("?现金流出(2221024)"));  // not the first sheet
    const QSet<QString> chart{"1002",    "1002001", "1002003", "2221",    "2221023", "2221024",
                              "2221025", "5403",    "5603",    "5603002", "5603003", "5603005"};
    const Steps nowhere = NewAccountsReadNowhere(book, 1, steps, chart);
    QCOMPARE(nowhere, Steps{steps[1]});
  }

  // A result whose marker names a profit account the set's chart lacks is
  // told as a check that cannot be made, as the period end tells it.
  void goneCheckAccountsTold() {
    StatementMarkerEntry e;
    e.role = QStringLiteral("result");
    e.labelColumn = 1;
    e.amounts = {{3, s("本月金额")}};
    e.profit = {QStringLiteral("3103")};
    sheets::Workbook book(1);
    sheets::Worksheet* ws = book.sheet(0);
    ws->setText(5, 1, s("净利润"));
    ws->setText(5, 6, StatementMarkerText({e}));
    const QStringList told = QuickReportFollowFaults(book, {"1002", "3104", "5001"}, {});
    QVERIFY2(told.contains(s("　　【Sheet1】净利润：3103")), qPrintable(told.join(u'\n')));
    QVERIFY(QuickReportFollowFaults(book, {"1002", "3103", "5001"}, {}).isEmpty());
  }
};

QTEST_MAIN(TstAccountListChanges)
#include "tst_accountlistchanges.moc"
