#pragma once
// TfrmSelect2: the item and entry-text picker. The caller hands it a
// database, a query and the names of the columns to show; the user narrows
// the list by typing part of a code, the pinyin initials, the Wubi keys or
// the name, and confirms a row. One instance lives in frmSelect2
// (foundation/widgets/SharedPickers.h) from its first use on; closing only hides it.
//
//   if (!frmSelect2) frmSelect2 = new TfrmSelect2;
//   Select2DbName = set.dbname;
//   Select2Sql = "SELECT * FROM fzkmGL_sx_1bh1kj";
//   Select2Param1 = QString::number(cls);
//   Select2Param2 = kjdm;
//   Select2Mode = "pzsr_fz";
//   Select2Picked = false;
//   frmSelect2->exec();
//   if (Select2Picked) … Select2DataSet->fieldByName("id").asInteger() …

#include <QStringList>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;

// Parameters, set by the caller before showing.
extern QString Select2DbName;
extern QString Select2Sql;     // e.g. "SELECT * FROM fzkmGL_sx_all"
extern QString Select2Param1;  // first query parameter; for item lists the auxiliary class
extern QString Select2Param2;
extern QString Select2CodeField;    // shown as 代码 and matched; empty: no code column
extern QString Select2PinyinField;  // "py"
extern QString Select2WubiField;    // "wb"
extern QString Select2NameField;    // "mc"
extern QString Select2AttrField;    // "sx1", shown as 属性; empty: hidden
extern QString Select2ClassField;   // "bh1", shown as 类别; empty: hidden
extern QString Select2Mode;         // "pzsr_zy", "pzsr_fz" or another tag
extern QString Select2SetName;
// Results.
extern bool Select2Picked;
extern DbQuery Select2DataSet;   // after a confirmation it stands on the chosen row
extern bool Select2ItemsEdited;  // the item window was used; voucher entry reads and clears it
// Remembered from the last confirmation.
extern QString Select2LastDbName;
extern QString Select2LastMode;
extern QString Select2LastClass;
extern QString Select2LastInput;
extern int Select2LastTopRow;
extern int Select2LastRow;

// The parameters a caller sets before showing the picker, in one go.
struct Select2Request {
  QString mode, setName, dbName, sql, param1, param2;
  QString codeField, pinyinField = QStringLiteral("py"), wubiField = QStringLiteral("wb"),
                     nameField = QStringLiteral("mc"), attrField, classField;
};
// Sets the Select2 parameters above from request and clears Select2Picked.
void SetSelect2Request(const Select2Request& request);

class TfrmSelect2 : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmSelect2(QWidget* parent = nullptr);
  ~TfrmSelect2() override;

  // Set while the guided demonstration runs: no first-use help.
  static bool DemoRunning;

  void btnConfirmClick();
  void btnCancelClick();
  void btnSetClick();
  void btnHelpClick();
  void setVisible(bool visible) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose() override;
  void txtInputChange();
  void txtInputEnter();
  void FillGrid();
  void ShowHelp(bool show, bool red);
  void DeleteCurrentText();
  bool InputKey(int key);
  bool GridKey(QKeyEvent* event);
  int FirstDataColumn() const;

  QLabel* lblInput = nullptr;
  QLineEdit* txtInput = nullptr;
  QLabel* lblHint = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPushButton* btnConfirm = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnSet = nullptr;
  QPushButton* btnHelp = nullptr;
  QLabel* lblCtrlDel = nullptr;
  QLabel* lblMemo = nullptr;

  QString m_imeSelectFz = QStringLiteral("0");  // [RunParams] IME_SelectFZ at creation
  bool m_firstKnown = true;                     // [First] First_select_fz existed at creation
  bool m_helpShown = false;
  bool m_selectOnActivate = false;
  QList<int> m_designWidths;  // the column widths as designed and fitted to the screen
  int m_smallHeight = 0;
};
