#pragma once
// The sheets of the full export, laid out from rows already read: the voucher
// forms, the three-column and monthly ledgers, the quantity and
// foreign-currency ledgers, the journals and the index sheet in front of a
// ledger workbook. Amounts go into the cells rounded to 2 decimals,
// quantities, prices and rates to 4, as the ledger windows show them.

#include <QHash>
#include <QList>
#include <QString>

#include "books/LedgerRows.h"
#include "spreadsheetio/ExportSettings.h"

namespace sheets {
class Workbook;
class Worksheet;
}  // namespace sheets

// ---------------------------------------------------------------- vouchers

struct ExportVoucherLine {
  QString year, month, day, pzh, pzh2, fjs;
  QString zgRen, jzRen, shRen, zdRen;
  QString zy, kjdm, kjkmmc, fzkmmc;
  double jfsl = 0, dfsl = 0, jfje = 0, dfje = 0;
};

struct ExportVoucher {
  QString year, month, pzh;
  double jfHJ = 0, dfHJ = 0;
  QList<ExportVoucherLine> lines;
};

struct VoucherSheetHead {
  QString unitName;
  QString title;  // the voucher title of cw.ini
  int zdLX = 0;   // 1: government accounting rules
};

// Lines of one voucher with equal day, budget number, attachments,
// signatures, entry text and account as one line with the summed amounts, no
// quantity and no item, ordered by the summed credit, then debit.
QList<ExportVoucherLine> MergeVoucherLines(const QList<ExportVoucherLine>& lines);

// "(i/k)": block i of the k blocks of a voucher of lineCount lines, the
// block starting at the 0-based line position first.
QString VoucherPageSuffix(int first, int lineCount, int linesPerBlock);
// "[预12]" for a government-rules set with Pzh2 on and a budget number not 0.
QString VoucherBudgetSuffix(const QString& pzh2, int zdLX, bool pzh2On);
// "记账：" + name padded and cut to 20 GBK bytes, then "审核：" + reviewer.
QString VoucherBookkeeperText(const QString& jzRen, const QString& shRen);

// Writes the vouchers as blocks of BlockRows_PZ rows on the sheet, with page
// breaks, the end marker and the sheet's formats. Vouchers without lines are
// passed over. Returns the number of blocks.
int WriteVoucherSheet(sheets::Worksheet* ws, const QList<ExportVoucher>& vouchers,
                      const VoucherSheetHead& head, const ExportSettings& s);

// ---------------------------------------------------------------- ledgers

struct LedgerSheetHead {
  QString unitName;
  QString code, name;  // the account
  int fx = 0;          // its normal side: 0 debit
  QString itemName;    // item sheets and journals
  QString itemUnit;    // dwmc of the item (quantity and foreign-currency sheets)
  int zdLX = 0;
};

// LedgerKind 0 general ledger, 1 account detail, 2 item detail.
void WriteThreeColumnSheet(sheets::Worksheet* ws, const QList<LedgerQueryRow>& rows,
                           const LedgerSheetHead& head, int ledgerKind, const ExportSettings& s);
// Only the opening, month-total and cumulative rows; the _ZZ settings.
void WriteMonthlyLedgerSheet(sheets::Worksheet* ws, const QList<LedgerQueryRow>& rows,
                             const LedgerSheetHead& head, const ExportSettings& s);
// ColumnKind 1 quantities, 2 foreign currency.
void WriteQuantityForeignSheet(sheets::Worksheet* ws, const QList<LedgerQueryRow>& rows,
                               const LedgerSheetHead& head, int columnKind, const ExportSettings& s);
// JournalKind: 0 holder account and local currency, 1 journal account and
// local currency, 2 holder and foreign currency, 3 journal and foreign.
void WriteJournalSheet(sheets::Worksheet* ws, const QList<LedgerQueryRow>& rows, const LedgerSheetHead& head,
                       int journalKind, const ExportSettings& s);
int JournalKindOf(int accountSx, int itemSx);

// The account line (B3) of each sheet as it was written, so that the index
// need not read back sheets the workbook has packed away to save memory.
using SheetTitles = QHash<const sheets::Worksheet*, QString>;

// Puts the index "本表导出的科目清单" in front of a workbook of more than
// three sheets, listing every sheet after it but the last. A sheet missing
// from titles is read.
void AddSubjectIndexSheet(sheets::Workbook* book, const SheetTitles& titles = {});
