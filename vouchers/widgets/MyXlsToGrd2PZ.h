#pragma once
// TfrmXlsToGrd2PZ: voucher lines for one account with an auxiliary
// attribute, taken from a block of a workbook: each selected row names an
// item and gives its amount, or its quantity with an amount or a price. The
// voucher entry window opens it from its shortcut menu while a voucher is
// added or modified, on the line of that account:
//
//   RunXlsRangeIntoVoucher(this);
//
// The window stays open for further ranges; each fill puts its lines into
// the entry grid after the lines already there. What is checked and built
// lives in vouchers/XlsToGrd2PZ.h.

#include <QString>
#include <QStringList>

#include "foundation/widgets/FormKit.h"
#include "vouchers/XlsToGrd2PZ.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class RadioGroup;
class SheetRangeGrid;
class TfrmPzSr;

class TfrmXlsToGrd2PZ;
extern TfrmXlsToGrd2PZ* frmXlsToGrd2PZ;
// Set by the entry window before showing: its set and the current line.
extern QString XlsToGrd2PZDbName;
extern QString XlsToGrd2PZEntryText;
extern QString XlsToGrd2PZAccountCode;
extern QString XlsToGrd2PZAccountName;
extern int XlsToGrd2PZAttribute;
// Result of a showing: items were added to the set.
extern bool XlsToGrd2PZAddedItems;

// Item 26 of the entry window's shortcut menu: the checks of the current
// line, the window shown modally and freed, the item cache reloaded when
// items were added.
void RunXlsRangeIntoVoucher(TfrmPzSr* entry);

class TfrmXlsToGrd2PZ : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmXlsToGrd2PZ(TfrmPzSr* entry, QWidget* parent = nullptr);
  ~TfrmXlsToGrd2PZ() override;

  QPlainTextEdit* Memo1 = nullptr;
  RadioGroup* rdoGrpFX = nullptr;
  QCheckBox* chkAutoAddFz = nullptr;
  QCheckBox* chkSLDJ = nullptr;
  QPushButton* btnOpenXLS = nullptr;
  QLabel* lblXLS = nullptr;
  SheetRangeGrid* StringGrid1 = nullptr;
  QLabel* lblSelect = nullptr;
  QPushButton* btnFill = nullptr;
  QPushButton* btnClose = nullptr;

  void btnOpenXLSClick();
  void btnFillClick();
  void chkAutoAddFzClick();

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void markSelection();
  // Writes the lines into the entry grid after what is there and moves its
  // cursor to the row after them.
  void putLines(const QList<pzsr::Line>& lines);
  RangePzParams params() const;

  TfrmPzSr* m_entry;
  RangePzItems m_items;
  int m_seedRow = 0;       // the entry grid's current row when shown
  QStringList m_lineTail;  // its columns 21-24
  bool m_fitted = false;
};
