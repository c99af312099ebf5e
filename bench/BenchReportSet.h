#pragma once
// A set of system 51 with the shipped definitions (chart, report definition
// bbdy_zd51.xlsx, automatic vouchers), as the wizard makes one, with
// generated vouchers; and the report fill's yardstick on it: one SQLite
// statement on the set's own file and indexes (the voucher lines and opening
// rows grouped per account and item), with the lines' figures then summed
// from the template's terms in a plain pass; and for the cash-flow statement
// one more (the lines of the vouchers with a money line grouped per voucher
// and account), each voucher's money shared out over its counter-accounts
// in a plain pass.

#include <sqlite3.h>

#include <QHash>
#include <QString>

#include "reports/ReportTemplates.h"

namespace sheets {
class Worksheet;
}

// Aborts with SQLite's message unless rc is a success.
void check(int rc, sqlite3* db);

// Balanced opening balances and `lines` voucher lines over the twelve months of 2026
// in the set's file: vouchers of two to four lines (more in a set too large
// for short voucher numbers), four in ten with a money line; accounts with units (sx 7) carry one of forty
// units. The profit accounts take no lines, so no line is a transfer of profit.
void Generate(const QString& path, int lines);

// The yardstick's rows: per account and item, the opening of the year and
// the month's and the year's debits and credits to the month.
struct Row {
  int fx = 0;
  long double nc = 0, md = 0, mc = 0, cd = 0, cc = 0;
  long double balance() const { return fx == 0 ? nc + cd - cc : nc - cd + cc; }
};
using Rows = QHash<QString, QHash<int, Row>>;
Rows RunFloor(sqlite3* h, int year, int month);

// The cash yardstick's rows: per account the cents of money it drew in
// (by its credits) and out (by its debits), of the month and of the year to
// the month. Each voucher with a line of a money account (kjkmGL.hb) shares
// its money debits over its credits and its money credits over its debits
// in proportion, in whole cents, the cents left over going to the largest
// remainders (the first account in code order on a tie); what the money
// lines draw of each other is rounded once, half up.
struct CashShares {
  qint64 monthIn = 0, monthOut = 0, yearIn = 0, yearOut = 0;
};
using CashRows = QHash<QString, CashShares>;
CashRows RunCashFloor(sqlite3* h, int year, int month);

// A term's figure ("B1001", "I5001", "B1122>", "OM1001", "CI(1122,2203)")
// in a column from the rows.
long double Term(const Rows& rows, const CashRows& cash, const QString& term, const QString& column);

// Every line of a statement in a column, totals included, in cents.
QHash<QString, qint64> FloorLines(const TemplateStatement& st, const Rows& rows, const CashRows& cash,
                                  const QString& column);

// The filled figures of a statement sheet by line number and amount header.
QHash<QString, qint64> FilledLines(sheets::Worksheet* ws, const QString& column);

// The small-enterprise template source (data/reports/小企业会计准则.txt).
bool ReadTemplateSource(TemplateSource& source);

// The yardstick's figures of the balance sheet, the income statement and
// the cash-flow statement (both columns each), as the fill needs them.
void FloorStatements(const TemplateSource& source, const Rows& rows, const CashRows& cash);

// Compares the balance sheet, the cash-flow statement and, when asked, the
// income statement of the workbook with the yardstick's rows to the cent (a
// line each that differs on stderr), and the cash-flow statement's closing
// line with the money accounts' balance; figures counts the figures
// compared. True when all agree. (The yardstick's income statement takes
// every line; after a carry-forward to the profit account it no longer
// gives the statement's figures.)
bool SameFigures(const QString& workbook, const TemplateSource& source, const Rows& rows,
                 const CashRows& cashRows, bool incomeStatement, int* figures, QString* cash);
