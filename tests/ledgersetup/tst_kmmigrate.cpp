// The rows of a used account follow its changes: a new sub-account takes
// over its parent's rows, an attribute change rewrites kjsx, hands rows
// without an item the chosen item, fills quantities and moves items to the
// new class. Each change is all or nothing, and the set's balances per
// account stay as they were.

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "ledgersetup/KmMigrate.h"
#include "platform/db/JetError.h"
#include "tests/accountsets/TemplateSetFixture.h"

namespace {

const QString kFailed = QStringLiteral("更新失败！原因如下：\n\n");

// Per account: the vouchers' debit and credit sums and the opening and
// closing sums of the balance rows.
QStringList Balances(const QString& db) {
  return QueryRows(db,
                   QStringLiteral(
                       "select kjdm, sum(jfJE) as jf, sum(dfJE) as df from pzGL group by kjdm order by kjdm"),
                   Columns("kjdm jf df")) +
         QueryRows(db,
                   QStringLiteral(
                       "select kjdm, sum(ncJE) as nc, sum(JE) as je from yeGL group by kjdm order by kjdm"),
                   Columns("kjdm nc je"));
}

// The rows and the chart, as a migration may touch them.
QStringList RowsAndChart(const QString& db) {
  return QueryRows(db, QStringLiteral("select * from pzGL order by ID"),
                   Columns("ID kjdm kjsx fzdm1 fzsx jfSL jfDJ jfJE dfSL dfDJ dfJE bz")) +
         QueryRows(
             db, QStringLiteral("select * from yeGL order by ID"),
             Columns("ID year month kjdm kjsx fzdm1 fzsx ncJE ncSL JE SL jfjeLJ jfslLJ dfjeLJ dfslLJ")) +
         QueryRows(db, QStringLiteral("select dm, sx from kjkmGL order by dm"), Columns("dm sx"));
}

// … and the items' classes.
QStringList Snapshot(const QString& db) {
  return RowsAndChart(db) +
         QueryRows(db, QStringLiteral("select ID, bh from fzkmGL order by ID"), Columns("ID bh"));
}

QString AccountName(const QString& code) {
  static const QHash<QString, QString> names{{QStringLiteral("1001"), QStringLiteral("库存现金")},
                                             {QStringLiteral("1002001"), QStringLiteral("工商银行")},
                                             {QStringLiteral("1405"), QStringLiteral("库存商品")},
                                             {QStringLiteral("4001"), QStringLiteral("实收资本")},
                                             {QStringLiteral("6601001"), QStringLiteral("办公费")}};
  return names.value(code);
}

}  // namespace

class TstKmMigrate : public TemplateSetTest {
  Q_OBJECT

  DbConnection m_db;

  // A request whose account write sets kjkmGL.sx on the same connection.
  AttributeChangeRequest request(const QString& code, int oldSx, int newSx) {
    AttributeChangeRequest r;
    r.Code = code;
    r.Name = AccountName(code);
    r.OldSx = oldSx;
    r.NewSx = newSx;
    r.StartYear = 2024;
    r.StartMonth = 1;
    jetdb::Connection* db = m_db.get();
    r.WriteAccount = [db, code, newSx] {
      db->execute(QStringLiteral("UPDATE kjkmGL SET sx=") + QString::number(newSx) +
                  QStringLiteral(" WHERE dm=") + SqlQuoted(code));
    };
    return r;
  }
  ScriptedResponder& responder() { return m_set->responder(); }
  QStringList rows(const QString& sql, const char* columns) { return QueryRows(db(), sql, Columns(columns)); }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({QStringLiteral("kmedit.sql")}));
    QVERIFY(OpenDbConnection(m_db, db()));
  }
  void cleanup() {
    CloseDbConnection(m_db, true);
    dropSet();
  }

  void batchSlots() {
    AttributeBatch b;
    QueueKjsxUpdate(b, QStringLiteral("1'01"), 5);
    QueueQuantityFill(b, QStringLiteral("1405"));
    QueueClassMove(b, 6, 7);
    const QStringList s = b.statements();
    QCOMPARE(s.size(), 9);
    // The code reaches SQL quoted.
    QCOMPARE(s[0], QStringLiteral("UPDATE yeGL   SET   [kjsx]= 5  WHERE (kjdm = '1''01')"));
    QCOMPARE(s[7],
             QStringLiteral("UPDATE pzGL   SET   [dfSL]=1, [dfDJ]=dfJE  WHERE (kjdm = '1405') and ((bz is "
                            "null) or (bz <>'1')) and (dfSL=0) and (dfJE<>0)"));
    QCOMPARE(s[8], QStringLiteral("UPDATE fzkmGL   SET   [bh]= 7  WHERE (bh = 6)"));
    // Fifteen slots, no more.
    for (int i = 0; i < 6; ++i) QVERIFY(b.add(QStringLiteral("x"), {}, {}));
    QVERIFY(!b.add(QStringLiteral("x"), {}, {}));
    b.clear();
    QVERIFY(b.statements().isEmpty());
  }

  // (无) → 项目 on 1001, whose rows carry no item: every old line and every
  // balance row of the start period take the chosen item; later balance rows
  // with an item keep theirs.
  void setAttributeTakesOverItem() {
    const QStringList before = Balances(db());
    AttributeChangeRequest r = request(QStringLiteral("1001"), 0, 5);
    int asked = 0;
    r.ChooseTakeOverItem = [&] {
      ++asked;
      return QStringLiteral("21");
    };
    QVERIFY(SaveAttributeChange(*m_db, r));
    QCOMPARE(asked, 1);
    QCOMPARE(rows(QStringLiteral("select * from pzGL where kjdm='1001' order by ID"), "kjsx fzdm1 fzsx"),
             QStringList({"5|21|0", "5|21|0", "5|21|0"}));
    QCOMPARE(rows(QStringLiteral("select * from yeGL where kjdm='1001' order by ID"), "year kjsx fzdm1 ncJE"),
             QStringList({"2024|5|21|500", "2025|5|21|1120", "2025|5|21|20"}));
    QCOMPARE(rows(QStringLiteral("select sx from kjkmGL where dm='1001'"), "sx"), QStringList{"5"});
    QCOMPARE(Balances(db()), before);
    QVERIFY(responder().shown().isEmpty());
  }

  // The start period's rows take the item even where they had one; later
  // rows with an item keep it.
  void setAttributeStartPeriodOnly() {
    m_db->execute(QStringLiteral("UPDATE yeGL SET fzdm1=20 WHERE kjdm='1001' and [year]=2024"));
    AttributeChangeRequest r = request(QStringLiteral("1001"), 0, 5);
    r.ChooseTakeOverItem = [] { return QStringLiteral("21"); };
    QVERIFY(SaveAttributeChange(*m_db, r));
    QCOMPARE(rows(QStringLiteral("select * from yeGL where kjdm='1001' order by ID"), "year fzdm1"),
             QStringList({"2024|21", "2025|21", "2025|21"}));
  }

  void takeOverCancelled() {
    const QStringList before = Snapshot(db());
    AttributeChangeRequest r = request(QStringLiteral("1001"), 0, 5);
    r.ChooseTakeOverItem = [] { return QStringLiteral("0"); };
    QVERIFY(!SaveAttributeChange(*m_db, r));
    QCOMPARE(responder().shown(), QStringList{QStringLiteral("没有修改！")});
    QCOMPARE(Snapshot(db()), before);
  }

  // 实物 → 实物加数量: quantity 1 where an amount stands without one, price
  // = amount on voucher lines, adjustment lines left alone; no question of
  // class (the class stays).
  void goodsStartCountingQuantities() {
    const QStringList before = Balances(db());
    responder().answerYes();
    QVERIFY(SaveAttributeChange(*m_db, request(QStringLiteral("1405"), 3, 4)));
    QCOMPARE(responder().shown().size(), 1);
    QVERIFY(responder().shown()[0].contains(QStringLiteral("是否要将属性改为：实物加数量")));
    QCOMPARE(rows(QStringLiteral("select * from pzGL where kjdm='1405' order by ID"),
                  "kjsx jfSL jfDJ jfJE dfSL dfDJ dfJE bz"),
             QStringList({"4|1|200|200|0|0|0|-", "4|0|0|0|0|0|50|1"}));
    QCOMPARE(rows(QStringLiteral("select * from yeGL where kjdm='1405'"), "kjsx ncSL SL jfslLJ dfslLJ"),
             QStringList{"4|1|1|1|0"});
    QCOMPARE(rows(QStringLiteral("select ID, bh from fzkmGL where ID in (6, 7) order by ID"), "ID bh"),
             QStringList({"6|3", "7|4"}));
    QCOMPARE(Balances(db()), before);
  }

  // 户头 → 日记账 asks nothing and only rewrites kjsx.
  void holderToJournal() {
    QVERIFY(SaveAttributeChange(*m_db, request(QStringLiteral("1002001"), 1, 2)));
    QVERIFY(responder().shown().isEmpty());
    QCOMPARE(rows(QStringLiteral("select * from pzGL where kjdm='1002001'"), "kjsx fzdm1"),
             QStringList{"2|5"});
    QCOMPARE(rows(QStringLiteral("select * from yeGL where kjdm='1002001'"), "kjsx fzdm1"),
             QStringList{"2|5"});
    QCOMPARE(rows(QStringLiteral("select bh from fzkmGL where ID=5"), "bh"), QStringList{"1"});
  }

  void clearAttribute_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps everything") << false;
    QTest::newRow("Yes clears kjsx, items stay") << true;
  }
  void clearAttribute() {
    QFETCH(bool, yes);
    const QStringList before = Snapshot(db());
    if (yes)
      responder().answerYes();
    else
      responder().answerNo();
    QCOMPARE(SaveAttributeChange(*m_db, request(QStringLiteral("6601001"), 6, 0)), yes);
    QCOMPARE(responder().shown(),
             QStringList{QStringLiteral("6601001 办公费\n\n本会计科目事实上已用了辅助核算，\n\n"
                                        "是否仍然将其核算属性变成【无】？")});
    if (!yes) {
      QCOMPARE(Snapshot(db()), before);
      return;
    }
    QCOMPARE(rows(QStringLiteral("select * from pzGL where kjdm='6601001'"), "kjsx fzdm1"),
             QStringList{"0|10"});
    QCOMPARE(rows(QStringLiteral("select sx from kjkmGL where dm='6601001'"), "sx"), QStringList{"0"});
  }

  // 部门 → 单位 on 6601001 (item 10): the whole class moves when no other
  // account is 部门; only this account's items when another one is but
  // used none of them; refused when it used one.
  void classMove_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("items");  // ID|bh of 10, 11, 12
    QTest::newRow("whole class") << QStringLiteral("UPDATE kjkmGL SET sx=0 WHERE dm='6601002'") << true
                                 << QStringList({"10|7", "11|7", "12|7"});
    QTest::newRow("another 部门 account that used none of them")
        << QString() << true << QStringList({"10|7", "11|6", "12|6"});
    QTest::newRow("item shared") << QStringLiteral("UPDATE pzGL SET fzdm1=10 WHERE kjdm='6601002'") << false
                                 << QStringList({"10|6", "11|6", "12|6"});
  }
  void classMove() {
    QFETCH(QString, setup);
    QFETCH(bool, ok);
    QFETCH(QStringList, items);
    if (!setup.isEmpty()) m_db->execute(setup);
    const QStringList before = Snapshot(db());
    const QStringList sums = Balances(db());
    responder().answerYes();
    QCOMPARE(SaveAttributeChange(*m_db, request(QStringLiteral("6601001"), 6, 7)), ok);
    QCOMPARE(rows(QStringLiteral("select ID, bh from fzkmGL where ID in (10, 11, 12) order by ID"), "ID bh"),
             items);
    if (ok) {
      QCOMPARE(rows(QStringLiteral("select * from pzGL where kjdm='6601001'"), "kjsx fzdm1"),
               QStringList{"7|10"});
      QCOMPARE(rows(QStringLiteral("select sx from kjkmGL where dm='6601001'"), "sx"), QStringList{"7"});
    } else {
      QCOMPARE(Snapshot(db()), before);
      QCOMPARE(responder().shown().size(), 2);
      QVERIFY(
          responder().last().startsWith(QStringLiteral("●会计科目：6601002 也占用了辅助科目──→　财务部\n")));
    }
    QCOMPARE(Balances(db()), sums);
  }

  // A failure anywhere in a change undoes all of it: the statements, the
  // items moved one by one and the account row.
  void failureLeavesSetAsItWas_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("breakWith");
    QTest::addColumn<bool>("failInWrite");
    QTest::newRow("class move statement fails") << QStringLiteral("UPDATE kjkmGL SET sx=0 WHERE dm='6601002'")
                                                << QStringLiteral("DROP TABLE fzkmGL") << false;
    QTest::newRow("account write fails after the whole class moved")
        << QStringLiteral("UPDATE kjkmGL SET sx=0 WHERE dm='6601002'") << QString() << true;
    QTest::newRow("account write fails after items moved one by one") << QString() << QString() << true;
  }
  void failureLeavesSetAsItWas() {
    QFETCH(QString, setup);
    QFETCH(QString, breakWith);
    QFETCH(bool, failInWrite);
    if (!setup.isEmpty()) m_db->execute(setup);
    if (!breakWith.isEmpty()) m_db->execute(breakWith);
    // Without fzkmGL only the rows and the chart can be compared.
    auto state = [&] { return breakWith.isEmpty() ? Snapshot(db()) : RowsAndChart(db()); };
    const QStringList before = state();
    AttributeChangeRequest r = request(QStringLiteral("6601001"), 6, 7);
    if (failInWrite) {
      auto write = r.WriteAccount;
      r.WriteAccount = [write] {
        write();
        throw jetdb::Error(QStringLiteral("磁盘已满"));
      };
    }
    responder().answerYes();
    QVERIFY(!SaveAttributeChange(*m_db, r));
    QVERIFY(responder().last().startsWith(kFailed));
    if (failInWrite) QCOMPARE(responder().last(), kFailed + QStringLiteral("磁盘已满"));
    QCOMPARE(state(), before);
  }

  // An account without rows only gets its row written.
  void unusedAccountOnlyWritesItself() {
    const QStringList before =
        QueryRows(db(), QStringLiteral("select * from pzGL order by ID"), Columns("ID kjsx"));
    QVERIFY(SaveAttributeChange(*m_db, request(QStringLiteral("4001"), 0, 7)));
    QVERIFY(responder().shown().isEmpty());
    QCOMPARE(rows(QStringLiteral("select sx from kjkmGL where dm='4001'"), "sx"), QStringList{"7"});
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from pzGL order by ID"), Columns("ID kjsx")), before);
  }

  // The automatic-voucher definitions' accounts, as a hand-over may move them.
  QStringList definitions() {
    return rows(QStringLiteral("select * from pzAutoMcGL2 order by bh"), "bh km_sp km_sr km_cb toKjdm") +
           rows(QStringLiteral("select * from pzAutoDyGL2 order by bh, zdy_XhInBH"), "bh zdy_Kjdm fromKjdm") +
           rows(QStringLiteral("select * from pzAutoMcGL2_1 order by bh"), "bh jf_Kjdm df_Kjdm num_kjdmStr");
  }

  // The parent's rows move to its first child together with the child's
  // row, and so do the definitions that book on it; a failure keeps them at
  // the parent.
  void parentHandOver_data() {
    QTest::addColumn<bool>("fail");
    QTest::newRow("moved") << false;
    QTest::newRow("failure") << true;
  }
  void parentHandOver() {
    QFETCH(bool, fail);
    QVERIFY(ExecSqlBatch(
        db(),
        {QStringLiteral("DELETE * FROM pzAutoMcGL2"), QStringLiteral("DELETE * FROM pzAutoDyGL2"),
         QStringLiteral("DELETE * FROM pzAutoMcGL2_1"),
         QStringLiteral("INSERT INTO pzAutoMcGL2 (bh, LB, zy0, km_sp, km_sr, km_cb, toKjdm) VALUES "
                        "(1, '4', 'a', '2202', '', '', '2202 ')"),
         QStringLiteral("INSERT INTO pzAutoMcGL2 (bh, LB, zy0, toKjdm) VALUES (2, '2', 'b', '22021')"),
         QStringLiteral(
             "INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, zdy_Kjdm, fromKjdm) VALUES (2, 1, '', '2202')"),
         QStringLiteral(
             "INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, zdy_Kjdm, fromKjdm) VALUES (3, 1, '2202', '')"),
         QStringLiteral("INSERT INTO pzAutoMcGL2_1 (bh, xh, jf_Kjdm, df_Kjdm, num_kjdmStr) VALUES "
                        "(4, 1, '6601001', '2202', '2202,6601001,')")},
        {}, QStringLiteral("fixture failed")));
    const QStringList defined = definitions();
    const QStringList before = Snapshot(db());
    const QStringList sums = Balances(db());
    jetdb::Connection* c = m_db.get();
    const int result =
        HandOverParentRows(*m_db, QStringLiteral("2202"), QStringLiteral("2202001"), [c, fail] {
          c->execute(
              QStringLiteral("INSERT INTO kjkmGL (dm, mc, jc, lb, fx) VALUES ('2202001', '甲', 2, 1, 1)"));
          if (fail) throw jetdb::Error(QStringLiteral("写入失败"));
        });
    if (fail) {
      QCOMPARE(result, 1);
      QCOMPARE(responder().shown(), QStringList{kFailed + QStringLiteral("写入失败")});
      QCOMPARE(Snapshot(db()), before);
      QCOMPARE(definitions(), defined);
      return;
    }
    // A fetch list keeps the parent, which stands for its children.
    QCOMPARE(definitions(), (QStringList{"1|2202001|||2202001", "2|-|-|-|22021", "2||2202001", "3|2202001|",
                                         "4|6601001|2202001|2202,6601001,"}));
    QCOMPARE(result, 2);
    QCOMPARE(rows(QStringLiteral("select count(*) as n from pzGL where kjdm='2202'"), "n"), QStringList{"0"});
    QCOMPARE(rows(QStringLiteral("select count(*) as n from yeGL where kjdm='2202'"), "n"), QStringList{"0"});
    QStringList moved = sums;
    moved.replaceInStrings(QStringLiteral("2202|"), QStringLiteral("2202001|"));
    QCOMPARE(Balances(db()), moved);
  }

  // One row in every place that names an account, for the moves below.
  bool plantPlaces() {
    return ExecSqlBatch(
        db(),
        {QStringLiteral("DELETE * FROM pzAutoMcGL2"), QStringLiteral("DELETE * FROM pzAutoDyGL2"),
         QStringLiteral("DELETE * FROM pzAutoMcGL2_1"), QStringLiteral("DELETE * FROM pz2pzMcGL"),
         QStringLiteral("DELETE * FROM pz2pzDyGL"), QStringLiteral("DELETE * FROM pz2pzKmGL"),
         QStringLiteral(
             "INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, toKjdm) VALUES (1, 1, '2', '结转', '2202')"),
         QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, fromKjdm) VALUES (1, 1, '2202001')"),
         QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, fromKjdm) VALUES (1, 2, '2203')"),
         QStringLiteral("INSERT INTO pzAutoMcGL2_1 (bh, xh, jf_Kjdm, num_kjdmStr) VALUES "
                        "(1, 1, '2202', '2202,2202001,6601001,')"),
         QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, f_kjdm) VALUES (901, 13, '货车', '2202')"),
         QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, f_no, f_kjdm, f_tmp) VALUES "
                        "(902, 9, '装修费', '2202001', '2202', '6601001')"),
         QStringLiteral("INSERT INTO pz2pzMcGL (bh, zy0) VALUES (1, '拨款')"),
         QStringLiteral("INSERT INTO pz2pzDyGL (bh, xh, jd, kjdm, jd2, kjdm2, je2Calc) VALUES "
                        "(1, 1, '贷', '2202', '贷', '2202', '2202001,2202')"),
         QStringLiteral("INSERT INTO pz2pzKmGL (kjdm1, kjdm2) VALUES ('1001', '2202001')")},
        {}, QStringLiteral("fixture failed"));
  }
  QStringList places() {
    return rows(QStringLiteral("select * from pzAutoMcGL2"), "toKjdm") +
           rows(QStringLiteral("select * from pzAutoDyGL2 order by id"), "fromKjdm") +
           rows(QStringLiteral("select * from pzAutoMcGL2_1"), "jf_Kjdm num_kjdmStr") +
           rows(QStringLiteral("select * from fzkmGL where ID>900 order by ID"), "f_no f_kjdm f_tmp") +
           rows(QStringLiteral("select * from pz2pzDyGL"), "kjdm kjdm2 je2Calc") +
           rows(QStringLiteral("select * from pz2pzKmGL"), "kjdm1 kjdm2");
  }

  // What each chart change does to every place: a first sub-account takes
  // the places booked on its parent, a code standing for everything below it
  // stays; a parent that is a leaf again takes every place of the deleted
  // code, in lists too, without repeating itself (a carry-forward keeps one
  // line for it); a new code takes the old one's places exactly.
  void placesFollowAMove_data() {
    QTest::addColumn<int>("move");
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("first sub-account") << int(AccountMove::ToFirstChild) << "2202"
                                       << "2202009"
                                       << QStringList{"2202009",
                                                      "2202001",
                                                      "2203",
                                                      "2202009|2202,2202001,6601001,",
                                                      "-|2202009|-",
                                                      "2202001|2202009|6601001",
                                                      "2202|2202009|2202001,2202",
                                                      "1001|2202001"};
    QTest::newRow("only child deleted") << int(AccountMove::BackToParent) << "2202001"
                                        << "2202" << QStringList{"2202",           "2202",
                                                                 "2203",           "2202|2202,6601001,",
                                                                 "-|2202|-",       "2202|2202|6601001",
                                                                 "2202|2202|2202", "1001|2202"};
    QTest::newRow("parent of a deleted subtree")
        << int(AccountMove::BackToParent) << "220"
        << "22"
        << QStringList{"22", "22", "22|22,6601001,", "-|22|-", "22|22|6601001", "22|22|22", "1001|22"};
    QTest::newRow("code changed") << int(AccountMove::Renamed) << "6601001"
                                  << "6601009"
                                  << QStringList{"2202",
                                                 "2202001",
                                                 "2203",
                                                 "2202|2202,2202001,6601009,",
                                                 "-|2202|-",
                                                 "2202001|2202|6601009",
                                                 "2202|2202|2202001,2202",
                                                 "1001|2202001"};
  }
  void placesFollowAMove() {
    QFETCH(int, move);
    QFETCH(QString, oldCode);
    QFETCH(QString, newCode);
    QFETCH(QStringList, expected);
    QVERIFY(plantPlaces());
    MoveAccountEverywhere(*m_db, oldCode, newCode, AccountMove(move));
    QCOMPARE(places(), expected);
  }

  // The deletion question's places: the holders that name the code or a
  // code below it, by place; a code standing for a parent does not name it.
  void placesNamingAnAccount() {
    QVERIFY(plantPlaces());
    const QList<PlaceNaming> naming = PlacesNamingAccount(*m_db, QStringLiteral("2202001"));
    QStringList got;
    for (const PlaceNaming& p : naming)
      got << AccountPlaceHolders(p.place) + QLatin1Char(':') + p.holders.join(QLatin1Char(','));
    QCOMPARE(got, (QStringList{QStringLiteral("各项:结转"), QStringLiteral("摊销或预提项目:装修费"),
                               QStringLiteral("匹配规则:拨款,对等科目表第1行")}));
    QCOMPARE(PlacesNamingAccount(*m_db, QStringLiteral("6602")).size(), 0);
  }

  // A deleted account no parent takes over: the carry-forwards' lines that
  // list it or a code below it go, named apart from the other places; a
  // custom definition's line booked on it stays for the data check.
  void carryForwardLinesGoWithADeletedAccount_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("listing");
    QTest::addColumn<QStringList>("others");  // the other places' holders, by place
    QTest::addColumn<QStringList>("left");    // the lines after the deletion
    const QString custom = QStringLiteral("-|2202001");
    QTest::newRow("leaf") << "2202001" << QStringList{QStringLiteral("结转")}
                          << QStringList{QStringLiteral("各项:自定义")}
                          << QStringList{"2202002|-", "2203|-", custom};
    QTest::newRow("parent with its subtree")
        << "2202" << QStringList{QStringLiteral("结转")} << QStringList{QStringLiteral("各项:自定义")}
        << QStringList{"2203|-", custom};
    QTest::newRow("listed only there") << "2203" << QStringList{QStringLiteral("结转")} << QStringList()
                                       << QStringList{"2202001|-", "2202002|-", custom};
    QTest::newRow("listed nowhere") << "6602" << QStringList() << QStringList()
                                    << QStringList{"2202001|-", "2202002|-", "2203|-", custom};
  }
  void carryForwardLinesGoWithADeletedAccount() {
    QFETCH(QString, code);
    QFETCH(QStringList, listing);
    QFETCH(QStringList, others);
    QFETCH(QStringList, left);
    QVERIFY(ExecSqlBatch(
        db(),
        {QStringLiteral("DELETE * FROM pzAutoMcGL2"), QStringLiteral("DELETE * FROM pzAutoDyGL2"),
         QStringLiteral("DELETE * FROM pzAutoMcGL2_1"),
         QStringLiteral(
             "INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, toKjdm) VALUES (1, 1, '2', '结转', '3103')"),
         QStringLiteral("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0) VALUES (2, 2, '0', '自定义')"),
         QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, fromKjdm) VALUES (1, 1, '2202001')"),
         QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, fromKjdm) VALUES (1, 2, '2202002')"),
         QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, fromKjdm) VALUES (1, 3, '2203')"),
         QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, zdy_Kjdm) VALUES (2, 1, '2202001')")},
        {}, QStringLiteral("fixture failed")));
    QCOMPARE(CarryForwardsListingAccount(*m_db, code), listing);
    QStringList got;
    for (const PlaceNaming& p : PlacesNamingAccount(*m_db, code, true))
      got << AccountPlaceHolders(p.place) + QLatin1Char(':') + p.holders.join(QLatin1Char(','));
    QCOMPARE(got, others);
    RemoveAccountFromCarryForwards(*m_db, code);
    QCOMPARE(rows(QStringLiteral("select * from pzAutoDyGL2 order by id"), "fromKjdm zdy_Kjdm"), left);
  }
};

QTEST_GUILESS_MAIN(TstKmMigrate)
#include "tst_kmmigrate.moc"
