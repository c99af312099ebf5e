#pragma once
// The account-set filter popup under a window's 搜 button. While the user
// types part of a name, the calling window's own account-set list shrinks to
// the matching names (with its parallel lists lstYM0 and lstYM1, when it has
// them). The caller then finds the chosen set by its name (LocateAccountSet),
// since the list's indexes no longer match its dataset's rows.
//
//   FillAccountSetCombo(m_sets, cmbZT, true);
//   ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
//   if (cmbZT->count() > 0 && cmbZT->currentIndex() >= 0) cmbZTSelect();
//
// The caller's lists are found by name: the first of cmbZT (QComboBox),
// lstZT (QListWidget), chkLst or chkLstZT (QListWidget with check boxes).

#include <QPointer>

#include "foundation/widgets/FormKit.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

class TfrmZt_search : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmZt_search(QWidget* parent = nullptr);
  ~TfrmZt_search() override;

  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* edtZT_filter = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  // Everything the caller's lists held when the popup showed.
  QComboBox* cmbZT_bak = nullptr;
  QListWidget* lstYM0_bak = nullptr;
  QListWidget* lstYM1_bak = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void edtZT_filterChange();

  // The caller's lists, found when the popup shows.
  QPointer<QComboBox> m_combo;
  QPointer<QListWidget> m_list;
  bool m_checkList = false;
  QPointer<QListWidget> m_ym0;
  QPointer<QListWidget> m_ym1;
};

// The popup while it exists, and the window whose lists it filters.
extern TfrmZt_search* frmZt_search;
extern QPointer<QWidget> ZtSearchCaller;

// Creates the popup for Caller, places its top left corner at TopLeft
// (screen coordinates), shows it modally and frees it.
void ShowZtSearch(QWidget* Caller, const QPoint& TopLeft);
