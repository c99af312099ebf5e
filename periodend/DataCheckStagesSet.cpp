// The data check's first four stages: the set's own fields, empty values of
// the main tables, the chart of accounts and the auxiliary items. Repairs
// come after the set's copy and are listed in the memo; rows that go are
// listed with their contents, each table's rows in one transaction, and a
// row's own values are written back by its id.

#include <QHash>
#include <QList>
#include <QSet>
#include <memory>

#include "foundation/MyDataDirs.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/SetNames.h"
#include "periodend/DataCheck.h"
#include "periodend/DataCheckAccountPlaces.h"
#include "periodend/DataCheckParams.h"
#include "periodend/DataCheckSql.h"
#include "periodend/DataCheckStages.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"

using namespace datacheck;

namespace {

// Codes are compared as the database compares text: without regard to
// letter case.
QString Key(const QString& text) { return text.toUpper(); }

void QueryFailed(const DataCheckRun& run, const QString& what, const jetdb::Error& e) {
  run.Memo(QString());
  run.Memo(QStringLiteral("　▲错误：") + what + e.message());
}

// One value to store in a row.
struct Assignment {
  QString column;
  QVariant value;  // a bool for a yes/no column
};

// Stores the values in one row, found by its id, through a dataset that
// writes the row back at once after the set's copy; a refusal is told and
// nothing is reported as repaired.
bool StoreRow(DataCheckRun& run, const QString& table, qint64 id, const QList<Assignment>& values,
              const QString& what) {
  if (values.isEmpty()) return true;
  if (!run.BeforeRepair()) return false;
  try {
    auto q = OpenSql(
        run, QStringLiteral("PARAMETERS pId Long; SELECT * FROM ") + table + QStringLiteral(" WHERE id=pId"),
        {QString::number(id)});
    if (q->isEmpty()) return false;
    q->edit();
    for (const Assignment& a : values) {
      jetdb::Field f = q->fieldByName(a.column);
      if (a.value.typeId() == QMetaType::Bool)
        f.setAsBoolean(a.value.toBool());
      else
        f.setValue(a.value);
    }
    q->post();
  } catch (const jetdb::Error& e) {
    run.Memo(QString());
    run.Memo(QStringLiteral("　▲错误：未能修复（") + what + QStringLiteral("），未做改动：") + e.message());
    return false;
  }
  run.Repaired(what);
  return true;
}

// Deletes the rows of table that meet where, in one transaction after the
// set's copy, and lists them with their contents. where is the program's own
// text, never a user's.
void RemoveRows(DataCheckRun& run, const QString& table, const QString& where) {
  if (!run.BeforeRepair()) return;
  QStringList rows;
  try {
    jetdb::Transaction tx(*run.db);
    {
      auto q = OpenSql(run, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + where);
      for (q->first(); !q->eof(); q->next()) rows << DataCheckRowText(*q);
    }
    run.db->execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where);
    tx.commit();
  } catch (const jetdb::Error& e) {
    run.Memo(QString());
    run.Memo(QStringLiteral("　▲错误：未能删除") + table + QStringLiteral("中的不规范记录，未做改动：") +
             e.message());
    return;
  }
  run.Removed(table, rows);
}

// Whether a probe finds a row; a probe that cannot run (a table or column an
// older set lacks) finds none, and the next repair runs.
bool Finds(const DataCheckRun& run, const QString& sql) {
  try {
    return !OpenSql(run, sql)->isEmpty();
  } catch (const jetdb::Error&) {
    return false;
  }
}

// Whether any of the columns is empty in a row of table, in one pass over
// the table; true also when the probe cannot run (a column an older set
// lacks), so that each column's own probe decides.
bool MayHaveNullColumns(const DataCheckRun& run, const QString& table, const QStringList& columns) {
  QStringList empty;
  for (const QString& c : columns) empty << QStringLiteral("([") + c + QStringLiteral("] is null)");
  try {
    return !OpenSql(run, QStringLiteral("SELECT TOP 1 id FROM ") + table + QStringLiteral(" WHERE ") +
                             empty.join(QStringLiteral(" or ")))
                ->isEmpty();
  } catch (const jetdb::Error&) {
    return true;
  }
}

// ZeroNullColumn: rows whose column is empty go, or the column becomes 0;
// the memo names the rows by the table's key column (an account's code, an
// item's or a definition's name) and their ids.
void ZeroNullColumn(DataCheckRun& run, const QString& table, const QString& column, bool deleteRows,
                    const QString& key, const QString& label) {
  // year and month are names of functions too.
  const QString name = u'[' + column + u']';
  const QString where = QStringLiteral("(") + name + QStringLiteral(" is null)");
  if (deleteRows) {
    if (Finds(run, QStringLiteral("SELECT TOP 1 id,") + name + QStringLiteral(" FROM ") + table +
                       QStringLiteral(" WHERE ") + where))
      RemoveRows(run, table, where);
    return;
  }
  QString rows;
  try {
    auto q = OpenSql(run, QStringLiteral("SELECT id,[") + key + QStringLiteral("],") + name +
                              QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + where +
                              QStringLiteral(" ORDER BY [") + key + QStringLiteral("],id"));
    rows = DataCheckRowsNamed(*q, label, key);
  } catch (const jetdb::Error&) {
    return;  // a column an older set lacks
  }
  if (rows.isEmpty()) return;
  run.Repair(table + QStringLiteral("中") + column + QStringLiteral("为空的改为0：") + rows,
             QStringLiteral(" UPDATE ") + table + QStringLiteral(" SET [") + column + QStringLiteral("]=0 ") +
                 QStringLiteral(" WHERE ") + where);
}

// DeleteRowsWithoutId.
void DeleteRowsWithoutId(DataCheckRun& run, const QString& table) {
  const QString where = QStringLiteral("(id is null) or (id<=0)");
  if (!Finds(run, QStringLiteral("SELECT TOP 1 id FROM ") + table + QStringLiteral(" WHERE ") + where))
    return;
  RemoveRows(run, table, where);
}

const QString kChartRemedy =
    QStringLiteral("　　处理方法：请在 [基础设置－－会计科目与辅助科目设置] 中修改。");
const QString kItemRemedy = QStringLiteral("　　处理方法：请在 [基础设置－－辅助科目设置] 中修改。");

struct Account {
  qint64 id = 0;
  QString stored;  // dm as stored
  QString D, N;    // trimmed code and name
  QString py, wb;
  qint64 jc = 0;
  QVariant mj;  // as stored; may be empty
  qint64 lb = 0, fx = 0, sx = 0;
  bool hb = false;
};

// The chart as stored, in code order. A row with a value that cannot be
// read ends the stage before anything is changed: the walk needs every row.
bool LoadChart(const DataCheckRun& run, QList<Account>& chart) {
  auto q = OpenSql(run, QStringLiteral("select * from kjkmGL order by dm"));
  for (q->first(); !q->eof(); q->next()) {
    Account a;
    a.stored = Text(*q, "dm");
    try {
      a.id = Int(*q, "id");
      a.D = a.stored.trimmed();
      a.N = Text(*q, "mc").trimmed();
      a.py = Text(*q, "py");
      a.wb = Text(*q, "wb");
      a.jc = Int(*q, "jc");
      a.mj = q->fieldByName(QStringLiteral("mj")).value();
      if (!a.mj.isNull()) a.mj = q->fieldByName(QStringLiteral("mj")).asBoolean();
      a.lb = Int(*q, "lb");
      a.fx = Int(*q, "fx");
      a.sx = Int(*q, "sx");
      a.hb = q->fieldByName(QStringLiteral("hb")).asBoolean();
    } catch (const jetdb::Error& e) {
      run.Memo({QString(),
                QStringLiteral("　▲错误　　：会计科目表中代码[") + a.stored.trimmed() +
                    QStringLiteral("]的记录有无法读取的值：") + e.message(),
                QStringLiteral("　　本次未能检查会计科目，也未做修改。")});
      return false;
    }
    chart << a;
  }
  return true;
}

// Accounts whose normal side is the other one of their category's by
// design, so the category check leaves them alone: 未确认融资费用 (a
// liability kept on the debit side, in the charts of the enterprise
// standards and the systems built on them) and 库存股 (equity held on the
// debit side under the enterprise standards).
bool IsContraAccount(const Account& a) {
  struct Contra {
    const char* name;
    qint64 lb, fx;
  };
  static const Contra kContra[] = {{"未确认融资费用", 1, 0}, {"库存股", 2, 0}};
  for (const Contra& c : kContra)
    if (a.lb == c.lb && a.fx == c.fx && a.N == QString::fromUtf8(c.name)) return true;
  return false;
}

class ChartCheck {
 public:
  explicit ChartCheck(DataCheckRun& run) : m_run(run) {}
  void run();

 private:
  void account(Account& a);
  void parentAndLeaf(Account& a, QList<Assignment>& changes, QStringList& told);
  void afterWalk();
  void duplicates();

  DataCheckRun& m_run;
  QList<Account> m_chart;
  QSet<QString> m_codes;     // trimmed codes
  QSet<QString> m_prefixes;  // every proper beginning of a trimmed code
  bool m_lbFx = false;
  // The previous account: trimmed code, money flag, stored level.
  bool m_havePrevious = false;
  QString m_prevD;
  bool m_prevHb = false;
  qint64 m_prevJc = 0;
  bool m_emptyCode = false, m_emptyName = false, m_noMoney = true;
  QString m_moneyHit;
};

void ChartCheck::run() {
  try {
    if (!LoadChart(m_run, m_chart)) return;
  } catch (const jetdb::Error& e) {
    QueryFailed(m_run, QStringLiteral("无法读取会计科目表："), e);
    return;
  }
  if (m_chart.isEmpty()) {
    m_run.Memo({QStringLiteral("　▲错误　　：会计科目表为空！"),
                QStringLiteral("　　处理方法：请在 [基础设置－－会计科目与辅助科目设置] 中设置。")});
    return;
  }
  for (const Account& a : m_chart) {
    const QString k = Key(a.D);
    m_codes.insert(k);
    for (int n = 0; n < k.size(); ++n) m_prefixes.insert(k.left(n));
  }
  m_lbFx = DataCheckOptionOn(QStringLiteral("CheckKjkm_LbFx"));
  for (int i = 0; i < m_chart.size(); ++i) {
    account(m_chart[i]);
    if (i % 50 == 49) m_run.LetPending();
  }
  m_run.Step();
  afterWalk();
  try {
    duplicates();
  } catch (const jetdb::Error& e) {
    QueryFailed(m_run, QStringLiteral("无法读取会计科目表："), e);
  }
  m_run.Step();
}

void ChartCheck::account(Account& a) {
  const QString& D = a.D;
  const QString& N = a.N;
  // 1.
  if (D.isEmpty()) m_emptyCode = true;
  if (N.isEmpty()) m_emptyName = true;
  // 2. The code loses its blanks.
  if (D.size() < a.stored.size()) {
    if (StoreRow(m_run, QStringLiteral("kjkmGL"), a.id, {{QStringLiteral("dm"), D}},
                 QStringLiteral("会计科目代码[") + a.stored + QStringLiteral("]去掉空格为[") + D +
                     QStringLiteral("]")))
      a.stored = D;
  }
  // 3.
  if (a.hb && a.lb != 0)
    m_run.Memo({QStringLiteral("　△提示："),
                QStringLiteral("　　错误　　：") + D + u' ' + N + QStringLiteral("不是资产类却是货币！"),
                QStringLiteral("　　　　　　　只有资产类科目，其货币才能设为[是]"), kChartRemedy});
  // 4.
  if (a.hb) m_noMoney = false;
  // 5. Money flags of parent and child, or of neighbours of one level, differ.
  // An empty code is no one's parent.
  if (m_moneyHit.isEmpty() && m_havePrevious && m_prevHb != a.hb &&
      ((!m_prevD.isEmpty() && D.startsWith(m_prevD, Qt::CaseInsensitive)) || (m_prevJc == a.jc && a.jc > 1)))
    m_moneyHit = u'[' + D + u' ' + N + u']';

  QList<Assignment> changes;
  QStringList told;
  // 6, 7. Search codes; 行 of 银行 reads hang here.
  QString py = a.py;
  if (a.py.trimmed().isEmpty()) py = PinyinInitialsMid(N, 1, 30);
  if (N.left(2) == QStringLiteral("银行") && a.py.left(2) != QStringLiteral("yh"))
    py = QStringLiteral("yh") + PinyinInitialsMid(N, 3, 4);
  if (py != a.py) {
    changes << Assignment{QStringLiteral("py"), py};
    told << QStringLiteral("拼音码改为") + py;
  }
  if (a.wb.trimmed().isEmpty()) {
    const QString wb = WubiCodesMid(N, 1, 30);
    if (wb != a.wb) {
      changes << Assignment{QStringLiteral("wb"), wb};
      told << QStringLiteral("五笔码改为") + wb;
    }
  }
  // 8.
  const int level = m_run.levels.levelOf(int(D.size()));
  qint64 storedLevel = a.jc;
  if (level != a.jc) {
    changes << Assignment{QStringLiteral("jc"), qlonglong(level)};
    told << QStringLiteral("级次改为") + QString::number(level);
  }
  // 9.
  if (D.size() > m_run.levels.total)
    m_run.Memo(
        {QStringLiteral("　▲错误　　：会计科目表中代码[") + D + QStringLiteral("]太长！"), kChartRemedy});
  else if (!m_run.levels.isLevelLength(int(D.size())))
    m_run.Memo({QStringLiteral("　▲错误　　：会计科目表中代码[") + D + QStringLiteral("]不符合编码规则！"),
                kChartRemedy});
  // 10.
  parentAndLeaf(a, changes, told);
  if (!changes.isEmpty() &&
      StoreRow(m_run, QStringLiteral("kjkmGL"), a.id, changes,
               QStringLiteral("会计科目[") + D + QStringLiteral("]：") + told.join(QStringLiteral("，"))))
    storedLevel = level;
  // 11. The budget categories are not checked, nor the contra accounts.
  if (m_lbFx &&
      ((a.fx == 0 && (a.lb == 1 || a.lb == 2 || a.lb == 3)) || (a.fx == 1 && (a.lb == 4 || a.lb == 5))) &&
      !IsContraAccount(a))
    m_run.Memo(
        {QStringLiteral("　△提示："),
         QStringLiteral("　　错误　　：会计科目表中代码[") + D + QStringLiteral("]的类别与方向不相配！"),
         QStringLiteral("　　正常规则：负债、权益、收入类科目正常余额方向应为贷方，"),
         QStringLiteral("　　　　　　　成本、费用　　　类科目正常余额方向应为借方。"), kChartRemedy});
  // 12.
  if ((a.sx == 13 && N == QStringLiteral("固定资产")) || (a.sx == 14 && N == QStringLiteral("累计折旧")))
    m_run.Memo({QStringLiteral("　△提示："), QStringLiteral("　　错误　　：固定资产或累计折旧属性设置错误！"),
                QStringLiteral("　　　　　　　固定资产不能是[折旧]属性"),
                QStringLiteral("　　　　　　　累计折旧不能是[原值]属性"), kChartRemedy});

  m_havePrevious = true;
  m_prevD = D;
  m_prevHb = a.hb;
  m_prevJc = storedLevel;
}

// CheckAccountParentAndLeaf.
void ChartCheck::parentAndLeaf(Account& a, QList<Assignment>& changes, QStringList& told) {
  const QString& D = a.D;
  if (D.size() > m_run.levels.C[1]) {
    const QString parent = m_run.levels.parentOf(D);
    if (!m_codes.contains(Key(parent)))
      m_run.Memo({QStringLiteral("　▲错误　　：会计科目表中代码 [") + D + QStringLiteral("] 没有上一级！"),
                  kChartRemedy});
  }
  const bool leaf = !m_prefixes.contains(Key(D));
  if (a.mj.isNull() || a.mj.toBool() != leaf) {
    changes << Assignment{QStringLiteral("mj"), leaf};
    told << (leaf ? QStringLiteral("设为末级") : QStringLiteral("设为非末级"));
  }
}

void ChartCheck::afterWalk() {
  if (m_emptyCode) m_run.Memo({QStringLiteral("　▲错误　　：会计科目表中有代码为空的。"), kChartRemedy});
  if (m_emptyName) m_run.Memo({QStringLiteral("　▲错误　　：会计科目表中有名称为空的。"), kChartRemedy});
  if (m_noMoney)
    m_run.Memo({QStringLiteral("　▲错误　　："),
                QStringLiteral("　　你没有选择货币性科目，这样你无法制作现金流量表。"), QString(),
                QStringLiteral("　　处理方法："),
                QStringLiteral("  　请在 [基础设置－－会计科目与辅助科目设置] 中，"),
                QStringLiteral("  　对：[现金、银行存款、其他货币资金]等科目，"),
                QStringLiteral("  　将它们的货币属性设置为：是")});
  if (!m_moneyHit.isEmpty())
    m_run.Memo({QStringLiteral("　▲错误　　："), QStringLiteral("　　存在以下情况："),
                QStringLiteral("　　某些货币性科目的货币属性没有设置为 [是]，或者："),
                QStringLiteral("　　不该是货币性的科目却设置为货币性质，"),
                QStringLiteral("　　这两种情况都会影响流量表的正确性。"), QString(),
                QStringLiteral("　　处理方法："),
                QStringLiteral("  　请在 [基础设置－－会计科目与辅助科目设置] 中，"),
                QStringLiteral("  　对： [现金、银行存款、其他货币资金]等科目，"),
                QStringLiteral("  　将它们的上级、下级的货币属性都设置为：是"), QStringLiteral("　　或者："),
                QStringLiteral("　　将不该是货币性的科目的货币属性设置为：否"), QString(),
                QStringLiteral("　　可去检查：") + m_moneyHit + QStringLiteral("所在的上下级科目。"),
                QStringLiteral("　（本次仅显示一条错误信息，请修改后再次检查直至无误为止！）")});
}

void ChartCheck::duplicates() {
  const QString remedy = QStringLiteral("  　请在 [基础设置－－会计科目与辅助科目设置] 中去修改。");
  auto same =
      OpenSql(m_run, QStringLiteral("select dm,count(*) as cnt from kjkmGL group by dm having count(*)>1"));
  for (same->first(); !same->eof(); same->next())
    m_run.Memo({QString(), QStringLiteral("　▲错误　　："),
                QStringLiteral("　　存在代码相同的科目：") + Text(*same, "dm").trimmed(),
                QStringLiteral("　　处理方法："), remedy});
  auto first = OpenSql(m_run, QStringLiteral("select dm,mc from kjkmGL where jc=1 order by mc,dm"));
  bool havePrevious = false;
  QString prevCode, prevName;
  for (first->first(); !first->eof(); first->next()) {
    const QString code = Text(*first, "dm").trimmed(), name = Text(*first, "mc").trimmed();
    if (havePrevious && name == prevName)
      m_run.Memo({QString(), QStringLiteral("　▲错误　　："), QStringLiteral("　　存在重复名称的一级科目："),
                  QStringLiteral("　　") + prevCode + u' ' + prevName,
                  QStringLiteral("　　") + code + u' ' + name, QStringLiteral("　　处理方法："), remedy});
    havePrevious = true;
    prevCode = code;
    prevName = name;
  }
}

struct Item {
  qint64 id = 0;
  qint64 bh = 0, sx = 0;
  QString N, W, py, wb, lb;
};

}  // namespace

void DataCheckStage1(DataCheckRun& run) {
  const QString odd = AccountSetNameOddChar(run.set.mc);
  if (!odd.isEmpty()) {
    run.Memo({QStringLiteral("　▲错误："), QStringLiteral("　　账套名称包含非法字符：　") + odd,
              QStringLiteral("　　这将导致某些地方出错。"), QString(), QStringLiteral("　　处理方法："),
              QStringLiteral("　　请到[账套管理－修改账套信息]中修改账套名称，"),
              QStringLiteral("　　其名称不能包含上述非法字符。")});
    return;
  }
  if (!DataCheckOptionOn(QStringLiteral("CheckZT_dwmc"))) return;
  const DataCheckSet& s = run.set;
  for (const QString* field : {&s.dwmc, &s.dwzg, &s.dwkj, &s.dwjz, &s.dwsh}) {
    if (!field->trimmed().isEmpty()) continue;
    run.Memo({QStringLiteral("　△提示："),
              QStringLiteral("　　单位名称/单位主管/会计主管/记账/审核人有的未输入。"), QString(),
              QStringLiteral("　　处理方法："),
              QStringLiteral("　　这些信息不是很重要，但在制作报表时可能有用，"),
              QStringLiteral("　　可以在 [账套管理－修改账套信息] 中补充输入。")});
    return;
  }
}

void DataCheckStage2(DataCheckRun& run) {
  struct Table {
    QString name;
    QStringList deleting, zeroing;
    QString key, label;  // how the memo names a row
  };
  const QList<Table> tables = {
      {QStringLiteral("kjkmGL"),
       {},
       {QStringLiteral("jc"), QStringLiteral("lb"), QStringLiteral("fx"), QStringLiteral("sx"),
        QStringLiteral("dj")},
       QStringLiteral("dm"),
       QStringLiteral("科目")},
      {QStringLiteral("fzkmGL"),
       {QStringLiteral("bh")},
       {QStringLiteral("sx"), QStringLiteral("f_y1"), QStringLiteral("f_y2"), QStringLiteral("f_m1"),
        QStringLiteral("f_m2"), QStringLiteral("f_per_per"), QStringLiteral("f_resi_v"),
        QStringLiteral("f_fzdm1"), QStringLiteral("f_fzdm0")},
       QStringLiteral("mc"),
       QStringLiteral("辅助科目")},
      {QStringLiteral("yeGL"),
       {QStringLiteral("year"), QStringLiteral("month")},
       {QStringLiteral("fzdm1"), QStringLiteral("kjsx"), QStringLiteral("fzsx"), QStringLiteral("ncJE"),
        QStringLiteral("jfjeLJ"), QStringLiteral("dfjeLJ"), QStringLiteral("JE"), QStringLiteral("ncSL"),
        QStringLiteral("jfslLJ"), QStringLiteral("dfslLJ"), QStringLiteral("SL")},
       QStringLiteral("kjdm"),
       QStringLiteral("科目")},
      {QStringLiteral("pzGL"),
       {QStringLiteral("year"), QStringLiteral("month")},
       {QStringLiteral("day"), QStringLiteral("pzh"), QStringLiteral("pzh2"), QStringLiteral("XhInPzh"),
        QStringLiteral("fjs"), QStringLiteral("fzdm1"), QStringLiteral("fzdm2"), QStringLiteral("kjsx"),
        QStringLiteral("fzsx"), QStringLiteral("jfSL"), QStringLiteral("jfDJ"), QStringLiteral("jfJE"),
        QStringLiteral("dfSL"), QStringLiteral("dfDJ"), QStringLiteral("dfJE")},
       QStringLiteral("kjdm"),
       QStringLiteral("科目")},
      {QStringLiteral("pzautoMcGL2"),
       {},
       {QStringLiteral("iWhere"), QStringLiteral("iWhen"), QStringLiteral("beginY"), QStringLiteral("beginM"),
        QStringLiteral("endY"), QStringLiteral("endM")},
       QStringLiteral("zy0"),
       QStringLiteral("自动凭证")},
  };
  for (const Table& t : tables) {
    // Each column's probe is a pass over the table: one pass first tells
    // whether any is needed.
    if (MayHaveNullColumns(run, t.name, t.deleting + t.zeroing)) {
      for (const QString& c : t.deleting) ZeroNullColumn(run, t.name, c, true, t.key, t.label);
      for (const QString& c : t.zeroing) ZeroNullColumn(run, t.name, c, false, t.key, t.label);
    }
    run.Step();
  }
  for (const char* t :
       {"kjkmGL", "fzkmGL", "yeGL", "pzGL", "pzAutoMcGL2", "pzAutoDyGL2", "pzModelMcGL", "pzModelDyGL"})
    DeleteRowsWithoutId(run, QLatin1String(t));
  run.Step();
}

void DataCheckStage3(DataCheckRun& run) {
  ChartCheck(run).run();
  CheckAccountPlaces(run);
}

void DataCheckStage4(DataCheckRun& run) {
  QList<Item> items;
  try {
    auto q = OpenSql(run, QStringLiteral("select * from fzkmGL order by bh,mc,id"));
    for (q->first(); !q->eof(); q->next()) {
      Item it;
      it.N = Text(*q, "mc").trimmed();
      try {
        it.id = Int(*q, "id");
        it.bh = Int(*q, "bh");
        it.sx = Int(*q, "sx");
        it.W = Text(*q, "wbMC").trimmed();
        it.py = Text(*q, "py");
        it.wb = Text(*q, "wb");
        it.lb = Text(*q, "f_lb");
      } catch (const jetdb::Error& e) {
        run.Memo({QString(),
                  QStringLiteral("　▲错误　　：辅助科目表中[") + it.N +
                      QStringLiteral("]的记录有无法读取的值：") + e.message(),
                  QStringLiteral("　　本次未能检查辅助科目，也未做修改。")});
        return;
      }
      items << it;
    }
  } catch (const jetdb::Error& e) {
    QueryFailed(run, QStringLiteral("无法读取辅助科目表："), e);
    return;
  }
  if (items.isEmpty()) return;

  bool havePrevious = false;
  qint64 prevClass = 0;
  QString prevName;
  for (int i = 0; i < items.size(); ++i) {
    Item& it = items[i];
    const QString& N = it.N;
    QList<Assignment> changes;
    QStringList told;
    // 1. Classes 2, 4 and 14 are attributes; their items are of the class below.
    qint64 cls = it.bh;
    if (cls == 2 || cls == 4 || cls == 14) {
      cls = it.bh - 1;
      changes << Assignment{QStringLiteral("bh"), qlonglong(cls)};
      told << QStringLiteral("类别由") + QString::number(it.bh) + QStringLiteral("改为") +
                  QString::number(cls);
    }
    // 2, 3.
    if (N.isEmpty()) run.Memo({QStringLiteral("　▲错误　　：辅助科目表中有名称为空的记录！"), kItemRemedy});
    if (N.startsWith(QStringLiteral("＝")) || N.startsWith(u'='))
      run.Memo({QStringLiteral("　▲错误　　：辅助科目名称不能以等号开头：") + N, kItemRemedy});
    // 4.
    if (cls == 9 && it.lb.trimmed() != QStringLiteral("预提类") && it.lb != QStringLiteral("摊销类")) {
      changes << Assignment{QStringLiteral("f_lb"), QStringLiteral("摊销类")};
      told << QStringLiteral("摊提类别改为摊销类");
    }
    // 5, 6.
    if (it.sx != 1 && !it.W.isEmpty()) {
      changes << Assignment{QStringLiteral("wbMC"), QStringLiteral("")};
      told << QStringLiteral("未设外币，清除外币名称") + it.W;
    }
    if (it.sx == 1 && it.W.isEmpty())
      run.Memo({QStringLiteral("　▲错误　　："),
                QStringLiteral("　　辅助科目表中 ") + N + QStringLiteral(" 设置了外币，却没有输入外币名称！"),
                QStringLiteral("　　这样在 [凭证输入－－其他快捷] 中将无法生成汇兑损益凭证！"),
                QStringLiteral("　　处理方法：请在 [基础设置－－辅助科目设置] 中补充输入外币名称。")});
    // 7.
    if (it.py.trimmed().isEmpty()) {
      const QString py = PinyinInitialsMid(N, 1, 40);
      if (py != it.py) {
        changes << Assignment{QStringLiteral("py"), py};
        told << QStringLiteral("拼音码改为") + py;
      }
    }
    if (it.wb.trimmed().isEmpty()) {
      const QString wb = WubiCodesMid(N, 1, 40);
      if (wb != it.wb) {
        changes << Assignment{QStringLiteral("wb"), wb};
        told << QStringLiteral("五笔码改为") + wb;
      }
    }
    if (!StoreRow(run, QStringLiteral("fzkmGL"), it.id, changes,
                  QStringLiteral("辅助科目[") + N + QStringLiteral("]：") + told.join(QStringLiteral("，"))))
      cls = it.bh;
    // 8.
    if (havePrevious && cls == prevClass && N == prevName)
      run.Memo({QStringLiteral("　▲错误　　："),
                QStringLiteral("　　辅助科目表 [") + AuxClassName(int(cls), false) +
                    QStringLiteral("]中有两个重名的：") + N,
                QStringLiteral("　　处理方法：请在 [基础设置－－辅助科目设置] 中修改成不同的名称。")});
    havePrevious = true;
    prevClass = cls;
    prevName = N;
    if (i % 50 == 49) run.LetPending();
  }
  run.Step();
}
