// Reading the binary .xls format: the helper program reads the file (see
// platform/sheets/xls) and hands over sheet names and cell values, formula
// results as values. Cells under a date or time format get one of three
// date-time formats with the number kept whole; widths, heights and other
// formats of the file are not read.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/WorkbookData.h"
#include "platform/sheets/XlsReader.h"
#include "platform/sheets/xls/XlsPipe.h"

namespace sheets {

namespace {

// Files over 1 GiB are refused before the helper is started.
constexpr qint64 kMaxXlsFileBytes = qint64(1) << 30;

// Set by setXlsReaderFolder; while it is empty, the application's folder is used.
QString g_readerFolder;
// Called on each round of waiting with the milliseconds waited; returning false cancels the read.
XlsWaitHook g_waitHook;

// Whether a date-time code shows a time of day (hours, seconds or AM/PM).
bool hasTimePart(const QString& code) {
  // Quoted text is skipped. A backslash, underscore or asterisk skips the character after it. A
  // bracketed [h], [m] or [s] is elapsed time. Otherwise h, s or AM/PM mark a time, and a lone m
  // does not, so "yyyy-mm-dd" gives false and "mm:ss" gives true.
  bool quoted = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u'"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'[') {
      const qsizetype end = code.indexOf(u']', i);
      // A bracket that is never closed gives false.
      if (end < 0) return false;
      const QChar first = i + 1 < end ? code[i + 1].toLower() : QChar();
      if (first == u'h' || first == u'm' || first == u's') return true;
      i = end;
    } else if (c.toLower() == u'h' || c.toLower() == u's' ||
               code.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0 ||
               code.mid(i, 5) == QStringLiteral("上午/下午")) {
      return true;
    }
  }
  return false;
}

}  // namespace

void setXlsReaderFolder(const QString& folder) { g_readerFolder = folder; }

XlsWaitHook setXlsWaitHook(XlsWaitHook hook) { return std::exchange(g_waitHook, std::move(hook)); }

QString xlsEncryptedWorkbookReason() { return QStringLiteral("is an encrypted workbook package"); }

QString xlsCancelledText() { return QStringLiteral("the reading of the .xls file was cancelled"); }

QString xlsReaderProgram() {
  const QString folder = !g_readerFolder.isEmpty()      ? g_readerFolder
                         : QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QString();
  return folder + QStringLiteral("/ledgerly-xlsreader");
}

// Runs the helper on the file under memory, CPU and output limits, gathers its standard output and
// decodes it into book. On any failure book is empty and error ends with the file name.
bool readXlsFile(const QString& file, const XlsLimits& limits, XlsBook& book, QString* error) {
  auto failed = [&](const QString& message) {
    book = XlsBook();
    if (error) *error = message;
    return false;
  };
  const QFileInfo info(file);
  if (!info.isFile()) return failed(QStringLiteral("no such file: ") + file);
  if (info.size() > kMaxXlsFileBytes) return failed(QStringLiteral("the .xls file is too large: ") + file);
  const QString program = xlsReaderProgram();
  if (!QFileInfo(program).isExecutable())
    return failed(QStringLiteral("the .xls reader program is missing: ") + program);

  // What the helper may use: its own few megabytes and what the largest file
  // content can cost, many times over; output alike.
  const qint64 memory = limits.memoryBytes > 0 ? limits.memoryBytes : (qint64(512) << 20) + 32 * info.size();
  const qint64 maxOutput = 16 * info.size() + (qint64(1) << 20);
  // The same number of seconds (at least 1) serves as the CPU limit and as the wall-clock
  // deadline.
  const int seconds = std::max(1, limits.seconds);

  QProcess p;
  p.setProgram(program);
  p.setArguments({info.absoluteFilePath()});
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  // Runs in the child before the helper starts. It caps the address space, caps CPU time (the soft
  // limit signals, the hard one a second later ends the process) and allows no core file.
  p.setChildProcessModifier([memory, seconds] {
    rlimit r;
    r.rlim_cur = r.rlim_max = rlim_t(memory);
    setrlimit(RLIMIT_AS, &r);
    r.rlim_cur = rlim_t(seconds);
    r.rlim_max = rlim_t(seconds) + 1;
    setrlimit(RLIMIT_CPU, &r);
    r.rlim_cur = r.rlim_max = 0;
    setrlimit(RLIMIT_CORE, &r);
  });
  p.start(QIODevice::ReadOnly);
  if (!p.waitForStarted(10000))
    return failed(QStringLiteral("the .xls reader program cannot be started: ") + program);

  QByteArray out;
  // The wall-clock deadline also stops a helper that blocks without using CPU, which the CPU limit
  // would not catch.
  const QDeadlineTimer deadline{std::chrono::seconds(seconds)};
  QElapsedTimer waited;
  waited.start();
  bool timedOut = false, tooMuch = false, cancelled = false;
  while (p.state() != QProcess::NotRunning) {
    if (deadline.hasExpired()) {
      timedOut = true;
      break;
    }
    if (g_waitHook && !g_waitHook(int(std::min<qint64>(waited.elapsed(), INT_MAX)))) {
      cancelled = true;
      break;
    }
    // Each round waits at most 200 ms, so the hook and the deadline are checked often. If no data
    // came and the helper still runs, it waits for the exit instead.
    const int wait = int(std::min<qint64>(deadline.remainingTime(), 200));
    if (!p.waitForReadyRead(wait) && p.state() != QProcess::NotRunning) p.waitForFinished(wait);
    out += p.readAllStandardOutput();
    // Output is checked every round, so a helper that writes without end is killed before the
    // buffer grows far.
    if (out.size() > maxOutput) {
      tooMuch = true;
      break;
    }
  }
  // The helper is killed and reaped before returning, whichever limit ended the wait.
  if (timedOut || tooMuch || cancelled) {
    p.kill();
    p.waitForFinished(5000);
    if (cancelled) return failed(xlsCancelledText() + QStringLiteral(": ") + file);
    if (timedOut) return failed(QStringLiteral("the .xls file takes too long to read: ") + file);
    return failed(QStringLiteral("the .xls file cannot be read (the reader's answer is too long): ") + file);
  }
  // Collects what the helper wrote between the last read and its exit.
  out += p.readAllStandardOutput();
  if (out.size() > maxOutput)
    return failed(QStringLiteral("the .xls file cannot be read (the reader's answer is too long): ") + file);

  QString reason;
  // Decoding comes before the exit checks, so the reason from an 'E' record is kept. A complete
  // answer with a nonzero exit code gets the generic phrase.
  const bool decoded = decodeXlsOutput(out, book, &reason);
  if (p.exitStatus() != QProcess::NormalExit)  // a signal: a fault, or the CPU limit
    return failed(
        QStringLiteral("the .xls file cannot be read (the reader stopped, out of memory or time): ") + file);
  if (decoded && p.exitCode() == 0) return true;
  if (decoded) reason = QStringLiteral("cannot be read");
  // Recognised by the exact text that failureText returns for an encrypted package.
  if (reason == xlsEncryptedWorkbookReason())
    return failed(QStringLiteral("the workbook is protected by a password: ") + file);
  return failed(QStringLiteral("the .xls file ") + reason + QStringLiteral(": ") + file);
}

// Reads with the default limits, then rebuilds the workbook with one sheet for each sheet of the
// answer, in order. Only values and date-time styles are set, then the state is reset as for a
// freshly opened file.
bool WorkbookData::openXls(const QString& file) {
  XlsBook book;
  if (!readXlsFile(file, XlsLimits(), book, &error)) return false;
  if (book.sheets.empty()) {
    error = QStringLiteral("the .xls file holds no sheets: ") + file;
    return false;
  }
  createNew(0);
  StyleChange dateChange, timeChange, dateTimeChange;
  dateChange.numberFormat = QStringLiteral("yyyy-mm-dd");
  timeChange.numberFormat = QStringLiteral("hh:mm:ss");
  dateTimeChange.numberFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
  // The date-time style each number format of the file gets (0: none).
  QHash<int, int> styleOf;
  // Cached per format id. The file's own code comes first, else the built-in code for the id.
  // Style 0 leaves the cell's format unchanged.
  auto styleFor = [&](int id) {
    auto it = styleOf.constFind(id);
    if (it != styleOf.constEnd()) return *it;
    const QString code = book.formats.value(id, builtinNumberFormat(id));
    int style = 0;
    if (!code.isEmpty() && isDateTimeFormat(code)) {
      const bool date = hasDatePart(code), time = hasTimePart(code);
      // Both parts give the date-time style and a date alone the date style; any other date-time
      // code gets the time style.
      style = styles.derive(0, date && time ? dateTimeChange : date ? dateChange : timeChange);
    }
    styleOf.insert(id, style);
    return style;
  };
  // A 1904 file counts its dates from 1904; the engine counts from 1900.
  const double dateShift = book.date1904 ? 1462 : 0;

  for (size_t i = 0; i < book.sheets.size(); ++i) {
    const XlsSheet& sheet = book.sheets[i];
    insertSheet(int(i), sheet.name);
    SheetModel* m = sheets[i]->model.get();
    for (const XlsCell& c : sheet.cells) {
      Value value;
      int style = 0;
      switch (xls::CellKind(c.kind)) {
        case xls::CellKind::Number: {
          double v;
          std::memcpy(&v, &c.payload, 8);
          // Infinite and NaN numbers become "#NUM!" and get no style.
          if (!std::isfinite(v)) {
            value = Value::error(QStringLiteral("#NUM!"));
            break;
          }
          style = styleFor(c.format);
          // Only numbers given a date-time style are shifted. Example: in a 1904 file, serial 0
          // becomes 1462 for the engine.
          value = Value::number(style ? v + dateShift : v);
          break;
        }
        case xls::CellKind::Text:
          // An empty string leaves no cell at all.
          if (book.strings[c.payload].isEmpty()) continue;
          value = Value::text(book.strings[c.payload]);
          break;
        case xls::CellKind::Boolean:
          value = Value::boolean(c.payload != 0);
          break;
        case xls::CellKind::Error:
          value = Value::error(QString::fromLatin1(xls::errorText(std::uint32_t(c.payload))));
          break;
      }
      // The file counts rows and columns from 0, the sheet from 1.
      Row& row = m->rows[int(c.row) + 1];
      const int col = int(c.col) + 1;
      // Only a cell not held before adds to the count, so a repeated position is not counted
      // twice.
      if (!row.find(col)) ++m->cellCount;
      Cell& cell = row.obtain(col, 0);
      cell.setValue(value);
      cell.style = style;
    }
    // Frees the cells of each sheet once they are copied, which lowers peak memory on large files.
    book.sheets[i].cells = {};
  }
  // The first sheet becomes active, and the workbook counts as unmodified.
  active = 0;
  activeChanged = true;
  modified = false;
  format = FileFormat::Xls;
  return true;
}

}  // namespace sheets
