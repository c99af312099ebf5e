#pragma once
// What the generators of the automatic-voucher classes share: the month's
// run (the context, the last voucher number, the chart and the items), the
// line of a voucher before it is booked, and the generator of each class.
// A generator collects one voucher's lines and hands them to Book, which
// numbers and writes a voucher only when it has lines and balances, so that
// every number is one voucher's. Database errors arrive as jetdb::Error.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "foundation/ChartLeaves.h"
#include "periodend/AutoVoucherDefs.h"
#include "periodend/PeriodEndContext.h"

namespace jetdb {
class Dataset;
}

// One line of a generated voucher. Amounts are rounded to the cent and
// quantities and prices to 4 decimals when it is written.
struct AutoVoucherLine {
  int xh = 0;  // XhInPzh; several lines may share one
  QString zy;
  QString kjdm;
  qint64 fzdm1 = 0;
  int kjsx = 0;
  int fzsx = 0;
  double jfsl = 0, jfdj = 0, jfje = 0;
  double dfsl = 0, dfdj = 0, dfje = 0;
  bool adjustment = false;  // bz "1": an amount-only line of a quantity-carrying account
  QString source;           // the item that gave the line, named when it is refused
};

// Appends one line to the lines dataset (a select of pzGL) and posts it:
// the month, its last day, the voucher number, the definition's attachment
// count, the signatures of the set and the operator as preparer.
void AppendAutoVoucherLine(jetdb::Dataset& lines, const PeriodEndContext& pe, int day, int pzh, int fjs,
                           const AutoVoucherLine& line);

// A formula of a custom line: "?" and an expression of the report formula
// language, evaluated in the context; a text without "?" is 0. error is set
// when the formula fails, names a sequence, is too long or gives no number.
double EvalAutoVoucherFormula(FormulaContext* formulas, const QString& text, bool& error);

// A tax entry's amount: the fetch mode over the listed codes (CW of the
// context month), added up.
double FetchModeAmount(FormulaContext& formulas, const QString& codeList, int fetchMode);
// The calculation mode with the parameters p1 … p5 and rates r1 … r5.
double ApplyCalcMode(int mode, double x, const double p[5], const double r[5]);
// Whether the condition mode holds for the amount a with m and n.
bool TaxConditionHolds(int mode, double a, double m, double n);
// The rounding of num_roundTo.
double RoundTaxAmount(double r, int roundTo);

struct ChartEntry {
  QString dm;
  QString mc;
  int sx = 0;
  int fx = 0;
  bool mj = false;
};
struct ItemEntry {
  int bh = 0;
  int sx = 0;
  QString mc;
};

class AutoVoucherRun {
 public:
  AutoVoucherRun(PeriodEndContext& pe, int last);
  ~AutoVoucherRun();

  PeriodEndContext& pe;
  const int day;  // the month's last day

  int lastNumber() const { return m_last; }

  // A statement on the set's connection with its parameters bound.
  std::unique_ptr<jetdb::Dataset> Open(const QString& sql, const QStringList& params = {});

  // The chart and the items, read once per month (the run writes neither).
  const ChartEntry* Account(const QString& code);
  const ItemEntry* Item(qint64 id);
  // The attribute of a leaf account, 0 when the code is none.
  int LeafAttribute(const QString& code);
  // The leaf accounts with the attribute, in the order of the chart's rows.
  QList<ChartEntry> LeavesWithAttribute(int sx);
  // The chart as the shared leaf test sees it.
  const ChartLeaves& Leaves();

  // Writes the lines as the next voucher when there are any, every one is
  // on a leaf of the chart and their debits equal their credits to the
  // cent. Otherwise nothing is written and the memo tells it with a ▲
  // under the definition's summary, naming each account refused and the
  // item that gave its line; the month is not counted closed.
  enum class Booked { Empty, Refused, Unbalanced, Written };
  Booked Book(const QList<AutoVoucherLine>& lines, int fjs, const QString& zy0);

 private:
  void LoadChart();
  int m_last;
  std::unique_ptr<jetdb::Dataset> m_lines;
  bool m_chartLoaded = false;
  QList<ChartEntry> m_chart;
  QHash<QString, int> m_chartIndex;  // code in upper case -> m_chart
  QHash<qint64, ItemEntry> m_items;
  ChartLeaves m_leaves;
};

// The generators. Each books what it generates through run.Book and
// reports into the memo.
void GenCustomAutoVoucher(AutoVoucherRun& run, const AutoVoucherHead& head,
                          const QList<AutoVoucherDetail>& lines);
void GenCarryForwardByBalance(AutoVoucherRun& run, const AutoVoucherHead& head,
                              const QList<AutoVoucherDetail>& lines);
void GenCarryForwardByMovement(AutoVoucherRun& run, const AutoVoucherHead& head,
                               const QList<AutoVoucherDetail>& lines);
void GenOffsetVoucher(AutoVoucherRun& run, const AutoVoucherHead& head);
// Sales cost reads the sales on its income account and the stock on its
// goods account together with what lies under them; heads are all the set's
// definitions, so that each sale and each stock code is read by one of them.
void GenSalesCostVoucher(AutoVoucherRun& run, const AutoVoucherHead& head,
                         const QList<AutoVoucherHead>& heads);
void GenDepreciationVoucher(AutoVoucherRun& run, const AutoVoucherHead& head);
void GenAmortisationVoucher(AutoVoucherRun& run, const AutoVoucherHead& head);
void GenTaxVoucher(AutoVoucherRun& run, const AutoVoucherHead& head,
                   const QList<AutoVoucherTaxEntry>& entries);

// The codes a carry-forward lists, and the range of codes they lie in for
// the balance queries' account parameters ("0" to "z" when they are not
// plain ASCII codes).
struct CodeRange {
  QString from = QStringLiteral("0");
  QString to = QStringLiteral("z");
};
CodeRange RangeOfCodes(const QStringList& codes);
