#include "demo/DemoData.h"

QString DemoSetName() { return QStringLiteral("澄川财务自演示账套"); }
QString DemoDefaultUnitName() { return QStringLiteral("北屿澄川财务技术公司"); }
QString DemoQuickReportName() { return QStringLiteral("快捷表_澄川财务自演示报表.xlsx"); }

DemoOfficers DemoSetOfficers() {
  return {QStringLiteral("韦主管"), QStringLiteral("葛会计"), QStringLiteral("严审核"),
          QStringLiteral("鲁记账")};
}

const QList<DemoAccountAttributeEntry>& DemoAccountAttribute() {
  static const QList<DemoAccountAttributeEntry> entries{
      {QStringLiteral("1001"), 1}, {QStringLiteral("1002"), 1}, {QStringLiteral("1122"), 7},
      {QStringLiteral("1221"), 7}, {QStringLiteral("2202"), 7}, {QStringLiteral("2241"), 7},
      {QStringLiteral("1405"), 4}, {QStringLiteral("5001"), 4},
  };
  return entries;
}

const QList<DemoAuxItemEntry>& DemoAuxItem() {
  static const QList<DemoAuxItemEntry> entries{
      {QStringLiteral("现金库"), 0},         {QStringLiteral("陶五"), 4},
      {QStringLiteral("茅台酒"), 1},         {QStringLiteral("农行松溪支行"), 0},
      {QStringLiteral("中华烟"), 1},         {QStringLiteral("甲公司"), 4},
      {QStringLiteral("五粮液"), 1},         {QStringLiteral("乙公司"), 4},
      {QStringLiteral("工行柳岸分理处"), 0}, {QStringLiteral("丙公司"), 4},
  };
  return entries;
}

QString DemoItemClassCondition(int itemClass) {
  switch (itemClass) {
    case 0:
      return QStringLiteral(" ((bh = 1) or (bh = 2)) ");
    case 1:
      return QStringLiteral(" ((bh = 3) or (bh = 4)) ");
    case 2:
      return QStringLiteral("  (bh = 5) ");
    case 3:
      return QStringLiteral("  (bh = 6) ");
    case 4:
      return QStringLiteral("  (bh = 7) ");
    case 5:
      return QStringLiteral(" ((bh =13) or (bh =14)) ");
    default:
      return {};
  }
}

const QList<DemoLineEntry>& DemoLine() {
  const DemoSide d = DemoSide::Debit, c = DemoSide::Credit;
  static const QList<DemoLineEntry> lines{
      {1,
       1,
       QStringLiteral("提现"),
       QStringLiteral("1001"),
       QStringLiteral("kcxj"),
       QStringLiteral("现金库"),
       {},
       d,
       QStringLiteral("0"),
       QStringLiteral("30000")},
      {1,
       2,
       QStringLiteral("提现"),
       QStringLiteral("1002"),
       QStringLiteral("1002"),
       QStringLiteral("工行柳岸分理处"),
       {},
       c,
       QStringLiteral("0"),
       QStringLiteral("30000")},
      {2,
       1,
       QStringLiteral("购入"),
       QStringLiteral("1405"),
       QStringLiteral("kcsp"),
       QStringLiteral("茅台酒"),
       {},
       d,
       QStringLiteral("1000"),
       QStringLiteral("550000")},
      {2,
       2,
       QStringLiteral("购入"),
       QStringLiteral("1405"),
       QStringLiteral("kcsp"),
       QStringLiteral("五粮液"),
       {},
       d,
       QStringLiteral("2000"),
       QStringLiteral("700000")},
      {2,
       3,
       QStringLiteral("购入"),
       QStringLiteral("2202"),
       QStringLiteral("yfzk"),
       QStringLiteral("甲公司"),
       {},
       c,
       QStringLiteral("0"),
       QStringLiteral("250000")},
      {2,
       4,
       QStringLiteral("购入"),
       QStringLiteral("1002"),
       QStringLiteral("1002"),
       QStringLiteral("工行柳岸分理处"),
       {},
       c,
       QStringLiteral("0"),
       QStringLiteral("1000000")},
      {3,
       1,
       QStringLiteral("销售"),
       QStringLiteral("1122"),
       QStringLiteral("yszk"),
       QStringLiteral("乙公司"),
       {},
       d,
       QStringLiteral("0"),
       QStringLiteral("1000000")},
      {3,
       2,
       QStringLiteral("销售"),
       QStringLiteral("1122"),
       QStringLiteral("yszk"),
       QStringLiteral("丙公司"),
       {},
       d,
       QStringLiteral("0"),
       QStringLiteral("1008500")},
      {3,
       3,
       QStringLiteral("销售"),
       QStringLiteral("5001"),
       QStringLiteral("zyyws"),
       QStringLiteral("茅台酒"),
       {},
       c,
       QStringLiteral("800"),
       QStringLiteral("1000000")},
      {3,
       4,
       QStringLiteral("销售"),
       QStringLiteral("5001"),
       QStringLiteral("zyyws"),
       QStringLiteral("五粮液"),
       {},
       c,
       QStringLiteral("1000"),
       QStringLiteral("950000")},
      {3,
       5,
       QStringLiteral("销售"),
       QStringLiteral("2221001001"),
       QStringLiteral("yjsfy"),
       {},
       {},
       c,
       QStringLiteral("0"),
       QStringLiteral("58500")},
      {4,
       1,
       QStringLiteral("办公费用"),
       QStringLiteral("5602005"),
       QStringLiteral("glfybg"),
       {},
       {},
       d,
       QStringLiteral("0"),
       QStringLiteral("5600")},
      {4,
       2,
       QStringLiteral("办公费用"),
       QStringLiteral("1001"),
       QStringLiteral("kcxj"),
       QStringLiteral("现金库"),
       {},
       c,
       QStringLiteral("0"),
       QStringLiteral("5600")},
  };
  return lines;
}

QString DemoOpeningAmount() { return QStringLiteral("5000000"); }
