#pragma once
// Reading .xls files. The binary format is read by a helper program
// (ledgerly-xlsreader, next to the running program) in a short-lived process
// under memory and time limits; a fault while reading a file ends the helper,
// never the program. Its output comes over a pipe and is checked here again.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace sheets {

struct XlsCell {
  std::uint16_t row = 0;  // from 0
  std::uint16_t col = 0;
  std::uint8_t kind = 0;  // as sheets::xls::CellKind
  std::uint16_t format = 0;
  std::uint64_t payload = 0;  // a number's bits, a string index or an error code
};

struct XlsSheet {
  QString name;
  std::vector<XlsCell> cells;
};

struct XlsBook {
  bool date1904 = false;
  QHash<int, QString> formats;  // the file's own number formats by id
  std::vector<QString> strings;
  std::vector<XlsSheet> sheets;
};

struct XlsLimits {
  qint64 memoryBytes = 0;  // address space of the helper; 0: from the file's size
  int seconds = 60;        // CPU and wall-clock time
};

// Called about five times a second while the helper reads a file, with the
// milliseconds waited so far; returning false stops the reading (a user's
// cancel). Without one a read waits silently up to its time limit.
using XlsWaitHook = std::function<bool(int elapsedMs)>;
// Installs the hook of the reads that follow; returns the one before.
XlsWaitHook setXlsWaitHook(XlsWaitHook hook);
// The error text of a read stopped by the hook begins with this.
QString xlsCancelledText();

// The folder that holds the helper; empty (the default): the running program's folder.
void setXlsReaderFolder(const QString& folder);
QString xlsReaderProgram();

// The short reason decodeXlsOutput gives for a password-protected .xlsx
// (a compound file holding the encrypted package): no .xls file at all.
QString xlsEncryptedWorkbookReason();

// Reads the file through the helper; false with a message naming the file.
bool readXlsFile(const QString& file, const XlsLimits& limits, XlsBook& book, QString* error);

// Checks and decodes the helper's output; false with a short reason.
bool decodeXlsOutput(const QByteArray& out, XlsBook& book, QString* reason);

}  // namespace sheets
