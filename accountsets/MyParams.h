#pragma once
// TfrmParams: the run parameters of cw.ini. [RunParams] is written by
// 保存&S; [Screen] is written and applied to the main window at every change.

#include <QColor>
#include <functional>
#include <optional>

#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class RadioGroup;

class TfrmParams;
extern TfrmParams* frmParams;

// The colour choice of the font-colour panel; nullopt when cancelled. Tests
// put their own in place; nullptr restores the platform's colour dialog.
using ColourChooser = std::function<std::optional<QColor>(const QColor& initial)>;
void SetColourChooser(ColourChooser chooser);

class TfrmParams : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmParams(QWidget* parent = nullptr);

  void btnConfirmClick();
  void chkFit2ScreenClick();
  void SrlBarTimesChange();
  void pnlFontColorClick();
  void ApplyScreenSettings();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void KeepOldValues();

  QRadioButton* rdoXLS = nullptr;
  QRadioButton* rdoWPS = nullptr;
  QCheckBox* chkAutoAddPZ = nullptr;
  QCheckBox* chkAutoBalance = nullptr;
  QCheckBox* chkPZOrder = nullptr;
  QCheckBox* chkShowMultiJD = nullptr;
  QLabel* lblMultiJD = nullptr;
  QComboBox* cmbIME = nullptr;
  RadioGroup* rdoGrpKJ_IME = nullptr;
  RadioGroup* rdoGrpFZ_IME = nullptr;
  QCheckBox* chkIME_force = nullptr;
  QCheckBox* chkQM_multimon = nullptr;
  QLabel* lblMemoScr1 = nullptr;
  QCheckBox* chkFit2Screen = nullptr;
  RadioGroup* rdoGrpWhichMode = nullptr;
  QScrollBar* SrlBarTimes = nullptr;
  QLabel* lblTimes = nullptr;
  QCheckBox* chkFontBold = nullptr;
  QCheckBox* chkFontAdd1 = nullptr;
  QComboBox* cmbFontName = nullptr;
  QPushButton* pnlFontColor = nullptr;
  QPushButton* btnConfirm = nullptr;
  QPushButton* btnCancel = nullptr;

  bool m_loading = true;
  bool m_shown = false;
  double m_oldFactorX = 1;
  double m_oldFactorY = 1;
  bool m_oldFit2Screen = false;
  bool m_oldFontBold = false;
  bool m_oldFontAdd1 = false;
};
