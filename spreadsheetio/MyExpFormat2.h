#pragma once
// The export format dialog: the 61 keys of cw.ini [ExpALL] in a grid of five
// columns (vouchers, general ledger, three-column and quantity detail
// ledgers, journals), with their defaults, key filters and range checks.

#include <QHash>

#include "foundation/widgets/FormKit.h"
#include "spreadsheetio/ExportSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmExpFormat2 : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmExpFormat2(QWidget* parent = nullptr);

  QPushButton* btnSavePara = nullptr;
  QPushButton* btnDefault = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;
  QLabel* lblMergeMemo = nullptr;

  // The control of a key (its name as the dialog writes it).
  QWidget* control(const QString& key) const { return m_controls.value(key); }

  void DefaultSettings();
  void LoadSettings();
  // False, after saying why, when cw.ini is missing or a key was not written.
  bool SaveSettings();
  // The record as the controls stand (a field without a valid number keeps
  // its default).
  ExportSettings Settings() const;

  void btnYESClick();
  void btnSaveParaClick();
  void btnDefaultClick();
  void ShowMergeMemo();

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString valueOf(const ExportKey& key) const;
  void setValue(const ExportKey& key, const QString& value);

  QHash<QString, QWidget*> m_controls;
  QString m_iniFile;
  bool m_checking = false;
};

extern TfrmExpFormat2* frmExpFormat2;
