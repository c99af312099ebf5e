#pragma once
// What the aging analysis computes without widgets: the age bands and their
// bounds, the counterpart balances of one level-1 account with the voucher
// lines that make them up (newest first, until the balance is explained),
// the write-off of lines that cancel each other, and the table of the lines
// left, summed into the bands. Amounts are summed in cents, so that the bands
// of a counterpart add up to its balance to the cent.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "analysis/AnalysisRows.h"

// ---------------------------------------------------------------- bands

// A row of the band table as typed: 起, 止 and the band's name.
struct AgingBandRow {
  QString from, to, name;
};
constexpr int AgingBandRows = 10;
// The ten rows of a new window: six bands, four empty rows.
QList<AgingBandRow> DefaultAgingBands();

// A band with its bounds: start is its most recent month, end its oldest.
struct AgingBand {
  QString name;
  QString startYear, startMonth, endYear, endMonth;  // as the band table shows them
  int start = 0, end = 0;                            // month indexes (year * 12 + month - 1)
};
// The bands of the table's rows for the balance month (year, month; the
// fields' texts shown on the first band). False with the refusal in message
// when fewer than two rows are used or the rows do not follow each other
// (a 起 or 止 that is no whole number counts as not following).
bool AgingBands(const QList<AgingBandRow>& rows, int year, int month, const QString& yearText,
                const QString& monthText, QList<AgingBand>* bands, QString* message);

// The tolerance typed (at most 2 decimals) in cents; false for text that is
// no number (a lone sign or point).
bool ParseAgingTolerance(const QString& text, Units* cents);
// Whether an amount lies within the tolerance (both in cents).
inline bool AgingWithin(Units amount, Units tolerance) { return amount >= -tolerance && amount <= tolerance; }

// ---------------------------------------------------------------- loading

// One counterpart's balance at the balance month (JDY_YM_Kmfz6).
struct AgingCounterpart {
  QString kjdm, kjkmmc, fzdm1, fzkmmc;
  Units balance = 0;
  // The leaf's normal side (0 debit, 1 credit), on which its balance is
  // given; -1: the level-1 account's.
  int side = -1;
};
// One voucher line of the account.
struct AgingLine {
  int year = 0, month = 0, day = 0;
  QString pzh, zy;
  Units debit = 0, credit = 0;
};

// The counterparts of the level-1 account code with a balance, and every
// counterpart's lines up to the balance month, newest first, cut where the
// balance is explained within the tolerance. The lines are those of the
// counterpart's own leaf account and item (a line without an item counts as
// item 0). False when a statement cannot be opened (its message shown).
struct AgingData {
  QList<AgingCounterpart> counterparts;  // the ones outside the tolerance, in the query's order
  QList<QList<AgingLine>> lines;         // per counterpart, the lines listed
};
bool LoadAgingData(const QString& dbName, const QString& code, int year, int month, bool creditSide,
                   Units tolerance, AgingData* data);

// The rows of JDY_YM_Kmfz6 with a balance (jeYE<>0) of the codes from code
// to code + "z" at the month, in the query's order, read straight from the
// year's lines and openings, the chart and the items: per leaf account and
// item its balance on the leaf's side (a code the chart lacks, or without a
// side, credit-side), one row per opening row of the year; an item left
// empty joins nothing and has no balance; the leaf's full name as
// kjkmEndALL gives it. A chart in which a leaf's code begins with two codes
// of one level has the set's own query read (it names such a leaf once per
// pair). False when they cannot be read (the message shown).
bool ReadAgingBalances(const QString& dbName, const QString& code, int year, int month,
                       QList<AgingCounterpart>* counterparts);

// ---------------------------------------------------------------- the write-off grids

// Columns of the two write-off grids.
enum AgingCol {
  AgNo = 0,
  AgCode = 1,
  AgAccount = 2,
  AgItemId = 3,
  AgItem = 4,
  AgYear = 5,
  AgMonth = 6,
  AgDay = 7,
  AgVoucher = 8,
  AgText = 9,
  AgDebit = 10,
  AgCredit = 11,
  AgBalance = 12,
  AgIsBalance = 13,
  AgMark = 14,
  AgEffect = 15,
  AgColumns = 20
};
QStringList AgingWriteOffTitles();

// What the bands' table reads of a row of the upper grid, kept beside its
// texts so that no amount is read back from them: the row's effect on the
// balance (column 15, a balance row's balance) and its month index
// (year * 12 + month - 1 of columns 5 and 6; a balance row's: the balance
// month's).
struct AgingFigures {
  Units effect = 0;
  int month = 0;
};

// The rows of the upper grid (below its heading): per counterpart its
// balance row, then its lines, each with the balance still to explain.
// Counterparts within the tolerance are left out; a counterpart's lines stop
// once the balance still to explain lies within it. Each balance is explained
// on its own leaf's side (creditSide where the counterpart gives none). With
// figures, each row's figures in the same order.
QList<QStringList> AgingWriteOffRows(const AgingData& data, bool creditSide, Units tolerance,
                                     const QString& yearText, const QString& monthText,
                                     QList<AgingFigures>* figures = nullptr);

// A counterpart's run: its balance row and the last of its lines (data row indexes).
struct AgingRun {
  int balance = 0, last = 0;
};
QList<AgingRun> AgingRuns(const QList<QStringList>& rows);
// The run holding row; {-1, -1} outside every run.
AgingRun AgingRunOf(const QList<QStringList>& rows, int row);

// The automatic write-off: in each run of at least two lines, every line
// not yet written off takes the first line from it on that cancels its
// debit, then its credit (equal texts on the other side, or the negated
// text on the same side). The rows written off are marked in off and
// returned in the order they go to the lower grid.
QList<int> AgingAutoWriteOff(const QList<QStringList>& rows, QList<bool>* off);

// The manual selection's expression and difference over the marked rows in
// grid order: "-300 + 100 + 200", 0.
struct AgingSelection {
  QString expression;
  Units difference = 0;
};
AgingSelection AgingSelectionOf(const QList<QStringList>& rows, const QList<int>& marked);

// A written-off row as the lower grid holds it: columns 1 to 19 of row, the
// account and item names from its run's balance row.
QStringList AgingWrittenOffRow(const QStringList& row, const QStringList& balanceRow);

// ---------------------------------------------------------------- the analysis

constexpr int AgingTableColumns = 21;
constexpr int AgingFirstBandCol = 8;
// The table (row 0 the heading, then one row per run, the total row last)
// of the lines not written off, each in the band of its month; a run's
// balance not made up by its lines (beyond the tolerance) counts in the
// oldest band, so that the bands add up to the balance. With net, a
// row of a balance not below 0 whose newest band is not below 0 has its
// negative bands taken against the newer ones. figures: those of rows.
QList<QStringList> AgingTable(const QList<QStringList>& rows, const QList<AgingFigures>& figures,
                              const QList<bool>& off, const QList<AgingBand>& bands, bool net,
                              Units tolerance);
// The netting of one row's band amounts (newest first; empty cells without
// one), in place.
void AgingNetBands(std::vector<std::optional<Units>>* cells);

// "<set>_<code padded to 10><name>_账龄分析_<y>年<m>月.xlsx" without blanks.
QString AgingExportName(const QString& setName, const QString& accountEntry, const QString& year,
                        const QString& month);
