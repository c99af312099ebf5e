#pragma once
// TfrmJcKjFzFilt: reserves chosen auxiliary items to one account (their
// flMC holds its code) or frees them again. The chart screen fills the
// account list (EditReservedItems) and shows the dialog modally.

#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class TfrmJcKjFzFilt : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmJcKjFzFilt(QWidget* parent = nullptr);
  ~TfrmJcKjFzFilt() override;

  // Adds an account entry (code padded to 20 characters, then the name)
  // carrying the account's attribute.
  void AddAccount(const QString& code, const QString& name, int attribute);
  void ClearAccounts();
  void ClearItems();

  void cmbKjkmSelect();
  void btnAllClick();
  void btnNoneClick();
  void btnInvertClick();
  void btnYESClick();
  void btnCloseClick();

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cmbKjkm = nullptr;
  QLabel* lblFzLB = nullptr;
  QListWidget* chkLstFzkm = nullptr;
  QPushButton* btnAll = nullptr;
  QPushButton* btnNone = nullptr;
  QPushButton* btnInvert = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  void FormClose() override;

 private:
  DbQuery m_items;
  int m_attribute = 0;
};

extern TfrmJcKjFzFilt* frmJcKjFzFilt;
// The chosen account's code and attribute.
extern QString ReservedItemsAccount;
extern int ReservedItemsAttribute;
// True when the dialog closed with 保存; ReservedItemsChanged counts the
// items whose reservation changed then.
extern bool ReservedItemsSaved;
extern int ReservedItemsChanged;
