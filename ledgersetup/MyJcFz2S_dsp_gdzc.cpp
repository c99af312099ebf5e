#include "ledgersetup/MyJcFz2S_dsp_gdzc.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "foundation/widgets/MyScreenFit.h"
#include "ledgersetup/GdzcSettings.h"

QString DspGdzcDbName;
QString DspGdzcYear;
QString DspGdzcMonth;
QString DspGdzcAssetName;
QString DspGdzcAssetId;

TfrmJcFz2S_dsp_gdzc::TfrmJcFz2S_dsp_gdzc(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Every);
  setObjectName(QStringLiteral("frmJcFz2S_dsp_gdzc"));
  setWindowTitle(QStringLiteral("固定资产信息"));
  setWindowFlag(Qt::Tool);
  lblGdzc_mc_ym = namedLabel(this, "lblGdzc_mc_ym");
  lblGdzc_mc_ym->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
  lblGdzc_mc_ym->setWordWrap(true);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* v = new QVBoxLayout(this);
  v->addWidget(lblGdzc_mc_ym);
  v->addWidget(Memo1, 1);
  resize(460, 300);
}

void TfrmJcFz2S_dsp_gdzc::FormShow() {
  FitFormToScreen(this);
  lblGdzc_mc_ym->setText(QStringLiteral("截至") + DspGdzcYear + QStringLiteral("年") + DspGdzcMonth +
                         QStringLiteral("月，[ ") + DspGdzcAssetName + QStringLiteral(" ]的信息如下："));
  Memo1->setPlainText(
      GdzcPopupLines(DspGdzcDbName, DspGdzcYear, DspGdzcMonth, DspGdzcAssetId).join(QLatin1Char('\n')));
}
