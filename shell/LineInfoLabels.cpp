#include "shell/LineInfoLabels.h"

#include <QLabel>

#include "foundation/MyKmUtils.h"
#include "foundation/widgets/FormKit.h"

void LineInfoLabels::CreateLineInfoLabels(QWidget* panel, const QString& caption) {
  lblCurLn = namedLabel(panel, "lblCurLn", caption);
  lblKjdm = namedLabel(panel, "lblKjdm");
  lblKjsx = namedLabel(panel, "lblKjsx");
  lblJfsl = namedLabel(panel, "lblJfsl");
  lblJfdj = namedLabel(panel, "lblJfdj");
  lblDfsl = namedLabel(panel, "lblDfsl");
  lblDfdj = namedLabel(panel, "lblDfdj");
  lblRjz0 = namedLabel(panel, "lblRjz0", QStringLiteral("日记账信息："));
  lblRjz1 = namedLabel(panel, "lblRjz1");
  lblRjz2 = namedLabel(panel, "lblRjz2");
  lblRjz3 = namedLabel(panel, "lblRjz3");
}

QList<QLabel*> LineInfoLabels::LineDetailLabels() const {
  return {lblKjdm, lblKjsx, lblJfsl, lblJfdj, lblDfsl, lblDfdj, lblRjz0, lblRjz1, lblRjz2, lblRjz3};
}

void LineInfoLabels::ShowLineInfo(const LineInfo& line) {
  for (QLabel* l : LineDetailLabels()) l->hide();
  const QString sx = line.kjsx.trimmed();
  lblKjdm->setText(QStringLiteral("会计代码：") + line.kjdm);
  lblKjsx->setText(QStringLiteral("科目属性：") + AttributeName(sx.toInt(), false) + line.attributeTail);
  lblKjdm->show();
  lblKjsx->show();
  QStringList heads;
  if (sx == QLatin1String("4") || sx == QLatin1String("14"))
    heads = {QStringLiteral("借方数量："), QStringLiteral("借方单价："), QStringLiteral("贷方数量："),
             QStringLiteral("贷方单价：")};
  if (line.fzsx.trimmed() == QLatin1String("1"))
    heads = {QStringLiteral("借方外币："), QStringLiteral("借方汇率："), QStringLiteral("贷方外币："),
             QStringLiteral("贷方汇率：")};
  const QList<QLabel*> figures{lblJfsl, lblJfdj, lblDfsl, lblDfdj};
  for (int i = 0; i < figures.size() && !heads.isEmpty(); ++i) {
    figures[i]->setText(heads[i] + line.figures.value(i));
    figures[i]->show();
  }
  if (sx == QLatin1String("2")) {
    lblRjz1->setText(QStringLiteral("对方单位：") + line.counterpart);
    lblRjz2->setText(QStringLiteral("票据类型：") + line.billType);
    lblRjz3->setText(QStringLiteral("票据号码：") + line.billNumber);
    for (QLabel* l : {lblRjz0, lblRjz1, lblRjz2, lblRjz3}) l->show();
  }
}
