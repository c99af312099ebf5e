// The data check's first four stages on a period-end set: planted faults,
// the memo they give, and every table afterwards equal to the planted set
// with the expected repairs applied, so nothing else changed.

#include <QRegularExpression>
#include <QTest>

#include "foundation/MyHzUtils.h"
#include "foundation/MyIniFile.h"
#include "periodend/DataCheckStages.h"
#include "platform/db/Transaction.h"
#include "tests/periodend/DataCheckStageRun.h"
#include "tests/periodend/PeriodEndSet.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const char* const kTables[] = {"kjkmGL",      "fzkmGL",      "yeGL",        "pzGL",
                               "pzautoMcGL2", "pzautoDyGL2", "pzmodelMcGL", "pzmodelDyGL"};

// Every row of the tables the stages touch, each prefixed with its table.
QStringList Tables(const jetdb::ConnectionPtr& db) {
  QStringList all;
  for (const char* t : kTables) {
    jetdb::Dataset q;
    q.setConnection(db);
    q.setSql(s("select * from ") + s(t) + s(" order by id"));
    q.open();
    for (q.first(); !q.eof(); q.next()) all << s(t) + u':' + DataCheckRowText(q);
  }
  return all;
}

// The row of a table with that id, as the memo lists a removed row.
QString RowWithId(const QStringList& tables, const QString& table, const QString& id) {
  const QString head = table + u':';
  for (const QString& row : tables)
    if (row.startsWith(head, Qt::CaseInsensitive) &&
        row.mid(head.size()).startsWith(s("id=") + id + s("，"), Qt::CaseInsensitive))
      return row.mid(head.size());
  return s("(no row %1 in %2)").arg(id, table);
}

// A chart of the code rule 4222 the check finds nothing in.
QString Acc(const char* dm, const char* mc, int jc, bool mj, int lb, int fx, int sx, bool hb,
            const char* py = "x") {
  return s("insert into kjkmGL (dm,mc,py,wb,jc,mj,lb,fx,sx,hb,dj) values "
           "('%1','%2','%3','x',%4,%5,%6,%7,%8,%9,0)")
      .arg(s(dm), s(mc), s(py))
      .arg(jc)
      .arg(mj ? s("True") : s("False"))
      .arg(lb)
      .arg(fx)
      .arg(sx)
      .arg(hb ? s("True") : s("False"));
}
QStringList Chart(const QStringList& more = {}) {
  return QStringList{s("delete * from kjkmGL"),
                     Acc("1001", "库存现金", 1, true, 0, 0, 2, true),
                     Acc("1002", "银行存款", 1, false, 0, 0, 2, true, "yhck"),
                     Acc("100201", "工商银行", 2, true, 0, 0, 2, true),
                     Acc("1601", "固定资产", 1, true, 0, 0, 14, false),
                     Acc("1602", "累计折旧", 1, true, 0, 1, 13, false),
                     Acc("2202", "应付账款", 1, true, 1, 1, 7, false),
                     Acc("3001", "实收资本", 1, true, 2, 1, 0, false),
                     Acc("5001", "主营业务收入", 1, true, 3, 1, 0, false),
                     Acc("5401", "主营业务成本", 1, true, 4, 0, 0, false),
                     Acc("5601", "销售费用", 1, false, 5, 0, 0, false),
                     Acc("560101", "工资", 2, true, 5, 0, 0, false)} +
         more;
}

// Items the check finds nothing in.
QString Itm(int id, int bh, const char* mc, int sx = 0, const char* wbMC = "", const char* lb = "") {
  return s("insert into fzkmGL (ID,bh,mc,sx,wbMC,py,wb,f_lb) values (%1,%2,'%3',%4,'%5','x','x','%6')")
      .arg(id)
      .arg(bh)
      .arg(s(mc))
      .arg(sx)
      .arg(s(wbMC), s(lb));
}
QStringList Items(const QStringList& more = {}) {
  return QStringList{s("delete * from fzkmGL"),
                     Itm(701, 1, "工行", 1, "美元"),
                     Itm(702, 7, "甲公司"),
                     Itm(703, 6, "办公室"),
                     Itm(704, 9, "装修", 0, "", "摊销类"),
                     Itm(705, 9, "租金", 0, "", "预提类")} +
         more;
}

const char* const kR = "　　处理方法：请在 [基础设置－－会计科目与辅助科目设置] 中修改。";
QString Err(const QString& head) { return head + u'|' + s(kR); }
QString TooLong(const char* code) {
  return Err(s("　▲错误　　：会计科目表中代码[") + s(code) + s("]太长！"));
}
QString AgainstRule(const char* code) {
  return Err(s("　▲错误　　：会计科目表中代码[") + s(code) + s("]不符合编码规则！"));
}
QString NoParent(const char* code) {
  return Err(s("　▲错误　　：会计科目表中代码 [") + s(code) + s("] 没有上一级！"));
}
QString LbFx(const char* code) {
  return s("　△提示：|　　错误　　：会计科目表中代码[") + s(code) +
         s("]的类别与方向不相配！|　　正常规则：负债、权益、收入类科目正常余额方向应为贷方，"
           "|　　　　　　　成本、费用　　　类科目正常余额方向应为借方。|") +
         s(kR);
}
QString NotAssetMoney(const char* account) {
  return s("　△提示：|　　错误　　：") + s(account) +
         s("不是资产类却是货币！|　　　　　　　只有资产类科目，其货币才能设为[是]|") + s(kR);
}
QString MoneyHit(const char* hit) {
  return s("　▲错误　　：|　　存在以下情况：|　　某些货币性科目的货币属性没有设置为 [是]，或者："
           "|　　不该是货币性的科目却设置为货币性质，|　　这两种情况都会影响流量表的正确性。||　　处理方法："
           "|  　请在 [基础设置－－会计科目与辅助科目设置] 中，|  　对： "
           "[现金、银行存款、其他货币资金]等科目，"
           "|  "
           "　将它们的上级、下级的货币属性都设置为：是|　　或者：|"
           "　　将不该是货币性的科目的货币属性设置为：否|"
           "|　　可去检查：") +
         s(hit) + s("所在的上下级科目。|　（本次仅显示一条错误信息，请修改后再次检查直至无误为止！）");
}
QString SameName(const char* first, const char* second) {
  return s("|　▲错误　　：|　　存在重复名称的一级科目：|　　") + s(first) + s("|　　") + s(second) +
         s("|　　处理方法：|  　请在 [基础设置－－会计科目与辅助科目设置] 中去修改。");
}
QString Fixed(const QString& what) { return s("　☆已修复：") + what; }

const char* const kItemR = "　　处理方法：请在 [基础设置－－辅助科目设置] 中修改。";
QString TwoNamed(const char* cls, const char* name) {
  return s("　▲错误　　：|　　辅助科目表 [") + s(cls) + s("]中有两个重名的：") + s(name) +
         s("|　　处理方法：请在 [基础设置－－辅助科目设置] 中修改成不同的名称。");
}

// Drops a column as an older set lacks it, with the saved queries that read it.
bool DropColumn(StageRun& r, const QString& table, const QString& column) {
  static const QRegularExpression view(s("error in view (\\w+)"));
  for (int i = 0; i < 100; ++i) {
    try {
      r.run.db->execute(s("alter table ") + table + s(" drop column ") + column);
      return true;
    } catch (const jetdb::Error& e) {
      const QRegularExpressionMatch m = view.match(e.message());
      if (!m.hasMatch()) {
        qWarning("%s", qPrintable(e.message()));
        return false;
      }
      r.run.db->dropQuery(m.captured(1));
    }
  }
  return false;
}

}  // namespace

class TstDataCheckSet : public QObject {
  Q_OBJECT
  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

  static void addColumns() {
    QTest::addColumn<QStringList>("options");  // "key=value" of [RunParams]
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("effects");
  }

  // expected: memo lines joined by "|"; "@COPY" stands for the two lines of
  // the copy made before the first repair, "@DEL:<table>:<id>" for a removed
  // row with its contents as planted, "{<table>:<condition>}" for the id of
  // the planted row that meets it. effects: statements that turn the planted
  // set into the one expected after the stage.
  void check(void (*stage)(DataCheckRun&), const QString& codeRule) {
    QFETCH(QStringList, options);
    QFETCH(QStringList, plants);
    QFETCH(QString, expected);
    QFETCH(QStringList, effects);
    for (const QString& o : options)
      QVERIFY(IniWriteString(IniFileName(), s("RunParams"), o.section(u'=', 0, 0), o.section(u'=', 1)));
    StageRun r(m_db);
    r.run.set.kjgs = codeRule;
    r.run.levels.build(codeRule);
    QVERIFY(r.plant(plants));

    const QString wantFile = m_install->path(s("expected.mdb"));
    r.run.db->copyTo(wantFile);
    auto want = jetdb::Connection::open(wantFile, DbPassword);
    for (const QString& e : effects) want->execute(e);
    const QStringList before = Tables(r.run.db);

    const QStringList memo = r.stage(stage);

    static const QRegularExpression idOf(s("\\{(\\w+):([^}]*)\\}"));
    for (QRegularExpressionMatch m = idOf.match(expected); m.hasMatch(); m = idOf.match(expected)) {
      const QStringList ids = r.rows(s("select id from ") + m.captured(1) + s(" where ") + m.captured(2));
      QCOMPARE(ids.size(), 1);
      expected.replace(m.captured(0), ids.first().mid(3));
    }
    QStringList lines;
    for (const QString& line : MemoLines(expected)) {
      if (line == s("@COPY")) {
        lines << QString() << s("　☆修复前已将账套数据库备份为：") + r.run.backupPath();
      } else if (line.startsWith(s("@DEL:"))) {
        const QString table = line.section(u':', 1, 1);
        lines << s("　☆已删除：") + table + s("：") + RowWithId(before, table, line.section(u':', 2, 2));
      } else {
        lines << line;
      }
    }
    if (memo != lines)
      for (const QString& l : memo) qWarning("MEMO[%s]", qPrintable(l));
    QCOMPARE(memo, lines);
    QCOMPARE(Tables(r.run.db), Tables(want));
    QCOMPARE(r.run.backupPath().isEmpty(), !expected.contains(s("@COPY")));
    // The copy holds the set as planted.
    if (!r.run.backupPath().isEmpty())
      QCOMPARE(Tables(jetdb::Connection::open(r.run.backupPath(), DbPassword)), before);
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
  }
  void cleanup() { m_install.reset(); }

  void setOverview_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("unit");  // dwmc, dwzg, dwkj, dwjz, dwsh
    QTest::addColumn<QString>("option");    // CheckZT_dwmc; empty: the default
    QTest::addColumn<QString>("expected");
    const QStringList full = {s("澄川商贸"), s("张一"), s("李二"), s("王三"), s("赵四")};
    const QString hint =
        s("　△提示：|　　单位名称/单位主管/会计主管/记账/审核人有的未输入。||　　处理方法："
          "|　　这些信息不是很重要，但在制作报表时可能有用，|　　可以在 [账套管理－修改账套信息] "
          "中补充输入。");
    const QString odd =
        s("　▲错误：|　　账套名称包含非法字符：　%1|　　这将导致某些地方出错。||　　处理方法："
          "|　　请到[账套管理－修改账套信息]中修改账套名称，|　　其名称不能包含上述非法字符。");
    QTest::newRow("all filled") << s("商贸") << full << QString() << QString();
    QTest::newRow("reviewer blank") << s("商贸") << (QStringList(full.mid(0, 4)) << s("  ")) << QString()
                                    << hint;
    QTest::newRow("unit name empty, hint ticked")
        << s("商贸") << (QStringList{QString()} + full.mid(1)) << s("0") << hint;
    QTest::newRow("all empty, hint unticked") << s("商贸") << QStringList(5) << s("1") << QString();
    QTest::newRow("odd character, hint ticked") << s("商贸#2") << QStringList(5) << s("0") << odd.arg(s("#"));
    QTest::newRow("odd character among fields filled") << s("A&B") << full << QString() << odd.arg(s("&"));
  }
  void setOverview() {
    QFETCH(QString, name);
    QFETCH(QStringList, unit);
    QFETCH(QString, option);
    QFETCH(QString, expected);
    if (!option.isEmpty()) QVERIFY(IniWriteString(IniFileName(), s("RunParams"), s("CheckZT_dwmc"), option));
    StageRun r(m_db);
    r.run.set.mc = name;
    r.run.set.dwmc = unit.at(0);
    r.run.set.dwzg = unit.at(1);
    r.run.set.dwkj = unit.at(2);
    r.run.set.dwjz = unit.at(3);
    r.run.set.dwsh = unit.at(4);
    const QStringList before = Tables(r.run.db);
    QCOMPARE(r.stage(DataCheckStage1), MemoLines(expected));
    QCOMPARE(Tables(r.run.db), before);
    QVERIFY(r.run.backupPath().isEmpty());
  }

  void emptyValues_data() {
    addColumns();
    QTest::newRow("as created") << QStringList() << QStringList() << QString() << QStringList();
    QTest::newRow("voucher lines")
        << QStringList()
        << QStringList{s("insert into pzGL (ID,[year],[month],[day],pzh,zy,kjdm,jfJE) values "
                         "(9001,2026,null,3,1,'提现','1001',100)"),
                       s("insert into pzGL (ID,[year],[month],[day],pzh,zy,kjdm,jfJE,dfJE) values "
                         "(9002,2026,3,3,1,'提现','1002',null,null)"),
                       s("insert into pzGL (ID,[year],[month],[day],pzh,zy,kjdm,jfJE) values "
                         "(9003,null,3,3,2,'付款','2202',null)"),
                       s("insert into pzGL (ID,[year],[month],[day],pzh,zy,kjdm,jfJE) values "
                         "(9004,2026,3,null,2,'付款','2202',50)")}
        << s("@COPY|@DEL:pzGL:9003|@DEL:pzGL:9001|") +
               Fixed(s("pzGL中day为空的改为0：科目 2202 的 id=9004（1行）")) + u'|' +
               Fixed(s("pzGL中jfJE为空的改为0：科目 1002 的 id=9002（1行）")) + u'|' +
               Fixed(s("pzGL中dfJE为空的改为0：科目 1002 的 id=9002（1行）"))
        << QStringList{s("delete * from pzGL where id=9001 or id=9003"),
                       s("update pzGL set jfJE=0, dfJE=0 where id=9002"),
                       s("update pzGL set [day]=0 where id=9004")};
    QTest::newRow("balances, items, chart, definitions")
        << QStringList()
        << QStringList{s("insert into yeGL (ID,[year],[month],kjdm,ncJE,JE) values (801,null,1,'1001',5,5)"),
                       s("insert into yeGL (ID,[year],[month],kjdm,ncJE,JE,SL) values "
                         "(802,2026,1,'1002',null,7,null)"),
                       s("insert into fzkmGL (ID,bh,mc) values (803,null,'无类别')"),
                       s("insert into fzkmGL (ID,bh,mc,f_per_per,f_m2) values (804,13,'货车',null,null)"),
                       s("update kjkmGL set lb=null, dj=null where dm='1001'"),
                       s("update pzautoMcGL2 set iWhen=null where bh=1")}
        << s("@COPY|") + Fixed(s("kjkmGL中lb为空的改为0：科目 1001 的 id={kjkmGL:dm='1001'}（1行）")) + u'|' +
               Fixed(s("kjkmGL中dj为空的改为0：科目 1001 的 id={kjkmGL:dm='1001'}（1行）")) +
               s("|@DEL:fzkmGL:803|") + Fixed(s("fzkmGL中f_m2为空的改为0：辅助科目 货车 的 id=804（1行）")) +
               u'|' + Fixed(s("fzkmGL中f_per_per为空的改为0：辅助科目 货车 的 id=804（1行）")) +
               s("|@DEL:yeGL:801|") + Fixed(s("yeGL中ncJE为空的改为0：科目 1002 的 id=802（1行）")) + u'|' +
               Fixed(s("yeGL中SL为空的改为0：科目 1002 的 id=802（1行）")) + u'|' +
               Fixed(s("pzautoMcGL2中iWhen为空的改为0：自动凭证 期末自动结转销售成本 的 "
                       "id={pzautoMcGL2:bh=1}（1行）"))
        << QStringList{s("delete * from yeGL where id=801"),
                       s("delete * from fzkmGL where id=803"),
                       s("update yeGL set ncJE=0, SL=0 where id=802"),
                       s("update fzkmGL set f_per_per=0, f_m2=0 where id=804"),
                       s("update kjkmGL set lb=0, dj=0 where dm='1001'"),
                       s("update pzautoMcGL2 set iWhen=0 where bh=1")};
    // An older set lacks a column: the others are still looked at.
    QTest::newRow("a column missing")
        << QStringList()
        << QStringList{s("alter table pzautoMcGL2 drop column endM"),
                       s("update pzautoMcGL2 set iWhen=null where bh=1")}
        << s("@COPY|") + Fixed(s("pzautoMcGL2中iWhen为空的改为0：自动凭证 期末自动结转销售成本 的 "
                                 "id={pzautoMcGL2:bh=1}（1行）"))
        << QStringList{s("update pzautoMcGL2 set iWhen=0 where bh=1")};
    QTest::newRow("rows without a valid id")
        << QStringList()
        << QStringList{s("insert into pzGL (ID,[year],[month],[day],pzh,zy,kjdm,jfJE) values "
                         "(0,2026,3,3,1,'提现','1001',100)"),
                       s("insert into pzGL (ID,[year],[month],[day],pzh,zy,kjdm,dfJE) values "
                         "(-4,2026,3,3,1,'提现','1002',100)"),
                       s("insert into pzmodelDyGL (id,bh,zy,kjdm,jfJE) values (-2,1,'模板','1001',1)"),
                       s("insert into fzkmGL (ID,bh,mc) values (0,7,'零号单位')")}
        << s("@COPY|@DEL:fzkmGL:0|@DEL:pzGL:-4|@DEL:pzGL:0|@DEL:pzModelDyGL:-2")
        << QStringList{s("delete * from pzGL where id<=0"), s("delete * from pzmodelDyGL where id<=0"),
                       s("delete * from fzkmGL where id<=0")};
  }
  void emptyValues() { check(DataCheckStage2, s("433333")); }

  void chart_data() {
    addColumns();
    const QStringList none;
    QTest::newRow("clean") << none << Chart() << QString() << none;
    QTest::newRow("as created, code rule 433333") << QStringList{s("rule")} << none << QString() << none;
    QTest::newRow("empty chart") << none << QStringList{s("delete * from kjkmGL")}
                                 << s("　▲错误　　：会计科目表为空！|　　处理方法：请在 "
                                      "[基础设置－－会计科目与辅助科目设置] 中设置。")
                                 << none;
    QTest::newRow("code with a leading blank")
        << none << Chart({s("update kjkmGL set dm=' 2202' where dm='2202'")})
        << s("@COPY|") + Fixed(s("会计科目代码[ 2202]去掉空格为[2202]"))
        << QStringList{s("update kjkmGL set dm='2202' where dm=' 2202'")};
    QTest::newRow("six digits without a parent")
        << none << Chart({Acc("110101", "股票", 0, true, 0, 0, 0, false)})
        << NoParent("110101") + s("|@COPY|") + Fixed(s("会计科目[110101]：级次改为2"))
        << QStringList{s("update kjkmGL set jc=2 where dm='110101'")};
    QTest::newRow("a parent gains its first child")
        << none << Chart({Acc("220201", "甲公司", 2, false, 1, 1, 7, false)})
        << s("@COPY|") + Fixed(s("会计科目[2202]：设为非末级")) + u'|' +
               Fixed(s("会计科目[220201]：设为末级"))
        << QStringList{s("update kjkmGL set mj=False where dm='2202'"),
                       s("update kjkmGL set mj=True where dm='220201'")};
    QTest::newRow("search codes")
        << none
        << Chart({s("update kjkmGL set py='' where dm='1002'"),
                  s("update kjkmGL set py='yxgs' where dm='100201'"),
                  s("update kjkmGL set py='   ', wb='' where dm='1001'"),
                  Acc("100202", "银行本票", 2, true, 0, 0, 0, true, "yxbp")})
        << s("@COPY|") +
               Fixed(s("会计科目[1001]：拼音码改为") + PinyinInitialsMid(s("库存现金"), 1, 30) +
                     s("，五笔码改为") + WubiCodesMid(s("库存现金"), 1, 30)) +
               u'|' + Fixed(s("会计科目[1002]：拼音码改为yhck")) + u'|' +
               Fixed(s("会计科目[100202]：拼音码改为yhbp"))
        << QStringList{s("update kjkmGL set py='yhck' where dm='1002'"),
                       s("update kjkmGL set py='yhbp' where dm='100202'"),
                       s("update kjkmGL set py='") + PinyinInitialsMid(s("库存现金"), 1, 30) + s("', wb='") +
                           WubiCodesMid(s("库存现金"), 1, 30) + s("' where dm='1001'")};
    QTest::newRow("money flags differ twice") << none
                                              << Chart({s("update kjkmGL set hb=False where dm='100201'"),
                                                        Acc("100202", "建设银行", 2, true, 0, 0, 0, true)})
                                              << MoneyHit("[100201 工商银行]") << none;
    QTest::newRow("money on an expense, beside one without")
        << none << Chart({Acc("560102", "办公费", 2, true, 5, 0, 0, true)})
        << NotAssetMoney("560102 办公费") + u'|' + MoneyHit("[560102 办公费]") << none;
    QTest::newRow("money on a liability") << none << Chart({s("update kjkmGL set hb=True where dm='2202'")})
                                          << NotAssetMoney("2202 应付账款") << none;
    QTest::newRow("no money account")
        << none << Chart({s("update kjkmGL set hb=False")})
        << s("　▲错误　　：|　　你没有选择货币性科目，这样你无法制作现金流量表。||　　处理方法："
             "|  　请在 [基础设置－－会计科目与辅助科目设置] 中，|  "
             "　对：[现金、银行存款、其他货币资金]等科目，"
             "|  　将它们的货币属性设置为：是")
        << none;
    // 100201 has a longer code below it now.
    QTest::newRow("codes against the rule") << none
                                            << Chart({Acc("10020101001", "一分行", 1, true, 0, 0, 0, true),
                                                      Acc("10021", "其他", 1, true, 0, 0, 0, true)})
                                            << s("@COPY|") + Fixed(s("会计科目[100201]：设为非末级")) + u'|' +
                                                   TooLong("10020101001") + u'|' + AgainstRule("10021")
                                            << QStringList{s("update kjkmGL set mj=False where dm='100201'")};
    QTest::newRow("empty code and empty name")
        << none
        << Chart({Acc("", "无代码", 1, false, 0, 0, 0, false), Acc("5602", "", 1, true, 5, 0, 0, false)})
        << AgainstRule("") + u'|' + Err(s("　▲错误　　：会计科目表中有代码为空的。")) + u'|' +
               Err(s("　▲错误　　：会计科目表中有名称为空的。"))
        << none;
    QTest::newRow("category against side")
        << none
        << Chart({s("update kjkmGL set fx=0 where dm='5001'"), s("update kjkmGL set fx=1 where dm='560101'"),
                  Acc("6001", "财政拨款预算收入", 1, true, 12, 0, 0, false)})
        << LbFx("5001") + u'|' + LbFx("560101") << none;
    // The shipped contra accounts keep the other side by design; another
    // account of that category and side is still told.
    QTest::newRow("contra accounts") << none
                                     << Chart({Acc("2701", "长期应付款", 1, true, 1, 1, 0, false),
                                               Acc("2702", "未确认融资费用", 1, true, 1, 0, 0, false),
                                               Acc("4201", "库存股", 1, true, 2, 0, 0, false),
                                               Acc("2703", "未确认费用", 1, true, 1, 0, 0, false)})
                                     << LbFx("2703") << none;
    QTest::newRow("category against side, unticked")
        << QStringList{s("CheckKjkm_LbFx=1")}
        << Chart({s("update kjkmGL set fx=0 where dm='5001'"), s("update kjkmGL set fx=1 where dm='560101'")})
        << QString() << none;
    const QString assetHint =
        s("　△提示：|　　错误　　：固定资产或累计折旧属性设置错误！|　　　　　　　固定资产不能是[折旧]属性"
          "|　　　　　　　累计折旧不能是[原值]属性|") +
        s(kR);
    QTest::newRow("fixed-asset attributes swapped")
        << none
        << Chart({s("update kjkmGL set sx=13 where dm='1601'"), s("update kjkmGL set sx=14 where dm='1602'")})
        << assetHint + u'|' + assetHint << none;
    QTest::newRow("one code twice")
        << none
        << Chart({s("drop index kjkmGL_dm on kjkmGL"), Acc("2202", "应付账款二", 1, true, 1, 1, 0, false)})
        << s("|　▲错误　　：|　　存在代码相同的科目：2202|　　处理方法：|  　请在 "
             "[基础设置－－会计科目与辅助科目设置] 中去修改。")
        << none;
    QTest::newRow("three first-level accounts of one name")
        << none
        << Chart({Acc("2203", "应付账款", 1, true, 1, 1, 0, false),
                  Acc("2241", "应付账款 ", 1, true, 1, 1, 0, false),
                  Acc("220201", "工资", 2, true, 1, 1, 0, false),
                  s("update kjkmGL set mj=False where dm='2202'")})
        << SameName("2202 应付账款", "2203 应付账款") + u'|' + SameName("2203 应付账款", "2241 应付账款")
        << none;
  }
  void chart() {
    QFETCH(QStringList, options);
    // "rule": the set as created, with its own code rule.
    if (options == QStringList{s("rule")}) {
      QFETCH(QString, expected);
      StageRun r(m_db);
      const QStringList before = Tables(r.run.db);
      QCOMPARE(r.stage(DataCheckStage3), MemoLines(expected));
      QCOMPARE(Tables(r.run.db), before);
      return;
    }
    check(DataCheckStage3, s("4222"));
  }

  // A trimmed code that another account holds is refused by the code index:
  // told, nothing changed, never reported as repaired.
  void chartCodeTaken() {
    StageRun r(m_db);
    r.run.levels.build(s("4222"));
    QVERIFY(r.plant(Chart({Acc(" 1001", "现金二", 1, true, 0, 0, 0, true)})));
    const QStringList before = Tables(r.run.db);
    const QStringList memo = r.stage(DataCheckStage3);
    QCOMPARE(memo.size(), 4);
    QCOMPARE(memo.mid(0, 3),
             (QStringList{QString(), s("　☆修复前已将账套数据库备份为：") + r.run.backupPath(), QString()}));
    QVERIFY2(memo.at(3).startsWith(s("　▲错误：未能修复（会计科目代码[ 1001]去掉空格为[1001]），未做改动：")),
             qPrintable(memo.at(3)));
    QCOMPARE(Tables(r.run.db), before);
  }

  // A value the walk cannot read (a column an older set lacks) ends the
  // stage before anything changes.
  void unreadable_data() {
    QTest::addColumn<int>("stage");
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chart") << 3 << Chart({s("update kjkmGL set py='' where dm='1002'")}) << s("kjkmGL")
                           << s("hb")
                           << s("|　▲错误　　：会计科目表中代码[1001]的记录有无法读取的值：找不到字段“hb”。"
                                "|　　本次未能检查会计科目，也未做修改。");
    QTest::newRow("items") << 4 << Items({Itm(711, 2, "现金日记账")}) << s("fzkmGL") << s("f_lb")
                           << s("|　▲错误　　：辅助科目表中[工行]的记录有无法读取的值：找不到字段“f_lb”。"
                                "|　　本次未能检查辅助科目，也未做修改。");
  }
  void unreadable() {
    QFETCH(int, stage);
    QFETCH(QStringList, plants);
    QFETCH(QString, expected);
    QFETCH(QString, table);
    QFETCH(QString, column);
    StageRun r(m_db);
    r.run.levels.build(s("4222"));
    QVERIFY(r.plant(plants));
    QVERIFY(DropColumn(r, table, column));
    const QStringList before = Tables(r.run.db);
    const QStringList memo = r.stage(stage == 3 ? DataCheckStage3 : DataCheckStage4);
    if (memo != MemoLines(expected))
      for (const QString& l : memo) qWarning("MEMO[%s]", qPrintable(l));
    QCOMPARE(memo, MemoLines(expected));
    QCOMPARE(Tables(r.run.db), before);
    QVERIFY(r.run.backupPath().isEmpty());
  }

  void items_data() {
    addColumns();
    const QStringList none;
    QTest::newRow("clean") << none << Items() << QString() << none;
    QTest::newRow("no item") << none << QStringList{s("delete * from fzkmGL")} << QString() << none;
    QTest::newRow("classes one lower")
        << none << Items({Itm(711, 2, "现金日记账"), Itm(712, 4, "钢材"), Itm(713, 14, "厂房")})
        << s("@COPY|") + Fixed(s("辅助科目[现金日记账]：类别由2改为1")) + u'|' +
               Fixed(s("辅助科目[钢材]：类别由4改为3")) + u'|' + Fixed(s("辅助科目[厂房]：类别由14改为13"))
        << QStringList{s("update fzkmGL set bh=bh-1 where id>=711")};
    QTest::newRow("amortisation kinds")
        << none << Items({s("update fzkmGL set f_lb=null where id=704"), Itm(706, 9, "保险", 0, "", "其他")})
        << s("@COPY|") + Fixed(s("辅助科目[保险]：摊提类别改为摊销类")) + u'|' +
               Fixed(s("辅助科目[装修]：摊提类别改为摊销类"))
        << QStringList{s("update fzkmGL set f_lb='摊销类' where id=704 or id=706")};
    QTest::newRow("names") << none << Items({Itm(721, 5, ""), Itm(722, 5, "=A项目"), Itm(723, 5, "＝B项目")})
                           << s("　▲错误　　：辅助科目表中有名称为空的记录！|") + s(kItemR) +
                                  s("|　▲错误　　：辅助科目名称不能以等号开头：=A项目|") + s(kItemR) +
                                  s("|　▲错误　　：辅助科目名称不能以等号开头：＝B项目|") + s(kItemR)
                           << none;
    QTest::newRow("currency names")
        << none << Items({s("update fzkmGL set wbMC=' ' where id=701"), Itm(731, 7, "乙公司", 0, "港币")})
        << s("　▲错误　　：|　　辅助科目表中 工行 设置了外币，却没有输入外币名称！"
             "|　　这样在 [凭证输入－－其他快捷] 中将无法生成汇兑损益凭证！"
             "|　　处理方法：请在 [基础设置－－辅助科目设置] 中补充输入外币名称。|@COPY|") +
               Fixed(s("辅助科目[乙公司]：未设外币，清除外币名称港币"))
        << QStringList{s("update fzkmGL set wbMC='' where id=731")};
    QTest::newRow("search codes") << none << Items({s("update fzkmGL set py='', wb=' ' where id=703")})
                                  << s("@COPY|") + Fixed(s("辅助科目[办公室]：拼音码改为") +
                                                         PinyinInitialsMid(s("办公室"), 1, 40) +
                                                         s("，五笔码改为") + WubiCodesMid(s("办公室"), 1, 40))
                                  << QStringList{s("update fzkmGL set py='") +
                                                 PinyinInitialsMid(s("办公室"), 1, 40) + s("', wb='") +
                                                 WubiCodesMid(s("办公室"), 1, 40) + s("' where id=703")};
    QTest::newRow("one name twice in a class")
        << none << Items({Itm(741, 7, "甲公司")}) << TwoNamed("单位", "甲公司") << none;
    QTest::newRow("one name in two classes") << none << Items({Itm(741, 6, "甲公司")}) << QString() << none;
    // The class as stored after its repair is compared.
    QTest::newRow("twice once the class is mended")
        << none << Items({Itm(751, 2, "工行")})
        << s("@COPY|") + Fixed(s("辅助科目[工行]：类别由2改为1")) + u'|' + TwoNamed("户头", "工行")
        << QStringList{s("update fzkmGL set bh=1 where id=751")};
  }
  void items() { check(DataCheckStage4, s("433333")); }

  // Without the copy no repair runs, and the rows stay as planted.
  void noCopyNoRepair_data() {
    QTest::addColumn<int>("stage");
    QTest::addColumn<QStringList>("plants");
    QTest::newRow("empty values") << 2
                                  << QStringList{s("insert into pzGL (ID,[year],[month],kjdm,jfJE) values "
                                                   "(9001,2026,null,'1001',1)"),
                                                 s("update kjkmGL set lb=null where dm='1001'")};
    QTest::newRow("chart") << 3 << Chart({s("update kjkmGL set dm=' 2202', py='' where dm='2202'")});
    QTest::newRow("items") << 4 << Items({Itm(711, 2, "现金日记账")});
  }
  void noCopyNoRepair() {
    QFETCH(int, stage);
    QFETCH(QStringList, plants);
    StageRun r(m_db);
    r.run.levels.build(s("4222"));
    QVERIFY(r.plant(plants));
    const QStringList before = Tables(r.run.db);
    QStringList memo;
    {
      jetdb::Transaction open(*r.run.db);  // no copy can be made inside a transaction
      memo = r.stage(stage == 2 ? DataCheckStage2 : stage == 3 ? DataCheckStage3 : DataCheckStage4);
    }
    QVERIFY(memo.size() >= 2);
    QCOMPARE(memo.mid(0, 2),
             (QStringList{QString(), s("　▲错误：修复前无法备份账套数据库，本次未做任何修复！")}));
    QCOMPARE(memo.filter(s("☆")), QStringList());
    QCOMPARE(Tables(r.run.db), before);
  }
};

QTEST_MAIN(TstDataCheckSet)
#include "tst_datacheckset.moc"
