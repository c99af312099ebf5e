#pragma once
// TfrmZtModi: an account set's descriptive data, the default set, and the
// order in which every list shows the sets.

#include <QList>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Flips after every use of either order button, for as long as the program runs.
extern bool CreationOrderAscending;

class TfrmZtModi : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmZtModi(QWidget* parent = nullptr);
  ~TfrmZtModi() override;

  bool HasAccountSets() const;
  void lstZTClick();
  // A drop of the chosen entry on the entry at row (-1: not on an entry).
  void lstZTDragDrop(int row);
  void btnSaveClick();
  void SortAccountSetsClick(int kind);
  void pnlZT_filterClick();

  QLabel* pnlZT = nullptr;
  QPushButton* pnlZT_filter = nullptr;
  QListWidget* lstZT = nullptr;
  QList<QLineEdit*> Edits;  // Edit0 .. Edit13
  QCheckBox* chkSetDefault = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnClose = nullptr;
  QPushButton* btnOrder1 = nullptr;
  QPushButton* btnOrder2 = nullptr;
  QLabel* Panel6 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void FormClose() override;
  void FillList(bool includePaused);
  void ChooseEntry(const QString& name);

  DbQuery m_sets;
  QString m_dbName;
  int m_id = 0;
  bool m_orderChanged = false;
  bool m_shown = false;
};
