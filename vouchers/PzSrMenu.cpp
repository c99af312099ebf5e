#include "vouchers/PzSrMenu.h"

#include "foundation/MyStrUtils.h"
#include "foundation/MyUtils.h"
#include "platform/os/Gbk.h"
#include "vouchers/PzSrLines.h"

namespace pzsr {

namespace {

ShortcutDef item(const char* caption, const char* shortName, QList<int> rights = {},
                 ItemState state = ItemState::Any) {
  return {QString::fromUtf8(caption), QString::fromUtf8(shortName), std::move(rights), state};
}

ShortcutDef separator() { return item("-", "-"); }

QList<ShortcutDef> makeItems() {
  using S = ItemState;
  return {
      item("设置（将常用项目放到界面上）", "设置"),
      separator(),
      item("保存当前行摘要", "保存摘要"),
      separator(),
      item("将当前凭证存为模板", "存为模板", {}, S::Browse),
      item("调出模板凭证", "调出模板", {}, S::Editing),
      separator(),
      item("导出凭证到 Excel", "导到XLS"),
      item("从外部 Excel 文件导入凭证", "从XLS导入", {52, 53}, S::Browse),
      item("从销票、进票、银行流水 Excel 生成凭证", "从税票等生成", {52, 53}, S::Browse),
      separator(),
      item("从另一处的澄川财务中批量复制凭证", "批量复制凭证1", {52, 53}, S::Browse),
      item("从本处的另一账套中批量复制凭证", "批量复制凭证2", {52, 53}, S::Browse),
      item("从本账套中批量复制、移动凭证", "批量复制凭证3", {}, S::Browse),
      separator(),
      item("任意修改凭证号、日、附件数", "改凭证号..等", {58, 59, 60, 61}, S::Browse),
      item("按凭证日期重排凭证号", "重排凭证号", {58, 59, 60, 61}, S::Browse),
      item("批量删除凭证", "批量删凭证", {52, 53, 54, 55, 56, 57}, S::Browse),
      item("复制当前凭证、并生成一笔新凭证", "复制出新凭证1", {52, 53}, S::Browse),
      item("冲销当前凭证、并生成一笔新凭证", "冲销出新凭证1", {52, 53}, S::Browse),
      item("复制、或冲销某笔凭证[先查找]、并生成新凭证", "复冲出新凭证2"),
      separator(),
      item("输入期末汇率、生成调汇凭证", "自动调汇", {52, 53}, S::AddOnly),
      item("自动生成折旧凭证", "自动折旧", {52, 53}, S::AddOnly),
      item("自动生成摊销、预提凭证", "自动摊提", {52, 53}, S::Browse),
      separator(),
      item("从外部 Excel 文件提取局部数据填入凭证", "取XLS局部数", {}, S::Editing),
      item("批量提取科目及其数据、并填入凭证", "批量取数", {}, S::Editing),
      item("科目分配（一个或多个科目分配到另外多个科目）", "科目分配", {}, S::Editing),
  };
}

const QString kSeparator = QStringLiteral("-");

}  // namespace

const QList<ShortcutDef>& ShortcutItems() {
  static const QList<ShortcutDef> items = makeItems();
  return items;
}

QStringList ShortcutCaptions() {
  QStringList out;
  for (const ShortcutDef& d : ShortcutItems()) out << d.caption;
  return out;
}

QStringList ShortcutShortNames() {
  QStringList out;
  for (const ShortcutDef& d : ShortcutItems()) out << d.shortName;
  return out;
}

int ShortcutIndexOfShortName(const QString& shortName) {
  if (shortName == kSeparator) return -1;
  return ShortcutShortNames().indexOf(shortName);
}

QString ShortcutStateRefusal(int item, int entryState) {
  if (item < 0 || item >= kShortcutCount) return {};
  switch (ShortcutItems().at(item).state) {
    case ItemState::AddOnly:
      if (entryState != CodeAdd)
        return QStringLiteral(
            "在增加凭证时，才能使用该功能(修改或查询时不能使用)！\n\n请先点击[新增一笔]"
            "，并输入年、月、凭证号，"
            "\n\n再使用本功能！");
      break;
    case ItemState::Editing:
      if (entryState == CodeBrowse)
        return QStringLiteral("在增加、修改凭证时，才能使用该功能！\n\n（当前处于查询状态）");
      break;
    case ItemState::Browse:
      if (entryState == CodeAdd || entryState == CodeModify)
        return QStringLiteral("在录入、修改凭证时，无法进行该操作！\n\n（保存后、处于查询状态时方可）");
      break;
    case ItemState::Any:
      break;
  }
  return {};
}

bool QuickPanelShown(const QString& custom) { return gbk::byteLength(custom) > 2; }

QStringList QuickButtonCaptions(const QString& custom) {
  QStringList captions(6);
  if (!QuickPanelShown(custom)) return captions;
  QStringList parts(30);
  SplitList(custom, QStringLiteral("/"), parts);
  for (int i = 0; i < 6; ++i) captions[i] = parts.at(i).trimmed();
  return captions;
}

QList<int> QuickListItems() {
  QList<int> out;
  const QList<ShortcutDef>& items = ShortcutItems();
  for (int i = 0; i < items.size(); ++i)
    if (items.at(i).shortName != kSeparator) out << i;
  return out;
}

QString QuickListItem(int item) {
  const ShortcutDef& d = ShortcutItems().at(item);
  return d.shortName.left(20).leftJustified(20, QLatin1Char(' ')) + QStringLiteral("    ") + d.caption;
}

QString QuickListShortName(const QString& line) { return line.left(20).trimmed(); }

QString QuickCustomValue(const QStringList& tickedShortNames, bool* overflow) {
  if (overflow) *overflow = tickedShortNames.size() > 6;
  if (tickedShortNames.isEmpty()) return QStringLiteral("0");
  QString value;
  for (const QString& name : tickedShortNames.mid(0, 6)) value += name + QLatin1Char('/');
  return value;
}

QStringList QuickTickedNames(const QString& custom) {
  QStringList parts(30);
  SplitList(custom, QStringLiteral("/"), parts);
  for (int i = 0; i < 11 && i < parts.size(); ++i) parts[i] = parts.at(i).trimmed();
  QStringList out;
  for (const QString& p : parts)
    if (!p.isEmpty() && ShortcutIndexOfShortName(p) >= 0 && !out.contains(p)) out << p;
  return out;
}

void MakeCopiedLine(QStringList& line, bool reverse, const QString& reverseText) {
  PadLine(line);
  line[ColMark] = QStringLiteral("*");
  line[ColBz].clear();
  line[ColId].clear();
  if (!reverse) return;
  auto negate = [&line](int col, int decimals) {
    const double v = CellNumber(line[col]);
    if (v != 0) line[col] = NumberCellText(RoundToDecimals(-v, decimals));
  };
  negate(ColJfJe, 2);
  negate(ColDfJe, 2);
  negate(ColJfSl, 4);
  negate(ColDfSl, 4);
  line[ColZy] = reverseText;
}

QString ReverseEntryText(const QString& year, const QString& month, const QString& number) {
  return QStringLiteral("冲销") + year + QStringLiteral("年") + month + QStringLiteral("月") + number +
         QStringLiteral("号凭证");
}

}  // namespace pzsr
