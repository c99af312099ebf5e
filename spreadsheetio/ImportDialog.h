#pragma once
// What the two import dialogs share: the file row, the set labels, the
// progress bars, the rules memo and the buttons, laid out alike.

#include <QStringList>

#include "foundation/widgets/FormKit.h"
#include "spreadsheetio/MyToXls2.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class ImportDialogBase : public FormDialog {
  Q_OBJECT

 public:
  QLabel* lblTitle = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lblToZtMC = nullptr;
  QLabel* lblYM = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* lblXlsFile = nullptr;
  QPushButton* btnExcel = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;
  QPushButton* btnFrmGS = nullptr;
  QProgressBar* prgBar1 = nullptr;
  QProgressBar* prgBar2 = nullptr;
  QLabel* Label3 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

  void btnExcelClick();
  void btnNOClick();

 protected:
  explicit ImportDialogBase(QWidget* parent, const QString& title);
  // A caller below this layer hands its values over as properties of the
  // window (named as the dialog's parameters); they win over the module's.
  QVariant handed(const char* name) const;
  void setMemo(const QStringList& lines);
  // The progress sink of the running import.
  ImportProgress m_progress;
};
