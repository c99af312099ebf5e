// The data check's attribute clean-up and opening-balance stages. Both
// repair the balance rows (the clean-up also the voucher lines) after the
// set's copy was made: rows that go are listed with their contents, and what
// changes several rows together is one transaction.

#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "foundation/AccountSide.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyStrUtils.h"
#include "periodend/DataCheck.h"
#include "periodend/DataCheckParams.h"
#include "periodend/DataCheckSql.h"
#include "periodend/DataCheckStages.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Transaction.h"

using namespace datacheck;

namespace {

const QString kBalances = QStringLiteral("yeGL");

QString NumText(double v) { return jetdb::numberText(v); }

// Account codes are compared as the database compares text.
QString CodeKey(const QString& code) { return code.trimmed().toUpper(); }

bool Probe(const DataCheckRun& run, const QString& sql, const QStringList& params = {}) {
  return !OpenSql(run, sql, params)->isEmpty();
}

void QueryFailed(const DataCheckRun& run, const jetdb::Error& e) {
  run.Memo(QString());
  run.Memo(QStringLiteral("　▲错误：") + e.message());
}

// One step of a stage; a query that cannot be read ends only that step.
void Guarded(const DataCheckRun& run, const std::function<void()>& step) {
  try {
    step();
  } catch (const jetdb::Error& e) {
    QueryFailed(run, e);
  }
}

struct RowToGo {
  qint64 id = 0;
  QString text;  // its contents, for the memo
};

QList<RowToGo> RowsOf(const DataCheckRun& run, const QString& sql, const QStringList& params = {}) {
  QList<RowToGo> rows;
  auto q = OpenSql(run, sql, params);
  for (q->first(); !q->eof(); q->next()) rows << RowToGo{Int(*q, "id"), DataCheckRowText(*q)};
  return rows;
}

// Deletes the rows by id in one transaction after the set's copy and lists
// them; a failure leaves every one of them in place and says so.
bool RemoveRows(DataCheckRun& run, const QString& table, const QList<RowToGo>& rows) {
  if (rows.isEmpty()) return true;
  if (!run.BeforeRepair()) return false;
  try {
    jetdb::Transaction tx(*run.db);
    for (const RowToGo& r : rows)
      run.db->execute(
          QStringLiteral("PARAMETERS pId Long; DELETE FROM ") + table + QStringLiteral(" WHERE id=pId"),
          {QString::number(r.id)});
    tx.commit();
  } catch (const jetdb::Error& e) {
    run.Memo(QString());
    run.Memo(QStringLiteral("　▲错误：删除") + table + QStringLiteral("中的行失败，未做改动：") +
             e.message());
    return false;
  }
  QStringList texts;
  for (const RowToGo& r : rows) texts << r.text;
  run.Removed(table, texts);
  return true;
}

// ---- Stage 5, 属性一致 ----

// The account attributes of the chart, into the balance rows and voucher lines.
void AccountAttributes(DataCheckRun& run) {
  QList<QPair<QString, QString>> pairs;
  {
    auto q = OpenSql(
        run,
        QStringLiteral(" SELECT DISTINCT dm,sx FROM (SELECT DISTINCT a.dm,a.sx FROM kjkmGL AS a, pzGL AS b "
                       "WHERE a.dm=b.kjdm and a.sx<>b.kjsx  UNION  SELECT DISTINCT c.dm,c.sx FROM kjkmGL "
                       "AS c, yeGL AS d WHERE c.dm=d.kjdm and c.sx<>d.kjsx)"));
    for (q->first(); !q->eof(); q->next()) pairs << qMakePair(Text(*q, "dm"), QString::number(Int(*q, "sx")));
  }
  const QString where = QStringLiteral(" WHERE (kjdm=pK) and (kjsx<>pS)");
  for (const auto& [dm, sx] : pairs) {
    for (const auto& [table, place] : {std::pair{QStringLiteral("yeGL"), QStringLiteral("余额表中科目 ")},
                                       std::pair{QStringLiteral("pzGL"), QStringLiteral("凭证中科目 ")}}) {
      // The rows named as every repair names them, with the attribute they had.
      QString rows;
      {
        auto q = OpenSql(run,
                         QStringLiteral("PARAMETERS pK Text, pS Long; SELECT id,kjdm,kjsx FROM ") + table +
                             where + QStringLiteral(" ORDER BY kjdm,id"),
                         {dm, sx});
        rows =
            DataCheckRowsNamed(*q, QStringLiteral("科目"), QStringLiteral("kjdm"), {QStringLiteral("kjsx")});
      }
      if (rows.isEmpty()) continue;
      run.Repair(place + dm + QStringLiteral(" 的属性改为 ") + sx + QStringLiteral("：") + rows,
                 QStringLiteral("PARAMETERS pK Text, pS Long; UPDATE ") + table +
                     QStringLiteral(" SET [kjsx]=pS") + where,
                 {dm, sx});
    }
  }
}

// A statement that runs only when the rows it changes exist; the memo names
// their accounts and rows (the first ids of each account, the rest counted).
void ProbedRepair(DataCheckRun& run, const QString& what, const QString& table, const QString& condition,
                  const QString& set) {
  QString accounts;
  {
    auto q = OpenSql(run, QStringLiteral("SELECT id, kjdm FROM ") + table + QStringLiteral(" WHERE ") +
                              condition + QStringLiteral(" ORDER BY kjdm, id"));
    accounts = DataCheckRowsNamed(*q, QStringLiteral("科目"), QStringLiteral("kjdm"));
  }
  if (accounts.isEmpty()) return;
  run.Repair(what + QStringLiteral("：") + accounts, QStringLiteral("UPDATE ") + table +
                                                         QStringLiteral(" SET ") + set +
                                                         QStringLiteral(" WHERE ") + condition);
}

// Balance rows whose item belongs to another class than their account's
// attribute asks for: every row of that account and item goes.
void ItemsOfAnotherClass(DataCheckRun& run) {
  QList<QPair<QString, qint64>> pairs;
  {
    auto q = OpenSql(
        run, QStringLiteral(
                 " SELECT a.kjdm, a.fzdm1, a.kjsx, b.bh FROM yeGL AS a, fzkmGL AS b  WHERE (a.kjsx<>0) And "
                 " (a.fzdm1=b.id) And (((a.kjsx =4) And (b.bh<> 3)) Or  ((a.kjsx=14) And (b.bh<>13)) Or  "
                 "((a.kjsx =2) And (b.bh<> 1)) Or  ((a.kjsx<>4) And (a.kjsx<>14) And (a.kjsx<>2) And "
                 "(a.kjsx<>b.bh)) )"));
    for (q->last(); !q->bof(); q->prior()) {
      const auto pair = qMakePair(Text(*q, "kjdm"), Int(*q, "fzdm1"));
      if (!pairs.contains(pair)) pairs << pair;
    }
  }
  QList<RowToGo> rows;
  QSet<qint64> seen;
  for (const auto& [kjdm, fzdm1] : pairs)
    for (const RowToGo& r :
         RowsOf(run,
                QStringLiteral("PARAMETERS pK Text, pF Long; SELECT * FROM yeGL WHERE (kjdm=pK) and "
                               "(fzdm1=pF) ORDER BY id"),
                {kjdm, QString::number(fzdm1)}))
      if (!seen.contains(r.id)) {
        seen.insert(r.id);
        rows << r;
      }
  RemoveRows(run, kBalances, rows);
}

void ItemFlags(DataCheckRun& run) {
  QList<QPair<qint64, QString>> pairs;
  {
    auto q = OpenSql(
        run,
        QStringLiteral(" SELECT DISTINCT id,sx FROM (SELECT DISTINCT a.id,a.sx FROM fzkmGL AS a,yeGL AS b "
                       "WHERE a.id=b.fzdm1 and a.sx<>b.fzsx  UNION  SELECT DISTINCT a.id,a.sx FROM fzkmGL "
                       "AS a,pzGL AS b WHERE a.id=b.fzdm1 and a.sx<>b.fzsx)"));
    for (q->first(); !q->eof(); q->next()) pairs << qMakePair(Int(*q, "id"), QString::number(Int(*q, "sx")));
  }
  for (const auto& [id, sx] : pairs) {
    const QString item = QString::number(id);
    run.Repair(QStringLiteral("余额表中辅助科目 ") + item + QStringLiteral(" 的外币标志改为 ") + sx,
               QStringLiteral("PARAMETERS pS Long, pId Long; UPDATE yeGL SET [fzsx]=pS WHERE (fzdm1=pId)"),
               {sx, item});
    run.Repair(QStringLiteral("凭证中辅助科目 ") + item + QStringLiteral(" 的外币标志改为 ") + sx,
               QStringLiteral("PARAMETERS pS Long, pId Long; UPDATE pzGL SET [fzsx]=pS WHERE (fzdm1=pId)"),
               {sx, item});
  }
}

// Balance rows of the same year, month, account, item and attributes become
// one row holding their sums. Every row is moved out of the month range, the
// sums go in as new rows and the moved rows go, all in one transaction.
void MergeDuplicates(DataCheckRun& run) {
  const QString key = QStringLiteral("[year],[month],[kjdm],[fzdm1],[kjsx],[fzsx]");
  if (!Probe(run, QStringLiteral("SELECT ") + key + QStringLiteral(",count(*) as cnt FROM yeGL GROUP BY ") +
                      key + QStringLiteral(" HAVING count(*)>1  ")))
    return;
  // The rows that merge, by their key as the database groups them.
  struct Group {
    QString what;
    QList<RowToGo> rows;
  };
  QList<Group> groups;
  qint64 lastId = 0;
  {
    QHash<QString, int> index;
    auto q = OpenSql(run, QStringLiteral("SELECT * FROM yeGL ORDER BY id"));
    for (q->first(); !q->eof(); q->next()) {
      const QString k = Text(*q, "year") + u'|' + Text(*q, "month") + u'|' + CodeKey(Text(*q, "kjdm")) +
                        u'|' + Text(*q, "fzdm1") + u'|' + Text(*q, "kjsx") + u'|' + Text(*q, "fzsx");
      auto it = index.constFind(k);
      if (it == index.constEnd()) {
        it = index.insert(k, int(groups.size()));
        groups << Group{Text(*q, "year") + QStringLiteral("年") + Text(*q, "month") +
                            QStringLiteral("月 科目 ") + Text(*q, "kjdm") + QStringLiteral(" 辅助科目 ") +
                            Text(*q, "fzdm1"),
                        {}};
      }
      groups[it.value()].rows << RowToGo{Int(*q, "id"), DataCheckRowText(*q)};
      lastId = std::max(lastId, Int(*q, "id"));
    }
  }
  if (!run.BeforeRepair()) return;
  const QString sums =
      QStringLiteral("sum(ncJE),sum(jfjeLJ),sum(dfjeLJ),sum(JE),sum(ncSL),sum(jfslLJ),sum(dfslLJ),sum(SL)");
  try {
    jetdb::Transaction tx(*run.db);
    run.db->execute(QStringLiteral("UPDATE yeGL SET [month]=[month]-100"));
    run.db->execute(
        QStringLiteral(
            "PARAMETERS pLast Long; INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,fzsx,ncJE,jfjeLJ,"
            "dfjeLJ,JE,ncSL,jfslLJ,dfslLJ,SL) SELECT [year],[month]+100,[kjdm],[fzdm1],[kjsx],[fzsx],") +
            sums + QStringLiteral(" FROM yeGL WHERE id<=pLast GROUP BY ") + key +
            QStringLiteral(" ORDER BY ") + key,
        {QString::number(lastId)});
    run.db->execute(QStringLiteral("PARAMETERS pLast Long; DELETE FROM yeGL WHERE id<=pLast"),
                    {QString::number(lastId)});
    tx.commit();
  } catch (const jetdb::Error& e) {
    run.Memo(QString());
    run.Memo(QStringLiteral("　▲错误：合并余额表中重复的行失败，未做改动：") + e.message());
    return;
  }
  for (const Group& g : groups) {
    if (g.rows.size() < 2) continue;
    run.Repaired(QStringLiteral("余额表中 ") + g.what + QStringLiteral(" 的 ") +
                 QString::number(g.rows.size()) + QStringLiteral(" 行已合并为一行"));
    QStringList texts;
    for (const RowToGo& r : g.rows) texts << r.text;
    run.Removed(kBalances, texts);
  }
}

void AttributeCleanUp(DataCheckRun& run) {
  Guarded(run, [&] { AccountAttributes(run); });
  Guarded(run, [&] {
    ProbedRepair(run, QStringLiteral("余额表中无属性科目的辅助科目清为 0"), QStringLiteral("yeGL"),
                 QStringLiteral("(kjsx=0) and (fzdm1<>0)"), QStringLiteral("[fzdm1]=0"));
  });
  Guarded(run, [&] {
    ProbedRepair(run, QStringLiteral("凭证中无属性科目的辅助科目清为 0"), QStringLiteral("pzGL"),
                 QStringLiteral("(kjsx=0) and (fzdm1<>0)"), QStringLiteral("[fzdm1]=0"));
  });
  run.Step();
  Guarded(run, [&] {
    ProbedRepair(
        run, QStringLiteral("余额表中不带数量的行，数量清为 0"), QStringLiteral("yeGL"),
        QStringLiteral(" (kjsx<>4) and (kjsx<>14)   and (fzsx<>1)   and ((ncSL<>0) or  (jfslLJ<>0)  or  "
                       "(dfslLJ<>0) or (SL<>0)) "),
        QStringLiteral("[ncSL]=0,[jfslLJ]=0,[dfslLJ]=0,[SL]=0"));
  });
  Guarded(run, [&] {
    ProbedRepair(run, QStringLiteral("凭证中不带数量的行，数量、单价清为 0"), QStringLiteral("pzGL"),
                 QStringLiteral(" (kjsx<>4) and (kjsx<>14)  and (fzsx<>1) and ((jfSL<>0) or  (jfDJ<>0)   or  "
                                "(dfSL<>0) or  (dfDJ<>0)) "),
                 QStringLiteral("[jfSL]=0,[jfDJ]=0,[dfSL]=0,[dfDJ]=0"));
  });
  Guarded(run, [&] {
    RemoveRows(run, kBalances,
               RowsOf(run, QStringLiteral("SELECT * FROM yeGL WHERE (kjsx<>0) and (fzdm1=0) ORDER BY id")));
  });
  run.Step();
  Guarded(run, [&] { ItemsOfAnotherClass(run); });
  Guarded(run, [&] { ItemFlags(run); });
  run.Step();
  Guarded(run, [&] { MergeDuplicates(run); });
  run.Step();
}

// ---- Stage 8, 年初数据 ----

// Rows of accounts or items that are gone, and of accounts that are no leaves.
void RowsWithoutAccount(DataCheckRun& run) {
  const QStringList selects = {
      QStringLiteral(
          " SELECT * FROM yeGL WHERE not exists (select dm from kjkmGL where kjkmGL.dm=yeGL.kjdm) ORDER BY "
          "id"),
      QStringLiteral("SELECT * FROM yeGL WHERE exists (select dm from kjkmGL where (kjkmGL.dm=yeGL.kjdm) and "
                     "(kjkmGL.mj = False)) ORDER BY id"),
      QStringLiteral(" SELECT * FROM yeGL  WHERE fzdm1<>0 and not exists (select id from fzkmGL where "
                     "fzkmGL.id=yeGL.fzdm1) ORDER BY id")};
  for (const QString& sql : selects) Guarded(run, [&] { RemoveRows(run, kBalances, RowsOf(run, sql)); });
}

// Of the rows of one year, account and item the one with the largest id stays.
void SecondRowsOfAYear(DataCheckRun& run) {
  if (!Probe(run,
             QStringLiteral(" SELECT year,kjdm,fzdm1,count(*) AS cnt  FROM yeGL GROUP BY year,kjdm,fzdm1 "
                            "HAVING count(*)>1")))
    return;
  QList<RowToGo> rows;
  auto q = OpenSql(run, QStringLiteral(" SELECT * FROM yeGL ORDER BY year,kjdm,fzdm1,id DESC"));
  QString previous;
  bool first = true;
  for (q->first(); !q->eof(); q->next()) {
    const QString k = Text(*q, "year") + u'|' + CodeKey(Text(*q, "kjdm")) + u'|' + Text(*q, "fzdm1");
    if (!first && k == previous) rows << RowToGo{Int(*q, "id"), DataCheckRowText(*q)};
    previous = k;
    first = false;
  }
  q.reset();
  RemoveRows(run, kBalances, rows);
}

// Month 1 of the checked year opens the year: its month opening is the year
// opening and nothing is accumulated before it.
void FirstMonthOpenings(DataCheckRun& run) {
  const QStringList year{QString::number(run.Y)};
  const QString rows = QStringLiteral(" FROM yeGL WHERE (year=pY) and (month=1) and ");
  const QString amount = QStringLiteral("(nz(JE,0)<>nz(ncJE,0))");
  const QString quantity = QStringLiteral("(nz(SL,0)<>nz(ncSL,0))");
  const QString accumulated =
      QStringLiteral("((nz(jfjeLJ,0)<>0) or (nz(dfjeLJ,0)<>0) or (nz(jfslLJ,0)<>0) or (nz(dfslLJ,0)<>0))");
  if (!Probe(run,
             QStringLiteral("PARAMETERS pY Long; SELECT TOP 1 *") + rows + u'(' + amount +
                 QStringLiteral(" or ") + quantity + QStringLiteral(" or ") + accumulated + u')',
             year))
    return;
  if (!run.BeforeRepair()) return;
  // Each repair with its condition, the columns it changes and its memo text.
  struct Change {
    QString set, condition;
    QStringList columns;
    QString what;
  };
  const QString month = QStringLiteral("余额表中 ") + year.first() + QStringLiteral(" 年 1 月");
  Change changes[3] = {{QStringLiteral("JE=nz(ncJE,0)"),
                        amount,
                        {QStringLiteral("JE")},
                        month + QStringLiteral("的月初金额改为年初金额")},
                       {QStringLiteral("SL=nz(ncSL,0)"),
                        quantity,
                        {QStringLiteral("SL")},
                        month + QStringLiteral("的月初数量改为年初数量")},
                       {QStringLiteral("jfjeLJ=0,dfjeLJ=0,jfslLJ=0,dfslLJ=0"),
                        accumulated,
                        {QStringLiteral("jfjeLJ"), QStringLiteral("dfjeLJ"), QStringLiteral("jfslLJ"),
                         QStringLiteral("dfslLJ")},
                        month + QStringLiteral("以前的借贷方累计清为 0")}};
  QString named[3];
  int n[3] = {};
  try {
    jetdb::Transaction tx(*run.db);
    const QString where = QStringLiteral(" WHERE (year=pY) and (month=1) and ");
    for (int i = 0; i < 3; ++i) {
      const Change& c = changes[i];
      {
        auto q = OpenSql(run,
                         QStringLiteral("PARAMETERS pY Long; SELECT id,kjdm,") + c.columns.join(u',') + rows +
                             c.condition + QStringLiteral(" ORDER BY kjdm,id"),
                         year);
        named[i] = DataCheckRowsNamed(*q, QStringLiteral("科目"), QStringLiteral("kjdm"), c.columns);
      }
      n[i] = run.db->execute(
          QStringLiteral("PARAMETERS pY Long; UPDATE yeGL SET ") + c.set + where + c.condition, year);
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    run.Memo(QString());
    run.Memo(QStringLiteral("　▲错误：修改余额表 1 月的月初数失败，未做改动：") + e.message());
    return;
  }
  for (int i = 0; i < 3; ++i)
    if (n[i] > 0)
      run.Repaired(changes[i].what + QStringLiteral("：") + named[i] + QStringLiteral("（") +
                   QString::number(n[i]) + QStringLiteral("行）"));
}

// Each row of a start month after January: opening, debits and credits before
// it and its month opening must agree.
void StartMonthRows(const DataCheckRun& run) {
  if (run.set.beginMonth == 1 || run.Y != run.set.beginYear) return;
  auto q = OpenSql(run, QStringLiteral("PARAMETERS pY Long; SELECT * FROM yeGL1x WHERE (year=pY)"),
                   {QString::number(run.Y)});
  for (q->first(); !q->eof(); q->next()) {
    const double n = RoundToDecimals(Num(*q, "ncJE"), 2), d = RoundToDecimals(Num(*q, "jfjeLJ"), 2),
                 c = RoundToDecimals(Num(*q, "dfjeLJ"), 2), b = RoundToDecimals(Num(*q, "JE"), 2);
    const jetdb::Field side = q->fieldByName(QStringLiteral("kjfx"));
    double diff = 0;
    if (!side.isNull() && side.asInteger() == 1) diff = c + (n - d) - b;
    if (!side.isNull() && side.asInteger() == 0) diff = n + d - c - b;
    if (std::fabs(diff) > 0.001) {
      run.Memo({QString(), QStringLiteral("　▲错误：初始余额错误！"),
                QStringLiteral("　　　　　请在 [基础设置－－初始余额录入] 中检查有红色的行。")});
      return;
    }
  }
}

void OpeningSums(const DataCheckRun& run) {
  auto q = OpenSql(run, QStringLiteral("SELECT * FROM YE_NC_YM "),
                   {QStringLiteral("0"), QStringLiteral("z"), QString::number(run.Y)});
  if (q->isEmpty()) return;
  q->first();
  auto differ = [&](const char* a, const char* b) {
    return RoundToDecimals(Num(*q, a), 2) != RoundToDecimals(Num(*q, b), 2);
  };
  const bool startYear = run.Y == run.set.beginYear;
  if (differ("ncjfYE", "ncdfYE")) {
    run.Memo({QString(), QStringLiteral("　▲错误：年初余额借贷方不相等！")});
    if (startYear)
      run.Memo({QStringLiteral("　　　　　请在 [基础设置－－初始余额录入] 中检查。"),
                QStringLiteral("　　　　　另： [会计科目与辅助科目设置] 中余额方向如果设置不正确")});
    else
      run.Memo({QStringLiteral("　　　　　应从上年度查起，并重做上年12月份的期末处理。"),
                QStringLiteral("　　　　　另：[会计科目与辅助科目设置]中余额方向如果设置不正确")});
    run.Memo(QStringLiteral("　　　　　　　　　 也会导致借贷不相等。"));
  }
  if (!startYear) return;
  if (differ("jfLJ", "dfLJ"))
    run.Memo({QString(), QStringLiteral("　▲错误：启用月初借贷方累计不相等！"),
              QStringLiteral("　　　　　请在 [基础设置－－初始余额录入] 中检查。")});
  if (differ("jfYE", "dfYE"))
    run.Memo({QString(), QStringLiteral("　▲错误：启用月初余额借贷方不相等！"),
              QStringLiteral("　　　　　请在 [基础设置－－初始余额录入] 中检查。")});
}

// Goods with quantities and fixed assets: the quantities (or foreign
// amounts) of each row must add up as its amounts do.
void OpeningQuantities(const DataCheckRun& run) {
  auto q = OpenSql(
      run,
      QStringLiteral("PARAMETERS pY Long; SELECT a.*,b.mc as fzmc,c.fx as kjfx FROM yeGL as a,fzkmGL as "
                     "b,kjkmGL as c where (a.fzdm1=b.id) and (a.kjdm=c.dm) and ((a.kjsx=4) or "
                     "(a.kjsx=14)) and ([a.year] =pY) ORDER BY a.id"),
      {QString::number(run.Y)});
  for (q->first(); !q->eof(); q->next()) {
    const double n = RoundToDecimals(Num(*q, "ncSL"), 4), d = RoundToDecimals(Num(*q, "jfslLJ"), 4),
                 c = RoundToDecimals(Num(*q, "dfslLJ"), 4), s = RoundToDecimals(Num(*q, "SL"), 4);
    const bool credit = !IsDebitSide(q->fieldByName(QStringLiteral("kjfx")));
    const double expected = RoundToDecimals(credit ? c + (n - d) : n + d - c, 4);
    if (s == expected) continue;
    run.Memo(
        {QString(),
         QStringLiteral("　▲错误：") + QString::number(run.Y) +
             QStringLiteral("年初数量（或外币）借贷余不符！"),
         QStringLiteral("　　　　　会计代码及辅助科目名称：") + Text(*q, "kjdm") + u' ' + Text(*q, "fzmc"),
         QStringLiteral("　　　　　") + (credit ? QStringLiteral("年初－借方累计＋贷方累计<>月初：")
                                                : QStringLiteral("年初＋借方累计－贷方累计<>月初：")),
         QStringLiteral("　　　　　") + NumText(n) + (credit ? QStringLiteral("－") : QStringLiteral("＋")) +
             NumText(d) + (credit ? QStringLiteral("＋") : QStringLiteral("－")) + NumText(c) +
             QStringLiteral("<>") + NumText(s)});
    return;
  }
}

void ZeroRows(DataCheckRun& run) {
  RemoveRows(run, kBalances,
             RowsOf(run, QStringLiteral(
                             " SELECT * FROM yeGL  WHERE (ncJE=0) And (jfjeLJ=0) And (dfjeLJ=0) And (JE=0) "
                             "And        (ncSL=0) And (jfslLJ=0) And (dfslLJ=0) And (SL=0)  ORDER BY id")));
}

// Last year's closing balances against this year's openings, per level-1
// account and normal side.
void LastYearsClosing(const DataCheckRun& run) {
  if (run.set.beginYear >= run.Y) return;
  const QString range1 = QStringLiteral("0"), range2 = QStringLiteral("z");
  auto last = OpenSql(run, QStringLiteral("select kjdm,mc,kjfx,ye from jdy_ym_kmzz1"),
                      {range1, range2, QString::number(run.Y - 1), QStringLiteral("12")});
  auto now = OpenSql(run, QStringLiteral("select kjdm,mc,kjfx,ncYE0 from jdy_ym_kmzz1"),
                     {range1, range2, QString::number(run.Y), QStringLiteral("1")});
  if (now->isEmpty()) return;
  QHash<QString, double> openings;
  for (now->first(); !now->eof(); now->next()) {
    const QString k = CodeKey(Text(*now, "kjdm")) + u'|' + Text(*now, "kjfx");
    if (!openings.contains(k)) openings.insert(k, RoundToDecimals(Num(*now, "ncYE0"), 2));
  }
  for (last->first(); !last->eof(); last->next()) {
    const double closing = RoundToDecimals(Num(*last, "ye"), 2);
    const double opening = openings.value(CodeKey(Text(*last, "kjdm")) + u'|' + Text(*last, "kjfx"), 0);
    if (closing == opening) continue;
    run.Memo({QString(), QStringLiteral("　▲错误："),
              QStringLiteral("　　") + Text(*last, "kjdm") + u' ' + Text(*last, "mc"),
              QStringLiteral("　　上年末余额(") + NumText(closing) + QStringLiteral(")不等于本年初余额(") +
                  NumText(opening) + u')',
              QStringLiteral("　　产生原因：更改了上年凭证却没有再次期末处理上年12月份"),
              QStringLiteral("　　处理方法：再去做") + QString::number(run.Y - 1) +
                  QStringLiteral("年12月份的期末处理")});
    return;
  }
}

}  // namespace

void DataCheckStage5(DataCheckRun& run) {
  // A one-shot option: read before it is set back.
  const bool on = DataCheckOptionOn(QStringLiteral("Check_Clean"));
  if (!IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("Check_Clean"),
                      QStringLiteral("1")))
    run.Memo({QString(), QStringLiteral("　▲错误：无法写入配置文件：") + IniFileName(),
              QStringLiteral("　　请到 [设置、查看检查内容] 中查看 [清理因改变科目属性引起的数据不一致问题] "
                             "是否已取消勾选。")});
  if (on) AttributeCleanUp(run);
}

void DataCheckStage8(DataCheckRun& run) {
  RowsWithoutAccount(run);
  Guarded(run, [&] { SecondRowsOfAYear(run); });
  Guarded(run, [&] { FirstMonthOpenings(run); });
  run.Step();
  Guarded(run, [&] { StartMonthRows(run); });
  Guarded(run, [&] { OpeningSums(run); });
  Guarded(run, [&] { OpeningQuantities(run); });
  run.Step();
  Guarded(run, [&] { ZeroRows(run); });
  Guarded(run, [&] { LastYearsClosing(run); });
  run.Step();
}
