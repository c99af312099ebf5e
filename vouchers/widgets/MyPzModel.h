#pragma once
// TfrmPzModel: voucher templates. In save mode the voucher shown in the
// entry window is stored as a new template; in call-out mode a template's
// lines are previewed and put into the entry grid. Both list, filter,
// preview and delete templates. The writes are in vouchers/PzModel.h.
//
// The voucher entry window's shortcut menu calls RunVoucherTemplates.

#include <QList>
#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"
#include "vouchers/PzModel.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;
class StringGrid;
class TfrmPzSr;

// Set before the window is shown.
extern QString PzModelDb;
extern int PzModelCallOut;  // 0 save, 1 call out
extern QPointer<TfrmPzSr> PzModelEntry;
// 1 after a template was saved or called out, else 0.
extern int PzModelDone;

class TfrmPzModel : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzModel(QWidget* parent = nullptr);
  ~TfrmPzModel() override;

  QFrame* Panel0 = nullptr;
  QLineEdit* edtMC = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnCancel0 = nullptr;
  QFrame* Panel1 = nullptr;
  QListWidget* lstMC = nullptr;
  QLineEdit* edtFilter = nullptr;
  QPushButton* btnGet = nullptr;
  QPushButton* btnDel = nullptr;
  QPushButton* btnCancel1 = nullptr;
  QCheckBox* chkCallOut_ZY = nullptr;
  QCheckBox* chkCallOut_JE = nullptr;
  StringGrid* StringGrid1 = nullptr;

  void lstMCClick();
  void lstMCDblClick();
  void btnGetClick();
  void btnAddClick();
  void btnDelClick();
  void edtFilterChange();
  void btnCancel0Click();
  void btnCancel1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void BuildPreviewGrid();
  void FillList(const QList<pzmodel::Template>& templates);
  void ClearPreview();
  void ShowTemplateLines();
  int SelectedNumber() const;

  QList<pzmodel::Template> m_templates;
};

extern QPointer<TfrmPzModel> frmPzModel;

// The shortcut items 将当前凭证存为模板 (mode 0, browse state) and 调出模板凭证
// (mode 1, adding or modifying): hands the entry window's set and, in save
// mode, line 1's entry text to the window and shows it. The window of save
// mode stays with the entry window; that of call-out mode is freed.
void RunVoucherTemplates(TfrmPzSr* entry, int mode);
