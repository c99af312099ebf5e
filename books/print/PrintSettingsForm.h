#pragma once
// What the voucher and book print settings windows share on screen: the
// paper group (paper, its height and width, orientation, the printer's
// dialog and its hint, the margins and the centring boxes) and the numeric
// edits that take digits only and check their range when left.

#include <QCheckBox>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QString>

#include "books/print/MyPrintUtils.h"
#include "foundation/MyIniFile.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// A digits edit of a settings window.
QLineEdit* PrintDigitsEdit(QWidget* parent, const char* name, int maxLength);
// The font list of a settings window.
QComboBox* PrintFontCombo(QWidget* parent, const char* name);
// The zoom list, "100" first, a drop-down list only.
QComboBox* PrintZoomCombo(QWidget* parent);

// Rows of caption, edit and unit in a grid from row on, the edits moved into
// the grid's widget; returns the next free row.
struct CaptionedEdit {
  QString caption;
  QLineEdit* edit;
  QString unit;
};
int AddCaptionedEdits(QGridLayout* grid, const QList<CaptionedEdit>& rows, int row = 0);

struct PaperControls {
  QGroupBox* Panel1 = nullptr;
  QLineEdit* edtPaper = nullptr;
  QLineEdit* edtHeight = nullptr;
  QLineEdit* edtWidth = nullptr;
  QLineEdit* edtOrient = nullptr;
  QPushButton* btnPrnAttr = nullptr;
  QLabel* lblPrnAttr = nullptr;
  QLineEdit* edtLeft = nullptr;
  QLineEdit* edtTop = nullptr;
  QCheckBox* chkCenter_W = nullptr;
  QCheckBox* chkCenter_H = nullptr;
};
// The window's layout: two columns of groups side by side, the note across
// under them, and a row of buttons: some at the left, the rest at the right.
void LayOutPrintSettings(QWidget* form, const QList<QWidget*>& left, const QList<QWidget*>& right,
                         QLabel* memo, const QList<QPushButton*>& leftButtons,
                         const QList<QPushButton*>& rightButtons);

// The paper group in Panel1 (grey), laid out; the centring boxes disable
// their margins while checked.
PaperControls BuildPaperControls(QWidget* form);
// The printer's own dialog (which printer, or a PDF file, its paper and
// orientation), then the paper it left shown in the group.
void RunPrinterSetup(QWidget* form, const PaperControls& paper);

// The paper group's fields of a window's values (PrintPZValues,
// PrintZBValues) into the group, and back.
template <typename Values>
void PutPaperValues(const PaperControls& c, const Values& v) {
  c.edtPaper->setText(v.paper);
  c.edtHeight->setText(v.height);
  c.edtWidth->setText(v.width);
  c.edtOrient->setText(v.orient);
  c.edtLeft->setText(v.left);
  c.edtTop->setText(v.top);
  c.chkCenter_W->setChecked(v.centerW);
  c.chkCenter_H->setChecked(v.centerH);
}
template <typename Values>
void TakePaperValues(const PaperControls& c, Values& v) {
  v.paper = c.edtPaper->text();
  v.height = c.edtHeight->text();
  v.width = c.edtWidth->text();
  v.orient = c.edtOrient->text();
  v.left = c.edtLeft->text();
  v.top = c.edtTop->text();
  v.centerW = c.chkCenter_W->isChecked();
  v.centerH = c.chkCenter_H->isChecked();
}

// With a saved cw.ini: the printer's page measured first (the printer, or
// the PDF file that stands for it, then takes the saved paper), the saved
// values read (read returns the saved orientation) and their paper set.
template <typename Values, typename Read>
void ReadSavedPaper(Values& v, const Read& read) {
  if (!IniFileExists(false)) return;
  v.height = QString::number(int(PhysicalPageSize(3, true)));
  v.width = QString::number(int(PhysicalPageSize(3, false)));
  const int orientation = read(IniFileName(), v);
  SetPaper(v.paper, orientation, 100, 100);
}

// Digits only in the edits, and on leaving an edit the check of its row; a
// failed check puts the focus back. The year edit takes exactly 4
// characters (caption "年").
class PrintEditChecks : public QObject {
 public:
  struct Range {
    const char* edit;
    const char16_t* caption;
    double low, high;
  };
  PrintEditChecks(QObject* parent, QList<Range> ranges);
  // Watches the edit; textDigits: the text filter's digits instead of the
  // number filter's.
  void watch(QLineEdit* edit, bool textDigits = false);
  void setYearEdit(QLineEdit* edit) { m_year = edit; }
  bool check(QLineEdit* edit) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<Range> m_ranges;
  QList<QLineEdit*> m_textDigits;
  QLineEdit* m_year = nullptr;
  bool m_checking = false;
};
