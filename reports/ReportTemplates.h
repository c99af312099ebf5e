#pragma once
// The shipped report workbooks (the report-definition templates
// bbdy_zd<n>.xlsx and the quick-report workbooks 快捷表_…xlsx) are written as
// text in data/reports/ and made into workbooks at build time. A source
// names its published format and holds:
//
//   [statement BS51]                     a statement: its lines once
//   title = 资产负债表
//   code = 会小企01表
//   profit = 3103                        the accounts the profit and loss moves to
//   numbers = hidden                     a form without 行次: numbers key the totals only
//   sides = 资产, 负债和所有者权益         two sides side by side, or one
//   line = L | 货币资金 | 1 | B1001 + B1002 + B1012
//   line = L | 流动资产合计 | 15 | #1~9 + 14
//   check = assets | 30                   a figure the period end checks (below)
//
//   [workbook bbdy_zd51.xlsx]            a workbook: its sheets
//   system = 51
//   sheet = 资产负债表 | BS51 | 期末余额, 年初余额 | ?年月日()
//
//   [sheet 科目余额]                      a free sheet: cells as they stand
//   cell = A1 | ?单位()
//
// A line's figure is a sum of terms, each with its sign: B<code> the balance
// (B<code>> only the items above zero, B<code>< the items below zero as a
// positive amount), I<code> and E<code> the net movement of an income or an
// expense account (the side opposite its normal side netted, whatever it
// books in a voucher with a line on a profit account left out as its
// carry-forward), O<code> the opening balance of the column's period,
// OM<code> the opening of the first month the books hold in the column's
// period (in a set's start year the start month's), CI(<codes>) and CO(<codes>) the money flowing in from and
// out to those accounts, F(<from>,<to>) what moved from the credit of the first to the debit of the second.
// "#" starts a total over the line numbers of the statement ("~" a range), written as a spreadsheet formula.
// What each term fetches in a column follows the column's kind (期末余额, 本月金额, …): a sheet names a
// column "header:kind", or "header:kind:part" where a line's figure is split by ";" into parts, one for each
// column of that part (a figure without ";" serves every column; an empty part leaves its cell empty).
//
// A check names the lines whose figures the period end compares once the statement is filled
// (periodend/StatementChecks.h): "assets" and "equities" the two totals of a balance sheet, "money" the
// balance sheet's cash, "closingcash" a cash-flow statement's closing cash (equal to the money), "result"
// an income or surplus statement's result for its period, as lines added or taken away ("1 + 4 + 16"),
// equal to what the carry-forwards moved into the statement's profit accounts. A third field keeps a
// check to the columns of one part. The built sheet declares them in a hidden column right of the table,
// one marker cell on the row of each line a check reads (StatementMarkerText), so that the declaration
// moves with its row when rows are inserted, and a definition whose lines were edited away checks nothing.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace sheets {
class Workbook;
}

struct TemplateLine {
  int side = 0;  // 0 left (or the only side), 1 right
  QString label;
  QString number;  // 行次; may be empty
  QString figure;  // terms, "#" and a total, or empty
};

struct TemplateCheck {
  QString role;                      // assets, equities, money, closingcash, result
  QList<QPair<int, QString>> lines;  // sign, line number
  int part = 0;                      // the columns of that part only; 0 every column
};

struct TemplateStatement {
  QString id;
  QString title;
  QString code;
  QString profit;            // one or more accounts, by ","
  bool numbersShown = true;  // false: the numbers only key the totals
  QStringList sides;
  QList<TemplateLine> lines;
  QList<TemplateCheck> checks;
};

struct TemplateSheetRef {
  QString name;
  QString statement;  // a statement id, or a free sheet's id
  QStringList columns;
  QString period;  // the formula in the middle of the unit row
};

struct TemplateFreeSheet {
  QString id;
  QList<QPair<QString, QString>> cells;  // address, content
  QMap<int, double> widths;              // column → characters
};

struct TemplateWorkbook {
  QString file;
  int system = 0;  // the accounting system whose chart it reads; 0 for any
  QList<TemplateSheetRef> sheets;
};

struct TemplateSource {
  QMap<QString, TemplateStatement> statements;
  QMap<QString, TemplateFreeSheet> freeSheets;
  QList<TemplateWorkbook> workbooks;
};

// Reads a source into source (statements, sheets and workbooks add to what
// it holds); false with the line and the reason.
bool ParseTemplateSource(const QString& text, TemplateSource& source, QString* error);

// Where the lines of a statement lie on its sheet, by line number.
struct LineRows {
  QMap<QString, int> rowOf;  // line number → sheet row
  QMap<QString, int> sideOf;
};
// The report formula ("?" first) of a line's figure in a column, or for a
// total the spreadsheet formula ("=" first) over the rows of the lines it
// adds, each written "{side}row" for the caller to put the letter of that
// side's amount column in, or empty where the column shows no part of the
// figure; false with the reason for an unknown column, a
// term that cannot be read, a line number not in the statement or a formula
// longer than a cell takes.
bool TemplateFigureFormula(const TemplateStatement& statement, const TemplateLine& line,
                           const QString& column, const LineRows& rows, QString* formula, QString* error);

// Lays out a workbook of the source; false with the reason.
bool BuildTemplateWorkbook(const TemplateSource& source, const TemplateWorkbook& workbook,
                           sheets::Workbook& book, QString* error);

// The amount columns a sheet may name.
QStringList TemplateColumnNames();

// The roles a check may take.
QStringList TemplateCheckRoles();

// The marker of a statement sheet's checks: a cell text beginning with
// kStatementMarkerPrefix, entries by ";", each "role sign label amounts
// [profit]": sign "+" or "-", label the letter of the line's label column,
// amounts "letter:kind" by "," (the kind as TemplateColumnNames name it),
// profit the statement's profit accounts by "," (a result only).
inline constexpr char kStatementMarkerPrefix[] = "#核对 ";
struct StatementMarkerEntry {
  QString role;
  int sign = 1;
  int labelColumn = 0;
  QList<QPair<int, QString>> amounts;  // column, kind
  QStringList profit;
};
QString StatementMarkerText(const QList<StatementMarkerEntry>& entries);
// The entries of a marker text; false for any other text or a marker that
// does not read (a hand-edited one), which then declares nothing.
bool ReadStatementMarker(const QString& text, QList<StatementMarkerEntry>* entries);
