#include "periodend/AutoVoucherEdit.h"

#include <algorithm>

#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"

namespace {

DbConnection openSet(const QString& dbName) {
  const QString path = DbFilePath(dbName);
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

QString text(jetdb::Dataset& q, const char* name) {
  const jetdb::Field f = q.findField(QLatin1String(name));
  return f.isValid() ? f.asString() : QString();
}

qint64 integer(jetdb::Dataset& q, const char* name) {
  const jetdb::Field f = q.findField(QLatin1String(name));
  return f.isValid() ? f.asInteger() : 0;
}

double number(jetdb::Dataset& q, const char* name) {
  const jetdb::Field f = q.findField(QLatin1String(name));
  return f.isValid() ? f.asFloat() : 0.0;
}

void set(jetdb::Dataset& q, const char* name, const QVariant& v) {
  q.fieldByName(QLatin1String(name)).setValue(v);
}

// A field's text as a number; an empty text is 0.
bool readNumber(const QString& t, double& out) {
  const QString s = t.trimmed();
  if (s.isEmpty()) {
    out = 0;
    return true;
  }
  bool ok = false;
  out = s.toDouble(&ok);
  return ok;
}

bool readWhole(const QString& t, int& out) {
  bool ok = false;
  out = t.trimmed().toInt(&ok);
  return ok;
}

QString codeList(const QStringList& codes) {
  QString out;
  for (const QString& c : codes) out += c.trimmed() + QLatin1Char(',');
  return out;
}

QString mismatch(int row, const QString& account, const QString& reason) {
  return QStringLiteral("会计科目与辅助科目不匹配！\r\n第 ") + QString::number(row) +
         QStringLiteral(" 行的会计科目：") + account + QStringLiteral("\r") + QStringLiteral("\n") + reason +
         QStringLiteral(
             "\r\n注：如果无法在辅助科目列选择相应的内容，\r\n　　须先再选择会计科目，才能选择对应的辅助科目"
             "！");
}

}  // namespace

const AutoPzAccount* AutoPzSetData::leaf(const QString& code) const {
  const auto it = leafIndex.constFind(code);
  return it == leafIndex.constEnd() ? nullptr : &leaves.at(*it);
}

const AutoPzItem* AutoPzSetData::item(qint64 id) const {
  for (const AutoPzItem& i : items)
    if (i.id == id) return &i;
  return nullptr;
}

bool ReadAutoPzSetData(const QString& dbName, AutoPzSetData& out) {
  out = AutoPzSetData();
  try {
    DbConnection db = openSet(dbName);
    jetdb::Dataset q;
    q.setConnection(db);
    q.setSql(QStringLiteral("select * from kjkmEndALL    order by dm"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      AutoPzAccount a{text(q, "dm").trimmed(), text(q, "mc").trimmed(), int(integer(q, "jc")),
                      int(integer(q, "lb")), int(integer(q, "sx"))};
      out.leafIndex.insert(a.dm, int(out.leaves.size()));
      out.leaves << a;
    }
    q.close();
    q.setSql(QStringLiteral("select * from kjkmGL        order by dm"));
    q.open();
    for (q.first(); !q.eof(); q.next())
      out.accounts << AutoPzAccount{text(q, "dm").trimmed(), text(q, "mc").trimmed(), int(integer(q, "jc")),
                                    int(integer(q, "lb")), int(integer(q, "sx"))};
    q.close();
    q.setSql(QStringLiteral("select id,bh,mc,py from fzkmGL order by bh,py"));
    q.open();
    for (q.first(); !q.eof(); q.next())
      out.items << AutoPzItem{integer(q, "id"), int(integer(q, "bh")), text(q, "mc")};
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    return false;
  }
  return true;
}

bool ReadAutoPzHeads(const QString& dbName, QList<AutoVoucherHead>& out) {
  out.clear();
  try {
    jetdb::Dataset q;
    q.setConnection(openSet(dbName));
    q.setSql(QStringLiteral("select * from pzAutoMcGL2 order by xh,lb,bh "));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      AutoVoucherHead h;
      h.xh = int(integer(q, "xh"));
      h.bh = int(integer(q, "bh"));
      h.LB = text(q, "LB").trimmed();
      h.zy0 = text(q, "zy0");
      h.iWhen = int(integer(q, "iWhen"));
      out << h;
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    return false;
  }
  return true;
}

bool ReadAutoPzDetails(const QString& dbName, int bh, QList<AutoVoucherDetail>& out) {
  out.clear();
  try {
    jetdb::Dataset q;
    q.setConnection(openSet(dbName));
    q.setSql(QStringLiteral("select * from pzAutoDyGL2 where bh=") + QString::number(bh) +
             QStringLiteral(" order by bh,zdy_XhInBH,fromKjdm"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      AutoVoucherDetail d;
      d.bh = bh;
      d.zdy_XhInBH = int(integer(q, "zdy_XhInBH"));
      d.zdy_zy1 = text(q, "zdy_zy1");
      d.zdy_Kjdm = text(q, "zdy_Kjdm").trimmed();
      d.zdy_Fzdm1 = integer(q, "zdy_Fzdm1");
      d.zdy_jfje = text(q, "zdy_jfje");
      d.zdy_dfje = text(q, "zdy_dfje");
      d.fromKjdm = text(q, "fromKjdm").trimmed();
      out << d;
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    return false;
  }
  return true;
}

bool ReadAutoPzTaxEntries(const QString& dbName, int bh, QList<AutoPzTaxRow>& out) {
  out.clear();
  try {
    jetdb::Dataset q;
    q.setConnection(openSet(dbName));
    q.setSql(QStringLiteral("select * from pzAutoMcGL2_1 where bh=") + QString::number(bh) +
             QStringLiteral(" order by bh,xh"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      AutoPzTaxRow r;
      r.id = integer(q, "id");
      AutoVoucherTaxEntry& t = r.entry;
      t.bh = bh;
      t.xh = int(integer(q, "xh"));
      t.zy1 = text(q, "zy1");
      t.condi_if = int(integer(q, "condi_if"));
      t.condi_kjdmStr = text(q, "condi_kjdmStr");
      t.condi_fetchMode = int(integer(q, "condi_fetchMode"));
      t.condi_calcMode = int(integer(q, "condi_calcMode"));
      t.condi_p1 = number(q, "condi_p1");
      t.condi_p2 = number(q, "condi_p2");
      t.num_kjdmStr = text(q, "num_kjdmStr");
      t.num_fetchMode = int(integer(q, "num_fetchMode"));
      t.num_neg_is_0 = int(integer(q, "num_neg_is_0"));
      t.num_calcMode = int(integer(q, "num_calcMode"));
      static const char* const p[] = {"num_p1", "num_p2", "num_p3", "num_p4", "num_p5"};
      static const char* const rt[] = {"num_r1", "num_r2", "num_r3", "num_r4", "num_r5"};
      for (int i = 0; i < 5; ++i) {
        t.num_p[i] = number(q, p[i]);
        t.num_r[i] = number(q, rt[i]);
      }
      t.num_roundTo = int(integer(q, "num_roundTo"));
      t.jf_Kjdm = text(q, "jf_Kjdm").trimmed();
      t.df_Kjdm = text(q, "df_Kjdm").trimmed();
      out << r;
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    return false;
  }
  return true;
}

QString AutoPzPickerText(const QString& code, const QString& name, int width) {
  return code.leftJustified(width, QLatin1Char(' ')) + name;
}

QString AutoPzPickerCode(const QString& text, int width) { return text.left(width).trimmed(); }

QString AutoPzChartText(const AutoPzAccount& account) {
  return AutoPzPickerText(account.dm,
                          QString(4 * std::max(0, account.jc - 1), QLatin1Char(' ')) + account.mc);
}

const QStringList& AutoPzFetchModeTexts() {
  static const QStringList texts = [] {
    const char* const names[] = {
        "月末余额",       "月初余额",         "本月借方",           "本月贷方",
        "本月借方－贷方", "本月贷方－借方",   "季初余额",           "本季度借方",
        "本季度贷方",     "本季度借方－贷方", "本季度贷方－借方",   "年初余额",
        "本年累计借方",   "本年累计贷方",     "本年累计借方－贷方", "本年累计月贷方－借方",
        "( 预留 )",       "上月借方",         "上月贷方",           "上月借方－贷方",
        "上月贷方－借方"};
    QStringList out;
    for (int v = 0; v < 21; ++v)
      out << QStringLiteral("   %1)%2----").arg(v + 1, 2, 10, QLatin1Char('0')).arg(v, 2) +
                 QString::fromUtf8(names[v]);
    return out;
  }();
  return texts;
}

const QStringList& AutoPzCalcModeTexts() {
  static const QStringList texts = {QStringLiteral("   00)  金额"),
                                    QStringLiteral("   01)  金额 - m元/月"),
                                    QStringLiteral("   02)  金额 - m元/季"),
                                    QStringLiteral("   03)  金额 * m％   "),
                                    QStringLiteral("   04) (金额 - m元/月) * n％"),
                                    QStringLiteral("   05) (金额 - m元/季) * n％"),
                                    QStringLiteral("   06) (金额 * m％) - n元/月"),
                                    QStringLiteral("   07) (金额 * m％) - n元/季"),
                                    QStringLiteral("   08) (预留，不要选！)"),
                                    QStringLiteral("   09) (预留，不要选！)"),
                                    QStringLiteral("   10) (预留，不要选！)"),
                                    QStringLiteral("   11) 金额分2段：分别适用不同的比率"),
                                    QStringLiteral("   12) 金额分3段：分别适用不同的比率")};
  return texts;
}

const QStringList& AutoPzConditionTexts() {
  static const QStringList texts = {QStringLiteral("   00)  <= 0 元"),
                                    QStringLiteral("   01)  >  0 元"),
                                    QStringLiteral("   02)  <= m 元"),
                                    QStringLiteral("   03)  >  m 元 "),
                                    QStringLiteral("   04)  0 元 <  并且  <= m 元"),
                                    QStringLiteral("   05)  m 元 <  并且  <= n 元")};
  return texts;
}

const QStringList& AutoPzRoundToTexts() {
  static const QStringList texts = {QStringLiteral("保留0位小数"),  QStringLiteral("保留1位小数"),
                                    QStringLiteral("保留2位小数"),  QStringLiteral("保留到元位"),
                                    QStringLiteral("保留到十元位"), QStringLiteral("保留到百元位")};
  return texts;
}

int AutoPzRoundToValue(int index) { return index <= 2 ? index : 2 - index; }

int AutoPzRoundToIndex(int roundTo) {
  if (roundTo == -3) return 5;
  if (roundTo == -2) return 4;
  if (roundTo == -1) return 3;
  return roundTo;
}

QString AutoPzCommonRefusal(AutoPzHeadInput& in, const QList<AutoVoucherHead>& others) {
  const QString zy0 = in.zy0.trimmed();
  if (zy0.isEmpty()) return QStringLiteral("凭证摘要不能为空！");
  for (const AutoVoucherHead& h : others)
    if (h.bh != in.bh && h.zy0 == zy0)
      return QStringLiteral("凭证摘要 [") + zy0 + QStringLiteral("] 已经被别的自动凭证使用了，") +
             QStringLiteral("\r") + QStringLiteral("请另起一个不与之重复的摘要！");
  for (QString* f : {&in.y1, &in.m1, &in.y2, &in.m2})
    if (f->trimmed().isEmpty()) *f = QStringLiteral("0");
  const auto zero = [](const QString& t) { return t.trimmed() == QLatin1String("0"); };
  if ((in.periodMode == 1 || in.periodMode == 3) && (zero(in.y2) || zero(in.m2)))
    return QStringLiteral("结束年月 必须输入！");
  if ((in.periodMode == 2 || in.periodMode == 3) && (zero(in.y1) || zero(in.m1)))
    return QStringLiteral("开始年月 必须输入！");
  return {};
}

bool AutoPzHeadFromInput(const AutoPzHeadInput& in, AutoVoucherHead& head) {
  head.bh = in.bh;
  head.LB = QString::number(in.lb);
  head.zy0 = in.zy0.trimmed();
  head.iWhere = 0;
  head.iWhen = in.iWhen;
  if (!readWhole(in.fjs, head.fjs) || head.fjs < 0 || head.fjs > 9999) return false;
  head.beginY = head.beginM = head.endY = head.endM = 0;
  if (in.periodMode == 2 || in.periodMode == 3)
    if (!readWhole(in.y1, head.beginY) || !readWhole(in.m1, head.beginM)) return false;
  if (in.periodMode == 1 || in.periodMode == 3)
    if (!readWhole(in.y2, head.endY) || !readWhole(in.m2, head.endM)) return false;
  return true;
}

QString AutoPzCustomRefusal(QList<AutoPzCustomRow>& rows, const AutoPzSetData& set, int codeWidth,
                            int& lastValid) {
  lastValid = 0;
  for (int i = 0; i < rows.size(); ++i) {
    AutoPzCustomRow& r = rows[i];
    for (QString* c : {&r.zy, &r.account, &r.item, &r.jf, &r.df}) *c = c->trimmed();
    if (!r.account.isEmpty() && (!r.jf.isEmpty() || !r.df.isEmpty())) lastValid = i + 1;
  }
  if (lastValid <= 1)
    return QStringLiteral("符合要求的行数只有：") + QString::number(lastValid) +
           QStringLiteral("行！至少应该有两行有合法数据！");
  for (int row = lastValid - 1; row >= 1; --row) {
    const AutoPzCustomRow& r = rows.at(row - 1);
    if (!r.account.isEmpty() && (!r.jf.isEmpty() || !r.df.isEmpty())) continue;
    return QStringLiteral("中间不能有空行！\r\n第 ") + QString::number(row) + QStringLiteral(" 行是空行！");
  }
  for (int row = 1; row <= lastValid; ++row) {
    const AutoPzCustomRow& r = rows.at(row - 1);
    const AutoPzAccount* account = set.leaf(AutoPzPickerCode(r.account, codeWidth));
    if (!account) continue;
    int cls = -1;  // the picked item's class; -1 for none
    if (!r.item.isEmpty())
      if (const AutoPzItem* it = set.item(r.itemId)) cls = it->bh;
    const int sx = account->sx;
    QString reason;
    if (sx == 0 && !r.item.isEmpty())
      reason = QStringLiteral("没有属性，但辅助科目列却有内容！不对！请更改。");
    else if ((sx == 1 || sx == 2) && cls != 1 && cls != 2)
      reason = QStringLiteral("属性为户头或日记账，但辅助科目列的内容却不是户头！请更改。");
    else if ((sx == 3 || sx == 4) && cls != 3 && cls != 4)
      reason = QStringLiteral("属性为实物或实物数量，但辅助科目列的内容却不是实物！请更改。");
    else if ((sx == 13 || sx == 14) && cls != 13 && cls != 14)
      reason = QStringLiteral("属性为固定资产，但辅助科目列的内容却不是固定资产！请更改。");
    else if ((sx == 5 || sx == 6 || sx == 7) && cls != sx)
      reason = QStringLiteral("属性为部门、项目或单位，但辅助科目列的内容却不是！请更改。");
    if (!reason.isEmpty()) return mismatch(row, r.account, reason);
  }
  int balancing = 0;
  for (int row = 1; row <= lastValid; ++row) {
    const AutoPzCustomRow& r = rows.at(row - 1);
    if (r.jf == QStringLiteral("平衡数") || r.df == QStringLiteral("平衡数")) ++balancing;
  }
  if (balancing > 1) return QStringLiteral("一份凭证里面最多只能有一个[平衡数]！");
  return {};
}

QList<AutoVoucherDetail> AutoPzCustomLines(const QList<AutoPzCustomRow>& rows, int lastValid, int codeWidth,
                                           const QString& zy0) {
  QList<AutoVoucherDetail> out;
  for (int row = 1; row <= lastValid && row <= rows.size(); ++row) {
    const AutoPzCustomRow& r = rows.at(row - 1);
    AutoVoucherDetail d;
    d.zdy_XhInBH = row;
    d.zdy_zy1 = r.zy.trimmed().isEmpty() ? zy0.trimmed() : r.zy.trimmed();
    d.zdy_Kjdm = AutoPzPickerCode(r.account, codeWidth);
    d.zdy_Fzdm1 = r.item.trimmed().isEmpty() ? 0 : r.itemId;
    d.zdy_jfje = r.jf.trimmed();
    d.zdy_dfje = r.df.trimmed();
    out << d;
  }
  return out;
}

QString AutoPzSalesCostRefusal(const QString& sp, const QString& sr, const QString& cb,
                               const AutoPzSetData& set) {
  if (sp.isEmpty() || sr.isEmpty() || cb.isEmpty()) return QStringLiteral("三类科目都必须选择！");
  const auto sx = [&set](const QString& code) {
    const AutoPzAccount* a = set.leaf(code);
    return a ? a->sx : -1;
  };
  if (sx(sp) != 4) return QStringLiteral("记录商品库存的科目必须是设置了[实物加数量]属性！");
  if (sx(sr) != 4) return QStringLiteral("记录销售收入的科目必须是设置了[实物加数量]属性！");
  const int c = sx(cb);
  if (c != 0 && c != 3 && c != 4)
    return QStringLiteral("记录销售成本的科目，其属性必须是以下之一：\r\n没有属性、实物、实物加数量！");
  return {};
}

QString AutoPzCarryForwardRefusal(int side, const QString& receiving, int useYe, const QStringList& ticked,
                                  const AutoPzSetData& set) {
  if (side < 0) return QStringLiteral("转入方向没有选择！");
  if (receiving.trimmed().isEmpty()) return QStringLiteral("转入方没有选择！");
  if (useYe < 0) return QStringLiteral("转出数额没有选择！");
  if (ticked.isEmpty()) return QStringLiteral("转出方科目必须要勾选至少一个！");
  bool income = false, costs = false;
  for (const QString& code : ticked)
    if (const AutoPzAccount* a = set.leaf(code)) {
      income = income || a->lb == 3;
      costs = costs || a->lb == 4 || a->lb == 5;
    }
  if (income && costs)
    return QStringLiteral(
        "错误！\r\n\r\n结转收入的　　　，只能勾选收入科目，\r结转费用或成本的，只能勾选费用或成本科目！\r"
        "不能同时勾选收支科目，否则结转凭证会不正确！");
  const AutoPzAccount* to = set.leaf(AutoPzPickerCode(receiving));
  const int toSx = to ? to->sx : 0;
  if (toSx > 0)
    for (const QString& code : ticked) {
      const AutoPzAccount* a = set.leaf(code);
      if (AttributesCompatible(toSx, a ? a->sx : 0, 2)) continue;
      return QStringLiteral("转入方的会计科目：") + receiving.left(50).trimmed() + QStringLiteral("\r") +
             QStringLiteral("设置了属性，所以必须满足以下条件：") + QStringLiteral("\r\n\r\n") +
             QStringLiteral("1)转出方所有科目的属性与转入方的属性完全一致；或者：") +
             QStringLiteral("\r\n\r\n") +
             QStringLiteral("2)转入方的属性是[实物]，转出方所有科目的属性是[实物加数量]。");
    }
  return {};
}

QString AutoPzOffsetRefusal(const QString& left, const QString& right, const AutoPzSetData& set) {
  if (left.isEmpty() || right.isEmpty()) return QStringLiteral("双方科目都必须选择！");
  if (left == right) return QStringLiteral("双方科目不能相同！");
  const AutoPzAccount* a = set.leaf(left);
  const AutoPzAccount* b = set.leaf(right);
  if ((a ? a->sx : 0) != (b ? b->sx : 0))
    return QStringLiteral("双方科目属性必须相同！\r\r要么都没有属性；\r\r要么都有相同的属性");
  return {};
}

QString AutoPzTaxRefusal(AutoPzTaxInput& in) {
  if (in.zy1.trimmed().isEmpty() || in.jf.isEmpty() || in.df.isEmpty() || in.roundIndex < 0)
    return QStringLiteral("左侧的子摘要、借方、贷方、保留几位小数、是否需要条件，这些都必须选择！");
  if (in.fetchMode < 0 || in.calcMode < 0)
    return QStringLiteral("右侧[分录金额]页的取数方式、计算模式，都必须选择！");
  if (in.numCodes.isEmpty()) return QStringLiteral("右侧[分录金额]页的科目必须要勾选至少一个！");
  if (in.condition == 1) {
    if (in.condFetchMode < 0 || in.condCalcMode < 0)
      return QStringLiteral(
          "因为你在左侧的③里选择了需要条件，所以：\r右侧[条件金额]页的取数方式、计算模式等，都必须选择！");
    if (in.condCodes.isEmpty()) return QStringLiteral("右侧[条件金额]页的科目必须要勾选至少一个！");
  }
  // a code list holds at most 30 codes; more would be cut when generated
  if (in.numCodes.size() > 30) return QStringLiteral("右侧[分录金额]页勾选的科目不能超过30个！");
  if (in.condition == 1 && in.condCodes.size() > 30)
    return QStringLiteral("右侧[条件金额]页勾选的科目不能超过30个！");
  for (QString* f :
       {&in.m, &in.n, &in.rate, &in.seg1, &in.seg2, &in.r1, &in.r2, &in.r3, &in.condM, &in.condN})
    if (f->trimmed().isEmpty()) *f = QStringLiteral("0");
  return {};
}

namespace {

// The head row: a new one appended with the next bh, or the stored one edited.
AutoPzWriteResult writeHead(const DbConnection& db, AutoPzDefinition& def) {
  AutoVoucherHead& h = def.head;
  const QChar cls = h.classCode();
  jetdb::Dataset q;
  q.setConnection(db);
  const bool isNew = h.bh <= 0;
  if (isNew) {
    q.setSql(QStringLiteral("select bh, LB from pzAutoMcGL2"));
    q.open();
    int top = 0;
    for (q.first(); !q.eof(); q.next()) {
      top = std::max(top, int(integer(q, "bh")));
      const QString lb = text(q, "LB").trimmed();
      if (!lb.isEmpty() && lb.at(0) == cls && cls == QLatin1Char('3'))
        return AutoPzWriteResult::OnlyOneDepreciation;
      if (!lb.isEmpty() && lb.at(0) == cls && cls == QLatin1Char('5'))
        return AutoPzWriteResult::OnlyOneAmortisation;
    }
    q.close();
    h.bh = top + 1;
  }
  q.setSql(QStringLiteral("select * from pzAutoMcGL2 where bh=") + QString::number(isNew ? -1 : h.bh));
  q.open();
  if (isNew) {
    q.append();
    set(q, "bh", h.bh);
    set(q, "xh", 0);
    set(q, "LB", h.LB);
  } else {
    if (q.eof()) throw jetdb::Error(QStringLiteral("定义已不存在（bh=") + QString::number(h.bh) + u'）');
    q.edit();
  }
  set(q, "zy0", h.zy0);
  set(q, "beginY", h.beginY);
  set(q, "beginM", h.beginM);
  set(q, "endY", h.endY);
  set(q, "endM", h.endM);
  set(q, "fjs", h.fjs);
  set(q, "iWhere", 0);
  if (cls == QLatin1Char('2')) {
    // A carry-forward paused keeps the timing it had; one paused already
    // keeps what it kept.
    int kept = 0;
    if (h.iWhen == 3 && !isNew) {
      const int before = int(integer(q, "iWhen"));
      kept = before == 3 ? int(integer(q, "km_dj")) : AutoVoucherKeptCadence(before);
    }
    set(q, "km_dj", kept);
  }
  set(q, "iWhen", h.iWhen);
  if (cls == QLatin1Char('1')) {
    set(q, "km_dj", h.km_dj);
    set(q, "km_sp", h.km_sp);
    set(q, "km_sr", h.km_sr);
    set(q, "km_cb", h.km_cb);
  } else if (cls == QLatin1Char('2')) {
    set(q, "toKjdm", h.toKjdm);
    set(q, "toKjfx", h.toKjfx);
    set(q, "toFzdm1", 0);
    set(q, "toUseYe", h.toUseYe);
    set(q, "bz", h.bz);
  } else if (cls == QLatin1Char('4')) {
    set(q, "km_sp", h.km_sp);
    set(q, "toKjdm", h.toKjdm);
    set(q, "toKjfx", h.toKjfx);
  } else if (cls == QLatin1Char('6')) {
    set(q, "bz", QString());
  }
  q.post();
  return AutoPzWriteResult::Saved;
}

void writeCustomLines(const DbConnection& db, const AutoPzDefinition& def) {
  const QString bh = QString::number(def.head.bh);
  db->execute(QStringLiteral("DELETE FROM pzAutoDyGL2   WHERE bh=") + bh);
  jetdb::Dataset q;
  q.setConnection(db);
  q.setSql(QStringLiteral("select * from pzAutoDyGL2 where id = 0"));
  q.open();
  for (const AutoVoucherDetail& d : def.customLines) {
    q.append();
    set(q, "bh", def.head.bh);
    set(q, "zdy_XhInBH", d.zdy_XhInBH);
    set(q, "zdy_zy1", d.zdy_zy1);
    set(q, "zdy_Kjdm", d.zdy_Kjdm);
    set(q, "zdy_Fzdm1", d.zdy_Fzdm1);
    if (!d.zdy_jfje.isEmpty()) set(q, "zdy_jfje", d.zdy_jfje);
    if (!d.zdy_dfje.isEmpty()) set(q, "zdy_dfje", d.zdy_dfje);
    q.post();
  }
}

// Lines of accounts no longer ticked go; ticked accounts without a line get one.
void writeFromLines(const DbConnection& db, const AutoPzDefinition& def) {
  jetdb::Dataset q;
  q.setConnection(db);
  q.setSql(QStringLiteral("select id, fromKjdm from pzAutoDyGL2 where bh=") + QString::number(def.head.bh));
  q.open();
  QStringList present;
  QList<qint64> gone;
  for (q.first(); !q.eof(); q.next()) {
    const QString code = text(q, "fromKjdm").trimmed();
    if (def.fromCodes.contains(code))
      present << code;
    else
      gone << integer(q, "id");
  }
  q.close();
  for (qint64 id : gone)
    db->execute(QStringLiteral("DELETE FROM pzAutoDyGL2 WHERE id=") + QString::number(id));
  q.setSql(QStringLiteral("select * from pzAutoDyGL2 where id = 0"));
  q.open();
  for (const QString& code : def.fromCodes) {
    if (present.contains(code)) continue;
    q.append();
    set(q, "bh", def.head.bh);
    set(q, "fromKjdm", code);
    set(q, "fromFzdm1", 0);
    q.post();
  }
}

double taxNumber(const QString& t) {
  double v = 0;
  if (!readNumber(t, v)) throw jetdb::Error(QStringLiteral("“") + t + QStringLiteral("”不是有效的数值。"));
  return v;
}

void writeTaxEntry(const DbConnection& db, const AutoPzDefinition& def) {
  const AutoPzTaxInput& t = def.tax;
  jetdb::Dataset q;
  q.setConnection(db);
  q.setSql(QStringLiteral("select * from pzAutoMcGL2_1 where (bh=") + QString::number(def.head.bh) +
           QStringLiteral(") and (id=") + QString::number(def.taxEntryId) + u')');
  q.open();
  if (def.taxEntryId != 0 && !q.eof()) {
    q.edit();
  } else {
    q.append();
  }
  set(q, "bh", def.head.bh);
  set(q, "xh", def.taxXh);
  set(q, "zy1", t.zy1);
  for (const char* zero : {"condi_p3", "num_p3", "num_r4", "jf_Kjsx", "jf_Fzdm1", "df_Kjsx", "df_Fzdm1"})
    set(q, zero, 0);
  set(q, "jf_Kjdm", t.jf);
  set(q, "df_Kjdm", t.df);
  set(q, "num_roundTo", AutoPzRoundToValue(t.roundIndex));
  set(q, "num_kjdmStr", codeList(t.numCodes));
  set(q, "num_neg_is_0", t.negMode);
  set(q, "num_fetchMode", t.fetchMode);
  set(q, "num_calcMode", t.calcMode);
  if (t.calcMode <= 7) {
    set(q, "num_p1", taxNumber(t.m));
    set(q, "num_p2", taxNumber(t.n));
    set(q, "num_r1", taxNumber(t.rate));
  } else if (t.calcMode == 11 || t.calcMode == 12) {
    set(q, "num_p1", taxNumber(t.seg1));
    set(q, "num_p2", taxNumber(t.seg2));
    set(q, "num_r1", taxNumber(t.r1));
    set(q, "num_r2", taxNumber(t.r2));
    set(q, "num_r3", taxNumber(t.r3));
  }
  set(q, "condi_if", t.condition);
  if (t.condition == 1) {
    set(q, "condi_kjdmStr", codeList(t.condCodes));
    set(q, "condi_fetchMode", t.condFetchMode);
    set(q, "condi_calcMode", t.condCalcMode);
    set(q, "condi_p1", taxNumber(t.condM));
    set(q, "condi_p2", taxNumber(t.condN));
  }
  q.post();
}

}  // namespace

AutoPzWriteResult WriteAutoPzDefinition(const QString& dbName, AutoPzDefinition& def, QString* error) {
  const int bhBefore = def.head.bh;
  try {
    DbConnection db = openSet(dbName);
    jetdb::Transaction tx(*db);
    const AutoPzWriteResult head = writeHead(db, def);
    if (head != AutoPzWriteResult::Saved) return head;
    const QChar cls = def.head.classCode();
    if (cls == QLatin1Char('0')) writeCustomLines(db, def);
    if (cls == QLatin1Char('2')) writeFromLines(db, def);
    if (cls == QLatin1Char('6') && def.withTaxEntry) writeTaxEntry(db, def);
    tx.commit();
  } catch (const jetdb::Error& e) {
    def.head.bh = bhBefore;
    if (error) *error = e.message();
    return AutoPzWriteResult::Failed;
  }
  return AutoPzWriteResult::Saved;
}

bool DeleteAutoPzTaxEntry(const QString& dbName, qint64 id) {
  try {
    DbConnection db = openSet(dbName);
    jetdb::Transaction tx(*db);
    db->execute(QStringLiteral("DELETE FROM pzAutoMcGL2_1 WHERE id=") + QString::number(id));
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    return false;
  }
  return true;
}

bool SaveAutoPzTaxOrder(const QString& dbName, const QList<qint64>& ids) {
  try {
    DbConnection db = openSet(dbName);
    jetdb::Transaction tx(*db);
    for (int i = 0; i < ids.size(); ++i)
      db->execute(QStringLiteral("UPDATE pzAutoMcGL2_1 SET xh=") + QString::number(i + 1) +
                  QStringLiteral(" WHERE id=") + QString::number(ids.at(i)));
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    return false;
  }
  return true;
}
