#pragma once
// TfrmJcFz2S_dsp_gdzc: one fixed asset's quantity, unit price, cost,
// accumulated depreciation and net value at a month, opened by F6 in the
// fixed-asset settings grid. Esc closes it.

#include <QString>

#include "foundation/widgets/FormKit.h"

class QLabel;
class QPlainTextEdit;

extern QString DspGdzcDbName;
extern QString DspGdzcYear;
extern QString DspGdzcMonth;
extern QString DspGdzcAssetName;
extern QString DspGdzcAssetId;

class TfrmJcFz2S_dsp_gdzc : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmJcFz2S_dsp_gdzc(QWidget* parent = nullptr);

 private:
  void FormShow() override;

  QLabel* lblGdzc_mc_ym = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
};
