#pragma once
// TfrmLoginAdm: operator management. Lists the operators; adds, modifies and
// deletes them, and opens the rights editor. Every change is written at once.

#include <QPointer>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TfrmUserQX;

class TfrmLoginAdm : public FormDialog {
  Q_OBJECT

 public:
  enum class Mode { View, Add, Modify };

  explicit TfrmLoginAdm(QWidget* owner = nullptr);
  ~TfrmLoginAdm() override;

  Mode CurrentMode() const { return m_mode; }

  // The handlers, also driven by tests.
  void lstUsersClick();
  void btnAddClick();
  void btnModiClick();
  void btnDelClick();
  void btnCancelClick();
  void btnSaveClick();
  void btnQXClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormClose() override;
  void SetMode(Mode mode);
  void FillList();
  // Moves the query to the row of the list's current item; false when none is selected.
  bool LocateSelected();

  QLabel* pnlHeading = nullptr;
  QLabel* pnlUsers = nullptr;
  QLabel* pnlDetail = nullptr;
  QListWidget* lstUsers = nullptr;
  QLineEdit* edtBH = nullptr;
  QLineEdit* edtMC = nullptr;
  QLabel* lblMM1 = nullptr;
  QLabel* lblMM2 = nullptr;
  QLineEdit* edtMM1 = nullptr;
  QLineEdit* edtMM2 = nullptr;
  QCheckBox* chkIsAdm = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  QLabel* lblNote1 = nullptr;
  QLabel* lblNote2 = nullptr;
  QPushButton* btnQX = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDel = nullptr;
  QPushButton* btnModi = nullptr;
  QPushButton* btnClose = nullptr;

  DbQuery m_query;  // select bh,mc,xh,mm,IsAdmin from urGL order by bh
  Mode m_mode = Mode::View;
  int m_selectedRecNo = 0;  // the row the list's selection stands for
  QPointer<TfrmUserQX> m_rightsEditor;
};
