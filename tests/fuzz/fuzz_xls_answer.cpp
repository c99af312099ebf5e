// libFuzzer target: the program's check of the reader helper's answer takes
// any bytes without a fault, and what it accepts refers only to what it holds.

#include <cstdlib>

#include "platform/sheets/XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  sheets::XlsBook book;
  QString reason;
  const QByteArray answer = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  if (!sheets::decodeXlsOutput(answer, book, &reason)) {
    if (!book.sheets.empty() || reason.isEmpty()) std::abort();
    return 0;
  }
  for (const sheets::XlsSheet& s : book.sheets)
    for (const sheets::XlsCell& c : s.cells)
      if (c.col > 255 || (c.kind == 2 && c.payload >= book.strings.size())) std::abort();
  return 0;
}
