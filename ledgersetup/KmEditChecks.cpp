#include "ledgersetup/KmEditChecks.h"

#include "foundation/AccountSide.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyHzUtils.h"

namespace {

QString Text(jetdb::Dataset& d, const char* name) {
  return d.fieldByName(QLatin1String(name)).asString().trimmed();
}
int Int(jetdb::Dataset& d, const char* name) { return int(d.fieldByName(QLatin1String(name)).asInteger()); }

}  // namespace

KmAccountFields ReadAccountFields(jetdb::Dataset& Accounts) {
  KmAccountFields f;
  f.dm = Text(Accounts, "dm");
  f.mc = Text(Accounts, "mc");
  f.bz = Text(Accounts, "bz");
  f.py = Text(Accounts, "py");
  f.wb = Text(Accounts, "wb");
  f.jc = Int(Accounts, "jc");
  f.mj = Accounts.fieldByName(QStringLiteral("mj")).asBoolean();
  f.hb = Accounts.fieldByName(QStringLiteral("hb")).asBoolean() ? 1 : 0;
  f.lb = Int(Accounts, "lb");
  f.fx = AccountSideOf(Accounts.fieldByName(QStringLiteral("fx")));
  f.sx = Int(Accounts, "sx");
  return f;
}

QString CategoryName(int Lb) {
  switch (Lb) {
    case 0:
      return QStringLiteral("资产");
    case 1:
      return QStringLiteral("负债");
    case 2:
      return QStringLiteral("权益");
    case 3:
      return QStringLiteral("收入");
    case 4:
      return QStringLiteral("成本");
    case 12:
      return QStringLiteral("预算结余");
    case 13:
      return QStringLiteral("预算收入");
    case 15:
      return QStringLiteral("预算支出");
    default:
      return QStringLiteral("费用");
  }
}

QString AccountPinyinCode(const QString& Name) {
  if (Name.startsWith(QStringLiteral("银行"))) return QStringLiteral("yh") + PinyinInitialsMid(Name, 3, 4);
  return PinyinInitialsMid(Name, 1, 30);
}

QString AccountWubiCode(const QString& Name) { return WubiCodesMid(Name, 1, 30); }

bool CheckAccountFields(const KmAccountFields& New, const KmCheckContext& Context) {
  // 1. Every field chosen.
  if (New.dm.isEmpty()) return ShowMessage(QStringLiteral("代码不能为空！")), false;
  if (New.mc.isEmpty()) return ShowMessage(QStringLiteral("名称不能为空！")), false;
  if (New.lb < 0) return ShowMessage(QStringLiteral("科目类别必须确定！")), false;
  if (New.fx < 0) return ShowMessage(QStringLiteral("科目方向必须确定！")), false;
  if (New.hb < 0) return ShowMessage(QStringLiteral("必须确定是否货币科目！")), false;
  if (New.sx < 0 && !New.fixedAssetOpen) return ShowMessage(QStringLiteral("科目属性必须确定！")), false;
  if (New.fixedAssetOpen) {
    ShowMessage(QStringLiteral("对固定资产属性，还必须选择是[折旧]还是[原值]！"));
    return false;
  }
  // 2. The side each category demands (budget categories are free).
  if (((New.lb == 2 || New.lb == 3) && New.fx == 0) || ((New.lb == 4 || New.lb == 5) && New.fx == 1)) {
    ShowMessage(
        QStringLiteral("权益、收入类科目正常余额方向应为贷方，\r\r成本、费用类科目正常余额方向应为借方。"));
    return false;
  }
  const int level = CodeLevelOf(Context.Levels, New.dm);
  jetdb::Dataset* accounts = Context.Accounts;
  // 3. A new level-1 code starts as the codes of its category start.
  if (Context.Adding && level == 1 && accounts) {
    const bool was = accounts->filtered();
    if (was) accounts->setFiltered(false);
    QString code;
    QString name;
    for (accounts->first(); !accounts->eof(); accounts->next()) {
      if (Int(*accounts, "lb") == New.lb) {
        code = Text(*accounts, "dm");
        name = Text(*accounts, "mc");
        break;
      }
    }
    if (was) accounts->setFiltered(true);
    if (!code.isEmpty() && code.left(1) != New.dm.left(1)) {
      const QString cap = Context.CategoryCaption;
      if (!AskYesNo(QStringLiteral(
                        "增加一级科目时，相同类别的科目，代码第一位应尽量相同！\r\r你所选的科目类别为：") +
                    cap + QStringLiteral("\r") + QStringLiteral("现有科目里，") + cap +
                    QStringLiteral("类科目其代码第一位为：") + code.left(1) + QStringLiteral("\r") +
                    QStringLiteral("例如：") + code + QStringLiteral(" ") + name + QStringLiteral("\r\r") +
                    QStringLiteral("是否仍然增加？")))
        return false;
    }
  }
  // 4. A sub-account agrees with its level-1 account; a missing one counts
  // as category 0, side 借方, not money.
  if (level >= 2 && accounts) {
    int lb = 0;
    int fx = 0;
    bool hb = false;
    if (LocateAccount(*accounts, ParentCode(Context.Levels, New.dm, true))) {
      lb = Int(*accounts, "lb");
      fx = AccountSideOf(accounts->fieldByName(QStringLiteral("fx")));
      hb = accounts->fieldByName(QStringLiteral("hb")).asBoolean();
    }
    if (lb != New.lb) {
      ShowMessage(QStringLiteral(
                      "所有明细科目，其[科目类别]必须与一级科目一致！\r\r该科目的一级科目的[科目类别]为：") +
                  CategoryName(lb));
      return false;
    }
    if (fx != New.fx) {
      ShowMessage(QStringLiteral(
                      "所有明细科目，其[余额方向]必须与一级科目一致！\r\r该科目的一级科目的[余额方向]为：") +
                  (fx == 0 ? QStringLiteral("借方") : QStringLiteral("贷方")));
      return false;
    }
    if (hb != (New.hb == 1)) {
      ShowMessage(QStringLiteral("所有明细科目，其[货币科目]必须与一级科目一致！\r\r该科目的一级科目：") +
                  (hb ? QStringLiteral("是") : QStringLiteral("不是")) + QStringLiteral("货币科目"));
      return false;
    }
  }
  // 5. One 折旧 account only.
  if (New.sx == 13 && Context.Db) {
    jetdb::Dataset q;
    q.setConnection(jetdb::ConnectionPtr(Context.Db, [](jetdb::Connection*) {}));
    q.setSql(QStringLiteral("SELECT count([sx]) AS sx13 FROM kjkmGL WHERE (sx=13) and (dm<>") +
             SqlQuoted(New.dm) + QStringLiteral(")"));
    q.open();
    if (q.fieldByName(QStringLiteral("sx13")).asInteger() > 0) {
      ShowMessage(QStringLiteral(
          "只能有一个科目[一般是累计折旧科目]的属性是 [折旧] ！\r\r注：而且累计折旧科目一般不能有下级科目\r"
          "　　若固定资产科目有下级，则系统将自动与之配对以生成账簿。"));
      return false;
    }
  }
  return true;
}

bool CheckCodeRule(const KmLevelTable& Levels, const QString& Code) {
  const int len = int(Code.size());
  if (len > Levels.Total()) {
    ShowMessage(QStringLiteral("代码 [") + Code + QStringLiteral("] 太长！"));
    return false;
  }
  if (!Levels.Ends.contains(len)) {
    ShowMessage(QStringLiteral("代码 [") + Code + QStringLiteral("] 不符合编码规则！"));
    return false;
  }
  return true;
}

void WriteAccountFields(jetdb::Dataset& Accounts, const KmAccountFields& New, const KmLevelTable& Levels) {
  Accounts.fieldByName(QStringLiteral("dm")).setAsString(New.dm);
  Accounts.fieldByName(QStringLiteral("mc")).setAsString(New.mc);
  Accounts.fieldByName(QStringLiteral("bz")).setAsString(New.bz.isEmpty() ? QStringLiteral(" ") : New.bz);
  Accounts.fieldByName(QStringLiteral("lb")).setAsInteger(New.lb);
  Accounts.fieldByName(QStringLiteral("fx")).setAsInteger(New.fx);
  Accounts.fieldByName(QStringLiteral("hb")).setAsBoolean(New.hb == 1);
  Accounts.fieldByName(QStringLiteral("sx")).setAsInteger(New.sx);
  Accounts.fieldByName(QStringLiteral("jc")).setAsInteger(CodeLevelOf(Levels, New.dm));
  Accounts.fieldByName(QStringLiteral("py")).setAsString(AccountPinyinCode(New.mc));
  Accounts.fieldByName(QStringLiteral("wb")).setAsString(AccountWubiCode(New.mc));
}

void PropagateLevelOneFields(jetdb::Dataset& Accounts, const KmLevelTable& Levels,
                             const KmAccountFields& New) {
  if (CodeLevelOf(Levels, New.dm) != 1) return;
  const bool was = Accounts.filtered();
  if (was) Accounts.setFiltered(false);
  for (Accounts.first(); !Accounts.eof(); Accounts.next()) {
    const QString dm = Text(Accounts, "dm");
    if (dm.size() <= New.dm.size() || !dm.startsWith(New.dm)) continue;
    const bool hb = Accounts.fieldByName(QStringLiteral("hb")).asBoolean();
    if (Int(Accounts, "lb") == New.lb &&
        StoredAccountSide(Accounts.fieldByName(QStringLiteral("fx"))) == New.fx && hb == (New.hb == 1))
      continue;
    Accounts.edit();
    Accounts.fieldByName(QStringLiteral("lb")).setAsInteger(New.lb);
    Accounts.fieldByName(QStringLiteral("fx")).setAsInteger(New.fx);
    Accounts.fieldByName(QStringLiteral("hb")).setAsBoolean(New.hb == 1);
    Accounts.post();
  }
  if (was) Accounts.setFiltered(true);
}
