#pragma once
// The current-line labels of the voucher windows (the view TfrmDspPz and the
// entry TfrmPzSr, which derive from this): the line's account code and
// attribute; its quantities and unit prices, or its foreign amounts and
// rates; and, on a journal account, the counterpart and the bill's type and
// number.

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

struct LineInfo {
  QString kjdm;
  QString kjsx;           // the account's attribute
  QString fzsx;           // the item's attribute ("1": foreign currency)
  QString attributeTail;  // shown after the attribute's name
  QStringList figures;    // debit quantity, price, credit quantity, price
  QString counterpart, billType, billNumber;
};

class LineInfoLabels {
 public:
  QLabel* lblCurLn = nullptr;
  QLabel* lblKjdm = nullptr;
  QLabel* lblKjsx = nullptr;
  QLabel* lblJfsl = nullptr;
  QLabel* lblJfdj = nullptr;
  QLabel* lblDfsl = nullptr;
  QLabel* lblDfdj = nullptr;
  QLabel* lblRjz0 = nullptr;
  QLabel* lblRjz1 = nullptr;
  QLabel* lblRjz2 = nullptr;
  QLabel* lblRjz3 = nullptr;

  // Makes the labels on panel, named as above; lblCurLn shows caption.
  void CreateLineInfoLabels(QWidget* panel, const QString& caption);
  // Every label but lblCurLn.
  QList<QLabel*> LineDetailLabels() const;
  // Shows the line's code and attribute, the figures under their heads when
  // the account keeps quantities or the item a foreign currency, the journal
  // details on a journal account, and hides the labels that do not apply.
  void ShowLineInfo(const LineInfo& line);
};
