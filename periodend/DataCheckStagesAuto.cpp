// The data check's automatic-voucher stage: the definitions (pzAutoMcGL2
// heads, pzAutoDyGL2 lines) against the chart. A definition the period-end
// run cannot use is paused (iWhen 3), never removed, after the set's copy was
// made, and the memo names the definition, its row and the account that
// failed. A paused definition is not generated and not checked. One bad line
// of a carry-forward does not stop the rest: a line on an account gone from
// the chart is removed and one on a parent gives way to the parent's leaves,
// the definition carrying on; lines that belong to no definition are removed
// too. Every removed line is listed with its contents (the copy keeps it).

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>

#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "periodend/DataCheck.h"
#include "periodend/DataCheckParams.h"
#include "periodend/DataCheckStages.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"

namespace {

const QString kHeads = QStringLiteral("pzAutoMcGL2");
const QString kLines = QStringLiteral("pzAutoDyGL2");
const QString kBreak = QStringLiteral("\r\n");

QString CodeKey(const QString& code) { return code.trimmed().toUpper(); }

struct Head {
  qint64 id = 0;
  int bh = 0;
  QChar cls;
  QString zy0, km_sp, km_sr, km_cb, toKjdm, bz;
  int toKjfx = 0, toUseYe = 0, iWhen = 0;
  bool paused = false;  // out of the check: paused, or its pausing refused
};

constexpr int kPausedWhen = 3;

struct Line {
  qint64 id = 0;
  int bh = 0;
  QString zy1, kjdm, fromKjdm, jfje, dfje;
  qint64 fzdm1 = 0;
  QString row;
  bool gone = false;
  bool stays = false;  // gone from the check, but its removal was refused
};

struct Account {
  bool found = false;
  QString dm, mc;
  bool leaf = false;
  int lb = 0, sx = 0;
};

class AutoCheck {
 public:
  explicit AutoCheck(DataCheckRun& run) : m_run(run) {}

  void run();

 private:
  std::unique_ptr<jetdb::Dataset> open(const QString& sql) const {
    auto q = std::make_unique<jetdb::Dataset>();
    q->setConnection(m_run.db);
    q->setSql(sql);
    q->open();
    return q;
  }
  void load();
  Account account(const QString& code) const {
    if (code.trimmed().isEmpty()) return {};
    return m_chart.value(CodeKey(code));
  }
  QList<Line*> linesOf(const Head& h) {
    QList<Line*> out;
    for (Line& l : m_lines)
      if (!l.gone && l.bh == h.bh) out << &l;
    return out;
  }
  bool headOfClass(int bh, const QString& classes) const {
    for (const Head& h : m_heads)
      if (h.bh == bh && classes.contains(h.cls)) return true;
    return false;
  }

  // Removes orphan lines in one transaction; false when nothing was removed.
  // The memo lists them with flushRemoved(), after the finding.
  [[nodiscard]] bool remove(const QList<Line*>& lines);
  // Pauses the definition for the reason (Because()); false when it could
  // not. The memo names it with flushRemoved().
  [[nodiscard]] bool pause(Head& head, const QString& reason);
  void flushRemoved();
  // AddAutoVoucherHint: with paused the remedy says the item was paused.
  void hint(const QString& text, bool paused);
  // AddAutoVoucherHint with the remedy's lines given.
  void hint(const QString& text, const QStringList& remedy);

  // What becomes of a carry-forward's line that fails while the definition
  // itself holds: a line on a code gone from the chart is removed, one on a
  // parent gives way to the parent's leaves.
  enum class LineFix { Remove, Expand };
  // The remedy lines after the fix, or the plain check remedy when it failed.
  QStringList removeLine(const Head& h, Line* line);
  QStringList expandLine(const Head& h, Line* line);

  // A definition whose own account fails is paused once, each failing
  // account named; so is a custom definition one of whose lines fails. A
  // carry-forward goes on without its failing lines (fix), unless none of its
  // lines would be left.
  void checkLines(Head& h, bool headFails, const QString& headCode, const QString& headText,
                  const std::function<bool(const QString&)>& passes,
                  const std::function<QString(const QString&, const QString&)>& text, LineFix fix);
  void emptyHeads();
  void orphanLines();
  void missingAccounts();
  void notLeaves();
  void attributes();
  void carryForwardAttributes();
  void offsetPairs();
  void balancingAmounts();
  void carryForwardDirection();
  void leftOut();
  void depreciationTiming();
  void carryForwardOrder();

  DataCheckRun& m_run;
  QList<Head> m_heads;
  QList<Line> m_lines;
  QList<Line> m_added;        // lines a repair wrote, joining m_lines after the walk
  QList<Account> m_accounts;  // by code
  QHash<QString, Account> m_chart;
  QStringList m_paused, m_removedLines;  // repairs and removed rows the memo has still to list
};

void AutoCheck::load() {
  {
    auto q = open(QStringLiteral("select * from pzAutoMcGL2 order by xh,lb,bh"));
    for (q->first(); !q->eof(); q->next()) {
      Head h;
      h.id = q->fieldByName(QStringLiteral("id")).asInteger();
      h.bh = int(q->fieldByName(QStringLiteral("bh")).asInteger());
      const QString lb = q->fieldByName(QStringLiteral("LB")).asString().trimmed();
      h.cls = lb.isEmpty() ? QChar() : lb.at(0);
      h.zy0 = q->fieldByName(QStringLiteral("zy0")).asString();
      h.km_sp = q->fieldByName(QStringLiteral("km_sp")).asString().trimmed();
      h.km_sr = q->fieldByName(QStringLiteral("km_sr")).asString().trimmed();
      h.km_cb = q->fieldByName(QStringLiteral("km_cb")).asString().trimmed();
      h.toKjdm = q->fieldByName(QStringLiteral("toKjdm")).asString().trimmed();
      h.toKjfx = int(q->fieldByName(QStringLiteral("toKjfx")).asInteger());
      h.toUseYe = int(q->fieldByName(QStringLiteral("toUseYe")).asInteger());
      h.bz = q->fieldByName(QStringLiteral("bz")).asString().trimmed();
      h.iWhen = int(q->fieldByName(QStringLiteral("iWhen")).asInteger());
      h.paused = h.iWhen == kPausedWhen;
      m_heads << h;
    }
  }
  {
    auto q = open(QStringLiteral("select * from pzAutoDyGL2 order by bh,id"));
    for (q->first(); !q->eof(); q->next()) {
      Line l;
      l.id = q->fieldByName(QStringLiteral("id")).asInteger();
      l.bh = int(q->fieldByName(QStringLiteral("bh")).asInteger());
      l.zy1 = q->fieldByName(QStringLiteral("zdy_zy1")).asString();
      l.kjdm = q->fieldByName(QStringLiteral("zdy_Kjdm")).asString().trimmed();
      l.fzdm1 = q->fieldByName(QStringLiteral("zdy_Fzdm1")).asInteger();
      l.jfje = q->fieldByName(QStringLiteral("zdy_jfje")).asString();
      l.dfje = q->fieldByName(QStringLiteral("zdy_dfje")).asString();
      l.fromKjdm = q->fieldByName(QStringLiteral("fromKjdm")).asString().trimmed();
      l.row = DataCheckRowText(*q);
      m_lines << l;
    }
  }
  auto q = open(QStringLiteral("select dm,mc,jc,mj,lb,fx,sx from kjkmGL order by dm"));
  for (q->first(); !q->eof(); q->next()) {
    Account a;
    a.found = true;
    a.dm = q->fieldByName(QStringLiteral("dm")).asString().trimmed();
    a.mc = q->fieldByName(QStringLiteral("mc")).asString();
    a.leaf = q->fieldByName(QStringLiteral("mj")).asBoolean();
    a.lb = int(q->fieldByName(QStringLiteral("lb")).asInteger());
    a.sx = int(q->fieldByName(QStringLiteral("sx")).asInteger());
    m_accounts << a;
    if (!m_chart.contains(CodeKey(a.dm))) m_chart.insert(CodeKey(a.dm), a);
  }
}

bool AutoCheck::remove(const QList<Line*>& lines) {
  // Lines whose removal is refused stay as they are and are not reported
  // again by the later passes.
  auto refused = [&] {
    for (Line* l : lines) l->gone = l->stays = true;
    return false;
  };
  if (!m_run.BeforeRepair()) return refused();
  // Rows go by their row number, read from the table itself.
  try {
    jetdb::Transaction tx(*m_run.db);
    for (Line* l : lines)
      m_run.db->execute(QStringLiteral("delete * from pzAutoDyGL2 where id = ") + QString::number(l->id));
    tx.commit();
  } catch (const jetdb::Error& e) {
    m_run.Memo(QString());
    m_run.Memo(QStringLiteral("　▲错误：删除自动凭证定义失败，未做改动：") + e.message());
    return refused();
  }
  for (Line* l : lines) {
    l->gone = true;
    m_removedLines << l->row;
  }
  return true;
}

// Why a definition is paused: the account that fails, on the line when given.
QString Because(const QString& code, const Line* line = nullptr) {
  return (line ? QStringLiteral("其明细行（pzAutoDyGL2 id=") + QString::number(line->id) +
                     QStringLiteral("）的")
               : QString()) +
         QStringLiteral("科目 ") + (code.trimmed().isEmpty() ? QStringLiteral("(空)") : code.trimmed()) +
         QStringLiteral(" 不符合要求");
}

bool AutoCheck::pause(Head& head, const QString& reason) {
  // A definition whose pausing is refused stays as it is and is not
  // reported again by the later passes.
  head.paused = true;
  if (!m_run.BeforeRepair()) return false;
  try {
    // A carry-forward keeps the timing it had (km_dj, unused by its class),
    // so the period end still knows the months it would have closed.
    const QString kept = head.cls == QLatin1Char('2') && head.iWhen >= 0 && head.iWhen <= 2
                             ? QStringLiteral(", km_dj = ") + QString::number(head.iWhen + 1)
                             : QString();
    m_run.db->execute(QStringLiteral("update pzAutoMcGL2 set iWhen = ") + QString::number(kPausedWhen) +
                      kept + QStringLiteral(" where id = ") + QString::number(head.id));
  } catch (const jetdb::Error& e) {
    m_run.Memo(QString());
    m_run.Memo(QStringLiteral("　▲错误：暂停自动凭证定义失败，未做改动：") + e.message());
    return false;
  }
  m_paused << QStringLiteral("自动凭证定义[") + head.zy0 + QStringLiteral("]（pzAutoMcGL2 id=") +
                  QString::number(head.id) + QStringLiteral("，bh=") + QString::number(head.bh) +
                  QStringLiteral("）已暂停，因") + reason + QStringLiteral("；原 iWhen=") +
                  QString::number(head.iWhen);
  return true;
}

void AutoCheck::flushRemoved() {
  for (const QString& what : std::as_const(m_paused)) m_run.Repaired(what);
  m_run.Removed(kLines, m_removedLines);
  m_paused.clear();
  m_removedLines.clear();
}

void AutoCheck::hint(const QString& text, bool paused) {
  if (paused)
    hint(text, {QStringLiteral("　　系统已自动处理[暂停该项]，没有删除它；如需要自动生成该凭证，"),
                QStringLiteral("　　须到 [基础设置－－期末自动生成凭证设置] 中改正后取消暂停。")});
  else
    hint(text, {QStringLiteral("　　请到 [基础设置－－期末自动生成凭证设置] 中检查该项。")});
}

void AutoCheck::hint(const QString& text, const QStringList& remedy) {
  m_run.Memo({QStringLiteral("　△提示："), QStringLiteral("　　[基础设置－－期末自动生成凭证设置] 中："),
              QStringLiteral("　　") + text, QString(), QStringLiteral("　　处理方法：")});
  m_run.Memo(remedy);
}

QStringList AutoCheck::removeLine(const Head& h, Line* line) {
  if (!remove({line})) return {QStringLiteral("　　请到 [基础设置－－期末自动生成凭证设置] 中检查该项。")};
  return {QStringLiteral("　　系统已从[") + h.zy0 +
              QStringLiteral("]中删除了该行（修复前的备份中仍有它），该项的其余各行照常结转；"),
          QStringLiteral("　　如还需结转别的科目，请到 [基础设置－－期末自动生成凭证设置] 中对其打勾。")};
}

QStringList AutoCheck::expandLine(const Head& h, Line* line) {
  const QStringList failed = {QStringLiteral("　　请到 [基础设置－－期末自动生成凭证设置] 中检查该项。")};
  QSet<QString> listed;
  for (const Line* l : linesOf(h)) listed.insert(CodeKey(l->fromKjdm));
  for (const Line& l : std::as_const(m_added)) listed.insert(CodeKey(l.fromKjdm));
  const QString parent = CodeKey(line->fromKjdm);
  QStringList leaves;
  for (const Account& a : std::as_const(m_accounts))
    if (a.leaf && CodeKey(a.dm).startsWith(parent) && CodeKey(a.dm) != parent &&
        !listed.contains(CodeKey(a.dm)))
      leaves << a.dm;
  if (!m_run.BeforeRepair()) {
    line->gone = line->stays = true;
    return failed;
  }
  QList<Line> added;
  try {
    jetdb::Transaction tx(*m_run.db);
    for (const QString& code : std::as_const(leaves)) {
      m_run.db->execute(QStringLiteral("insert into pzAutoDyGL2 (bh,fromKjdm,fromKjfx,fromFzdm1) values (") +
                        QString::number(h.bh) + QLatin1Char(',') + SqlQuoted(code) + QStringLiteral(",0,0)"));
      auto q = open(QStringLiteral("select max(id) as n from pzAutoDyGL2"));
      Line l;
      l.id = q->fieldByName(QStringLiteral("n")).asInteger();
      l.bh = h.bh;
      l.fromKjdm = code;
      added << l;
    }
    m_run.db->execute(QStringLiteral("delete * from pzAutoDyGL2 where id = ") + QString::number(line->id));
    tx.commit();
  } catch (const jetdb::Error& e) {
    m_run.Memo(QString());
    m_run.Memo(QStringLiteral("　▲错误：修改自动凭证定义失败，未做改动：") + e.message());
    line->gone = line->stays = true;
    return failed;
  }
  line->gone = true;
  m_added << added;
  m_removedLines << line->row;
  const QString to =
      leaves.isEmpty() ? QStringLiteral("（其下级末级科目已都在该项中）") : leaves.join(QStringLiteral("、"));
  m_paused << (QStringLiteral("自动凭证定义[") + h.zy0 + QStringLiteral("]（pzAutoMcGL2 id=") +
               QString::number(h.id) + QStringLiteral("）的明细行 ") + line->fromKjdm +
               QStringLiteral(" 换成了其下级末级科目：") + to);
  return {QStringLiteral("　　系统已将[") + h.zy0 +
              QStringLiteral("]中的该行换成其下级末级科目（修复前的备份中仍有原行），"),
          QStringLiteral("　　该项照常结转。")};
}

void AutoCheck::checkLines(Head& h, bool headFails, const QString& headCode, const QString& headText,
                           const std::function<bool(const QString&)>& passes,
                           const std::function<QString(const QString&, const QString&)>& text, LineFix fix) {
  auto codeOf = [&](const Line* l) { return h.cls == u'0' ? l->kjdm : l->fromKjdm; };
  QList<Line*> all, failing;
  if (h.cls == u'0' || h.cls == u'2') all = linesOf(h);
  for (Line* l : all)
    if (!passes(codeOf(l))) failing << l;
  if (!headFails && failing.isEmpty()) return;
  if (!headFails && h.cls == u'2' && (fix == LineFix::Expand || failing.size() < all.size())) {
    for (Line* l : failing) {
      const QString finding = text(l->zy1, codeOf(l));
      hint(finding, fix == LineFix::Remove ? removeLine(h, l) : expandLine(h, l));
    }
    // Only now: the pointers walked above point into the list.
    m_lines << m_added;
    m_added.clear();
    flushRemoved();
    return;
  }
  const bool paused =
      pause(h, headFails ? Because(headCode) : Because(codeOf(failing.first()), failing.first()));
  if (headFails) hint(headText, paused);
  for (const Line* l : failing) hint(text(l->zy1, codeOf(l)), paused);
  flushRemoved();
}

// 1. Custom and carry-forward definitions without lines.
void AutoCheck::emptyHeads() {
  for (Head& h : m_heads) {
    if (h.paused || (h.cls != u'0' && h.cls != u'2') || !linesOf(h).isEmpty()) continue;
    const bool paused = pause(h, QStringLiteral("其内容为空"));
    m_run.Memo(
        {QString(), QStringLiteral("　△提示："),
         QStringLiteral("　　[基础设置－－期末自动生成凭证设置]中的项目："),
         QStringLiteral("　　[") + h.zy0 + QStringLiteral("]内容为空，"),
         paused ? QStringLiteral("　　系统已暂停了它（没有删除）！") : QStringLiteral("　　系统未能暂停它！"),
         QString(), QStringLiteral("　　处理方法："),
         QStringLiteral("　　在[基础设置－－期末自动生成凭证设置]中重新设置该项目。")});
    flushRemoved();
  }
}

// 2. Lines whose head is no custom or carry-forward definition.
void AutoCheck::orphanLines() {
  for (Line& l : m_lines) {
    if (l.gone || headOfClass(l.bh, QStringLiteral("02"))) continue;
    const bool deleted = remove({&l});
    m_run.Memo({QStringLiteral("　△提示："),
                QStringLiteral("　　[基础设置－－期末自动生成凭证设置]中的存在不正常的项目，"),
                deleted ? QStringLiteral("　　系统已自动删除了它！") : QStringLiteral("　　系统未能删除它！"),
                QString(), QStringLiteral("　　产生原因：不明。"), QString(),
                QStringLiteral("　　处理方法："),
                deleted ? QStringLiteral("　　系统已自动处理了，不必再做其他处理。")
                        : QStringLiteral("　　请按上面的错误提示处理后再次检查。")});
    flushRemoved();
  }
}

// 3. Accounts that do not exist.
void AutoCheck::missingAccounts() {
  for (Head& h : m_heads) {
    if (h.paused) continue;
    QStringList own;
    if (h.cls == u'1') own = {h.km_sp, h.km_sr, h.km_cb};
    if (h.cls == u'2') own = {h.toKjdm};
    QString failing;
    bool headFails = false;
    for (const QString& code : own)
      if (!account(code).found) {
        failing = code;
        headFails = true;
        break;
      }
    auto text = [](const QString& name, const QString& code) -> QString {
      return QStringLiteral("[") + name + QStringLiteral("]的会计代码：") + kBreak + u'[' + code +
             QStringLiteral("]为空或不存在！");
    };
    checkLines(
        h, headFails, failing, text(h.zy0, failing),
        [this](const QString& code) { return account(code).found; }, text, LineFix::Remove);
  }
}

// 4. Accounts that are no leaves (one that does not exist is none either).
// The sales cost's income and goods accounts stand for what lies under them.
void AutoCheck::notLeaves() {
  for (Head& h : m_heads) {
    if (h.paused) continue;
    QStringList own;
    if (h.cls == u'1') own = {h.km_cb};
    if (h.cls == u'2' || h.cls == u'4') own = {h.toKjdm};
    if (h.cls == u'4') own << h.km_sp;
    auto text = [this](const QString& name, const QString& code) -> QString {
      return QStringLiteral("[") + name + QStringLiteral("]的会计科目：") + kBreak + u'[' + code + u' ' +
             account(code).mc + QStringLiteral("]不是末级科目(必须是)！");
    };
    QString failing;
    bool headFails = false;
    for (const QString& code : own)
      if (!account(code).leaf) {
        failing = code;
        headFails = true;
        break;
      }
    checkLines(
        h, headFails, failing, text(h.zy0, failing),
        [this](const QString& code) { return account(code).leaf; }, text, LineFix::Expand);
  }
}

// 5. Attributes the sales-cost definition needs; custom lines on an account
// with an attribute need an item.
void AutoCheck::attributes() {
  for (Head& h : m_heads) {
    if (h.paused) continue;
    if (h.cls == u'1') {
      QString text, code;
      const Account sp = account(h.km_sp), sr = account(h.km_sr), cb = account(h.km_cb);
      if (sp.sx != 4) {
        code = h.km_sp;
        text = QStringLiteral("[") + h.zy0 + QStringLiteral("]的会计科目：") + kBreak + u'[' + h.km_sp +
               u' ' + sp.mc + QStringLiteral("]不是[实物加数量]属性(必须是)！");
      } else if (sr.sx != 4) {
        code = h.km_sr;
        text = QStringLiteral("[") + h.zy0 + QStringLiteral("]的会计代码：") + kBreak + u'[' + h.km_sr +
               u' ' + sr.mc + QStringLiteral("]不是[实物加数量]属性！");
      } else if (cb.sx != 0 && cb.sx != 3 && cb.sx != 4) {
        code = h.km_cb;
        text = QStringLiteral("[") + h.zy0 + QStringLiteral("]的会计代码：") + kBreak + u'[' + h.km_cb +
               u' ' + cb.mc + QStringLiteral("]属性设置不符合要求！") + QStringLiteral("\r") +
               QStringLiteral("[必须是以下三种之一：无属性、实物、实物加数量]");
      }
      if (!text.isEmpty()) {
        const bool paused = pause(h, Because(code));
        hint(text, paused);
        flushRemoved();
      }
    }
    if (h.cls == u'0')
      for (Line* l : linesOf(h))
        if (account(l->kjdm).sx > 0 && l->fzdm1 < 1)
          hint(QStringLiteral("[") + l->zy1 + QStringLiteral("]的会计科目：") + kBreak + u'[' + l->kjdm +
                   QStringLiteral("]有属性，所以应选择一个[辅助科目]！"),
               false);
  }
}

// 6. A carry-forward into an account with an attribute takes only accounts
// whose attribute fits it.
void AutoCheck::carryForwardAttributes() {
  for (Head& h : m_heads) {
    if (h.paused || h.cls != u'2') continue;
    const int to = account(h.toKjdm).sx;
    if (to == 0) continue;
    QList<Line*> failing;
    for (Line* l : linesOf(h))
      if (!AttributesCompatible(to, account(l->fromKjdm).sx, 2)) failing << l;
    if (failing.isEmpty()) continue;
    const bool paused = pause(h, Because(failing.first()->fromKjdm, failing.first()));
    for ([[maybe_unused]] const Line* l : failing) {
      const QString twoBreaks = kBreak + kBreak;
      hint(QStringLiteral("[") + h.zy0 + QStringLiteral("]的转入方科目：") + u'[' + h.toKjdm + u']' + kBreak +
               QStringLiteral("设置了属性，所以必须满足以下条件：") + twoBreaks +
               QStringLiteral("1)转出方所有科目的属性与转入方的属性完全一致；或者：") + twoBreaks +
               QStringLiteral("2)转入方的属性是[实物]，转出方所有科目的属性是[实物加数量]。"),
           paused);
    }
    flushRemoved();
  }
}

// 7. The two accounts of an offset pair.
void AutoCheck::offsetPairs() {
  for (const Head& h : m_heads) {
    if (h.paused || h.cls != u'4') continue;
    const QString pair = u'[' + h.km_sp + QStringLiteral(" 与 ") + h.toKjdm + QStringLiteral("]！");
    if (CodeKey(h.km_sp) == CodeKey(h.toKjdm))
      hint(QStringLiteral("[") + h.zy0 + QStringLiteral("]的对冲双方的科目不能相同：") + kBreak + pair,
           false);
    if (account(h.km_sp).sx != account(h.toKjdm).sx)
      hint(QStringLiteral("[") + h.zy0 + QStringLiteral("]的对冲双方的科目属性不同！") + kBreak + pair,
           false);
  }
}

// 8. At most one balancing amount in a custom definition.
void AutoCheck::balancingAmounts() {
  const QString balance = QStringLiteral("平衡数");
  for (const Head& h : m_heads) {
    if (h.paused || h.cls != u'0') continue;
    int n = 0;
    for (const Line* l : linesOf(h)) n += (l->jfje.trimmed() == balance) + (l->dfje.trimmed() == balance);
    if (n > 1)
      m_run.Memo({QString(), QStringLiteral("　△提示："),
                  QStringLiteral("　　[基础设置－－期末自动生成凭证设置] 中："),
                  QStringLiteral("　　[") + h.zy0 + QStringLiteral("]里面有不止一个[平衡数]！"),
                  QStringLiteral("　　一份凭证里面最多只能有一个[平衡数]！"), QString(),
                  QStringLiteral("　　请到 [基础设置－－期末自动生成凭证设置] 中检查并正确设置。")});
  }
}

// 9. Income goes to the equity account's credit, expense to its debit. A
// definition that carries only balances on the opposite side (bz "2", 小于零才转出)
// books the other way round: an income's debit balance is debited to the
// equity account, an expense's credit balance credited to it.
void AutoCheck::carryForwardDirection() {
  const QStringList remark = {
      QString(), QStringLiteral("　　备注："),
      QStringLiteral("　　如果在 [基础设置－－会计科目与辅助科目设置] 中这些科目的类别设置不对，"),
      QStringLiteral("　　也可能做这些提示，如：科目类别是成本类，却设成费用类。"),
      QStringLiteral("　　若如此，就需去[会计科目与辅助科目设置]中将这些科目的类别设置正确。")};
  for (const Head& h : m_heads) {
    if (h.paused || h.cls != u'2') continue;
    const Account to = account(h.toKjdm);
    if (!to.found || to.lb != 2) continue;
    // The movement carry-forward (toUseYe 1) takes no sign condition.
    const bool reversed = h.bz == QLatin1String("2") && h.toUseYe != 1;
    const bool toCredit = h.toKjfx == 1;
    for (const Line* l : linesOf(h)) {
      const Account from = account(l->fromKjdm);
      if (!from.found || (from.lb != 3 && from.lb != 5)) continue;
      const bool income = from.lb == 3;
      const bool wantCredit = income != reversed;
      if (toCredit == wantCredit) continue;
      const QString toText = h.toKjdm + u' ' + to.mc, fromText = l->fromKjdm + u' ' + from.mc;
      const QString where = income ? QStringLiteral("[基础设置－－期末自动生成凭证设置(结转类)]")
                                   : QStringLiteral("[基础设置－－期末自动生成凭证设置]");
      m_run.Memo(QStringList{QString(), QStringLiteral("　▲错误："),
                             QStringLiteral("　　") + where + QStringLiteral(" 中结转方向可能有误："),
                             QStringLiteral("　　[") + h.zy0 + QStringLiteral("]设置成了： "),
                             QStringLiteral("　　借：") + (toCredit ? fromText : toText),
                             QStringLiteral("　　　贷：") + (toCredit ? toText : fromText), QString(),
                             QStringLiteral("　　产生原因："), QStringLiteral("　　结转方向设置错误！"),
                             QString(), QStringLiteral("　　处理方法："),
                             QStringLiteral("　　在 ") + where + QStringLiteral(" 中做以下操作："),
                             QStringLiteral("　　对该结转的转入方方向设置为：") +
                                 (wantCredit ? QStringLiteral("贷方") : QStringLiteral("借方")) +
                                 QStringLiteral("　　再保存即可。")} +
                 remark);
      break;
    }
  }
}

// 10. Income and expense leaves no carry-forward takes.
void AutoCheck::leftOut() {
  QSet<QString> carried;
  for (const Line& l : m_lines)
    if (!l.gone || l.stays) carried.insert(CodeKey(l.fromKjdm));
  int listed = 0;
  for (const Account& a : m_accounts) {
    if (listed >= 11) break;
    if (!a.leaf || (a.lb != 3 && a.lb != 5)) continue;
    if (a.mc.contains(QStringLiteral("损益调整"), Qt::CaseInsensitive) ||
        a.mc.contains(QStringLiteral("利润调整"), Qt::CaseInsensitive))
      continue;
    if (carried.contains(CodeKey(a.dm))) continue;
    if (listed == 0)
      m_run.Memo({QString(), QStringLiteral("　△提示："), QString(),
                  QStringLiteral("　　以下科目可能是需要结转的科目："), QString()});
    m_run.Memo(QStringLiteral("　　") + a.dm + u' ' + a.mc);
    ++listed;
  }
  if (listed == 0) return;
  if (listed >= 10) m_run.Memo(QStringLiteral("　　......"));
  m_run.Memo({QString(),
              QStringLiteral("　　但在 [基础设置－－期末自动生成凭证设置] 中没有打勾，故无法结转。"),
              QString(), QStringLiteral("　　处理方法："),
              QStringLiteral("　　在 [基础设置－－期末自动生成凭证设置] 中，"),
              QStringLiteral("　　点击[查看、修改]按钮，对这些科目打勾；或："),
              QStringLiteral("　　如果确实不需要结转这些科目，可以不去管这个提示。")});
}

// 11. Depreciation is booked month by month.
void AutoCheck::depreciationTiming() {
  auto q = open(QStringLiteral("select LB, iWhen from pzAutoMcGL2"));
  for (q->first(); !q->eof(); q->next()) {
    const QString lb = q->fieldByName(QStringLiteral("LB")).asString().trimmed();
    const qint64 when = q->fieldByName(QStringLiteral("iWhen")).asInteger();
    if (lb.startsWith(u'3') && (when == 1 || when == 2)) {
      m_run.Memo({QString(), QStringLiteral("　△提示：折旧不能按季、或按年，否则也只能生成一个月的折旧额"),
                  QStringLiteral("　　处理办法：在[基础设置－－期末自动凭证设置]中去修改成按月")});
      return;
    }
  }
}

// 12. Costs are carried before income and expense reach the equity account.
void AutoCheck::carryForwardOrder() {
  auto q =
      open(QStringLiteral("select a.xh,a.toKjDM,a.zy0,b.mc,b.lb from   pzAutoMcGL2 as a,kjkmGL as b where  "
                          "(a.toKjDM=b.dm) and (a.LB='2') and (a.iWhen<>3) order  by a.xh,b.lb,a.toKjDM"));
  struct Row {
    QString zy0;
    bool equity;
  };
  QList<Row> rows;
  for (q->first(); !q->eof(); q->next())
    rows << Row{q->fieldByName(QStringLiteral("zy0")).asString(),
                q->fieldByName(QStringLiteral("lb")).asInteger() == 2};
  int firstEquity = -1;
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].equity) {
      firstEquity = i;
      break;
    }
  if (firstEquity < 0) return;
  QString named;
  if (!rows.last().equity) {
    named = rows.last().zy0;
  } else {
    for (int i = firstEquity + 1; i < rows.size() && named.isEmpty(); ++i)
      if (!rows[i].equity) named = rows[i].zy0;
  }
  if (named.isEmpty()) return;
  m_run.Memo({QStringLiteral("　△提示："), QString(),
              QStringLiteral("　　[基础设置－－期末自动生成凭证设置(结转类)] 中的结转顺序可能不正确，"),
              QStringLiteral("　　不正确的结转顺序将可能导致结转数字错误。比如："), QString(),
              QStringLiteral("　　先结转：借：本年利润"), QStringLiteral("　　　　　　　　贷：主营业务成本"),
              QString(), QStringLiteral("　　再结转：借：主营业务成本"),
              QStringLiteral("　　　　　　　贷：库存商品"),
              QStringLiteral("　　顺序就不对了：[库存商品]的转出成本就无法转入[本年利润]科目了。"), QString(),
              QStringLiteral("　　注：所有成本的结转都应该在收、支转入[本年利润]科目之前！"), QString(),
              QStringLiteral("　　处理方法："),
              QStringLiteral("　　在 [基础设置－－期末自动生成凭证设置] 中通过鼠标拖动项目，进行正确排序。"),
              QStringLiteral("　　该项结转的顺序可能有误：【") + named + QStringLiteral("】"), QString()});
}

void AutoCheck::run() {
  load();
  if (m_heads.isEmpty()) {
    m_run.Memo({QString(), QStringLiteral("　△提示："), QStringLiteral("　　期末自动生成凭证未定义！"),
                QString(), QStringLiteral("　　处理方法："),
                QStringLiteral("  　如果你想用手工完成期末结转等所有凭证，"),
                QStringLiteral("  　那么该定义就不是必须的，这个提示你可以不管它；"),
                QStringLiteral("  　如果你需要由系统自动完成期末结转等凭证的，"),
                QStringLiteral("  　那么请在 [基础设置－期末自动生成凭证设置] 中定义它。")});
    return;
  }
  emptyHeads();
  orphanLines();
  m_run.Step();
  missingAccounts();
  notLeaves();
  attributes();
  m_run.Step();
  carryForwardAttributes();
  offsetPairs();
  balancingAmounts();
  carryForwardDirection();
  m_run.Step();
  if (DataCheckOptionOn(QStringLiteral("CheckAutoPZ_kjkm"))) leftOut();
  depreciationTiming();
  if (m_run.set.zdLX != 1 && DataCheckOptionOn(QStringLiteral("CheckAutoPZ_order"))) carryForwardOrder();
  m_run.Step();
}

}  // namespace

void DataCheckStage9(DataCheckRun& run) {
  try {
    AutoCheck(run).run();
  } catch (const jetdb::Error& e) {
    run.Memo(QString());
    run.Memo(QStringLiteral("　▲错误：") + e.message());
  }
}
