#pragma once
// The run of the full export without its window: the file names, the check
// for files already there (before anything is written), the accounts and
// items used in the period with their counters, the four item exports over
// the ledger queries, and the report and cover copies. A workbook is built
// in memory and written once, through a temporary file renamed into place,
// so a failure leaves no file behind; a failure ends the set's remaining
// items and is listed in the final message.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "spreadsheetio/ExportSettings.h"

namespace sheets {
class Workbook;
}  // namespace sheets

struct ExportRequest {
  QString folder;  // ends with "/"
  QString year;    // the year field's text
  int firstMonth = 1, lastMonth = 12;
  bool vouchers = false;
  bool generalLedger = false;
  bool totalsOnly = true;  // 只导出月计累计数
  int mode = 4;            // detail-ledger mode 1..4
  bool detail[3] = {false, false, false};
  bool noFixedAssets = false;
  bool journals = false;
  bool reports = false;
  bool covers = false;
  bool replaceReports = false;  // the user agreed to replace report copies

  bool anyBook() const { return generalLedger || journals || detail[0] || detail[1] || detail[2]; }
  bool anyItem() const { return vouchers || reports || anyBook(); }
};

// The ztGL fields a set's export reads.
struct ExportSetInfo {
  QString dbName, name, unitName, beginYear, jzYear;
  int zdLX = 0;
  int id = 0;
};

// The item word of a detail-ledger box (mode 1..4, kind 1..3); empty where
// the window hides the box.
QString ExportFileName(int mode, int kind);
// The workbooks of a set in check order: 凭证, 总账, detail kinds 1-3, 日记账.
QStringList ExportItemWords(const ExportRequest& r);
// folder + set name + "_" + year + "_" + word + ".xlsx"; the set name passes
// SafeFileName, so the file stays in the folder.
QString ExportFilePath(const QString& folder, const QString& setName, const QString& year,
                       const QString& word);
// The first workbook of the run that is already there; empty when none.
QString FirstOldExportFile(const ExportRequest& r, const QStringList& setNames);
QString OldExportFileMessage(const QString& path);
// Two ticked sets whose workbooks would get one file name (names that differ
// only in characters a file name cannot hold, or equal names): the refusal
// naming both; empty when every set's files are its own.
QString CollidingSetsMessage(const ExportRequest& r, const QStringList& setNames);

// The month's report workbooks of a set that the run copies (file names).
QStringList ExportReportFiles(const QString& reportFolder, int setId, const QString& year, int firstMonth,
                              int lastMonth);
// The report copies of the sets that would replace a file in the folder.
QStringList ExistingReportCopies(const ExportRequest& r, const QList<ExportSetInfo>& sets,
                                 const QString& reportFolder);
// The cover templates and the names of their copies.
QList<std::pair<QString, QString>> ExportCovers();
// Copies the covers of templateFolder that the folder does not hold yet; a
// line for each cover neither there nor copied ("_报表_封面.xlsx：…" naming the
// template that is missing or the reason the copy failed).
QStringList CopyExportCovers(const QString& templateFolder, const QString& folder);
// "封面导出完毕！", or the covers that were not exported.
QString CoversDoneMessage(const QStringList& problems);

// One distinct (account, item) of the year and months.
struct UsedSubject {
  QString kjdm;
  qint64 fzdm1 = 0;
  int kjsx = 0, fzsx = 0;
};
struct UsedSubjects {
  QList<UsedSubject> rows;
  int rowCount = 0, accountCount = 0, auxRowCount = 0, qtyForeignRowCount = 0, journalRowCount = 0;
  QSet<QString> accounts;
  QSet<QString> pairs;  // kjdm + "|" + fzdm1
  bool hasAccount(const QString& code) const { return accounts.contains(code); }
  bool hasPair(const QString& code, qint64 item) const;
  bool hasPrefix(const QString& code) const;
};
UsedSubjects CountUsedSubjects(const QList<UsedSubject>& rows);

// Progress of a run, driven by the item exports.
struct ExportProgress {
  std::function<void(const QString&)> item;    // "凭证进程" …
  std::function<void(int)> itemRange;          // steps of the item
  std::function<void()> itemStep;              // one account or voucher done
  std::function<void(const QString&)> detail;  // "→…"
};

class ExportRun {
 public:
  ExportRun(const ExportRequest& request, const ExportSettings& settings, ExportProgress progress = {});

  // The voucher title and the line order key of cw.ini (PZOrder).
  void setVoucherTitle(const QString& title) { m_voucherTitle = title; }
  void setPzOrder(const QString& order) { m_pzOrder = order; }
  void setReportFolder(const QString& folder) { m_reportFolder = folder; }
  void setTemplateFolder(const QString& folder) { m_templateFolder = folder; }

  // Exports the ticked items of one set; what failed is in failures().
  void exportSet(const ExportSetInfo& set);
  // "set：item（reason）" lines; empty when all went through.
  const QStringList& failures() const { return m_failures; }
  void addFailure(const QString& set, const QString& what);
  // The workbooks written, in order.
  const QStringList& written() const { return m_written; }
  // "set：workbook（count）" lines for workbooks that reached MaxSheets and
  // left the rest of an account's item ledgers out.
  const QStringList& omitted() const { return m_omitted; }

  // A workbook stays within what spreadsheet programs open: once it holds
  // more sheets than this, further item ledgers are left out (and named).
  static inline int MaxSheets = 3000;

  // The item exports (also for tests); false after a failure noted.
  bool exportVouchers();
  bool exportGeneralLedger();
  bool exportDetailLedgers(int mode, int kind);
  bool exportJournals();
  bool copyReportFiles();
  bool copyCovers();
  bool loadUsedSubjects();
  const UsedSubjects& used() const { return m_used; }

 private:
  bool fail(const QString& word, const QString& reason);
  QString filePath(const QString& word) const;
  QString monthFilter() const;
  // Writes a finished workbook as the item's file and notes it; false after
  // a failure noted.
  bool saveBook(sheets::Workbook& book, const QString& word);

  ExportRequest m_request;
  ExportSettings m_settings;
  ExportProgress m_progress;
  QString m_voucherTitle, m_pzOrder = QStringLiteral("0"), m_reportFolder, m_templateFolder;
  ExportSetInfo m_set;
  UsedSubjects m_used;
  QStringList m_failures, m_written, m_omitted;
};

// The run's closing words: "导出完毕！", or the items that failed and the
// workbooks that left item ledgers out.
QString ExportDoneMessage(const QStringList& failures, const QStringList& omitted = {});
