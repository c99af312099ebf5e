#pragma once
// TfrmQtXls: the user's own workbooks in the other folder. They can be added
// from elsewhere, deleted, opened, and their sheet names shown; the program
// reads no data from them.

#include <QStringList>

#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyToXls.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TfrmQtXls;
extern TfrmQtXls* frmQtXls;

// The workbook files of a folder, sorted: every entry whose name contains
// ".xls" followed by anything (letter case ignored).
QStringList HandyWorkbookNames(const QString& folder);

class TfrmQtXls : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmQtXls(QWidget* parent = nullptr);
  ~TfrmQtXls() override;

  void btnAddClick();
  void btnDelClick();
  void btnOpenClick();
  void lstXlsClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void FormClose() override;
  void ShowCount();
  QString ChosenFile() const;

  QLabel* Panel1 = nullptr;
  QListWidget* lstXls = nullptr;
  QLabel* Panel2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QCheckBox* chkDspSht = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDel = nullptr;
  QPushButton* btnOpen = nullptr;
  QPushButton* btnClose = nullptr;
  SpreadsheetAppPtr m_app;
  bool m_shown = false;
};
