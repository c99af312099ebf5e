#include "ledgersetup/MyJcKjFzHow.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyScreenFit.h"

TfrmJcKjFzHow* frmJcKjFzHow = nullptr;

namespace {

// A heading on a coloured bar.
QLabel* bar(QWidget* parent, const char* name, const QString& text, const char* colour) {
  QLabel* l = namedLabel(parent, name, text);
  l->setAutoFillBackground(true);
  l->setStyleSheet(
      QStringLiteral("background-color: %1; color: white; padding: 3px;").arg(QLatin1String(colour)));
  return l;
}

QLabel* line(QWidget* parent, const QString& text, const char* colour = "black") {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
  l->setWordWrap(true);
  return l;
}

}  // namespace

TfrmJcKjFzHow::TfrmJcKjFzHow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmJcKjFzHow"));
  setWindowTitle(QStringLiteral("增加明细科目的方法"));
  // Only a close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* v = new QVBoxLayout(this);
  v->addWidget(bar(this, "lblTitle1",
                   QStringLiteral("● 增加明细科目的方法有２种[ 以下以往来科目为例说明 ]："),
                   "rgb(0, 90, 160)"));
  v->addWidget(line(this, QStringLiteral("方法一：点击左侧的【增加】按钮，直接加到现有会计科目的下级，如："),
                    "rgb(0, 0, 160)"));
  {
    auto* samples = new QGridLayout;
    samples->addWidget(line(this, QStringLiteral("1122  应收账款")), 0, 0);
    samples->addWidget(line(this, QStringLiteral("　　1122 001  客户类")), 1, 0);
    samples->addWidget(line(this, QStringLiteral("　　1122 002  供应商类")), 2, 0);
    samples->addWidget(line(this, QStringLiteral("2202 应付账款")), 0, 1);
    samples->addWidget(line(this, QStringLiteral("　　2202 001  客户类")), 1, 1);
    samples->addWidget(line(this, QStringLiteral("　　2202 002  供应商类")), 2, 1);
    samples->setContentsMargins(24, 0, 0, 0);
    v->addLayout(samples);
  }
  v->addWidget(line(this, QStringLiteral("方法二：启用辅助科目，具体分为两步："), "rgb(0, 0, 160)"));
  v->addWidget(line(this, QStringLiteral("　第一步：点击左侧的【修改科目或设置属性】按钮，按以下设置：")));
  for (const char* account : {"应收账款", "应付账款", "其他应收款"})
    v->addWidget(line(
        this,
        QStringLiteral("　　　　") + QString::fromUtf8(account) + QStringLiteral("　→　　属性设置为【单位】"),
        "rgb(160, 0, 0)"));
  v->addWidget(
      line(this, QStringLiteral("　第二步：点击右侧的【增加】按钮，在【单位】类别里增加具体的名称，如：")));
  v->addWidget(line(this, QStringLiteral("　　　　张三、李四、王五、甲公司、、、、、、"), "rgb(160, 0, 0)"));
  v->addSpacing(8);
  v->addWidget(bar(this, "lblTitle2", QStringLiteral("● 应该选用上述的哪种方法？"), "rgb(0, 120, 60)"));
  v->addWidget(line(
      this, QStringLiteral("　如果要增加的名称是比较固定的，如“客户往来类”、“供应商往来类”，可用方法一。")));
  v->addWidget(line(
      this, QStringLiteral("　如果要增加的名称是具体的人名或单位名称，且今后会越来越多，如“张三”、“李四”、"
                           "“某某公司”、、、的，就应该考虑使用方法二；")));
  v->addSpacing(8);
  v->addWidget(bar(this, "lblTitle3", QStringLiteral("●会计属性的种类，除上述所说的[单位]外，还有："),
                   "rgb(120, 60, 0)"));
  v->addWidget(line(
      this, QStringLiteral("　[户头]、[日记账]、[实物]、[实物加数量]、[项目]、[部门]、[固定资产]、[摊提]")));
  v->addStretch();
  resize(560, 480);
  FitFormToScreen(this);
}
