#include "ledgersetup/MyJcFz2DspKj.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/MyKmUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

TfrmJcFz2DspKj* frmJcFz2DspKj = nullptr;
QString JcFz2DspKjDbName;

QString JcFz2DspKjSql(bool byAttribute) {
  return QStringLiteral("select dm,mc,sx,jc from kjkmGL where sx > 0 order by ") +
         (byAttribute ? QStringLiteral(" sx ") : QStringLiteral(" dm "));
}

TfrmJcFz2DspKj::TfrmJcFz2DspKj(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmJcFz2DspKj"));
  setWindowTitle(QStringLiteral("【会计科目－核算属性】对照表"));
  resize(420, 560);

  rdoGrpOrder = new RadioGroup(this, "rdoGrpOrder", QString(),
                               {QStringLiteral("按会计科目排序"), QStringLiteral("按属性名称排序")}, 2);
  rdoGrpOrder->setItemIndex(0);
  connect(rdoGrpOrder, &RadioGroup::clicked, this, [this] { rdoGrpOrderClick(); });

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  StringGrid1->setColumnCount(4);
  StringGrid1->setRowCount(2);
  const int widths[] = {35, 60, 100, 80};
  const char* titles[] = {"行号", "科目代码", "科目名称", "核算属性"};
  for (int c = 0; c < 4; ++c) {
    StringGrid1->setColWidth(c, widths[c]);
    StringGrid1->setCell(c, 0, QString::fromUtf8(titles[c]));
    StringGrid1->setCellAlignment(c, 0, Qt::AlignCenter);
  }
  StringGrid1->horizontalHeader()->setStretchLastSection(true);

  lblEsc = namedLabel(this, "lblEsc", QStringLiteral("ESC 退出"));

  auto* v = new QVBoxLayout(this);
  v->addWidget(rdoGrpOrder);
  v->addWidget(StringGrid1, 1);
  auto* h = new QHBoxLayout;
  h->addStretch();
  h->addWidget(lblEsc);
  v->addLayout(h);
}

TfrmJcFz2DspKj::~TfrmJcFz2DspKj() { FormClose(); }

void TfrmJcFz2DspKj::rdoGrpOrderClick() { FillGrid(); }

void TfrmJcFz2DspKj::FillGrid() {
  StringGrid1->clearRows();
  if (!OpenQuery(m_accounts, JcFz2DspKjDbName, JcFz2DspKjSql(rdoGrpOrder->itemIndex() == 1))) return;
  try {
    StringGrid1->setRowCount(std::max(2, m_accounts->recordCount() + 1));
    int row = 0;
    for (m_accounts->first(); !m_accounts->eof(); m_accounts->next()) {
      ++row;
      const int level = int(m_accounts->fieldByName(QStringLiteral("jc")).asInteger());
      StringGrid1->setRowTexts(
          row, {QString::number(row), m_accounts->fieldByName(QStringLiteral("dm")).asString().trimmed(),
                QString(4 * std::max(0, level - 1), QLatin1Char(' ')) +
                    m_accounts->fieldByName(QStringLiteral("mc")).asString(),
                AttributeName(int(m_accounts->fieldByName(QStringLiteral("sx")).asInteger()), true)});
      StringGrid1->setRowHeight(row, 30);
      for (int c : {0, 3}) StringGrid1->setCellAlignment(c, row, Qt::AlignCenter);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(JcFz2DspKjDbName));
  }
}

void TfrmJcFz2DspKj::FormClose() { CloseQuery(m_accounts, true); }

void TfrmJcFz2DspKj::FormShow() {
  FitFormToScreen(this);
  FillGrid();
}
