#include "periodend/DataCheckParams.h"

#include "foundation/MyIniFile.h"

namespace {
const QString kSection = QStringLiteral("RunParams");
}

const QList<DataCheckOption>& DataCheckOptions() {
  static const QList<DataCheckOption> options = {
      {QStringLiteral("CheckZT_dwmc"), QStringLiteral("chkCheckZT_dwmc"),
       QStringLiteral("检测账套的单位名称、主管、会计、、、等是否完整"), true},
      {QStringLiteral("Check_Clean"), QStringLiteral("chkCheck_Clean"),
       QStringLiteral("清理因改变科目属性引起的数据不一致问题（注：每次使用时均需勾选并保存）　→"), false},
      {QStringLiteral("CheckKjkm_LbFx"), QStringLiteral("chkCheckKjkm_LbFx"),
       QStringLiteral("检测 [会计科目] 的类别与正常余额方向的一致性（如：收入类科目应为贷方）"), true},
      {QStringLiteral("CheckAutoPZ_kjkm"), QStringLiteral("chkCheckAutoPZ_kjkm"),
       QStringLiteral("检测 [期末自动生成凭证设置] 中收支结转是否遗漏了科目？"), true},
      {QStringLiteral("CheckAutoPZ_order"), QStringLiteral("chkCheckAutoPZ_order"),
       QStringLiteral("检测 [期末自动生成凭证设置] 中顺序是否正确？"), true},
      {QStringLiteral("CheckJDY_ye0"), QStringLiteral("chkCheckJDY_ye0"),
       QStringLiteral("检测收支科目年初是否还有余额？"), true},
      {QStringLiteral("CheckJDY_jdph"), QStringLiteral("chkCheckJDY_jdph"),
       QStringLiteral("检测收支科目结账后是否借贷相等？"), true},
      {QStringLiteral("CheckJDY_Nega"), QStringLiteral("chkCheckJDY_Nega"),
       QStringLiteral("检测货币余额、库存余额数量、单价、金额是否为负（仅检测记账年月）？"), false},
      {QStringLiteral("CheckJDY_SL"), QStringLiteral("chkCheckJDY_SL"),
       QStringLiteral("检测年初余额中，是否存在有金额而无数量的实物（是否勾选不影响对启用年的检测）"), false},
      {QStringLiteral("CheckPZ_SZ_fx"), QStringLiteral("chkCheckPZ_SZ_fx"),
       QStringLiteral("检测凭证中对收支科目记入的方向是否正确？"), true},
      {QStringLiteral("CheckPZ_zy"), QStringLiteral("chkCheckPZ_zy"), QStringLiteral("检测摘要是否为空？"),
       true},
      {QStringLiteral("CheckPZ_MultiJD"), QStringLiteral("chkCheckPZ_MultiJD"),
       QStringLiteral("检测含有货币科目的凭证是否有多借多贷？"), true},
      {QStringLiteral("CheckPZ_Logic"), QStringLiteral("chkCheckPZ_Logic"),
       QStringLiteral("检测业务逻辑是否正确（如：是否将生产成本直接转入费用类或权益类科目）"), false},
      {QStringLiteral("CheckFZ_ht"), QStringLiteral("chkCheckFZ_ht"), QStringLiteral("户头/日记账"), false},
      {QStringLiteral("CheckFZ_sw"), QStringLiteral("chkCheckFZ_sw"), QStringLiteral("实物(或数量)"), false},
      {QStringLiteral("CheckFZ_xm"), QStringLiteral("chkCheckFZ_xm"), QStringLiteral("项目"), false},
      {QStringLiteral("CheckFZ_bm"), QStringLiteral("chkCheckFZ_bm"), QStringLiteral("部门"), false},
      {QStringLiteral("CheckFZ_dw"), QStringLiteral("chkCheckFZ_dw"), QStringLiteral("单位"), false},
      {QStringLiteral("CheckFZ_SameLB"), QStringLiteral("chkCheckFZ_SameLB"),
       QStringLiteral("只检测同类科目（如：原材料、库存商品为同类；库存商品、主营收入则不同类）"), true},
  };
  return options;
}

QString DataCheckParam(const QString& key) {
  for (const DataCheckOption& o : DataCheckOptions()) {
    if (o.key.compare(key, Qt::CaseInsensitive) != 0) continue;
    return IniReadString(IniFileName(), kSection, o.key,
                         o.ticked ? QStringLiteral("0") : QStringLiteral("1"));
  }
  return IniReadString(IniFileName(), kSection, key, QString());
}

bool DataCheckOptionTicked(const QString& key) { return DataCheckParam(key) == QLatin1String("0"); }

bool DataCheckOptionOn(const QString& key) {
  const QString value = DataCheckParam(key);
  if (key.compare(QLatin1String("CheckPZ_Logic"), Qt::CaseInsensitive) == 0 ||
      key.compare(QLatin1String("Check_Clean"), Qt::CaseInsensitive) == 0)
    return value != QLatin1String("1");
  return value == QLatin1String("0");
}

bool WriteDataCheckParams(const QList<bool>& ticked) {
  const QList<DataCheckOption>& options = DataCheckOptions();
  const QString file = IniFileName();
  for (int i = 0; i < options.size(); ++i) {
    const bool on = i < ticked.size() && ticked.at(i);
    if (!IniWriteString(file, kSection, options.at(i).key, on ? QStringLiteral("0") : QStringLiteral("1"))) {
      ShowIniWriteFailed(file);
      return false;
    }
  }
  return true;
}
