#pragma once
// What the voucher and book print settings windows share on screen: the
// paper group (paper, its height and width, orientation, the printer's
// dialog and its hint, the margins and the centring boxes) and the numeric
// edits that take digits only and check their range when left.

#include <QList>
#include <QObject>
#include <QString>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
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
